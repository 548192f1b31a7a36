// A text control whose text is drawn whole in its rectangle, smaller where it must be, or left out.
#pragma once

#include <string>

#include "IGfx/Controls/ITextControl.h"
#include "utils/ui/CellText.h"
#include "utils/ui/CellTextFitCache.h"

namespace zarvo::ui {

// Main thread only.
class FittedTextControl : public plugkit::gfx::ITextControl, public CellTextKeepOuts
{
public:
  using ITextControl::ITextControl;

  void Draw(plugkit::gfx::IGfx& g) override;
  // The text, when it was left out at the last draw.
  std::string textsInFull() const override { return mLeftOut ? GetStr() : ""; }

protected:
  void textKeepOutsChanged() override { SetDirty(false); }

private:
  bool mLeftOut = false;
  CellTextFitCache mFit;
};

} // namespace zarvo::ui

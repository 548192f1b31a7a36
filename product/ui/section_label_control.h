// A section caption: a plain text control that the plug-in finds by its type and dims with its section.
#pragma once

#include "IGfx/Controls/ITextControl.h"
#include "utils/ui/CellText.h"

namespace vemlor::ui {

// Main thread only.
class SectionLabelControl : public plugkit::gfx::ITextControl, public zarvo::ui::CellTextKeepOuts
{
public:
  using ITextControl::ITextControl;

  // The caption whole in the rectangle, smaller where it must be, or left out.
  void Draw(plugkit::gfx::IGfx& g) override;
  std::string textsInFull() const override { return mLeftOut ? GetStr() : ""; }

  // The opacity while disabled; applied at once when the caption is already disabled.
  void setDisabledAlpha(float alpha);

protected:
  void textKeepOutsChanged() override { SetDirty(false); }

private:
  bool mLeftOut = false;
};

} // namespace vemlor::ui

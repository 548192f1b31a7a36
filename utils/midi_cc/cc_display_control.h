// A text bound to a parameter, so that a parameter shown only as text can be learned too.
#pragma once

#include <string>
#include <utility>

#include "IGfx/IControl.h"
#include "IGfx/IText.h"
#include "IPlugin/TextString.h"
#include "utils/ui/CellText.h"
#include "utils/ui/CellTextFitCache.h"

namespace zarvo::midi_cc {

class CCDisplayControl : public plugkit::gfx::IControl, public zarvo::ui::CellTextKeepOuts
{
public:
  CCDisplayControl(const plugkit::gfx::IRECT& bounds, int paramIdx, const char* label, const plugkit::gfx::IText& text);
  ~CCDisplayControl() override = default;

  // The text whole in the control's rectangle, smaller where it must be, or left out; an empty text
  // draws nothing.
  void Draw(plugkit::gfx::IGfx& g) override;
  // The text after its caption ("CC #74"), when the text or the caption was left out at the last draw.
  std::string textsInFull() const override;
  // The label beside the text that names it; both live as long as the container that holds them.
  void setCaption(const zarvo::ui::CellTextKeepOuts* caption, std::string text)
  {
    mCaption = caption;
    mCaptionText = std::move(text);
  }

  plugkit::gfx::IText mTextStyle;
  // Its owner may replace it at any time and then mark the control dirty.
  TextString mStr;

protected:
  void textKeepOutsChanged() override { SetDirty(false); }

private:
  bool mLeftOut = false;
  const zarvo::ui::CellTextKeepOuts* mCaption = nullptr;
  std::string mCaptionText;
  zarvo::ui::CellTextFitCache mFit;
};

} // namespace zarvo::midi_cc

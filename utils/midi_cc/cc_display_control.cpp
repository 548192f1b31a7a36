/*
 * Draws a parameter's label fitted to the control's rectangle and remembers whether the fit
 * dropped it, so textsInFull can give caption and text whole when either was dropped.
 */
#include "utils/midi_cc/cc_display_control.h"

#include "IGfx/IGfx.h"

namespace zarvo::midi_cc {

CCDisplayControl::CCDisplayControl(const plugkit::gfx::IRECT& bounds, int paramIdx, const char* label,
                                   const plugkit::gfx::IText& text)
  : IControl(bounds, paramIdx)
  , mTextStyle(text)
{
  mText = text; // the live value mark's colour
  mStr.Set(label ? label : "");
}

void CCDisplayControl::Draw(plugkit::gfx::IGfx& g)
{
  // Cleared first so that an empty text never reports an earlier draw's omission.
  mLeftOut = false;
  if (mStr.GetLength() == 0)
    return;
  mLeftOut = mFit.draw(g, mTextStyle, mStr.Get(), mRECT, textKeepOuts(), &mBlend).text.empty();
}

std::string CCDisplayControl::textsInFull() const
{
  const bool captionLeftOut = mCaption && !mCaption->textsInFull().empty();
  if (!mLeftOut && !captionLeftOut)
    return {};
  return mCaptionText.empty() ? mStr.Get() : mCaptionText + " " + mStr.Get();
}

} // namespace zarvo::midi_cc

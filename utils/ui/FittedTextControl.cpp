/*
 * Fills the background, then draws the string fitted clear of the keep-outs; no text is drawn
 * during text entry. mLeftOut records whether the fit left the text out, for the hover help.
 */
#include "utils/ui/FittedTextControl.h"

#include "IGfx/IGfx.h"

namespace zarvo::ui {

using namespace plugkit::gfx;

void FittedTextControl::Draw(IGfx& g)
{
  g.FillRect(mBGColor, mRECT, &mBlend);
  mLeftOut = false;
  if (mStr.GetLength() == 0 || g.GetControlInTextEntry() == this)
    return;
  mLeftOut = mFit.draw(g, mText, mStr.Get(), mRECT, textKeepOuts(), &mBlend).text.empty();
}

} // namespace zarvo::ui

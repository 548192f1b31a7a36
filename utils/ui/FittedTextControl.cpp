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
  const CellText fit = fitCellText({mStr.Get()}, mText.mSize, mRECT, textKeepOuts(), measureWith(g, mText),
                                   mText.mAlign, lineHeightOf(g, mText));
  mLeftOut = fit.text.empty();
  drawCellText(g, mText, fit, &mBlend, &mRECT);
}

} // namespace zarvo::ui

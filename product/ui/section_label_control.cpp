#include "product/ui/section_label_control.h"

#include "IGfx/IGfx.h"

namespace vemlor::ui {

using namespace plugkit::gfx;

void SectionLabelControl::Draw(IGfx& g)
{
  g.FillRect(mBGColor, mRECT, &mBlend);
  mLeftOut = false;
  if (mStr.GetLength() == 0 || g.GetControlInTextEntry() == this)
    return;
  const zarvo::ui::CellText fit =
    zarvo::ui::fitCellText({mStr.Get()}, mText.mSize, mRECT, textKeepOuts(), zarvo::ui::measureWith(g, mText),
                           mText.mAlign, zarvo::ui::lineHeightOf(g, mText));
  mLeftOut = fit.text.empty();
  zarvo::ui::drawCellText(g, mText, fit, &mBlend, &mRECT);
}

void SectionLabelControl::setDisabledAlpha(float alpha)
{
  SetDisabledWeight(alpha);
  if (IsDisabled())
  {
    mBlend.mWeight = alpha;
    SetDirty(false);
  }
}

} // namespace vemlor::ui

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
  mLeftOut = false;
  if (mStr.GetLength() == 0)
    return;
  const zarvo::ui::CellText fit =
    zarvo::ui::fitCellText({mStr.Get()}, mTextStyle.mSize, mRECT, textKeepOuts(), zarvo::ui::measureWith(g, mTextStyle),
                           mTextStyle.mAlign, zarvo::ui::lineHeightOf(g, mTextStyle));
  mLeftOut = fit.text.empty();
  zarvo::ui::drawCellText(g, mTextStyle, fit, &mBlend, &mRECT);
}

} // namespace zarvo::midi_cc

/*
 * A layer over the panel that takes no mouse input. It draws the drop mark during a drag, else the
 * hovered cell's outline, and then the drag hint in the bottom band. It reports itself dirty on
 * every frame while a drag is active or a cell is hovered.
 */
#include "utils/user_tab/user_tab_drag_indicator.h"

#include "IGfx/IGfx.h"

namespace zarvo::ui {

using namespace plugkit::gfx;

UserTabPanel::DragIndicator::DragIndicator(const IRECT& bounds, UserTabPanel& panel)
  : IControl(bounds)
  , mPanel(panel)
{
  // Mouse events pass through to the overlays beneath.
  mIgnoreMouse = true;
}

bool UserTabPanel::DragIndicator::IsDirty()
{
  return mPanel.dragState().active || mPanel.hoveredOverlay() || IControl::IsDirty();
}

void UserTabPanel::DragIndicator::Draw(IGfx& g)
{
  // dropMark fills mark and returns whether there is one to draw.
  if (DropMark mark; mPanel.dropMark(mark))
  {
    g.DrawRect(COLOR_WHITE, mark.outline, &mBlend, 1.f);
    g.DrawLine(COLOR_WHITE, mark.x1, mark.y1, mark.x2, mark.y2, &mBlend, 2.f);
  }
  else if (mPanel.hoveredOverlay())
    g.DrawRect(COLOR_WHITE, mPanel.hoveredRect(), &mBlend, 1.f);

  if (!mPanel.dragHint.empty() && mPanel.bottomBand > 0.f)
  {
    IText text = mPanel.style().labelText;
    text.mFGColor = COLOR_WHITE;
    text.mAlign = EAlign::Center;
    // The full graphics width, bottomBand high at the control's bottom edge.
    const IRECT band(0.f, mRECT.B - mPanel.bottomBand, static_cast<float>(g.Width()), mRECT.B);
    // The lambda keeps its own copy of text, so sizes tried while measuring leave the drawn text
    // unchanged until hint.size is set.
    const DragHintPlace hint = mPanel.dragHintPlace(band, [&g, text](const std::string& str, float size) mutable {
      text.mSize = size;
      IRECT extent;
      return g.MeasureText(text, str.c_str(), extent);
    });
    if (!hint.text.empty())
    {
      text.mSize = hint.size;
      g.DrawText(text, hint.text.c_str(), hint.rect, &mBlend);
    }
  }
}

} // namespace zarvo::ui

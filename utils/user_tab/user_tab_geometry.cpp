/*
 * Computes the user tab's rectangles without touching any control. columnRects splits a base
 * rectangle's width among the slots by their width weights. cells stacks one slot's entries down a
 * column. inset shrinks a cell for its glyphs. The panel calls columnRects first and then passes
 * each resulting column to cells.
 */
#include "utils/user_tab/user_tab_geometry.h"

#include <algorithm>

namespace zarvo::ui {

using plugkit::gfx::IRECT;

std::vector<IRECT> UserTabGeometry::columnRects(const std::vector<Slot>& slots, const IRECT& base, float stripWidth)
{
  float weights = 0.f;
  for (const Slot& slot : slots)
    weights += UserTabLayout::slotWidthWeight(slot);
  // The strip comes off the right. For example, width 400, strip 40 and weights 1 and 0.5 give
  // columns 240 and 120 wide. A total weight of zero gives zero-width columns, all at base.L.
  const float shared = std::max(0.f, base.W() - stripWidth);
  std::vector<IRECT> rects;
  rects.reserve(slots.size());
  float x = base.L;
  for (const Slot& slot : slots)
  {
    const float w = weights > 0.f ? UserTabLayout::slotWidthWeight(slot) / weights * shared : 0.f;
    rects.emplace_back(x, base.T, x + w, base.B);
    x += w;
  }
  return rects;
}

std::vector<UserTabGeometry::Cell> UserTabGeometry::cells(const Slot& slot, const IRECT& column, const SizeOf& sizeOf)
{
  struct Sized
  {
    int index;
    float size;
    bool spacer;
  };
  std::vector<Sized> sized;
  float spacerSum = 0.f;
  float controlSum = 0.f;
  bool hasControl = false;
  for (size_t i = 0; i < slot.size(); ++i)
  {
    const int id = slot[i];
    if (UserTabLayout::isWidthMod(id))
      continue;
    const std::optional<float> size = sizeOf(id);
    if (!size)
      continue;
    // Negative ids are spacers, whose size is a fraction of the column height; the other sizes are
    // only relative shares among the controls.
    const bool spacer = id < 0;
    sized.push_back({static_cast<int>(i), std::max(0.f, *size), spacer});
    (spacer ? spacerSum : controlSum) += std::max(0.f, *size);
    hasControl = hasControl || !spacer;
  }
  if (sized.empty())
    return {};

  const float h = column.H();
  const float gaps = kCellGap * static_cast<float>(sized.size() - 1);
  // All-zero control shares become 1 only to avoid a division by zero; each control then gets zero
  // height.
  if (controlSum < 0.0001f)
    controlSum = 1.f;
  // Spacers that with the gaps would not fit shrink together, so that the column holds them.
  const float spacerRoom = std::max(0.f, h - gaps);
  // Example: with h 100, one control and one 0.2 spacer, gaps are 2 and spacerRoom is 98; 20 is at
  // most 98, so the scale stays 1 and controlRoom is 78.
  const float spacerScale = spacerSum * h > spacerRoom && spacerSum > 0.f ? spacerRoom / (spacerSum * h) : 1.f;
  const float controlRoom = std::max(0.f, h - gaps - spacerSum * h * spacerScale);

  std::vector<Cell> cells;
  cells.reserve(sized.size());
  float y = column.T;
  for (const Sized& s : sized)
  {
    float cellH = 0.f;
    if (!s.spacer)
      cellH = s.size / controlSum * controlRoom;
    else if (hasControl)
      cellH = s.size * h * spacerScale;
    else
      cellH = spacerSum > 0.f ? s.size / spacerSum * spacerRoom : spacerRoom / static_cast<float>(sized.size());
    // Clamping to column.B squeezes overflowing cells to zero height at the bottom instead of
    // letting them leave the column.
    const float top = std::min(y, column.B);
    const float bottom = std::min(top + std::max(0.f, cellH), column.B);
    cells.push_back({s.index, IRECT(column.L, top, column.R, bottom)});
    y = bottom + kCellGap;
  }
  return cells;
}

IRECT UserTabGeometry::inset(const IRECT& area)
{
  return area.GetCentredInside(std::max(0.f, area.W() - 2.f * kGlyphInset),
                               std::max(0.f, area.H() - 2.f * kGlyphInset));
}

} // namespace zarvo::ui

// Dragging user-tab cells and columns: the drop target under the pointer, the move it makes, and what
// the drag indicator shows of it.
#include <algorithm>

#include "IGfx/IGfx.h"
#include "utils/user_tab/user_tab_cell_overlay.h"
#include "utils/user_tab/user_tab_panel.h"

namespace zarvo::ui {

using namespace plugkit::gfx;

// Clears every field of the previous drag before recording the origin, so no stale target or
// validity carries over. A true wholeColumn makes updateCellDrag treat the drag as a column drop
// whatever the modifiers.
void UserTabPanel::beginCellDrag(int column, int index, const IRECT& rect, bool wholeColumn)
{
  mDrag = DragState();
  mDrag.active = true;
  mDrag.fromColumn = column;
  mDrag.fromIndex = index;
  mDrag.startRect = rect;
  mDrag.wholeColumn = wholeColumn;
}

// Returns the first column whose rect spans x, edges included, or -1 when x lies in a gap or
// outside all columns. updateCellDrag reads -1 as a drop into a new column.
int UserTabPanel::columnAtX(float x) const
{
  for (size_t i = 0; i < mColumnRects.size(); ++i)
  {
    if (mColumnRects[i].L <= x && x <= mColumnRects[i].R)
      return static_cast<int>(i);
  }
  return -1;
}

void UserTabPanel::updateCellDrag(float x, float y, const IMouseMod& mods)
{
  if (!mDrag.active)
    return;
  // A whole-column drag or a held Shift makes this a column drop; otherwise it starts as a cell
  // drop and may become newColumn below.
  mDrag.drop = mDrag.wholeColumn || mods.S ? DropKind::column : DropKind::cell;
  const int n = static_cast<int>(mColumnRects.size());

  if (mDrag.drop == DropKind::column)
  {
    // Counts the columns whose horizontal midpoint is at or left of x; e.g. midpoints 50, 150 and
    // 250 with x = 160 give 2, the gap before the third column.
    int position = 0;
    for (const IRECT& r : mColumnRects)
    {
      if (r.MW() <= x)
        ++position;
    }
    mDrag.targetPosition = std::min(position, n);
    mDrag.targetColumn = -1;
    // Dropping a column into the gap just before or just after itself leaves the order unchanged;
    // e.g. from column 1, positions 1 and 2 are not valid.
    mDrag.valid = mDrag.targetPosition != mDrag.fromColumn && mDrag.targetPosition != mDrag.fromColumn + 1;
  }
  else if (const int column = columnAtX(x); column >= 0 && static_cast<size_t>(column) < mCellRects.size())
  {
    const auto& cells = mCellRects[static_cast<size_t>(column)];
    int position = 0;
    for (const auto& cell : cells)
    {
      // Cell positions are counted in display order from each cell's vertical midpoint; cell.first
      // is the entry's index in the slot, which can differ from its display position.
      if (cell.second.MH() <= y)
        ++position;
    }
    mDrag.targetPosition = std::min(position, static_cast<int>(cells.size()));
    mDrag.targetColumn = column;
    if (column != mDrag.fromColumn)
    {
      // When the origin is out of range the size falls back to 1, but the drop stays invalid
      // because known is false.
      const bool known = mDrag.fromColumn >= 0 && static_cast<size_t>(mDrag.fromColumn) < mSlots.size() &&
                         mDrag.fromIndex >= 0 &&
                         static_cast<size_t>(mDrag.fromIndex) < mSlots[static_cast<size_t>(mDrag.fromColumn)].size();
      const float size =
        known ? controlSize(mSlots[static_cast<size_t>(mDrag.fromColumn)][static_cast<size_t>(mDrag.fromIndex)]) : 1.f;
      const Slot& target = mSlots[static_cast<size_t>(column)];
      // The target column must have room for the dragged control's size and must hold fewer than
      // the entry limit.
      mDrag.valid = known && fitsColumn(target, size) && target.size() < UserTabLayout::kMaxSlotEntries;
    }
    else
    {
      // Finds the dragged entry's display position in its own column (0 if not found), so that
      // dropping just above or below it counts as a no-op.
      const auto cell = std::ranges::find_if(cells, [this](const auto& c) { return c.first == mDrag.fromIndex; });
      const int p = cell == cells.end() ? 0 : static_cast<int>(cell - cells.begin());
      mDrag.valid = mDrag.targetPosition != p && mDrag.targetPosition != p + 1;
    }
  }
  else
  {
    // The pointer is outside every column, so this becomes a drop into a new column; with no
    // columns at all it returns early without a redraw.
    mDrag.targetColumn = -1;
    if (n == 0)
    {
      mDrag.valid = false;
      return;
    }
    mDrag.drop = DropKind::newColumn;
    // Left of the first column inserts at 0; anywhere else, including a gap between columns,
    // appends at n.
    mDrag.targetPosition = x < mColumnRects.front().L ? 0 : n;
    // If the dragged entry is alone in its column, the move empties that column. Landing beside
    // the old position then rebuilds the same layout. Any other move needs a free column under
    // kMaxSlots.
    const bool lastCell = static_cast<size_t>(mDrag.fromColumn) < mCellRects.size() &&
                          mCellRects[static_cast<size_t>(mDrag.fromColumn)].size() == 1;
    mDrag.valid =
      !lastCell || (mDrag.targetPosition != mDrag.fromColumn && mDrag.targetPosition != mDrag.fromColumn + 1);
    if (!lastCell && mSlots.size() >= UserTabLayout::kMaxSlots)
      mDrag.valid = false;
  }
  if (mGraphics)
    mGraphics->SetAllControlsDirty();
}

void UserTabPanel::endCellDrag(float x, float y, const IMouseMod& mods)
{
  // Re-evaluates at the release point, so the drop matches it even without a preceding move event.
  updateCellDrag(x, y, mods);
  // Copied because mDrag is reset before the move runs, which also stops dropMark from drawing.
  const DragState drag = mDrag;
  if (!drag.active || !drag.valid)
  {
    cancelCellDrag();
    return;
  }
  mDrag = DragState();
  // Snapshot taken before the move, because the move primitives record no history themselves.
  const std::vector<Slot> before = mSlots;
  if (drag.drop == DropKind::column)
    moveColumnTo(drag.fromColumn, drag.targetPosition);
  else if (drag.drop == DropKind::newColumn)
    moveEntryToNewColumn(drag.fromColumn, drag.fromIndex, drag.targetPosition);
  else
    moveEntryAcross(drag.fromColumn, drag.fromIndex, drag.targetColumn, drag.targetPosition);
  normalizeSlots();
  // The comparison comes after normalizeSlots, so an unchanged final layout adds no undo step.
  if (mSlots == before)
  {
    // A move the primitives refused (a limit) leaves no undo step behind.
    if (mGraphics)
      mGraphics->SetAllControlsDirty();
    return;
  }
  mHistory.push_back(before);
  slotsChanged();
}

void UserTabPanel::cancelCellDrag()
{
  mDrag = DragState();
  if (mGraphics)
    mGraphics->SetAllControlsDirty();
}

// Fills mark with the outline of what is dragged and a line segment at the insertion point; false
// means nothing is drawn.
bool UserTabPanel::dropMark(DropMark& mark) const
{
  if (!mDrag.active || !mDrag.valid || mColumnRects.empty())
    return false;
  const IRECT& first = mColumnRects.front();
  // Returns the x of an insertion gap: the first column's left edge for 0, the last column's right
  // edge past the end, otherwise the midpoint between neighbours; e.g. edges 100 and 120 give 110.
  const auto gapX = [this](int position) {
    if (position <= 0)
      return mColumnRects.front().L;
    if (static_cast<size_t>(position) >= mColumnRects.size())
      return mColumnRects.back().R;
    return 0.5f * (mColumnRects[static_cast<size_t>(position) - 1].R + mColumnRects[static_cast<size_t>(position)].L);
  };
  if (mDrag.drop != DropKind::cell)
  {
    // A column drop outlines the dragged column; a new-column drop outlines the rect where the
    // drag started.
    mark.outline = mDrag.drop == DropKind::column && static_cast<size_t>(mDrag.fromColumn) < mColumnRects.size()
                     ? mColumnRects[static_cast<size_t>(mDrag.fromColumn)]
                     : mDrag.startRect;
    mark.x1 = mark.x2 = gapX(mDrag.targetPosition);
    mark.y1 = first.T;
    mark.y2 = first.B;
    return true;
  }
  if (mDrag.targetColumn < 0 || static_cast<size_t>(mDrag.targetColumn) >= mColumnRects.size())
    return false;
  const IRECT& col = mColumnRects[static_cast<size_t>(mDrag.targetColumn)];
  const auto& cells = mCellRects[static_cast<size_t>(mDrag.targetColumn)];
  // Sets the horizontal line's y: the top of the first cell, the bottom of the last, or the
  // midpoint between neighbouring cells. An empty column uses its own top.
  float y = col.T;
  const size_t p = static_cast<size_t>(std::max(0, mDrag.targetPosition));
  if (!cells.empty())
  {
    if (p == 0)
      y = cells.front().second.T;
    else if (p >= cells.size())
      y = cells.back().second.B;
    else
      y = 0.5f * (cells[p - 1].second.B + cells[p].second.T);
  }
  mark.outline = mDrag.startRect;
  mark.x1 = col.L;
  mark.x2 = col.R;
  mark.y1 = mark.y2 = y;
  return true;
}

void UserTabPanel::setHovered(CellOverlay* overlay, const IRECT& rect)
{
  mHoveredOverlay = overlay;
  mHoveredRect = rect;
}

// Clears the hover only if the caller still owns it, so an overlay that leaves after another took
// over cannot wipe the newer hover.
void UserTabPanel::clearHovered(const CellOverlay* overlay)
{
  if (mHoveredOverlay == overlay)
    mHoveredOverlay = nullptr;
}

} // namespace zarvo::ui

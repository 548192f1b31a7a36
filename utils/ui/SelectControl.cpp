#include "utils/ui/SelectControl.h"

#include <algorithm>

#include "IGfx/IGfx.h"
#include "utils/ui/KeepClear.h"

namespace zarvo::ui {

using namespace plugkit::gfx;
using plugkit::IParam;

SelectControl::SelectControl(const IRECT& bounds, int paramIdx, std::vector<const char*> options, const char* label,
                             const IVStyle& style)
  : CellFitted(bounds, paramIdx, options, label, style, EVShape::Rectangle, EDirection::Horizontal)
{}

void SelectControl::setGrid(int columns, int rows)
{
  mGridColumns = columns;
  mGridRows = rows;
}

IRECT SelectControl::segmentRect(int idx) const
{
  if (!hasGrid())
    return GetButtonRect(idx);
  return idx >= 0 && idx < static_cast<int>(mGridCells.size()) ? mGridCells[static_cast<size_t>(idx)] : IRECT();
}

IRECT SelectControl::shownPart(const IRECT& segment) const { return largestClearRect(segment, textKeepOuts()); }

void SelectControl::DrawButton(IGfx& g, const IRECT& r, bool pressed, bool mouseOver, ETabSegment, bool disabled)
{
  const float a = disabled ? 0.35f : 1.f;
  // The fill marks the option in the part of the segment that the panel's glyphs leave visible.
  const IRECT shown = shownPart(r);
  if ((mouseOver || (pressed && !mNoSelectionFill)) && !shown.Empty())
  {
    IColor fill = GetColor(pressed ? EVColor::PR : EVColor::HL);
    fill.A = static_cast<int>(255.f * a);
    g.FillRect(fill, shown);
  }
  IColor frame = GetColor(EVColor::X1);
  if (frame.A > 0)
  {
    frame.A = static_cast<int>(std::min(1.f, a * static_cast<float>(frame.A) / 255.f * 0.6f) * 255.f);
    g.DrawRect(frame, r, nullptr, mFrameThickness);
  }
}

void SelectControl::OnResize()
{
  if (!hasGrid())
  {
    mGridCells.clear();
    IVTabSwitchControl::OnResize();
    return;
  }
  // The stock layout first, so its own segment list stays in step with the rectangle.
  IVTabSwitchControl::OnResize();
  const IRECT w = MakeRects(mRECT, false);
  SetTargetRECT(w);
  layOutGrid(w);
  // Where the panel's glyphs leave a segment too little room to show it is chosen, the grid moves into
  // the free part of its area.
  const bool cramped = std::any_of(mGridCells.begin(), mGridCells.end(), [this](const IRECT& cell) {
    const IRECT shown = shownPart(cell);
    return shown.W() < cell.W() / 2.f || shown.H() < cell.H() / 2.f;
  });
  if (cramped)
  {
    const IRECT free = largestClearRect(w, textKeepOuts());
    if (!free.Empty())
      layOutGrid(free);
  }
  SetDirty(false);
}

void SelectControl::layOutGrid(const IRECT& w)
{
  const float cw = w.W() / static_cast<float>(mGridColumns);
  const float ch = w.H() / static_cast<float>(mGridRows);
  mGridCells.clear();
  for (int i = 0; i < mNumStates; ++i)
  {
    const int col = i % mGridColumns;
    const int row = std::min(i / mGridColumns, mGridRows - 1);
    const float l = w.L + static_cast<float>(col) * cw;
    const float t = w.T + static_cast<float>(row) * ch;
    mGridCells.emplace_back(l, t, l + cw, t + ch);
  }
}

CellTextFitCache& SelectControl::optionFit(const IRECT& r)
{
  // Each option keeps its segment from one draw to the next; after a new layout the old ones go.
  for (CellTextFitCache& fit : mOptionFits)
  {
    if (fit.row() == r)
      return fit;
  }
  if (mOptionFits.size() >= 2 * static_cast<size_t>(std::max(1, mNumStates)))
    mOptionFits.clear();
  return mOptionFits.emplace_back();
}

int SelectControl::GetButtonForPoint(float x, float y) const
{
  if (!hasGrid())
    return IVTabSwitchControl::GetButtonForPoint(x, y);
  for (size_t i = 0; i < mGridCells.size(); ++i)
    if (mGridCells[i].Contains(x, y))
      return static_cast<int>(i);
  return -1;
}

void SelectControl::DrawButtonText(IGfx& g, const IRECT& r, bool, bool, ETabSegment, bool, const char* str)
{
  if (!str || !str[0])
    return;
  if (mHideOptionTexts)
  {
    mTextLeftOut = true;
    return;
  }
  const IRECT shown = shownPart(r);
  const CellText& fit = optionFit(shown).draw(g, mStyle.valueText, str, shown, textKeepOuts(), &GetBlend());
  mTextLeftOut = mTextLeftOut || fit.text.empty();
}

bool SelectControl::selectedTextFits(const IGfx& g)
{
  const int selected = GetSelectedIdx();
  const char* str = GetTabLabel(selected);
  const IRECT r = segmentRect(selected);
  if (!str || !str[0] || r.Empty())
    return true;
  const IRECT shown = shownPart(r);
  return !optionFit(shown).fit(g, mStyle.valueText, str, shown, textKeepOuts()).text.empty();
}

std::string SelectControl::textsInFull() const
{
  std::string full = CellFitted::textsInFull();
  if (!mTextLeftOut)
    return full;
  const char* option = GetTabLabel(GetSelectedIdx());
  const std::string name = paramName();
  if (!option || !option[0])
    return name;
  return name.empty() ? std::string(option) : name + ": " + option;
}

void SelectControl::DrawWidget(IGfx& g)
{
  mTextLeftOut = false;
  // The other options' texts beside an unlabelled choice would read as the choice.
  mHideOptionTexts = !selectedTextFits(g);
  if (!hasGrid())
  {
    IVTabSwitchControl::DrawWidget(g);
    return;
  }
  const int n = static_cast<int>(mGridCells.size());
  const int selected = GetSelectedIdx();
  const int hovered = GetHoveredButton();
  for (int i = 0; i < n; ++i)
  {
    ETabSegment segment = ETabSegment::Middle;
    if (i == n - 1)
      segment = ETabSegment::Last;
    else if (i == 0)
      segment = ETabSegment::First;
    const bool disabled = IsDisabled() || GetStateDisabled(i);
    const IRECT& r = mGridCells[static_cast<size_t>(i)];
    DrawButton(g, r, i == selected, i == hovered, segment, disabled);
    DrawButtonText(g, r, i == selected, i == hovered, segment, disabled, GetTabLabel(i));
  }
}

} // namespace zarvo::ui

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
  // The grid moves off the panel's glyphs at its area's edge (a cell's remove box, the edit pencil)
  // into the largest part of the area they leave free, so that every option keeps its whole segment.
  // One inside the area (the move glyph while the cell is hovered) no grid can go around: the grid keeps
  // its place, and only the options' fill and texts keep clear of it.
  std::vector<IRECT> atEdge;
  for (const IRECT& k : textKeepOuts())
  {
    if (overlapsArea(k, w) && (k.L <= w.L || k.R >= w.R || k.T <= w.T || k.B >= w.B))
      atEdge.push_back(k);
  }
  const IRECT free = largestClearRect(w, atEdge);
  layOutGrid(free.Empty() ? w : free);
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

CellTextFitCache& SelectControl::optionFit(std::vector<CellTextFitCache>& fits, const IRECT& r)
{
  // Each option keeps its segment from one draw to the next; after a new layout the old ones go.
  for (CellTextFitCache& fit : fits)
  {
    if (fit.row() == r)
      return fit;
  }
  if (fits.size() >= 2 * static_cast<size_t>(std::max(1, mNumStates)))
    fits.clear();
  return fits.emplace_back();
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
  const CellText& fit =
    optionFit(mOptionFits, shown).draw(g, mStyle.valueText, str, shown, textKeepOuts(), &GetBlend());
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
  return !optionFit(mOptionFits, shown).fit(g, mStyle.valueText, str, shown, textKeepOuts()).text.empty();
}

float SelectControl::gridTextSize(const IGfx& g)
{
  float size = mStyle.valueText.mSize;
  for (int i = 0; i < static_cast<int>(mGridCells.size()); ++i)
  {
    const char* str = GetTabLabel(i);
    if (!str || !str[0])
      continue;
    const IRECT& r = mGridCells[static_cast<size_t>(i)];
    const CellText& fit = optionFit(mOptionSizes, r).fit(g, mStyle.valueText, str, r, {});
    if (fit.text.empty())
      return 0.f;
    size = std::min(size, fit.size);
  }
  return size;
}

CellText SelectControl::gridOptionFit(const IGfx& g, int idx, float size)
{
  const char* str = GetTabLabel(idx);
  const IRECT& r = mGridCells[static_cast<size_t>(idx)];
  IText style = mStyle.valueText;
  style.mSize = size;
  CellText fit = optionFit(mOptionFits, r).fit(g, style, str ? str : "", r, {});
  const std::vector<IRECT>& keepOuts = textKeepOuts();
  if (fit.text.empty() ||
      std::none_of(keepOuts.begin(), keepOuts.end(), [&](const IRECT& k) { return overlapsArea(r, k); }))
    return fit;
  // A glyph inside the grid that covers the text moves it up or down within its segment, at its size and
  // across where it stood; without room on either side it is left out.
  const float h = size * lineHeightOf(g, style);
  const auto clear = [&](float top, float bottom) {
    const IRECT line(fit.box.L, top, fit.box.R, bottom);
    return std::none_of(keepOuts.begin(), keepOuts.end(), [&](const IRECT& k) { return overlapsArea(line, k); });
  };
  if (clear(r.MH() - h / 2.f, r.MH() + h / 2.f))
    return fit;
  // The covered span of the text's column of the segment; a band above it and one below.
  float above = r.B, below = r.T;
  for (const IRECT& k : keepOuts)
  {
    if (overlapsArea(IRECT(fit.box.L, r.T, fit.box.R, r.B), k))
    {
      above = std::min(above, std::max(r.T, k.T));
      below = std::max(below, std::min(r.B, k.B));
    }
  }
  for (const IRECT& band : {IRECT(r.L, r.T, r.R, above), IRECT(r.L, below, r.R, r.B)})
  {
    if (band.H() >= h && clear(band.MH() - h / 2.f, band.MH() + h / 2.f))
    {
      fit.area = IRECT(fit.area.L, band.T, fit.area.R, band.B);
      fit.box = IRECT(fit.box.L, band.T, fit.box.R, band.B);
      fit.asIs = false;
      return fit;
    }
  }
  return {};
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
  if (!hasGrid())
  {
    // The other options' texts beside an unlabelled choice would read as the choice.
    mHideOptionTexts = !selectedTextFits(g);
    IVTabSwitchControl::DrawWidget(g);
    return;
  }
  // Every option's text at one size, the largest at which each fits its segment; where one does not
  // fit at a legible size, or the selected one is covered, no option's text is drawn.
  const int n = static_cast<int>(mGridCells.size());
  const int selected = GetSelectedIdx();
  const float size = gridTextSize(g);
  const char* selectedText = GetTabLabel(selected);
  const bool selectedLabelled = selected >= 0 && selected < n && selectedText && selectedText[0];
  // Fitted once a frame: it decides whether texts are shown, and is then drawn as it is.
  const CellText selectedFit = size > 0.f && selectedLabelled ? gridOptionFit(g, selected, size) : CellText{};
  const bool hideTexts = size <= 0.f || (selectedLabelled && selectedFit.text.empty());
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
    const char* str = GetTabLabel(i);
    if (!str || !str[0])
      continue;
    const CellText fit = hideTexts ? CellText{} : i == selected ? selectedFit : gridOptionFit(g, i, size);
    mTextLeftOut = mTextLeftOut || fit.text.empty();
    IText style = mStyle.valueText;
    style.mSize = size;
    drawCellText(g, style, fit, &GetBlend(), &r);
  }
}

} // namespace zarvo::ui

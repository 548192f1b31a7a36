/*
 * Draws a title above up to kMaxRows rows of name and signed value, or only the title across the
 * whole box when rows are hidden. Setters store their value and mark the control dirty; setRow,
 * setRowCount and setShowRows skip that when nothing changes. Each text part has its own fit
 * cache: index 0 for the title, and 1 + 2i and 2 + 2i for row i's name and value. Draw records
 * whether any part was cut, and textsInFull then spells all of them out for hover help.
 */
#include "product/ui/stage_coeffs_readout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "IGfx/IGfx.h"

namespace vemlor::ui {

using namespace plugkit::gfx;

StageCoeffsReadout::StageCoeffsReadout(const IRECT& bounds)
  : IControl(bounds)
{}

void StageCoeffsReadout::setTitle(const std::string& title)
{
  mTitle = title;
  SetDirty(false);
}

void StageCoeffsReadout::setTextStyles(const IText& title, const IText& rowName, const IText& rowValue)
{
  mTitleText = title;
  mRowNameText = rowName;
  mRowValueText = rowValue;
  SetDirty(false);
}

void StageCoeffsReadout::setBackground(const IColor& color)
{
  mBackground = color;
  SetDirty(false);
}

void StageCoeffsReadout::setRow(int row, const char* name, double value)
{
  // A row outside 0..kMaxRows-1 is ignored, and a null name is stored as an empty one.
  if (row < 0 || row >= kMaxRows)
    return;
  Row& r = mRows[static_cast<size_t>(row)];
  if (!name)
    name = "";
  // The name is compared by content but stored as the pointer, so the caller's string must outlive
  // the row.
  if (std::strcmp(r.name, name) == 0 && r.value == value)
    return;
  r.name = name;
  r.value = value;
  SetDirty(false);
}

void StageCoeffsReadout::setRowCount(int count)
{
  count = std::clamp(count, 0, kMaxRows);
  if (count == mRowCount)
    return;
  mRowCount = count;
  SetDirty(false);
}

void StageCoeffsReadout::setShowRows(bool show)
{
  if (show == mShowRows)
    return;
  mShowRows = show;
  SetDirty(false);
}

double StageCoeffsReadout::rowValue(int row) const
{
  return row >= 0 && row < kMaxRows ? mRows[static_cast<size_t>(row)].value : 0.;
}

std::string StageCoeffsReadout::formatValue(double value)
{
  char text[32];
  // %+.1f always shows a sign and one decimal: 3 gives "+3.0" and -0.5 gives "-0.5".
  std::snprintf(text, sizeof(text), "%+.1f", value);
  return text;
}

void StageCoeffsReadout::Draw(IGfx& g)
{
  mTextCut = false;
  // Each text whole in its part of the readout, smaller or shorter where it must be, or left out.
  const auto draw = [&](size_t at, const IText& style, const std::string& text, const IRECT& r,
                        std::optional<double> value = std::nullopt) {
    if (text.empty())
      return;
    mTextCut = !mFits[at].draw(g, style, text, r, textKeepOuts(), nullptr, value).whole || mTextCut;
  };
  if (!mShowRows)
  {
    g.FillRect(mBackground, mRECT);
    draw(0, mTitleText, mTitle, mRECT);
    return;
  }
  // The title and each row share the height equally: 3 rows in 80 px give 20 px each.
  const float h = mRECT.H() / static_cast<float>(mRowCount + 1);
  const IRECT titleRow(mRECT.L, mRECT.T, mRECT.R, mRECT.T + h);
  g.FillRect(mBackground, titleRow);
  draw(0, mTitleText, mTitle, titleRow);
  // Names take the left 40 percent of the width and values the rest.
  const float split = mRECT.L + 0.4f * mRECT.W();
  for (int i = 0; i < mRowCount; ++i)
  {
    const float top = mRECT.T + static_cast<float>(i + 1) * h;
    const Row& row = mRows[static_cast<size_t>(i)];
    const auto at = static_cast<size_t>(1 + 2 * i);
    draw(at, mRowNameText, row.name, IRECT(mRECT.L, top, split, top + h));
    draw(at + 1, mRowValueText, formatValue(row.value), IRECT(split, top, mRECT.R, top + h), row.value);
  }
}

std::string StageCoeffsReadout::textsInFull() const
{
  // Empty unless the last Draw cut a text, so hover help adds nothing when every text fitted.
  if (!mTextCut)
    return {};
  std::string full = mTitle;
  for (int i = 0; mShowRows && i < mRowCount; ++i)
  {
    const Row& row = mRows[static_cast<size_t>(i)];
    full += std::string(i == 0 ? ": " : ", ") + row.name + " " + formatValue(row.value);
  }
  return full;
}

void StageCoeffsReadout::OnMouseDown(float, float, const IMouseMod&)
{
  if (mClickCallback)
    mClickCallback();
}

} // namespace vemlor::ui

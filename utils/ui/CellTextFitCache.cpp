/*
 * Keeps one fitted text between draws. fit compares every input that changes the measured result
 * with the stored copy and returns the stored fit on a match. Otherwise it stores the new inputs,
 * builds the candidate forms and fits again. draw calls fit and then draws whatever fit returns.
 */
#include "utils/ui/CellTextFitCache.h"

#include <cstring>

#include "IGfx/IGfx.h"

namespace zarvo::ui {

using namespace plugkit::gfx;

namespace {

// What the measured width depends on; the colour does not.
bool sameMeasure(const IText& a, const IText& b)
{
  // Colour is left out, so a colour change alone does not cause a refit. The font name is compared
  // only within its fixed array length.
  return a.mSize == b.mSize && a.mAngle == b.mAngle && a.mAlign == b.mAlign && a.mVAlign == b.mVAlign &&
         std::strncmp(a.mFont, b.mFont, sizeof a.mFont) == 0;
}

} // namespace

const CellText& CellTextFitCache::fit(const IGfx& g, const IText& style, std::string_view text, const IRECT& row,
                                      const std::vector<IRECT>& keepOuts, std::optional<double> value)
{
  // Both scales are compared because the fonts' measured widths depend on them.
  if (mValid && text == mText && value == mValue && row == mRow && keepOuts == mKeepOuts &&
      g.GetDrawScale() == mDrawScale && g.GetScreenScale() == mScreenScale && sameMeasure(style, mStyle))
    return mFit;
  mValid = true;
  mText = text;
  mValue = value;
  mStyle = style;
  mRow = row;
  mKeepOuts = keepOuts;
  mDrawScale = g.GetDrawScale();
  mScreenScale = g.GetScreenScale();
  // The fit is reset before the empty check, so an empty text yields an empty fit of size 0 and
  // does not count as a measure.
  mFit = {};
  if (text.empty())
    return mFit;
  ++mMeasures;
  const std::vector<std::string> candidates =
    value ? valueTextForms(text, value) : std::vector<std::string>{std::string(text)};
  mFit = fitCellText(g, style, candidates, row, keepOuts);
  return mFit;
}

const CellText& CellTextFitCache::draw(IGfx& g, const IText& style, std::string_view text, const IRECT& row,
                                       const std::vector<IRECT>& keepOuts, const IBlend* blend,
                                       std::optional<double> value)
{
  const CellText& fitted = fit(g, style, text, row, keepOuts, value);
  drawCellText(g, style, fitted, blend, &row);
  return fitted;
}

} // namespace zarvo::ui

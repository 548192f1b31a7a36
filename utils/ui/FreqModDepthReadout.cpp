/*
 * Shows a depth in octaves as three rows: octaves, semitones and cents, each with a name cell and
 * a value cell. split turns the depth into those parts. Draw clears mTextCut, then drawRow fits
 * each row's two cells through its own pair of caches and sets mTextCut when any cell was
 * shortened or left out. textsInFull spells out all three parts only after such a cut.
 */
#include "utils/ui/FreqModDepthReadout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "IGfx/IGfx.h"

namespace zarvo::ui {

using namespace plugkit::gfx;
using plugkit::IParam;

FreqModDepthReadout::FreqModDepthReadout(const IRECT& bounds)
  : IControl(bounds)
{}

void FreqModDepthReadout::setTextStyles(const IText& nameText, const IText& valueText)
{
  mNameText = nameText;
  mValueText = valueText;
  SetDirty(false);
}

void FreqModDepthReadout::setLayout(float nameColumn, float gap)
{
  mNameColumn = nameColumn;
  mGap = gap;
  SetDirty(false);
}

void FreqModDepthReadout::setDepth(double octaves, bool valid)
{
  // An unchanged depth does not trigger a redraw.
  if (octaves == mDepth && valid == mValid)
    return;
  mDepth = octaves;
  mValid = valid;
  SetDirty(false);
}

FreqModDepthReadout::Parts FreqModDepthReadout::split(double octaves, bool valid)
{
  Parts p;
  p.negative = octaves < 0.;
  // An invalid or non-finite depth leaves all three parts at zero.
  if (!valid || !std::isfinite(octaves))
    return p;
  // The depth is rounded to whole cents first, so the parts carry upward: 1.9999 octaves gives
  // 2400 cents, which is 2 octaves, 0 semitones and 0 cents; -0.5 gives 0, 6 and 0, marked
  // negative.
  const long c = std::lround(std::abs(octaves) * 1200.);
  p.octaves = c / 1200;
  p.semitones = (c % 1200) / 100;
  p.cents = c % 100;
  return p;
}

void FreqModDepthReadout::Draw(IGfx& g)
{
  const Parts p = split(mDepth, mValid);
  mTextCut = false;
  drawRow(g, 0, "oct", p.octaves, p.negative);
  drawRow(g, 1, "semi", p.semitones, p.negative);
  drawRow(g, 2, "cent", p.cents, p.negative);
}

void FreqModDepthReadout::drawRow(IGfx& g, int row, const char* name, long value, bool negative) const
{
  const float h = mRECT.H() / 3.f;
  const float top = mRECT.T + static_cast<float>(row) * h;
  std::string text = "--";
  if (mValid)
    text = (negative && value != 0 ? "-" : "") + std::to_string(value);
  // A readout too narrow for its name column and a value shares its width in the same proportion.
  constexpr float kValueRoom = 40.f;
  // With a name column of 50 and a gap of 10, the readout needs 100 pixels; at 50 pixels wide the
  // share is 0.5, giving a column of 25 and a gap of 5.
  const float share = std::min(1.f, mRECT.W() / (mNameColumn + mGap + kValueRoom));
  const float column = mNameColumn * share;
  const float gap = mGap * share;
  const auto draw = [&](CellTextFitCache& fit, const IText& style, const char* str, const IRECT& r) {
    // fit.draw is called before the ||, so every cell is still drawn after one is cut; the flag
    // stays set across all three rows.
    mTextCut = !fit.draw(g, style, str, r, textKeepOuts(), &GetBlend()).whole || mTextCut;
  };
  // Each row uses two caches, for its name cell and its value cell.
  const auto at = static_cast<size_t>(2 * row);
  draw(mFits[at], mNameText, name, IRECT(mRECT.L, top, mRECT.L + column - gap, top + h));
  draw(mFits[at + 1], mValueText, text.c_str(), IRECT(mRECT.L + column, top, mRECT.R, top + h));
}

std::string FreqModDepthReadout::textsInFull() const
{
  if (!mTextCut)
    return {};
  const Parts p = split(mDepth, mValid);
  const auto number = [&](long v) {
    return mValid ? (p.negative && v != 0 ? "-" : "") + std::to_string(v) : std::string("--");
  };
  // Built from the same split as Draw, so the hover text matches the rows.
  return "oct " + number(p.octaves) + ", semi " + number(p.semitones) + ", cent " + number(p.cents);
}

} // namespace zarvo::ui

// Where a named-position knob puts its dial, names, caption and value text in a cell it must fit into:
// the dial stays about as large as a plain knob's in the same cell, and the names give way first.
#pragma once

#include <cstdint>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "IGfx/IRECT.h"
#include "utils/ui/LegibleText.h"

namespace zarvo::ui {

// A monospaced character's advance per pixel of text size, with a little room.
inline constexpr float kNameCharWidth = 0.62f;
// The smallest text a name or caption is drawn at; below it, it is left out.
inline constexpr float kMinNameSize = kMinLegibleTextSize;
inline constexpr float kNameDegToRad = std::numbers::pi_v<float> / 180.f;
// Space between two names, or a name and the caption, per pixel of text size.
inline constexpr float kNameGap = 0.3f;

// The smallest gap, in pixels, that still shows between a name and what stands beside it.
inline constexpr float kMinNameGapPx = 2.f;

float nameTextWidth(std::string_view text, float size);
// Whether a and b lie at least gap apart, side by side or one above the other.
bool boxesApart(const plugkit::gfx::IRECT& a, const plugkit::gfx::IRECT& b, float gap);

// A name at radius r from a dial's centre (cx, cy), at angle degrees (0 at twelve o'clock, clockwise):
// its anchor, its alignment (horizontal near 0, centre 1, far 2; vertical top 0, middle 1, bottom 2)
// and its text box for a text of width w and height h.
struct NamePlace
{
  float x = 0.f;
  float y = 0.f;
  int32_t hAlign = 1;
  int32_t vAlign = 1;
  plugkit::gfx::IRECT box;
};
NamePlace placeName(float cx, float cy, float r, float degrees, float w, float h);

// How far a dial's ticks reach past its square, and a pixel beyond: a fitted dial's ticks keep that far
// inside its cell (clear of the cell's outline in edit mode) and from a text row beside them.
float tickOverhang(float tickThickness, float trackSize);

struct WrapKnobFitInput
{
  plugkit::gfx::IRECT cell;
  float textSize = 0.f; // the names' and the caption's full size
  std::string caption;
  std::vector<std::string> names;
  std::vector<float> angles; // one per name, degrees
  float trackSize = 0.f;     // the dial's radius is half its side less half of this
  float tickThickness = 0.f;
  std::vector<plugkit::gfx::IRECT> keepOuts; // drawn over the cell: no caption or name goes under them
};

struct WrapKnobFit
{
  plugkit::gfx::IRECT dial;
  float nameSize = 0.f;           // 0: the names are left out
  plugkit::gfx::IRECT captionRow; // the caption's own extent, centred in it
  float captionSize = 0.f;        // 0: no caption
  plugkit::gfx::IRECT valueRow;
  float valueSize = 0.f; // the current position's name under the dial, when the names are left out
};

// Name radius beyond the dial's, per pixel of name size.
inline constexpr float kFittedNameDistance = 0.6f;

// Names around the dial at the largest size from textSize down to kMinNameSize that fits in the cell,
// clear of the caption and of each other, beside a dial not much smaller than a plain knob's would be;
// otherwise the names are left out and the current position's name goes under the dial where a
// legible row fits. Caption and value rows give way to the dial in short cells.
WrapKnobFit fitWrapKnob(const WrapKnobFitInput& in);

// What a value row of the given width and text size shows: the first of texts (fullest first) that
// fits at a legible size, at the largest such size up to rowSize; no text when none fits.
struct RowText
{
  std::string text;
  float size = 0.f;
};
RowText fitRowText(const std::vector<std::string>& texts, float rowSize, float width);

} // namespace zarvo::ui

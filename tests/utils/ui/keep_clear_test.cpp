// Where a cell's value marks go around the panel's glyphs: the largest free part of an area, a dial
// moved aside or made smaller, and the plate a glyph stands on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utils/ui/GlyphPlate.h"
#include "utils/ui/KeepClear.h"

namespace zarvo::ui {
namespace {

using plugkit::gfx::IColor;
using plugkit::gfx::IRECT;

// The cell is 80 by 50. With a box and a glyph, the strip right of the glyph (30 by 50, area 1500)
// beats the strip left of it under the box (30 by 32, area 960). With the glyph alone, the left
// and right strips tie at 30 by 50, and the expected result is the left one.
TEST(KeepClearTest, LargestClearRectIsTheBiggestPartNoKeepOutTouches)
{
  const IRECT cell(0, 0, 80, 50);
  struct Case
  {
    const char* name;
    std::vector<IRECT> keepOuts;
    IRECT expected;
  };
  const Case cases[] = {
    {"nothing over it", {}, cell},
    {"a keep-out beside it", {IRECT(80, 0, 100, 18)}, cell},
    {"a box in the top right corner", {IRECT(60, 0, 80, 18)}, IRECT(0, 0, 60, 50)},
    {"a glyph in the middle", {IRECT(30, 15, 50, 35)}, IRECT(0, 0, 30, 50)},
    {"a box and a glyph", {IRECT(0, 0, 20, 18), IRECT(30, 15, 50, 35)}, IRECT(50, 0, 80, 50)},
    {"covered whole", {IRECT(-1, -1, 81, 51)}, IRECT()},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const IRECT got = largestClearRect(cell, c.keepOuts);
    EXPECT_EQ(got, c.expected);
    // Each result, including the empty one when the cell is covered whole, must not overlap any
    // keep-out.
    for (const IRECT& k : c.keepOuts)
      EXPECT_FALSE(overlapsArea(got, k));
  }
}

TEST(KeepClearTest, ADialUnderAGlyphMovesAsideOrShrinksUntilItsDiscIsClear)
{
  struct Case
  {
    const char* name;
    IRECT widget;
    std::vector<IRECT> keepOuts;
    bool moves;
  };
  const Case cases[] = {
    {"clear where it is", IRECT(0, 20, 80, 50), {IRECT(60, 0, 80, 18)}, false},
    {"a box over its corner, room beside it", IRECT(0, 10, 80, 50), {IRECT(50, 0, 80, 18)}, true},
    {"a box over its corner in a narrow cell", IRECT(0, 10, 23, 40), {IRECT(5, 0, 23, 18)}, true},
    {"a glyph over its middle, room beside it", IRECT(0, 0, 84, 30), {IRECT(32, 5, 52, 25)}, true},
  };
  // The disc checked for clearance has the dial's radius plus this reach.
  const float reach = 1.f;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // full is the side of the square a dial would take centred in its widget. A result that
    // differs from that square counts as moved or shrunk, and must stay at least half that side.
    const float full = std::min(c.widget.W(), c.widget.H());
    const IRECT dial = clearDialSquare(c.widget, reach, c.keepOuts);
    EXPECT_NEAR(dial.W(), dial.H(), 1e-3f);
    // The 1e-3 padding absorbs float rounding at the widget's edges.
    EXPECT_TRUE(c.widget.GetPadded(1e-3f).Contains(dial));
    EXPECT_GE(dial.W(), full / 2.f);
    EXPECT_TRUE(discClear(dial.MW(), dial.MH(), dial.W() / 2.f + reach, c.keepOuts));
    EXPECT_EQ(dial != c.widget.GetCentredInside(full, full), c.moves);
  }
}

TEST(GlyphPlateTest, EveryGlyphColourGetsAPlateItStandsOutOn)
{
  // The first IColor argument is alpha, matching the plate.A == 255 check below.
  const std::pair<const char*, IColor> glyphs[] = {
    {"accent purple", IColor(255, 95, 55, 200)}, {"light grey", IColor(255, 200, 200, 200)},
    {"white", IColor(255, 255, 255, 255)},       {"black", IColor(255, 0, 0, 0)},
    {"mid grey", IColor(255, 119, 119, 119)},    {"pure blue", IColor(255, 0, 0, 255)},
  };
  for (const auto& [name, glyph] : glyphs)
  {
    SCOPED_TRACE(name);
    const IColor plate = plateFor(glyph);
    EXPECT_EQ(plate.A, 255);
    // The plate is always an opaque grey.
    EXPECT_TRUE(plate.R == plate.G && plate.G == plate.B);
    // Where no grey reaches a text's contrast, the plate is the extreme that comes nearest.
    const float best =
      std::max(contrastRatio(glyph, IColor(255, 0, 0, 0)), contrastRatio(glyph, IColor(255, 255, 255, 255)));
    // The 1e-3 allows for float rounding in the ratio.
    EXPECT_GE(contrastRatio(glyph, plate), std::min(kGlyphPlateContrast, best) - 1e-3f);
  }
}

} // namespace
} // namespace zarvo::ui

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "utils/ui/CellText.h"

namespace ui_widgets_test {
namespace {

using plugkit::gfx::EAlign;
using plugkit::gfx::IRECT;
using zarvo::ui::CellText;
using zarvo::ui::fitCellText;
using zarvo::ui::valueTextForms;

// Every character half as wide as the text is high.
float halfWidth(std::string_view text, float size) { return 0.5f * size * static_cast<float>(text.size()); }

TEST(CellText, ValueFormsStillReadAsTheValue)
{
  struct Case
  {
    const char* name;
    const char* text;
    std::vector<std::string> forms;
  } cases[] = {
    {"gain", "-1.9 dB", {"-1.9 dB", "-2 dB", "-1.9", "-2"}},
    {"two decimals, and without the leading zero", "0.26", {"0.26", ".26", "0.3", ".3", "0"}},
    {"a tie in the text is left unrounded", "1.45", {"1.45", "1"}},
    {"a rounding that carries", "9.96", {"9.96", "10.0", "10"}},
    {"negative near zero", "-0.04", {"-0.04", "-.04", "0.0", "0"}},
    {"frequency", "175.3 Hz", {"175.3 Hz", "175 Hz", "175.3", "175"}},
    {"a multiplier stays", "1.23 kHz", {"1.23 kHz", "1.2 kHz", "1 kHz", "1.23k", "1.2k", "1k"}},
    {"a name before the number", "dtn M -100", {"dtn M -100", "-100"}},
    {"name, number and unit", "H 0.0 ms", {"H 0.0 ms", "H 0 ms", "H 0.0", "H 0", "0.0 ms", "0 ms", "0.0", "0"}},
    {"a unit stuck to it", "os 1x", {"os 1x", "os 1", "1x", "1"}},
    {"percent", "50%", {"50%", "50"}},
    {"a sign kept, a tie skipped", "+0.35", {"+0.35", "+.35", "+0"}},
    {"two numbers", "A 0.30 B 0.70", {"A 0.30 B 0.70"}},
    {"no number", "legato", {"legato"}},
    {"a fraction is no number", "1/8", {"1/8"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(valueTextForms(c.text), c.forms) << c.name;
}

TEST(CellText, FitsTheFullestCandidateAtTheLargestLegibleSize)
{
  const std::vector<std::string> gain = {"-24.0 dB", "-24 dB", "-24.0", "-24"};
  struct Case
  {
    const char* name;
    IRECT row;
    std::string text;
    float size;
  } cases[] = {
    // A text keeps a pixel from either end of its row for the renderer's rounding to the pixel grid.
    {"whole at full size", IRECT(0.f, 0.f, 100.f, 20.f), "-24.0 dB", 16.f},
    {"whole, smaller", IRECT(-1.f, 0.f, 49.f, 20.f), "-24.0 dB", 12.f},
    {"whole down to 9 px before a shorter form", IRECT(-1.f, 0.f, 37.f, 20.f), "-24.0 dB", 9.f},
    {"a shorter form below that", IRECT(-1.f, 0.f, 35.f, 20.f), "-24 dB", 34.f / 3.f},
    {"the shortest", IRECT(-1.f, 0.f, 21.f, 20.f), "-24", 16.f * 20.f / 24.f},
    {"nothing fits", IRECT(-1.f, 0.f, 14.f, 20.f), "", 0.f},
    {"no taller than the row", IRECT(0.f, 0.f, 100.f, 10.f), "-24.0 dB", 10.f},
    {"a row lower than legible", IRECT(0.f, 0.f, 100.f, 8.f), "", 0.f},
  };
  for (const Case& c : cases)
  {
    const CellText fit = fitCellText(gain, 16.f, c.row, {}, halfWidth);
    EXPECT_EQ(fit.text, c.text) << c.name;
    EXPECT_NEAR(fit.size, c.size, 1e-3f) << c.name;
    if (fit.text.empty())
      continue;
    EXPECT_GE(fit.size, zarvo::ui::kMinLegibleTextSize) << c.name;
    EXPECT_GE(fit.box.L, c.row.L) << c.name;
    EXPECT_LE(fit.box.R, c.row.R) << c.name;
    EXPECT_NEAR(fit.box.W(), halfWidth(fit.text, fit.size), 1e-3f) << c.name;
    EXPECT_EQ(fit.whole, fit.text == gain.front()) << c.name;
  }
}

TEST(CellText, KeepsClearOfTheAreasDrawnOverTheCell)
{
  const IRECT row(100.f, 0.f, 200.f, 16.f);
  const IRECT removeBox(180.f, 0.f, 200.f, 18.f);
  struct Case
  {
    const char* name;
    std::vector<IRECT> keepOuts;
    EAlign align;
    float l, r, size;
  } cases[] = {
    {"no keep-out: centred", {}, EAlign::Center, 130.f, 170.f, 16.f},
    {"a box at the right, clear of the centred text", {removeBox}, EAlign::Center, 130.f, 170.f, 16.f},
    {"a box reaching the middle: the free stretch",
     {IRECT(160.f, 0.f, 200.f, 18.f)},
     EAlign::Center,
     110.f,
     150.f,
     16.f},
    {"below the row: no matter", {IRECT(180.f, 16.f, 200.f, 34.f)}, EAlign::Center, 130.f, 170.f, 16.f},
    {"far aligned, pushed left of the box", {removeBox}, EAlign::Far, 139.f, 179.f, 16.f},
    {"near aligned, stays", {removeBox}, EAlign::Near, 101.f, 141.f, 16.f},
    {"boxes at both ends", {IRECT(100.f, 0.f, 148.f, 18.f), removeBox}, EAlign::Center, 149.f, 179.f, 12.f},
  };
  for (const Case& c : cases)
  {
    const CellText fit = fitCellText(
      {"caption"}, 16.f, row, c.keepOuts, [](std::string_view, float size) { return 2.5f * size; }, c.align);
    ASSERT_EQ(fit.text, "caption") << c.name;
    EXPECT_NEAR(fit.size, c.size, 1e-3f) << c.name;
    EXPECT_NEAR(fit.box.L, c.l, 1e-3f) << c.name;
    EXPECT_NEAR(fit.box.R, c.r, 1e-3f) << c.name;
    for (const IRECT& k : c.keepOuts)
      EXPECT_FALSE(fit.box.L < k.R && k.L < fit.box.R && fit.box.T < k.B && k.T < fit.box.B) << c.name;
  }
}

} // namespace
} // namespace ui_widgets_test

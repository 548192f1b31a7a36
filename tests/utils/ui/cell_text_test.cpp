/*
 * Tests how a value's text is shortened and fitted into a cell. valueTextForms produces shorter
 * candidate forms that still read as a rounding of the value. fitCellText picks the fullest
 * candidate that fits a row at the largest legible size, clear of any keep-out rectangles.
 * CellTextFitCache, and a knob that draws through it, measure with the real font again only when
 * an input to the fit changed. Most cases inject a width function so the expected sizes can be
 * worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "IPlugin/IPluginParameter.h"
#include "product/ui/control_value_knob_control.h"
#include "tests/gfx_harness/editor_session.h"
#include "utils/ui/CellText.h"
#include "utils/ui/CellTextFitCache.h"

namespace ui_widgets_test {
namespace {

using plugkit::gfx::EAlign;
using plugkit::gfx::IRECT;
using zarvo::ui::CellText;
using zarvo::ui::fitCellText;
using zarvo::ui::valueTextForms;

// Every character half as wide as the text is high.
float halfWidth(std::string_view text, float size) { return 0.5f * size * static_cast<float>(text.size()); }

// Forms run from fullest to shortest, starting with the text as written. The shortened number is
// rounded from the value, not from the text: "1.25 kHz" shortens to "1.2 kHz" for 1249.7 but to
// "1.3 kHz" for 1250.4. A text with two numbers, no number, or a fraction gives only itself.
TEST(CellText, ValueFormsStillReadAsTheValue)
{
  struct Case
  {
    const char* name;
    const char* text;
    std::optional<double> value; // the plain value the text was made from
    std::vector<std::string> forms;
  } cases[] = {
    {"gain: never one significant digit", "-1.9 dB", -1.94, {"-1.9 dB", "-1.9"}},
    {"two decimals, and without the leading zero", "0.46", 0.4604, {"0.46", ".46"}},
    {"the value decides, not the text's tie", "1.25 kHz", 1249.7, {"1.25 kHz", "1.2 kHz", "1.25k", "1.2k"}},
    {"above the tie", "1.25 kHz", 1250.4, {"1.25 kHz", "1.3 kHz", "1.25k", "1.3k"}},
    {"a kilohertz value keeps two digits", "3.54 kHz", 3541.2, {"3.54 kHz", "3.5 kHz", "3.54k", "3.5k"}},
    {"negative near zero keeps its sign and never reads zero", "-0.48", -0.48, {"-0.48", "-.48"}},
    {"a non-zero value never reads zero", "0.04", 0.04, {"0.04", ".04"}},
    {"a value with fewer digits than the text", "2.000", 2.0, {"2.000", "2.00", "2.0", "2"}},
    {"a half never rounds to one digit", "1.500", 1.5, {"1.500", "1.50", "1.5"}},
    {"a rounding that carries", "9.96", 9.96, {"9.96", "10.0", "10"}},
    {"a carry that would lose the second digit", "9.6 dB", 9.6, {"9.6 dB", "9.6"}},
    {"a carry at an exact half", "9.500", 9.5, {"9.500", "9.50", "9.5"}},
    {"a fraction that would carry to one", "0.96", 0.96, {"0.96", ".96"}},
    {"a negative carry", "-9.7 dB", -9.7, {"-9.7 dB", "-9.7"}},
    {"a carry in a unit's scale", "9.64 kHz", 9640., {"9.64 kHz", "9.6 kHz", "9.64k", "9.6k"}},
    {"a carry that keeps two digits of the value", "99.6 Hz", 99.6, {"99.6 Hz", "100 Hz", "99.6", "100"}},
    {"a percent of a fraction", "46%", 0.46, {"46%", "46"}},
    {"a negated display", "-0.51", 0.51, {"-0.51", "-.51"}},
    {"frequency", "175.3 Hz", 175.3, {"175.3 Hz", "175 Hz", "175.3", "175"}},
    {"a name before the number", "dtn M -100", -100., {"dtn M -100", "-100"}},
    {"name, number and unit at zero",
     "H 0.0 ms",
     0.,
     {"H 0.0 ms", "H 0 ms", "H 0.0", "H 0", "0.0 ms", "0 ms", "0.0", "0"}},
    {"a number that is no rounding of the value stays as written", "os 1x", 0., {"os 1x", "os 1", "1x", "1"}},
    {"a blend's share", "TASSYM>TANH 50%", 1.5, {"TASSYM>TANH 50%", "TASSYM>TANH 50", "50%", "50"}},
    {"without a value the number stays as written", "0.26", std::nullopt, {"0.26", ".26"}},
    {"a sign kept", "+0.35", 0.35, {"+0.35", "+.35"}},
    {"two numbers", "A 0.30 B 0.70", 0.3, {"A 0.30 B 0.70"}},
    {"no number", "legato", 1., {"legato"}},
    {"a fraction is no number", "1/8", 0.125, {"1/8"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(valueTextForms(c.text, c.value), c.forms) << c.name;
}

// With halfWidth, n characters at size s are n·s/2 wide, and one pixel stays free at each end.
// "-24.0 dB" is 8 characters. A 50 px row leaves 48 px, so 48/4 = 12 px; a 38 px row gives 9 px. A
// 36 px row would need 8.5 px, so the 6-character "-24 dB" takes 34/3 px instead. In a 22 px row,
// "-24" takes 20/1.5 ≈ 13.3 px. A 15 px row would need 8.67 px, and nothing fits.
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
    // The candidates are tried in order, starting from 16 px.
    const CellText fit = fitCellText(gain, 16.f, c.row, {}, halfWidth);
    EXPECT_EQ(fit.text, c.text) << c.name;
    EXPECT_NEAR(fit.size, c.size, 1e-3f) << c.name;
    if (fit.text.empty())
      continue;
    EXPECT_GE(fit.size, zarvo::ui::kMinLegibleTextSize) << c.name;
    EXPECT_GE(fit.box.L, c.row.L) << c.name;
    EXPECT_LE(fit.box.R, c.row.R) << c.name;
    EXPECT_NEAR(fit.box.W(), halfWidth(fit.text, fit.size), 1e-3f) << c.name;
    // whole is true only when the first, unshortened candidate was chosen.
    EXPECT_EQ(fit.whole, fit.text == gain.front()) << c.name;
  }
}

// A font whose advances fall on whole pixels is narrower at some sizes than its full size's width in
// proportion says: the text still takes a legible size that fits, rather than being left out.
TEST(CellText, FitsAFontWhoseWidthGrowsInWholePixels)
{
  // Each advance is rounded to a whole pixel. At 16 px a character is 10 px, so "-100" is 40 px
  // against 22 px of room. Proportional scaling would give 8.8 px, but at 9 px each character
  // rounds to 5 and the text is 20 px wide.
  const auto wholePixels = [](std::string_view text, float size) {
    return static_cast<float>(text.size()) * std::round(0.6f * size);
  };
  const CellText fit = fitCellText({"-100"}, 16.f, IRECT(0.f, 0.f, 24.f, 20.f), {}, wholePixels);
  EXPECT_EQ(fit.text, "-100");
  EXPECT_GE(fit.size, zarvo::ui::kMinLegibleTextSize);
  // 22 px is the 24 px row minus one pixel at each end.
  EXPECT_LE(wholePixels(fit.text, fit.size), 22.f);
}

// The width is 2.5·size, so "caption" is 40 px at 16 px, and the usable row runs from 101 to 199.
// A box from 160 leaves 100–160 free, and the text centres there at 110–150. Far alignment ends at
// 179, one pixel before the box at 180. Boxes at both ends leave 149–179, which is 30 px, so
// 30/2.5 = 12 px. A box starting at the row's bottom, y 16, does not overlap it.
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
    // The overlap test uses strict inequalities, so a box that only touches the text's edge counts
    // as clear.
    for (const IRECT& k : c.keepOuts)
      EXPECT_FALSE(fit.box.L < k.R && k.L < fit.box.R && fit.box.T < k.B && k.T < fit.box.B) << c.name;
  }
}

// A text is measured with the real font only when something its fit depends on changed.
TEST(CellTextFitCache, MeasuresAgainOnlyWhenTheFitCanChange)
{
  plugkit::gfx::test::EditorSession s{1, 300, 200};
  plugkit::gfx::IGfx& g = s.G();
  const plugkit::gfx::IText style(16.f, plugkit::gfx::COLOR_BLACK);
  // Room for "1.2k" at the smallest legible size, not for "1.25k".
  IRECT box;
  const float w = g.MeasureText(plugkit::gfx::IText(zarvo::ui::kMinLegibleTextSize, style.mFGColor), "1.2k", box);
  // The 2.5 px beyond the width of "1.2k" at the smallest legible size covers the two edge pixels
  // with a little to spare, so "1.2k" fits and "1.25k" does not.
  const IRECT row(0.f, 0.f, w + 2.5f, 20.f);
  zarvo::ui::CellTextFitCache cache;
  int expected = 0;
  const auto fit = [&](const char* step, const plugkit::gfx::IText& st, std::string_view text, const IRECT& r,
                       const std::vector<IRECT>& keepOuts, std::optional<double> value, bool measures) {
    // Each step states whether this call must measure, and the running total is checked against
    // the cache's counter.
    cache.fit(g, st, text, r, keepOuts, value);
    expected += measures ? 1 : 0;
    EXPECT_EQ(cache.measures(), expected) << step;
  };
  fit("first", style, "1.25 kHz", row, {}, 1249.7, true);
  EXPECT_EQ(cache.last().text, "1.2k");
  fit("unchanged", style, "1.25 kHz", row, {}, 1249.7, false);
  // A new value can change the rounding ("1.2k" becomes "1.3k"), so it forces a measure even
  // though the text is unchanged.
  fit("the value", style, "1.25 kHz", row, {}, 1250.4, true);
  EXPECT_EQ(cache.last().text, "1.3k");
  fit("the text", style, "1.30 kHz", row, {}, 1300., true);
  fit("the row", style, "1.30 kHz", IRECT(row.L, row.T, row.R + 0.5f, row.B), {}, 1300., true);
  fit("the keep-outs", style, "1.30 kHz", IRECT(row.L, row.T, row.R + 0.5f, row.B),
      {IRECT(row.R, 0.f, row.R + 5.f, 18.f)}, 1300., true);
  // A change of colour alone does not affect the fit, so the cache reuses the last result.
  plugkit::gfx::IText recoloured = style;
  recoloured.mFGColor = plugkit::gfx::COLOR_RED;
  fit("only the colour", recoloured, "1.30 kHz", IRECT(row.L, row.T, row.R + 0.5f, row.B),
      {IRECT(row.R, 0.f, row.R + 5.f, 18.f)}, 1300., false);
  plugkit::gfx::IText smaller = style;
  smaller.mSize = 14.f;
  fit("the size", smaller, "1.30 kHz", IRECT(row.L, row.T, row.R + 0.5f, row.B), {IRECT(row.R, 0.f, row.R + 5.f, 18.f)},
      1300., true);
  // Nothing but the screen scale changes here, yet the cache still measures again.
  g.SetScreenScale(2.f);
  fit("the scale", smaller, "1.30 kHz", IRECT(row.L, row.T, row.R + 0.5f, row.B),
      {IRECT(row.R, 0.f, row.R + 5.f, 18.f)}, 1300., true);
}

// A knob redrawn with nothing changed measures nothing; a new value or new keep-outs are fitted anew.
TEST(CellTextFitCache, AKnobRedrawnUnchangedMeasuresNothing)
{
  plugkit::gfx::test::EditorSession s{1, 300, 200};
  s.dlg.GetParam(0)->InitDouble("mix", 0.46, 0., 1., 0.001);
  plugkit::gfx::IVStyle style;
  style.valueText.mSize = 16.f;
  // Room for ".46" at the smallest legible size, not for "0.46".
  IRECT box;
  plugkit::gfx::IText smallest = style.valueText;
  smallest.mSize = zarvo::ui::kMinLegibleTextSize;
  // This width lets ".46" fit at the smallest legible size but not "0.46".
  const float w = s.G().MeasureText(smallest, ".46", box) + 2.5f;
  auto* knob = s.Attach<vemlor::ui::ControlValueKnobControl>(IRECT(0.f, 0.f, w, 60.f), 0, "mix", style);
  knob->SetValue(s.dlg.GetParam(0)->ToNormalized(0.46));
  knob->SetDirty(false);
  knob->Draw(s.G());
  // The first draw must measure at least once, and it chooses the form without the leading zero.
  const int first = knob->textMeasures();
  EXPECT_GT(first, 0);
  EXPECT_EQ(knob->valueFit().text, ".46");
  // Redrawing with nothing changed adds no measures.
  knob->Draw(s.G());
  knob->Draw(s.G());
  EXPECT_EQ(knob->textMeasures(), first);
  // A new value costs exactly one more measure.
  knob->SetValue(s.dlg.GetParam(0)->ToNormalized(0.51));
  knob->SetDirty(false);
  knob->Draw(s.G());
  EXPECT_EQ(knob->textMeasures(), first + 1);
  // Adding a keep-out along the right edge costs two measures on this draw.
  knob->setTextKeepOuts({IRECT(w - 1.f, 0.f, w, 60.f)});
  knob->Draw(s.G());
  EXPECT_EQ(knob->textMeasures(), first + 3);
}

} // namespace
} // namespace ui_widgets_test

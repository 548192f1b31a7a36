// Where the header, the preset row and the all-controls tab put their controls at 940 pixels wide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "IGfx/Controls/IVButtonControl.h"
#include "IGfx/Controls/IVSwitchControl.h"
#include "IGfx/Controls/IVToggleControl.h"
#include "IGfx/IRECTList.h"
#include "product/ui/section_label_control.h"
#include "product/ui/stage_coeffs_readout.h"
#include "product/ui/tooltip_tab_switch_control.h"
#include "tests/product/editor/vemlor_editor_fixture.h"
#include "utils/midi_cc/controllable.h"
#include "utils/ui/GlyphButtonControl.h"
#include "utils/ui/GlyphLabelControl.h"
#include "utils/ui/PresetStripControl.h"
#include "utils/ui/WrapKnobControl.h"

namespace vemlor::ui::test {
namespace {

using namespace plugkit::gfx;
using namespace zarvo;

constexpr float kTolerance = 0.001f;

void expectRect(const IRECT& actual, const IRECT& expected, const std::string& what)
{
  EXPECT_NEAR(actual.L, expected.L, kTolerance) << what;
  EXPECT_NEAR(actual.T, expected.T, kTolerance) << what;
  EXPECT_NEAR(actual.R, expected.R, kTolerance) << what;
  EXPECT_NEAR(actual.B, expected.B, kTolerance) << what;
}

// A parameter's control in the tab, a tagged control, or the damping caption.
struct CellRow
{
  int row;
  const char* name;
  int param; // -1: found by tag or class
  int tag;
  IRECT rect;
};

const CellRow kAllControls[] = {
  {1, "processing order", par_preFlt_processing_order, -1, {156.000f, 20.000f, 216.909f, 100.000f}},
  {2, "band mode", par_preFlt_band_mode, -1, {152.000f, 100.000f, 220.909f, 140.000f}},
  {3, "negative band mix", par_neg_band_mix, -1, {152.000f, 140.000f, 220.909f, 180.000f}},
  {4, "A detune", par_preFlt_A_detune, -1, {220.909f, 20.000f, 289.818f, 40.000f}},
  {5, "A pass type", par_preFlt_A_pt, -1, {220.909f, 40.000f, 289.818f, 80.000f}},
  {6, "A readout", -1, kTagPreAStageCoeffs, {220.909f, 80.000f, 289.818f, 100.000f}},
  {7, "B detune", par_preFlt_B_detune, -1, {220.909f, 100.000f, 289.818f, 120.000f}},
  {8, "B pass type", par_preFlt_B_pt, -1, {220.909f, 120.000f, 289.818f, 160.000f}},
  {9, "B readout", -1, kTagPreBStageCoeffs, {220.909f, 160.000f, 289.818f, 180.000f}},
  {10, "A frequency", par_preFlt_A_hz, -1, {289.818f, 20.000f, 358.727f, 100.000f}},
  {11, "B frequency", par_preFlt_B_hz, -1, {289.818f, 100.000f, 358.727f, 180.000f}},
  {12, "A resonance", par_preFlt_A_res, -1, {358.727f, 20.000f, 427.636f, 100.000f}},
  {13, "B resonance", par_preFlt_B_res, -1, {358.727f, 100.000f, 427.636f, 180.000f}},
  {14, "main resonance", par_main_resonance, -1, {431.636f, 20.000f, 492.545f, 100.000f}},
  {15, "damping caption", -1, -1, {427.636f, 100.000f, 496.545f, 120.000f}},
  {16, "damping threshold", par_damping_thresh, -1, {427.636f, 120.000f, 496.545f, 140.000f}},
  {17, "damping hold", par_damping_hold, -1, {427.636f, 140.000f, 496.545f, 160.000f}},
  {18, "damping release", par_damping_release, -1, {427.636f, 160.000f, 496.545f, 180.000f}},
  {19, "main cutoff", par_main_cutoff_hz, -1, {500.545f, 20.000f, 561.455f, 140.000f}},
  {20, "main detune", par_main_detune, -1, {496.545f, 140.000f, 565.455f, 160.000f}},
  {21, "drive", par_main_drive, -1, {569.455f, 20.000f, 630.364f, 100.000f}},
  {22, "saturation type", par_main_saturation_type, -1, {575.955f, 100.000f, 623.864f, 180.000f}},
  {23, "break intensity", par_break_intensity, -1, {638.364f, 20.000f, 699.273f, 140.000f}},
  {24, "break invert", par_break_invert_fb, -1, {634.364f, 160.000f, 703.273f, 180.000f}},
  {25, "break double", par_break_double, -1, {634.364f, 140.000f, 703.273f, 160.000f}},
  {26, "break character", par_break_character, -1, {711.773f, 20.000f, 759.682f, 100.000f}},
  {27, "break parameter", par_break_param, -1, {703.273f, 100.000f, 772.182f, 180.000f}},
  {28, "main pass type", par_main_pass_type, -1, {772.182f, 20.000f, 841.091f, 73.333f}},
  {29, "pass-type depth", par_main_pt_depth, -1, {772.182f, 91.111f, 841.091f, 135.556f}},
  {30, "pass-type tilt", par_main_pt_tilt, -1, {772.182f, 135.556f, 841.091f, 180.000f}},
  {31, "main readout", -1, kTagMainStageCoeffs, {772.182f, 73.333f, 841.091f, 91.111f}},
  {32, "dry/wet", par_dry_wet, -1, {845.091f, 20.000f, 906.000f, 100.000f}},
  {33, "gain", par_main_gain, -1, {845.091f, 100.000f, 906.000f, 180.000f}},
  {34, "gain on dry", par_gain_on_dry, -1, {910.000f, 110.795f, 918.000f, 169.205f}},
};

IControl* findCell(VemlorEditorFixture& f, const CellRow& row)
{
  if (row.param >= 0)
    return f.inGroup(kGroupTabAll, row.param);
  if (row.tag >= 0)
    return f.tagged(row.tag);
  for (IControl* c : f.group(kGroupTabAll))
    if (dynamic_cast<SectionLabelControl*>(c))
      return c;
  return nullptr;
}

class AllControlsGeometry : public testing::TestWithParam<bool>
{};

TEST_P(AllControlsGeometry, EveryRowOfTheTableAtBothHeights)
{
  VemlorEditorFixture f({.morphOn = GetParam()});
  ASSERT_EQ(f.G().Height(), GetParam() ? 620 : 200);
  for (const CellRow& row : kAllControls)
  {
    IControl* c = findCell(f, row);
    ASSERT_NE(c, nullptr) << "row " << row.row << " " << row.name;
    EXPECT_STREQ(c->GetGroup(), kGroupTabAll) << row.name;
    // A named-position knob widens its rectangle around the cell for the names.
    const auto* knob = dynamic_cast<zarvo::ui::WrapKnobControl*>(c);
    expectRect(knob ? knob->knobRect() : c->GetRECT(), row.rect, std::to_string(row.row) + " " + row.name);
  }
  // The table's 33 controls and the caption: nothing else in the tab.
  EXPECT_EQ(f.group(kGroupTabAll).size(), std::size(kAllControls));
  // The morph page exists only in the tall editor.
  if (!GetParam())
  {
    EXPECT_TRUE(f.group(kGroupMorph).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Heights, AllControlsGeometry, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "h620" : "h200"; });

TEST(AllControlsTab, ShapeReadoutsStartHiddenWithTheirTitleOnlyAndTheirHelp)
{
  VemlorEditorFixture f;
  for (int tag : {kTagMainStageCoeffs, kTagPreAStageCoeffs, kTagPreBStageCoeffs})
  {
    auto* readout = dynamic_cast<StageCoeffsReadout*>(f.tagged(tag));
    ASSERT_NE(readout, nullptr) << tag;
    EXPECT_TRUE(readout->IsHidden()) << tag;
    EXPECT_STREQ(readout->GetTooltip(), "a filter shape with no single name\n\nclick to snap to the nearest pass type");
  }
  EXPECT_EQ(dynamic_cast<StageCoeffsReadout*>(f.tagged(kTagMainStageCoeffs))->shapeKind(),
            StageCoeffsReadout::ShapeKind::Main);
  EXPECT_EQ(dynamic_cast<StageCoeffsReadout*>(f.tagged(kTagPreAStageCoeffs))->shapeKind(),
            StageCoeffsReadout::ShapeKind::PreA);
  EXPECT_EQ(dynamic_cast<StageCoeffsReadout*>(f.tagged(kTagPreBStageCoeffs))->shapeKind(),
            StageCoeffsReadout::ShapeKind::PreB);
}

// The named-position knobs: the dial fills the knob's cell (radius half its width less half the track)
// and the whole cell, no more, takes the mouse; the names stand around the dial at the style's size,
// inside the control's rectangle. Names that would come too near the caption or a neighbour move, and
// only those: the drive-var knob's upper two (onto the cutoff's and the break's values) go under the
// cell; the break-character knob's "5" and "7" (onto its caption) beside the caption, and its others
// (beside the break knob, the pass-type selector and b var) a little nearer the dial, each by its tick.
TEST(AllControlsTab, NamedPositionKnobsFillTheirCellsWithTheirNamesClearOfTheNeighbours)
{
  VemlorEditorFixture f;
  struct Case
  {
    int param;
    float size;
    std::vector<std::string> moved;
    std::vector<std::string> nearer;
  };
  const Case cases[] = {{par_main_saturation_type, 16.f, {"TANH", "ASINH"}, {}},
                        {par_break_character, 13.f, {"5", "7"}, {"1", "3", "9", "11"}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.param);
    auto* knob = dynamic_cast<zarvo::ui::WrapKnobControl*>(f.inGroup(kGroupTabAll, c.param));
    ASSERT_NE(knob, nullptr);
    const IRECT cell = knob->knobRect();
    EXPECT_NEAR(cell.W(), 47.909f, kTolerance);
    EXPECT_NEAR(cell.H(), 80.f, kTolerance);
    expectRect(knob->GetWidgetBounds(), cell, "dial");
    // The target is the dial's cell, and the controller-learn dot at its corner.
    const IRECT target = knob->GetTargetRECT();
    EXPECT_TRUE(target.Contains(cell));
    EXPECT_LE(target.R - cell.R + cell.L - target.L + target.B - cell.B + cell.T - target.T, 10.f);
    EXPECT_NEAR(knob->GetRadius(), 22.954f, kTolerance);
    EXPECT_TRUE(knob->IsHit(cell.L + 1.f, cell.T + 1.f));
    EXPECT_FALSE(knob->IsHit(cell.L - 1.f, cell.MH()));

    const IRECT caption = knob->captionTextBox();
    const float R = knob->GetRadius() + 0.35f * c.size;
    const std::vector<std::string>& names = knob->positionNames();
    for (size_t i = 0; i < names.size(); ++i)
    {
      if (names[i].empty())
        continue;
      SCOPED_TRACE(names[i]);
      const IRECT& box = knob->nameBoxes()[i];
      EXPECT_NEAR(box.H(), c.size, kTolerance) << "the style's label size";
      EXPECT_TRUE(knob->GetRECT().Contains(box)) << "inside what a redraw of the knob covers";
      EXPECT_LE(box.B, 200.f) << "inside the editor";
      EXPECT_FALSE(box.Intersects(caption));
      const auto& a = knob->anchors()[i];
      const bool moved = std::find(c.moved.begin(), c.moved.end(), names[i]) != c.moved.end();
      const bool nearer = std::find(c.nearer.begin(), c.nearer.end(), names[i]) != c.nearer.end();
      const float distance = std::hypot(a.x - cell.MW(), a.y - cell.MH());
      EXPECT_EQ(!moved && !nearer, std::abs(distance - R) < 1e-3f);
      if (nearer)
      {
        EXPECT_LT(distance, R);
        EXPECT_GT(distance, knob->GetRadius() + 2.f);
        // Still in the direction of its tick.
        const float angle = knob->startAngle() + (knob->endAngle() - knob->startAngle()) * static_cast<float>(i) /
                                                   static_cast<float>(knob->divisions());
        const float rad = angle * zarvo::ui::kNameDegToRad;
        EXPECT_NEAR(a.x, cell.MW() + distance * std::sin(rad), 1e-3f);
        EXPECT_NEAR(a.y, cell.MH() - distance * std::cos(rad), 1e-3f);
      }
      for (IControl* other : f.group(kGroupTabAll))
      {
        auto* vector = dynamic_cast<IVectorBase*>(other);
        if (other == knob || !vector)
          continue;
        EXPECT_FALSE(box.Intersects(vector->GetLabelBounds())) << other->GetParamIdx();
        EXPECT_FALSE(box.Intersects(vector->GetValueBounds())) << other->GetParamIdx();
      }
    }
  }
}

// What the knob itself draws besides its names: the caption and the other names.
std::vector<IRECT> ownTexts(const zarvo::ui::WrapKnobControl& knob, size_t except)
{
  std::vector<IRECT> out{knob.captionTextBox()};
  for (size_t j = 0; j < knob.nameBoxes().size(); ++j)
    if (j != except && !knob.nameBoxes()[j].Empty())
      out.push_back(knob.nameBoxes()[j]);
  return out;
}

// How far apart two rectangles are: the larger of the horizontal and vertical distances, negative
// when they overlap.
float gapBetween(const IRECT& a, const IRECT& b)
{
  return std::max(std::max(b.L - a.R, a.L - b.R), std::max(b.T - a.B, a.T - b.B));
}

// Every name of both named-position knobs stays legible inside its control, off its own dial, and a
// visible gap away from its caption, its other names and every other control of the tab (a rectangle
// that control may fill, as the pass-type selector fills its chosen button up to its left edge).
TEST(AllControlsTab, NamedPositionKnobNamesKeepAGapToEverythingAround)
{
  constexpr float kMinGap = 2.f;
  struct Knob
  {
    const char* name;
    int param;
  };
  const Knob knobs[] = {{"drive var", par_main_saturation_type}, {"break character", par_break_character}};
  VemlorEditorFixture f;
  for (const Knob& k : knobs)
  {
    SCOPED_TRACE(k.name);
    auto* knob = dynamic_cast<zarvo::ui::WrapKnobControl*>(f.inGroup(kGroupTabAll, k.param));
    ASSERT_NE(knob, nullptr);
    EXPECT_GE(knob->drawnNameSize(), zarvo::ui::kMinNameSize);
    const IRECT& dial = knob->GetWidgetBounds();
    const float ring = knob->GetRadius() + 2.f; // the ticks' outer edge
    for (size_t i = 0; i < knob->positionNames().size(); ++i)
    {
      const IRECT& box = knob->nameBoxes()[i];
      if (knob->positionNames()[i].empty())
        continue;
      SCOPED_TRACE(knob->positionNames()[i]);
      EXPECT_TRUE(knob->GetRECT().Contains(box));
      const float dx = std::max({box.L - dial.MW(), 0.f, dial.MW() - box.R});
      const float dy = std::max({box.T - dial.MH(), 0.f, dial.MH() - box.B});
      EXPECT_GE(std::hypot(dx, dy), ring + 1.f) << "off the ticks";
      for (const IRECT& own : ownTexts(*knob, i))
        EXPECT_GE(gapBetween(box, own), kMinGap - kTolerance) << own.L << " " << own.T;
      for (IControl* other : f.group(kGroupTabAll))
      {
        if (other == knob)
          continue;
        // Another named-position knob takes its cell; its names are checked as its own.
        const auto* wrap = dynamic_cast<zarvo::ui::WrapKnobControl*>(other);
        const IRECT rect = wrap ? wrap->knobRect() : other->GetRECT();
        EXPECT_GE(gapBetween(box, rect), kMinGap - kTolerance)
          << other->GetParamIdx() << " at " << rect.L << " " << rect.T;
      }
    }
  }
}

// A new value redraws the knob over all of its names and caption: nothing of the old picture stays
// and no name is cut off.
TEST(AllControlsTab, AValueChangeRedrawsTheNamedKnobsNamesWhole)
{
  VemlorEditorFixture f({.open = false});
  f.ui().currentTab = 0;
  f.open();
  while (f.frame())
  {}
  for (int param : {par_main_saturation_type, par_break_character})
  {
    SCOPED_TRACE(param);
    auto* knob = dynamic_cast<zarvo::ui::WrapKnobControl*>(f.inGroup(kGroupTabAll, param));
    ASSERT_NE(knob, nullptr);
    knob->SetValueFromDelegate(knob->GetValue() < 0.5 ? 1.0 : 0.0);
    IRECTList dirty;
    ASSERT_TRUE(f.G().IsDirty(dirty));
    const auto covered = [&dirty](const IRECT& box) {
      for (const IRECT& r : dirty)
        if (r.Contains(box))
          return true;
      return false;
    };
    for (const IRECT& box : knob->nameBoxes())
    {
      if (!box.Empty())
      {
        EXPECT_TRUE(covered(box)) << box.L << " " << box.T;
      }
    }
    EXPECT_TRUE(covered(knob->captionTextBox()));
    f.recorder.Clear();
    ASSERT_TRUE(f.frame());
    std::vector<std::string> drawn;
    for (const auto& call : f.recorder.Only("DoDrawText"))
      drawn.push_back(call.text);
    for (const std::string& name : knob->positionNames())
    {
      if (!name.empty())
      {
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), name), drawn.end()) << name;
      }
    }
  }
}

TEST(Header, ColumnControlsSitWhereTheTabColumnIs)
{
  VemlorEditorFixture f;
  IControl* tabs = nullptr;
  IControl* morph = nullptr;
  IControl* oversampling = nullptr;
  for (int i = 0; i < f.G().NControls(); ++i)
  {
    IControl* c = f.G().GetControl(i);
    if (dynamic_cast<TooltipTabSwitchControl*>(c))
      tabs = c;
    else if (c->GetParamIdx() == par_morph_active && dynamic_cast<IVToggleControl*>(c))
      morph = c;
    else if (c->GetParamIdx() == par_oversampling && !*c->GetGroup())
      oversampling = c;
  }
  ASSERT_NE(tabs, nullptr);
  ASSERT_NE(morph, nullptr);
  ASSERT_NE(oversampling, nullptr);
  expectRect(tabs->GetRECT(), {77.f, 20.f, 132.f, 74.f}, "tabs");
  expectRect(morph->GetRECT(), {77.f, 74.f, 132.f, 92.f}, "MORPH");
  expectRect(oversampling->GetRECT(), {77.f, 162.f, 132.f, 180.f}, "oversampling");
  // The one learnable control the layout makes itself.
  EXPECT_NE(dynamic_cast<midi_cc::IControllable*>(oversampling), nullptr);
  EXPECT_NE(dynamic_cast<IVSwitchControl*>(oversampling), nullptr);
  expectRect(f.tagged(kTagRandomize)->GetRECT(), {77.f, 142.f, 107.f, 160.f}, "randomize");
  expectRect(f.tagged(kTagMutate)->GetRECT(), {102.f, 142.f, 132.f, 160.f}, "mutate");
  // In the 5-pixel overlap the mutate button, attached later, takes the click.
  EXPECT_EQ(f.G().GetMouseControl(104.f, 150.f, false), f.tagged(kTagMutate));
}

TEST(PresetRow, StripCCRowAndClearButton)
{
  VemlorEditorFixture f;
  expectRect(f.tagged(kTagPresetStrip)->GetRECT(), {77.f, 0.f, 696.f, 18.f}, "strip");
  expectRect(f.tagged(kTagCCCaption)->GetRECT(), {748.2f, 0.f, 773.4f, 18.f}, "caption");
  expectRect(f.tagged(kTagCCSave)->GetRECT(), {773.4f, 0.f, 807.6f, 18.f}, "save");
  expectRect(f.tagged(kTagCCLoad)->GetRECT(), {807.6f, 0.f, 841.8f, 18.f}, "load");
  expectRect(f.tagged(kTagCCClear)->GetRECT(), {841.8f, 0.f, 876.f, 18.f}, "clear");
  auto* strip = dynamic_cast<zarvo::ui::PresetStripControl*>(f.tagged(kTagPresetStrip));
  ASSERT_NE(strip, nullptr);
  EXPECT_FLOAT_EQ(strip->collapsedToggleWidth, 55.f);
  EXPECT_NEAR(strip->buttonWidth, 34.2f, kTolerance);
  EXPECT_TRUE(strip->showNumbers);
  EXPECT_TRUE(strip->showRedo);
  EXPECT_FALSE(strip->collapsed);
}

TEST(Tags, EachTagNamesOneControlOfItsKindAndTheClipboardButtonsAreNotBuilt)
{
  VemlorEditorFixture f;
  struct Expected
  {
    int tag;
    const char* group;
    bool (*kind)(IControl*);
  };
  const Expected expected[] = {
    {kTagCCSave, kGroupPreset, [](IControl* c) { return dynamic_cast<zarvo::ui::GlyphButtonControl*>(c) != nullptr; }},
    {kTagCCLoad, kGroupPreset, [](IControl* c) { return dynamic_cast<zarvo::ui::GlyphButtonControl*>(c) != nullptr; }},
    {kTagCCCaption, kGroupPreset,
     [](IControl* c) { return dynamic_cast<zarvo::ui::GlyphLabelControl*>(c) != nullptr; }},
    {kTagCCClear, kGroupPreset, [](IControl* c) { return dynamic_cast<zarvo::ui::GlyphButtonControl*>(c) != nullptr; }},
    {kTagPresetStrip, kGroupPreset,
     [](IControl* c) { return dynamic_cast<zarvo::ui::PresetStripControl*>(c) != nullptr; }},
    {kTagRandomize, kGroupRandMut, [](IControl* c) { return dynamic_cast<IVButtonControl*>(c) != nullptr; }},
    {kTagMutate, kGroupRandMut, [](IControl* c) { return dynamic_cast<IVButtonControl*>(c) != nullptr; }},
    {kTagMainStageCoeffs, kGroupTabAll, [](IControl* c) { return dynamic_cast<StageCoeffsReadout*>(c) != nullptr; }},
    {kTagPreAStageCoeffs, kGroupTabAll, [](IControl* c) { return dynamic_cast<StageCoeffsReadout*>(c) != nullptr; }},
    {kTagPreBStageCoeffs, kGroupTabAll, [](IControl* c) { return dynamic_cast<StageCoeffsReadout*>(c) != nullptr; }},
  };
  std::set<IControl*> seen;
  for (const Expected& e : expected)
  {
    IControl* c = f.tagged(e.tag);
    ASSERT_NE(c, nullptr) << e.tag;
    EXPECT_TRUE(e.kind(c)) << e.tag;
    EXPECT_STREQ(c->GetGroup(), e.group) << e.tag;
    EXPECT_TRUE(seen.insert(c).second) << e.tag << " names a control another tag names";
  }
  for (int absent : {int(kTagCCCopy), int(kTagCCPaste), 1040, 1041, 1042, 1043})
    EXPECT_EQ(f.tagged(absent), nullptr) << absent;
  // The strip, the caption, save, load and clear: no clipboard buttons.
  EXPECT_EQ(f.group(kGroupPreset).size(), 5u);
  EXPECT_EQ(f.group(kGroupRandMut).size(), 2u);
}

} // namespace
} // namespace vemlor::ui::test

// The plug-in's refreshers of the open editor: hover help, pass-type readouts, modulation depths and
// note displays of the cutoff knobs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "IGfx/Controls/IPanelControl.h"
#include "IPlugin/IPluginThreadRole.h"
#include "product/dsp/pass_types.h"
#include "product/editor/tabs.h"
#include "product/params/morph_param_table.h"
#include "product/ui/freq_knob_control.h"
#include "tests/product/editor/tabs_session.h"
#include "tests/product/editor/vemlor_editor_fixture.h"
#include "utils/midi_cc/controllable.h"
#include "utils/ui/FreqModDepthReadout.h"
#include "utils/ui/ITooltipHost.h"

namespace vemlor::ui::test {
namespace {

using namespace plugkit::gfx;

// A control that offers its own hover texts in the ways a control can.
class HelpfulControl : public IControl, public zarvo::ui::ITooltipHost
{
public:
  // The control offers three sources of hover text: the hosted text through ITooltipHost, its own
  // tooltip through SetTooltip, and its parameter index.
  HelpfulControl(const IRECT& r, int param, const char* hosted, const char* own)
    : IControl(r, param)
    , mHosted(hosted)
  {
    SetTooltip(own);
  }
  void Draw(IGfx&) override {}
  const char* hoveredTooltip() const override { return mHosted; }
  // The hover rectangle is the control's rectangle shrunk by 2 pixels on each side.
  IRECT hoveredTooltipRect() const override { return GetRECT().GetPadded(-2.f); }

private:
  // Only the pointer is kept, so the text must outlive the control. The tests pass string
  // literals.
  const char* mHosted;
};

// A learnable control as the controller map and the modulation settings see it, recording what it is told.
class RecordingLearnable : public IControl, public zarvo::midi_cc::IControllable
{
public:
  // Each setter records what the plug-in pushed, and isAuthoringDepth returns the test-set
  // authoring flag.
  RecordingLearnable(const IRECT& r, int param)
    : IControl(r, param)
  {}
  void Draw(IGfx&) override {}
  void setCCNumber(int) override {}
  void clearCCNumber() override {}
  void setParamMinMax(double, double) override {}
  void setModDepth(double depth) override { this->depth = depth; }
  void setModBipolar(bool bipolar) override { this->bipolar = bipolar; }
  void setModLiveValue(double value) override { live = value; }
  void setModeDisplay(int mode) override { this->mode = mode; }
  void setModeLocked(bool locked) override { this->locked = locked; }
  bool isAuthoringDepth() const override { return authoring; }
  void setLearning(bool) override {}
  void setPresenceDotOffset(float, float) override {}

  // The starting values -99, NaN and -1 mark "never told", so a check can tell a push from no
  // push.
  double depth = -99.;
  bool bipolar = false;
  double live = std::numeric_limits<double>::quiet_NaN();
  int mode = -1;
  bool locked = false;
  bool authoring = false;
};

TEST(HoverHelp, TheBubbleShowsTheFirstTextOfHostOwnTooltipAndParameter)
{
  struct Case
  {
    const char* name;
    int param;
    const char* hosted;
    const char* own;
    std::string expected; // empty: no bubble
  };
  // A throwaway session reads the resonance help text, so the expected bubble matches the editor's
  // table. at() throws if the entry is missing.
  TabsSession probe;
  probe.Build();
  const std::string resonance = probe.plug->editorModel().paramHelpTexts.at(zarvo::par_main_resonance);
  const Case cases[] = {
    {"the part under the mouse first", zarvo::par_main_resonance, "zone text", "own text", "zone text"},
    {"then the control's own tooltip", zarvo::par_main_resonance, "", "own text", "own text"},
    {"then its parameter's help", zarvo::par_main_resonance, "", "", resonance},
    {"a parameter without help: no bubble", zarvo::par_morph_x, "", "", ""},
    {"no parameter: no bubble", -1, "", "", ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Each case uses a fresh session, so controls from earlier cases are not under the pointer.
    TabsSession s;
    s.Build();
    // The control spans 400..440 by 185..199, and the hover at 420,192 is its centre.
    auto* control = new HelpfulControl(IRECT(400, 185, 440, 199), c.param, c.hosted, c.own);
    s.G().AttachControl(control);
    s.input->Hover(420, 192);
    // This makes sure the hover reached the test control before the bubble is checked.
    ASSERT_EQ(s.G().GetMouseOver(), control);
    s.plug->updateHelpTooltip();
    EXPECT_EQ(s.Bubble().helpWanted, !c.expected.empty());
    if (!c.expected.empty())
    {
      EXPECT_EQ(std::string(s.Bubble().GetStr()), c.expected);
    }
  }
}

TEST(HoverHelp, HelpOffHidesTheBubbleAndTheToggleFollowsTheFlag)
{
  TabsSession s;
  s.Build();
  auto* control = new HelpfulControl(IRECT(400, 185, 440, 199), zarvo::par_main_resonance, "", "");
  s.G().AttachControl(control);
  s.input->Hover(420, 192);
  s.plug->updateHelpTooltip();
  ASSERT_TRUE(s.Bubble().helpWanted);

  // The flag is static and shared by all instances. The refresh reads it and sets the hover-help
  // toggle to 0 or 1.
  Vemlor::s_helpTooltipsEnabled = false; // another instance's toggle
  s.plug->updateHelpTooltip();
  EXPECT_FALSE(s.Bubble().helpWanted);
  EXPECT_EQ(s.G().GetControlWithTag(kTagHoverHelp)->GetValue(), 0.0);
  Vemlor::s_helpTooltipsEnabled = true;
  s.plug->updateHelpTooltip();
  EXPECT_TRUE(s.Bubble().helpWanted);
  EXPECT_EQ(s.G().GetControlWithTag(kTagHoverHelp)->GetValue(), 1.0);
}

TEST(HoverHelp, NothingChangesWhileAControlHoldsTheMouse)
{
  TabsSession s;
  s.Build();
  auto* held = new HelpfulControl(IRECT(400, 185, 440, 199), -1, "held text", "");
  auto* other = new HelpfulControl(IRECT(450, 185, 490, 199), -1, "other text", "");
  s.G().AttachControl(held);
  s.G().AttachControl(other);
  s.input->Hover(420, 192);
  s.plug->updateHelpTooltip();
  ASSERT_EQ(std::string(s.Bubble().GetStr()), "held text");

  // The press on `held` and the drag onto `other` keep the capture, so the bubble must keep held's
  // text.
  s.input->Press(420, 192);
  s.input->DragTo(470, 192);
  s.plug->updateHelpTooltip();
  EXPECT_EQ(std::string(s.Bubble().GetStr()), "held text");
  EXPECT_TRUE(s.Bubble().helpWanted);
  s.input->Release(470, 192);
  // After the release, a hover over `other` switches the text.
  s.input->Hover(471, 192);
  s.plug->updateHelpTooltip();
  EXPECT_EQ(std::string(s.Bubble().GetStr()), "other text");
}

TEST(HoverHelp, NoEditorNoWork)
{
  TabsSession s;
  // Never opened: every refresher returns at once.
  s.plug->updateHelpTooltip();
  s.plug->refreshModDepths();
  s.plug->refreshFreqNoteDisplays();
  s.plug->refreshMainPTShapeUI();
  s.plug->refreshPreFltPTShapeUI();
  s.plug->OnIdle();
  EXPECT_EQ(s.plug->GetUI(), nullptr);
}

TEST(ShapeReadouts, AReadoutShowsOnTheFirstTabExactlyWhileItsFilterIsAUserBlend)
{
  struct Case
  {
    const char* name;
    int userBlendSwitch;
    int tag;
  };
  const Case cases[] = {
    {"main filter", zarvo::par_main_ub_on, kTagMainStageCoeffs},
    {"pre-filter A", zarvo::par_preFlt_A_ub_on, kTagPreAStageCoeffs},
    {"pre-filter B", zarvo::par_preFlt_B_ub_on, kTagPreBStageCoeffs},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    TabsSession s;
    // The blend switch is set before Build, so that the first layout already reflects it.
    s.param(c.userBlendSwitch).Set(1.0);
    s.plug->editorUI().currentTab = 0;
    s.Build();
    IControl* readout = s.G().GetControlWithTag(c.tag);
    ASSERT_NE(readout, nullptr);
    EXPECT_FALSE(readout->IsHidden());
    for (int other : {kTagMainStageCoeffs, kTagPreAStageCoeffs, kTagPreBStageCoeffs})
    {
      if (other != c.tag)
      {
        EXPECT_TRUE(s.G().GetControlWithTag(other)->IsHidden()) << other;
      }
    }
    // Only the main filter's blend disables the main depth knob.
    const bool mainBlend = c.tag == kTagMainStageCoeffs;
    EXPECT_EQ(s.G().GetControlWithParamIdx(zarvo::par_main_pt_depth)->IsDisabled(), mainBlend);

    s.param(c.userBlendSwitch).Set(0.0);
    // Both refreshers are called, since the readouts are split between the main filter and the
    // pre-filters.
    s.plug->refreshMainPTShapeUI();
    s.plug->refreshPreFltPTShapeUI();
    EXPECT_TRUE(readout->IsHidden());
  }
}

TEST(ShapeReadouts, DepthAndTiltFollowWhatThePassTypeOffers)
{
  struct Case
  {
    const char* name;
    int passType; // LP HP AP BP BR P
    bool depthOff, tiltOff;
  };
  const Case cases[] = {
    {"LP: depth only", 0, false, true},
    {"AP: neither", 2, true, true},
    {"BP: both", 3, false, false},
    {"P: depth only", 5, false, true},
  };
  TabsSession s;
  s.plug->editorUI().currentTab = 0;
  s.Build();
  for (const Case& c : cases)
  {
    // The pass type is set by its plain index from the table above.
    s.param(zarvo::par_main_pass_type).Set(c.passType);
    s.plug->refreshMainPTShapeUI();
    EXPECT_EQ(s.G().GetControlWithParamIdx(zarvo::par_main_pt_depth)->IsDisabled(), c.depthOff) << c.name;
    EXPECT_EQ(s.G().GetControlWithParamIdx(zarvo::par_main_pt_tilt)->IsDisabled(), c.tiltOff) << c.name;
  }
}

TEST(ShapeReadouts, OtherTabsLeaveTheReadoutsHidden)
{
  TabsSession s;
  s.param(zarvo::par_main_ub_on).Set(1.0);
  s.plug->editorUI().currentTab = 2;
  s.Build();
  EXPECT_TRUE(s.G().GetControlWithTag(kTagMainStageCoeffs)->IsHidden());
}

// A click on a shape readout names its filter's blend: the pass type nearest to it is chosen and the
// blend switched off, so the filter takes that type's plain shape and the readout goes away.
TEST(ShapeReadouts, AClickOnAReadoutSnapsTheBlendToTheNearestPassType)
{
  using zarvo::FilterPassType;
  // Mostly one named shape with a little of another in it.
  const auto mostly = [](FilterPassType type, FilterPassType other) {
    // Mixes 85% of one shape with 15% of another, coefficient by coefficient: a 1 in `type`
    // against a 0 in `other` gives 0.85.
    const zarvo::stage_coeffs a = zarvo::shapeOf(type, 1.0, 0.0);
    const zarvo::stage_coeffs b = zarvo::shapeOf(other, 1.0, 0.0);
    std::vector<double> mix;
    for (size_t k = 0; k < a.size(); ++k)
      mix.push_back(0.85 * a[k] + 0.15 * b[k]);
    return mix;
  };
  const std::vector<int> mainCoeffs = {zarvo::par_main_ub_u, zarvo::par_main_ub_y1, zarvo::par_main_ub_y2,
                                       zarvo::par_main_ub_y3, zarvo::par_main_ub_y4};
  // The pre-filter blends have three coefficients, in the order lp, hp, bp.
  const std::vector<int> preACoeffs = {zarvo::par_preFlt_A_ub_lp, zarvo::par_preFlt_A_ub_hp, zarvo::par_preFlt_A_ub_bp};
  const std::vector<int> preBCoeffs = {zarvo::par_preFlt_B_ub_lp, zarvo::par_preFlt_B_ub_hp, zarvo::par_preFlt_B_ub_bp};
  struct Case
  {
    const char* name;
    int tag;
    int blendSwitch;
    std::vector<int> coeffParams;
    std::vector<double> blend;
    int typeParam;
    int want;
  };
  const Case cases[] = {
    {"main: LP with some BP", kTagMainStageCoeffs, zarvo::par_main_ub_on, mainCoeffs,
     mostly(FilterPassType::LP, FilterPassType::BP), zarvo::par_main_pass_type, 0},
    {"main: HP with some BP", kTagMainStageCoeffs, zarvo::par_main_ub_on, mainCoeffs,
     mostly(FilterPassType::HP, FilterPassType::BP), zarvo::par_main_pass_type, 1},
    {"main: AP with some LP", kTagMainStageCoeffs, zarvo::par_main_ub_on, mainCoeffs,
     mostly(FilterPassType::AP, FilterPassType::LP), zarvo::par_main_pass_type, 2},
    {"main: BP with some LP", kTagMainStageCoeffs, zarvo::par_main_ub_on, mainCoeffs,
     mostly(FilterPassType::BP, FilterPassType::LP), zarvo::par_main_pass_type, 3},
    {"main: BR with some AP", kTagMainStageCoeffs, zarvo::par_main_ub_on, mainCoeffs,
     mostly(FilterPassType::BR, FilterPassType::AP), zarvo::par_main_pass_type, 4},
    {"main: P with some HP", kTagMainStageCoeffs, zarvo::par_main_ub_on, mainCoeffs,
     mostly(FilterPassType::P, FilterPassType::HP), zarvo::par_main_pass_type, 5},
    {"pre-filter A: low-pass with some band-pass",
     kTagPreAStageCoeffs,
     zarvo::par_preFlt_A_ub_on,
     preACoeffs,
     {0.9, 0.0, 0.15},
     zarvo::par_preFlt_A_pt,
     0},
    {"pre-filter A: band-pass with some high-pass",
     kTagPreAStageCoeffs,
     zarvo::par_preFlt_A_ub_on,
     preACoeffs,
     {0.0, 0.15, 0.9},
     zarvo::par_preFlt_A_pt,
     2},
    {"pre-filter B: high-pass with some band-pass",
     kTagPreBStageCoeffs,
     zarvo::par_preFlt_B_ub_on,
     preBCoeffs,
     {0.0, 0.9, 0.1},
     zarvo::par_preFlt_B_pt,
     1},
    {"pre-filter B: notch, low-pass and high-pass together",
     kTagPreBStageCoeffs,
     zarvo::par_preFlt_B_ub_on,
     preBCoeffs,
     {1.0, 0.85, 0.05},
     zarvo::par_preFlt_B_pt,
     3},
    {"pre-filter B: low-pass less high-pass",
     kTagPreBStageCoeffs,
     zarvo::par_preFlt_B_ub_on,
     preBCoeffs,
     {0.9, -1.0, 0.05},
     zarvo::par_preFlt_B_pt,
     4},
  };
  VemlorEditorFixture f({.open = false});
  // The tab is set while the editor is closed, so the first build opens on ALL, where the readouts
  // live.
  f.ui().currentTab = 0;
  f.open();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const bool main = c.typeParam == zarvo::par_main_pass_type;
    // The type starts on 2, or on 0 when 2 is wanted, so that the snap has to change it.
    f.plug->GetParam(c.typeParam)->Set(c.want == 2 ? 0.0 : 2.0);
    if (main)
    {
      // Depth and tilt start off 1 and 0, so the snap's reset to the plain shape can be seen.
      f.plug->GetParam(zarvo::par_main_pt_depth)->Set(0.5);
      f.plug->GetParam(zarvo::par_main_pt_tilt)->Set(0.25);
    }
    for (size_t k = 0; k < c.coeffParams.size(); ++k)
      f.plug->GetParam(c.coeffParams[k])->Set(c.blend[k]);
    f.plug->GetParam(c.blendSwitch)->Set(1.0);
    // An idle tick lets the readout appear for the blend that was just switched on.
    f.idle();
    IControl* readout = f.tagged(c.tag);
    ASSERT_FALSE(readout->IsHidden());

    const IRECT r = readout->GetRECT();
    f.input().Click(r.MW(), r.MH());
    EXPECT_EQ(static_cast<int>(f.plug->GetParam(c.typeParam)->Value()), c.want);
    EXPECT_EQ(f.plug->GetParam(c.blendSwitch)->Value(), 0.0);
    // The ALL tab's type control must show the snapped type's normalised value.
    EXPECT_NEAR(f.inGroup(kGroupTabAll, c.typeParam)->GetValue(), f.plug->GetParam(c.typeParam)->GetNormalized(), 1e-9);
    if (main)
    {
      // The type's own shape: full depth, no tilt.
      EXPECT_EQ(f.plug->GetParam(zarvo::par_main_pt_depth)->Value(), 1.0);
      EXPECT_EQ(f.plug->GetParam(zarvo::par_main_pt_tilt)->Value(), 0.0);
    }
    // The readout hides only after an idle tick, once the blend is off.
    f.idle();
    EXPECT_TRUE(readout->IsHidden());
  }
}

TEST(ModDepths, LearnableControlsGetModeDepthLockAndLiveValue)
{
  TabsSession s;
  s.Build();
  auto* resonance = new RecordingLearnable(IRECT(400, 185, 440, 199), zarvo::par_main_resonance);
  auto* cutoffA = new RecordingLearnable(IRECT(450, 185, 490, 199), zarvo::par_preFlt_A_hz);
  // morph_active has no modulation slot and serves as the untouched case.
  auto* plain = new RecordingLearnable(IRECT(500, 185, 540, 199), zarvo::par_morph_active);
  s.G().AttachControl(resonance);
  s.G().AttachControl(cutoffA);
  s.G().AttachControl(plain);

  zarvo::CCModSettings& cc = s.plug->ccModSettings();
  cc.setMode(zarvo::par_main_resonance, 1);
  cc.setCCModDepth(zarvo::par_main_resonance, -0.25);
  // The toggle turns bipolar from its default false to true, as checked below.
  cc.toggleCCBipolar(zarvo::par_main_resonance);
  // A mid-range cutoff keeps the octave-to-normal conversion clear of the range ends.
  s.param(zarvo::par_preFlt_A_hz).SetNormalized(0.5);
  // Pre-filter A follows notes: its controller modulates, locked to that mode.
  s.param(zarvo::par_preA_midi_note_on).Set(1.0);
  // The change handler is called directly, so that note following and its locked mode take effect.
  s.plug->OnParamChange(zarvo::par_preA_midi_note_on, plugkit::EParamSource::kUI, -1);
  cc.setCCModDepth(zarvo::par_preFlt_A_hz, 0.1);
  s.plug->refreshModDepths();

  EXPECT_EQ(resonance->mode, 1);
  EXPECT_DOUBLE_EQ(resonance->depth, -0.25);
  EXPECT_TRUE(resonance->bipolar);
  EXPECT_FALSE(resonance->locked);
  EXPECT_GE(resonance->live, 0.0);
  EXPECT_LE(resonance->live, 1.0);

  const plugkit::IParam& a = s.param(zarvo::par_preFlt_A_hz);
  EXPECT_EQ(cutoffA->mode, 1);
  EXPECT_TRUE(cutoffA->locked);
  // Octaves back to a normalised distance from the current value.
  const double octaves = cc.depth(zarvo::modSlotOf(zarvo::par_preFlt_A_hz));
  EXPECT_NEAR(cutoffA->depth, a.ToNormalized(a.Constrain(a.Value() * std::exp2(octaves))) - a.GetNormalized(), 1e-12);
  EXPECT_NEAR(cutoffA->depth, 0.1, 1e-3);

  // A parameter without a modulation slot is left alone.
  EXPECT_EQ(plain->mode, -1);
  EXPECT_EQ(plain->depth, -99.);

  // Absolute mode: no live value is pushed.
  cc.setMode(zarvo::par_main_resonance, 0);
  // live is reset to NaN, so any push in absolute mode would show.
  resonance->live = std::numeric_limits<double>::quiet_NaN();
  s.plug->refreshModDepths();
  EXPECT_EQ(resonance->mode, 0);
  EXPECT_TRUE(std::isnan(resonance->live));
}

TEST(ModDepths, TheControllerBlockSpellsOutTheDepthOnlyWhileItsControllerModulates)
{
  TabsSession s;
  s.plug->editorUI().currentTab = 1;
  s.Build();
  zarvo::ui::FreqModDepthReadout* readout = nullptr;
  // Searches every control for the depth readout bound to pre-filter A's cutoff.
  s.G().ForStandardControlsFunc([&](IControl* c) {
    auto* r = dynamic_cast<zarvo::ui::FreqModDepthReadout*>(c);
    if (r && r->parameter() == zarvo::par_preFlt_A_hz)
      readout = r;
  });
  ASSERT_NE(readout, nullptr);
  s.param(zarvo::par_preFlt_A_hz).SetNormalized(0.5);
  zarvo::CCModSettings& cc = s.plug->ccModSettings();
  cc.setMode(zarvo::par_preFlt_A_hz, 1);
  cc.setCCModDepth(zarvo::par_preFlt_A_hz, -0.1);
  const double octaves = cc.depth(zarvo::modSlotOf(zarvo::par_preFlt_A_hz));
  // The readout must report this negative octave depth once it is valid.
  ASSERT_LT(octaves, 0.0);

  s.plug->refreshModDepths();
  // The mode alone is not enough: with no CC mapped, the readout stays invalid.
  EXPECT_FALSE(readout->valid()); // no controller yet

  s.plug->ccMediator().mapper().addMapping(30, zarvo::par_preFlt_A_hz);
  s.plug->refreshModDepths();
  EXPECT_TRUE(readout->valid());
  EXPECT_DOUBLE_EQ(readout->depth(), octaves);

  cc.setMode(zarvo::par_preFlt_A_hz, 0);
  s.plug->refreshModDepths();
  // In mode 0 the readout turns invalid again, even though the mapping is kept.
  EXPECT_FALSE(readout->valid());
}

TEST(FreqNoteDisplays, WhileMorphingTheKnobsShowTheBlendsFrequency)
{
  TabsSession s;
  s.plug->editorUI().currentTab = 0;
  s.Build();
  auto* knob = dynamic_cast<FreqKnobControl*>(s.mainCutoff);
  ASSERT_NE(knob, nullptr);
  s.param(zarvo::par_morph_active).Set(1.0);
  // Morph is turned on as a preset recall, and the change is passed to the handler directly.
  s.plug->OnParamChange(zarvo::par_morph_active, plugkit::EParamSource::kPresetRecall, -1);
  ASSERT_TRUE(s.plug->morphController().morphOn());
  s.plug->refreshFreqNoteDisplays();
  const bool anchored = s.plug->morphController().morphFreqNoteAnchored(zarvo::par_main_cutoff_hz);
  // While morphing, the knob shows a fixed display when the morph anchors the cutoff's note,
  // otherwise the parameter display, and it is not highlighted.
  EXPECT_EQ(knob->displayMode(), anchored ? FreqKnobControl::kDisplayFixed : FreqKnobControl::kDisplayParam);
  EXPECT_FALSE(knob->highlighted());

  s.param(zarvo::par_morph_active).Set(0.0);
  s.plug->OnParamChange(zarvo::par_morph_active, plugkit::EParamSource::kPresetRecall, -1);
  s.plug->refreshFreqNoteDisplays();
  // With morph off, the knob returns to showing the frequency.
  EXPECT_EQ(knob->displayMode(), FreqKnobControl::kDisplayFrequency);
}

TEST(FreqNoteDisplays, FollowingNotesMarksTheKnobsWhichShowTheFrequencyUntilANotePlays)
{
  TabsSession s;
  s.plug->editorUI().currentTab = 0;
  s.Build();
  auto* knob = dynamic_cast<FreqKnobControl*>(s.mainCutoff);
  ASSERT_NE(knob, nullptr);
  s.plug->refreshFreqNoteDisplays();
  EXPECT_FALSE(knob->highlighted());
  EXPECT_EQ(knob->displayMode(), FreqKnobControl::kDisplayFrequency);

  // Following notes without a note held: marked, still showing the frequency.
  s.param(zarvo::par_main_midi_note_on).Set(1.0);
  s.plug->OnParamChange(zarvo::par_main_midi_note_on, plugkit::EParamSource::kUI, -1);
  s.plug->refreshFreqNoteDisplays();
  EXPECT_TRUE(knob->highlighted());
  EXPECT_EQ(knob->displayMode(), FreqKnobControl::kDisplayFrequency);
}

TEST(FreqNoteDisplays, APlayedNoteReachesTheCutoffControlsButNotOneInADepthGesture)
{
  TabsSession s;
  s.plug->editorUI().currentTab = 0;
  s.Build();
  auto* knob = dynamic_cast<FreqKnobControl*>(s.mainCutoff);
  ASSERT_NE(knob, nullptr);
  auto* gesture = new RecordingLearnable(IRECT(400, 185, 440, 199), zarvo::par_main_cutoff_hz);
  // A depth gesture is in progress on this control, so its value 0.123 must survive the note
  // update.
  gesture->authoring = true;
  s.G().AttachControl(gesture);
  gesture->SetValue(0.123);

  s.param(zarvo::par_main_midi_note_on).Set(1.0);
  s.plug->OnParamChange(zarvo::par_main_midi_note_on, plugkit::EParamSource::kUI, -1);
  // The rate, block size, stereo connections and reset prepare the plug-in before any block is
  // processed.
  s.plug->SetSampleRate(48000.0);
  s.plug->SetBlockSize(256);
  s.plug->SetChannelConnections(plugkit::kInput, 0, 2, true);
  s.plug->SetChannelConnections(plugkit::kOutput, 0, 2, true);
  s.plug->OnReset();
  std::vector<double> in[2] = {std::vector<double>(256), std::vector<double>(256)};
  std::vector<double> out[2] = {std::vector<double>(256), std::vector<double>(256)};
  double* ins[2] = {in[0].data(), in[1].data()};
  double* outs[2] = {out[0].data(), out[1].data()};
  {
    // The scope marks the calls inside it as coming from the audio thread.
    plugkit::AudioThreadScope audio;
    s.plug->ProcessBlock(ins, outs, 256);
    // A note-on (status 0x90) for note 60 at velocity 100, offset 0, arrives between two blocks so
    // that the second block handles it.
    s.plug->ProcessMidiMsg(plugkit::IMidiMsg{0, 0x90, 60, 100});
    s.plug->ProcessBlock(ins, outs, 256);
  }
  // The idle tick carries the played note to the editor.
  s.plug->OnIdle();

  // C4 is 440 * 2^((60 - 69) / 12), about 261.63 Hz.
  const double c4 = 440.0 * std::exp2((60.0 - 69.0) / 12.0);
  const plugkit::IParam& cutoff = s.param(zarvo::par_main_cutoff_hz);
  EXPECT_NEAR(cutoff.Value(), c4, 0.5);
  EXPECT_DOUBLE_EQ(knob->GetValue(), cutoff.GetNormalized());
  EXPECT_EQ(gesture->GetValue(), 0.123);
  EXPECT_TRUE(knob->highlighted());
  EXPECT_EQ(knob->displayMode(), FreqKnobControl::kDisplayFixed);
  // The knob shows the fixed note name while it is highlighted.
  EXPECT_STREQ(knob->GetValueStr(), "C4");
}

TEST(FreqNoteDisplays, ANoteTextMarksAPitchOffItsNoteByMoreThanTheThreshold)
{
  // Gives the frequency of a note plus c cents: 440 * 2^((note - 69 + c/100) / 12).
  const auto cents = [](double note, double c) { return 440.0 * std::exp2((note - 69.0 + c / 100.0) / 12.0); };
  struct Case
  {
    const char* name;
    double hz;
    double threshold;
    const char* text;
  };
  // A mark is added only beyond the threshold: 19.6 cents against 20 shows the name alone, and 25
  // cents shows "+". 25 cents below C#4 reads "C#4-", 4 cents under a threshold of 5 shows no
  // mark, and 0 Hz gives an empty text.
  const Case cases[] = {
    {"on the note", 440.0, 20.0, "A4"},
    {"19.6 cents above: the name alone", cents(60, 19.6), 20.0, "C4"},
    {"25 cents above", cents(60, 25.0), 20.0, "C4+"},
    {"25 cents below the next semitone", cents(61, -25.0), 20.0, "C#4-"},
    {"6 cents above with the blend's threshold", cents(69, 6.0), 5.0, "A4+"},
    {"4 cents below with the blend's threshold", cents(69, -4.0), 5.0, "A4"},
    {"no frequency", 0.0, 20.0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cutoffNoteText(c.hz, c.threshold), c.text) << c.name;
}

} // namespace
} // namespace vemlor::ui::test

namespace vemlor::ui::test {
namespace {

// Sets morph_active, runs the change handler as a preset recall, and ticks idle so that the editor
// refreshes.
void setMorph(TabsSession& s, bool on)
{
  s.param(zarvo::par_morph_active).Set(on ? 1.0 : 0.0);
  s.plug->OnParamChange(zarvo::par_morph_active, plugkit::EParamSource::kPresetRecall, -1);
  s.plug->OnIdle();
}

// Presses at the centre, drags 40 pixels up and releases there. The tests expect this to raise the
// knob's value.
void dragUp(TabsSession& s, IControl* c)
{
  const IRECT r = c->GetRECT();
  s.input->Press(r.MW(), r.MH());
  s.input->DragTo(r.MW(), r.MH() - 40.f);
  s.input->Release(r.MW(), r.MH() - 40.f);
}

// While the morph field drives the parameters, the knob of a blended parameter shows the blend and
// takes no edit, so what the editor shows is what the state keeps; with a point selected an edit
// goes into that point.
TEST(MorphDrivenControls, ADrivenKnobShowsTheBlendAndRefusesEditsASelectedPointTakesThem)
{
  TabsSession s;
  s.plug->editorUI().currentTab = 0;
  s.Build();
  zarvo::morph::MorphController& morph = s.plug->morphController();
  constexpr size_t row = zarvo::morph::kRowMainCutoff;
  plugkit::IParam& cutoff = s.param(zarvo::par_main_cutoff_hz);
  // The patch's own cutoff far from every point's, so that a shown blend cannot pass for it.
  cutoff.SetNormalized(0.999);
  s.plug->OnParamChange(zarvo::par_main_cutoff_hz, plugkit::EParamSource::kPresetRecall, -1);

  setMorph(s, true);
  ASSERT_TRUE(morph.drivesParams());
  // The blend is the engine's resolved cutoff row at the current morph x and y.
  const double blend =
    morph.engine().resolvedAt(s.param(zarvo::par_morph_x).Value(), s.param(zarvo::par_morph_y).Value())[row];
  EXPECT_TRUE(s.mainCutoff->IsDisabled());
  // The driven knob is drawn at a disabled weight of 0.6.
  EXPECT_EQ(s.mainCutoff->GetDisabledWeight(), 0.6f);
  EXPECT_NEAR(s.mainCutoff->GetValue(), blend, 1e-9);
  EXPECT_NEAR(cutoff.GetNormalized(), blend, 1e-9);

  // The drag on the driven knob changes neither the parameter nor the shown blend.
  dragUp(s, s.mainCutoff);
  s.plug->OnIdle();
  EXPECT_NEAR(cutoff.GetNormalized(), blend, 1e-9);
  EXPECT_NEAR(s.mainCutoff->GetValue(), cutoff.GetNormalized(), 1e-9);

  // One point selected: the knob is free and its edit is the point's.
  morph.engine().edit({.selection = 1u << 1});
  s.plug->OnIdle();
  ASSERT_FALSE(morph.drivesParams());
  EXPECT_FALSE(s.mainCutoff->IsDisabled());
  const double pointBefore = morph.engine().editState().points[1].values[row];
  dragUp(s, s.mainCutoff);
  const double edited = cutoff.GetNormalized();
  // The drag raised the cutoff, and the selected point took that value.
  EXPECT_GT(edited, pointBefore);
  EXPECT_NEAR(morph.engine().editState().points[1].values[row], edited, 1e-9);

  setMorph(s, false);
  EXPECT_FALSE(s.mainCutoff->IsDisabled());
}

// A knob dragged while several points are selected writes its value into each of them, and the drag
// is one undo step that brings every one of them back.
TEST(MorphDrivenControls, ADragWithSeveralPointsSelectedIsOneUndoStepForEachOfThem)
{
  TabsSession s;
  s.plug->editorUI().currentTab = 0;
  s.Build();
  zarvo::morph::MorphController& morph = s.plug->morphController();
  zarvo::PresetManager& presets = *s.plug->presetManager();
  constexpr size_t row = zarvo::morph::kRowMainCutoff;
  setMorph(s, true);
  const uint32_t selected = (1u << 1) | (1u << 2);
  morph.engine().edit({.selection = selected});
  // The two selected points start at different values, so each of them has to be overwritten by
  // the drag.
  morph.engine().edit({.point = 1, .row = row, .value = 0.2});
  morph.engine().edit({.point = 2, .row = row, .value = 0.3});
  s.plug->OnIdle();
  ASSERT_FALSE(morph.drivesParams());
  const auto before = morph.engine().editState().points;
  const size_t steps = presets.undoStack().size();

  dragUp(s, s.mainCutoff);
  const double edited = s.param(zarvo::par_main_cutoff_hz).GetNormalized();
  for (size_t i = 0; i < before.size(); ++i)
  {
    // Selected points must hold the dragged value, and the others their old cutoff.
    const double want = (selected & (1u << i)) ? edited : before[i].values[row];
    EXPECT_NEAR(morph.engine().editState().points[i].values[row], want, 1e-9) << i;
  }
  // The drag counts as one undo step, and a single undo restores every point.
  ASSERT_EQ(presets.undoStack().size(), steps + 1);
  presets.undo();
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(morph.engine().editState().points[i].values, before[i].values) << i;
}

TEST(MorphDrivenControls, ACutoffThatFollowsNotesStaysLockedWhenTheFieldLetsGo)
{
  TabsSession s;
  s.plug->editorUI().currentTab = 0;
  s.Build();
  s.param(zarvo::par_main_midi_note_on).Set(1.0);
  // Following notes alone locks the cutoff knob after an idle tick.
  s.plug->OnIdle();
  ASSERT_TRUE(s.mainCutoff->IsDisabled());
  setMorph(s, true);
  EXPECT_TRUE(s.mainCutoff->IsDisabled());
  setMorph(s, false);
  // The lock from note following must outlast morph being turned on and off, and only clearing the
  // note switch frees the knob.
  EXPECT_TRUE(s.mainCutoff->IsDisabled());
  s.param(zarvo::par_main_midi_note_on).Set(0.0);
  s.plug->OnIdle();
  EXPECT_FALSE(s.mainCutoff->IsDisabled());
}

} // namespace
} // namespace vemlor::ui::test

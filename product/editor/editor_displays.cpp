// The open editor's displays: readouts, disabled states, modulation depths and hover help.
#include "product/Vemlor.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "IGfx/IGfx.h"
#include "IPlugin/IPluginThreadRole.h"
#include "product/editor/editor_model.h"
#include "product/editor/layout.h"
#include "product/editor/tabs.h"
#include "product/dsp/pass_types.h"
#include "product/params/morph_param_table.h"
#include "product/params/params.h"
#include "product/ui/freq_knob_control.h"
#include "product/ui/hover_help_texts.h"
#include "product/ui/section_label_control.h"
#include "product/ui/stage_coeffs_readout.h"
#include "product/ui/tooltip_bubble_control.h"
#include "utils/midi_cc/cc_display_control.h"
#include "utils/midi_cc/controllable.h"
#include "utils/ui/FreqModDepthReadout.h"
#include "utils/ui/SelectControl.h"

using plugkit::gfx::IControl;
using plugkit::gfx::IGfx;
using vemlor::ui::setDisabledIfChanged;
using vemlor::ui::StageCoeffsReadout;
using zarvo::NoteModeController;
using zarvo::morph::MorphController;

namespace {

// Labels for the main readout's five rows, set in the same order as the view's coeffs.
constexpr std::array<const char*, 5> kMainRowNames = {"u", "y1", "y2", "y3", "y4"};
// Labels for a pre-filter readout's three rows, set in the same order as the view's coeffs.
constexpr std::array<const char*, 3> kPreFltRowNames = {"lp", "hp", "bp"};

// The pass-type readout tags and selector parameters per filter: main, pre-filter A, pre-filter B.
constexpr std::array<int, 3> kShapeReadoutTags = {vemlor::ui::kTagMainStageCoeffs, vemlor::ui::kTagPreAStageCoeffs,
                                                  vemlor::ui::kTagPreBStageCoeffs};
// Index of the tab that holds the tagged shape readouts, compared with the current tab in
// showShapeIndication.
constexpr int kAllControlsTab = 0;
// Indexed by the same filter number as kShapeReadoutTags and the shape memo.
constexpr std::array<int, 3> kPassTypeParams = {zarvo::par_main_pass_type, zarvo::par_preFlt_A_pt,
                                                zarvo::par_preFlt_B_pt};

// Writes the hidden state only when it differs, so controls that are already right are not
// touched; a null control is ignored.
void showIfChanged(IControl* c, bool shown)
{
  if (c && c->IsHidden() == shown)
    c->Hide(!shown);
}

} // namespace

namespace vemlor::ui {

std::string cutoffNoteText(double hz, double thresholdCents)
{
  // Zero, negative, NaN and infinite inputs return an empty string; NaN fails the first test.
  if (!(hz > 0.0) || !std::isfinite(hz))
    return {};
  const double m = 12.0 * std::log2(hz / 440.0) + 69.0;
  const double n = std::round(m);
  const double cents = (m - n) * 100.0;
  std::string text = FreqKnobControl::noteName(static_cast<int>(n));
  // The comparisons are strict, so a deviation exactly equal to the threshold gets no sign.
  if (cents > thresholdCents)
    text += '+';
  else if (cents < -thresholdCents)
    text += '-';
  return text;
}

// Calls SetDisabled only on a real change; a null control is ignored.
void setDisabledIfChanged(IControl* c, bool disabled)
{
  if (c && c->IsDisabled() != disabled)
    c->SetDisabled(disabled);
}

// A stage follows notes when its first note-mode parameter is above 0.5; a missing parameter
// counts as not following.
bool cutoffFollowsNoteParam(const plugkit::IEditorDelegate& plugin, int stage)
{
  // Stage must lie in 0..kNumStages-1; the cast gives no bounds check.
  const plugkit::IParam* noteOn = plugin.GetParam(NoteModeController::kStageFirstParam[static_cast<size_t>(stage)]);
  return noteOn && noteOn->Value() > 0.5;
}

// Unlike setDisabledIfChanged, this writes every time, and only to the first control bound to the
// stage's cutoff parameter.
void lockCutoffControl(IGfx& g, int stage, bool locked)
{
  if (IControl* c = g.GetControlWithParamIdx(NoteModeController::kStageCutoffParam[static_cast<size_t>(stage)]))
    c->SetDisabled(locked);
}

} // namespace vemlor::ui

void Vemlor::refreshEditorDisplays()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  IGfx* g = GetUI();
  if (!g)
    return;
  // Note mode gets the three cutoff parameters in stage order, together with the mapper and the CC
  // modulation state.
  mNoteMode.syncUI(
    {*g,
     {GetParam(zarvo::par_main_cutoff_hz), GetParam(zarvo::par_preFlt_A_hz), GetParam(zarvo::par_preFlt_B_hz)},
     mMediator.mapper(),
     mCCMod});
  // The note readouts and both shape refreshes run before the lock pass below.
  refreshFreqNoteDisplays();
  refreshMainPTShapeUI();
  refreshPreFltPTShapeUI();

  // A cutoff that starts or stops following notes locks or frees its knob; between changes the
  // morph field may grey the same knob, so only a change of the note switch writes here.
  for (int s = 0; s < NoteModeController::kNumStages; ++s)
  {
    // The memo stores 0 or 1 per stage, so the knob is written only when the follow state flips.
    const int8_t locked = vemlor::ui::cutoffFollowsNoteParam(*this, s) ? 1 : 0;
    if (editorModel().displayMemo.cutoffLocked[static_cast<size_t>(s)] == locked)
      continue;
    editorModel().displayMemo.cutoffLocked[static_cast<size_t>(s)] = locked;
    // When the lock is freed, the knob still stays disabled if the morph drives the parameters.
    vemlor::ui::lockCutoffControl(*g, s, locked != 0 || mMorph->drivesParams());
  }

  // Randomize and mutate act on points while morphing; with point editing not allowed they cannot.
  const bool randMutOff = mMorph->morphOn() && !mMorph->engine().pointEditingAllowed();
  setDisabledIfChanged(g->GetControlWithTag(vemlor::ui::kTagRandomize), randMutOff);
  setDisabledIfChanged(g->GetControlWithTag(vemlor::ui::kTagMutate), randMutOff);
  // Section labels grey out while the morph drives the parameters.
  const bool driven = mMorph->drivesParams();
  g->ForStandardControlsFunc([driven](IControl* c) {
    if (dynamic_cast<vemlor::ui::SectionLabelControl*>(c))
      setDisabledIfChanged(c, driven);
  });
}

void Vemlor::updateHelpTooltip()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  IGfx* g = GetUI();
  if (!g)
    return;
  // Bubble 0 must be a TooltipBubbleControl; otherwise nothing is updated, not even the toggle.
  auto* bubble = dynamic_cast<vemlor::ui::TooltipBubbleControl*>(g->GetBubbleControl(0));
  if (!bubble)
    return;
  if (IControl* toggle = g->GetControlWithTag(vemlor::ui::kTagHoverHelp))
  {
    const double shown = s_helpTooltipsEnabled ? 1.0 : 0.0;
    // The toggle mirrors the shared help flag and is written only when its value differs.
    if (toggle->GetValue() != shown)
    {
      toggle->SetValue(shown);
      toggle->SetDirty(false);
    }
  }
  // A file message keeps the bubble for a while, whatever the pointer hovers; help takes it back then.
  if (mEditorServices.holdsFileMessage())
    return;
  if (!s_helpTooltipsEnabled)
  {
    bubble->hideTooltip();
    return;
  }
  // Help text is looked up in the editor model's parameter help table.
  vemlor::ui::refreshHoverHelp(*g, *bubble, editorModel().paramHelpTexts, true);
}

void Vemlor::refreshModDepths()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  IGfx* g = GetUI();
  if (!g)
    return;
  g->ForStandardControlsFunc([this](IControl* c) {
    // Depth readouts are handled first and return, so they are never also treated as learnable
    // controls.
    if (auto* readout = dynamic_cast<zarvo::ui::FreqModDepthReadout*>(c))
    {
      const int param = readout->parameter();
      const int slot = zarvo::modSlotOf(param);
      if (slot < 0)
        return;
      // A readout shows a valid depth only when the parameter has a controller in mode 1.
      // Otherwise it keeps its last depth and is marked invalid.
      const bool valid = hasController(param) && mCCMod.mode(param) == 1;
      readout->setDepth(valid ? mCCMod.depth(slot) : readout->depth(), valid);
      return;
    }
    auto* learnable = dynamic_cast<zarvo::midi_cc::IControllable*>(c);
    if (!learnable)
      return;
    const int param = c->GetParamIdx();
    const int slot = zarvo::modSlotOf(param);
    // Parameters without a modulation slot show no modulation.
    if (slot < 0)
      return;
    // The parameter is dereferenced without a null check, so every index with a slot must exist.
    const plugkit::IParam& p = *GetParam(param);
    const int mode = static_cast<int>(mCCMod.mode(param));
    const double value = p.Value();
    double depth = mCCMod.depth(slot);
    // Frequency slots scale the value by 2^depth, and the display gets that shift in normalized
    // units. For example, depth 1 doubles 1000 Hz to 2000 Hz, constrained to range, and the knob
    // shows the distance between the two normalized positions.
    if (isFrequencyModSlot(slot))
      depth = p.ToNormalized(p.Constrain(value * std::exp2(depth))) - p.ToNormalized(value);
    learnable->setModeDisplay(mode);
    learnable->setModeLocked(mNoteMode.isCutoffNoteModeOn(param));
    learnable->setModDepth(depth);
    learnable->setModBipolar(mCCMod.bipolar(slot));
    // A live value is drawn only in mode 1, clamped to 0..1 after the relative CC is composed onto
    // the value.
    if (mode == 1)
      learnable->setModLiveValue(std::clamp(p.ToNormalized(composeRelativeCC(param, value)), 0.0, 1.0));
  });
}

void Vemlor::refreshFreqNoteDisplays()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  IGfx* g = GetUI();
  if (!g)
    return;
  // Blending means the morph is on with no point in focus (focus < 0).
  const bool blend = mMorph->morphOn() && mMorph->engine().editState().focus < 0;
  for (int s = 0; s < NoteModeController::kNumStages; ++s)
  {
    const int cutoff = NoteModeController::kStageCutoffParam[static_cast<size_t>(s)];
    const bool following = mNoteMode.isCutoffNoteModeOn(cutoff);
    // Anchoring applies only to cutoffs that do not follow notes, and only during a blend.
    const bool anchored = !following && blend && mMorph->morphFreqNoteAnchored(cutoff);
    g->ForControlWithParam(cutoff, [&](IControl* c) {
      auto* knob = dynamic_cast<vemlor::ui::FreqKnobControl*>(c);
      if (!knob)
        return;
      int mode = vemlor::ui::FreqKnobControl::kDisplayFrequency;
      std::string text;
      // Only a pitch played since the stage was last switched on or restored.
      const std::optional<double> played = following ? mNoteMode.playedCutoff(s) : std::nullopt;
      // A played pitch replaces the frequency only while a note is held on that stage, with a
      // 20-cent threshold for the sign.
      if (played && mNoteMode.noteHeld(s))
      {
        mode = vemlor::ui::FreqKnobControl::kDisplayFixed;
        text = vemlor::ui::cutoffNoteText(*played, 20.0);
      }
      else if (anchored)
      {
        mode = vemlor::ui::FreqKnobControl::kDisplayFixed;
        // An anchored cutoff shows the note of the knob's current position with a tighter 5-cent
        // threshold.
        text = vemlor::ui::cutoffNoteText(GetParam(cutoff)->FromNormalized(knob->GetValue()), 5.0);
      }
      else if (!following && blend)
        mode = vemlor::ui::FreqKnobControl::kDisplayParam;
      // Fixed text is compared only in fixed mode; an unchanged knob is neither rewritten nor
      // marked dirty.
      const bool changed = knob->highlighted() != following || knob->displayMode() != mode ||
                           (mode == vemlor::ui::FreqKnobControl::kDisplayFixed && text != knob->GetValueStr());
      if (!changed)
        return;
      knob->setHighlighted(following);
      knob->setDisplayMode(mode);
      knob->setFixedText(text);
      knob->refreshValueStr();
      knob->SetDirty(false);
    });
  }
}

void Vemlor::refreshMainPTShapeUI()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  IGfx* g = GetUI();
  if (!g)
    return;
  const MorphController::MainPTShapeView view = mMorph->resolveMainPTShapeView(MorphController::kShapeTolerance);
  g->ForStandardControlsFunc([&view](IControl* c) {
    auto* readout = dynamic_cast<StageCoeffsReadout*>(c);
    if (!readout || readout->shapeKind() != StageCoeffsReadout::ShapeKind::Main)
      return;
    // Every main readout gets all five rows, then its row count is set to five.
    for (size_t i = 0; i < kMainRowNames.size(); ++i)
      readout->setRow(static_cast<int>(i), kMainRowNames[i], view.coeffs[i]);
    readout->setRowCount(static_cast<int>(kMainRowNames.size()));
  });

  // Depth and tilt are both disabled while the user blends or the morph drives the parameters.
  bool depthOff = view.userBlend || mMorph->drivesParams();
  bool tiltOff = depthOff;
  if (!depthOff)
  {
    // The pass type is clamped to a valid table index, so -1 reads shapes of type 0.
    const size_t type = static_cast<size_t>(std::clamp(view.passType, 0, zarvo::kNumPassTypes - 1));
    // Depth needs at least two shapes to choose between; tilt needs at least one.
    depthOff = zarvo::pt_depth_shapes[type].size() < 2;
    tiltOff = zarvo::pt_tilt_shapes[type].empty();
  }
  // Filter 0 is the main filter; its depthOff and tiltOff pass in as 0 or 1, so both controls get
  // written.
  showShapeIndication(0, {g->ControlsVersion(), editorUI().currentTab, view.userBlend, depthOff, tiltOff});
}

void Vemlor::refreshPreFltPTShapeUI()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  IGfx* g = GetUI();
  if (!g)
    return;
  const std::array<MorphController::PreFltShapeView, 2> views = {
    mMorph->resolvePreFltShapeView(zarvo::morph::kPreFltAShape, MorphController::kShapeTolerance),
    mMorph->resolvePreFltShapeView(zarvo::morph::kPreFltBShape, MorphController::kShapeTolerance)};
  g->ForStandardControlsFunc([&views](IControl* c) {
    auto* readout = dynamic_cast<StageCoeffsReadout*>(c);
    if (!readout || readout->shapeKind() == StageCoeffsReadout::ShapeKind::Main)
      return;
    // A PreA readout takes view 0; any other non-main kind takes view 1.
    const MorphController::PreFltShapeView& view =
      views[readout->shapeKind() == StageCoeffsReadout::ShapeKind::PreA ? 0 : 1];
    for (size_t i = 0; i < kPreFltRowNames.size(); ++i)
      readout->setRow(static_cast<int>(i), kPreFltRowNames[i], view.coeffs[i]);
    readout->setRowCount(static_cast<int>(kPreFltRowNames.size()));
  });

  for (size_t k = 0; k < views.size(); ++k)
  {
    // Pre-filters are numbered 1 and 2 and pass -1 for depth and tilt, which leaves those
    // main-filter controls alone.
    showShapeIndication(static_cast<int>(k + 1),
                        {g->ControlsVersion(), editorUI().currentTab, views[k].userBlend, -1, -1});
  }
}

void Vemlor::showShapeIndication(int filter, const vemlor::ui::ShapeIndication& now)
{
  IGfx* g = GetUI();
  if (!g)
    return;
  // Filter is 0, 1 or 2 and indexes the readout tags, the pass-type parameters and the memo
  // without a bounds check.
  const size_t f = static_cast<size_t>(filter);
  // The tagged readouts lie on the first tab: shown over another one they would show through it.
  if (now.tab == kAllControlsTab)
    showIfChanged(g->GetControlWithTag(kShapeReadoutTags[f]), now.blended > 0);
  // Controls of every tab take the rest, so a tab shows what its parameters hold from its first frame;
  // while the same controls were given the same, nothing is walked.
  vemlor::ui::ShapeIndication& last = editorModel().displayMemo.shapes[f];
  // An indication equal to the last one stored for this filter changes nothing else.
  if (last == now)
    return;
  // A change of tab alone re-applies depth and tilt. Only a new controls version or a change of
  // blend state refills the selectors.
  const bool newSelectors = last.controls != now.controls || last.blended != now.blended;
  last = now;
  if (now.depthOff >= 0)
    g->ForControlWithParam(zarvo::par_main_pt_depth, [&now](IControl* c) { setDisabledIfChanged(c, now.depthOff); });
  if (now.tiltOff >= 0)
    g->ForControlWithParam(zarvo::par_main_pt_tilt, [&now](IControl* c) { setDisabledIfChanged(c, now.tiltOff); });
  if (!newSelectors)
    return;
  // While blended, the pass-type selector shows its no-selection fill, since no single type
  // applies.
  g->ForControlWithParam(kPassTypeParams[f], [&now](IControl* c) {
    if (auto* select = dynamic_cast<zarvo::ui::SelectControl*>(c))
    {
      select->setNoSelectionFill(now.blended > 0);
      c->SetDirty(false);
    }
  });
}

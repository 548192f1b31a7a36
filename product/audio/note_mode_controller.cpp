#include "product/audio/note_mode_controller.h"

#include <fmt/format.h>

#include "IGfx/IGfx.h"
#include "IPlugin/IPluginParameter.h"
#include "IPlugin/IPluginThreadRole.h"
#include "product/state/cc_mod_settings.h"
#include "utils/midi_cc/cc_display_control.h"
#include "utils/midi_cc/control_decorator.h"
#include "utils/midi_cc/controllable.h"
#include "utils/midi_cc/mapper.h"

namespace zarvo {

namespace {

// A stored plain value as an integer setting; NaN reads as 0.
int truncated(double v)
{
  if (std::isnan(v))
    return 0;
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

} // namespace

int NoteModeController::stageOfCutoff(int param)
{
  for (int s = 0; s < kNumStages; ++s)
  {
    if (kStageCutoffParam[static_cast<size_t>(s)] == param)
      return s;
  }
  return -1;
}

bool NoteModeController::onParamChanged(int param, double value)
{
  const int first = kStageFirstParam[0];
  if (param < first || param >= first + kNumStages * kParamsPerStage)
    return false;
  const int stage = (param - first) / kParamsPerStage;
  LiveSettings& live = mStages[static_cast<size_t>(stage)].live;
  const int cutoff = kStageCutoffParam[static_cast<size_t>(stage)];
  constexpr auto relaxed = std::memory_order_relaxed;
  switch ((param - first) % kParamsPerStage)
  {
  case 0:
  {
    const bool on = value != 0.0;
    const bool was = live.on.exchange(on, std::memory_order_acq_rel);
    if (on && !was)
      live.generation.fetch_add(kSwitchOn, std::memory_order_acq_rel);
    else if (!on && was)
    {
      Stage& s = mStages[static_cast<size_t>(stage)];
      live.setsAtOff.store(s.cutoffSets.load(std::memory_order_acquire), std::memory_order_release);
      // The pitch is the stage's no more: a block that began with the switch on may still publish it,
      // under the generation it began with.
      s.published.store(-1.0, relaxed);
      s.noteHeld.store(false, relaxed);
    }
    if (on && mListener)
      mListener->noteModeSwitchedOn(cutoff);
    break;
  }
  case 1: live.noteChannel.store(truncated(value), relaxed); break;
  case 2: live.octave.store(truncated(value), relaxed); break;
  case 3: live.semitone.store(truncated(value), relaxed); break;
  case 4: live.cent.store(truncated(value), relaxed); break;
  case 5: live.glideMs.store(value, relaxed); break;
  case 6: live.glideAlways.store(value != 0.0, relaxed); break;
  default:
    live.ccChannel.store(truncated(value), relaxed);
    if (mListener)
      mListener->controllerChannelChanged(cutoff, truncated(value));
    break;
  }
  mChanges.fetch_add(1, std::memory_order_release);
  return true;
}

void NoteModeController::restartAtRestoredCutoff(int stage, double cutoffHz)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  Stage& s = mStages[static_cast<size_t>(std::clamp(stage, 0, kNumStages - 1))];
  s.published.store(-1.0, std::memory_order_relaxed);
  // A stage the restored patch leaves off keeps no copy: switched on later, its glide starts where its
  // filter plays then, which the morph field or the host may have moved since.
  const bool on = s.live.on.load(std::memory_order_relaxed);
  s.restoredCutoff.store(on ? cutoffHz : -1.0, std::memory_order_release);
  // A pitch a block published from before the restore is not stored over the restored cutoff.
  s.live.generation.fetch_add(1, std::memory_order_acq_rel);
  mChanges.fetch_add(1, std::memory_order_release);
}

void NoteModeController::cutoffSet(int stage)
{
  Stage& s = mStages[static_cast<size_t>(std::clamp(stage, 0, kNumStages - 1))];
  s.cutoffSets.fetch_add(1, std::memory_order_acq_rel);
  s.restoredCutoff.store(-1.0, std::memory_order_release);
}

std::optional<double> NoteModeController::playedCutoff(int stage) const
{
  const Stage& s = stageAt(stage);
  // The generation first: a pitch read after it is of that generation or a later block's.
  const uint64_t publishedBy = s.publishedGeneration.load(std::memory_order_acquire);
  const double hz = s.published.load(std::memory_order_relaxed);
  if (!s.live.on.load(std::memory_order_acquire) || publishedBy != s.live.generation.load(std::memory_order_acquire) ||
      !(hz > 0.0))
    return std::nullopt;
  return hz;
}

std::optional<double> NoteModeController::takeKeptCutoff(int stage)
{
  Stage& s = mStages[static_cast<size_t>(std::clamp(stage, 0, kNumStages - 1))];
  const double hz = s.kept.exchange(-1.0, std::memory_order_acq_rel);
  if (!(hz > 0.0) || s.keptSets.load(std::memory_order_acquire) != s.cutoffSets.load(std::memory_order_acquire))
    return std::nullopt;
  return hz;
}

bool NoteModeController::isCutoffNoteModeOn(int param) const
{
  const int stage = stageOfCutoff(param);
  return stage >= 0 && mStages[static_cast<size_t>(stage)].live.on.load(std::memory_order_relaxed);
}

void NoteModeController::takeSnapshots(const ParamModulator& modulator)
{
  constexpr auto relaxed = std::memory_order_relaxed;
  for (int s = 0; s < kNumStages; ++s)
  {
    const LiveSettings& live = mStages[static_cast<size_t>(s)].live;
    NoteModeSnapshot& snap = mSnapshots[static_cast<size_t>(s)];
    snap.on = live.on.load(relaxed);
    snap.noteChannel = live.noteChannel.load(relaxed);
    snap.octave = live.octave.load(relaxed);
    snap.semitone = live.semitone.load(relaxed);
    snap.cent = live.cent.load(relaxed);
    snap.glideMs = modulator.composeRelativeCC(kStageGlidePid[static_cast<size_t>(s)], live.glideMs.load(relaxed));
    snap.legatoOnly = !live.glideAlways.load(relaxed);
    snap.ccChannel = live.ccChannel.load(relaxed);
    snap.fieldShifts = false;
    snap.fieldCutoff = false;
    snap.generation = live.generation.load(std::memory_order_acquire);
  }
}

void NoteModeController::beginBlock(double osRate, const CutoffRamps& ramps)
{
  mSmootherTicks = 0.006 * osRate * 0.0625;
  for (int s = 0; s < kNumStages; ++s)
  {
    Stage& stage = mStages[static_cast<size_t>(s)];
    const NoteModeSnapshot& snap = mSnapshots[static_cast<size_t>(s)];
    const NoteModeSnapshot& prev = stage.previous;
    double& cutoff = *ramps.current[static_cast<size_t>(s)];
    double& target = *ramps.target[static_cast<size_t>(s)];
    const double restored = stage.restoredCutoff.exchange(-1.0, std::memory_order_acq_rel);
    // Off and on again since the last block counts as much as a switch-on a block saw: the pitch from
    // before the off is no longer the stage's.
    const bool switchedOn = snap.on && (!prev.on || switchOns(snap.generation) != switchOns(prev.generation));
    bool restartedAtTarget = false;
    if (snap.on && restored > 0.0 && stage.glider.heldCount() == 0)
      stage.glider.restartAt(restored);
    else if (switchedOn)
    {
      // Not where the ramp stood: with no block since an edit, or with the edit in this block, that is
      // the cutoff from before it.
      stage.glider.restartAt(target, cutoff, ramps.ticks);
      restartedAtTarget = true;
    }
    else if (!snap.on && prev.on)
    {
      cutoff = stage.glider.frequency(); // later ramps start from the last played pitch
      // The filter stays there until the parameter holds it, unless the cutoff was set since the switch
      // went off or the field blends it.
      const uint32_t sets = stage.cutoffSets.load(std::memory_order_acquire);
      if (!snap.fieldCutoff && stage.live.setsAtOff.load(std::memory_order_acquire) == sets)
      {
        target = cutoff;
        stage.keptSets.store(sets, std::memory_order_relaxed);
        stage.kept.store(cutoff, std::memory_order_release);
        if (mListener)
          mListener->playedCutoffKept(kStageCutoffParam[static_cast<size_t>(s)], cutoff);
      }
    }
    // Shifts and a glide time changed along with the switch are for the notes to come: the glide
    // rests at the cutoff set.
    if (snap.on && !restartedAtTarget)
    {
      // Shifts the patch takes back from the morph field (MORPH off) move no pitch that played.
      if (snap.octave != prev.octave || snap.semitone != prev.semitone || snap.cent != prev.cent)
      {
        if (prev.fieldShifts && !snap.fieldShifts)
          stage.glider.takeShiftsForNextNotes(snap.octave, snap.semitone, snap.cent);
        else
          stage.glider.changeShifts(snap.octave, snap.semitone, snap.cent);
      }
      if (snap.glideMs != prev.glideMs)
        stage.glider.changeGlideTime(snap.glideMs, osRate, kTickLength);
    }
    stage.previous = snap;
  }
}

void NoteModeController::handleNoteMessage(const plugkit::IMidiMsg& msg, double osRate)
{
  const int nibble = msg.mStatus >> 4;
  if (nibble != 8 && nibble != 9)
    return;
  const int channel = (msg.mStatus & 0x0F) + 1;
  const bool noteOn = nibble == 9 && msg.mData2 != 0;
  const int note = msg.mData1;
  for (int s = 0; s < kNumStages; ++s)
  {
    const NoteModeSnapshot& snap = mSnapshots[static_cast<size_t>(s)];
    if (!snap.on || (snap.noteChannel != 0 && snap.noteChannel != channel))
      continue;
    NoteGlider<double>& glider = mStages[static_cast<size_t>(s)].glider;
    if (noteOn)
      glider.noteOn(note, snap, osRate, kTickLength);
    else
      glider.noteOff(note);
  }
}

double NoteModeController::advanceTick(int stage)
{
  NoteGlider<double>& glider = mStages[static_cast<size_t>(stage)].glider;
  glider.advance();
  return glider.frequency();
}

double NoteModeController::smoothCutoffModulation(int stage, double depthOctaves)
{
  ModSmoother& m = mStages[static_cast<size_t>(stage)].smoother;
  if (depthOctaves != m.target)
  {
    m.target = depthOctaves;
    m.remaining = mSmootherTicks;
  }
  if (m.remaining > 0.0)
  {
    m.current += (depthOctaves - m.current) / m.remaining;
    m.remaining -= 1.0;
  }
  else
    m.current = depthOctaves;
  return m.current;
}

void NoteModeController::clearModulationSmoothers()
{
  for (Stage& stage : mStages)
    stage.smoother = ModSmoother{};
}

void NoteModeController::publish()
{
  for (int s = 0; s < kNumStages; ++s)
  {
    if (!mSnapshots[static_cast<size_t>(s)].on)
      continue;
    Stage& stage = mStages[static_cast<size_t>(s)];
    stage.published.store(stage.glider.frequency(), std::memory_order_relaxed);
    stage.publishedGeneration.store(mSnapshots[static_cast<size_t>(s)].generation, std::memory_order_release);
    stage.noteHeld.store(stage.glider.heldCount() > 0, std::memory_order_relaxed);
  }
}

// ---- the editor

std::string NoteModeController::controllerLabel(int cc, bool held)
{
  if (cc < 0)
    return "--";
  return held ? fmt::format("#{} abs", cc) : fmt::format("#{}", cc);
}

void NoteModeController::syncUI(const EditorView& view)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  for (int s = 0; s < kNumStages; ++s)
  {
    const Stage& stage = mStages[static_cast<size_t>(s)];
    const plugkit::IParam* cutoff = view.cutoffs[static_cast<size_t>(s)];
    if (!cutoff || !stage.live.on.load(std::memory_order_relaxed))
      continue;
    const double normalized = std::clamp(cutoff->GetNormalized(), 0.0, 1.0);
    view.g.ForControlWithParam(kStageCutoffParam[static_cast<size_t>(s)], [&](plugkit::gfx::IControl* c) {
      const auto* learnable = dynamic_cast<const midi_cc::IControllable*>(c);
      if (learnable && learnable->isAuthoringDepth())
        return;
      const int valIdx = std::max(c->LinkedToParam(kStageCutoffParam[static_cast<size_t>(s)]), 0);
      if (c->GetValue(valIdx) == normalized)
        return;
      c->SetValue(normalized, valIdx);
      c->SetDirty(false, valIdx);
    });
  }

  for (int s = 0; s < kNumStages; ++s)
  {
    const int param = kStageCutoffParam[static_cast<size_t>(s)];
    const int cc = view.map.getCCForParam(param);
    setControllerNumber(s, cc);
    const std::string label = controllerLabel(cc, view.ccMod.held(param));
    view.g.ForControlWithParam(param, [&](plugkit::gfx::IControl* c) {
      auto* display = dynamic_cast<midi_cc::CCDisplayControl*>(c);
      if (!display)
        return;
      if (label != display->mStr.Get())
      {
        display->mStr.Set(label.c_str());
        display->SetDirty(false);
      }
      // This runs on every idle tick and setting the number always redraws: only a change is set.
      const auto* shown = dynamic_cast<const midi_cc::ControlDecorator<midi_cc::CCDisplayControl>*>(c);
      auto* learnable = dynamic_cast<midi_cc::IControllable*>(c);
      if (learnable && (!shown || shown->ccNumber() != cc))
      {
        if (cc >= 0)
          learnable->setCCNumber(cc);
        else
          learnable->clearCCNumber();
      }
    });
  }
}

} // namespace zarvo

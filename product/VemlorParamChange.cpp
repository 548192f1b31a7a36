// Parameter changes from host, editor and preset recall, and the editor's gestures.
#include "product/Vemlor.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "IPlugin/IPluginThreadRole.h"
#include "product/params/morph_param_table.h"
#include "product/params/params.h"

namespace {

using plugkit::EParamSource;
using zarvo::morph::MorphController;

constexpr bool isMorphMeta(int param)
{
  return param == zarvo::par_morph_active || param == zarvo::par_morph_x || param == zarvo::par_morph_y;
}

constexpr uint32_t metaBit(int param) { return 1u << (param - zarvo::par_morph_active); }

constexpr bool isMorphRow(int param) { return zarvo::morph::rowOf(param) >= 0; }

// The user-blend switch of the filter whose pass type this is, or -1.
constexpr int blendSwitchOf(int passTypeParam)
{
  switch (passTypeParam)
  {
  case zarvo::par_preFlt_A_pt: return zarvo::par_preFlt_A_ub_on;
  case zarvo::par_preFlt_B_pt: return zarvo::par_preFlt_B_ub_on;
  case zarvo::par_main_pass_type: return zarvo::par_main_ub_on;
  default: return -1;
  }
}

} // namespace

// Called on the audio thread for host automation and on the main thread for everything else. On
// the audio thread it only records values and defers morph meta changes. Preset, morph-point and
// gesture bookkeeping happen only off the audio thread. The third argument is unused.
void Vemlor::OnParamChange(int paramIdx, EParamSource source, int)
{
  // Out-of-range indices are ignored, so mLastParamValue and GetParam are never indexed past the
  // parameter table.
  if (paramIdx < 0 || paramIdx >= zarvo::kNumParams)
    return;
  const double value = GetParam(paramIdx)->Value();
  const bool audioThread = plugkit::IsAudioThread();
  const bool pick = !audioThread && picksOutOfBlend(paramIdx, source);
  // A repeated value is dropped, except for an editor pick of a pass type while a blend is in
  // force: picking the same type again must still switch that blend off. The exchange stores the
  // new value either way, so the next call compares against it.
  if (mLastParamValue[static_cast<size_t>(paramIdx)].exchange(value, std::memory_order_relaxed) == value && !pick)
    return;

  const bool meta = isMorphMeta(paramIdx);
  // The field sets the row again at the next tick: what the editor sent it is no edit of the patch.
  const bool takenBack = !audioThread && source == EParamSource::kUI && mMorph && !mMorph->applyingPoint() &&
                         mMorph->takesBackEditorValue(paramIdx);
  // Workspace parameters (oversampling and the three morph meta ones) neither dirty the preset nor
  // reach the morph's change notes. A value the morph field will set again is not reported to the
  // preset manager.
  if (!inWorkspace(paramIdx) && !audioThread)
  {
    if (mPresetManager && !takenBack)
      mPresetManager->onParamChanged(source);
    if (mMorph)
      mMorph->noteParamChanged(paramIdx, source);
  }

  if (const int stage = zarvo::NoteModeController::stageOfCutoff(paramIdx); stage >= 0)
    mNoteMode.cutoffSet(stage);

  // A host automating a cutoff takes it off the played note.
  if (source == EParamSource::kHost)
  {
    // When the host writes a cutoff whose anchor switch is on, Exchange clears the switch without
    // announcing it. The flag makes replayDeferredWork announce the switch later, from the main
    // thread.
    for (const zarvo::morph::NoteAnchor& anchor : zarvo::morph::kNoteAnchors)
    {
      const int cutoff = zarvo::morph::kMorphParams[static_cast<size_t>(anchor.row)].param;
      if (paramIdx == cutoff && GetParam(anchor.switchParam)->Value() > 0.5)
      {
        GetParam(anchor.switchParam)->Exchange(0.0);
        mDeferredAnchorRelease.store(true, std::memory_order_release);
      }
    }
  }

  // When note mode takes the change, the morph point may still mirror it, but the block record,
  // the meta handling and the editor logic below are skipped.
  if (mNoteMode.onParamChanged(paramIdx, value))
  {
    if (!audioThread && mMorph)
      mMorph->mirrorParamEditIntoPoint(paramIdx, source);
    return;
  }

  mBlockRecord.store(paramIdx, value);
  // A meta change on the audio thread only updates the morph's mirrors and sets a bit; the full
  // handling waits for replayDeferredWork.
  if (meta && mMorph)
  {
    if (audioThread)
      deferMetaParam(paramIdx, value);
    else
      mMorph->onMetaParamChanged(paramIdx, value, source);
  }

  if (audioThread || !mMorph)
    return;
  // Host and preset changes are mirrored into the current morph point and go no further. What
  // follows applies to editor edits only.
  if (source != EParamSource::kUI)
  {
    mMorph->mirrorParamEditIntoPoint(paramIdx, source);
    return;
  }

  // ---- an editor change, on the main thread
  const bool mainShapeParam = paramIdx == zarvo::par_main_pass_type || paramIdx == zarvo::par_main_pt_depth ||
                              paramIdx == zarvo::par_main_pt_tilt;
  // An edit of the main filter's shape leaves a user blend. The type axes are read before the edit
  // is mirrored, so they still hold each type's blended depth, tilt and weight.
  if (mainShapeParam && !mMorph->applyingPoint())
  {
    std::array<MorphController::TypeAxes, zarvo::kNumPassTypes> axes{};
    const MorphController::MainPTShapeView view = zarvo::mainShapeWithTypeAxes(*mMorph, axes);
    mMorph->mirrorParamEditIntoPoint(paramIdx, source);
    if (view.userBlend)
    {
      sendPlainFromUI(zarvo::par_main_ub_on, 0.0);
      if (paramIdx == zarvo::par_main_pass_type)
      {
        // Truncated and clamped to a valid type index: 2.7 picks type 2, and -1 picks type 0.
        const auto type =
          static_cast<size_t>(std::clamp(static_cast<int>(std::trunc(value)), 0, zarvo::kNumPassTypes - 1));
        const MorphController::TypeAxes& a = axes[type];
        // A picked type that had weight in the blend keeps the depth and tilt it had there. A type
        // without weight gets depth 1 and tilt 0.
        const double depth = a.weight > 0.0 ? a.depth : 1.0;
        const double tilt = a.weight > 0.0 ? a.tilt : 0.0;
        sendPlainFromUI(zarvo::par_main_pt_depth, depth);
        sendPlainFromUI(zarvo::par_main_pt_tilt, tilt);
        SendParameterValueFromDelegate(zarvo::par_main_pt_depth, GetParam(zarvo::par_main_pt_depth)->Value(), false);
        SendParameterValueFromDelegate(zarvo::par_main_pt_tilt, GetParam(zarvo::par_main_pt_tilt)->Value(), false);
      }
    }
  }
  else
  {
    mMorph->mirrorParamEditIntoPoint(paramIdx, source);
  }

  // Picking a pre-filter type switches that filter's blend off when the morph is on or its blend
  // switch is set, the same test picksOutOfBlend made at the top.
  if ((paramIdx == zarvo::par_preFlt_A_pt || paramIdx == zarvo::par_preFlt_B_pt) && !mMorph->applyingPoint())
  {
    const int blendSwitch = blendSwitchOf(paramIdx);
    if (mMorph->morphOn() || GetParam(blendSwitch)->Value() > 0.5)
      sendPlainFromUI(blendSwitch, 0.0);
  }

  // An editor edit made outside a gesture is marked pending with its time.
  // flushPendingUngesturedEdit commits it before the next gesture begins.
  if (!mUIGestureActive && !inWorkspace(paramIdx) && !mRandomizerApply && !takenBack && mPresetManager)
  {
    mUngesturedEditPending = true;
    mUngesturedEditTimeMs = nowMs();
  }
}

// True only for an editor change of a pass type whose blend is in force, while no morph point is
// being applied. Other parameters get -1 from blendSwitchOf and fail the test.
bool Vemlor::picksOutOfBlend(int paramIdx, EParamSource source) const
{
  if (source != EParamSource::kUI || !mMorph || mMorph->applyingPoint())
    return false;
  const int blendSwitch = blendSwitchOf(paramIdx);
  return blendSwitch >= 0 && (mMorph->morphOn() || GetParam(blendSwitch)->Value() > 0.5);
}

// SendParameterValueFromUI takes a normalized value, so the plain one is converted with the
// parameter's own mapping.
void Vemlor::sendPlainFromUI(int paramIdx, double plain)
{
  SendParameterValueFromUI(paramIdx, GetParam(paramIdx)->ToNormalized(plain));
}

void Vemlor::deferMetaParam(int paramIdx, double value)
{
  // The audio path reads the mirrors at once; publishing and the session wait for the main thread.
  if (paramIdx == zarvo::par_morph_active)
    mMorph->mirrorMorphSwitch(value != 0.0);
  else if (paramIdx == zarvo::par_morph_x)
    mMorph->mirrorMorphX(value);
  else
    mMorph->mirrorMorphY(value);
  // The release half of acq_rel makes the mirror writes above visible to the main thread that
  // exchanges these bits away.
  mDeferredMetaParams.fetch_or(metaBit(paramIdx), std::memory_order_acq_rel);
}

// Drains, on the main thread, what the audio thread left in atomics: note-mode stages switched on,
// controller channels, an anchor release and morph meta changes. Each atomic is exchanged back to
// its empty value before use, so anything posted meanwhile waits for the next call.
void Vemlor::replayDeferredWork()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  const uint32_t switchedOn = mDeferredNoteModeOn.exchange(0u, std::memory_order_acq_rel);
  for (int stage = 0; stage < zarvo::NoteModeController::kNumStages; ++stage)
  {
    const int cutoff = zarvo::NoteModeController::kStageCutoffParam[static_cast<size_t>(stage)];
    if (switchedOn & (1u << stage))
      noteModeSwitchedOn(cutoff);
    // -1 means no channel is pending for this stage.
    const int channel = mDeferredControllerChannel[static_cast<size_t>(stage)].exchange(-1, std::memory_order_acq_rel);
    if (channel >= 0)
      applyControllerChannel(cutoff, channel);
  }

  if (mDeferredAnchorRelease.exchange(false, std::memory_order_acq_rel))
  {
    // The handlers and the host learn the switch's new value.
    mParamEdits.run(EParamSource::kHost, [this] {
      // OnParamChange runs again with the host as source for every anchor switch, so the values
      // cleared on the audio thread reach the handlers.
      for (const zarvo::morph::NoteAnchor& anchor : zarvo::morph::kNoteAnchors)
        OnParamChange(anchor.switchParam, EParamSource::kHost, -1);
      return true;
    });
  }

  const uint32_t meta = mDeferredMetaParams.exchange(0u, std::memory_order_acq_rel);
  for (int param : {zarvo::par_morph_active, zarvo::par_morph_x, zarvo::par_morph_y})
  {
    if (meta & metaBit(param))
      mMorph->onMetaParamChanged(param, GetParam(param)->Value(), EParamSource::kHost);
  }
}

// The morph axes are bracketed by beginMorphUserGestureFromUI instead, and rows the morph drives
// get no gesture. A pending ungestured edit is committed first, so it stays an undo step of its
// own. A gesture on a morph row also starts a point-edit gesture that keeps the serialized state
// from before it.
void Vemlor::BeginInformHostOfParamChangeFromUI(int paramIdx)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (paramIdx == zarvo::par_morph_x || paramIdx == zarvo::par_morph_y)
    return;
  if (mMorph->drivesParams() && isMorphRow(paramIdx))
    return;
  flushPendingUngesturedEdit();
  mUIGestureActive = true;

  MorphController& morph = *mMorph;
  if (isMorphRow(paramIdx))
    morph.beginPointEditGesture([this](plugkit::IByteChunk& chunk) { SerializeState(chunk); });
  BeginInformHostOfParamChange(paramIdx);
}

// Returns early in the same cases as the Begin method, so begin and end stay paired. A point-edit
// gesture ending with an edit pending is committed: a single edit as a dirty edit, otherwise from
// the state kept at its start. With the morph off, the edit is also committed, except for the
// morph switch or during a randomizer apply.
void Vemlor::EndInformHostOfParamChangeFromUI(int paramIdx)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (paramIdx == zarvo::par_morph_x || paramIdx == zarvo::par_morph_y)
    return;
  if (mMorph->drivesParams() && isMorphRow(paramIdx))
    return;
  mUIGestureActive = false;
  EndInformHostOfParamChange(paramIdx);

  MorphController& morph = *mMorph;
  zarvo::PresetManager* pm = mPresetManager.get();
  if (const std::optional<MorphController::PointEditGesture> gesture = morph.endPointEditGesture())
  {
    if (pm && pm->editPending())
    {
      if (gesture->single)
        pm->commitDirtyEdit();
      else
        pm->commitFromState(gesture->before, static_cast<int>(pm->undoStack().size()));
    }
  }
  if (pm && !mRandomizerApply && paramIdx != zarvo::par_morph_active && !morph.morphOn())
    pm->commitDirtyEdit();
}

void Vemlor::beginMorphUserGestureFromUI()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  // Both axes are bracketed together; the per-parameter Begin and End methods return early for
  // them.
  BeginInformHostOfParamChange(zarvo::par_morph_x);
  BeginInformHostOfParamChange(zarvo::par_morph_y);
}

void Vemlor::endMorphUserGestureFromUI()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  EndInformHostOfParamChange(zarvo::par_morph_x);
  EndInformHostOfParamChange(zarvo::par_morph_y);
}

void Vemlor::flushPendingUngesturedEdit()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (!mUngesturedEditPending)
    return;
  // The mark is cleared before committing.
  mUngesturedEditPending = false;
  if (mPresetManager)
    mPresetManager->commitDirtyEdit();
}

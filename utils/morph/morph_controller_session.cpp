// The morph session as the controller drives it: switching morph on and off, baking the blend into
// the plug-in's own parameters, and reverting to the sound from before the session.
#include "utils/morph/morph_controller.h"

#include "IPlugin/IPluginThreadRole.h"
#include "utils/morph/flag_scope.h"

namespace zarvo::morph {

namespace {

// A blend this close to one point is that point's sound.
constexpr double kBakeWeight = 0.9;

} // namespace

void MorphController::clearSelectionAndFocus() { mEngine.edit({.focus = -1, .selection = 0}); }

bool MorphController::onMetaParamChanged(int param, double value, plugkit::EParamSource source)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  const bool fromEditor = source == plugkit::EParamSource::kUI;
  if (param == mTable.morphX || param == mTable.morphY)
  {
    (param == mTable.morphX ? mMorphX : mMorphY) = value;
    if (fromEditor && mMorphOn)
      mMovedSinceOn = true;
    return true;
  }
  if (param != mTable.morphActive)
    return false;

  if (value != 0.0)
  {
    mKeptRows.store(0, std::memory_order_relaxed);
    mTurnOffPending = false;
    mMovedSinceOn = !fromEditor;
    if (fromEditor && !mSession.active())
    {
      clearSelectionAndFocus();
      mSession.open(snapshotPatchMorphOff(), patchValues());
      // The session's history starts with the base sound in the teleport point.
      captureTeleportFromBase();
      mSession.markStart();
    }
    publish();
    mMorphOn = true;
    mStoresBlend = true;
    mEditor.raiseLayoutUpdate();
    return true;
  }

  // Off at once unless the editor turns it off where the sound is a blend worth keeping.
  bool atOnce = !fromEditor;
  if (!atOnce && mEngine.editState().focus < 0 && !mMovedSinceOn)
  {
    atOnce = !resolveBlendShapeView(kShapeTolerance).userBlend &&
             !resolvePreFltBlendShapeView(mTable.preFltA, kShapeTolerance, nullptr).userBlend &&
             !resolvePreFltBlendShapeView(mTable.preFltB, kShapeTolerance, nullptr).userBlend;
  }
  // A kept row plays its restored value up to the off, and the bake keeps it.
  if (atOnce)
  {
    mKeptRows.store(0, std::memory_order_relaxed);
    mMorphOn = false;
    // A restore tells the host of the values it brings itself, and they are what plays next.
    const bool restored = source == plugkit::EParamSource::kPresetRecall || source == plugkit::EParamSource::kReset;
    mOffToAnnounce = mOffToAnnounce || !restored;
    if (restored)
      mStoresBlend = false;
  }
  else
    mTurnOffPending = true;
  publish();
  mEditor.raiseLayoutUpdate();
  return true;
}

void MorphController::noteParamChanged(int param, plugkit::EParamSource source)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (source == plugkit::EParamSource::kUI)
    mSession.noteOwnChange(param, currentNormalized(param), mApplyingPoint);
  else if (source == plugkit::EParamSource::kHost)
    mSession.noteHostChange(param);
  if ((source == plugkit::EParamSource::kUI || source == plugkit::EParamSource::kHost) && mTable.rowOf(param) >= 0)
    mFieldDriven[row(param)] = std::numeric_limits<double>::quiet_NaN();
}

void MorphController::noteHistoryRestored()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (mSession.active())
    mSession.noteEditorRestore(patchValues());
  // The rows the field left stay the field's. The next tick would drive most of them again, but not
  // one a controller took since (the step's copy of it is from before the field's value).
  if (!mMorphOn || !mEditor.editorOpen() || mEngine.editState().focus >= 0 || mPointEditGestureOpen)
    return;
  adoptSessionBeforeFieldWrites();
  const MorphValues resolved = mEngine.resolvedAt(morphXParam(), morphYParam());
  const bool drive = drivesParams();
  uint64_t kept = mKeptRows.load(std::memory_order_relaxed);
  for (size_t r = 0; r < kNumMorphParams; ++r)
  {
    const int param = mTable.rows[r].param;
    const uint64_t bit = uint64_t{1} << r;
    // The controller map is the step's until the history reads the current one back after this: a
    // row a controller held then was not the field's, and its copy is the value it played. It keeps
    // that value also when the map read back holds it no more (a mapping forgotten since), as does a
    // row kept so by an earlier step.
    if (mParams.heldByController(param) || (kept & bit) != 0)
    {
      kept |= bit;
      mKeptBlend[r] = resolved[r];
      mFieldDriven[r] = std::numeric_limits<double>::quiet_NaN();
      continue;
    }
    if (std::isnan(mFieldDriven[r]) || rowFollowsNotes(r))
      continue;
    mParams.setFromField(param, plainOf(param, resolved[r]));
    mFieldDriven[r] = currentNormalized(param);
    mEditor.driveControls(param, resolved[r], drive);
  }
  mKeptRows.store(kept, std::memory_order_relaxed);
}

void MorphController::applyMorphModeParams(double on, double x, double y)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  const ParamEdits::Scope change(mParams.paramEdits(), plugkit::EParamSource::kPresetRecall);
  mParams.param(mTable.morphActive).Set(on);
  mParams.param(mTable.morphX).Set(x);
  mParams.param(mTable.morphY).Set(y);
  mMorphOn = on > 0.5;
  mStoresBlend = mMorphOn.load();
  mMorphX = morphXParam();
  mMorphY = morphYParam();
  publish();
  mEditor.raiseLayoutUpdate();
  pushParamsIfEditorOpen();
}

void MorphController::reconcileSession()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (mMorphOn)
  {
    publish();
    adoptSessionBeforeFieldWrites();
    return;
  }
  if (!mSession.active() || mTurnOffPending)
    return;

  if (mSession.revertsOnClose())
  {
    revertBaseToPreMorph();
    mSession.closeReverted();
  }
  else
    mSession.closeDiscarded(patchValues());
  clearSelectionAndFocus();
}

void MorphController::adoptSessionBeforeFieldWrites()
{
  // Morphing switched on elsewhere (the host, a controller) is found here first or by the first write
  // of the field's blend, whichever comes first: a session adopted after that write would take the
  // blend for the patch from before it, and Undo past its bake would land there.
  if (mMorphOn && !mSession.active())
    mSession.adopt(snapshotPatchMorphOff(), patchValues());
}

void MorphController::restartSessionAfterRestore()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  // A bake after the restore would bake the restored blend into the restored patch.
  mTurnOffPending = false;
  mKeptRows.store(0, std::memory_order_relaxed);
  // The restored patch plays from here on; morphing, the field's blend at the restored cursor.
  mStoresBlend = mMorphOn.load();
  if (mSession.active())
    mSession.endByRestore();
  // Morphing on, the session starts from the restored patch now, not at the next idle tick.
  reconcileSession();
}

plugkit::IByteChunk MorphController::snapshotPatchMorphOff()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  plugkit::IParam& active = mParams.param(mTable.morphActive);
  const double was = active.Value();
  active.Set(0.0);
  plugkit::IByteChunk chunk;
  mStates.serializePluginState(chunk);
  active.Set(was);
  return chunk;
}

MorphSession::PatchValues MorphController::patchValues() const
{
  MorphSession::PatchValues values(static_cast<size_t>(std::max(mTable.numParams, 0)), 0.0);
  for (int i = 0; i < mTable.numParams; ++i)
  {
    if (i != mTable.morphActive && i != mTable.morphX && i != mTable.morphY)
      values[static_cast<size_t>(i)] = currentNormalized(i);
  }
  return values;
}

void MorphController::captureTeleportFromBase()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (mHistory.hasPresetManager())
    mPointIdentity[0] = mHistory.currentIdentity();
  MorphPoint p = mEngine.editState().points[0];
  for (size_t r = 0; r < kNumMorphParams; ++r)
    p.values[r] = currentNormalized(mTable.rows[r].param);
  p.noteMask = noteMaskFromSwitches();
  p.x = morphXParam();
  p.y = morphYParam();
  p.active = true;
  mEngine.edit({.point = 0, .whole = &p});
}

void MorphController::bakeMorphIntoBase()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  const FlagScope applying(mApplyingPoint);
  if (mEngine.editState().focus >= 0)
  {
    pushParamsIfEditorOpen();
    return;
  }

  const MorphValues resolved = mEngine.resolvedAt(morphXParam(), morphYParam());
  for (size_t r = 0; r < kNumMorphParams; ++r)
  {
    // A cutoff whose filter follows notes plays its glide's pitch, and a kept row its restored value:
    // the patch keeps what plays.
    const int param = mTable.rows[r].param;
    if (!rowFollowsNotes(r) && !keepsRestoredValue(r))
      mParams.editParamFromEditor(param, resolved[r]);
  }

  const MainPTShapeView main = resolveBlendShapeView(kShapeTolerance);
  editPlain(mTable.mainUbOn, main.userBlend ? 1.0 : 0.0);
  if (main.userBlend)
  {
    for (size_t k = 0; k < mTable.mainUbCoeffs.size(); ++k)
      editPlain(mTable.mainUbCoeffs[k], main.coeffs[k]);
    editPlain(mTable.mainUbFb, main.fb);
  }
  else
  {
    editPlain(mTable.mainPassType, main.passType);
    editPlain(mTable.mainDepth, main.depth);
    editPlain(mTable.mainTilt, main.tilt);
  }

  for (const PreFltShapeIds& ids : {mTable.preFltA, mTable.preFltB})
  {
    const PreFltShapeView view = resolvePreFltBlendShapeView(ids, kShapeTolerance, nullptr);
    editPlain(ids.on, view.userBlend ? 1.0 : 0.0);
    if (view.userBlend)
    {
      editPlain(ids.lp, view.coeffs[0]);
      editPlain(ids.hp, view.coeffs[1]);
      editPlain(ids.bp, view.coeffs[2]);
    }
  }

  for (const NoteAnchor& a : mTable.noteAnchors)
    editPlain(a.switchParam, morphFreqNoteAnchored(mTable.rows[static_cast<size_t>(a.row)].param) ? 1.0 : 0.0);
  pushParamsIfEditorOpen();
}

void MorphController::commitTurningOffIfPending()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (!mTurnOffPending.exchange(false))
    return;
  const PatchIdentity identity = bakedPointIdentity();
  const ParamEdits::Scope change(mParams.paramEdits(), plugkit::EParamSource::kPresetRecall);
  bakeMorphIntoBase();
  mKeptRows.store(0, std::memory_order_relaxed);
  mStoresBlend = false;
  mMorphOn = false;
  clearSelectionAndFocus();
  // Closed with or without a manager, so that no later revert undoes the bake.
  if (mSession.active())
    mSession.closeBaked(identity, patchValues());
}

void MorphController::revertBaseToPreMorph()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (!mSession.record().preMorphValid)
    return;
  mStoresBlend = false;
  const ParamEdits::Scope change(mParams.paramEdits(), plugkit::EParamSource::kPresetRecall);
  plugkit::IByteChunk morphState;
  plugkit::IByteChunk editorState;
  serializeMorphState(morphState);
  const bool hasEditorState = mStates.serializeEditorState(editorState);
  mStates.unserializePluginState(mSession.record().preMorphChunk, 0);
  unserializeMorphState(morphState, 0);
  if (hasEditorState)
    mStates.unserializeEditorState(editorState, 0);
  pushParamsIfEditorOpen();
}

PatchIdentity MorphController::bakedPointIdentity() const
{
  const Weights w = soundWeights();
  const size_t dominant = dominantIndex(w);
  if (!(w[dominant] > kBakeWeight))
    return {};
  PatchIdentity identity = mPointIdentity[dominant];
  if (w[dominant] < 1.0)
    identity.modified = true;
  return identity;
}

std::optional<PatchIdentity> MorphController::stripPresetIdentity() const
{
  if (!mMorphOn)
    return std::nullopt;
  const int32_t focus = mEngine.editState().focus;
  if (focus >= 0 && focus < static_cast<int32_t>(kNumPoints))
    return mPointIdentity[static_cast<size_t>(focus)];
  return bakedPointIdentity();
}

} // namespace zarvo::morph

#include "utils/morph/morph_session.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "IPlugin/IPluginThreadRole.h"

namespace zarvo::morph {

namespace {

// A value sent back as the normalised value it had (a bake onto the sound the patch holds) comes
// back a rounding away; an edit moves it by far more.
constexpr double kSameNormalized = 1e-9;

} // namespace

MorphSession::MorphSession(IPatchHistory& history)
  : mHistory(history)
{}

const MorphSession::Record& MorphSession::record() const
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  return mRecord;
}

bool MorphSession::active() const
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  return mRecord.active;
}

void MorphSession::open(plugkit::IByteChunk preMorphChunk, PatchValues patch)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  start(std::move(preMorphChunk), std::move(patch));
  mRecord.preMorphValid = true;
  mRecord.preMorphIdentity = mHistory.hasPresetManager() ? mHistory.currentIdentity() : PatchIdentity{};
}

void MorphSession::markStart()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  mRecord.undoDepthAtStart = 0;
  if (!mHistory.hasPresetManager())
    return;
  mHistory.captureBaseline();
  mRecord.undoDepthAtStart = mHistory.undoDepth();
  mHistory.setMorphSessionMark(mRecord.undoDepthAtStart);
  mHistory.holdRedoSteps(true);
}

void MorphSession::adopt(plugkit::IByteChunk preMorphChunk, PatchValues patch)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  const bool manager = mHistory.hasPresetManager();
  start(std::move(preMorphChunk), std::move(patch));
  mRecord.preMorphValid = false;
  mRecord.undoDepthAtStart = manager ? mHistory.undoDepth() : 0;
  mRecord.preMorphIdentity = manager ? mHistory.currentIdentity() : PatchIdentity{};
  if (manager)
  {
    mHistory.setMorphSessionMark(mRecord.undoDepthAtStart);
    mHistory.holdRedoSteps(true);
  }
}

void MorphSession::start(plugkit::IByteChunk preMorphChunk, PatchValues patch)
{
  mRecord.active = true;
  mRecord.pointApplied = false;
  mRecord.preMorphChunk = std::move(preMorphChunk);
  mRecord.changes.assign(patch.size(), OwnChange{});
  mRecord.patchAtStart = std::move(patch);
}

MorphSession::OwnChange* MorphSession::changeOf(int param)
{
  if (!mRecord.active || param < 0 || static_cast<size_t>(param) >= mRecord.changes.size())
    return nullptr;
  return &mRecord.changes[static_cast<size_t>(param)];
}

void MorphSession::noteOwnChange(int param, double value, bool byField)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (OwnChange* change = changeOf(param))
    *change = {byField ? Change::kField : Change::kEditor, value};
}

void MorphSession::noteHostChange(int param)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (OwnChange* change = changeOf(param))
    *change = {};
}

void MorphSession::noteEditorRestore(const PatchValues& patch)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (!mRecord.active || patch.size() != mRecord.changes.size())
    return;
  for (size_t i = 0; i < patch.size(); ++i)
  {
    if (mRecord.changes[i].by == Change::kEditor)
      mRecord.changes[i].value = patch[i];
  }
}

void MorphSession::notePointApplied()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  mRecord.pointApplied = true;
}

bool MorphSession::revertsOnClose() const
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  return mRecord.pointApplied && mRecord.preMorphValid;
}

void MorphSession::endByRestore()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  close();
}

void MorphSession::closeReverted()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (mHistory.hasPresetManager())
  {
    mHistory.commitFromState(plugkit::IByteChunk(), mHistory.morphSessionMark(), mRecord.preMorphIdentity);
    mHistory.selectIdentity(mRecord.preMorphIdentity);
  }
  close();
}

void MorphSession::closeDiscarded(const PatchValues& patch)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (mHistory.hasPresetManager())
  {
    // Steps inside the session (a points edit) unselected the patch from before it, which is back.
    PatchIdentity identity = mRecord.preMorphIdentity;
    if (keeps(Change::kField, patch))
    {
      // Undo takes back the edit the session kept, Redo brings it again.
      mHistory.commitFromState(mRecord.preMorphChunk, mHistory.morphSessionMark(), mRecord.preMorphIdentity);
      identity.modified = true;
    }
    else
    {
      mHistory.trimUndoTo(mHistory.morphSessionMark());
      mHistory.captureBaseline();
    }
    mHistory.selectIdentity(identity);
  }
  close();
}

void MorphSession::closeBaked(const PatchIdentity& identity, const PatchValues& patch)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  // A step back to the same patch would be an Undo that does nothing.
  if (!keeps(Change::kField, patch))
  {
    closeDiscarded(patch);
    return;
  }
  if (mHistory.hasPresetManager())
  {
    // Undo goes back to the patch and identity from when the session opened or was found on, whatever
    // steps inside it did to the loaded entry.
    mHistory.commitFromState(mRecord.preMorphChunk, mHistory.morphSessionMark(), mRecord.preMorphIdentity);
    // The blend's preset names the field's part of the patch; an edit outside it (a switch the field
    // does not hold) makes the patch differ from that preset.
    PatchIdentity baked = identity;
    baked.modified = baked.modified || keeps(Change::kEditor, patch);
    mHistory.selectIdentity(baked);
  }
  close();
}

bool MorphSession::keeps(Change least, const PatchValues& patch) const
{
  if (patch.size() != mRecord.patchAtStart.size())
    return true;
  const auto same = [](double a, double b) { return std::fabs(a - b) <= kSameNormalized; };
  for (size_t i = 0; i < patch.size(); ++i)
  {
    const OwnChange& change = mRecord.changes[i];
    if (change.by < least || same(patch[i], mRecord.patchAtStart[i]))
      continue;
    // Automation reaches the parameter without the main thread hearing of it.
    if (change.by != Change::kEditor || same(patch[i], change.value))
      return true;
  }
  return false;
}

void MorphSession::close()
{
  mHistory.setMorphSessionMark(0);
  if (mHistory.hasPresetManager())
    mHistory.holdRedoSteps(false);
  mRecord.active = false;
  mRecord.preMorphValid = false;
  mRecord.pointApplied = false;
  mRecord.patchAtStart.clear();
  mRecord.changes.clear();
}

} // namespace zarvo::morph

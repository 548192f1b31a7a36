// Undo and patch identity: the preset manager's, once it exists.
#include "product/patch/patch_history.h"

#include "IPlugin/IPluginBase.h"
#include "product/patch/preset_manager.h"

namespace zarvo {

// Static on PresetManager, so it works before a manager is attached.
bool PresetPatchHistory::putPatchIdentity(plugkit::IByteChunk& chunk, const morph::PatchIdentity& identity) const
{
  return PresetManager::putPatchIdentity(chunk, identity);
}

int PresetPatchHistory::getPatchIdentity(const plugkit::IByteChunk& chunk, int pos, morph::PatchIdentity& out) const
{
  return PresetManager::getPatchIdentity(chunk, pos, out);
}

// Needs an attached manager, because mManager is dereferenced without a check.
void PresetPatchHistory::pushUndo() { mManager->pushUndo(); }

void PresetPatchHistory::captureBaseline() { mManager->captureBaseline(); }

void PresetPatchHistory::setCurrentListIndex(int listIndex) { mManager->setLoadedEntry(listIndex, false); }

// Without a manager, this gives a default identity.
morph::PatchIdentity PresetPatchHistory::currentIdentity() const
{
  return mManager ? mManager->patchIdentity() : morph::PatchIdentity{};
}

morph::PatchIdentity PresetPatchHistory::identityForListIndex(int listIndex) const
{
  return mManager ? mManager->identityForListIndex(listIndex) : morph::PatchIdentity{};
}

// The depth is the size of the manager's undo stack, or 0 without a manager.
int PresetPatchHistory::undoDepth() const { return mManager ? static_cast<int>(mManager->undoStack().size()) : 0; }

// The mark is stored as the manager's undo floor.
void PresetPatchHistory::setMorphSessionMark(int depth) { mManager->setUndoFloor(depth); }

// The undo floor: a bounded push that drops the oldest entry lowers it.
int PresetPatchHistory::morphSessionMark() const { return mManager ? mManager->undoFloor() : 0; }

void PresetPatchHistory::holdRedoSteps(bool hold) { mManager->holdRedoSteps(hold); }

void PresetPatchHistory::commitFromState(const plugkit::IByteChunk& before, int depth,
                                         const morph::PatchIdentity& beforeIdentity)
{
  mManager->commitFromState(before, depth, beforeIdentity);
}

void PresetPatchHistory::trimUndoTo(int depth) { mManager->trimUndoTo(depth); }

// Resolves the identity to a list entry, then marks it loaded, carrying the identity's modified
// flag.
void PresetPatchHistory::selectIdentity(const morph::PatchIdentity& identity)
{
  const int entry = mManager->resolveIdentity(identity);
  mManager->setLoadedEntry(entry, identity.modified);
}

// Factory entries come from the plug-in's bank. Any other index counts on from the end of the
// factory presets, so with 10 factory presets, index 12 is user preset 2.
bool PresetPatchHistory::presetListEntry(int listIndex, std::string& path, plugkit::IByteChunk& chunk) const
{
  if (!mManager)
    return false;
  const int factorySlot = mManager->factorySlot(listIndex);
  if (factorySlot >= 0)
  {
    const plugkit::IPreset* preset = mPresets.GetPreset(factorySlot);
    if (!preset || !preset->mInitialized)
      return false;
    // A factory entry has no file, so the path comes back empty and the chunk holds the bank's
    // data.
    path.clear();
    chunk.Clear();
    chunk.PutChunk(preset->mChunk);
    return true;
  }
  const int user = listIndex - mManager->factoryCount();
  const auto& users = mManager->userPresets();
  if (user < 0 || user >= static_cast<int>(users.size()))
    return false;
  // For a user entry only the path is set, and the chunk is left as it was passed.
  path = mManager->presetPath(users[static_cast<size_t>(user)]);
  return true;
}

} // namespace zarvo

// The preset manager's patch identity, list navigation and preset files.
#include "product/patch/preset_manager.h"

#include "IPlugin/IPluginBase.h"
#include "IPlugin/IPluginFiles.h"
#include "IPlugin/IPluginThreadRole.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace zarvo {

namespace fs = std::filesystem;

namespace {

// Upper bound on the field count that getPatchIdentity accepts; a larger or negative count means
// the bytes are not an identity, and the read returns its start position unchanged.
constexpr int32_t kMaxIdentityFields = 256;

} // namespace

// The stored writer and reader are used by writeCallbackChunks and readCallbackChunks around every
// load, so the controller map outlives a preset change. Either may be empty, and then that step is
// skipped.
void PresetManager::setCCMapCallbacks(ChunkWriter write, ChunkReader read)
{
  mCCMapWrite = std::move(write);
  mCCMapRead = std::move(read);
}

// Navigation loads and undo steps keep the workspace through these callbacks; loadFromFile passes
// no workspace chunk, so a file load does not carry it over.
void PresetManager::setWorkspaceCallbacks(ChunkWriter write, ChunkReader read)
{
  mWorkspaceWrite = std::move(write);
  mWorkspaceRead = std::move(read);
}

void PresetManager::setStripStateQueries(Query a, Query b)
{
  mStripStateQueryA = std::move(a);
  mStripStateQueryB = std::move(b);
}

// Reports the entry as modified when an edit is still pending, even though the edit is not yet
// committed to mModified.
PresetManager::PatchIdentity PresetManager::patchIdentity() const
{
  PatchIdentity identity = identityForListIndex(mCurrentIndex);
  identity.modified = mEditPending || mModified;
  return identity;
}

// Kind 1 is a factory preset, named by its preset name and keeping its list index. Kind 2 is a
// user preset, named by its full path with index -1. Any other index gives a default identity.
PresetManager::PatchIdentity PresetManager::identityForListIndex(int listIndex) const
{
  if (isFactoryIndex(listIndex))
    return {1, mPlugin.GetPresetName(mFactoryIndices[static_cast<size_t>(listIndex)]), listIndex, false};
  if (isUserIndex(listIndex))
    return {2, presetPath(mUserPresets[static_cast<size_t>(listIndex - factoryCount())]), -1, false};
  return {};
}

// Turns a stored identity back into a list index, or -1. For kind 2 the file must still exist; the
// result is factoryCount() plus its user position. For example, with 10 factory presets and the
// file at position 3, the result is 13. This may add the file and its folder to the lists.
int PresetManager::resolveIdentity(const PatchIdentity& identity)
{
  if (identity.kind == 2)
  {
    // Opened by pieces: a preset deeper than the path limit is still there.
    const int fd = identity.name.empty() ? -1 : plugkit::OpenAnyLength(identity.name.c_str(), O_PATH);
    if (fd < 0)
      return -1;
    ::close(fd);
    return factoryCount() + ensureInList(identity.name);
  }
  if (identity.kind == 1)
  {
    for (int i = 0; i < factoryCount(); ++i)
      if (identity.name == mPlugin.GetPresetName(mFactoryIndices[static_cast<size_t>(i)]))
        return i;
    // A factory name that no longer matches falls back to the stored index, provided that index is
    // still in the factory range.
    return isFactoryIndex(identity.index) ? identity.index : -1;
  }
  return -1;
}

int PresetManager::ensureInList(const std::string& path)
{
  // Normalising the path makes "a/./b.fxp" and "a/b.fxp" find the same entry, so a path is never
  // listed twice. The return value is a position in mUserPresets, not a list index.
  const std::string normal = fs::path(path).lexically_normal().string();
  if (const int listed = findUserPreset(normal); listed >= 0)
    return listed;
  const fs::path file(normal);
  const bool inUserFolder = nativeDir(file.parent_path().string()) == mUserPresetDir;
  // The file's folder joins the list as a folder of its own, grouped under its name.
  PresetFolder folder{-1, file.parent_path().string(), inUserFolder ? "" : file.parent_path().filename().string()};
  // An existing folder equal to this one is reused, so only one folder entry exists per directory.
  auto it = std::ranges::find(mFolders, folder);
  if (it == mFolders.end())
    it = mFolders.insert(mFolders.end(), std::move(folder));
  // New presets go at the end, so the position returned is always the last one.
  mUserPresets.push_back(
    {static_cast<int32_t>(it - mFolders.begin()), file.stem().string(), file.extension().string()});
  return static_cast<int>(mUserPresets.size()) - 1;
}

// A file in the user folder shows only its stem. Elsewhere the folder name is prefixed:
// "/x/Bass/Deep.fxp" shows as "Bass/Deep".
std::string PresetManager::displayName(const PatchIdentity& identity) const
{
  if (identity.kind == 1)
    return identity.name;
  if (identity.kind != 2 || identity.name.empty())
    return {};
  const fs::path file = fs::path(identity.name).lexically_normal();
  if (nativeDir(file.parent_path().string()) == mUserPresetDir)
    return file.stem().string();
  return file.parent_path().filename().string() + "/" + file.stem().string();
}

bool PresetManager::putPatchIdentity(plugkit::IByteChunk& chunk, const PatchIdentity& identity)
{
  // Layout: a field count of 3, then kind, index and modified as int32, then the name's length and
  // bytes. Every Put runs even after one fails, because the order `Put && ok` evaluates the Put
  // first.
  bool ok = chunk.Put(int32_t{3}) > 0;
  ok = chunk.Put(identity.kind) > 0 && ok;
  ok = chunk.Put(identity.index) > 0 && ok;
  ok = chunk.Put(int32_t{identity.modified ? 1 : 0}) > 0 && ok;
  ok = chunk.Put(static_cast<int32_t>(identity.name.size())) > 0 && ok;
  ok = chunk.PutBytes(identity.name.data(), static_cast<int>(identity.name.size())) > 0 && ok;
  return ok;
}

int PresetManager::getPatchIdentity(const plugkit::IByteChunk& chunk, int pos, PatchIdentity& out)
{
  // Returns the position after the identity. On any failure it returns start, which is how callers
  // tell that nothing was read. Fields the count does not cover keep their defaults (kind 0, index
  // -1).
  const int start = pos;
  int32_t count = 0;
  pos = chunk.Get(count, pos);
  if (pos < 0 || count < 0 || count > kMaxIdentityFields)
    return start;

  int32_t kind = 0;
  int32_t index = -1;
  int32_t modified = 0;
  if (count >= 1)
    pos = chunk.Get(kind, pos);
  if (count >= 2 && pos >= 0)
    pos = chunk.Get(index, pos);
  if (count >= 3 && pos >= 0)
    pos = chunk.Get(modified, pos);
  if (pos < 0)
    return start;
  // Fields beyond the three known ones are skipped, 4 bytes each. A count of 5 skips 8 bytes. The
  // product is computed in int64 so it cannot overflow before it is compared with the bytes left.
  const int64_t skip = 4 * int64_t{std::max(0, count - 3)};
  if (skip > chunk.Size() - pos)
    return start;
  pos += static_cast<int>(skip);

  int32_t length = 0;
  pos = chunk.Get(length, pos);
  if (pos < 0)
    return start;
  std::string name;
  if (length > 0)
  {
    if (length > chunk.Size() - pos)
      return start;
    const char* bytes = reinterpret_cast<const char*>(chunk.GetData() + pos);
    // strnlen cuts the name at the first zero byte, but pos still advances by the full stored
    // length.
    name.assign(bytes, strnlen(bytes, static_cast<size_t>(length)));
    pos += length;
  }
  // The kind is checked only after the whole read, so an identity with an unknown kind is rejected
  // at its start.
  if (kind < 0 || kind > 2)
    return start;
  out = {kind, std::move(name), index, modified != 0};
  return pos;
}

// The hook can refuse the move, or take it over. When taken over, the index is just marked as
// current, with no load and no undo step. The hook runs before the same-index check, so it is
// asked even for the current entry.
void PresetManager::navigateTo(int listIndex)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (mPresetApplyHook)
  {
    const PresetApply answer = mPresetApplyHook({0, listIndex, ""});
    if (answer == kDoNothing)
      return;
    if (answer == kTakenByMorph)
    {
      mCurrentIndex = listIndex;
      mModified = false;
      return;
    }
  }
  if (mNavigationGuard && !mNavigationGuard())
    return;
  if (listIndex == mCurrentIndex)
    return;
  // The step is recorded only once the load has worked, so a failed load leaves the history alone.
  UndoEntry before = entryOfCurrentPatch(false);
  if (!applyIdx(listIndex))
    return;
  pushUndoBounded(std::move(before));
  clearRedo();
}

bool PresetManager::applyIdx(int listIndex)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  // ApplyingScope marks the manager as applying, so the plug-in's restore notification does not
  // clear the history during this load. The controller map and the workspace are saved first and
  // read back after the load.
  ApplyingScope applying(*this);
  const int32_t previousIndex = mCurrentIndex;
  const bool previousModified = mModified;
  mCurrentIndex = listIndex;
  mModified = false;

  plugkit::IByteChunk ccMap;
  plugkit::IByteChunk workspace;
  writeCallbackChunks(ccMap, &workspace);

  if (isFactoryIndex(listIndex))
  {
    mPlugin.RestorePreset(mFactoryIndices[static_cast<size_t>(listIndex)]);
  }
  else if (isUserIndex(listIndex))
  {
    const size_t position = static_cast<size_t>(listIndex - factoryCount());
    plugkit::IByteChunk before;
    mPlugin.SerializeState(before);
    const std::string path = presetPath(mUserPresets[position]);
    if (!mPlugin.LoadStateFromFXP(path.c_str()))
    {
      // The bad file leaves the list; the patch that was loaded stays loaded and shown.
      undoFailedLoad(before);
      reportLoadFailure(path);
      // Removing the entry shifts later indices down. If the current index was 12 and entry 10
      // fails, the current index becomes 11; if the failing entry was the current one, the index
      // becomes -1.
      mUserPresets.erase(mUserPresets.begin() + static_cast<std::ptrdiff_t>(position));
      if (previousIndex == listIndex)
        mCurrentIndex = -1;
      else
        mCurrentIndex = previousIndex > listIndex ? previousIndex - 1 : previousIndex;
      if (mCurrentIndex >= listSize())
        mCurrentIndex = -1;
      mModified = previousModified;
      return false;
    }
  }
  else
  {
    // An index outside both ranges loads nothing and keeps that index as given. Only the baseline
    // is taken again.
    captureBaseline();
    return true;
  }
  readCallbackChunks(ccMap, &workspace);
  captureBaseline();
  return true;
}

bool PresetManager::saveToFile(const std::string& chosenPath)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  // Preset folders list only ".fxp" files: a name typed without it would vanish at the next scan.
  std::string path = chosenPath;
  // "Lead" becomes "Lead.fxp", and "Lead.txt" becomes "Lead.txt.fxp".
  if (!path.empty() && fs::path(path).extension() != ".fxp")
    path += ".fxp";
  if (path.empty() || !mPlugin.SavePresetAsFXP(path.c_str()))
  {
    if (mFileFailureReport)
      mFileFailureReport(plugkit::EFileResult::kWriteFailed);
    return false;
  }
  noteLastUsedDir(fs::path(path).parent_path().string());
  // The saved file becomes the current, unmodified entry, with no undo step, because the plug-in
  // state itself is unchanged.
  mCurrentIndex = factoryCount() + ensureInList(path);
  mModified = false;
  captureBaseline();
  return true;
}

bool PresetManager::loadFromFile(const std::string& path)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (mPresetApplyHook)
  {
    const PresetApply answer = mPresetApplyHook({1, -1, path});
    // kTakenByMorph counts as a successful load; kDoNothing counts as a failure.
    if (answer == kTakenByMorph)
      return true;
    if (answer == kDoNothing)
      return false;
  }
  ApplyingScope applying(*this);
  UndoEntry before = entryOfCurrentPatch(false);
  plugkit::IByteChunk ccMap;
  writeCallbackChunks(ccMap, nullptr);

  // A failed load puts back the state from before and leaves the undo history and the current
  // index as they were.
  if (path.empty() || !mPlugin.LoadStateFromFXP(path.c_str()))
  {
    undoFailedLoad(before.state);
    reportLoadFailure(path);
    return false;
  }
  pushUndoBounded(std::move(before));
  clearRedo();
  readCallbackChunks(ccMap, nullptr);
  noteLastUsedDir(fs::path(path).parent_path().string());
  mCurrentIndex = factoryCount() + ensureInList(path);
  mModified = false;
  captureBaseline();
  return true;
}

void PresetManager::reportLoadFailure(const std::string& path) const
{
  if (!mFileFailureReport)
    return;
  // A file that opens but is longer than nothing was read and refused: not a preset of ours (or a
  // damaged one). Anything else could not be read at all.
  std::string none;
  // A read capped at 0 bytes only tests whether the file opens.
  const bool opens = plugkit::ReadFileCapped(path, 0, none) != plugkit::EFileResult::kUnreadable;
  mFileFailureReport(opens ? plugkit::EFileResult::kNotOurs : plugkit::EFileResult::kUnreadable);
}

void PresetManager::setLoadedEntry(int listIndex, bool modified)
{
  // An out-of-range index clears the entry, and without an entry nothing is marked modified.
  mCurrentIndex = listIndex >= 0 && listIndex < listSize() ? listIndex : -1;
  mModified = mCurrentIndex >= 0 && modified;
}

void PresetManager::writeCallbackChunks(plugkit::IByteChunk& ccMap, plugkit::IByteChunk* workspace) const
{
  if (mCCMapWrite)
    mCCMapWrite(ccMap);
  if (workspace && mWorkspaceWrite)
    mWorkspaceWrite(*workspace);
}

void PresetManager::readCallbackChunks(const plugkit::IByteChunk& ccMap, const plugkit::IByteChunk* workspace) const
{
  // An empty chunk means nothing was written, so its reader is not called with no data.
  if (mCCMapRead && ccMap.Size() > 0)
    mCCMapRead(ccMap);
  if (workspace && mWorkspaceRead && workspace->Size() > 0)
    mWorkspaceRead(*workspace);
}

void PresetManager::restorePluginState(const plugkit::IByteChunk& state)
{
  // Runs inside ApplyingScope, so OnRestoreState's handling does not wipe the undo history.
  ApplyingScope applying(*this);
  mPlugin.UnserializeState(state, 0);
  mPlugin.OnRestoreState();
}

void PresetManager::undoFailedLoad(const plugkit::IByteChunk& before)
{
  plugkit::IByteChunk now;
  mPlugin.SerializeState(now);
  // The state is restored only when the failed load actually changed it, which avoids a needless
  // restore and its notifications.
  if (!now.IsEqual(before))
    restorePluginState(before);
}

} // namespace zarvo

// The preset manager: the browse list of factory presets and preset files, the loaded patch's
// identity, loading and saving preset files, dirty tracking, undo and redo.
#pragma once

#include "IPlugin/IByteChunk.h"
#include "IPlugin/IPluginEditorDelegate.h"
#include "IPlugin/IPluginFiles.h"
#include "product/patch/preset_folders.h"
#include "utils/morph/flag_scope.h"
#include "utils/param_edits.h"
#include "utils/patch_identity.h"
#include "utils/preset_source.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plugkit {
class IPluginBase;
} // namespace plugkit

namespace zarvo {

// Calls no other subsystem directly: the plug-in installs callbacks, and undo works on whole state
// chunks. Everything runs on the main thread.
class PresetManager
{
public:
  // A preset file of the list; its folder is in folders(), and its path and group are made from
  // there (presetPath, presetGroup) when asked for.
  using UserPreset = PresetFile;

  struct SourceFolder
  {
    std::string path;
    std::string label; // group prefix of its files; empty for the user preset folder
    bool verifyOwnership = false;
  };

  // One level of a group: the group "Bass/Dark" is the folder Dark inside the folder Bass.
  struct BrowseFolder
  {
    int32_t parent = -1; // in the same list; -1 at the top
    std::string name;
    bool operator==(const BrowseFolder&) const = default;
  };

  struct BrowseEntry
  {
    int32_t listIndex = -1;
    int32_t folder = -1; // the entry's group in the list's folders; -1 for none
    std::string name;
    bool factory = false;
    bool operator==(const BrowseEntry&) const = default;
  };

  // Each group's levels once, however many presets it holds, so a deep group costs its own names.
  struct BrowseList
  {
    std::vector<BrowseFolder> folders;
    std::vector<BrowseEntry> entries;
  };

  using PatchIdentity = zarvo::PatchIdentity;

  // What the preset-apply hook is offered.
  using PresetSource = zarvo::PresetSource;

  enum PresetApply : int32_t
  {
    kApplyPreset = 0,
    kTakenByMorph = 1,
    kDoNothing = 2
  };

  struct UndoEntry
  {
    plugkit::IByteChunk state;
    plugkit::IByteChunk baseline; // only when an edit was pending
    int32_t index = -1;
    bool pending = false;
    bool modified = false;
    bool ccStep = false;
  };

  using ChunkWriter = std::function<void(plugkit::IByteChunk&)>;
  using ChunkReader = std::function<void(const plugkit::IByteChunk&)>;
  using PresetApplyHook = std::function<PresetApply(const PresetSource&)>;
  using Query = std::function<bool()>;
  using FolderCallback = std::function<void(const std::string&)>;
  // Told why a preset file the user chose or stepped to could not be loaded or saved.
  using FileFailureReport = std::function<void(plugkit::EFileResult)>;

  static constexpr const char* kEmptySlotName = "empty";
  static constexpr int32_t kPresetFileMagic = 0x43636E4B; // "CcnK"

  PresetManager(plugkit::IPluginBase& plugin, std::string productName, std::string_view userPresetFolder,
                int undoDepth);
  ~PresetManager();
  PresetManager(const PresetManager&) = delete;
  PresetManager& operator=(const PresetManager&) = delete;

  // ---- folders and the list

  // The path in native form without a trailing separator; empty stays empty.
  static std::string nativeDir(std::string_view path);
  // Group before the first "/", name after it; no "/" gives an empty group.
  static std::pair<std::string, std::string> parseName(std::string_view text);

  // Adds the folder's presets, read once per process and shared while its folders are unchanged.
  int scanSource(const SourceFolder& source);
  bool isOurFXP(const std::string& path) const;
  // The same for a file named in an open folder.
  bool isOurFXP(int folder, const std::string& name) const;
  // Reads every source folder afresh (the browser opening).
  void refreshUserPresets();
  // Folders and entries the last scan could not read and left out (since construction or the
  // last refresh).
  int scanSkipped() const { return mScanSkipped; }
  // How many of those were folders.
  int scanSkippedFolders() const { return mScanSkippedFolders; }
  // How many of those folders lay deeper than the folder walk reads.
  int scanTooDeep() const { return mScanTooDeep; }
  BrowseList browseEntries() const;
  // Number of presets added; 0 for a missing folder.
  int addFolder(std::string_view folder);
  // Shows the last used (else the user) preset folder in the file browser, creating it first.
  void openFolder() const;
  std::string currentName() const;
  std::string currentGroup() const;
  void noteLastUsedDir(std::string_view folder);
  // The stored last folder at start-up: taken when not empty and it exists.
  void restoreLastUsedDir(std::string_view folder);
  void setLastUsedDirChanged(FolderCallback callback) { mLastUsedDirChanged = std::move(callback); }
  // Replaces how a folder is shown; the default starts "xdg-open" without a shell.
  void setFolderOpener(FolderCallback opener) { mFolderOpener = std::move(opener); }

  const std::string& productName() const { return mProductName; }
  const std::string& userPresetDir() const { return mUserPresetDir; }
  const std::string& lastUsedDir() const { return mLastUsedDir; }
  const std::vector<UserPreset>& userPresets() const { return mUserPresets; }
  // The folders the user presets name.
  const PresetFolders& folders() const { return mFolders; }
  std::string presetPath(const UserPreset& preset) const { return presetFilePath(mFolders, preset); }
  std::string presetGroup(const UserPreset& preset) const { return presetFolderGroup(mFolders, preset.folder); }
  // Position in userPresets of the preset with exactly this path, or -1.
  int findUserPreset(const std::string& path) const;
  const std::vector<SourceFolder>& sources() const { return mSources; }
  int factoryCount() const { return static_cast<int>(mFactoryIndices.size()); }
  int listSize() const { return factoryCount() + static_cast<int>(mUserPresets.size()); }
  int currentIndex() const { return mCurrentIndex; }
  // The preset slot behind a factory entry of the list, or -1.
  int factorySlot(int listIndex) const
  {
    return isFactoryIndex(listIndex) ? mFactoryIndices[static_cast<size_t>(listIndex)] : -1;
  }

  // ---- identity, navigation and preset files

  void setCCMapCallbacks(ChunkWriter write, ChunkReader read);
  void setWorkspaceCallbacks(ChunkWriter write, ChunkReader read);
  void setPresetApplyHook(PresetApplyHook hook) { mPresetApplyHook = std::move(hook); }
  // Called after a failed load (kUnreadable, kNotOurs) or save (kWriteFailed) of a preset file.
  void setFileFailureReport(FileFailureReport report) { mFileFailureReport = std::move(report); }
  // When set and false, navigateTo does nothing.
  void setNavigationGuard(Query guard) { mNavigationGuard = std::move(guard); }
  void setStripStateQueries(Query a, Query b);
  bool stripStateQueryA() const { return mStripStateQueryA && mStripStateQueryA(); }
  bool stripStateQueryB() const { return mStripStateQueryB && mStripStateQueryB(); }

  PatchIdentity patchIdentity() const;
  PatchIdentity identityForListIndex(int listIndex) const;
  // The list index a stored identity names now, or -1; a user file joins the list if needed.
  int resolveIdentity(const PatchIdentity& identity);
  // Position in userPresets of the file, appended (unsorted) when missing.
  int ensureInList(const std::string& path);
  std::string displayName(const PatchIdentity& identity) const;
  static bool putPatchIdentity(plugkit::IByteChunk& chunk, const PatchIdentity& identity);
  // The position after the record, or pos itself when no valid record was read (out unchanged).
  static int getPatchIdentity(const plugkit::IByteChunk& chunk, int pos, PatchIdentity& out);

  void navigateTo(int listIndex);
  // Loads a list entry without asking anyone and without an undo entry; false when a preset file
  // failed to load (the entry is dropped, the previous patch stays loaded and the failure is reported).
  bool applyIdx(int listIndex);
  // False, with the failure reported, when the file could not be written or read; nothing changes then.
  bool saveToFile(const std::string& path);
  bool loadFromFile(const std::string& path);

  // Every load, undo and redo is one change of the plug-in's parameters through this path.
  void setParamEdits(ParamEdits* edits) { mParamEdits = edits; }

  // Sets the loaded entry after a state restore; -1 for none.
  void setLoadedEntry(int listIndex, bool modified);
  bool isApplying() const { return mApplying; }

  // ---- dirty tracking, undo and redo

  void captureBaseline();
  void onParamChanged(plugkit::EParamSource source);
  void commitDirtyEdit();
  void pushUndo();
  void pushUndoBounded(UndoEntry entry);
  void pushBounded(std::deque<UndoEntry>& stack, UndoEntry entry);
  void recordCCUndoStep();
  // Commits a change that began when the undo stack held `depth` entries, from the state before it.
  void commitFromState(const plugkit::IByteChunk& before, int depth);
  // The same for a change across which the loaded entry changed (a morph session): Undo brings
  // `before` back as the patch `beforeIdentity` names, with its modified mark.
  void commitFromState(const plugkit::IByteChunk& before, int depth, const PatchIdentity& beforeIdentity);
  // Drops the newest undo entries until at most `depth` remain; commits nothing.
  void trimUndoTo(int depth);
  void undo();
  void redo();
  void onHostStateRestored();

  bool editPending() const { return mEditPending; }
  bool isModified() const { return mModified; }
  // What undo and redo would do something to now (the strip's and the morph pad's buttons).
  bool canUndo() const { return mEditPending || static_cast<int>(mUndoStack.size()) > mUndoFloor; }
  bool canRedo() const { return static_cast<int>(mRedoStack.size()) > mRedoFloor; }
  int undoDepth() const { return mUndoDepth; }
  int undoFloor() const { return mUndoFloor; }
  void setUndoFloor(int floor) { mUndoFloor = floor < 0 ? 0 : floor; }
  // While held, redo does not reach the steps the redo stack holds now (they load patches from
  // before the morph field went on); released, they are there again and the steps undone while
  // held are dropped (they load patches of the morph session that ended).
  void holdRedoSteps(bool hold);
  int redoFloor() const { return mRedoFloor; }
  const std::deque<UndoEntry>& undoStack() const { return mUndoStack; }
  const std::deque<UndoEntry>& redoStack() const { return mRedoStack; }
  const plugkit::IByteChunk& baseline() const { return mBaseline; }

private:
  // Marks the manager as loading a state itself for the life of the scope, one parameter change.
  // The change ends while the mark still stands: the restart it sends belongs to the load, also for
  // a host that answers the restart by setting the state again.
  class ApplyingScope
  {
  public:
    explicit ApplyingScope(PresetManager& manager)
      : mMark(manager.mApplying)
      , mChange(manager.mParamEdits, plugkit::EParamSource::kPresetRecall)
    {}
    ApplyingScope(const ApplyingScope&) = delete;
    ApplyingScope& operator=(const ApplyingScope&) = delete;

  private:
    morph::FlagScope mMark; // before mChange, so it ends after it
    ParamEdits::Scope mChange;
  };

  bool isFactoryIndex(int listIndex) const { return listIndex >= 0 && listIndex < factoryCount(); }
  bool isUserIndex(int listIndex) const { return listIndex >= factoryCount() && listIndex < listSize(); }
  void sortUserPresets();
  int scanSource(const SourceFolder& source, bool fresh);
  UndoEntry entryOfCurrentPatch(bool ccStep) const;
  void commitStep(const plugkit::IByteChunk& before, int depth, int32_t beforeIndex, bool beforeModified);
  void clearRedo();
  void writeCallbackChunks(plugkit::IByteChunk& ccMap, plugkit::IByteChunk* workspace) const;
  void readCallbackChunks(const plugkit::IByteChunk& ccMap, const plugkit::IByteChunk* workspace) const;
  void restoreEntry(const UndoEntry& entry, const plugkit::IByteChunk& ccMap, const plugkit::IByteChunk& workspace);
  // Puts the plug-in back into a state it had, as the manager's own load.
  void restorePluginState(const plugkit::IByteChunk& state);
  // After a failed file load: the plug-in gets the state it had before, if the load changed it.
  void undoFailedLoad(const plugkit::IByteChunk& before);
  void reportLoadFailure(const std::string& path) const;

  plugkit::IPluginBase& mPlugin;
  std::string mProductName;
  std::string mUserPresetDir;
  std::string mLastUsedDir;
  std::vector<int32_t> mFactoryIndices;
  std::vector<UserPreset> mUserPresets;
  PresetFolders mFolders;
  std::vector<SourceFolder> mSources;
  int mScanSkipped = 0;
  int mScanSkippedFolders = 0;
  int mScanTooDeep = 0;
  int32_t mCurrentIndex = -1;
  FolderCallback mLastUsedDirChanged;
  FolderCallback mFolderOpener;

  ChunkWriter mCCMapWrite;
  ChunkReader mCCMapRead;
  ChunkWriter mWorkspaceWrite;
  ChunkReader mWorkspaceRead;
  PresetApplyHook mPresetApplyHook;
  FileFailureReport mFileFailureReport;
  ParamEdits* mParamEdits = nullptr;
  Query mNavigationGuard;
  Query mStripStateQueryA;
  Query mStripStateQueryB;
  bool mApplying = false;

  std::deque<UndoEntry> mUndoStack; // newest at the front
  std::deque<UndoEntry> mRedoStack;
  int mUndoDepth = 1;
  int mUndoFloor = 0;
  int mRedoFloor = 0; // count of the oldest redo entries that redo must not consume
  plugkit::IByteChunk mBaseline;
  bool mEditPending = false;
  bool mModified = false;
};

} // namespace zarvo

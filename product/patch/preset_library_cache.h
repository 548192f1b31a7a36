// Reading a preset folder tree, and the process-wide store of what was read, so that every instance
// of a session shares one walk of a large library instead of walking it in its own constructor.
#pragma once

#include "product/patch/preset_manager.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace zarvo {

// How many levels below a source folder are read. A folder deeper than this counts as unreadable (too
// deep) and nothing below it is read: a backstop against a runaway chain of folders.
constexpr int kMaxPresetFolderDepth = 2048;

// One walk of a source folder.
struct PresetFolderScan
{
  // Which folder was read and when it last changed then.
  struct FolderStamp
  {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t mtimeSeconds = 0;
    int64_t mtimeNanoseconds = 0;
    bool operator==(const FolderStamp&) const = default;
  };

  std::string root;                // the source folder's path
  std::vector<PresetFile> presets; // by group, then name; their folders are in `folders`
  // Folders and entries that could not be read (removed meanwhile, no descriptor left, a link that
  // leads nowhere, no permission, deeper than the depth budget): each is left out and the walk goes on.
  int skipped = 0;
  // How many of those were folders.
  int skippedFolders = 0;
  // How many of those folders were left unread for lying deeper than the depth budget.
  int tooDeep = 0;
  // Every folder read, each after the folder above it (the order of a depth-first walk): the source
  // folder first (its path and the source's label), then each folder by its own name.
  PresetFolders folders;
  // The same folders' stamps.
  std::vector<FolderStamp> stamps;
  // False when a folder changed so shortly before it was read that a later change could keep its
  // time stamp, or when a folder failed for want of descriptors or memory: such a walk is never
  // reused.
  bool reusable = false;
};

struct PresetFolderWalkOptions
{
  // Whether a file (its name in an open folder) is one of the plug-in's presets; taken unchecked when
  // empty.
  std::function<bool(int folder, const std::string& name)> accept;
  // Called with each folder's path just before it is opened (a seam for tests).
  std::function<void(const std::string&)> beforeOpen;
  // Levels below the source folder that are read; a folder deeper than this is counted unreadable.
  int maxDepth = kMaxPresetFolderDepth;
};

// Walks the source folder depth first, each folder opened relative to the one above it, so folders
// deeper than the system's path limit are read too and the walk needs two descriptors whatever the
// depth. Links to files are followed; links to folders are not descended. Time and memory grow with
// the folders and presets read, not with the depth of the tree.
PresetFolderScan walkPresetFolder(const PresetManager::SourceFolder& source,
                                  const PresetFolderWalkOptions& options = {});

// Whether every folder of a walk is still as it was read (the same folder, not modified since). Each
// folder is reached from the one above it, so the check costs a few system calls per folder.
bool presetFolderUnchanged(const PresetFolderScan& scan);

// Main thread (of whichever host thread creates instances); the lock only guards the store, never
// a walk, and is never taken on the audio thread.
class PresetLibraryCache
{
public:
  static PresetLibraryCache& instance();

  enum class Read
  {
    kReuse,  // the stored walk while its folders are unchanged
    kRefresh // always a fresh walk (the browser opening)
  };

  // `owner` is the plug-in id the ownership check compares against (unused without the check).
  std::shared_ptr<const PresetFolderScan> scan(const PresetManager::SourceFolder& source, int32_t owner,
                                               const std::function<bool(int, const std::string&)>& accept, Read read);

  // Walks done since the start of the process.
  int64_t walks() const;
  void clear();

private:
  using Key = std::tuple<std::string, std::string, bool, int32_t>;

  mutable std::mutex mLock;
  std::map<Key, std::shared_ptr<const PresetFolderScan>> mScans;
  int64_t mWalks = 0;
};

} // namespace zarvo

// The preset folder walk and the process-wide store of walks.
#include "product/patch/preset_library_cache.h"

#include "IPlugin/IPluginFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <tuple>
#include <utility>

namespace zarvo {

namespace fs = std::filesystem;

namespace {

// Time stamps of some file systems are this coarse (FAT keeps two seconds): a folder changed less
// than this before it was read may change again without a new time stamp.
constexpr int64_t kStampMarginSeconds = 2;

using FolderStamp = PresetFolderScan::FolderStamp;

FolderStamp stampOf(const struct stat& st)
{
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<int64_t>(st.st_mtim.tv_sec),
          static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

// Whether fd opens the folder the stamp was taken of, unmodified since.
bool stillStamped(int fd, const FolderStamp& stamp)
{
  struct stat st = {};
  return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && stampOf(st) == stamp;
}

struct FolderEntry
{
  std::string name;
  unsigned char type = DT_UNKNOWN;
};

// Failures that may be gone on the next try, unlike a folder removed or closed to us.
bool transient(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM || error == EINTR; }

// Reads the entries of an open folder through a descriptor of its own, closed again before any
// entry is looked at. 0 when it was read to the end, else the error.
int readEntries(int folder, std::vector<FolderEntry>& entries)
{
  const int own = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  DIR* dir = own >= 0 ? ::fdopendir(own) : nullptr;
  if (!dir)
  {
    const int error = errno != 0 ? errno : EIO;
    if (own >= 0)
      ::close(own);
    return error;
  }
  int error = 0;
  for (;;)
  {
    errno = 0;
    const dirent* e = ::readdir(dir);
    if (!e)
    {
      error = errno;
      break;
    }
    const std::string_view name(e->d_name);
    if (name != "." && name != "..")
      entries.push_back({std::string(name), e->d_type});
  }
  ::closedir(dir);
  return error;
}

// A folder of the walk: which folder it is, how deep, and its subfolders not yet read (the last one
// is read next).
struct WalkFolder
{
  int32_t index = 0;         // in the scan's folders
  size_t relativeLength = 0; // of the walk's relative path while this folder is current
  int depth = 0;
  std::vector<std::string> subfolders;
};

// fd when it opens the folder that was listed; otherwise it is closed and -1 given, errno ENOENT.
int listedOrClosed(int fd, const FolderStamp& folder)
{
  struct stat st = {};
  if (fd < 0 || (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && static_cast<uint64_t>(st.st_dev) == folder.device &&
                 static_cast<uint64_t>(st.st_ino) == folder.inode))
    return fd;
  ::close(fd);
  errno = ENOENT;
  return -1;
}

// Depth first, each folder opened relative to the one above it, so no path ever grows past the
// system's limit however deep the tree; at most two folder descriptors are open at any time. The
// path below the source folder is one string, grown by a name on the way down and cut on the way up,
// so a step costs its own name and not the depth.
class PresetFolderWalk
{
public:
  PresetFolderWalk(const PresetManager::SourceFolder& source, const PresetFolderWalkOptions& options,
                   PresetFolderScan& out)
    : mSource(source)
    , mOptions(options)
    , mOut(out)
  {}

  // True when a folder failed for want of descriptors or memory.
  bool run()
  {
    if (mOptions.beforeOpen)
      mOptions.beforeOpen(mSource.path);
    const int root = plugkit::OpenAnyLength(mSource.path.c_str(), O_RDONLY | O_DIRECTORY);
    if (root < 0)
      folderFailed(errno);
    else
      enter(root, -1, std::string(), 0);
    while (mWaiting > 0)
    {
      if (mStack.back().subfolders.empty())
      {
        mStack.pop_back();
        mRelative.resize(mStack.back().relativeLength);
        backUpTo(mStack.back());
        continue;
      }
      WalkFolder& top = mStack.back();
      std::string name = std::move(top.subfolders.back());
      top.subfolders.pop_back();
      --mWaiting;
      const int32_t parent = top.index;
      const int depth = top.depth + 1;
      const size_t parentLength = mRelative.size();
      if (!mRelative.empty())
        mRelative += '/';
      mRelative += name;
      if (mOptions.beforeOpen)
        mOptions.beforeOpen(fullPath());
      // A link put in the folder's place since it was listed is not followed.
      const int fd = ::openat(mCurrent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0 || !enter(fd, parent, std::move(name), depth))
      {
        if (fd < 0)
          folderFailed(errno);
        mRelative.resize(parentLength);
      }
    }
    return mTransientFailure;
  }

private:
  // The current folder's path.
  std::string fullPath() const { return mRelative.empty() ? mSource.path : joinPresetPath(mSource.path, mRelative); }

  void folderFailed(int error)
  {
    ++mOut.skipped;
    ++mOut.skippedFolders;
    mTransientFailure = mTransientFailure || transient(error);
  }

  // Lists the folder just opened, which becomes the current one; false (fd closed, the folder counted
  // unreadable) when it cannot be told which folder it is.
  bool enter(int fd, int32_t parent, std::string name, int depth)
  {
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
    {
      folderFailed(errno);
      ::close(fd);
      return false;
    }
    mCurrent.reset(fd);
    WalkFolder folder{static_cast<int32_t>(mOut.folders.size()), mRelative.size(), depth, {}};
    if (parent < 0)
      mOut.folders.push_back({-1, mSource.path, mSource.label});
    else
      mOut.folders.push_back({parent, std::move(name), {}});
    mOut.stamps.push_back(stampOf(st));
    mEntries.clear();
    if (const int error = readEntries(fd, mEntries); error != 0)
      folderFailed(error); // what was read of it before the error is still listed

    for (const FolderEntry& entry : mEntries)
    {
      unsigned char type = entry.type;
      if (type == DT_UNKNOWN || type == DT_LNK)
      {
        if (::fstatat(fd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        {
          ++mOut.skipped; // gone since the folder was read
          continue;
        }
        const bool link = S_ISLNK(st.st_mode);
        if (link && ::fstatat(fd, entry.name.c_str(), &st, 0) != 0)
        {
          ++mOut.skipped; // a link that leads nowhere
          continue;
        }
        // A linked folder is not descended: it may lead back up the tree.
        type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) && !link ? DT_DIR : DT_UNKNOWN;
      }
      if (type == DT_DIR)
      {
        if (depth < mOptions.maxDepth)
          folder.subfolders.push_back(entry.name);
        else
        {
          folderFailed(0); // beyond the depth budget: not opened
          ++mOut.tooDeep;
        }
        continue;
      }
      const fs::path name(entry.name);
      if (type != DT_REG || name.extension() != ".fxp")
        continue;
      // Checked through the folder's descriptor: no path is made, however deep the folder.
      if (mOptions.accept && !mOptions.accept(fd, entry.name))
        continue;
      mOut.presets.push_back({folder.index, name.stem().string(), name.extension().string()});
    }
    std::ranges::reverse(folder.subfolders); // read in the order listed
    mWaiting += folder.subfolders.size();
    mStack.push_back(std::move(folder));
    return true;
  }

  // Makes the folder above the current one current again: through "..", or by its path when the tree
  // was moved meanwhile; either way only when it is still the folder that was listed. A folder that
  // cannot be reached again leaves its remaining subfolders unread. The relative path is already
  // the folder's.
  void backUpTo(WalkFolder& folder)
  {
    const FolderStamp& listed = mOut.stamps[static_cast<size_t>(folder.index)];
    int fd = listedOrClosed(::openat(mCurrent.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC), listed);
    if (fd < 0)
      fd = listedOrClosed(plugkit::OpenAnyLength(fullPath().c_str(), O_RDONLY | O_DIRECTORY), listed);
    if (fd >= 0)
    {
      mCurrent.reset(fd);
      return;
    }
    const int error = errno;
    for (size_t i = 0; i < folder.subfolders.size(); ++i)
      folderFailed(error);
    mWaiting -= folder.subfolders.size();
    folder.subfolders.clear();
  }

  const PresetManager::SourceFolder& mSource;
  const PresetFolderWalkOptions& mOptions;
  PresetFolderScan& mOut;
  std::vector<WalkFolder> mStack;
  size_t mWaiting = 0;              // subfolders listed on the stack and not yet read
  std::string mRelative;            // the current folder's path below the source folder
  plugkit::FileDescriptor mCurrent; // the one folder descriptor the walk holds between steps
  std::vector<FolderEntry> mEntries;
  bool mTransientFailure = false;
};

} // namespace

PresetFolderScan walkPresetFolder(const PresetManager::SourceFolder& source, const PresetFolderWalkOptions& options)
{
  PresetFolderScan out;
  out.root = source.path;
  timespec start{};
  ::clock_gettime(CLOCK_REALTIME, &start);
  const bool transientFailure = PresetFolderWalk(source, options, out).run();
  // The walk's order is the file system's; a fixed order keeps a batch stable.
  sortPresetFiles(out.presets, out.folders);
  // A walk short of descriptors or memory is not kept for the next instance.
  out.reusable = !transientFailure && std::ranges::all_of(out.stamps, [&](const FolderStamp& f) {
    return f.mtimeSeconds + kStampMarginSeconds <= static_cast<int64_t>(start.tv_sec);
  });
  return out;
}

bool presetFolderUnchanged(const PresetFolderScan& scan)
{
  const PresetFolders& folders = scan.folders;
  const std::vector<FolderStamp>& stamps = scan.stamps;
  if (folders.empty())
    return true;
  // Deep folders' paths may pass the system's limit: each is reached from the folder above it, and
  // the walk's order means the folder above is the last one checked or one of its ancestors.
  plugkit::FileDescriptor current(plugkit::OpenAnyLength(scan.root.c_str(), O_PATH | O_DIRECTORY));
  if (!stillStamped(current.get(), stamps.front()))
    return false;
  int32_t at = 0;
  for (size_t i = 1; i < folders.size(); ++i)
  {
    const PresetFolder& folder = folders[i];
    while (at != folder.parent)
    {
      at = folders[static_cast<size_t>(at)].parent;
      // A folder moved away meanwhile leads elsewhere, and that is a change.
      current.reset(::openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (at < 0 || !stillStamped(current.get(), stamps[static_cast<size_t>(at)]))
        return false;
    }
    current.reset(::openat(current.get(), folder.name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    at = static_cast<int32_t>(i);
    if (!stillStamped(current.get(), stamps[i]))
      return false;
  }
  return true;
}

PresetLibraryCache& PresetLibraryCache::instance()
{
  static PresetLibraryCache cache;
  return cache;
}

std::shared_ptr<const PresetFolderScan>
PresetLibraryCache::scan(const PresetManager::SourceFolder& source, int32_t owner,
                         const std::function<bool(int, const std::string&)>& accept, Read read)
{
  const Key key{source.path, source.label, source.verifyOwnership, source.verifyOwnership ? owner : 0};
  if (read == Read::kReuse)
  {
    std::shared_ptr<const PresetFolderScan> stored;
    {
      const std::lock_guard lock(mLock);
      if (const auto it = mScans.find(key); it != mScans.end())
        stored = it->second;
    }
    if (stored && stored->reusable && presetFolderUnchanged(*stored))
      return stored;
  }
  PresetFolderWalkOptions options;
  if (source.verifyOwnership)
    options.accept = accept;
  auto fresh = std::make_shared<const PresetFolderScan>(walkPresetFolder(source, options));
  const std::lock_guard lock(mLock);
  mScans[key] = fresh;
  ++mWalks;
  return fresh;
}

int64_t PresetLibraryCache::walks() const
{
  const std::lock_guard lock(mLock);
  return mWalks;
}

void PresetLibraryCache::clear()
{
  const std::lock_guard lock(mLock);
  mScans.clear();
}

} // namespace zarvo

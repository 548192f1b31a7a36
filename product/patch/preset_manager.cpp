// The preset manager's folders, scanning, list order, names and browse entries.
#include "product/patch/preset_manager.h"
#include "product/patch/preset_library_cache.h"

#include "IPlugin/IPluginBase.h"
#include "IPlugin/IPluginFiles.h"
#include "IPlugin/IPluginSpawn.h"
#include "IPlugin/IPluginThreadRole.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <unordered_map>

#include <fcntl.h>
#include <unistd.h>

namespace zarvo {

namespace fs = std::filesystem;

namespace {

// Reads four bytes as one big-endian value, so the bytes 00 00 01 02 give 1 × 256 + 2 = 258. Fewer
// than four bytes left reads as 0.
uint32_t readBigEndian32(std::FILE* f)
{
  unsigned char b[4] = {};
  if (std::fread(b, 1, 4, f) != 4)
    return 0; // a short file reads as zero
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
}

// Reads the header of the file open as fd and closes it.
bool isOurPresetFile(int fd, int32_t uniqueId)
{
  // On success the FILE owns the descriptor and the fclose below closes it. If fdopen fails, the
  // descriptor is closed here. A negative fd (a failed open) gives false with nothing to close.
  std::FILE* f = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
  if (!f)
  {
    if (fd >= 0)
      ::close(fd);
    return false;
  }
  const uint32_t magic = readBigEndian32(f);
  // The header is the magic in bytes 0 to 3, twelve bytes not looked at, then the plug-in id in
  // bytes 16 to 19. A file too short to hold the id reads an id of 0.
  unsigned char skipped[12];
  const bool headerComplete = std::fread(skipped, 1, sizeof skipped, f) == sizeof skipped;
  const uint32_t pluginId = headerComplete ? readBigEndian32(f) : 0;
  std::fclose(f);
  // Both must match: the preset magic and this plug-in's unique id.
  return magic == static_cast<uint32_t>(PresetManager::kPresetFileMagic) && pluginId == static_cast<uint32_t>(uniqueId);
}

} // namespace

PresetManager::PresetManager(plugkit::IPluginBase& plugin, std::string productName, std::string_view userPresetFolder,
                             int undoDepth)
  : mPlugin(plugin)
  , mProductName(std::move(productName))
  , mUserPresetDir(nativeDir(userPresetFolder))
  , mFolderOpener([](const std::string& folder) { plugkit::SpawnWithoutShell("xdg-open", folder); })
  , mUndoDepth(std::max(undoDepth, 1))
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  // List index i of a factory entry maps to slot mFactoryIndices[i]. Slots named kEmptySlotName
  // are never listed.
  for (int slot = 0; slot < mPlugin.NPresets(); ++slot)
    if (std::string_view(mPlugin.GetPresetName(slot)) != kEmptySlotName)
      mFactoryIndices.push_back(slot);
  // The user folder is always the first source, with an empty label and no ownership check. The
  // list is sorted only after the scan, and the baseline is taken last, once the list exists.
  mSources.push_back({mUserPresetDir, "", false});
  scanSource(mSources.front());
  sortUserPresets();
  captureBaseline();
}

PresetManager::~PresetManager() = default;

std::string PresetManager::nativeDir(std::string_view path)
{
  if (path.empty())
    return {};
  // lexically_normal turns "a/./b//" into "a/b/", and the loop then drops the trailing separator.
  // The loop stops at one character, so the root "/" stays.
  std::string out = fs::path(path).lexically_normal().make_preferred().string();
  while (out.size() > 1 && out.back() == fs::path::preferred_separator)
    out.pop_back();
  return out;
}

std::pair<std::string, std::string> PresetManager::parseName(std::string_view text)
{
  // Splits at the first slash: "Bass/Dark/Pad" gives the group "Bass" and the name "Dark/Pad".
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos)
    return {std::string(), std::string(text)};
  return {std::string(text.substr(0, slash)), std::string(text.substr(slash + 1))};
}

int PresetManager::scanSource(const SourceFolder& source) { return scanSource(source, false); }

int PresetManager::scanSource(const SourceFolder& source, bool fresh)
{
  std::error_code ec;
  // A missing or non-folder path adds nothing and leaves the skip counters untouched.
  if (source.path.empty() || !fs::is_directory(fs::path(source.path), ec))
    return 0;

  // Instances of one process share the walk: a large library is read once, not by every instance.
  const std::shared_ptr<const PresetFolderScan> scan = PresetLibraryCache::instance().scan(
    source, mPlugin.GetUniqueID(), [this](int folder, const std::string& name) { return isOurFXP(folder, name); },
    fresh ? PresetLibraryCache::Read::kRefresh : PresetLibraryCache::Read::kReuse);
  // The counters add up over all sources until refreshUserPresets zeroes them.
  mScanSkipped += scan->skipped;
  mScanSkippedFolders += scan->skippedFolders;
  mScanTooDeep += scan->tooDeep;

  // The walk's folders join the list's, each still its own name below the folder above it.
  const auto base = static_cast<int32_t>(mFolders.size());
  // The walk numbers its folders from 0, with the source folder's parent -1. Adding base moves
  // them into mFolders. With 5 folders already listed, walk folder 2 with parent 1 becomes folder
  // 7 with parent 6, and -1 stays the top.
  mFolders.reserve(mFolders.size() + scan->folders.size());
  for (const PresetFolder& folder : scan->folders)
    mFolders.push_back({folder.parent < 0 ? -1 : folder.parent + base, folder.name, folder.label});

  const size_t before = mUserPresets.size();
  mUserPresets.reserve(before + scan->presets.size());
  // With nothing listed yet, no file can be a duplicate, so the presets are copied over with only
  // their folder moved.
  if (before == 0)
  {
    for (const UserPreset& p : scan->presets)
      mUserPresets.push_back({p.folder + base, p.name, p.extension});
    return static_cast<int>(mUserPresets.size());
  }
  // A file two sources list is listed once: paths are told apart by their hashes, and only a
  // matching pair is compared as text.
  const std::vector<uint64_t> hashes = presetFolderPathHashes(mFolders);
  // A multimap, because two different paths can share a hash.
  std::unordered_multimap<uint64_t, size_t> listed;
  for (size_t i = 0; i < before; ++i)
    listed.emplace(presetFilePathHash(hashes, mUserPresets[i]), i);
  for (const UserPreset& found : scan->presets)
  {
    UserPreset p{found.folder + base, found.name, found.extension};
    const auto [first, last] = listed.equal_range(presetFilePathHash(hashes, p));
    if (first != last && std::any_of(first, last, [&, path = presetPath(p)](const auto& entry) {
          return presetPath(mUserPresets[entry.second]) == path;
        }))
      continue;
    mUserPresets.push_back(std::move(p));
  }
  // A folder scanned again (added twice, or inside one already listed) leaves no folders behind.
  if (mUserPresets.size() == before)
    mFolders.resize(static_cast<size_t>(base));
  // The number of presets added, which addFolder passes on.
  return static_cast<int>(mUserPresets.size() - before);
}

int PresetManager::findUserPreset(const std::string& path) const
{
  // A linear search: the cheap hash is compared first, and the path text only on a hash match.
  const std::vector<uint64_t> hashes = presetFolderPathHashes(mFolders);
  const uint64_t hash = presetPathHash(path);
  for (size_t i = 0; i < mUserPresets.size(); ++i)
    if (presetFilePathHash(hashes, mUserPresets[i]) == hash && presetPath(mUserPresets[i]) == path)
      return static_cast<int>(i);
  return -1;
}

bool PresetManager::isOurFXP(const std::string& path) const
{
  // Opened by pieces when deeper than the path limit; a pipe is not waited on.
  return isOurPresetFile(plugkit::OpenAnyLength(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY), mPlugin.GetUniqueID());
}

bool PresetManager::isOurFXP(int folder, const std::string& name) const
{
  // The name is opened relative to the walk's open folder descriptor, so no full path is built,
  // however deep the folder lies.
  return isOurPresetFile(::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC),
                         mPlugin.GetUniqueID());
}

void PresetManager::sortUserPresets() { sortPresetFiles(mUserPresets, mFolders); }

void PresetManager::refreshUserPresets()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  std::string loadedPath;
  // The loaded user preset is remembered by path, because the rescan and the sort can move it.
  // Factory indices stay valid, since the factory part of the list is not rebuilt.
  const bool userLoaded = isUserIndex(mCurrentIndex);
  if (userLoaded)
    loadedPath = presetPath(mUserPresets[static_cast<size_t>(mCurrentIndex - factoryCount())]);

  mUserPresets.clear();
  mFolders.clear();
  mScanSkipped = 0;
  mScanSkippedFolders = 0;
  mScanTooDeep = 0;
  for (const SourceFolder& source : mSources)
    scanSource(source, true);
  sortUserPresets();

  if (userLoaded)
  {
    const int position = findUserPreset(loadedPath);
    // If the loaded file is gone after the refresh, nothing counts as loaded (-1).
    mCurrentIndex = position < 0 ? -1 : factoryCount() + position;
  }
}

PresetManager::BrowseList PresetManager::browseEntries() const
{
  // Node 0 of the tree is the empty group, which is no folder of the browse list.
  PresetGroupTree tree(mFolders);
  BrowseList out;
  out.entries.reserve(static_cast<size_t>(listSize()));
  for (int i = 0; i < factoryCount(); ++i)
  {
    const std::string_view full = mPlugin.GetPresetName(mFactoryIndices[static_cast<size_t>(i)]);
    // Unlike parseName, this splits at the last slash: "Bass/Dark/Pad" is the name "Pad" in the
    // group "Bass/Dark".
    const size_t slash = full.rfind('/');
    if (slash == std::string_view::npos)
      out.entries.push_back({i, -1, std::string(full), true});
    else
      out.entries.push_back(
        {i, tree.nodeOfGroup(full.substr(0, slash)) - 1, std::string(full.substr(slash + 1)), true});
  }
  for (size_t u = 0; u < mUserPresets.size(); ++u)
    out.entries.push_back({factoryCount() + static_cast<int>(u), tree.nodeOfFolder(mUserPresets[u].folder) - 1,
                           mUserPresets[u].name, false});
  out.folders.reserve(tree.nodes().size() - 1);
  for (size_t n = 1; n < tree.nodes().size(); ++n)
    out.folders.push_back({tree.nodes()[n].parent - 1, std::string(tree.nodes()[n].name)});
  return out;
}

int PresetManager::addFolder(std::string_view folder)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  const std::string path = nativeDir(folder);
  std::error_code ec;
  if (path.empty() || !fs::is_directory(path, ec))
    return 0;
  noteLastUsedDir(folder);
  // A folder already listed is not added as a source again, but it is still scanned. scanSource
  // then lists none of its files twice and drops the folders it added.
  if (std::ranges::none_of(mSources, [&](const SourceFolder& s) { return s.path == path; }))
    mSources.push_back({path, fs::path(path).filename().string(), true});
  return scanSource({path, fs::path(path).filename().string(), true});
}

void PresetManager::openFolder() const
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  // The last used folder wins; the user preset folder is shown only when none was used.
  const std::string& folder = mLastUsedDir.empty() ? mUserPresetDir : mLastUsedDir;
  if (folder.empty())
    return;
  std::error_code ec;
  // A failure to create the folder is ignored, and the opener is called anyway.
  fs::create_directories(folder, ec);
  if (mFolderOpener)
    mFolderOpener(folder);
}

std::string PresetManager::currentName() const
{
  // Factory names are split at the first slash here, while browseEntries splits them at the last.
  if (isFactoryIndex(mCurrentIndex))
    return parseName(mPlugin.GetPresetName(mFactoryIndices[static_cast<size_t>(mCurrentIndex)])).second;
  if (isUserIndex(mCurrentIndex))
    return mUserPresets[static_cast<size_t>(mCurrentIndex - factoryCount())].name;
  return {};
}

std::string PresetManager::currentGroup() const
{
  if (isFactoryIndex(mCurrentIndex))
    return parseName(mPlugin.GetPresetName(mFactoryIndices[static_cast<size_t>(mCurrentIndex)])).first;
  if (isUserIndex(mCurrentIndex))
    return presetGroup(mUserPresets[static_cast<size_t>(mCurrentIndex - factoryCount())]);
  return {};
}

void PresetManager::noteLastUsedDir(std::string_view folder)
{
  const std::string dir = nativeDir(folder);
  // The callback runs only when the normalised folder actually changes.
  if (dir == mLastUsedDir)
    return;
  mLastUsedDir = dir;
  if (mLastUsedDirChanged)
    mLastUsedDirChanged(mLastUsedDir);
}

void PresetManager::restoreLastUsedDir(std::string_view folder)
{
  std::error_code ec;
  // The existence test uses the path as given, while the stored value is normalised. Unlike
  // noteLastUsedDir, the change callback is not called.
  if (!folder.empty() && fs::exists(fs::path(folder), ec))
    mLastUsedDir = nativeDir(folder);
}

} // namespace zarvo

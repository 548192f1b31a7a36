#include "product/patch/preset_folders.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace zarvo {

namespace {

// The folders from the source folder down to `folder`.
std::vector<int32_t> chainTo(const PresetFolders& folders, int32_t folder)
{
  std::vector<int32_t> chain;
  for (int32_t f = folder; f >= 0; f = folders[static_cast<size_t>(f)].parent)
    chain.push_back(f);
  std::ranges::reverse(chain);
  return chain;
}

bool needsSeparator(std::string_view folder) { return !folder.empty() && folder.back() != '/'; }

// 64-bit FNV-1a, continued from `hash` over more bytes.
constexpr uint64_t kHashStart = 0xcbf29ce484222325ull;
uint64_t hashOn(uint64_t hash, std::string_view bytes)
{
  for (const char c : bytes)
  {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Two keys of a level among its siblings: the level itself (`below` false: a group that ends
// there) and the groups below it (`below` true: the name and a "/"). Compared as those byte strings,
// so that a walk of the tree in key order gives the groups in byte order although a name that is a
// prefix of its sibling's may sort before or after it depending on what follows.
struct LevelKey
{
  int32_t node;
  bool below;
};

bool keyLess(std::string_view a, bool aBelow, std::string_view b, bool bBelow)
{
  const size_t common = std::min(a.size(), b.size());
  if (const int c = std::memcmp(a.data(), b.data(), common); c != 0)
    return c < 0;
  if (a.size() == b.size())
    return !aBelow && bBelow;
  // One name is a prefix of the other: the shorter key's next byte is "/" or its end.
  if (a.size() < b.size())
    return !aBelow || '/' < static_cast<unsigned char>(b[a.size()]);
  return bBelow && static_cast<unsigned char>(a[b.size()]) < '/';
}

} // namespace

std::string joinPresetPath(std::string_view folder, std::string_view name)
{
  std::string out;
  out.reserve(folder.size() + 1 + name.size());
  out += folder;
  if (needsSeparator(folder))
    out += '/';
  out += name;
  return out;
}

std::string presetFolderPath(const PresetFolders& folders, int32_t folder)
{
  const std::vector<int32_t> chain = chainTo(folders, folder);
  size_t size = 0;
  for (const int32_t f : chain)
    size += folders[static_cast<size_t>(f)].name.size() + 1;
  std::string out;
  out.reserve(size);
  for (const int32_t f : chain)
  {
    if (f != chain.front() && needsSeparator(out))
      out += '/';
    out += folders[static_cast<size_t>(f)].name;
  }
  return out;
}

std::string presetFolderGroup(const PresetFolders& folders, int32_t folder)
{
  const std::vector<int32_t> chain = chainTo(folders, folder);
  if (chain.empty())
    return {};
  std::string out = folders[static_cast<size_t>(chain.front())].label;
  for (size_t i = 1; i < chain.size(); ++i)
  {
    if (!out.empty())
      out += '/';
    out += folders[static_cast<size_t>(chain[i])].name;
  }
  return out;
}

std::string presetFilePath(const PresetFolders& folders, const PresetFile& file)
{
  std::string path = presetFolderPath(folders, file.folder);
  if (needsSeparator(path))
    path += '/';
  path += file.name;
  path += file.extension;
  return path;
}

PresetGroupTree::PresetGroupTree(const PresetFolders& folders)
  : mNodes{Node{}}
  , mChildren(1)
{
  mFolderNodes.reserve(folders.size());
  for (const PresetFolder& folder : folders)
    mFolderNodes.push_back(folder.parent < 0 ? nodeOfGroup(folder.label)
                                             : child(mFolderNodes[static_cast<size_t>(folder.parent)], folder.name));
}

int32_t PresetGroupTree::child(int32_t parent, std::string_view name)
{
  const auto node = static_cast<int32_t>(mNodes.size());
  const auto [it, added] = mIndex.try_emplace(Level{parent, name}, node);
  if (!added)
    return it->second;
  mNodes.push_back({parent, name});
  mChildren.emplace_back();
  mChildren[static_cast<size_t>(parent)].push_back(node);
  return node;
}

int32_t PresetGroupTree::nodeOfGroup(std::string_view group)
{
  int32_t node = 0;
  size_t start = 0;
  while (start <= group.size())
  {
    size_t slash = group.find('/', start);
    if (slash == std::string_view::npos)
      slash = group.size();
    if (slash > start)
      node = child(node, group.substr(start, slash - start));
    start = slash + 1;
  }
  return node;
}

std::vector<int32_t> PresetGroupTree::ranks() const
{
  std::vector<int32_t> rank(mNodes.size(), 0);
  int32_t next = 1; // the empty group is 0
  auto keysOf = [this](int32_t node) {
    std::vector<LevelKey> keys;
    keys.reserve(2 * mChildren[static_cast<size_t>(node)].size());
    for (const int32_t c : mChildren[static_cast<size_t>(node)])
    {
      keys.push_back({c, false});
      keys.push_back({c, true});
    }
    std::ranges::sort(keys, [this](const LevelKey& a, const LevelKey& b) {
      return keyLess(mNodes[static_cast<size_t>(a.node)].name, a.below, mNodes[static_cast<size_t>(b.node)].name,
                     b.below);
    });
    return keys;
  };
  // Depth first with a stack of its own: a chain of folders may be thousands of levels deep.
  std::vector<std::pair<std::vector<LevelKey>, size_t>> stack;
  stack.emplace_back(keysOf(0), 0);
  while (!stack.empty())
  {
    auto& [keys, at] = stack.back();
    if (at == keys.size())
    {
      stack.pop_back();
      continue;
    }
    const LevelKey key = keys[at++];
    if (!key.below)
      rank[static_cast<size_t>(key.node)] = next++;
    else if (!mChildren[static_cast<size_t>(key.node)].empty())
      stack.emplace_back(keysOf(key.node), 0);
  }
  return rank;
}

void sortPresetFiles(std::vector<PresetFile>& files, const PresetFolders& folders)
{
  const PresetGroupTree tree(folders);
  const std::vector<int32_t> nodeRanks = tree.ranks();
  std::vector<int32_t> rank(folders.size());
  for (size_t f = 0; f < folders.size(); ++f)
    rank[f] = nodeRanks[static_cast<size_t>(tree.nodeOfFolder(static_cast<int32_t>(f)))];
  const auto order = [&](const PresetFile& a, const PresetFile& b) {
    return std::forward_as_tuple(rank[static_cast<size_t>(a.folder)], a.name) <
           std::forward_as_tuple(rank[static_cast<size_t>(b.folder)], b.name);
  };
  // A list read from one folder is already in order; the check spares a large library the sort.
  if (!std::ranges::is_sorted(files, order))
    std::ranges::stable_sort(files, order);
}

std::vector<uint64_t> presetFolderPathHashes(const PresetFolders& folders)
{
  std::vector<uint64_t> hashes;
  hashes.reserve(folders.size());
  for (const PresetFolder& folder : folders)
  {
    const uint64_t above = folder.parent < 0 ? kHashStart : hashes[static_cast<size_t>(folder.parent)];
    uint64_t hash = hashOn(above, folder.name);
    // Below a source folder the path never ends in "/"; a source folder's path may ("/").
    if (folder.parent >= 0 || needsSeparator(folder.name))
      hash = hashOn(hash, "/");
    hashes.push_back(hash);
  }
  return hashes;
}

uint64_t presetFilePathHash(const std::vector<uint64_t>& folderHashes, const PresetFile& file)
{
  return hashOn(hashOn(folderHashes[static_cast<size_t>(file.folder)], file.name), file.extension);
}

uint64_t presetPathHash(std::string_view path) { return hashOn(kHashStart, path); }

} // namespace zarvo

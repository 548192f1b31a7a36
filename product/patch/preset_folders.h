// The folders of the preset list as a table: each folder its own name and the folder above it, so
// that a deep tree costs each folder its own name and not its whole path. A preset keeps its folder
// by index; its path and group are made from the table when they are asked for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <functional>
#include <unordered_map>
#include <vector>

namespace zarvo {

struct PresetFolder
{
  int32_t parent = -1; // in the same table; -1 for a source folder
  std::string name;    // a source folder's whole path; below it the folder's own name
  std::string label;   // a source folder's group (empty for the user preset folder); empty below
  bool operator==(const PresetFolder&) const = default;
};

// A preset file: its folder in a folder table and its file name split in two.
struct PresetFile
{
  int32_t folder = -1;
  std::string name;               // the file name without its extension
  std::string extension = ".fxp"; // the rest of the file name
  bool operator==(const PresetFile&) const = default;
};

using PresetFolders = std::vector<PresetFolder>;

// A name inside a folder; the folder's path may be empty (a relative name alone) or end in "/".
std::string joinPresetPath(std::string_view folder, std::string_view name);

// The folder's path: its source folder's path and the names below it.
std::string presetFolderPath(const PresetFolders& folders, int32_t folder);
// The folder's group: the source folder's label and the names below it, "/" between levels.
std::string presetFolderGroup(const PresetFolders& folders, int32_t folder);
std::string presetFilePath(const PresetFolders& folders, const PresetFile& file);

// The groups of a table as a tree of their levels: folders whose groups are the same text (the user
// preset folder's "Lib/Bass" and the folder "Bass" of an added folder "Lib") share a node, so the
// preset browser and the list's order see one group. Views the table's names: the table must not
// change while the tree is used.
class PresetGroupTree
{
public:
  struct Node
  {
    int32_t parent = -1; // node 0 is the empty group, above every level at the top
    std::string_view name;
  };

  explicit PresetGroupTree(const PresetFolders& folders);

  // The node of a group given as text (levels between "/"); empty levels are left out.
  int32_t nodeOfGroup(std::string_view group);
  int32_t nodeOfFolder(int32_t folder) const { return mFolderNodes[static_cast<size_t>(folder)]; }
  const std::vector<Node>& nodes() const { return mNodes; }
  // Each node's place when the groups are sorted as byte strings (the empty group first).
  std::vector<int32_t> ranks() const;

private:
  struct Level
  {
    int32_t parent;
    std::string_view name;
    bool operator==(const Level&) const = default;
  };
  struct LevelHash
  {
    size_t operator()(const Level& l) const
    {
      return std::hash<std::string_view>()(l.name) ^ (static_cast<size_t>(l.parent) * 0x9e3779b97f4a7c15ull);
    }
  };

  int32_t child(int32_t parent, std::string_view name);

  std::vector<Node> mNodes;
  std::unordered_map<Level, int32_t, LevelHash> mIndex; // a folder may hold thousands of folders
  std::vector<std::vector<int32_t>> mChildren;
  std::vector<int32_t> mFolderNodes;
};

// The list's order of presets: by group (as byte strings, the empty group first), then by name.
void sortPresetFiles(std::vector<PresetFile>& files, const PresetFolders& folders);

// Hashes of paths as byte strings, for telling whether two presets are the same file without
// making either path: for each folder, the hash of its path with the separator a name would take.
std::vector<uint64_t> presetFolderPathHashes(const PresetFolders& folders);
uint64_t presetFilePathHash(const std::vector<uint64_t>& folderHashes, const PresetFile& file);
uint64_t presetPathHash(std::string_view path);

} // namespace zarvo

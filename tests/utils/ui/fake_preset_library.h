// A preset library in memory that records what the strip and browser asked of it.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "utils/ui/PresetLibrary.h"

namespace zarvo::ui::test {

// Stands in for a preset library in tests. Factory presets take indices 0 to factoryCount()-1 and
// user presets follow them. Each getter returns a public field the test sets directly. Each action
// appends a line of text to calls instead of doing any work.
class FakePresetLibrary : public PresetLibrary
{
public:
  // Factory presets as "group/name" or "name", then user presets the same way.
  FakePresetLibrary(std::vector<std::string> factory = {}, std::vector<std::string> user = {})
    : factoryNames(std::move(factory))
    , userNames(std::move(user))
  {}

  int factoryCount() const override { return static_cast<int>(factoryNames.size()); }
  int userCount() const override { return static_cast<int>(userNames.size()); }
  int currentIndex() const override { return current; }
  // Both name and group come from splitting the full entry at its last slash. An index outside
  // both lists, such as the default current of -1, gives an empty full name, so name and group are
  // both empty.
  std::string currentName() const override { return split(fullName(current)).second; }
  std::string currentGroup() const override { return split(fullName(current)).first; }
  bool isEdited() const override { return edited; }
  bool canUndo() const override { return undoable; }
  bool canRedo() const override { return redoable; }
  bool navigationLocked() const override { return navLocked; }
  bool fileLoadLocked() const override { return loadLocked; }
  std::string userPresetFolder() const override { return userFolder; }
  std::string lastUsedFolder() const override { return lastFolder; }
  BrowseList browseEntries() const override
  {
    BrowseList out;
    // Numbering follows fullName, so entry i is a factory preset exactly when i < factoryCount().
    for (int i = 0; i < factoryCount() + userCount(); ++i)
    {
      const auto [group, name] = split(fullName(i));
      // folderOf adds any missing folder levels to out.folders as it runs, so entries that share a
      // group get the same folder index.
      out.entries.push_back({i, folderOf(out.folders, group), name, i < factoryCount()});
    }
    return out;
  }

  int unreadableFolders() const override { return folderFailures; }
  int unreadableFiles() const override { return fileFailures; }
  int tooDeepFolders() const override { return tooDeep; }

  void navigateTo(int index) override
  {
    calls.push_back("navigateTo " + std::to_string(index));
    // The index is stored without a range check; an out-of-range index later reads as an empty
    // name and group.
    current = index;
  }
  void undo() override { calls.push_back("undo"); }
  void redo() override { calls.push_back("redo"); }
  void saveToFile(const std::string& path) override { calls.push_back("save " + path); }
  void loadFromFile(const std::string& path) override { calls.push_back("load " + path); }
  void addFolder(const std::string& folder) override { calls.push_back("addFolder " + folder); }
  void openFolder() override { calls.push_back("openFolder"); }
  void refreshUserPresets() override
  {
    calls.push_back("refresh");
    // The call is logged first, so a test's hook can change the lists or state during a refresh
    // and still see refresh recorded.
    if (onRefresh)
      onRefresh();
  }

  // With factory {"a","b"} and user {"c"}, index 2 gives "c" and index 3 gives "".
  std::string fullName(int index) const
  {
    if (index >= 0 && index < factoryCount())
      return factoryNames[static_cast<size_t>(index)];
    if (index >= factoryCount() && index < factoryCount() + userCount())
      return userNames[static_cast<size_t>(index - factoryCount())];
    return {};
  }
  // The folder of a group in the list, its levels added as needed; -1 for no group.
  static int32_t folderOf(std::vector<BrowseFolder>& folders, const std::string& group)
  {
    int32_t folder = -1;
    size_t start = 0;
    // Walks the group one slash-separated level at a time, keyed by parent folder and level name,
    // so equal names under different parents become separate folders. For "x/y", "x" under -1
    // becomes folder 0, then "y" under 0 becomes folder 1, and 1 is returned. An empty group adds
    // nothing and returns -1. Empty segments, as in "a//b", are skipped.
    while (start <= group.size())
    {
      size_t slash = group.find('/', start);
      if (slash == std::string::npos)
        slash = group.size();
      if (slash > start)
      {
        const BrowseFolder level{folder, group.substr(start, slash - start)};
        const auto it = std::ranges::find(folders, level);
        // The index is taken before push_back; when the level is not found it equals
        // folders.size(), which is the index the pushed level takes.
        folder = static_cast<int32_t>(it - folders.begin());
        if (it == folders.end())
          folders.push_back(level);
      }
      // When no slash is left, slash equals group.size(), so start passes the end and the loop
      // stops.
      start = slash + 1;
    }
    return folder;
  }
  // The group is everything before the last "/".
  static std::pair<std::string, std::string> split(const std::string& full)
  {
    // "a/b/c" splits into group "a/b" and name "c"; a name without a slash has group "".
    const size_t slash = full.rfind('/');
    if (slash == std::string::npos)
      return {"", full};
    return {full.substr(0, slash), full.substr(slash + 1)};
  }

  std::vector<std::string> factoryNames;
  std::vector<std::string> userNames;
  int current = -1;
  bool edited = false;
  bool undoable = false;
  bool redoable = false;
  bool navLocked = false;
  bool loadLocked = false;
  std::string userFolder = "/tmp/presets";
  std::string lastFolder;
  int folderFailures = 0;
  int tooDeep = 0;
  int fileFailures = 0;
  // Called only when set.
  std::function<void()> onRefresh;
  // Actions in the order they were called, for example "navigateTo 3" or "save /x".
  std::vector<std::string> calls;
};

} // namespace zarvo::ui::test

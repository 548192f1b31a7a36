// The plug-in's preset manager as the shared preset strip and browser see it.
#pragma once

#include "product/patch/preset_manager.h"
#include "utils/ui/PresetLibrary.h"

namespace vemlor::ui {

// Main thread only. Holds the manager by reference; lives as long as the plug-in.
class PresetManagerLibrary final : public zarvo::ui::PresetLibrary
{
public:
  explicit PresetManagerLibrary(zarvo::PresetManager& manager)
    : mManager(manager)
  {}

  int factoryCount() const override { return mManager.factoryCount(); }
  // User presets are the list entries beyond the factory ones: 40 listed with 25 factory presets
  // gives 15.
  int userCount() const override { return mManager.listSize() - mManager.factoryCount(); }
  int currentIndex() const override { return mManager.currentIndex(); }
  std::string currentName() const override { return mManager.currentName(); }
  std::string currentGroup() const override { return mManager.currentGroup(); }
  // A preset counts as edited both while an edit is still pending and once it is modified.
  bool isEdited() const override { return mManager.editPending() || mManager.isModified(); }
  bool canUndo() const override { return mManager.canUndo(); }
  bool canRedo() const override { return mManager.canRedo(); }
  bool navigationLocked() const override { return mManager.stripStateQueryA(); }
  bool fileLoadLocked() const override { return mManager.stripStateQueryB(); }
  std::string userPresetFolder() const override { return mManager.userPresetDir(); }
  std::string lastUsedFolder() const override { return mManager.lastUsedDir(); }
  BrowseList browseEntries() const override;
  int unreadableFolders() const override { return mManager.scanSkippedFolders(); }
  // The code takes files as the skipped total minus the skipped folders: 7 skipped with 2 folders
  // gives 5 unreadable files.
  int unreadableFiles() const override { return mManager.scanSkipped() - mManager.scanSkippedFolders(); }
  int tooDeepFolders() const override { return mManager.scanTooDeep(); }

  void navigateTo(int index) override { mManager.navigateTo(index); }
  void undo() override { mManager.undo(); }
  void redo() override { mManager.redo(); }
  void saveToFile(const std::string& path) override { mManager.saveToFile(path); }
  void loadFromFile(const std::string& path) override { mManager.loadFromFile(path); }
  void addFolder(const std::string& folder) override { mManager.addFolder(folder); }
  void openFolder() override { mManager.openFolder(); }
  void refreshUserPresets() override { mManager.refreshUserPresets(); }

private:
  // Held by reference, so the manager must outlive this library; every member forwards to it and
  // holds no state of its own.
  zarvo::PresetManager& mManager;
};

} // namespace vemlor::ui

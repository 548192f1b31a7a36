/*
 * Copies the manager's browse list into the library's own list types, moving every folder and
 * entry name out of the local list instead of copying it.
 */
#include "product/ui/preset_manager_library.h"

namespace vemlor::ui {

zarvo::ui::PresetLibrary::BrowseList PresetManagerLibrary::browseEntries() const
{
  zarvo::PresetManager::BrowseList list = mManager.browseEntries();
  BrowseList out;
  out.folders.reserve(list.folders.size());
  for (zarvo::PresetManager::BrowseFolder& f : list.folders)
    out.folders.push_back({f.parent, std::move(f.name)});
  out.entries.reserve(list.entries.size());
  for (zarvo::PresetManager::BrowseEntry& e : list.entries)
    out.entries.push_back({e.listIndex, e.folder, std::move(e.name), e.factory});
  return out;
}

} // namespace vemlor::ui

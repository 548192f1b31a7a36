#include "product/ui/preset_manager_library.h"

namespace vemlor::ui {

std::vector<zarvo::ui::PresetLibrary::BrowseEntry> PresetManagerLibrary::browseEntries() const
{
  std::vector<BrowseEntry> out;
  for (const zarvo::PresetManager::BrowseEntry& e : mManager.browseEntries())
    out.push_back(BrowseEntry{e.listIndex, e.group, e.name, e.factory});
  return out;
}

} // namespace vemlor::ui

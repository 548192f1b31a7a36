// The preset manager as the strip and browser see it: list counts, browse entries, the edited flag
// and undo that stops at the protected entries.
#include <gtest/gtest.h>

#include <filesystem>

#include "product/patch/preset_library_cache.h"
#include "product/ui/preset_manager_library.h"
#include "tests/gfx_harness/editor_session.h"
#include "tests/product/patch/fake_plugin.h"
#include "tests/support/folder_chain.h"
#include "tests/support/temp_dir.h"
#include "utils/ui/PresetBrowserControl.h"

namespace vemlor::ui::test {
namespace {

// A folder deeper than the preset folders are read is still counted with the folders that could not
// be read, and the browser's notice says why, so the user does not look for a fault in it.
TEST(PresetManagerLibrary, BrowserSaysAFolderPastTheDepthBudgetIsTooDeep)
{
  zarvo::test::FakePlugin plugin(zarvo::test::FakePlugin::kOurId, 2);
  zarvo::test::TempDir dir;
  const zarvo::test::FolderChain chain(dir / "Presets", zarvo::kMaxPresetFolderDepth + 1, "d");
  ASSERT_TRUE(chain.write(1, "Near.fxp", "CcnK"));
  zarvo::PresetManager manager(plugin, "Vemlor", chain.folder(0), 8);
  PresetManagerLibrary library(manager);
  plugkit::gfx::test::EditorSession s;
  auto* browser = s.Attach<zarvo::ui::PresetBrowserControl>(library, plugkit::gfx::IVStyle());

  browser->open();
  EXPECT_EQ(library.unreadableFolders(), 1);
  EXPECT_EQ(library.userCount(), 1);
  EXPECT_EQ(browser->notice(), "1 folder could not be read (1 too deep)");
}

TEST(PresetManagerLibrary, ReadsTheManagersListAndHistory)
{
  zarvo::test::FakePlugin plugin(zarvo::test::FakePlugin::kOurId, 2);
  plugin.addPresetSlot("BASS/Deep", 1.0);
  plugin.addPresetSlot("Init", 2.0);
  zarvo::test::TempDir dir;
  zarvo::PresetManager manager(plugin, "Vemlor", dir.path().string(), 8);
  plugin.manager = &manager;
  plugin.installCallbacks();
  PresetManagerLibrary library(manager);

  EXPECT_EQ(library.factoryCount(), 2);
  EXPECT_EQ(library.userCount(), 0);
  EXPECT_EQ(library.browseEntries(),
            (zarvo::ui::PresetLibrary::BrowseList{{{-1, "BASS"}}, {{0, 0, "Deep", true}, {1, -1, "Init", true}}}));
  EXPECT_FALSE(library.canUndo());
  EXPECT_FALSE(library.isEdited());

  library.navigateTo(0);
  EXPECT_EQ(library.currentIndex(), 0);
  EXPECT_EQ(library.currentGroup(), "BASS");
  EXPECT_EQ(library.currentName(), "Deep");
  EXPECT_TRUE(library.canUndo());

  plugin.edit(5.0);
  EXPECT_TRUE(library.isEdited());
  manager.setUndoFloor(static_cast<int>(manager.undoStack().size()));
  EXPECT_TRUE(library.canUndo()); // the pending edit can still be undone
  library.undo();
  EXPECT_FALSE(library.canUndo()); // only protected entries are left
  EXPECT_TRUE(library.canRedo());

  EXPECT_FALSE(library.navigationLocked());
  manager.setStripStateQueries([] { return true; }, [] { return false; });
  EXPECT_TRUE(library.navigationLocked());
  EXPECT_FALSE(library.fileLoadLocked());
}

// What the manager's last reading of its folders left out reaches the browser, folders apart from files.
TEST(PresetManagerLibrary, CountsWhatTheFoldersReadingLeftOut)
{
  zarvo::test::FakePlugin plugin;
  zarvo::test::TempDir dir;
  zarvo::test::writeBytes(dir / "Bass" / "Sub.fxp", "CcnK");
  std::filesystem::create_symlink(dir / "missing.fxp", dir / "Lost.fxp");
  zarvo::PresetManager manager(plugin, "Vemlor", dir.path().string(), 8);
  PresetManagerLibrary library(manager);
  EXPECT_EQ(library.userCount(), 1);
  EXPECT_EQ(library.unreadableFolders(), 0);
  EXPECT_EQ(library.unreadableFiles(), 1);
}

} // namespace
} // namespace vemlor::ui::test

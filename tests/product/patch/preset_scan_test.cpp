// Reading preset folders: what cannot be read is left out and counted while the rest is listed, the
// walk's descriptors stay bounded at any depth, and instances share one walk of an unchanged library.
#include "product/patch/preset_library_cache.h"
#include "product/patch/preset_manager.h"

#include "tests/product/patch/fake_plugin.h"
#include "tests/support/address_sanitizer.h"
#include "tests/support/folder_chain.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#if VEMLOR_ASAN()
#include <sanitizer/allocator_interface.h>
#endif
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace zarvo {
namespace {

namespace fs = std::filesystem;
using test::FakePlugin;
using test::FolderChain;

std::vector<std::string> groupsAndNames(const std::vector<PresetFile>& presets, const PresetFolders& folders)
{
  std::vector<std::string> out;
  for (const PresetFile& p : presets)
    out.push_back(presetFolderGroup(folders, p.folder) + "|" + p.name);
  return out;
}

// The lowest descriptor number a new open would get.
int lowestFreeDescriptor()
{
  const int fd = ::dup(0);
  ::close(fd);
  return fd;
}

// Restores the descriptor limit the test lowered.
class DescriptorLimit
{
public:
  DescriptorLimit() { ::getrlimit(RLIMIT_NOFILE, &mSaved); }
  ~DescriptorLimit() { restore(); }
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;

  // No descriptor beyond `spare` more than are open now can be opened.
  void lowerTo(int spare)
  {
    rlimit low = mSaved;
    low.rlim_cur = static_cast<rlim_t>(lowestFreeDescriptor() + spare);
    ::setrlimit(RLIMIT_NOFILE, &low);
  }
  void restore() { ::setrlimit(RLIMIT_NOFILE, &mSaved); }

private:
  rlimit mSaved{};
};

// Folders changed an hour ago: a library the user built earlier, not one being written now.
void ageFolders(const fs::path& root)
{
  const auto earlier = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
    if (e.is_directory())
      fs::last_write_time(e.path(), earlier);
  fs::last_write_time(root, earlier);
}

struct FailureCase
{
  const char* what;
  // Acts on each folder just before the walk opens it.
  std::function<void(const fs::path& failing, const std::string& opening, DescriptorLimit&)> beforeOpen;
  bool failingListed; // whether the preset in the failing folder is still listed
  bool reusable;      // whether the next instance may take the walk as it is
};

class PresetScanFailure : public ::testing::TestWithParam<FailureCase>
{};

TEST_P(PresetScanFailure, IsSkippedAndCountedWhileTheRestIsListed)
{
  test::TempDir dir;
  const fs::path root = dir / "Presets";
  for (const char* group : {"A", "B", "C"})
    test::writeBytes(root / group / (std::string(group) + ".fxp"), "CcnK");
  test::writeBytes(root / "Top.fxp", "CcnK");
  fs::create_directory_symlink(dir / "nowhere", root / "Gone");
  ageFolders(root);

  DescriptorLimit limit;
  PresetFolderWalkOptions options;
  options.beforeOpen = [&](const std::string& folder) { GetParam().beforeOpen(root / "B", folder, limit); };
  const PresetFolderScan scan = walkPresetFolder({root.string(), "", false}, options);
  limit.restore();

  std::vector<std::string> expected = {"|Top", "A|A", "B|B", "C|C"};
  if (!GetParam().failingListed)
    std::erase(expected, "B|B");
  EXPECT_EQ(groupsAndNames(scan.presets, scan.folders), expected);
  // The link that leads nowhere, and the failing folder when there is one.
  EXPECT_EQ(scan.skipped, GetParam().failingListed ? 1 : 2);
  EXPECT_EQ(scan.skippedFolders, GetParam().failingListed ? 0 : 1);
  EXPECT_EQ(scan.reusable, GetParam().reusable);
}

INSTANTIATE_TEST_SUITE_P(
  Kinds, PresetScanFailure,
  ::testing::Values(FailureCase{"NothingElseFails", [](const fs::path&, const std::string&, DescriptorLimit&) {}, true,
                                true},
                    FailureCase{"FolderRemovedMidWalk",
                                [](const fs::path& failing, const std::string& opening, DescriptorLimit&) {
                                  if (opening == failing.string())
                                    fs::remove_all(failing);
                                },
                                false, true},
                    FailureCase{"NoDescriptorLeft",
                                [](const fs::path& failing, const std::string& opening, DescriptorLimit& limit) {
                                  if (opening == failing.string())
                                    limit.lowerTo(0);
                                  else
                                    limit.restore();
                                },
                                false, false}),
  [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.what); });

// The walk climbs back through "..": a folder moved away while it was read leads elsewhere, so the
// walk finds the folder above by its path again and still reads the rest of it.
TEST(PresetScan, FolderMovedWhileReadLeavesTheRestOfItsParentListed)
{
  test::TempDir dir;
  const fs::path root = dir / "Presets";
  for (const char* group : {"X", "Y"})
    test::writeBytes(root / "A" / group / "deep" / (std::string(group) + ".fxp"), "CcnK");
  std::string moved;
  PresetFolderWalkOptions options;
  options.beforeOpen = [&](const std::string& folder) {
    const fs::path opening(folder);
    // The first of A's folders to be read moves out of A just as the walk goes below it.
    if (moved.empty() && opening.filename() == "deep")
    {
      moved = opening.parent_path().filename().string();
      fs::rename(opening.parent_path(), root / "moved");
    }
  };
  const PresetFolderScan scan = walkPresetFolder({root.string(), "", false}, options);
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(groupsAndNames(scan.presets, scan.folders), (std::vector<std::string>{"A/X/deep|X", "A/Y/deep|Y"}));
  EXPECT_EQ(scan.skipped, 0);
}

TEST(PresetScan, ManagerListsTheRestAndKeepsTheCountOfWhatItSkipped)
{
  test::TempDir dir;
  const fs::path user = dir / "Presets";
  test::writeBytes(user / "Init.fxp", "CcnK");
  test::writeBytes(user / "Bass" / "Sub.fxp", "CcnK");
  fs::create_symlink(dir / "missing.fxp", user / "Lost.fxp");
  FakePlugin plugin;
  PresetManager pm(plugin, "Vemlor", user.string(), 100);
  EXPECT_EQ(groupsAndNames(pm.userPresets(), pm.folders()), (std::vector<std::string>{"|Init", "Bass|Sub"}));
  EXPECT_EQ(pm.scanSkipped(), 1);

  fs::remove(user / "Lost.fxp");
  pm.refreshUserPresets();
  EXPECT_EQ(pm.scanSkipped(), 0);
  EXPECT_EQ(pm.listSize(), 2);
}

// 1,100 nested folders with our presets at the middle and the bottom, walked with four spare
// descriptors; a walk holding one descriptor per level ran out a thousand levels short.
TEST(PresetScan, DeepTreeIsWalkedWithFewDescriptors)
{
  constexpr int kDepth = 1100;
  test::TempDir dir;
  const fs::path root = dir / "Deep";
  FakePlugin plugin;
  fs::path folder = root;
  std::vector<fs::path> levels;
  fs::create_directory(root);
  for (int level = 0; level < kDepth; ++level)
  {
    folder /= "d";
    levels.push_back(folder);
    fs::create_directory(folder);
  }
  ASSERT_TRUE(plugin.SavePresetAsFXP((levels[kDepth / 2] / "Middle.fxp").c_str()));
  ASSERT_TRUE(plugin.SavePresetAsFXP((folder / "Bottom.fxp").c_str()));

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0)
  {
    DescriptorLimit limit;
    limit.lowerTo(4);
    PresetManager pm(plugin, "Vemlor", "", 100);
    const int added = pm.addFolder(root.string()); // our files only: each one is opened to check
    ::_exit(added == 2 && pm.scanSkipped() == 0 ? 0 : 10 + std::min(added, 9) + 20 * std::min(pm.scanSkipped(), 9));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10 + presets found + 20 x skipped";

  // Removed bottom up: removing it recursively would itself need a descriptor per level.
  fs::remove(levels[kDepth / 2] / "Middle.fxp");
  fs::remove(folder / "Bottom.fxp");
  for (auto it = levels.rbegin(); it != levels.rend(); ++it)
    ::rmdir(it->c_str());
}

// 700 folders, each name 14 or 15 bytes long: the deepest paths pass twice the system's path limit. Every
// preset is listed, from the user preset folder and from an added folder (where each file is opened
// to check it), and the deepest one loads.
TEST(PresetScan, TreeDeeperThanThePathLimitListsAndLoadsEveryPreset)
{
  constexpr int kDepth = 700;
  constexpr int kLevels[] = {0, 100, 300, 340, 341, 500, 699, 700};
  test::TempDir dir;
  const fs::path root = dir / "Lib";
  const FolderChain chain(root, kDepth, "folder_level");
  ASSERT_GT(chain.folder(kDepth).size(), 2u * PATH_MAX);

  FakePlugin plugin;
  std::vector<std::string> presets; // the preset of each level holds the level as its sound
  for (int level : kLevels)
  {
    plugin.GetParam(0)->Set(static_cast<double>(level));
    const fs::path shortPath = dir / "preset.fxp";
    ASSERT_TRUE(plugin.SavePresetAsFXP(shortPath.c_str()));
    ASSERT_TRUE(chain.write(level, "At" + std::to_string(level) + ".fxp", test::readBytes(shortPath)));
    presets.push_back(chain.group(level, "Lib") + "|At" + std::to_string(level));
  }
  fs::remove(dir / "preset.fxp");
  plugin.GetParam(0)->Set(-1.0);

  PresetManager asUserFolder(plugin, "Vemlor", root.string(), 100);
  EXPECT_EQ(asUserFolder.scanSkipped(), 0);
  ASSERT_EQ(asUserFolder.userPresets().size(), std::size(kLevels));

  PresetManager pm(plugin, "Vemlor", "", 100);
  plugin.manager = &pm;
  EXPECT_EQ(pm.addFolder(root.string()), static_cast<int>(std::size(kLevels)));
  EXPECT_EQ(pm.scanSkipped(), 0);
  std::vector<std::string> listed = groupsAndNames(pm.userPresets(), pm.folders());
  std::ranges::sort(listed);
  std::ranges::sort(presets);
  EXPECT_EQ(listed, presets);

  const auto deepest = std::ranges::find(pm.userPresets(), "At700", &PresetManager::UserPreset::name);
  ASSERT_NE(deepest, pm.userPresets().end());
  EXPECT_EQ(pm.presetPath(*deepest), chain.folder(kDepth) + "/At700.fxp");
  const int index = pm.factoryCount() + static_cast<int>(deepest - pm.userPresets().begin());
  bool failed = false;
  pm.setFileFailureReport([&](plugkit::EFileResult) { failed = true; });
  EXPECT_TRUE(pm.applyIdx(index));
  EXPECT_FALSE(failed);
  EXPECT_EQ(plugin.sound(), 700.0);
  EXPECT_EQ(pm.resolveIdentity(pm.identityForListIndex(index)), index);
}

struct DepthBudgetCase
{
  const char* what;
  int maxDepth;
  int listedLevels; // levels 0 .. listedLevels - 1 are listed
  int skippedFolders;
};

class PresetScanDepthBudget : public ::testing::TestWithParam<DepthBudgetCase>
{};

// A chain of six folders under the source folder with a preset at every level: the folders past the
// budget are one unreadable folder (nothing below it is opened), everything above it is listed.
TEST_P(PresetScanDepthBudget, FoldersPastItCountAsUnreadableAndTheRestIsListed)
{
  constexpr int kDepth = 6;
  test::TempDir dir;
  const FolderChain chain(dir / "Lib", kDepth, "d");
  for (int level = 0; level <= kDepth; ++level)
    ASSERT_TRUE(chain.write(level, "At" + std::to_string(level) + ".fxp", "CcnK"));
  std::vector<std::string> opened;
  PresetFolderWalkOptions options;
  options.maxDepth = GetParam().maxDepth;
  options.beforeOpen = [&](const std::string& folder) { opened.push_back(folder); };
  const PresetFolderScan scan = walkPresetFolder({(dir / "Lib").string(), "Lib", false}, options);

  std::vector<std::string> expected;
  for (int level = 0; level < GetParam().listedLevels; ++level)
    expected.push_back(chain.group(level, "Lib") + "|At" + std::to_string(level));
  EXPECT_EQ(groupsAndNames(scan.presets, scan.folders), expected);
  EXPECT_EQ(opened.size(), static_cast<size_t>(GetParam().listedLevels));
  EXPECT_EQ(scan.skipped, GetParam().skippedFolders);
  EXPECT_EQ(scan.skippedFolders, GetParam().skippedFolders);
  EXPECT_EQ(scan.tooDeep, GetParam().skippedFolders);
  EXPECT_EQ(scan.folders.size(), static_cast<size_t>(GetParam().listedLevels));
}

INSTANTIATE_TEST_SUITE_P(
  Budgets, PresetScanDepthBudget,
  ::testing::Values(DepthBudgetCase{"SourceFolderOnly", 0, 1, 1}, DepthBudgetCase{"PartWayDown", 3, 4, 1},
                    DepthBudgetCase{"OneShort", 5, 6, 1}, DepthBudgetCase{"ExactlyTheChain", 6, 7, 0},
                    DepthBudgetCase{"Beyond", 100, 7, 0}),
  [](const ::testing::TestParamInfo<DepthBudgetCase>& info) { return std::string(info.param.what); });

// The budget the manager walks with: a preset at the deepest level it reads is listed and loads, the
// folder below it is counted unreadable.
TEST(PresetScan, ManagerReadsDownToTheDepthBudget)
{
  constexpr int kDepth = kMaxPresetFolderDepth + 1;
  test::TempDir dir;
  const FolderChain chain(dir / "Lib", kDepth, "d");
  FakePlugin plugin;
  plugin.GetParam(0)->Set(42.0);
  const fs::path shortPath = dir / "preset.fxp";
  ASSERT_TRUE(plugin.SavePresetAsFXP(shortPath.c_str()));
  ASSERT_TRUE(chain.write(kDepth - 1, "Last.fxp", test::readBytes(shortPath)));
  ASSERT_TRUE(chain.write(kDepth, "Past.fxp", test::readBytes(shortPath)));
  plugin.GetParam(0)->Set(-1.0);

  PresetManager pm(plugin, "Vemlor", chain.folder(0), 100);
  plugin.manager = &pm;
  EXPECT_EQ(groupsAndNames(pm.userPresets(), pm.folders()),
            (std::vector<std::string>{chain.group(kDepth - 1, "") + "|Last"}));
  EXPECT_EQ(pm.scanSkipped(), 1);
  EXPECT_EQ(pm.scanSkippedFolders(), 1);
  EXPECT_EQ(pm.scanTooDeep(), 1); // and why: the browser tells it apart from a folder that failed
  ASSERT_EQ(pm.userPresets().size(), 1u);
  EXPECT_EQ(pm.presetPath(pm.userPresets().front()), chain.folder(kDepth - 1) + "/Last.fxp");
  EXPECT_TRUE(pm.applyIdx(pm.factoryCount()));
  EXPECT_EQ(plugin.sound(), 42.0);
}

// Heap bytes in use by the process. The sanitizer's allocator keeps a count of its own: glibc's
// figures do not see its heap.
size_t heapInUse()
{
#if VEMLOR_ASAN()
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = ::mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

// 400 folders, each inside the one before, with names of 254 to 256 bytes and a preset in every
// one: the deepest path is about 100 kB. What the list keeps (the shared walk, the instance's list,
// the browser's entries) grows with the bytes of the names, not with each preset's depth times them
// (a path and a group per preset would be some 100 MB here).
TEST(PresetScan, LongNamedChainKeepsItsNamesNotAPathPerPreset)
{
  constexpr int kDepth = 400;
  test::TempDir dir;
  const FolderChain chain(dir / "Lib", kDepth, std::string(252, 'n'));
  size_t nameBytes = 0;
  for (int level = 0; level <= kDepth; ++level)
  {
    const std::string file = "Preset " + std::to_string(level) + ".fxp";
    ASSERT_TRUE(chain.write(level, file, "CcnK"));
    nameBytes += file.size() + (level > 0 ? chain.group(level, "").size() - chain.group(level - 1, "").size() : 0);
  }
  ASSERT_GT(nameBytes, 100'000u);
  chain.age();

  FakePlugin plugin;
  PresetLibraryCache::instance().clear();
  const size_t before = heapInUse();
  {
    const PresetManager pm(plugin, "Vemlor", chain.folder(0), 100);
    const auto browsed = pm.browseEntries();
    const size_t held = heapInUse() - before;
    EXPECT_EQ(pm.userPresets().size(), static_cast<size_t>(kDepth + 1));
    EXPECT_LT(held, 16 * nameBytes) << "bytes of names " << nameBytes;
    // Every name is kept once, so a measure that sees less than their bytes does not see this heap.
    EXPECT_GE(held, nameBytes) << "bytes of names " << nameBytes;
  }
  PresetLibraryCache::instance().clear();
}

struct DeepChangeCase
{
  const char* what;
  std::function<bool(const FolderChain&)> change;
  std::vector<std::string> listedAfter; // names
};

class PresetScanDeepChange : public ::testing::TestWithParam<DeepChangeCase>
{};

// 700 folders whose deepest paths pass twice the system's path limit: an unchanged chain is not walked
// again by the next instance, a change at the bottom of it is.
TEST_P(PresetScanDeepChange, IsNoticedByTheNextInstance)
{
  constexpr int kDepth = 700;
  test::TempDir dir;
  const FolderChain chain(dir / "Lib", kDepth, "folder_level");
  ASSERT_GT(chain.folder(kDepth).size(), 2u * PATH_MAX);
  ASSERT_TRUE(chain.write(kDepth, "Bottom.fxp", "CcnK"));
  ASSERT_TRUE(chain.write(kDepth / 2, "Middle.fxp", "CcnK"));
  chain.age();

  FakePlugin plugin;
  const auto names = [](const PresetManager& pm) {
    std::vector<std::string> out;
    for (const PresetManager::UserPreset& p : pm.userPresets())
      out.push_back(p.name);
    std::ranges::sort(out);
    return out;
  };
  const PresetManager first(plugin, "Vemlor", chain.folder(0), 100);
  EXPECT_EQ(names(first), (std::vector<std::string>{"Bottom", "Middle"}));
  const int64_t walked = PresetLibraryCache::instance().walks();
  const PresetManager second(plugin, "Vemlor", chain.folder(0), 100);
  EXPECT_EQ(PresetLibraryCache::instance().walks(), walked);
  EXPECT_EQ(names(second), names(first));

  ASSERT_TRUE(GetParam().change(chain));
  const PresetManager third(plugin, "Vemlor", chain.folder(0), 100);
  EXPECT_EQ(PresetLibraryCache::instance().walks(), walked + 1);
  EXPECT_EQ(names(third), GetParam().listedAfter);
}

INSTANTIATE_TEST_SUITE_P(
  Changes, PresetScanDeepChange,
  ::testing::Values(DeepChangeCase{"PresetAddedAtTheBottom",
                                   [](const FolderChain& chain) { return chain.write(700, "Added.fxp", "CcnK"); },
                                   {"Added", "Bottom", "Middle"}},
                    // The folder's time stamps are set back to those of the rest: only which folder it is tells.
                    DeepChangeCase{"BottomFolderReplacedWithOldTimes",
                                   [](const FolderChain& chain) {
                                     const bool replaced = chain.replace(700);
                                     chain.age();
                                     return replaced;
                                   },
                                   {"Middle"}}),
  [](const ::testing::TestParamInfo<DeepChangeCase>& info) { return std::string(info.param.what); });

class SharedLibrary : public ::testing::Test
{
protected:
  void SetUp() override
  {
    test::writeBytes(user / "Init.fxp", "CcnK");
    test::writeBytes(user / "Bass" / "Sub.fxp", "CcnK");
    test::writeBytes(user / "Lead" / "Saw.fxp", "CcnK");
    ageFolders(user);
  }

  int64_t walks() const { return PresetLibraryCache::instance().walks(); }

  test::TempDir dir;
  fs::path user = dir / "Presets";
  FakePlugin plugin;
};

TEST_F(SharedLibrary, InstancesShareOneWalkUntilAFolderChanges)
{
  const int64_t before = walks();
  PresetManager first(plugin, "Vemlor", user.string(), 100);
  PresetManager second(plugin, "Vemlor", user.string(), 100);
  EXPECT_EQ(walks(), before + 1);
  EXPECT_EQ(second.userPresets(), first.userPresets());
  EXPECT_EQ(second.listSize(), 3);

  // A preset saved into a group folder changes that folder: the next instance reads the library.
  test::writeBytes(user / "Bass" / "Deep.fxp", "CcnK");
  PresetManager third(plugin, "Vemlor", user.string(), 100);
  EXPECT_EQ(walks(), before + 2);
  EXPECT_EQ(groupsAndNames(third.userPresets(), third.folders()),
            (std::vector<std::string>{"|Init", "Bass|Deep", "Bass|Sub", "Lead|Saw"}));

  // A group folder removed changes the folder above it.
  ageFolders(user);
  PresetManager fourth(plugin, "Vemlor", user.string(), 100);
  const int64_t settled = walks();
  fs::remove_all(user / "Lead");
  PresetManager fifth(plugin, "Vemlor", user.string(), 100);
  EXPECT_EQ(walks(), settled + 1);
  EXPECT_EQ(groupsAndNames(fifth.userPresets(), fifth.folders()),
            (std::vector<std::string>{"|Init", "Bass|Deep", "Bass|Sub"}));
}

TEST_F(SharedLibrary, BrowserOpeningReadsTheFoldersAgain)
{
  PresetManager pm(plugin, "Vemlor", user.string(), 100);
  const int64_t before = walks();
  pm.refreshUserPresets();
  EXPECT_EQ(walks(), before + 1);
}

TEST_F(SharedLibrary, FolderChangedJustBeforeTheWalkIsReadAgain)
{
  // Written now: a change in the same tick of a coarse clock would keep the folder's time stamp.
  test::writeBytes(user / "Fresh.fxp", "CcnK");
  PresetManager first(plugin, "Vemlor", user.string(), 100);
  const int64_t before = walks();
  PresetManager second(plugin, "Vemlor", user.string(), 100);
  EXPECT_EQ(walks(), before + 1);
  EXPECT_EQ(second.listSize(), 4);
}

} // namespace
} // namespace zarvo

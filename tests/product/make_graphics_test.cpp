// The graphics context the plug-in's editor is made with: the product's ids, and resources the
// bundle lacks found in the shared folder's "Vemlor" sub-folder under the user's music folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "IGfx/IGfx.h"
#include "IGfx/IGfxEditorDelegate.h"
#include "product/VemlorConfig.h"
#include "tests/product/plugin_fixture.h"
#include "tests/support/temp_dir.h"

namespace vemlor::plugintest {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the scope.
class ScopedEnv
{
public:
  ScopedEnv(const char* name, const std::string& value)
    : mName(name)
  {
    if (const char* old = std::getenv(name))
      mOld = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv()
  {
    if (mOld)
      ::setenv(mName, mOld->c_str(), 1);
    else
      ::unsetenv(mName);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* mName;
  std::optional<std::string> mOld;
};

TEST(MakeGraphics, SetsTheProductsIdsAndSharedResourceFolder)
{
  PluginInstance plug;
  const std::unique_ptr<plugkit::gfx::IGfx> g = plugkit::gfx::MakeGraphics(*plug, 940, 200, 60, 1.f);
  ASSERT_TRUE(g);
  EXPECT_STREQ(g->GetBundleID(), zarvo::kVemlorConfig.bundleId);
  EXPECT_STREQ(g->GetAppGroupID(), zarvo::kVemlorConfig.appGroupId);
  EXPECT_STRNE(g->GetBundleID(), "");
  EXPECT_STREQ(g->GetSharedResourcesSubPath(), "Vemlor");

  // An image the bundle does not carry, only in <Music>/Vemlor/Resources.
  zarvo::test::TempDir dir;
  const fs::path music = dir / "Music";
  zarvo::test::writeBytes(dir / "config" / "user-dirs.dirs", "XDG_MUSIC_DIR=\"" + music.string() + "\"\n");
  zarvo::test::writeBytes(music / "Vemlor" / "Resources" / "only-shared.png", "png");
  const ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
  TextString found;
  int sourceScale = 0;
  EXPECT_EQ(g->SearchImageResource("only-shared.png", "png", found, 1, sourceScale),
            plugkit::gfx::EResourceLocation::AbsolutePath);
  EXPECT_EQ(fs::path(found.Get()), music / "Vemlor" / "Resources" / "only-shared.png");
}

} // namespace
} // namespace vemlor::plugintest

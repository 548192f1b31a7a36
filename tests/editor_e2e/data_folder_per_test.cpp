// Each test of an end-to-end program gets a data folder of its own ($XDG_DATA_HOME), shared only by
// the instances that test makes: a scale, a layout or a preset one test saves never reaches the next,
// whichever way the tests are run (one process, or one each).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace vemlor::e2e {
namespace {

class DataFolderPerTest : public ::testing::EmptyTestEventListener
{
  // Called before the test's fixture is made, whose instances read the folder when they are created.
  void OnTestStart(const ::testing::TestInfo&) override
  {
    saved.reset();
    if (const char* old = std::getenv("XDG_DATA_HOME"))
      saved = old;
    std::string pattern = (std::filesystem::temp_directory_path() / "vemlor-e2e-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
    {
      folder.clear();
      ADD_FAILURE() << "no data folder of the test's own could be made";
      return;
    }
    folder = pattern;
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
  }

  // Called once the fixture and its instances are gone.
  void OnTestEnd(const ::testing::TestInfo&) override
  {
    if (folder.empty())
      return;
    if (saved)
      setenv("XDG_DATA_HOME", saved->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    folder.clear();
  }

  std::optional<std::string> saved;
  std::filesystem::path folder;
};

[[maybe_unused]] const bool kDataFolderPerTest =
  (::testing::UnitTest::GetInstance()->listeners().Append(new DataFolderPerTest), true);

} // namespace
} // namespace vemlor::e2e

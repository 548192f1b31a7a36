// The about box's links in the real window: a click on a link's text hands the desktop's opener the
// address that link names, and a click beside the text in the same row opens nothing. The opener is a
// stand-in the test writes first on PATH, which notes its arguments in a file.

// The product's header before X11's, whose macros clash with its names.
#include "product/ui/about_box.h"

#include "tests/editor_e2e/e2e_fixture.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vemlor::e2e {
namespace {

// Seven centred rows of 19.2 (text size 16) over the 200 px band: the maker's link is the first, the
// framework's the sixth. The texts are centred on x = 470 and at least 120 px wide.
constexpr float kRowTop = 32.8f, kRowHeight = 19.2f;
constexpr float rowMiddle(int row) { return kRowTop + kRowHeight * (static_cast<float>(row) + 0.5f); }

class FakeOpener
{
public:
  FakeOpener()
  {
    dir = x11test::MakeTempDir("about_links");
    log = dir + "/opened";
    const std::string script = dir + "/xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << log << "'\n";
    EXPECT_EQ(chmod(script.c_str(), 0755), 0);
    savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir + ":" + savedPath).c_str(), 1);
  }
  ~FakeOpener()
  {
    setenv("PATH", savedPath.c_str(), 1);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  // Every argument the opener was started with so far, a line each.
  std::string opened() const
  {
    std::ifstream in(log);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void forget() const { std::filesystem::remove(log); }

  std::string dir, log, savedPath;
};

class AboutLinksE2E : public EditorE2E
{
protected:
  // Shows the about box unless it is showing: it covers the tab labels.
  void showAboutBox()
  {
    const Rect tab = tabButton(2);
    const auto covered = [&] {
      return !s.capture(tab.l, tab.t, tab.r, tab.b).contains(tab.l, tab.t, tab.r, tab.b, kAccent);
    };
    if (covered())
      return;
    ASSERT_TRUE(click(kAboutButton));
    ASSERT_TRUE(s.pumpUntil(covered)) << "the about box covers the tabs";
    s.settle();
  }
};

TEST_F(AboutLinksE2E, AClickOnALinksTextOpensItsAddress)
{
  FakeOpener opener;
  struct Case
  {
    const char* name;
    int row;
    const char* address;
  };
  const Case cases[] = {
    {"the maker's domain", 0, ui::AboutBox::kMakerURL},
    {"built with plugkit", 5, ui::AboutBox::kFrameworkURL},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    opener.forget();
    showAboutBox();
    // Beside the text, in the link's own row: nothing opens (the box closes, as on any click in it).
    ASSERT_TRUE(s.input().click(300.f, rowMiddle(c.row)));
    s.settle();
    showAboutBox();
    ASSERT_TRUE(s.input().click(470.f, rowMiddle(c.row)));
    EXPECT_TRUE(s.pumpUntil([&] { return !opener.opened().empty(); })) << "the opener never ran";
    s.settle();
    EXPECT_EQ(opener.opened(), std::string(c.address) + "\n");
  }
}

} // namespace
} // namespace vemlor::e2e

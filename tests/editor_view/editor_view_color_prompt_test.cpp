// The colour prompt of the open editor through the external chooser: the chooser starts at the
// current colour, the pick arrives on the main thread through the run loop, a cancel reports nothing.
#include "tests/editor_view/view_session.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace vemlor::viewtest {
namespace {

using plugkit::gfx::IColor;

// The fake chooser directory is put first on PATH, and the FIFO and args paths are exported to it,
// so the test decides when the chooser answers and what it says, and can read back what it was
// asked.
class EditorViewColorPrompt : public ::testing::Test
{
protected:
  void SetUp() override
  {
    REQUIRE_X_DISPLAY();
    dir = x11test::MakeTempDir("editor_color_prompt");
    fifo = dir + "/answer";
    // mkfifo fails if the path already exists, so it relies on the fresh temporary directory made
    // just above.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (std::string(VEMLOR_FAKE_BIN) + ":" + savedPath).c_str(), 1);
    setenv("VEMLOR_FAKE_CHOOSER_FIFO", fifo.c_str(), 1);
    setenv("VEMLOR_FAKE_CHOOSER_ARGS", (dir + "/args").c_str(), 1);
    ASSERT_TRUE(s.open());
    ASSERT_TRUE(s.waitForFirstFrame());
  }

  void TearDown() override
  {
    if (!savedPath.empty())
      setenv("PATH", savedPath.c_str(), 1);
  }

  bool prompt()
  {
    // Alpha 255 with RGB 16, 32, 48, which is why the chooser's recorded argument is
    // --color=#102030.
    IColor color(255, 16, 32, 48);
    const std::thread::id main = std::this_thread::get_id();
    return s.ui()->PromptForColor(color, "Choose a color", [this, main](const IColor& c) {
      picked = c;
      // Recording the calling thread lets the test check that the pick is delivered on the main
      // thread and not on another.
      onMainThread = std::this_thread::get_id() == main;
    });
  }

  bool reply(const std::string& line)
  {
    // Pumps the editor while the write waits for the chooser to open the FIFO, so its run loop
    // keeps running in the meantime.
    return x11test::WriteWhenRead(fifo, line, [&](const auto& done) { return s.pumpUntil(done); });
  }

  std::string recordedArgs()
  {
    std::ifstream in(dir + "/args");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  ViewSession s;
  std::string dir, fifo, savedPath;
  std::optional<IColor> picked;
  bool onMainThread = false;
};

TEST_F(EditorViewColorPrompt, PickArrivesOnTheMainThreadWhileTheEditorKeepsDrawing)
{
  ASSERT_TRUE(prompt());
  EXPECT_FALSE(prompt()) << "one chooser at a time";
  // Clearing the knob's dirty flag means any new frame is drawn with the chooser still open.
  s.plug->Knob()->SetDirty(false);
  const int frames = s.ui()->NFramesDrawn();
  ASSERT_TRUE(s.pumpUntil([&] { return s.ui()->NFramesDrawn() > frames; }));
  EXPECT_FALSE(picked);

  ASSERT_TRUE(reply("rgb(200,100,50)"));
  ASSERT_TRUE(s.pumpUntil([&] { return picked.has_value(); }));
  // The reply rgb(200,100,50) comes back fully opaque, with alpha 255 and those three channels.
  EXPECT_EQ(*picked, IColor(255, 200, 100, 50));
  EXPECT_TRUE(onMainThread);
  EXPECT_EQ(recordedArgs(), "--color-selection\n--title=Choose a color\n--color=#102030\n");
}

TEST_F(EditorViewColorPrompt, CancelOrAnUnreadableAnswerReportsNothing)
{
  for (const char* line : {"cancel", "not a colour"})
  {
    // Retried until it is accepted, because the chooser that the previous round cancelled may not
    // have been released yet.
    ASSERT_TRUE(s.pumpUntil([&] { return prompt(); })) << line; // once the previous chooser has ended
    ASSERT_TRUE(reply(line)) << line;
    // The chooser is free again once the answer has been handled.
    ASSERT_TRUE(s.pumpUntil([&] {
      IColor c;
      // A prompt with no callback works as a probe: it succeeds only once the chooser is free, and
      // it opens a chooser of its own.
      return s.ui()->PromptForColor(c, "", nullptr);
    }))
      << line;
    EXPECT_FALSE(picked) << line;
    // Cancels the chooser that the probe opened, so the next round's prompt can start.
    ASSERT_TRUE(reply("cancel"));
  }
}

} // namespace
} // namespace vemlor::viewtest

// File prompts of the open editor through the external chooser: the answer arrives on the main
// thread through the run loop while the editor keeps drawing, split into the chosen file and its
// folder; a cancel or a missing chooser completes the prompt empty, and only a missing one, for
// colours too, is told through the platform notice. A chooser that prints without end is ended
// while the editor draws on, a path counts only from a chooser that exits with status 0, a folder on
// PATH hides no chooser, and closing the editor reaps one. All of it in host loops of each habit,
// where a press opens a prompt too.
#include "tests/editor_view/view_session.h"

#include "IGfx/Platforms/X11/ChooserColor.h"

#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vemlor::viewtest {
namespace {

using ::TextString;
using plugkit::gfx::EFileAction;

struct Answer
{
  std::string fileName, path;
  bool onMainThread = false;
};

// Every prompt test runs in a host loop of each habit (see RunLoopHabit).
class EditorViewPrompt : public ::testing::TestWithParam<testhost::RunLoopHabit>
{
protected:
  void SetUp() override
  {
    REQUIRE_X_DISPLAY();
    dir = x11test::MakeTempDir("editor_prompt");
    fifo = dir + "/answer";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("VEMLOR_FAKE_CHOOSER_FIFO", fifo.c_str(), 1);
    setenv("VEMLOR_FAKE_CHOOSER_ARGS", (dir + "/args").c_str(), 1);
    s.host.runLoop().habit = habit;
    ASSERT_TRUE(s.open());
    ASSERT_TRUE(s.waitForFirstFrame());
  }

  void TearDown() override
  {
    if (!savedPath.empty())
      setenv("PATH", savedPath.c_str(), 1);
    // Nothing was added to or taken from the host's tables while it called a descriptor handler.
    EXPECT_EQ(s.host.runLoop().changesWhileWalking(), std::vector<std::string>{});
  }

  void prompt(const char* pathList)
  {
    setenv("PATH", pathList, 1);
    TextString fileName("preset.fxp"), path(dir.c_str());
    const std::thread::id main = std::this_thread::get_id();
    s.ui()->PromptForFile(fileName, path, EFileAction::Save, "fxp",
                          [this, main](const TextString& f, const TextString& p) {
                            answer = Answer{f.Get(), p.Get(), std::this_thread::get_id() == main};
                          });
    // The caller's own strings say nothing until the answer comes.
    EXPECT_STREQ(fileName.Get(), "");
  }

  bool reply(const std::string& line)
  {
    return x11test::WriteWhenRead(fifo, line, [&](const auto& done) { return s.pumpUntil(done); });
  }

  std::vector<std::string> notices; // what the platform told; outlives the editor that tells it
  testhost::RunLoopHabit habit = GetParam();
  ViewSession s;
  std::string dir, fifo, savedPath;
  std::optional<Answer> answer;
};

TEST_P(EditorViewPrompt, ChosenFileArrivesOnTheMainThreadWhileTheEditorKeepsDrawing)
{
  prompt((std::string(VEMLOR_FAKE_BIN) + ":" + savedPath).c_str());
  // The chooser is open: the editor still draws what changes.
  s.plug->Knob()->SetDirty(false);
  const int frames = s.ui()->NFramesDrawn();
  ASSERT_TRUE(s.pumpUntil([&] { return s.ui()->NFramesDrawn() > frames; }));
  EXPECT_FALSE(answer);

  ASSERT_TRUE(reply(dir + "/mine.fxp"));
  ASSERT_TRUE(s.pumpUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(answer->fileName, dir + "/mine.fxp");
  EXPECT_EQ(answer->path, dir);
  EXPECT_TRUE(answer->onMainThread);
}

TEST_P(EditorViewPrompt, CancelAndMissingChooserCompleteEmpty)
{
  prompt((std::string(VEMLOR_FAKE_BIN) + ":" + savedPath).c_str());
  ASSERT_TRUE(reply("cancel"));
  ASSERT_TRUE(s.pumpUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(answer->fileName, "");
  EXPECT_EQ(answer->path, "");

  answer.reset();
  prompt(dir.c_str()); // neither zenity nor kdialog there
  ASSERT_TRUE(s.pumpUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(answer->fileName, "");
  EXPECT_EQ(answer->path, "");
  EXPECT_TRUE(answer->onMainThread);
}

// The prompts a chooser answers.
enum class PromptKind
{
  File,
  Folder,
  Color
};

TEST_P(EditorViewPrompt, WithoutAChooserEveryPromptIsToldThroughThePlatformNotice)
{
  s.ui()->SetPlatformNoticeFunc([this](const char* text) { notices.emplace_back(text); });
  setenv("PATH", dir.c_str(), 1); // neither zenity nor kdialog there
  // The notice says what the prompt was for.
  const struct
  {
    const char* name;
    PromptKind kind;
    const char* notice;
  } cases[] = {{"file", PromptKind::File, "No file chooser found: install zenity or kdialog to choose files."},
               {"folder", PromptKind::Folder, "No folder chooser found: install zenity or kdialog to choose a folder."},
               {"colour", PromptKind::Color, "No colour chooser found: install zenity or kdialog to choose a colour."}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    notices.clear();
    bool completed = false, picked = false;
    TextString name, folder(dir.c_str());
    plugkit::gfx::IColor color;
    const auto done = [&](const TextString& f, const TextString& p) {
      completed = f.GetLength() == 0 && p.GetLength() == 0;
      EXPECT_EQ(notices.size(), 1u) << "told before the prompt completes";
    };
    switch (c.kind)
    {
    case PromptKind::File: s.ui()->PromptForFile(name, folder, EFileAction::Open, "fxp", done); break;
    case PromptKind::Folder: s.ui()->PromptForDirectory(folder, done); break;
    case PromptKind::Color:
      ASSERT_TRUE(s.ui()->PromptForColor(color, "", [&](const plugkit::gfx::IColor&) { picked = true; }));
      break;
    }
    EXPECT_TRUE(notices.empty()) << "the answer comes from the run loop";
    ASSERT_TRUE(s.pumpUntil([&] { return !notices.empty(); }));
    EXPECT_EQ(notices, std::vector<std::string>{c.notice});
    EXPECT_EQ(completed, c.kind != PromptKind::Color) << "a file or folder prompt completes as cancelled";
    EXPECT_FALSE(picked);
  }
}

TEST_P(EditorViewPrompt, ACancelledChooserTellsNothing)
{
  s.ui()->SetPlatformNoticeFunc([this](const char* text) { notices.emplace_back(text); });
  setenv("PATH", (std::string(VEMLOR_FAKE_BIN) + ":" + savedPath).c_str(), 1);
  for (PromptKind kind : {PromptKind::File, PromptKind::Folder})
  {
    bool completed = false;
    TextString name, folder(dir.c_str());
    const auto done = [&](const TextString&, const TextString&) { completed = true; };
    if (kind == PromptKind::File)
      s.ui()->PromptForFile(name, folder, EFileAction::Open, "fxp", done);
    else
      s.ui()->PromptForDirectory(folder, done);
    ASSERT_TRUE(reply("cancel"));
    ASSERT_TRUE(s.pumpUntil([&] { return completed; }));
  }
  plugkit::gfx::IColor color;
  ASSERT_TRUE(s.ui()->PromptForColor(color, "", nullptr));
  ASSERT_TRUE(reply("cancel"));
  // The chooser takes another prompt only once the cancelled one has been answered.
  ASSERT_TRUE(s.pumpUntil([&] { return s.ui()->PromptForColor(color, "", nullptr); }));
  EXPECT_TRUE(notices.empty());
}

TEST_P(EditorViewPrompt, AChooserThatPrintsWithoutEndIsEndedWhileTheEditorDrawsOn)
{
  const std::string bin = dir + "/bin";
  std::filesystem::create_directories(bin);
  x11test::WriteProgram(bin + "/zenity",
                        "echo $$ > " + dir + "/pid\nwhile :; do printf '%s\\n' " + dir + "/mine.fxp; done");
  s.plug->Knob()->SetDirty(false);
  const int frames = s.ui()->NFramesDrawn();
  prompt(bin.c_str());
  int pid = 0;
  ASSERT_TRUE(s.pumpUntil([&] {
    s.plug->Knob()->SetDirty(false); // something to draw on every frame
    return answer.has_value() && (pid = x11test::ReadPid(dir + "/pid")) > 0;
  }));
  // A frame reads no more than the bound: the frame that ended the chooser was drawn as well.
  EXPECT_GE(s.ui()->NFramesDrawn() - frames, 1) << "the editor drew while the chooser printed";
  EXPECT_EQ(answer->fileName, "");
  EXPECT_EQ(answer->path, "");
  EXPECT_TRUE(x11test::Reaped(pid));
  // The next prompt is taken: the ended chooser no longer holds the editor's one chooser.
  x11test::WriteProgram(bin + "/zenity", "printf '%s\\n' " + dir + "/next.fxp");
  answer.reset();
  prompt(bin.c_str());
  ASSERT_TRUE(s.pumpUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(answer->fileName, dir + "/next.fxp");
}

TEST_P(EditorViewPrompt, APathCountsOnlyFromAChooserThatExitsWithStatusZero)
{
  const std::string bin = dir + "/bin";
  std::filesystem::create_directories(bin);
  // It prints a path and closes its output, then waits to be told to end: until it has ended,
  // nothing is answered, and then its exit status decides.
  const std::string printed =
    "echo $$ > " + dir + "/pid\nprintf '%s\\n' " + dir + "/mine.fxp\nexec 1>&-\nread how < " + fifo + "\n";
  const struct
  {
    const char* name;
    std::string end;
    bool answered;
  } cases[] = {{"exits with status 0", "exit 0", true},
               {"exits with status 1", "exit 1", false},
               {"is killed", "kill -9 $$", false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir + "/pid");
    x11test::WriteProgram(bin + "/zenity", printed + c.end);
    answer.reset();
    prompt(bin.c_str());
    int pid = 0;
    ASSERT_TRUE(s.pumpUntil([&] { return (pid = x11test::ReadPid(dir + "/pid")) > 0; }));
    for (int i = 0; i < 20; ++i)
      s.host.pump(16);
    EXPECT_FALSE(answer.has_value()) << "a chooser still running has not answered";
    ASSERT_TRUE(reply("end"));
    ASSERT_TRUE(s.pumpUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->fileName, c.answered ? dir + "/mine.fxp" : "");
    EXPECT_EQ(answer->path, c.answered ? dir : "");
    EXPECT_TRUE(x11test::Reaped(pid));
  }
}

TEST_P(EditorViewPrompt, AFolderNamedLikeAChooserOnPathHidesNoChooserBehindIt)
{
  const std::string first = dir + "/first", bin = dir + "/bin";
  std::filesystem::create_directories(first + "/zenity");
  std::filesystem::create_directories(bin);
  x11test::WriteProgram(bin + "/kdialog", "printf '%s\\n' " + dir + "/from-kdialog.fxp");
  s.ui()->SetPlatformNoticeFunc([this](const char* text) { notices.emplace_back(text); });
  prompt((first + ":" + bin).c_str());
  ASSERT_TRUE(s.pumpUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(answer->fileName, dir + "/from-kdialog.fxp");
  EXPECT_TRUE(notices.empty()) << "a chooser was found";
}

TEST_P(EditorViewPrompt, ClosingTheEditorReapsAnOpenChooser)
{
  const std::string bin = dir + "/bin";
  std::filesystem::create_directories(bin);
  x11test::WriteProgram(bin + "/zenity", "echo $$ > " + dir + "/pid\nread how < " + fifo);
  prompt(bin.c_str());
  int pid = 0;
  ASSERT_TRUE(s.pumpUntil([&] { return (pid = x11test::ReadPid(dir + "/pid")) > 0; }));
  ASSERT_TRUE(s.close());
  EXPECT_TRUE(x11test::Reaped(pid)) << "no zombie waits for a next prompt";
  EXPECT_FALSE(answer.has_value());
}

TEST_P(EditorViewPrompt, MessageBoxAnswersThroughItsCompletionWithoutHoldingTheMainThread)
{
  using plugkit::gfx::EMsgBoxResult;
  using plugkit::gfx::EMsgBoxType;
  setenv("PATH", (std::string(VEMLOR_FAKE_BIN) + ":" + savedPath).c_str(), 1);
  const struct
  {
    EMsgBoxType type;
    const char* written; // the button the user presses
    EMsgBoxResult result;
  } cases[] = {{EMsgBoxType::YesNoCancel, "", EMsgBoxResult::Yes},
               {EMsgBoxType::YesNoCancel, "extra:No", EMsgBoxResult::No},
               {EMsgBoxType::YesNoCancel, "cancel", EMsgBoxResult::Cancel},
               {EMsgBoxType::OKCancel, "", EMsgBoxResult::OK},
               {EMsgBoxType::YesNo, "cancel", EMsgBoxResult::No},
               {EMsgBoxType::RetryCancel, "", EMsgBoxResult::Retry}};
  for (const auto& c : cases)
  {
    std::optional<EMsgBoxResult> got;
    EXPECT_EQ(s.ui()->ShowMessageBox("Replace the preset?", "Save", c.type, [&](EMsgBoxResult r) { got = r; }),
              EMsgBoxResult::Null)
      << "the answer is still to come";
    EXPECT_FALSE(got);
    const int frames = s.ui()->NFramesDrawn();
    s.plug->Knob()->SetDirty(false);
    ASSERT_TRUE(s.pumpUntil([&] { return s.ui()->NFramesDrawn() > frames; })) << "the editor draws on meanwhile";
    ASSERT_TRUE(reply(c.written));
    ASSERT_TRUE(s.pumpUntil([&] { return got.has_value(); }));
    EXPECT_EQ(*got, c.result) << c.written;
  }

  // With no box program the safe answer comes at once, as it did before boxes could be shown.
  setenv("PATH", dir.c_str(), 1);
  std::optional<EMsgBoxResult> got;
  EXPECT_EQ(s.ui()->ShowMessageBox("Delete?", "", EMsgBoxType::YesNo, [&](EMsgBoxResult r) { got = r; }),
            EMsgBoxResult::No);
  EXPECT_EQ(got, EMsgBoxResult::No);
}

// Opens a file prompt when pressed, as the editor's load and add-folder buttons do: the press
// arrives through the host's call on the X connection's descriptor.
class PromptButton final : public plugkit::gfx::IControl
{
public:
  explicit PromptButton(const plugkit::gfx::IRECT& bounds)
    : IControl(bounds)
  {}
  void Draw(plugkit::gfx::IGfx&) override {}
  void OnMouseDown(float, float, const plugkit::gfx::IMouseMod&) override
  {
    TextString folder;
    GetUI()->PromptForDirectory(folder,
                                [this](const TextString&, const TextString& p) { answers.emplace_back(p.Get()); });
  }
  // Presses in quick succession are each a press of the button.
  void OnMouseDblClick(float x, float y, const plugkit::gfx::IMouseMod& mod) override { OnMouseDown(x, y, mod); }
  std::vector<std::string> answers;
};

// The host's loop as qtractor's (it walks its handlers while it calls them) or Ardour's (it drops a
// watch after one call when its descriptor shows hang-up): every prompt, every way a chooser ends.
class EditorViewPromptInHostLoop : public EditorViewPrompt
{
protected:
  EditorViewPromptInHostLoop()
  {
    s.plug->extraLayout = [this](plugkit::gfx::IGfx* g) {
      g->AttachControl(button = new PromptButton(plugkit::gfx::IRECT(300.f, 20.f, 400.f, 120.f)));
    };
  }

  void TearDown() override
  {
    // Helpers the choosers left running with their output.
    for (int i = 0; i < children; ++i)
      if (const int pid = x11test::ReadPid(dir + "/child" + std::to_string(i)); pid > 0)
        kill(pid, SIGKILL);
    EditorViewPrompt::TearDown();
  }

  // A chooser that notes its process id, then runs body; "HOLD" in body starts a helper of its own
  // that keeps the chooser's output open after the chooser has exited.
  void writeChooser(const std::string& bin, std::string body)
  {
    const std::string hold = "/bin/sleep 600 & echo $! > " + dir + "/child" + std::to_string(children);
    if (const size_t at = body.find("HOLD"); at != std::string::npos)
    {
      body.replace(at, 4, hold);
      ++children;
    }
    x11test::WriteProgram(bin + "/zenity", "echo $$ > " + dir + "/pid\n" + body);
  }

  std::vector<std::string> walkChanges() { return s.host.runLoop().changesWhileWalking(); }

  PromptButton* button = nullptr;
  int children = 0;
};

enum class Prompt
{
  Load,
  Save,
  Folder,
  Colour,
  MessageBox
};

TEST_P(EditorViewPromptInHostLoop, EveryPromptIsAnsweredAndTheNextOneOpens)
{
  const std::string bin = dir + "/bin", chosen = dir + "/mine.fxp";
  std::filesystem::create_directories(bin);
  const std::string prints = "printf '%s\\n' ";
  const struct
  {
    const char* name;
    Prompt prompt;
    std::string body;
    std::string expected; // the path, colour text or button; empty for a cancelled prompt
  } cases[] = {
    {"load answered at once", Prompt::Load, prints + chosen, chosen},
    {"save cancelled", Prompt::Save, "exit 1", ""},
    {"folder exits 1 after a path", Prompt::Folder, prints + dir + "\nexit 1", ""},
    {"load printing without end", Prompt::Load, "while :; do " + prints + chosen + "; done", ""},
    {"folder whose helper holds the output", Prompt::Folder, prints + dir + "\nHOLD\nexit 0", dir},
    {"load whose helper holds an unfinished line", Prompt::Load, "printf '%s' " + chosen + "\nHOLD\nexit 0", ""},
    {"colour answered at once", Prompt::Colour, prints + "'#0aabff'", "#0aabff"},
    {"message box answered Yes", Prompt::MessageBox, "exit 0", "Yes"},
    {"message box answered No", Prompt::MessageBox, prints + "No\nexit 1", "No"},
    {"save answered at once", Prompt::Save, prints + chosen, chosen},
  };
  setenv("PATH", bin.c_str(), 1);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir + "/pid");
    writeChooser(bin, c.body);
    std::optional<std::string> got;
    TextString name("preset.fxp"), folder(dir.c_str());
    const auto done = [&](const TextString& f, const TextString& p) { got = f.GetLength() ? f.Get() : p.Get(); };
    plugkit::gfx::IColor color;
    switch (c.prompt)
    {
    case Prompt::Load: s.ui()->PromptForFile(name, folder, EFileAction::Open, "fxp", done); break;
    case Prompt::Save: s.ui()->PromptForFile(name, folder, EFileAction::Save, "fxp", done); break;
    case Prompt::Folder: s.ui()->PromptForDirectory(folder, done); break;
    case Prompt::Colour:
      ASSERT_TRUE(s.ui()->PromptForColor(
        color, "", [&](const plugkit::gfx::IColor& picked) { got = plugkit::gfx::ChooserColorText(picked); }));
      break;
    case Prompt::MessageBox:
      s.ui()->ShowMessageBox(
        "Replace?", "Save", plugkit::gfx::EMsgBoxType::YesNoCancel, [&](plugkit::gfx::EMsgBoxResult r) {
          got = r == plugkit::gfx::EMsgBoxResult::Yes ? "Yes" : r == plugkit::gfx::EMsgBoxResult::No ? "No" : "";
        });
      break;
    }
    int pid = 0;
    ASSERT_TRUE(s.pumpUntil([&] { return (pid = x11test::ReadPid(dir + "/pid")) > 0; }));
    ASSERT_TRUE(s.pumpUntil([&] { return got.has_value(); }));
    EXPECT_EQ(*got, c.expected);
    EXPECT_TRUE(x11test::Reaped(pid)) << "no zombie waits for the next prompt";
    EXPECT_EQ(walkChanges(), std::vector<std::string>{});
  }
}

TEST_P(EditorViewPromptInHostLoop, APromptOpenedByAPressIsAnsweredEachTime)
{
  const std::string bin = dir + "/bin";
  std::filesystem::create_directories(bin);
  setenv("PATH", (bin + ":" + savedPath).c_str(), 1); // xdotool too
  for (int press = 0; press < 3; ++press)
  {
    SCOPED_TRACE(press);
    const std::string folder = dir + "/folder" + std::to_string(press);
    std::filesystem::remove(dir + "/pid");
    writeChooser(bin, "printf '%s\\n' " + folder);
    ASSERT_EQ(x11test::RunXdotool({"mousemove", "--window", "%w", "350", "70", "mousedown", "1", "mouseup", "1"},
                                  s.childWindow()),
              0);
    ASSERT_TRUE(s.pumpUntil([&] { return button->answers.size() == static_cast<size_t>(press + 1); }));
    EXPECT_EQ(button->answers.back(), folder);
    EXPECT_TRUE(x11test::Reaped(x11test::ReadPid(dir + "/pid")));
  }
  EXPECT_EQ(walkChanges(), std::vector<std::string>{});
}

std::string HabitName(const ::testing::TestParamInfo<testhost::RunLoopHabit>& info)
{
  switch (info.param)
  {
  case testhost::RunLoopHabit::kWalksHandlersLive: return "walking_handlers_live";
  case testhost::RunLoopHabit::kDropsHungUpWatches: return "dropping_hung_up_watches";
  case testhost::RunLoopHabit::kTolerant: break;
  }
  return "tolerant";
}

const auto kHabits = ::testing::Values(testhost::RunLoopHabit::kTolerant, testhost::RunLoopHabit::kWalksHandlersLive,
                                       testhost::RunLoopHabit::kDropsHungUpWatches);

INSTANTIATE_TEST_SUITE_P(Hosts, EditorViewPrompt, kHabits, HabitName);
INSTANTIATE_TEST_SUITE_P(Hosts, EditorViewPromptInHostLoop, kHabits, HabitName);

} // namespace
} // namespace vemlor::viewtest

// File prompts of the open editor through the external chooser: the answer arrives on the main
// thread through the run loop while the editor keeps drawing, split into the chosen file and its
// folder; a cancel or a missing chooser completes the prompt empty, and only a missing one, for
// colours too, is told through the platform notice. A chooser that prints without end is ended
// while the editor draws on, a path counts only from a chooser that exits with status 0, a folder on
// PATH hides no chooser, and closing the editor reaps one.
#include "tests/editor_view/view_session.h"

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

class EditorViewPrompt : public ::testing::Test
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
    ASSERT_TRUE(s.open());
    ASSERT_TRUE(s.waitForFirstFrame());
  }

  void TearDown() override
  {
    if (!savedPath.empty())
      setenv("PATH", savedPath.c_str(), 1);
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
  ViewSession s;
  std::string dir, fifo, savedPath;
  std::optional<Answer> answer;
};

TEST_F(EditorViewPrompt, ChosenFileArrivesOnTheMainThreadWhileTheEditorKeepsDrawing)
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

TEST_F(EditorViewPrompt, CancelAndMissingChooserCompleteEmpty)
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

TEST_F(EditorViewPrompt, WithoutAChooserEveryPromptIsToldThroughThePlatformNotice)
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

TEST_F(EditorViewPrompt, ACancelledChooserTellsNothing)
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

TEST_F(EditorViewPrompt, AChooserThatPrintsWithoutEndIsEndedWhileTheEditorDrawsOn)
{
  const std::string bin = dir + "/bin";
  std::filesystem::create_directories(bin);
  x11test::WriteProgram(bin + "/zenity",
                        "echo $$ > " + dir + "/pid\nwhile :; do printf '%s\\n' " + dir + "/mine.fxp; done");
  prompt(bin.c_str());
  int pid = 0;
  ASSERT_TRUE(s.pumpUntil([&] { return (pid = x11test::ReadPid(dir + "/pid")) > 0; }));
  const int frames = s.ui()->NFramesDrawn();
  ASSERT_TRUE(s.pumpUntil([&] {
    s.plug->Knob()->SetDirty(false); // something to draw on every frame
    return answer.has_value();
  }));
  EXPECT_GE(s.ui()->NFramesDrawn() - frames, 8) << "the editor drew while the chooser printed";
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

TEST_F(EditorViewPrompt, APathCountsOnlyFromAChooserThatExitsWithStatusZero)
{
  const std::string bin = dir + "/bin";
  std::filesystem::create_directories(bin);
  const std::string printed = "printf '%s\\n' " + dir + "/mine.fxp\nexec 1>&-\n";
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
    x11test::WriteProgram(bin + "/zenity", printed + c.end);
    answer.reset();
    prompt(bin.c_str());
    ASSERT_TRUE(s.pumpUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->fileName, c.answered ? dir + "/mine.fxp" : "");
    EXPECT_EQ(answer->path, c.answered ? dir : "");
  }
}

TEST_F(EditorViewPrompt, AFolderNamedLikeAChooserOnPathHidesNoChooserBehindIt)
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

TEST_F(EditorViewPrompt, ClosingTheEditorReapsAnOpenChooser)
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

TEST_F(EditorViewPrompt, MessageBoxAnswersThroughItsCompletionWithoutHoldingTheMainThread)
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

} // namespace
} // namespace vemlor::viewtest

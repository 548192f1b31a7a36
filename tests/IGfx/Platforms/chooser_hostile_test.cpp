// Choosers that do not behave: an answer counts only when the chooser exits with status 0, one that
// prints without end is ended with its prompt cancelled while frames keep ticking, a folder on PATH
// is no chooser, and a chooser ended with its owner is reaped at once.
#include "tests/IGfx/Platforms/x11_test_support.h"

#include "IGfx/Platforms/X11/ExternalChooser.h"

#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

namespace vemlor::x11test {
namespace {

using plugkit::RunLoopTimer;
using plugkit::gfx::ChooserAnswer;
using plugkit::gfx::EChooserKind;
using plugkit::gfx::ExternalChooser;

// The chooser programs are scripts this test writes into a folder of its own, the only one on PATH.
class HostileChooser : public ::testing::Test
{
protected:
  void SetUp() override
  {
    dir = MakeTempDir("hostile");
    bin = dir + "/bin";
    std::filesystem::create_directories(bin);
    fifo = dir + "/answer";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", bin.c_str(), 1);
    ASSERT_TRUE(frameTimer.Start(&host.runLoop(), 16, [this] {
      ++frames;
      if (chooser)
        chooser->Poll();
    }));
  }

  void TearDown() override
  {
    setenv("PATH", savedPath.c_str(), 1);
    frameTimer.Stop();
  }

  // A zenity that notes its process id after prologue; body is the rest of its script.
  void writeZenity(const std::string& body, const std::string& prologue = {})
  {
    WriteProgram(bin + "/zenity", prologue + "echo $$ > " + dir + "/pid\n" + body);
  }

  // A zenity body that prints a path, closes its output, notes that in dir/closed and waits for a line
  // on the FIFO; then what it does with the line.
  std::string closesItsOutputAndWaits(const std::string& then = {}) const
  {
    return "printf '%s\\n' /home/u/x.fxp\n"
           "exec >&-\n"
           ": > " +
           dir +
           "/closed\n"
           "read how < " +
           fifo + then;
  }

  bool start()
  {
    return chooser->Start({EChooserKind::OpenFile, "", dir, "", "fxp", "", "", {}},
                          [this](const ChooserAnswer& a) { got = a; });
  }

  bool pumpUntil(const std::function<bool()>& done) { return PumpUntil(host.runLoop(), done, {}); }

  int chooserPid()
  {
    int pid = 0;
    pumpUntil([&] { return (pid = ReadPid(dir + "/pid")) > 0; });
    return pid;
  }

  // Writes line into the FIFO the chooser reads once it is reading.
  bool tell(const std::string& line)
  {
    return WriteWhenRead(fifo, line, [this](const auto& done) { return pumpUntil(done); });
  }

  testhost::Host host;
  // Polled by the frame tick, as the editor polls its own.
  std::unique_ptr<ExternalChooser> chooser = std::make_unique<ExternalChooser>();
  RunLoopTimer frameTimer;
  int frames = 0;
  std::string dir, bin, fifo, savedPath;
  std::optional<ChooserAnswer> got;
};

struct ExitCase
{
  const char* name;
  const char* how; // what the chooser does once its output is closed: an exit status, or "kill"
  bool cancelled;
};

class ChooserExit : public HostileChooser, public ::testing::WithParamInterface<ExitCase>
{};

// The chooser prints a path and closes its output, and only then ends: until it has ended there is
// no answer, and then only an exit with status 0 is one.
TEST_P(ChooserExit, DecidesWhetherThePrintedPathIsAnAnswer)
{
  writeZenity(closesItsOutputAndWaits("\n"
                                      "[ \"$how\" = kill ] && kill -KILL $$\n"
                                      "exit \"$how\""));
  ASSERT_TRUE(start());
  const int pid = chooserPid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(dir + "/closed"); }));
  for (int i = 0; i < 10; ++i)
    host.runLoop().pump(16);
  EXPECT_FALSE(got.has_value()) << "a chooser still running has not answered";
  EXPECT_TRUE(chooser->IsOpen());

  ASSERT_TRUE(tell(GetParam().how));
  ASSERT_TRUE(pumpUntil([&] { return got.has_value(); }));
  EXPECT_EQ(got->cancelled, GetParam().cancelled);
  EXPECT_EQ(got->path, GetParam().cancelled ? "" : "/home/u/x.fxp");
  EXPECT_TRUE(got->message.empty());
  EXPECT_TRUE(Reaped(pid));
  EXPECT_EQ(host.runLoop().timerCount(), 1) << "only the frame timer is left";
  EXPECT_EQ(host.runLoop().eventHandlerCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Exits, ChooserExit,
                         ::testing::Values(ExitCase{"status_0", "0", false}, ExitCase{"status_3", "3", true},
                                           ExitCase{"killed", "kill", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostileChooser, OneThatClosesItsOutputButNeverExitsIsEndedAndCancelled)
{
  writeZenity(closesItsOutputAndWaits());
  ASSERT_TRUE(start());
  const int pid = chooserPid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(dir + "/closed"); }));
  int polls = 0;
  for (; polls < 2 * ExternalChooser::kExitPolls && !got; ++polls)
    host.runLoop().pump(16);
  ASSERT_TRUE(got.has_value());
  EXPECT_GE(polls, ExternalChooser::kExitPolls - 1) << "it had its time to exit";
  EXPECT_TRUE(got->cancelled);
  EXPECT_TRUE(got->path.empty());
  EXPECT_TRUE(Reaped(pid));
}

// The chooser exits while a helper of its own keeps its output open: a complete line counts at once,
// an unfinished one is given up on after a bounded wait.
TEST_F(HostileChooser, OneWhoseHelperHoldsItsOutputIsAnsweredByItsExit)
{
  const struct
  {
    const char* name;
    const char* printed;
    bool answered;
  } cases[] = {{"complete_line", "/home/u/x.fxp\\n", true}, {"unfinished_line", "/home/u/x.fxp", false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir + "/pid");
    writeZenity(std::string("printf '") + c.printed + "'\n/bin/sleep 600 & echo $! > " + dir + "/helper\nexit 0");
    got.reset();
    ASSERT_TRUE(start());
    const int pid = chooserPid();
    ASSERT_GT(pid, 0);
    int helper = 0;
    ASSERT_TRUE(pumpUntil([&] { return got.has_value() || (helper = ReadPid(dir + "/helper")) > 0; }));
    int polls = 0;
    const bool answered = pumpUntil([&] {
      ++polls;
      return got.has_value();
    });
    if (helper <= 0)
      helper = ReadPid(dir + "/helper");
    if (helper > 0)
      kill(helper, SIGKILL);
    ASSERT_TRUE(answered);
    EXPECT_EQ(got->cancelled, !c.answered);
    EXPECT_EQ(got->path, c.answered ? "/home/u/x.fxp" : "");
    if (!c.answered)
    {
      EXPECT_GE(polls, ExternalChooser::kExitPolls - 1) << "it had its time to finish the line";
    }
    EXPECT_TRUE(Reaped(pid));
    EXPECT_FALSE(chooser->IsOpen());
  }
}

TEST_F(HostileChooser, OneThatPrintsWithoutEndIsEndedWhileFramesKeepTicking)
{
  writeZenity("while :; do printf '%s\\n' /home/u/x.fxp; done");
  ASSERT_TRUE(start());
  const int pid = chooserPid();
  ASSERT_GT(pid, 0);
  const int framesBefore = frames;
  ASSERT_TRUE(pumpUntil([&] { return got.has_value(); }));
  // A tick reads no further than the limit, so frames went on while it printed.
  EXPECT_GT(frames, framesBefore);
  EXPECT_TRUE(got->cancelled);
  EXPECT_TRUE(got->path.empty());
  EXPECT_FALSE(chooser->IsOpen());
  EXPECT_TRUE(Reaped(pid));
  EXPECT_EQ(host.runLoop().timerCount(), 1) << "only the frame timer is left";
  EXPECT_EQ(host.runLoop().eventHandlerCount(), 0);
}

TEST_F(HostileChooser, WhatIsNoProgramOnPathDoesNotHideTheNextChooser)
{
  enum class Broken
  {
    Folder,
    NotExecutable,
    SymlinkLoop,
    ScriptWithoutInterpreter
  };
  const struct
  {
    const char* name;
    Broken broken;
    const char* working; // the chooser later on PATH
    const char* option;  // the first argument it is given for a file to open
  } cases[] = {{"folder", Broken::Folder, "kdialog", "--getopenfilename"},
               {"not_executable", Broken::NotExecutable, "kdialog", "--getopenfilename"},
               {"symlink_loop", Broken::SymlinkLoop, "zenity", "--file-selection"},
               {"script_without_interpreter", Broken::ScriptWithoutInterpreter, "zenity", "--file-selection"}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string first = dir + "/" + c.name, zenity = first + "/zenity";
    std::filesystem::create_directories(first);
    switch (c.broken)
    {
    case Broken::Folder: std::filesystem::create_directories(zenity); break;
    case Broken::NotExecutable: std::ofstream(zenity) << "#!/bin/sh\nexit 0\n"; break;
    case Broken::SymlinkLoop: std::filesystem::create_symlink(zenity, zenity); break;
    case Broken::ScriptWithoutInterpreter:
      std::ofstream(zenity) << "printf '%s\\n' /home/u/wrong.fxp\n";
      std::filesystem::permissions(zenity, std::filesystem::perms::owner_all);
      break;
    }
    std::filesystem::remove(bin + "/zenity");
    std::filesystem::remove(bin + "/kdialog");
    WriteProgram(bin + "/" + c.working, "printf '%s\\n' \"$@\" > " + dir + "/args\nprintf '%s\\n' /home/u/k.fxp");
    setenv("PATH", (first + ":" + bin).c_str(), 1);

    got.reset();
    ASSERT_TRUE(start());
    ASSERT_TRUE(pumpUntil([&] { return got.has_value(); }));
    EXPECT_FALSE(got->cancelled);
    EXPECT_EQ(got->path, "/home/u/k.fxp");
    EXPECT_TRUE(got->message.empty()) << "a chooser was found";
    std::ifstream args(dir + "/args");
    std::string option;
    std::getline(args, option);
    EXPECT_EQ(option, c.option);
  }
}

TEST_F(HostileChooser, OneEndedWithItsOwnerIsReapedAtOnce)
{
  const struct
  {
    const char* name;
    const char* prologue;
  } cases[] = {{"plain", ""}, {"ignores_sigterm", "trap '' TERM\n"}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir + "/pid");
    writeZenity("read how < " + fifo, c.prologue);
    int pid = 0;
    chooser = std::make_unique<ExternalChooser>();
    ASSERT_TRUE(start());
    pid = chooserPid();
    ASSERT_GT(pid, 0);
    chooser.reset();
    // No pump and no later collection: it is gone when its owner is.
    EXPECT_TRUE(Reaped(pid));
    EXPECT_FALSE(got.has_value());
  }
}

} // namespace
} // namespace vemlor::x11test

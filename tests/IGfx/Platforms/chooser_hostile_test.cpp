// Choosers that do not behave: an answer counts only when the chooser exits with status 0, one that
// prints without end is ended with its prompt cancelled while frames keep ticking, a folder on PATH
// is no chooser, and a chooser ended with its owner is reaped at once.
#include "tests/IGfx/Platforms/x11_test_support.h"

#include "IGfx/Platforms/X11/ExternalChooser.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    ASSERT_TRUE(frameTimer.Start(&host.runLoop(), 16, [this] { ++frames; }));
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

  bool start(ExternalChooser& chooser)
  {
    return chooser.Start({EChooserKind::OpenFile, "", dir, "", "fxp", "", "", {}},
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
  ExternalChooser chooser(&host.runLoop());
  ASSERT_TRUE(start(chooser));
  const int pid = chooserPid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(dir + "/closed"); }));
  for (int i = 0; i < 10; ++i)
    host.runLoop().pump(16);
  EXPECT_FALSE(got.has_value()) << "a chooser still running has not answered";
  EXPECT_TRUE(chooser.IsOpen());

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
  ExternalChooser chooser(&host.runLoop());
  ASSERT_TRUE(start(chooser));
  const int pid = chooserPid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(dir + "/closed"); }));
  int polls = 0;
  for (; polls < 2 * ExternalChooser::kExitPolls && !got; ++polls)
    host.runLoop().pump(ExternalChooser::kPollIntervalMs);
  ASSERT_TRUE(got.has_value());
  EXPECT_GE(polls, ExternalChooser::kExitPolls - 1) << "it had its time to exit";
  EXPECT_TRUE(got->cancelled);
  EXPECT_TRUE(got->path.empty());
  EXPECT_TRUE(Reaped(pid));
}

TEST_F(HostileChooser, OneThatPrintsWithoutEndIsEndedWhileFramesKeepTicking)
{
  writeZenity("while :; do printf '%s\\n' /home/u/x.fxp; done");
  ExternalChooser chooser(&host.runLoop());
  ASSERT_TRUE(start(chooser));
  const int pid = chooserPid();
  ASSERT_GT(pid, 0);
  const int framesBefore = frames;
  ASSERT_TRUE(pumpUntil([&] { return got.has_value(); }));
  // Each turn of the loop read one bounded chunk, so the frames went on until the limit was passed.
  EXPECT_GE(frames - framesBefore,
            static_cast<int>(ExternalChooser::kOutputLimit / plugkit::ChildProcess::kReadChunk) - 1);
  EXPECT_TRUE(got->cancelled);
  EXPECT_TRUE(got->path.empty());
  EXPECT_FALSE(chooser.IsOpen());
  EXPECT_TRUE(Reaped(pid));
  EXPECT_EQ(host.runLoop().timerCount(), 1) << "only the frame timer is left";
  EXPECT_EQ(host.runLoop().eventHandlerCount(), 0);
}

TEST_F(HostileChooser, WhatIsNoProgramOnPathDoesNotHideTheNextChooser)
{
  const struct
  {
    const char* name;
    bool folder; // else a file without execute permission
  } cases[] = {{"folder", true}, {"not_executable", false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string first = dir + "/" + c.name;
    std::filesystem::create_directories(first);
    if (c.folder)
      std::filesystem::create_directories(first + "/zenity");
    else
      std::ofstream(first + "/zenity") << "#!/bin/sh\nexit 0\n";
    WriteProgram(bin + "/kdialog", "printf '%s\\n' \"$@\" > " + dir + "/args\nprintf '%s\\n' /home/u/k.fxp");
    setenv("PATH", (first + ":" + bin).c_str(), 1);

    EXPECT_EQ(ExternalChooser::FindProgram(), "kdialog");
    got.reset();
    ExternalChooser chooser(&host.runLoop());
    ASSERT_TRUE(start(chooser));
    ASSERT_TRUE(pumpUntil([&] { return got.has_value(); }));
    EXPECT_FALSE(got->cancelled);
    EXPECT_EQ(got->path, "/home/u/k.fxp");
    std::ifstream args(dir + "/args");
    std::string option;
    std::getline(args, option);
    EXPECT_EQ(option, "--getopenfilename");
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
    {
      ExternalChooser chooser(&host.runLoop());
      ASSERT_TRUE(start(chooser));
      pid = chooserPid();
      ASSERT_GT(pid, 0);
    }
    // No pump and no later collection: it is gone when its owner is.
    EXPECT_TRUE(Reaped(pid));
    EXPECT_FALSE(got.has_value());
  }
}

} // namespace
} // namespace vemlor::x11test

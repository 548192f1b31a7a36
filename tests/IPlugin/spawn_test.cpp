#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "IPlugin/IPluginSpawn.h"

namespace {

// Runs argv to its end and returns what it printed ("" when it did not start).
std::string OutputOf(const std::vector<std::string>& argv)
{
  plugkit::ChildProcess child;
  if (!child.Start(argv, true))
    return {};
  std::string out;
  for (;;)
  {
    pollfd fd{child.OutputFD(), POLLIN, 0};
    if (poll(&fd, 1, 10000) <= 0 || !child.ReadAvailable(out))
      break;
  }
  return out;
}

} // namespace

TEST(Spawn, ChildKeepsNoneOfOurDescriptorsBeyondTheStandardThree)
{
  // A descriptor opened the way a host might open its audio device: without close-on-exec.
  const std::filesystem::path probe =
    std::filesystem::temp_directory_path() / ("vemlor-inherit-probe-" + std::to_string(getpid()));
  const int fd = open(probe.c_str(), O_CREAT | O_RDWR, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);

  const std::string listing = OutputOf({"ls", "-l", "/proc/self/fd"});
  close(fd);
  std::filesystem::remove(probe);

  ASSERT_NE(listing.find(" 0 -> "), std::string::npos) << listing;
  EXPECT_NE(listing.find(" 1 -> pipe:"), std::string::npos) << listing;
  EXPECT_EQ(listing.find(probe.filename().string()), std::string::npos) << listing;
}

TEST(Spawn, ProgramThatDoesNotExistIsReportedAsNotStarted)
{
  plugkit::ChildProcess child;
  EXPECT_FALSE(child.Start({"/nonexistent/program"}, true));
  EXPECT_NE(child.Error(), 0);
  EXPECT_FALSE(child.IsRunning());
}

namespace {

// Waits, bounded, for a process to end, without reaping it (a child stays the object's).
bool WaitForExit(pid_t pid)
{
  const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidFd < 0)
    return false;
  pollfd gone{pidFd, POLLIN, 0};
  const bool exited = poll(&gone, 1, 10000) == 1;
  close(pidFd);
  return exited;
}

// True while pid names a process that has not ended (a zombie has ended).
bool Running(pid_t pid)
{
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text))
    return false;
  const size_t state = text.rfind(')') + 2;
  return state < text.size() && text[state] != 'Z' && text[state] != 'X';
}

} // namespace

TEST(Spawn, OneReadTakesABoundedChunkHoweverMuchIsWaiting)
{
  // Less than a pipe holds, so the program has written it all and ended before the first read.
  constexpr size_t kWritten = 60000;
  plugkit::ChildProcess child;
  ASSERT_TRUE(child.Start({"head", "-c", std::to_string(kWritten), "/dev/zero"}, true));
  ASSERT_TRUE(WaitForExit(child.Pid()));

  std::string out;
  ASSERT_TRUE(child.ReadAvailable(out));
  EXPECT_GT(out.size(), 0u);
  EXPECT_LE(out.size(), plugkit::ChildProcess::kReadChunk);
  int reads = 1;
  while (child.ReadAvailable(out))
    ++reads;
  EXPECT_EQ(out.size(), kWritten) << "nothing is lost between reads";
  EXPECT_GE(reads, static_cast<int>(kWritten / plugkit::ChildProcess::kReadChunk));
  EXPECT_EQ(child.TryWait(), 0);
}

TEST(Spawn, TerminateEndsTheProgramAndWhatItStartedAndReapsItAtOnce)
{
  // A program that ignores the polite request and leaves a child of its own holding the pipe; it
  // prints that child's id once both run.
  plugkit::ChildProcess child;
  ASSERT_TRUE(child.Start({"sh", "-c", "trap '' TERM; tail -f /dev/null & echo $!; wait"}, true));
  const pid_t pid = child.Pid();
  std::string out;
  for (int i = 0; i < 1000 && out.find('\n') == std::string::npos; ++i)
  {
    pollfd fd{child.OutputFD(), POLLIN, 0};
    if (poll(&fd, 1, 10000) <= 0 || !child.ReadAvailable(out))
      break;
  }
  const pid_t started = static_cast<pid_t>(std::atoi(out.c_str()));
  ASSERT_GT(started, 0) << out;
  ASSERT_TRUE(Running(pid));
  ASSERT_TRUE(Running(started));

  child.Terminate();
  EXPECT_FALSE(child.IsRunning());
  // Reaped, not left waiting for a later collection: it is no child of ours any more.
  errno = 0;
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_FALSE(Running(pid));
  EXPECT_EQ(plugkit::ChildProcess::ReapFinished(), 0);
  // Its own child went with it (an orphan now, which some ancestor reaps).
  EXPECT_TRUE(WaitForExit(started));
  EXPECT_FALSE(Running(started));
}

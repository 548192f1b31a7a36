// Timers and descriptor watches on the host's run loop: registration, callbacks that end their own
// registration or owner, changes asked for inside callbacks reaching the host only after a tick, and
// calls a host makes after unregistering.
#include "tests/IGfx/Platforms/x11_test_support.h"

#include "IPlugin/VST3/sdk/runloophooks.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <memory>

namespace vemlor::x11test {
namespace {

using plugkit::RunLoopTimer;
using plugkit::RunLoopWatch;

TEST(RunLoopHooks, ATimerFiresEachIntervalUntilStopped)
{
  testhost::Host host;
  RunLoopTimer timer;
  int calls = 0;
  ASSERT_TRUE(timer.Start(&host.runLoop(), 16, [&] { ++calls; }));
  EXPECT_EQ(host.runLoop().timerCount(), 1);
  host.pump(16);
  host.pump(16);
  EXPECT_EQ(calls, 2);
  timer.Stop();
  EXPECT_EQ(host.runLoop().timerCount(), 0);
  host.pump(16);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(timer.Start(nullptr, 16, [] {}));
}

TEST(RunLoopHooks, ACallbackMayDestroyItsOwner)
{
  testhost::Host host;
  auto timer = std::make_unique<RunLoopTimer>();
  int calls = 0;
  ASSERT_TRUE(timer->Start(&host.runLoop(), 10, [&] {
    ++calls;
    timer.reset();
  }));
  host.pump(10);
  host.pump(10);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(timer, nullptr);
  EXPECT_EQ(host.runLoop().timerCount(), 0);
}

TEST(RunLoopHooks, AWatchSeesItsDescriptorReadableAndClosed)
{
  testhost::Host host;
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
  RunLoopWatch watch;
  std::string got;
  bool closed = false;
  ASSERT_TRUE(watch.Start(&host.runLoop(), fds[0], [&](int fd) {
    char buffer[16];
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n > 0)
      got.append(buffer, static_cast<size_t>(n));
    if (n == 0)
    {
      closed = true;
      watch.Stop(); // from inside its own call
    }
  }));
  host.pump(1);
  EXPECT_TRUE(got.empty());
  ASSERT_EQ(write(fds[1], "abc", 3), 3);
  host.pump(1);
  EXPECT_EQ(got, "abc");
  close(fds[1]);
  host.pump(1);
  EXPECT_TRUE(closed);
  // Stopped inside a descriptor callback: the host lets go of it after the next tick of ours.
  RunLoopTimer tick;
  ASSERT_TRUE(tick.Start(&host.runLoop(), 16, [] {}));
  host.pump(16);
  EXPECT_EQ(host.runLoop().eventHandlerCount(), 0);
  close(fds[0]);
}

// As qtractor: the host walks its descriptor handlers while it calls them, so nothing may be added
// to or taken from its tables inside such a call; its timer walk calls from a list it took before.
TEST(RunLoopHooks, ChangesInsideADescriptorCallbackReachTheHostAfterTheNextTick)
{
  testhost::Host host;
  host.runLoop().habit = testhost::RunLoopHabit::kWalksHandlersLive;
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
  RunLoopWatch other, self;
  RunLoopTimer tick, started;
  int otherCalls = 0, selfCalls = 0, startedCalls = 0, ticks = 0;
  ASSERT_TRUE(tick.Start(&host.runLoop(), 16, [&] { ++ticks; }));
  host.pump(16); // the host's timer is heard from: its stand-in goes
  ASSERT_TRUE(self.Start(&host.runLoop(), fds[0], [&](int) {
    ++selfCalls;
    other.Stop();
    self.Stop();
    ASSERT_TRUE(started.Start(&host.runLoop(), 16, [&] { ++startedCalls; }));
  }));
  ASSERT_TRUE(other.Start(&host.runLoop(), fds[0], [&](int) { ++otherCalls; }));
  ASSERT_EQ(host.runLoop().eventHandlerCount(), 2);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  host.pump(0); // the timers are not due: only the descriptors are served
  EXPECT_EQ(selfCalls, 1);
  EXPECT_EQ(otherCalls, 0) << "a watch stopped earlier in the walk ignores its call";
  EXPECT_EQ(host.runLoop().changesWhileWalking(), std::vector<std::string>{});
  EXPECT_EQ(host.runLoop().eventHandlerCount(), 2);
  EXPECT_EQ(host.runLoop().timerCount(), 1);
  EXPECT_TRUE(started.IsRunning());

  host.pump(16); // our tick: the changes are made after it
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(host.runLoop().eventHandlerCount(), 1) << "the started timer's stand-in";
  EXPECT_EQ(host.runLoop().timerCount(), 2);
  EXPECT_EQ(selfCalls, 1);
  EXPECT_EQ(otherCalls, 0);
  host.pump(16);
  EXPECT_EQ(startedCalls, 1);
  EXPECT_TRUE(host.runLoop().changesWhileWalking().empty());
  close(fds[0]);
  close(fds[1]);
}

// Two hosts' loops: a removal waiting for the first loop's tick is made by that loop's tick alone, not by
// the second loop's tick nor by a registration made there (the first loop may be gone by then).
TEST(RunLoopHooks, ChangesWaitingForATickStayWithTheirLoop)
{
  testhost::Host first, second;
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
  RunLoopTimer firstTick, secondTick;
  ASSERT_TRUE(firstTick.Start(&first.runLoop(), 16, [] {}));
  ASSERT_TRUE(secondTick.Start(&second.runLoop(), 16, [] {}));
  first.pump(16); // both hosts' timers are heard from: their stand-ins go
  second.pump(16);
  RunLoopWatch watch;
  ASSERT_TRUE(watch.Start(&first.runLoop(), fds[0], [&](int) { watch.Stop(); }));
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  first.pump(0); // the watch stops itself inside its descriptor callback: its removal waits
  ASSERT_EQ(first.runLoop().eventHandlerCount(), 1);

  second.pump(16);
  EXPECT_EQ(first.runLoop().eventHandlerCount(), 1) << "another loop's tick";
  RunLoopTimer started;
  ASSERT_TRUE(started.Start(&second.runLoop(), 16, [] {}));
  EXPECT_EQ(first.runLoop().eventHandlerCount(), 1) << "a registration with another loop";
  EXPECT_EQ(second.runLoop().timerCount(), 2);

  first.pump(16);
  EXPECT_EQ(first.runLoop().eventHandlerCount(), 0) << "its own loop's tick";
  close(fds[0]);
  close(fds[1]);
}

// A host that gives each view a loop of its own opens one inside a callback of another loop: what is
// asked of the new loop, where nothing of ours runs, is made at once; the first loop's own still waits.
TEST(RunLoopHooks, ChangesForALoopWithNoCallbackOfOursUnderWayAreMadeAtOnce)
{
  testhost::Host first, second;
  first.runLoop().habit = testhost::RunLoopHabit::kWalksHandlersLive;
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
  RunLoopTimer firstTick, started;
  RunLoopWatch self, startedWatch;
  ASSERT_TRUE(firstTick.Start(&first.runLoop(), 16, [] {}));
  first.pump(16); // the host's timer is heard from: its stand-in goes
  int startedCalls = 0;
  ASSERT_TRUE(self.Start(&first.runLoop(), fds[0], [&](int) {
    self.Stop();
    ASSERT_TRUE(started.Start(&second.runLoop(), 16, [&] { ++startedCalls; }));
    ASSERT_TRUE(startedWatch.Start(&second.runLoop(), fds[0], [](int) {}));
    EXPECT_EQ(second.runLoop().timerCount(), 1) << "registered inside the other loop's callback";
    EXPECT_EQ(second.runLoop().eventHandlerCount(), 2) << "the watch and the timer's stand-in";
    startedWatch.Stop();
    EXPECT_EQ(second.runLoop().eventHandlerCount(), 1) << "removed inside the other loop's callback";
  }));
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  first.pump(0);
  EXPECT_EQ(first.runLoop().eventHandlerCount(), 1) << "the first loop's removal waits for its tick";
  EXPECT_EQ(first.runLoop().changesWhileWalking(), std::vector<std::string>{});
  second.pump(16);
  EXPECT_EQ(startedCalls, 1);
  first.pump(16);
  EXPECT_EQ(first.runLoop().eventHandlerCount(), 0);
  close(fds[0]);
  close(fds[1]);
}

// The module exits before the loop turns again: the removals still waiting are made and the
// descriptors they own closed; a registration still waiting never reaches the host.
TEST(RunLoopHooks, TheModulesExitMakesTheRemovalsStillWaiting)
{
  testhost::Host host;
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
  const int owned = fcntl(fds[0], F_DUPFD_CLOEXEC, 0);
  RunLoopTimer tick, timer, late;
  RunLoopWatch watch, ownedWatch;
  ASSERT_TRUE(tick.Start(&host.runLoop(), 16, [] {}));
  ASSERT_TRUE(timer.Start(&host.runLoop(), 16, [] {}));
  host.pump(16); // the host's timers are heard from: their stand-ins go
  ASSERT_TRUE(ownedWatch.Start(
    &host.runLoop(), owned, [](int) {}, RunLoopWatch::kOwnsDescriptor));
  ASSERT_TRUE(watch.Start(&host.runLoop(), fds[0], [&](int) {
    timer.Stop();
    ownedWatch.Stop();
    watch.Stop();
    ASSERT_TRUE(late.Start(&host.runLoop(), 16, [] {}));
  }));
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  host.pump(0);
  ASSERT_EQ(host.runLoop().timerCount(), 2);
  ASSERT_EQ(host.runLoop().eventHandlerCount(), 2);
  EXPECT_EQ(fcntl(owned, F_GETFD), FD_CLOEXEC) << "the host still watches it";

  plugkit::FinishRunLoopChanges();
  EXPECT_EQ(host.runLoop().timerCount(), 1) << "the tick's own timer, whose owner lives on";
  EXPECT_EQ(host.runLoop().eventHandlerCount(), 0);
  EXPECT_EQ(fcntl(owned, F_GETFD), -1) << "the watched copy is closed";
  tick.Stop();
  late.Stop();
  EXPECT_EQ(host.runLoop().referenceCount(), 1u) << "nothing of ours holds the loop";
  close(fds[0]);
  close(fds[1]);
}

// A timer stopped by another's tick is removed after that tick, while the host's walk still holds it.
TEST(RunLoopHooks, ATimerStoppedByAnotherTickOutlivesTheHostsWalk)
{
  testhost::Host host;
  host.runLoop().habit = testhost::RunLoopHabit::kWalksHandlersLive;
  auto second = std::make_unique<RunLoopTimer>();
  int secondCalls = 0;
  RunLoopTimer first;
  ASSERT_TRUE(first.Start(&host.runLoop(), 16, [&] { second.reset(); }));
  ASSERT_TRUE(second->Start(&host.runLoop(), 16, [&] { ++secondCalls; }));
  host.pump(16); // the walk calls the second timer after the first has removed it
  EXPECT_EQ(secondCalls, 0);
  EXPECT_EQ(host.runLoop().timerCount(), 1);
}

// A host whose loop takes timers but never calls them back, while it serves descriptors.
struct DeafToTimers : testhost::RunLoop
{
  Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler*,
                                              Steinberg::Linux::TimerInterval) override
  {
    return Steinberg::kResultTrue;
  }
  // As such a host's loop does: waits until a watched descriptor is readable, then serves it.
  void waitAndServe()
  {
    std::vector<pollfd> fds;
    for (int fd : descriptors())
      fds.push_back({fd, POLLIN, 0});
    ASSERT_GT(poll(fds.data(), fds.size(), 2000), 0) << "nothing to serve";
    pump(0);
  }
};

TEST(RunLoopHooks, ALoopThatNeverCallsItsTimersIsTickedThroughADescriptor)
{
  DeafToTimers loop;
  RunLoopTimer timer;
  int calls = 0;
  ASSERT_TRUE(timer.Start(
    &loop, 5, [&] { ++calls; }, 1));
  EXPECT_TRUE(timer.StandInRunning());
  EXPECT_EQ(loop.eventHandlerCount(), 1);
  for (int i = 0; i < 3; ++i)
    loop.waitAndServe();
  EXPECT_EQ(calls, 3);
  timer.Stop();
  EXPECT_EQ(loop.eventHandlerCount(), 0);
}

TEST(RunLoopHooks, TheStandInStopsWhenTheHostsTimerFires)
{
  // Both running at once would double the frame rate.
  testhost::Host host;
  RunLoopTimer timer;
  int calls = 0;
  ASSERT_TRUE(timer.Start(&host.runLoop(), 16, [&] { ++calls; }));
  EXPECT_TRUE(timer.StandInRunning());
  host.pump(16);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(timer.StandInRunning());
  EXPECT_EQ(host.runLoop().eventHandlerCount(), 0);
  EXPECT_EQ(host.runLoop().timerCount(), 1);
}

TEST(RunLoopHooks, AStandInCallbackMayDestroyItsOwner)
{
  DeafToTimers loop;
  auto timer = std::make_unique<RunLoopTimer>();
  int calls = 0;
  ASSERT_TRUE(timer->Start(
    &loop, 5,
    [&] {
      ++calls;
      timer.reset();
    },
    1));
  loop.waitAndServe();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(timer, nullptr);
  EXPECT_EQ(loop.eventHandlerCount(), 0);
}

// A host that keeps its reference a little past unregistering and still calls once.
TEST(RunLoopHooks, CallsAfterStoppingReachNobody)
{
  testhost::Host host;
  int calls = 0;
  Steinberg::Linux::ITimerHandler* kept = nullptr;
  struct Spy : testhost::RunLoop
  {
    Steinberg::Linux::ITimerHandler** kept;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* h,
                                                Steinberg::Linux::TimerInterval ms) override
    {
      h->addRef();
      *kept = h;
      return testhost::RunLoop::registerTimer(h, ms);
    }
  } spy;
  spy.kept = &kept;
  {
    RunLoopTimer timer;
    ASSERT_TRUE(timer.Start(&spy, 16, [&] { ++calls; }));
  }
  ASSERT_NE(kept, nullptr);
  kept->onTimer();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(kept->release(), 0u);
}

} // namespace
} // namespace vemlor::x11test

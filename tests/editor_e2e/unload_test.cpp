// A host that removes the editor's view inside performEdit of a knob drag and then unloads the module
// at once: terminate, release, ModuleExit and dlclose, with no turn of its loop in between. Nothing of
// the plug-in stays registered with the host's loop, which turns on without calling into the unloaded
// module, and no descriptor of the plug-in stays open. In host loops of each habit, with timers that
// fire and without, offering the loop through the view's frame alone as most hosts do.
#include "tests/editor_e2e/e2e_fixture.h"
#include "tests/editor_e2e/xdo_driver.h"

#include <poll.h>
#include <sys/wait.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace vemlor::e2e {
namespace {

using testhost::RunLoopHabit;

// Closes the session's view for the host inside the call the habit acts in.
class ViewCloser final : public testhost::ViewShower
{
public:
  explicit ViewCloser(EditorSession& s)
    : s(s)
  {}
  void closeView() override { s.close(); }
  void reopenView() override {}

private:
  EditorSession& s;
};

// What the unload left: registrations per kind and the descriptors open that were not before.
struct Left
{
  bool waitedAtUnload = false;
  int timers = 0;
  int watches = 0;
  std::map<int, std::string> descriptors;
};

std::string describe(const std::map<int, std::string>& descriptors)
{
  std::string text;
  for (const auto& [fd, target] : descriptors)
    text += " " + std::to_string(fd) + " (" + target + ")";
  return text.empty() ? " none" : text;
}

// One host's run: the view removed inside performEdit of a real drag, the module unloaded before the
// loop turns again, then the loop turned a few times.
// unload false: the host turns its loop on instead, and unloads only after that.
void unloadRightAfterTheClose(RunLoopHabit habit, bool timersFire, Left& left, bool unload = true)
{
  const std::map<int, std::string> before = testhost::openDescriptors();
  {
    EditorSession s(false);
    ASSERT_TRUE(s) << s.session.error;
    testhost::Host& host = s.session.host;
    host.runLoop().habit = habit;
    host.runLoop().callsTimers = timersFire;
    ASSERT_TRUE(s.open());
    // The knob is the user's while the morph field does not drive it.
    ASSERT_NO_FATAL_FAILURE(setMorphOf(s, false));
    ViewCloser closer(s);
    host.handler().viewShower = &closer;
    host.handler().viewHabit = testhost::ViewHabit::kClosesView;
    host.handler().viewHabitCalls = {testhost::HandlerCall::Kind::PerformEdit};

    // The drag is served as it comes, by the descriptors alone (no timer is due in a turn of 0 ms),
    // and never again once the host has closed the view.
    const Rect knob = mainCutoffKnob();
    const pid_t drag = x11test::StartTool(
      {"xdotool", "mousemove", "--window", std::to_string(s.window()),
       std::to_string(std::lround(knob.cx() * s.scale())), std::to_string(std::lround(knob.cy() * s.scale())),
       "mousedown", "1", "mousemove_relative", "--", "0", "-4", "mousemove_relative", "--", "0", "-4", "mouseup", "1"});
    ASSERT_GT(drag, 0);
    int status = 0;
    bool ended = false;
    for (int wait = 0; wait < 1000 && !(ended && host.handler().viewHabitActs() > 0); ++wait)
    {
      ended = ended || waitpid(drag, &status, WNOHANG) == drag;
      if (host.handler().viewHabitActs() > 0)
      {
        poll(nullptr, 0, 5);
        continue;
      }
      std::vector<pollfd> waits;
      for (int fd : host.descriptors())
        waits.push_back({fd, POLLIN, 0});
      if (poll(waits.data(), waits.size(), 5) > 0)
        host.pump(0);
    }
    ASSERT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "xdotool";
    ASSERT_GT(host.handler().viewHabitActs(), 0);
    ASSERT_FALSE(s.isOpen());
    // Closed inside a tick of ours, the view's removals are made when the tick returns: nothing waits.
    left.waitedAtUnload = host.registrationCount() > 0;
    if (!unload)
    {
      // The connection's watch waits for a tick while the editor's connection is closed: the loop
      // must not be left watching a closed descriptor meanwhile (the loop fails the test if it is).
      for (int turn = 0; turn < 4; ++turn)
        host.pump(16);
      left.timers = host.registrationCount();
      return;
    }

    s.session.plugin->teardownLeavingLoops();
    s.session.plugin.reset();
    const auto unload = s.session.bundle->close();
    EXPECT_TRUE(unload.exited);
    EXPECT_TRUE(unload.closed);
    EXPECT_FALSE(s.session.bundle->libraryMapped()) << "the module stays: nothing of it could crash the host";
    for (testhost::RunLoop* loop : host.loops())
    {
      left.timers += loop->timerCount();
      left.watches += loop->eventHandlerCount();
    }
    // Their code is gone: a call would crash the host.
    host.forgetRegistrations();
    for (int turn = 0; turn < 4; ++turn)
      host.pump(16);
  }
  for (const auto& [fd, target] : testhost::openDescriptors())
    if (before.find(fd) == before.end() || before.at(fd) != target)
      left.descriptors[fd] = target;
}

TEST(UnloadRightAfterAClose, LeavesNothingRegisteredWithTheHostAndNoDescriptorOpen)
{
  REQUIRE_X_DISPLAY();
  const struct
  {
    const char* name;
    RunLoopHabit habit;
    bool timersFire;
  } rows[] = {
    {"tolerant", RunLoopHabit::kTolerant, true},
    {"walking handlers live", RunLoopHabit::kWalksHandlersLive, true},
    {"dropping hung-up watches", RunLoopHabit::kDropsHungUpWatches, true},
    {"tolerant, timers never fire", RunLoopHabit::kTolerant, false},
    {"walking handlers live, timers never fire", RunLoopHabit::kWalksHandlersLive, false},
    {"dropping hung-up watches, timers never fire", RunLoopHabit::kDropsHungUpWatches, false},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    Left left;
    // A frame tick of a loop whose timers never fire may take the drag before the connection's watch
    // does (both readable in one turn): then it is run again, more often on a loaded machine.
    for (int run = 0; run < 10 && !left.waitedAtUnload; ++run)
    {
      left = Left{};
      ASSERT_NO_FATAL_FAILURE(unloadRightAfterTheClose(row.habit, row.timersFire, left));
    }
    ASSERT_TRUE(left.waitedAtUnload) << "the view was never closed with removals waiting";
    EXPECT_EQ(left.timers, 0) << "timers left registered";
    EXPECT_EQ(left.watches, 0) << "watches left registered";
    EXPECT_TRUE(left.descriptors.empty()) << "descriptors left open:" << describe(left.descriptors);
  }
}

TEST(UnloadRightAfterAClose, AHostThatTurnsItsLoopOnFirstWatchesNoClosedDescriptor)
{
  REQUIRE_X_DISPLAY();
  Left left;
  for (int run = 0; run < 3 && !left.waitedAtUnload; ++run)
  {
    left = Left{};
    ASSERT_NO_FATAL_FAILURE(unloadRightAfterTheClose(RunLoopHabit::kTolerant, true, left, false));
  }
  ASSERT_TRUE(left.waitedAtUnload) << "the view was never closed with removals waiting";
  EXPECT_EQ(left.timers, 0) << "timers and watches left registered after the loop's turns";
}

} // namespace
} // namespace vemlor::e2e

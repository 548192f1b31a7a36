// Restores under the lock a host holds across them (Ardour 7's preset loading holds it across setState,
// setComponentState and its reading of every value, and its restartComponent takes it too, but on its
// process thread): the product's bundle, with its editor never opened, opened or closed.
#include "tests/editor_view/view_session.h"

#if defined(VEMLOR_BUNDLE_PATH)
#include "product/params/params.h"
#include "tests/IPlugin/VST3/host_session.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vemlor::viewtest {
namespace {

using namespace Steinberg;
using testhost::HandlerCall;
using testhost::HostHabit;

constexpr int32 kValues = Vst::kParamValuesChanged;
constexpr int32 kLatency = Vst::kLatencyChanged;
constexpr int64_t kLatencyAt8x = 8;
constexpr double kDriveBefore = 0.2;
constexpr double kDriveRestored = 0.8;

// The editor when the host restores.
enum class Editor
{
  kNeverMade,
  kMadeAndClosed,         // opened, its loop ticked the idle, closed
  kOpen,                  // open, its loop ticked the idle
  kOpenNotTicked,         // just opened: its loop has not called the idle yet
  kReopenedNotTicked,     // closed after its loop ticked; a new one open whose loop has not yet
  kOpenRemovedBeforeTick, // open and ticked; the host removes it before the loop's next turn
};

// The product in the test host's window, processing, MORPH off and at 1x, everything it had to tell
// the host told.
struct LockedRestore
{
  explicit LockedRestore(const std::string& hostName)
    : s(VEMLOR_BUNDLE_PATH, false, hostName)
  {}

  bool prepare()
  {
    if (!s || !s.plugin->startProcessing({}))
      return false;
    set(zarvo::par_morph_active, 0.0);
    set(zarvo::par_oversampling, 1.0);
    set(zarvo::par_main_drive, kDriveRestored);
    restored = s.plugin->getState().value_or(std::vector<uint8_t>{});
    set(zarvo::par_oversampling, 0.0);
    set(zarvo::par_main_drive, kDriveBefore);
    return !restored.empty() && s.host.handler().heardLatency.load() == 0;
  }

  // A host write, then a block and a loop turn for whatever it made the plug-in tell.
  void set(zarvo::EParams param, double normalized)
  {
    s.controller().setParamNormalized(static_cast<Vst::ParamID>(param), normalized);
    s.plugin->process(64);
    s.host.pump(20);
  }

  bool open()
  {
    view = s.plugin->createView();
    return s.plugin->attachView(view, parent.parent());
  }
  void close()
  {
    if (!view)
      return;
    s.plugin->removeView(view);
    s.plugin->releaseView(std::exchange(view, nullptr));
  }
  // Turns of the loop with the idle ticking on it.
  void tick()
  {
    for (int i = 0; i < 3; ++i)
      s.host.pump(20);
  }

  bool place(Editor editor)
  {
    switch (editor)
    {
    case Editor::kNeverMade: return true;
    case Editor::kMadeAndClosed:
      if (!open())
        return false;
      tick();
      close();
      return true;
    case Editor::kOpen:
    case Editor::kOpenRemovedBeforeTick:
      if (!open())
        return false;
      tick();
      return true;
    case Editor::kOpenNotTicked: return open();
    case Editor::kReopenedNotTicked:
      if (!open())
        return false;
      tick();
      close();
      return open();
    }
    return false;
  }

  // The restore, under the host's lock: setState, setComponentState, every value read.
  bool restore()
  {
    s.plugin->setHabit(HostHabit::kLockAcrossSetState);
    s.host.handler().clearCalls();
    const bool done = s.plugin->setState(restored);
    s.plugin->setHabit(HostHabit::kPolite);
    return done;
  }

  // The flags of the restarts the host handled on its main thread since the restore, and how many.
  std::pair<int, int32> restarts()
  {
    int count = 0;
    int32 flags = 0;
    for (const HandlerCall& call : s.host.handler().calls())
    {
      if (call.kind != HandlerCall::Kind::RestartComponent)
        continue;
      ++count;
      flags |= call.flags;
    }
    return {count, flags};
  }

  testhost::HostWindow parent{1200, 700};
  testhost::HostSession s;
  IPlugView* view = nullptr;
  std::vector<uint8_t> restored;
};

struct EditorCase
{
  const char* name;
  Editor editor;
};

TEST(HostLockAcrossRestore, ArdourNeverWaitsOnItsLockAndEndsWithTheRestoredValuesAndTheLatencyWithinTheNextBlock)
{
  REQUIRE_X_DISPLAY();
  const EditorCase cases[] = {
    {"editor never made", Editor::kNeverMade},
    {"editor made and closed", Editor::kMadeAndClosed},
    {"editor open", Editor::kOpen},
    {"editor open, its loop not ticked yet", Editor::kOpenNotTicked},
    {"editor reopened, the new loop not ticked yet", Editor::kReopenedNotTicked},
  };
  for (const EditorCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    LockedRestore r(testhost::HostApplication::kArdour);
    ASSERT_TRUE(r.prepare()) << r.s.error;
    ASSERT_TRUE(r.place(c.editor));

    // A restart inside the lock would fail the test at once (the handler's freezeIsFault).
    r.s.host.handler().clearOffMainThreadRestartFlags();
    ASSERT_TRUE(r.restore());
    EXPECT_EQ(r.s.host.handler().frozenRestarts(), 0)
      << "flags 0x" << std::hex << r.s.host.handler().frozenRestartFlags();
    const auto& read = r.s.plugin->valuesReadInRestore();
    const auto drive = static_cast<Vst::ParamID>(zarvo::par_main_drive);
    const auto oversampling = static_cast<Vst::ParamID>(zarvo::par_oversampling);
    ASSERT_TRUE(read.count(drive) && read.count(oversampling));
    EXPECT_DOUBLE_EQ(read.at(drive), kDriveRestored);
    EXPECT_DOUBLE_EQ(read.at(oversampling), 1.0);
    EXPECT_EQ(r.s.plugin->processor()->getLatencySamples(), static_cast<uint32>(kLatencyAt8x));

    // The next block tells the host the latency, from its process thread, where it takes no lock.
    r.s.plugin->process(64);
    EXPECT_EQ(r.s.host.handler().heardLatency.load(), kLatencyAt8x);
    EXPECT_EQ(r.s.host.handler().offMainThreadRestartFlags() & ~kLatency, 0);

    // Whatever the loop sends later agrees with what the host read.
    r.tick();
    r.s.plugin->process(64);
    EXPECT_EQ(r.s.host.handler().frozenRestarts(), 0);
    EXPECT_EQ(r.s.host.handler().heardLatency.load(), kLatencyAt8x);
    EXPECT_DOUBLE_EQ(r.s.controller().getParamNormalized(drive), kDriveRestored);
    r.close();
    EXPECT_TRUE(r.s.plugin->teardown().clean());
  }
}

// Ardour shows the declared defaults until told to read the values: a new instance's values are
// announced from its first block, whether or not the host wrote a value first, and not at all after a
// restore (Ardour reads every value itself after one). Nothing reaches it on its main thread, whose
// loop only ticks once the window is open.
TEST(HostLockAcrossRestore, ArdourHearsTheValuesANewInstanceStartsFromWithoutWaitingOnItsLock)
{
  REQUIRE_X_DISPLAY();
  enum class First
  {
    kNothing,
    kHostWrite,
    kRestore,
  };
  struct AnnounceCase
  {
    const char* name;
    First first;
    bool fromFirstBlock;
    bool atLoopTick;
  };
  const AnnounceCase cases[] = {
    {"nothing before the first block: the first block", First::kNothing, true, false},
    {"a host write first: the first block", First::kHostWrite, true, false},
    {"a restore first: never", First::kRestore, false, false},
  };
  for (const AnnounceCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    LockedRestore r(testhost::HostApplication::kArdour);
    ASSERT_TRUE(r.s) << r.s.error;
    ASSERT_TRUE(r.s.plugin->startProcessing({}));
    if (c.first == First::kHostWrite)
      r.s.controller().setParamNormalized(static_cast<Vst::ParamID>(zarvo::par_main_drive), 0.3);
    if (c.first == First::kRestore)
    {
      // The state with bypass on: bytes the plug-in does not hold, so a real restore.
      std::vector<uint8_t> state = r.s.plugin->getState().value_or(std::vector<uint8_t>{});
      ASSERT_GE(state.size(), 4u);
      state[state.size() - 4] = 1;
      r.s.plugin->setHabit(HostHabit::kLockAcrossSetState);
      ASSERT_TRUE(r.s.plugin->setState(state));
    }
    for (int i = 0; i < 3; ++i)
      r.s.plugin->process(64);
    EXPECT_EQ((r.s.host.handler().offMainThreadRestartFlags() & kValues) != 0, c.fromFirstBlock);
    EXPECT_EQ(r.restarts().first, 0) << "a restart on the host's main thread without its loop";

    ASSERT_TRUE(r.open());
    r.tick();
    EXPECT_EQ((r.restarts().second & kValues) != 0, c.atLoopTick);
    r.close();
    EXPECT_TRUE(r.s.plugin->teardown().clean());
  }
}

// Another host takes a restart inside setState unless its loop has shown that it ticks the idle; one
// held for that tick goes out at the first moment after the restore where nothing holds it back.
TEST(HostLockAcrossRestore, ARestartHeldForTheLoopsTickGoesOutAtTheFirstMomentAllowed)
{
  REQUIRE_X_DISPLAY();
  struct HeldCase
  {
    const char* name;
    Editor editor;
    bool heardInsideSetState;
  };
  const HeldCase cases[] = {
    {"editor open: the next tick", Editor::kOpen, false},
    {"editor removed before the next tick: the removal", Editor::kOpenRemovedBeforeTick, false},
    {"editor open, its loop not ticked yet: at once", Editor::kOpenNotTicked, true},
    {"editor reopened, the new loop not ticked yet: at once", Editor::kReopenedNotTicked, true},
    {"editor never made: at once", Editor::kNeverMade, true},
  };
  for (const HeldCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    LockedRestore r(testhost::HostApplication::kName);
    ASSERT_TRUE(r.prepare()) << r.s.error;
    ASSERT_TRUE(r.place(c.editor));

    ASSERT_TRUE(r.restore());
    if (c.heardInsideSetState)
    {
      EXPECT_EQ(r.s.host.handler().frozenRestartFlags() & (kValues | kLatency), kValues | kLatency);
    }
    else
    {
      EXPECT_EQ(r.s.host.handler().frozenRestarts(), 0)
        << "flags 0x" << std::hex << r.s.host.handler().frozenRestartFlags();
      if (c.editor == Editor::kOpenRemovedBeforeTick)
        r.close();
      else
        r.tick();
      const auto [count, flags] = r.restarts();
      EXPECT_EQ(count, 1);
      EXPECT_EQ(flags & (kValues | kLatency), kValues | kLatency) << std::hex << flags;
      EXPECT_EQ(r.s.host.handler().heardLatency.load(), kLatencyAt8x);
    }
    r.close();
    EXPECT_TRUE(r.s.plugin->teardown().clean());
  }
}

} // namespace
} // namespace vemlor::viewtest
#endif

// The test host against a fixture plug-in that misbehaves on request.
#include "tests/hostselftest/fixtures/fixture_ids.h"
#include "tests/host/test_host.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace vemlor::testhost {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
namespace fx = vemlor::fixture;

// Each test gets its own Host, the fixture bundle and one instance of the bundle's "Audio Module
// Class" class. A failed ASSERT in SetUp ends that test before its body runs.
class FixtureTest : public ::testing::Test
{
protected:
  // The order matters here: the bundle must be open before its class can be looked up, and
  // Plugin::create needs the bundle, the class info and the host. When a step fails, error holds
  // the message that the ASSERT prints.
  void SetUp() override
  {
    std::string error;
    bundle = Bundle::open(VEMLOR_FIXTURE_BUNDLE, error);
    ASSERT_TRUE(bundle) << error;
    const ClassInfo* info = bundle->findClass("Audio Module Class");
    ASSERT_NE(info, nullptr);
    plugin = Plugin::create(*bundle, *info, host, error);
    ASSERT_TRUE(plugin) << error;
  }

  // The instance goes before the bundle closes, so the module is never closed under a live
  // instance. The bundle is null when SetUp failed to open it, and then there is nothing to close.
  // close() must report a clean unload.
  void TearDown() override
  {
    plugin.reset();
    if (bundle)
    {
      EXPECT_TRUE(bundle->close().clean());
    }
  }

  // Only the sample size and the maximum block size are set; the other ProcessConfig fields keep
  // their defaults. An ASSERT failure here returns from this helper only, not from the calling
  // test.
  void start(int32 sampleSize, int32 block)
  {
    ProcessConfig config;
    config.sampleSize = sampleSize;
    config.maxBlockSize = block;
    ASSERT_TRUE(plugin->startProcessing(config)) << plugin->lastError();
  }

  // Writes value into the first frames samples of every channel of input bus 0. frames must not
  // exceed the block size given to start.
  void fillInputs(int32 frames, double value)
  {
    for (int32 c = 0; c < plugin->channelCount(kInput, 0); ++c)
      std::fill_n(plugin->input(0, c), frames, value);
  }

  // The host is declared first, so it is destroyed after the plugin and the bundle that refer to
  // it.
  Host host;
  std::unique_ptr<Bundle> bundle;
  std::unique_ptr<Plugin> plugin;
};

// ---- The checks the host makes on every block and at teardown

struct MisbehaviourCase
{
  const char* name;
  int32 sampleSize;
  int paramId; // switched on in the first block; -1 for none
  // True when every block is expected to record at least one allocation inside process.
  bool expectAllocations;
  // True when every block is expected to leave the audio thread's floating-point mode changed.
  bool expectFpModeChange;
};

// Each MisbehaviourCase below runs the same test with a fresh fixture.
class HostCatches : public FixtureTest, public ::testing::WithParamInterface<MisbehaviourCase>
{};

// The parameter is switched on in block 0 only, yet the same expectations apply to all three
// blocks. The misbehaviour must therefore persist once switched on, and so must the host's
// detection of it. For the LeaksFpMode cases, that gives one mode change per block.
TEST_P(HostCatches, MisbehaviourInsideProcess)
{
  const MisbehaviourCase& c = GetParam();
  start(c.sampleSize, 64);
  std::vector<BlockReport> reports;
  for (int block = 0; block < 3; ++block)
  {
    fillInputs(64, 0.25);
    // The change sits at sample offset 0 with the normalized value 1.0, so it takes effect from
    // the block's first sample.
    if (block == 0 && c.paramId >= 0)
      plugin->addParameterChange(static_cast<ParamID>(c.paramId), 0, 1.0);
    reports.push_back(plugin->process(64));
  }
  for (const BlockReport& r : reports)
  {
    EXPECT_EQ(r.result, kResultOk);
    EXPECT_EQ(r.allocations > 0, c.expectAllocations);
    EXPECT_EQ(!r.fpModeKept(), c.expectFpModeChange);
    // The host restores the audio thread's mode after a leak, so every block starts alike.
    EXPECT_EQ(r.fpModeBefore, reports.front().fpModeBefore);
    // A block counts as clean only when it had neither allocations nor a floating-point mode
    // change.
    EXPECT_EQ(r.clean(), !c.expectAllocations && !c.expectFpModeChange);
  }
  EXPECT_EQ(plugin->totalAllocations() > 0, c.expectAllocations);
  // Three blocks, each counting one change: 3 for the leaking cases, otherwise 0.
  EXPECT_EQ(plugin->fpModeChanges(), c.expectFpModeChange ? 3 : 0);
  // Teardown must still be clean in the misbehaving cases, because what these cases test happens
  // per block.
  EXPECT_TRUE(plugin->teardown().clean());
}

// The lambda turns each case's name into the test's name, so the names must be unique and valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(Fixture, HostCatches,
                         ::testing::Values(MisbehaviourCase{"WellBehaved32", kSample32, -1, false, false},
                                           MisbehaviourCase{"WellBehaved64", kSample64, -1, false, false},
                                           MisbehaviourCase{"Allocates32", kSample32, fx::kAllocate, true, false},
                                           MisbehaviourCase{"Allocates64", kSample64, fx::kAllocate, true, false},
                                           MisbehaviourCase{"LeaksFpMode32", kSample32, fx::kLeakFpMode, false, true},
                                           MisbehaviourCase{"LeaksFpMode64", kSample64, fx::kLeakFpMode, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// LeakSanitizer's exemption for one block, in a program built with it (a weak reference: null in any other).
extern "C" void __lsan_ignore_object(const void* block) __attribute__((weak));

TEST_F(FixtureTest, TeardownReportsAReferenceThePluginKept)
{
  // Set through the controller with no processing started; this alone makes the fixture keep its
  // reference.
  plugin->controller()->setParamNormalized(fx::kKeepReference, 1.0);
  // The component outlives the test on purpose: that is what the report must show.
  if (__lsan_ignore_object)
    __lsan_ignore_object(plugin->component());
  // Exactly one component reference must remain, and the host must hold none, so the report is not
  // clean for that reason alone.
  const TeardownReport report = plugin->teardown();
  EXPECT_EQ(report.componentReferencesLeft, 1u);
  EXPECT_TRUE(report.hostReferencesHeld.empty());
  EXPECT_FALSE(report.clean());
}

// ---- What the host delivers: sample-accurate changes and events, in both sample sizes

struct DeliveryCase
{
  const char* name;
  int32 sampleSize;
  int32 block;
  // Pairs of sample offset and normalized gain. They may be listed in any order, and the test
  // sorts them before checking.
  std::vector<std::pair<int32, double>> gainPoints;
  int32 noteOffset; // -1: no note
  // Added to the output at the note's sample only.
  float velocity;
};

class HostDelivers : public FixtureTest, public ::testing::WithParamInterface<DeliveryCase>
{};

// The expected output is the input times a gain that starts at 1.0 and steps to each point's value
// at its offset. The note's velocity is added at its sample. A second, empty block then checks
// that the last gain persists.
TEST_P(HostDelivers, ChangesAndEventsAtTheirSampleOffsets)
{
  const DeliveryCase& c = GetParam();
  start(c.sampleSize, c.block);
  // This local constant hides the kInput bus direction inside the test body; fillInputs is
  // unaffected because it is a separate function.
  constexpr double kInput = 0.5;
  fillInputs(c.block, kInput);
  for (auto [offset, value] : c.gainPoints)
    plugin->addParameterChange(fx::kGain, offset, value);
  if (c.noteOffset >= 0)
    plugin->addEvent(noteOnEvent(c.noteOffset, 60, c.velocity));
  ASSERT_TRUE(plugin->process(c.block).clean());

  // Float output is checked to about float precision, double output much more tightly.
  const double tolerance = c.sampleSize == kSample32 ? 1e-6 : 1e-12;
  // Pairs sort by offset first and then by value, which gives the order in which the gains take
  // effect.
  auto points = c.gainPoints;
  std::sort(points.begin(), points.end());
  for (int32 ch = 0; ch < 2; ++ch)
  {
    double gain = 1.0;
    size_t next = 0;
    for (int32 i = 0; i < c.block; ++i)
    {
      // For example, PointsAddedOutOfOrder64 sorts to (0, 0.75), (37, 0.5), (100, 0.1). Sample 36
      // expects 0.5 × 0.75 = 0.375, sample 63 expects 0.5 × 0.5 + 0.5 = 0.75, and sample 100
      // expects 0.05.
      while (next < points.size() && points[next].first <= i)
        gain = points[next++].second;
      const double expected = kInput * gain + (i == c.noteOffset ? c.velocity : 0.0);
      ASSERT_NEAR(plugin->output(0, ch)[i], expected, tolerance) << "channel " << ch << ", sample " << i;
    }
  }
  // Changes and events belong to one block: the next one carries none.
  fillInputs(c.block, kInput);
  ASSERT_TRUE(plugin->process(c.block).clean());
  // The gain from the previous block carries over, with no note. In ChangeAndNoteOnLastSample64
  // the last point sets 0.0, so the last sample must be 0 even though that sample held the note a
  // block earlier.
  const double lastGain = points.empty() ? 1.0 : points.back().second;
  // Only channel 1's last sample is checked here.
  EXPECT_NEAR(plugin->output(0, 1)[c.block - 1], kInput * lastGain, tolerance);
}

INSTANTIATE_TEST_SUITE_P(
  Fixture, HostDelivers,
  ::testing::Values(DeliveryCase{"NothingQueued32", kSample32, 32, {}, -1, 0.0f},
                    DeliveryCase{"OneChangeMidBlock32", kSample32, 64, {{20, 0.25}}, -1, 0.0f},
                    DeliveryCase{
                      "PointsAddedOutOfOrder64", kSample64, 128, {{100, 0.1}, {0, 0.75}, {37, 0.5}}, 63, 0.5f},
                    DeliveryCase{"ChangeAndNoteOnLastSample64", kSample64, 256, {{255, 0.0}}, 255, 1.0f},
                    DeliveryCase{"BlockOfOne32", kSample32, 1, {{0, 0.5}}, 0, 0.25f}),
  [](const auto& info) { return std::string(info.param.name); });

// ---- State through memory streams

TEST_F(FixtureTest, StateMovesBetweenInstancesThroughMemoryStreams)
{
  // The input is zero, so the block only applies the gain change that goes into the state.
  start(kSample32, 16);
  fillInputs(16, 0.0);
  plugin->addParameterChange(fx::kGain, 0, 0.25);
  ASSERT_TRUE(plugin->process(16).clean());
  const auto saved = plugin->getState();
  ASSERT_TRUE(saved);
  // The saved state is exactly one double, the gain.
  EXPECT_EQ(saved->size(), sizeof(double));

  // A host per instance: its reference check and call record then belong to that instance alone.
  Host secondHost;
  std::string error;
  // The second instance uses the bundle's first class and its own host, so the calls checked below
  // come from the second instance alone.
  auto second = Plugin::create(*bundle, bundle->classes().front(), secondHost, error);
  ASSERT_TRUE(second) << error;
  ASSERT_TRUE(second->setState(*saved));
  EXPECT_EQ(second->getState(), saved);
  EXPECT_DOUBLE_EQ(second->controller()->getParamNormalized(fx::kGain), 0.25);
  // Restoring the state must cause exactly one restartComponent call with kParamValuesChanged,
  // made on the main thread.
  const auto& calls = secondHost.handler().calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, HandlerCall::Kind::RestartComponent);
  EXPECT_EQ(calls[0].flags, kParamValuesChanged);
  EXPECT_TRUE(calls[0].onMainThread);

  // Three bytes are fewer than sizeof(double), so setState must refuse them.
  EXPECT_FALSE(second->setState({1, 2, 3})); // too short to hold the gain
  EXPECT_TRUE(second->teardown().clean());
}

// ---- The view, its frame and the frame's run loop

TEST_F(FixtureTest, ViewRunsOnTheFrameRunLoopAndIsReleased)
{
  // Only the default view name yields a view; any other name returns null.
  EXPECT_EQ(plugin->createView("another"), nullptr);
  IPlugView* view = plugin->createView();
  ASSERT_NE(view, nullptr);
  // The view is attached with no parent window; attaching registers one timer on the frame's run
  // loop.
  ASSERT_TRUE(plugin->attachView(view, nullptr));
  EXPECT_EQ(host.runLoop().timerCount(), 1);

  // Time is advanced by hand. One ms short of the view's interval fires nothing, and the next ms
  // fires the timer once. The timer then asks the frame for one resize, and getSize reports the
  // new size.
  EXPECT_EQ(host.pump(fx::kViewTimerMs - 1), 0);
  EXPECT_EQ(host.pump(1), 1);
  ASSERT_EQ(host.frame().resizeRequests().size(), 1u);
  ViewRect size;
  ASSERT_EQ(view->getSize(&size), kResultTrue);
  EXPECT_EQ(size.getWidth(), fx::kResizedWidth);
  EXPECT_EQ(size.getHeight(), fx::kResizedHeight);

  // Removing the view must unregister its timer. After that, releasing it drops the last
  // reference, leaving 0.
  EXPECT_TRUE(plugin->removeView(view));
  EXPECT_EQ(host.runLoop().timerCount(), 0);
  EXPECT_EQ(plugin->releaseView(view), 0u);
  EXPECT_TRUE(plugin->teardown().clean());
}

// Here the view stays attached through teardown. The report must name both host objects it still
// holds, and the timer must be gone so nothing calls into the module afterwards.
TEST_F(FixtureTest, TeardownReportsARunLoopRegistrationLeftBehind)
{
  IPlugView* view = plugin->createView();
  ASSERT_TRUE(plugin->attachView(view, nullptr));
  const TeardownReport report = plugin->teardown();
  EXPECT_EQ(report.hostReferencesHeld, (std::vector<std::string>{"run loop", "run loop timer"}));
  EXPECT_EQ(host.runLoop().timerCount(), 0); // dropped, so nothing calls into the module after it goes
  // Cleanup after the report; the results are not checked.
  plugin->removeView(view);
  plugin->releaseView(view);
}

// ---- The run loop's manual pump

class CountingTimer : public HostObject<Linux::ITimerHandler>
{
public:
  // No interface id is answered; the loop needs only the timer callback.
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override
  {
    *obj = nullptr;
    return kNoInterface;
  }
  void PLUGIN_API onTimer() override { ++fired; }
  int fired = 0;
};

struct PumpCase
{
  const char* name;
  uint64 intervalMs;
  // Milliseconds advanced by each pump call, in order.
  std::vector<uint64> pumps;
  int expectedFires;
};

class RunLoopPump : public ::testing::TestWithParam<PumpCase>
{};

// A timer fires at most once per pump once its interval has elapsed. With 20 ms, {10, 10} reaches
// 20 and fires once, while {100} spans five intervals but still fires once. With 10 ms, {10, 10,
// 10} fires three times.
TEST_P(RunLoopPump, FiresATimerOncePerPumpAfterItsInterval)
{
  const PumpCase& c = GetParam();
  RunLoop loop;
  CountingTimer timer;
  ASSERT_EQ(loop.registerTimer(&timer, c.intervalMs), kResultTrue);
  for (uint64 ms : c.pumps)
    loop.pump(ms);
  EXPECT_EQ(timer.fired, c.expectedFires);
  EXPECT_EQ(loop.unregisterTimer(&timer), kResultTrue);
  // Back to the test's own single reference, so unregistering released the loop's reference.
  EXPECT_EQ(timer.referenceCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Manual, RunLoopPump,
                         ::testing::Values(PumpCase{"NotBeforeTheInterval", 20, {19}, 0},
                                           PumpCase{"AfterTheIntervalInSteps", 20, {10, 10}, 1},
                                           PumpCase{"OnceHoweverManyIntervalsPassed", 20, {100}, 1},
                                           PumpCase{"EveryInterval", 10, {10, 10, 10}, 3},
                                           PumpCase{"NotWithoutTime", 10, {0, 0}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads one byte per call and unregisters itself when asked to.
class PipeReader : public HostObject<Linux::IEventHandler>
{
public:
  PipeReader(RunLoop& loop, bool unregisterWhenCalled)
    : loop(loop)
    , unregisterWhenCalled(unregisterWhenCalled)
  {}
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override
  {
    *obj = nullptr;
    return kNoInterface;
  }
  // A call counts only when one byte was actually read. A handler may unregister itself from
  // inside its own callback.
  void PLUGIN_API onFDIsSet(Linux::FileDescriptor fd) override
  {
    char byte;
    if (read(fd, &byte, 1) == 1)
      ++calls;
    if (unregisterWhenCalled)
      loop.unregisterEventHandler(this);
  }
  RunLoop& loop;
  bool unregisterWhenCalled;
  int calls = 0;
};

// Two handlers watch the same read end. Writing "ab" lets each read one byte, so the pump reports
// 2 handlers called. The self-unregistering one leaves, so "c" reaches only the other, for 3 reads
// in all.
TEST(RunLoopEvents, CallsHandlersOfReadableDescriptorsEvenWhenOneUnregistersItself)
{
  RunLoop loop;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  PipeReader once(loop, true), always(loop, false);
  loop.registerEventHandler(&once, fds[0]);
  loop.registerEventHandler(&always, fds[0]);

  // Nothing has been written yet, so the descriptor is not readable and no handler runs.
  EXPECT_EQ(loop.pump(0), 0); // nothing to read yet
  ASSERT_EQ(write(fds[1], "ab", 2), 2);
  EXPECT_EQ(loop.pump(0), 2);
  EXPECT_EQ(loop.eventHandlerCount(), 1);
  ASSERT_EQ(write(fds[1], "c", 1), 1);
  EXPECT_EQ(loop.pump(0), 1);
  EXPECT_EQ(once.calls + always.calls, 3);
  // After unregistering, each handler is back to the test's own single reference.
  EXPECT_EQ(once.referenceCount(), 1u);
  loop.unregisterEventHandler(&always);
  EXPECT_EQ(always.referenceCount(), 1u);
  close(fds[0]);
  close(fds[1]);
}

// A real host's poll trips over a watch left on a descriptor that is closed, or whose number another
// file has taken since: the loop reports each such watch once, as a failure of the running test, and
// its host's teardown is no longer clean.
TEST(RunLoopEvents, ReportsAWatchOnADescriptorClosedUnderIt)
{
  // Two ways the watched descriptor can go bad, each paired with a phrase the loop's failure
  // message must contain.
  const struct
  {
    const char* name;
    bool numberTaken;
    const char* report;
  } rows[] = {{"closed", false, "a watch on descriptor"},
              {"closed and its number taken by another file", true, "now names another file"}};
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    Host host;
    RunLoop& loop = host.runLoop();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    PipeReader reader(loop, false);
    loop.registerEventHandler(&reader, fds[0]);
    // While the descriptor is still open, a pump reports nothing.
    loop.pump(16);
    EXPECT_TRUE(loop.closedDescriptorWatches().empty()) << "open: nothing to report";

    if (row.numberTaken)
    {
      // Closes the pipe's end and gives its number to the other file in one step.
      const int other = open("/dev/null", O_RDONLY | O_CLOEXEC);
      // dup2 closes fds[0] and reuses its number for /dev/null in one call, so the number stays
      // valid but names another file.
      ASSERT_EQ(dup2(other, fds[0]), fds[0]);
      close(other);
    }
    else
    {
      close(fds[0]);
    }
    // The loop's report must be a non-fatal gtest failure whose message contains row.report; this
    // check captures it so the surrounding test does not fail.
    EXPECT_NONFATAL_FAILURE(loop.pump(16), row.report);
    // A second pump must not report the same watch again; if it did, that uncaptured failure would
    // fail this test.
    loop.pump(16);
    EXPECT_EQ(loop.closedDescriptorWatches().size(), 1u) << "once per watch";
    const auto held = host.heldReferences();
    // The bad watch also appears among the host's held references, which makes its teardown
    // unclean.
    EXPECT_NE(std::find(held.begin(), held.end(), "run loop watch on a closed descriptor"), held.end());

    loop.unregisterEventHandler(&reader);
    // In that case fds[0] now names /dev/null and is still open; in the other case it was already
    // closed.
    if (row.numberTaken)
      close(fds[0]);
    close(fds[1]);
  }
}

// ---- Module entry counting

TEST(ModuleEntry, RunsInitialisationOnceAndRefusesAnUnbalancedExit)
{
  // The test opens its own handle with RTLD_LOCAL and calls the entry points directly, without
  // going through the host.
  void* library =
    dlopen(Steinberg::Vst::HostModule::libraryPathOf(VEMLOR_FIXTURE_BUNDLE).c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(library, "ModuleEntry"));
  auto exit = reinterpret_cast<bool (*)()>(dlsym(library, "ModuleExit"));
  ASSERT_TRUE(entry && exit);
  // An exit before any entry is refused. Two entries need two exits, and a third exit is refused
  // again.
  EXPECT_FALSE(exit());
  EXPECT_TRUE(entry(library));
  EXPECT_TRUE(entry(library));
  EXPECT_TRUE(exit());
  EXPECT_TRUE(exit());
  EXPECT_FALSE(exit());
  EXPECT_EQ(dlclose(library), 0);
}

} // namespace
} // namespace vemlor::testhost

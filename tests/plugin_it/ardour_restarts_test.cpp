// What Ardour (and Mixbus, which hosts plug-ins as it does) hears of the plug-in, and from where.
// Ardour's restartComponent takes a lock of its wrapper on every thread but its engine's, and it holds
// that lock across the restores it makes and around every block, on whatever thread it processes: its
// engine's, its main thread (the plug-in analysis of a copy, a bounce), a thread of its own (a
// freeze), or, in 8.x, a disk thread that processes offline and takes no lock for a restart there.
// It shows the declared defaults until told to read the values, and gives the controller its own
// writes only when it next reads them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "product/Vemlor.h"
#include "tests/host/ardour_values.h"
#include "tests/plugin_it/support.h"

namespace vemlor::plugin_it {
namespace {

using namespace Steinberg;
using testhost::HandlerCall;
using testhost::HostApplication;
using testhost::HostHabit;
using testhost::ProcessOn;

constexpr int32 kValues = Vst::kParamValuesChanged;
constexpr int32 kLatency = Vst::kLatencyChanged;
constexpr int64_t kLatencyAt8x = 8;
constexpr int32 kBlock = 64;
constexpr uint64_t kIdleMs = plugkit::IPluginAPIBase::kIdleTimerIntervalMs;

Vst::ParamID id(zarvo::EParams param) { return static_cast<Vst::ParamID>(param); }

const char* const kArdourHosts[] = {HostApplication::kArdour, HostApplication::kMixbus};

// A new instance in a host of that name, with its idle clock in the test's hands. Without a run loop
// its idle runs only from host calls, as in Ardour with the plug-in's window closed.
struct ArdourInstance
{
  explicit ArdourInstance(const char* hostName, bool hostRunLoop = false, int32 processMode = Vst::kRealtime)
    : host(hostRunLoop, hostName)
    , processMode(processMode)
  {
    auto* created = new Vemlor(plugkit::InstanceInfo{});
    created->SetIdleClock([this] { return clockMs; });
    plug = created;
    plugin = Plugin::adopt(static_cast<Vst::IComponent*>(created), host, error);
  }
  ~ArdourInstance()
  {
    if (plugin)
    {
      EXPECT_TRUE(plugin->teardown().clean());
    }
  }

  bool start() { return plugin && plugin->startProcessing({kSampleRate, kBlockSize, Vst::kSample32, processMode}); }
  // The instance's state at 8x oversampling, with nothing else changed.
  std::vector<uint8_t> stateAt8x()
  {
    Chunk chunk = parseChunk(plugin->getState().value_or(std::vector<uint8_t>{})).value().chunk;
    chunk.param(zarvo::par_oversampling) = paramTable().plain(zarvo::par_oversampling, 1.0);
    return componentState(chunk);
  }
  // Ardour's preset loading: the restore under its lock.
  bool loadUnderLock(const std::vector<uint8_t>& state)
  {
    plugin->setHabit(HostHabit::kLockAcrossSetState);
    const bool done = plugin->setState(state);
    plugin->setHabit(HostHabit::kPolite);
    return done;
  }
  void blocks(int n, ProcessOn on = ProcessOn::kEngine)
  {
    for (int i = 0; i < n; ++i)
      EXPECT_TRUE(plugin->process(kBlock, on).clean());
  }
  // Idle time passes and the host makes a call.
  void idle(uint64_t ms)
  {
    clockMs += ms;
    plugin->controller()->getParamNormalized(0);
  }
  int64_t heardLatency() { return host.handler().heardLatency.load(); }
  int32 mainThreadRestartFlags()
  {
    int32 flags = 0;
    for (const HandlerCall& call : host.handler().calls())
      flags |= call.kind == HandlerCall::Kind::RestartComponent ? call.flags : 0;
    return flags;
  }

  uint64_t clockMs = 1000;
  testhost::Host host;
  int32 processMode;
  Vemlor* plug = nullptr;
  std::unique_ptr<Plugin> plugin;
  std::string error;
};

// Where Ardour processes after a preset load at 8x (from 1x) and whether its engine ran the instance
// before: no restart under its lock, whatever thread the blocks come from; the engine's next block
// tells it the latency.
TEST(ArdourRestarts, NoRestartGoesOutUnderTheLockItProcessesUnderAndItsEngineHearsTheLatencyInItsNextBlock)
{
  struct Row
  {
    const char* name;
    bool engineRanFirst; // the engine processed the instance before the load
    ProcessOn after;     // the blocks right after the load
    int32 processMode;
    bool engineFollows;     // then the engine's block
    bool heardBeforeEngine; // the host heard the latency from the blocks after the load
  };
  const Row rows[] = {
    {"the engine's next block", true, ProcessOn::kEngine, Vst::kRealtime, false, true},
    {"a bounce on the main thread", true, ProcessOn::kMainUnderLock, Vst::kRealtime, true, false},
    {"a freeze on a thread of its own", true, ProcessOn::kSideThreadUnderLock, Vst::kRealtime, true, false},
    {"the plug-in analysis of a copy restored from the session", false, ProcessOn::kMainUnderLock, Vst::kRealtime,
     false, false},
    {"a region effect processed offline on a disk thread", false, ProcessOn::kSideThread, Vst::kOffline, false, true},
  };
  for (const char* hostName : kArdourHosts)
  {
    for (const Row& row : rows)
    {
      SCOPED_TRACE(std::string(hostName) + ": " + row.name);
      ArdourInstance a(hostName, false, row.processMode);
      ASSERT_TRUE(a.start()) << a.error;
      const std::vector<uint8_t> preset = a.stateAt8x();
      if (row.engineRanFirst)
        a.blocks(3);
      ASSERT_EQ(a.heardLatency(), 0);

      ASSERT_TRUE(a.loadUnderLock(preset));
      a.blocks(3, row.after);
      a.plugin->endSideThread();
      EXPECT_EQ(a.host.handler().frozenRestarts(), 0)
        << "flags 0x" << std::hex << a.host.handler().frozenRestartFlags();
      EXPECT_EQ(a.heardLatency() == kLatencyAt8x, row.heardBeforeEngine);
      EXPECT_EQ(a.plugin->processor()->getLatencySamples(), static_cast<uint32>(kLatencyAt8x));
      if (row.engineFollows)
      {
        a.blocks(1);
        EXPECT_EQ(a.heardLatency(), kLatencyAt8x);
      }
      EXPECT_EQ(a.mainThreadRestartFlags(), 0) << "a restart on the main thread without a loop tick";
    }
  }
}

// A tick of the host's loop outside its lock tells it the latency without waiting for a block, so a
// host that processes nothing more (its transport stopped, the engine's blocks not reaching the
// instance) hears it; a block after that has nothing left to send.
TEST(ArdourRestarts, TheLoopsTickTellsTheLatencyWhenItComesBeforeTheNextBlock)
{
  for (const char* hostName : kArdourHosts)
  {
    SCOPED_TRACE(hostName);
    ArdourInstance a(hostName, true);
    ASSERT_TRUE(a.start()) << a.error;
    const std::vector<uint8_t> preset = a.stateAt8x();
    a.blocks(3);
    a.host.pump(kIdleMs);
    a.host.handler().clearCalls();
    a.host.handler().clearOffMainThreadRestartFlags();

    ASSERT_TRUE(a.loadUnderLock(preset));
    EXPECT_EQ(a.mainThreadRestartFlags(), 0);
    a.host.pump(kIdleMs);
    EXPECT_EQ(a.mainThreadRestartFlags() & kLatency, kLatency);
    EXPECT_EQ(a.heardLatency(), kLatencyAt8x);
    a.blocks(2);
    EXPECT_EQ(a.host.handler().offMainThreadRestartFlags(), 0);
    EXPECT_EQ(a.host.handler().frozenRestarts(), 0);
  }
}

// Idle polled from the host's reads under its lock is not a tick of its loop, however long the reads
// take: nothing held goes out there.
TEST(ArdourRestarts, IdlePolledWhileTheHostReadsUnderItsLockSendsNothing)
{
  for (const char* hostName : kArdourHosts)
  {
    SCOPED_TRACE(hostName);
    ArdourInstance a(hostName);
    ASSERT_TRUE(a.start()) << a.error;
    const std::vector<uint8_t> preset = a.stateAt8x();
    a.blocks(3);
    a.idle(kIdleMs);
    int polls = 0;
    a.plugin->beforeEachReadUnderLock = [&] {
      a.clockMs += kIdleMs;
      ++polls;
    };
    ASSERT_TRUE(a.loadUnderLock(preset));
    a.plugin->beforeEachReadUnderLock = nullptr;
    ASSERT_GT(polls, 1);
    EXPECT_EQ(a.host.handler().frozenRestarts(), 0) << "flags 0x" << std::hex << a.host.handler().frozenRestartFlags();
    a.blocks(1);
    EXPECT_EQ(a.heardLatency(), kLatencyAt8x);
  }
}

// A new instance starts from its starter preset; Ardour shows the declared defaults until told to read
// the values. Whichever comes first, a value the host writes or the announcement, Ardour ends showing
// what the plug-in plays, and the value it wrote.
TEST(ArdourRestarts, ANewInstancesValuesReachArdourWithoutTakingBackItsWrites)
{
  enum class Write
  {
    kNone,
    kBeforeTheFirstBlock,      // carried by the block whose end announces the values
    kReadBeforeTheFirstBlock,  // and read back, so the controller has it before that block
    kAfterTheFirstBlock,       // carried by the next
    kThroughTheControllerOnly, // a host that writes to the controller and sends no block point
  };
  struct Row
  {
    const char* name;
    Write write;
  };
  const Row rows[] = {
    {"nothing written", Write::kNone},
    {"written before the first block", Write::kBeforeTheFirstBlock},
    {"written and read back before the first block", Write::kReadBeforeTheFirstBlock},
    {"written between the first and second block", Write::kAfterTheFirstBlock},
    {"written through the controller", Write::kThroughTheControllerOnly},
  };
  const auto written = id(zarvo::par_morph_active);
  for (const char* hostName : kArdourHosts)
  {
    for (const Row& row : rows)
    {
      SCOPED_TRACE(std::string(hostName) + ": " + row.name);
      ArdourInstance a(hostName);
      ASSERT_TRUE(a.start()) << a.error;
      testhost::ArdourValues ardour(a.host, *a.plugin, plugkit::IPluginVST3ProcessorBase::kBypassParamId);
      // The host's first reads poll the instance's first idle.
      a.idle(kIdleMs);
      switch (row.write)
      {
      case Write::kBeforeTheFirstBlock: ardour.write(written, 0.0); break;
      case Write::kReadBeforeTheFirstBlock:
        ardour.write(written, 0.0);
        ardour.read(written);
        break;
      case Write::kThroughTheControllerOnly: a.plugin->controller()->setParamNormalized(written, 0.0); break;
      default: break;
      }
      ASSERT_TRUE(ardour.block(kBlock).clean());
      if (row.write == Write::kAfterTheFirstBlock)
        ardour.write(written, 0.0);
      for (int i = 0; i < 3; ++i)
      {
        ASSERT_TRUE(ardour.block(kBlock).clean());
        a.idle(kIdleMs);
      }

      EXPECT_EQ(a.host.handler().frozenRestarts(), 0);
      EXPECT_EQ(a.mainThreadRestartFlags(), 0) << "a restart on the main thread without a loop tick";
      if (row.write != Write::kNone && row.write != Write::kThroughTheControllerOnly)
      {
        EXPECT_EQ(ardour.shown(written), 0.f) << "the host's write was taken back";
      }
      int differing = 0;
      for (int i = 0; i < zarvo::kNumParams; ++i)
      {
        const auto plays = static_cast<float>(a.plug->GetParam(i)->GetNormalized());
        if (ardour.shown(static_cast<Vst::ParamID>(i)) != plays && ++differing <= 3)
          ADD_FAILURE() << a.plug->GetParam(i)->GetName() << ": Ardour shows "
                        << ardour.shown(static_cast<Vst::ParamID>(i)) << ", the plug-in plays " << plays;
      }
      EXPECT_EQ(differing, 0);
      // The controller ends with the same, once Ardour has given it its writes.
      for (int i = 0; i < zarvo::kNumParams; ++i)
      {
        const float shown = ardour.read(static_cast<Vst::ParamID>(i));
        EXPECT_FLOAT_EQ(shown,
                        static_cast<float>(a.plugin->controller()->getParamNormalized(static_cast<Vst::ParamID>(i))))
          << a.plug->GetParam(i)->GetName();
      }
    }
  }
}

} // namespace
} // namespace vemlor::plugin_it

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
// The blocks Ardour's freeze sets a track's plug-ins up for, from its own thread.
constexpr int32 kBounceBlock = 8192;
// Within this many of the engine's blocks the host hears a latency that changed while it runs.
constexpr int kFewBlocks = 3;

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
  // The instance's state at an oversampling (normalised: 0 is 1x, 1 is 8x), with nothing else changed.
  std::vector<uint8_t> stateAt(double oversampling)
  {
    Chunk chunk = parseChunk(plugin->getState().value_or(std::vector<uint8_t>{})).value().chunk;
    chunk.param(zarvo::par_oversampling) = paramTable().plain(zarvo::par_oversampling, oversampling);
    return componentState(chunk);
  }
  std::vector<uint8_t> stateAt8x() { return stateAt(1.0); }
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
  // The plug-in's latency, without the host's query (which counts as the host hearing it).
  int64_t latency() const { return plug->GetLatency(); }
  // Ardour's engine runs blocks until it has heard the latency the plug-in has, at most kFewBlocks:
  // whether it did.
  bool engineHearsTheLatency(testhost::ArdourValues& ardour)
  {
    for (int i = 0; i < kFewBlocks && heardLatency() != latency(); ++i)
      EXPECT_TRUE(ardour.block(kBlock).clean());
    return heardLatency() == latency();
  }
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
    bool engineFollows;      // then the engine's block
    bool heardBeforeEngine;  // the host heard the latency from the blocks after the load
    bool frozeFirst = false; // a freeze ran before the load, so its thread made the latest set-up
  };
  const Row rows[] = {
    {"the engine's next block", true, ProcessOn::kEngine, Vst::kRealtime, false, true},
    {"a bounce on the main thread", true, ProcessOn::kMainUnderLock, Vst::kRealtime, true, false},
    // Ardour reads the latency when the freeze sets the plug-in back to the engine's block.
    {"a freeze on a thread of its own", true, ProcessOn::kSideThreadUnderLock, Vst::kRealtime, true, true},
    {"the plug-in analysis of a copy restored from the session", false, ProcessOn::kMainUnderLock, Vst::kRealtime,
     false, false},
    {"a region effect processed offline on a disk thread", false, ProcessOn::kSideThread, Vst::kOffline, false, true},
    // The set-up thread is the ended freeze's: only the creating thread tells the bounce from the engine.
    {"a freeze, then a bounce on the main thread", true, ProcessOn::kMainUnderLock, Vst::kRealtime, true, false, true},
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
      if (row.frozeFirst)
      {
        ASSERT_TRUE(a.plugin->setUpAgain(ProcessOn::kSideThreadUnderLock, kBounceBlock));
        a.blocks(2, ProcessOn::kSideThreadUnderLock);
        ASSERT_TRUE(a.plugin->setUpAgain(ProcessOn::kSideThreadUnderLock, kBlockSize));
        a.plugin->endSideThread();
        a.blocks(1);
      }
      ASSERT_EQ(a.heardLatency(), 0);

      ASSERT_TRUE(a.loadUnderLock(preset));
      // A freeze sets the plug-in up for its bounce block from its own thread first, and back at its end.
      const bool freezes = row.after == ProcessOn::kSideThreadUnderLock;
      if (freezes)
      {
        ASSERT_TRUE(a.plugin->setUpAgain(row.after, kBounceBlock));
      }
      a.blocks(3, row.after);
      if (freezes)
      {
        ASSERT_TRUE(a.plugin->setUpAgain(row.after, kBlockSize));
      }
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

// Where the oversampling change during a freeze comes from.
enum class FreezeChange
{
  kThroughArdoursControl, // its next block and, at its next read, the controller
  kAutomated,             // the block alone; the main thread's idle finds the new latency
};

struct FreezeRow
{
  const char* name;
  int32 engineBlock;   // the engine's buffer size
  bool engineRanFirst; // false: the freeze is the first to process the new instance
  int freezes;         // one after another, the change in the last
  FreezeChange change;
  int32 freezeBlock = kBounceBlock; // the blocks the freeze sets the plug-in up for
  bool engineRestartsAfter = false; // new engine threads once the freeze has ended
};

// One row of the test below; a failed assertion ends the row only.
void freezeRow(const char* hostName, const FreezeRow& row)
{
  constexpr int kFreezeBlocks = 4;
  const auto oversampling = id(zarvo::par_oversampling);
  ArdourInstance a(hostName);
  ASSERT_TRUE(a.plugin) << a.error;
  testhost::ArdourValues ardour(a.host, *a.plugin, plugkit::IPluginVST3ProcessorBase::kBypassParamId);
  // At 8x before the engine starts, which reads the latency; a new instance's values are still to be
  // announced when the freeze comes first.
  ardour.write(oversampling, 1.0);
  ardour.read(oversampling);
  ASSERT_TRUE(a.plugin->startProcessing({kSampleRate, row.engineBlock})) << a.plugin->lastError();
  a.idle(kIdleMs);
  ASSERT_EQ(a.heardLatency(), kLatencyAt8x);
  if (row.engineRanFirst)
  {
    for (int i = 0; i < kFewBlocks; ++i)
      ASSERT_TRUE(ardour.block(kBlock).clean());
    a.idle(kIdleMs);
  }

  for (int freeze = 1; freeze <= row.freezes; ++freeze)
  {
    ASSERT_TRUE(a.plugin->setUpAgain(ProcessOn::kSideThreadUnderLock, row.freezeBlock));
    for (int i = 0; i < kFreezeBlocks; ++i)
    {
      if (freeze == row.freezes && i == 1)
      {
        ardour.write(oversampling, 0.0);
        if (row.change == FreezeChange::kThroughArdoursControl)
          ardour.read(oversampling);
      }
      EXPECT_TRUE(ardour.block(kBlock, ProcessOn::kSideThreadUnderLock).clean());
      // The host's calls on its main thread go on (its meters, its controls).
      a.idle(kIdleMs);
    }
    ASSERT_TRUE(a.plugin->setUpAgain(ProcessOn::kSideThreadUnderLock, row.engineBlock));
    a.plugin->endSideThread();
    EXPECT_EQ(a.host.handler().frozenRestarts(), 0)
      << "freeze " << freeze << ": flags 0x" << std::hex << a.host.handler().frozenRestartFlags();
    for (int i = 0; i < kFewBlocks; ++i)
      ASSERT_TRUE(ardour.block(kBlock).clean());
  }
  ASSERT_EQ(a.latency(), 0);
  if (row.engineRestartsAfter)
    a.plugin->replaceEngineThreads(1);

  // Ardour at the bounce block learns of a change when its buffer gets smaller (or at the loop's tick,
  // while the plug-in's window is open).
  if (row.engineBlock >= kBounceBlock)
  {
    ASSERT_TRUE(a.plugin->startProcessing({kSampleRate, kBlockSize}));
  }
  EXPECT_TRUE(a.engineHearsTheLatency(ardour)) << "the latency the freeze left";
  ardour.write(oversampling, 1.0);
  ardour.read(oversampling);
  EXPECT_TRUE(a.engineHearsTheLatency(ardour)) << "a change after the freeze";
  EXPECT_EQ(a.latency(), kLatencyAt8x);
  for (int i = 0; i < kFewBlocks; ++i)
    ASSERT_TRUE(ardour.block(kBlock).clean());

  EXPECT_EQ(a.mainThreadRestartFlags(), 0) << "a restart on the main thread without a loop tick";
  for (int i = 0; i < zarvo::kNumParams; ++i)
    EXPECT_EQ(ardour.shown(static_cast<Vst::ParamID>(i)), static_cast<float>(a.plug->GetParam(i)->GetNormalized()))
      << a.plug->GetParam(i)->GetName();
}

// Ardour's freeze of the instance's track: a new thread sets the plug-in up for the bounce block
// (skipped when the engine already runs at that size), processes the range under the host's lock, the
// engine stopped, and sets it back to the engine's block at the end, where Ardour reads the latency.
// Oversampling changes in the middle, from Ardour's control or from automation. No restart goes out
// under the lock, and once the engine runs below the bounce block it hears every latency within a few
// blocks, a change made after the freeze too, and shows the values the plug-in plays.
TEST(ArdourRestarts, AFreezeSendsNothingUnderTheLockAndTheEngineHearsTheLatencyAfterIt)
{
  using enum FreezeChange;
  const FreezeRow rows[] = {
    {"a change through Ardour's control", kBlockSize, true, 1, kThroughArdoursControl},
    {"a change automated in the frozen range", kBlockSize, true, 1, kAutomated},
    {"two freezes, a change through Ardour's control in the second", kBlockSize, true, 2, kThroughArdoursControl},
    {"two freezes, a change automated in the second", kBlockSize, true, 2, kAutomated},
    {"the engine at the bounce block, a change through Ardour's control", kBounceBlock, true, 1,
     kThroughArdoursControl},
    {"the engine at the bounce block, a change automated", kBounceBlock, true, 1, kAutomated},
    // Below the bounce block the engine's blocks tell Ardour, however large.
    {"the engine at half the bounce block, a change through Ardour's control", kBounceBlock / 2, true, 1,
     kThroughArdoursControl},
    {"the engine at half the bounce block, a change automated", kBounceBlock / 2, true, 1, kAutomated},
    {"the first to process a new instance", kBlockSize, false, 1, kThroughArdoursControl},
    {"the first to process a new instance, the engine at the bounce block", kBounceBlock, false, 1, kAutomated},
    // A thread of the new engine may have the ended freeze thread's system id.
    {"a freeze, then an engine restart", kBlockSize, true, 1, kAutomated, kBounceBlock, true},
    // Not Ardour 7.3's own: the thread that set the plug-in up is the freeze's whatever the size.
    {"a freeze set up for shorter blocks than the bounce block", kBlockSize, true, 1, kThroughArdoursControl, 4096},
  };
  for (const char* hostName : kArdourHosts)
  {
    for (const FreezeRow& row : rows)
    {
      SCOPED_TRACE(std::string(hostName) + ": " + row.name);
      freezeRow(hostName, row);
    }
  }
}

// Oversampling automated in the process data changes the latency in the block that carries it (an
// export, a freeze or playback of a lane). Ardour hears it from that block's end where a restart may go
// out from a block, with no idle tick in between; where none may, nothing goes out from the block and
// the engine hears it once its blocks may tell it.
TEST(ArdourRestarts, ALatencyAutomatedInABlockIsToldFromThatBlocksEnd)
{
  struct Row
  {
    const char* name;
    int32 engineBlock;
    int threads;
    double from, to; // normalised oversampling: 0 is 1x, 1 is 8x
    ProcessOn on;    // the block that carries the change
    bool toldAtItsEnd;
  };
  const Row rows[] = {
    {"the engine's thread, 1x to 8x", kBlockSize, 1, 0.0, 1.0, ProcessOn::kEngine, true},
    {"the engine's thread, 8x to 1x", kBlockSize, 1, 1.0, 0.0, ProcessOn::kEngine, true},
    {"64 engine threads at random, 1x to 8x", kBlockSize, 64, 0.0, 1.0, ProcessOn::kEngine, true},
    {"the engine at half the bounce block", kBounceBlock / 2, 1, 0.0, 1.0, ProcessOn::kEngine, true},
    {"the engine at the bounce block", kBounceBlock, 1, 0.0, 1.0, ProcessOn::kEngine, false},
    {"a bounce on the main thread", kBlockSize, 1, 0.0, 1.0, ProcessOn::kMainUnderLock, false},
  };
  const auto oversampling = id(zarvo::par_oversampling);
  for (const char* hostName : kArdourHosts)
  {
    for (const Row& row : rows)
    {
      SCOPED_TRACE(std::string(hostName) + ": " + row.name);
      ArdourInstance a(hostName);
      ASSERT_TRUE(a.plugin) << a.error;
      testhost::ArdourValues ardour(a.host, *a.plugin, plugkit::IPluginVST3ProcessorBase::kBypassParamId);
      ardour.write(oversampling, row.from);
      ardour.read(oversampling);
      ASSERT_TRUE(a.plugin->startProcessing({kSampleRate, row.engineBlock})) << a.plugin->lastError();
      a.plugin->replaceEngineThreads(row.threads, testhost::EngineTurns::kAtRandom, 76);
      a.idle(kIdleMs);
      for (int i = 0; i < 2 * row.threads; ++i)
        ASSERT_TRUE(ardour.block(kBlock).clean());
      const int64_t before = row.from > 0.5 ? kLatencyAt8x : 0;
      const int64_t after = row.to > 0.5 ? kLatencyAt8x : 0;
      ASSERT_EQ(a.heardLatency(), before);
      a.host.handler().clearOffMainThreadRestartFlags();

      // The lane's point reaches the plug-in in the next block only; no host call on the main thread
      // (and so no idle) until the checks below.
      ardour.write(oversampling, row.to);
      ASSERT_TRUE(ardour.block(kBlock, row.on).clean());
      EXPECT_EQ(a.heardLatency() == after, row.toldAtItsEnd) << "heard " << a.heardLatency();
      EXPECT_EQ((a.host.handler().offMainThreadRestartFlags() & kLatency) != 0, row.toldAtItsEnd);
      EXPECT_EQ(a.host.handler().frozenRestarts(), 0)
        << "flags 0x" << std::hex << a.host.handler().frozenRestartFlags();
      a.plugin->endSideThread();

      // Otherwise the engine hears it once its buffer drops below the bounce block.
      if (row.engineBlock >= kBounceBlock)
      {
        ASSERT_TRUE(a.plugin->startProcessing({kSampleRate, kBlockSize}));
      }
      EXPECT_TRUE(a.engineHearsTheLatency(ardour)) << "heard " << a.heardLatency();
      EXPECT_EQ(a.plugin->processor()->getLatencySamples(), static_cast<uint32>(after));
      EXPECT_EQ(a.mainThreadRestartFlags(), 0) << "a restart on the main thread without a loop tick";
    }
  }
}

// Ardour's engine threads (its backend's process thread and "all but one" processor as DSP threads,
// 63 on a 64-thread machine) each may run the instance in a cycle, in any order, and an engine restart
// makes new ones. Presets at 8x and 1x loaded in turn under its lock, as its Lua tool does: the engine
// hears each latency within a few of its blocks, however many threads take turns, and nothing goes out
// under the lock.
TEST(ArdourRestarts, EveryLatencyReachesTheEngineWithinAFewBlocksHoweverManyThreadsTakeTurns)
{
  struct Row
  {
    const char* name;
    int threads;
    testhost::EngineTurns turns;
    bool engineRestarts; // between a load and the engine's next block, halfway through
  };
  using testhost::EngineTurns;
  const Row rows[] = {
    {"one thread", 1, EngineTurns::kInOrder, false},
    {"4 threads in order", 4, EngineTurns::kInOrder, false},
    {"4 threads at random", 4, EngineTurns::kAtRandom, false},
    {"17 threads in order", 17, EngineTurns::kInOrder, false},
    {"17 threads at random", 17, EngineTurns::kAtRandom, false},
    {"64 threads in order", 64, EngineTurns::kInOrder, false},
    {"64 threads at random", 64, EngineTurns::kAtRandom, false},
    {"4 threads, replaced by an engine restart", 4, EngineTurns::kInOrder, true},
    {"64 threads at random, replaced by an engine restart", 64, EngineTurns::kAtRandom, true},
  };
  constexpr int kLoads = 6;
  constexpr uint32 kSeed = 20240;
  for (const char* hostName : kArdourHosts)
  {
    for (const Row& row : rows)
    {
      SCOPED_TRACE(std::string(hostName) + ": " + row.name);
      ArdourInstance a(hostName);
      ASSERT_TRUE(a.start()) << a.error;
      const std::vector<uint8_t> presets[] = {a.stateAt(1.0), a.stateAt(0.0)};
      a.plugin->replaceEngineThreads(row.threads, row.turns, kSeed);
      // Every thread has run the instance before the first load.
      a.blocks(2 * row.threads);
      testhost::ArdourValues ardour(a.host, *a.plugin, plugkit::IPluginVST3ProcessorBase::kBypassParamId);
      for (int load = 0; load < kLoads; ++load)
      {
        SCOPED_TRACE("load " + std::to_string(load));
        ASSERT_TRUE(a.loadUnderLock(presets[load % 2]));
        if (row.engineRestarts && load == kLoads / 2)
          a.plugin->replaceEngineThreads(row.threads, row.turns, kSeed + 1);
        EXPECT_TRUE(a.engineHearsTheLatency(ardour))
          << "heard " << a.heardLatency() << ", the plug-in's " << a.latency();
        // Every thread takes a turn before the next load.
        a.blocks(row.threads + 1);
      }
      EXPECT_EQ(a.host.handler().frozenRestarts(), 0)
        << "flags 0x" << std::hex << a.host.handler().frozenRestartFlags();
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

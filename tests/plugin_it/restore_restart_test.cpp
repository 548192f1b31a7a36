// A host that holds its own lock across setState and takes it again in restartComponent (Ardour's
// preset loading) freezes on a restart asked for inside setState. Where the host's run loop drives the
// idle timer, the restart a restore asks for comes at the next tick instead, while the latency the
// host reads right after setState is already the restored one; a host whose loop has not shown that
// it calls the timer, or that has none, still hears inside setState.
#include <cstdint>

#include <gtest/gtest.h>

#include "tests/plugin_it/own_instance.h"

namespace vemlor::plugin_it {
namespace {

using namespace zarvo;
using Steinberg::int32;
using testhost::HandlerCall;
using testhost::HostHabit;

enum class Loop
{
  kTicks,      // a run loop that calls the idle timer
  kNeverTicks, // a run loop that takes the timer but never calls it
  kNone,       // no run loop: idle work runs from the host's calls
};

struct RestoreCase
{
  const char* name;
  Loop loop;
  bool changesOversampling;
  bool heardInsideSetState;
};

constexpr int32 kValues = Steinberg::Vst::kParamValuesChanged;
constexpr int32 kLatency = Steinberg::Vst::kLatencyChanged;

TEST(RestoreRestarts, ARestoreUnderAHostLockRestartsAtTheNextTickWhereTheHostLoopTicks)
{
  const RestoreCase cases[] = {
    {"values, ticking loop", Loop::kTicks, false, false},
    {"values and latency, ticking loop", Loop::kTicks, true, false},
    {"values and latency, loop that never ticks", Loop::kNeverTicks, true, true},
    {"values, no run loop", Loop::kNone, false, true},
    {"values and latency, no run loop", Loop::kNone, true, true},
  };
  for (const RestoreCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    OwnInstance instance(c.loop != Loop::kNone);
    ASSERT_TRUE(instance.plugin) << instance.error;
    // Nor does the clock that stands in for the host's timer tick, however long the set-up takes.
    if (c.loop == Loop::kNeverTicks)
    {
      instance.host.runLoop().callsTimers = false;
      instance.host.runLoop().servesDescriptors = false;
    }

    // Oversampling off (no latency), and everything the start left to tell the host told.
    Chunk start = instance.chunk();
    start.param(par_oversampling) = 0.0;
    ASSERT_TRUE(instance.setChunk(start));
    instance.idle(20);
    instance.idle(20);
    ASSERT_EQ(instance.plugin->processor()->getLatencySamples(), 0u);

    Chunk target = start;
    target.param(par_main_drive) = start.param(par_main_drive) > 0.5 ? 0.2 : 0.8;
    if (c.changesOversampling)
      target.param(par_oversampling) = 3.0; // 8x: 8 samples
    const uint32_t latency = c.changesOversampling ? 8u : 0u;
    const int32 flags = c.changesOversampling ? kValues | kLatency : kValues;

    testhost::ComponentHandler& handler = instance.host.handler();
    instance.plugin->setHabit(HostHabit::kLockAcrossSetState);
    handler.clearCalls();
    ASSERT_TRUE(instance.setChunk(target));
    EXPECT_EQ(instance.plugin->processor()->getLatencySamples(), latency);

    if (c.heardInsideSetState)
    {
      EXPECT_GT(handler.frozenRestarts(), 0);
      EXPECT_EQ(handler.frozenRestartFlags() & (kValues | kLatency), flags);
      continue;
    }
    EXPECT_EQ(handler.frozenRestarts(), 0) << "flags 0x" << std::hex << handler.frozenRestartFlags();
    instance.idle(20);
    int restarts = 0;
    int32 heard = 0;
    for (const HandlerCall& call : handler.calls())
    {
      if (call.kind != HandlerCall::Kind::RestartComponent)
        continue;
      ++restarts;
      heard |= call.flags;
    }
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(heard & (kValues | kLatency), flags);
    EXPECT_EQ(instance.plugin->processor()->getLatencySamples(), latency);
  }
}

} // namespace
} // namespace vemlor::plugin_it

// What the plug-in asks a host to restart for during a session: only flags the SDK defines, whatever
// changes (oversampling, presets, the morph switch, restored states), so no host takes a bit of its
// own for one of ours.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/plugin_it/support.h"

namespace vemlor::plugin_it {
namespace {

using namespace zarvo;
using testhost::ComponentHandler;
using testhost::HandlerCall;

// A named step of the session; the name reaches the trace so a failure points at the step that
// caused it.
struct SessionStep
{
  const char* name;
  // Gets the chunk read before any step, so steps can build presets on it and the last step can
  // return to it.
  std::function<void(Instance&, const Chunk& base)> run;
};

// A host value through the controller, then the same value with the next block.
void hostSets(Instance& instance, int param, double normalized)
{
  // The controller gets the value first and the next block carries it too, so both sides hold it,
  // as when a host sets a value.
  instance.session.controller().setParamNormalized(static_cast<Steinberg::Vst::ParamID>(param), normalized);
  instance.plugin().addParameterChange(static_cast<Steinberg::Vst::ParamID>(param), 0, normalized);
  instance.plugin().process(kBlockSize);
}

// Only a block carries the value, as automation does.
void blockSets(Instance& instance, int param, double normalized)
{
  // No controller call: only the processor sees the change, so any restart it asks for comes from
  // the audio side.
  instance.plugin().addParameterChange(static_cast<Steinberg::Vst::ParamID>(param), 0, normalized);
  instance.plugin().process(kBlockSize);
}

Chunk withPreset(const Chunk& base, const char* name)
{
  Chunk chunk = base;
  setPatch(chunk, presetSound(name));
  return chunk;
}

TEST(PluginRestarts, EveryRestartOfASessionCarriesOnlyFlagsTheSdkDefines)
{
  const std::vector<SessionStep> steps = {
    {"oversampling through the controller",
     [](Instance& in, const Chunk&) {
       // Normalised as factor / 3, so the steps go 1/3, 2/3, 1 and end at 0.
       for (double factor : {1.0, 2.0, 3.0, 0.0})
         hostSets(in, par_oversampling, factor / 3.0);
     }},
    {"oversampling automated", [](Instance& in, const Chunk&) { blockSets(in, par_oversampling, 2.0 / 3.0); }},
    {"morph on and off through the controller",
     [](Instance& in, const Chunk&) {
       hostSets(in, par_morph_active, 1.0);
       hostSets(in, par_morph_active, 0.0);
     }},
    {"morph on and off automated",
     [](Instance& in, const Chunk&) {
       blockSets(in, par_morph_active, 1.0);
       blockSets(in, par_morph_active, 0.0);
     }},
    {"resonance and damping change the tail",
     [](Instance& in, const Chunk&) {
       hostSets(in, par_main_resonance, 1.0);
       hostSets(in, par_damping_release, 0.0);
     }},
    {"presets",
     [](Instance& in, const Chunk& base) {
       // Every seventh slot from 0, enough presets to change the patch several times without
       // loading all of them.
       for (int slot = 0; slot < kNumFactoryPresets; slot += 7)
         EXPECT_TRUE(in.setChunk(withPreset(base, factoryPresetDefs()[static_cast<size_t>(slot)].name)));
     }},
    {"a state with everything changed", [](Instance& in, const Chunk& base) { in.setChunk(richChunk(base)); }},
    {"a state of zero bytes", [](Instance& in, const Chunk&) { in.setState(std::vector<uint8_t>(64, 0)); }},
    {"the first state again", [](Instance& in, const Chunk& base) { EXPECT_TRUE(in.setChunk(base)); }},
  };

  Instance instance;
  ASSERT_TRUE(instance) << instance.session.error;
  ASSERT_TRUE(instance.restart());
  // Read after the restart, so the last step returns to the state the session began in.
  const Chunk base = instance.chunk().chunk;
  ComponentHandler& handler = instance.session.host.handler();
  // Calls from setting up the instance are dropped; only the steps' calls are checked below.
  handler.clearCalls();
  for (const SessionStep& step : steps)
  {
    SCOPED_TRACE(step.name);
    step.run(instance, base);
    // The run loop turns after each step, so work the plug-in does on idle reaches the handler
    // before the check.
    instance.session.host.pump(100);
    EXPECT_EQ(handler.foreignRestartFlags(), 0);
  }

  int latencyRestarts = 0;
  int valueRestarts = 0;
  for (const HandlerCall& call : handler.calls())
  {
    if (call.kind != HandlerCall::Kind::RestartComponent)
      continue;
    // Any bit outside the SDK's restart flags fails here, with the flags printed in hex.
    EXPECT_EQ(call.flags & ~ComponentHandler::kSdkRestartFlags, 0) << "flags 0x" << std::hex << call.flags;
    latencyRestarts += (call.flags & Steinberg::Vst::kLatencyChanged) ? 1 : 0;
    valueRestarts += (call.flags & Steinberg::Vst::kParamValuesChanged) ? 1 : 0;
  }
  // These two counts keep the test from passing when no restart was asked for at all.
  EXPECT_GT(latencyRestarts, 0) << "the session changed the latency";
  EXPECT_GT(valueRestarts, 0) << "the session restored states";
}

} // namespace
} // namespace vemlor::plugin_it

// A state the host sets that holds exactly the bytes the plug-in would write now changes nothing only
// while the host also reads from the controller what plays. Ardour gives the controller its own
// writes only at its next read: after a write that only blocks carried, a preset with the written
// value is still a real load, or Ardour's reading of every value after it would take the older value
// the controller holds back into the next block.
#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "tests/host/ardour_values.h"
#include "tests/plugin_it/own_instance.h"

namespace vemlor::plugin_it {
namespace {

using namespace zarvo;
using Steinberg::Vst::ParamID;
using testhost::HostApplication;

constexpr int32_t kEngineBlock = 64;
constexpr ParamID kFirstHostId = plugkit::IPluginVST3ProcessorBase::kBypassParamId;

ParamID hostId(int param) { return static_cast<ParamID>(param); }

struct WriteThenLoad
{
  const char* name;
  int param;
  double saved;                    // the preset's value
  double before;                   // the instance's value, read back by the host
  std::optional<double> readFirst; // a value written and read back before the preset's
  uint32_t latency;                // what the preset's oversampling delays, in samples
};

TEST(HeldState, APresetLoadedAfterAWriteOnlyBlocksCarriedEndsOnThePreset)
{
  const WriteThenLoad rows[] = {
    {"oversampling 1x, 8x written", par_oversampling, 3.0, 0.0, std::nullopt, 8},
    {"drive 0.2, 0.8 written", par_main_drive, 0.8, 0.2, std::nullopt, 0},
    {"oversampling 1x, 4x written and read back, then 8x written", par_oversampling, 3.0, 0.0, 2.0, 8},
  };
  for (const WriteThenLoad& row : rows)
  {
    SCOPED_TRACE(row.name);
    // Ardour with the plug-in's window closed: no run loop.
    OwnInstance a(false, HostApplication::kArdour);
    ASSERT_TRUE(a.plugin) << a.error;
    ASSERT_TRUE(a.plugin->startProcessing({kSampleRate, kBlockSize, Steinberg::Vst::kSample32}));
    testhost::ArdourValues ardour(a.host, *a.plugin, kFirstHostId);
    const plugkit::IParam& param = paramTable()[row.param];
    const auto blocks = [&](int n) {
      for (int i = 0; i < n; ++i)
        EXPECT_TRUE(ardour.block(kEngineBlock).clean());
    };
    // A value set through the host's control, played, and read back as the host shows it.
    const auto writePlayRead = [&](double plain) {
      ardour.write(hostId(row.param), param.ToNormalized(plain));
      blocks(3);
      ardour.read(hostId(row.param));
    };

    // A session at 1x with MORPH off, so that no field drives the written value.
    Chunk session = a.chunk();
    session.param(par_morph_active) = 0.0;
    session.param(par_oversampling) = 0.0;
    ASSERT_TRUE(ardour.load(componentState(session)));
    blocks(3);
    writePlayRead(row.saved);
    const std::vector<uint8_t> preset = a.state();
    writePlayRead(row.before);
    if (row.readFirst)
      writePlayRead(*row.readFirst);
    ardour.write(hostId(row.param), param.ToNormalized(row.saved));
    blocks(3);
    ASSERT_EQ(a.state(), preset) << "what plays is the preset's state";
    // The value as it plays: the host's float of it.
    const double saved = parseChunk(preset).value().chunk.param(row.param);
    ASSERT_NEAR(saved, row.saved, 1e-6);

    ASSERT_TRUE(ardour.load(preset));
    for (int i = 0; i < 3; ++i)
    {
      blocks(1);
      a.idle(20);
    }

    EXPECT_EQ(a.host.handler().frozenRestarts(), 0);
    EXPECT_EQ(ardour.shown(hostId(row.param)), static_cast<float>(param.ToNormalized(saved))) << "what Ardour shows";
    EXPECT_EQ(a.plug->GetParam(row.param)->Value(), saved) << "what plays";
    EXPECT_EQ(a.chunk().param(row.param), saved) << "what a save keeps";
    EXPECT_EQ(a.plugin->processor()->getLatencySamples(), row.latency);
    EXPECT_EQ(a.host.handler().heardLatency.load(), static_cast<int64_t>(row.latency)) << "the latency Ardour has";
  }
}

// A host whose automation reaches the plug-in through blocks alone, its controller left behind, and
// which then sets the state that plays: a real load, and the host is told to read the values, at once
// or at its loop's next tick.
TEST(HeldState, AHostWhoseControllerIsBehindWhatPlaysIsToldToReadTheValues)
{
  for (const bool runLoop : {true, false})
  {
    SCOPED_TRACE(runLoop ? "a run loop" : "no run loop");
    OwnInstance a(runLoop);
    ASSERT_TRUE(a.plugin) << a.error;
    ASSERT_TRUE(a.plugin->startProcessing({kSampleRate, kBlockSize, Steinberg::Vst::kSample32}));
    Chunk session = a.chunk();
    session.param(par_morph_active) = 0.0;
    session.param(par_main_drive) = 0.2;
    ASSERT_TRUE(a.setChunk(session));
    a.idle(20);
    const double drive = paramTable()[par_main_drive].ToNormalized(0.8);
    a.plugin->addParameterChange(hostId(par_main_drive), 0, drive);
    ASSERT_TRUE(a.plugin->process(kEngineBlock).clean());
    a.idle(20);
    a.host.handler().clearCalls();

    ASSERT_TRUE(a.plugin->setState(a.state()));
    a.idle(20);

    int32_t heard = 0;
    for (const testhost::HandlerCall& call : a.host.handler().calls())
      heard |= call.kind == testhost::HandlerCall::Kind::RestartComponent ? call.flags : 0;
    EXPECT_EQ(heard & Steinberg::Vst::kParamValuesChanged, Steinberg::Vst::kParamValuesChanged);
    EXPECT_EQ(a.plugin->controller()->getParamNormalized(hostId(par_main_drive)), drive);
    EXPECT_EQ(a.plug->GetParam(par_main_drive)->GetNormalized(), drive);
  }
}

} // namespace
} // namespace vemlor::plugin_it

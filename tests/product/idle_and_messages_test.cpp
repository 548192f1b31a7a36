// The idle function without a host run loop, and the editor messages of the controller map and its
// modulation settings.
#include "tests/product/plugin_fixture.h"

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

#include "pluginterfaces/vst/ivstcomponent.h"

namespace vemlor::plugintest {
namespace {

using namespace zarvo;

// One row per oversampling setting: the plain value to automate and the latency in samples
// expected once the idle work has run.
struct LatencyCase
{
  const char* name;
  double oversampling; // plain: 0 .. 3 for 1x .. 8x
  Steinberg::uint32 latency;
};

TEST(PluginIdle, WithoutARunLoopAHostCallRunsTheIdleWorkAndReportsTheLatency)
{
  const LatencyCase cases[] = {
    {"4x", 2.0, 7},
    {"8x", 3.0, 8},
  };
  for (const LatencyCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    PluginInstance p; // initialised without a host context: no run loop, no editor
    p.automate(par_oversampling, c.oversampling);
    // Automating alone does not change the latency: with no run loop, no idle work has run yet.
    EXPECT_EQ(p->getLatencySamples(), 0u);
    // The call's result is unused; the test only needs a main-thread host call, and that call runs
    // the pending idle work.
    p->getParamNormalized(par_main_drive); // any main-thread host call
    EXPECT_EQ(p->getLatencySamples(), c.latency);
    const RecordingHandler::Call restart{RecordingHandler::Kind::Restart, Steinberg::Vst::kLatencyChanged};
    // Over the automation and the call, the host gets exactly one restart flagged kLatencyChanged.
    EXPECT_EQ(std::count(p.handler.calls.begin(), p.handler.calls.end(), restart), 1);
  }
}

TEST(PluginIdle, SwitchingOnOrOffRunsTheIdleWorkThatIsDueAtOnce)
{
  // An edit without a gesture 200 ms old waits for the idle work, and so does the latency of a
  // factor the editor set.
  for (bool active : {true, false})
  {
    SCOPED_TRACE(active ? "on" : "off");
    PluginInstance p;
    p.automate(par_oversampling, 0.0);
    p.morphOff();
    const size_t steps = p.undoSteps();
    p.editorSet(par_main_drive, p.another(par_main_drive));
    p.editorSet(par_oversampling, 2.0);
    // The clock moves on 200 ms so the edit without a gesture is due. The two asserts show that
    // nothing has run its idle work yet.
    p.nowMs += 200.0;
    ASSERT_EQ(p.undoSteps(), steps);
    ASSERT_EQ(p->getLatencySamples(), 0u);
    // Activating or deactivating runs the due work at once: one undo step for the drive edit and 7
    // samples for the 4x factor (plain 2.0).
    p->OnActivate(active);
    EXPECT_EQ(p.undoSteps(), steps + 1);
    EXPECT_EQ(p->getLatencySamples(), 7u);
  }
}

// Serialises the whole plug-in state into a fresh chunk, so a message can be checked to leave it
// byte for byte unchanged.
plugkit::IByteChunk stateOf(Vemlor& plug)
{
  plugkit::IByteChunk chunk;
  plug.SerializeState(chunk);
  return chunk;
}

TEST(PluginMessages, MessagesTooShortForTheirPayloadChangeNothing)
{
  PluginInstance p;
  p->ccMediator().mapper().addMapping(20, par_main_resonance);
  p->ccMediator().mapper().addMapping(21, par_main_drive);
  const int32_t resonance = par_main_resonance;
  // A well-formed 4-byte message puts resonance in modulate mode before the malformed messages are
  // sent.
  ASSERT_TRUE(p->OnMessage(midi_cc::kMsgTagModulate, -1, 4, &resonance));
  // Byte 0 holds drive's index and the rest are zero. Given as 3 bytes this is short of an index;
  // as 4 bytes it is short of the index plus depth.
  const std::array<unsigned char, 8> bytes = {static_cast<unsigned char>(par_main_drive), 0, 0, 0, 0, 0, 0, 0};

  struct Payload
  {
    const char* name;
    const void* data;
    int size;
  };
  // Every tag gets a null pointer that claims 8 bytes and a 3-byte payload.
  const Payload payloads[] = {{"no data", nullptr, 8}, {"three bytes", bytes.data(), 3}};
  for (int tag = midi_cc::kMsgTagListen; tag <= midi_cc::kMsgTagCancelLearn; ++tag)
  {
    std::vector<Payload> forTag(std::begin(payloads), std::end(payloads));
    // A depth message needs a float after the index, so 4 bytes are short only for this tag.
    if (tag == midi_cc::kMsgTagDepth)
      forTag.push_back({"an index without its depth", bytes.data(), 4});
    for (const Payload& payload : forTag)
    {
      SCOPED_TRACE(std::to_string(tag) + ", " + payload.name);
      const plugkit::IByteChunk before = stateOf(*p);
      const size_t undoBefore = p.undoSteps();
      const bool handled = p->OnMessage(tag, -1, payload.size, payload.data);
      // Tags from Absolute through Bipolar report themselves handled even with a short payload.
      // Either way the state, undo depth, learning and listening stay as they were.
      EXPECT_EQ(handled, tag >= midi_cc::kMsgTagAbsolute && tag <= midi_cc::kMsgTagBipolar);
      EXPECT_TRUE(stateOf(*p).IsEqual(before));
      EXPECT_EQ(p.undoSteps(), undoBefore);
      EXPECT_FALSE(p->ccMediator().mapper().isLearning());
      EXPECT_EQ(p->ccMediator().mapper().listeningParam(), -1);
    }
  }
}

// Each case runs setUp on a fresh instance, sends one message, compares its handled result and
// then runs check.
struct MessageCase
{
  const char* name;
  std::function<void(PluginInstance&)> setUp;
  int tag;
  int32_t param;
  std::optional<float> depth;
  bool handled;
  std::function<void(PluginInstance&)> check;
};

// Packs the parameter id into bytes 0 to 3 and, when given, the depth float into bytes 4 to 7. The
// size passed is 8 with a depth and 4 without.
bool send(PluginInstance& p, int tag, int32_t param, std::optional<float> depth = std::nullopt)
{
  unsigned char payload[8] = {};
  std::memcpy(payload, &param, 4);
  if (depth)
    std::memcpy(payload + 4, &*depth, 4);
  return p->OnMessage(tag, -1, depth ? 8 : 4, payload);
}

TEST(PluginMessages, MessagesSetTheControllerModulation)
{
  // Depths are read by modulation slot, while modes are read by parameter id.
  const int slotA = mod::indexOf(par_preFlt_A_hz);
  // Gives the octaves from the current cutoff to the cutoff a quarter of the normalized range
  // higher. If 500 Hz plus 0.25 mapped to 2000 Hz, the result would be log2(4) = 2.
  const auto octavesAQuarterHigher = [](PluginInstance& p) {
    const plugkit::IParam& a = p.param(par_preFlt_A_hz);
    return std::log2(a.FromNormalized(a.GetNormalized() + 0.25) / a.Value());
  };
  const MessageCase cases[] = {
    {"a depth on a cutoff is the octave distance a quarter of the range higher",
     [](PluginInstance& p) { p.automate(par_preFlt_A_hz, 500.0); }, midi_cc::kMsgTagDepth, par_preFlt_A_hz, 0.25f, true,
     [&](PluginInstance& p) {
       EXPECT_NEAR(p->ccModSettings().depth(slotA), octavesAQuarterHigher(p), 1e-9);
       EXPECT_GT(p->ccModSettings().depth(slotA), 0.0);
     }},
    {"inverting the depth flips its sign",
     [](PluginInstance& p) {
       p.automate(par_preFlt_A_hz, 500.0);
       send(p, midi_cc::kMsgTagDepth, par_preFlt_A_hz, 0.25f);
     },
     midi_cc::kMsgTagInvertDepth, par_preFlt_A_hz, std::nullopt, true,
     [&](PluginInstance& p) { EXPECT_NEAR(p->ccModSettings().depth(slotA), -octavesAQuarterHigher(p), 1e-9); }},
    {"absolute mode keeps a note-following cutoff modulating",
     [](PluginInstance& p) { p.editorSet(par_main_midi_note_on, 1.0); }, midi_cc::kMsgTagAbsolute, par_main_cutoff_hz,
     std::nullopt, true, [](PluginInstance& p) { EXPECT_EQ(p->ccModSettings().mode(par_main_cutoff_hz), 1u); }},
    {"modulating mode releases a mapped parameter",
     [](PluginInstance& p) {
       p->ccMediator().mapper().addMapping(40, par_main_drive);
       // The mapping was added straight on the mapper, so the held parameters are worked out again
       // before the message is sent.
       p->ccModSettings().rederiveHeld();
     },
     midi_cc::kMsgTagModulate, par_main_drive, std::nullopt, true,
     [](PluginInstance& p) {
       EXPECT_EQ(p->ccModSettings().mode(par_main_drive), 1u);
       EXPECT_FALSE(p->heldByController(par_main_drive));
     }},
    {"clearing removes the controller and the modulation, as one undo step",
     [](PluginInstance& p) {
       p->ccMediator().mapper().addMapping(41, par_main_resonance);
       send(p, midi_cc::kMsgTagModulate, par_main_resonance);
       send(p, midi_cc::kMsgTagDepth, par_main_resonance, 0.5f);
     },
     midi_cc::kMsgTagClear, par_main_resonance, std::nullopt, true,
     [](PluginInstance& p) {
       EXPECT_EQ(p->ccMediator().mapper().getCCForParam(par_main_resonance), -1);
       EXPECT_EQ(p->ccModSettings().mode(par_main_resonance), 0u);
       EXPECT_EQ(p->ccModSettings().depth(mod::indexOf(par_main_resonance)), 0.0);
       EXPECT_EQ(p.undoSteps(), 2u); // the starter preset's step, then the clear
     }},
    {"learning records the map as it was", [](PluginInstance&) {}, midi_cc::kMsgTagLearn, par_main_drive, std::nullopt,
     true,
     [](PluginInstance& p) {
       EXPECT_TRUE(p->ccMediator().mapper().isLearning());
       // Starting to learn adds one undo step after the starter preset's.
       EXPECT_EQ(p.undoSteps(), 2u);
     }},
    {"a tag outside the controller map is not handled", [](PluginInstance&) {}, 7790, par_main_drive, std::nullopt,
     false, [](PluginInstance& p) { EXPECT_EQ(p.undoSteps(), 1u); }},
  };
  for (const MessageCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A fresh instance per case, so undo counts start from the starter preset's single step.
    PluginInstance p;
    c.setUp(p);
    EXPECT_EQ(send(p, c.tag, c.param, c.depth), c.handled);
    c.check(p);
  }
}

} // namespace
} // namespace vemlor::plugintest

// The process call as a host drives it: bus arrangements, bypass, parameter changes, MIDI in and out,
// and both sample sizes.
#include "tests/IPlugin/VST3/host_session.h"
#include "product/params/params.h"

#include <gtest/gtest.h>

#include <random>

namespace vemlor::testhost {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr ParamID kBypassId = 65536;

// Values a float holds exactly, so that both sample sizes carry them unchanged.
void fillInputs(Plugin& plugin, int32 frames, std::mt19937& random)
{
  // Each level is an integer from -32768 to 32767 divided by 32768, a power of two, so it needs at
  // most 16 significant bits and fits a float exactly: -32768 gives -1.0 and 16384 gives 0.5.
  std::uniform_int_distribution<int> level(-32768, 32767);
  // Only bus 0 is filled, and only as many channels as it has now, so a mono arrangement fills one
  // channel.
  for (int32 ch = 0; ch < plugin.channelCount(kInput, 0); ++ch)
    for (int32 i = 0; i < frames; ++i)
      plugin.input(0, ch)[i] = level(random) / 32768.0;
}

// A new instance starts on a random starter preset: sessions that are compared start from one patch.
std::vector<uint8_t> onePatch()
{
  // A failed session or a missing state yields an empty vector, which every caller then hands to
  // setState under an assertion.
  HostSession s(VEMLOR_BUNDLE_PATH);
  return s ? s.plugin->getState().value_or(std::vector<uint8_t>{}) : std::vector<uint8_t>{};
}

struct ArrangementCase
{
  const char* name;
  std::vector<SpeakerArrangement> inputs;
  std::vector<SpeakerArrangement> outputs;
  bool accepted;
  // Only checked when the case is accepted; a refused arrangement must leave both buses stereo.
  SpeakerArrangement busArrangement; // of the input and the output bus afterwards
};

TEST(VemlorBuses, ArrangementsOfTheChannelConfigurations)
{
  // Each case runs on a fresh session, so a refusal is checked against the stereo buses a new
  // instance starts with.
  const ArrangementCase cases[] = {
    {"stereo to stereo", {SpeakerArr::kStereo}, {SpeakerArr::kStereo}, true, SpeakerArr::kStereo},
    {"mono to mono", {SpeakerArr::kMono}, {SpeakerArr::kMono}, true, SpeakerArr::kMono},
    // Any two speakers make a stereo bus of the plug-in's own arrangement.
    {"two surround speakers", {SpeakerArr::kStereoSurround}, {SpeakerArr::kStereoSurround}, true, SpeakerArr::kStereo},
    {"mono to stereo", {SpeakerArr::kMono}, {SpeakerArr::kStereo}, false, SpeakerArr::kStereo},
    {"two input buses", {SpeakerArr::kStereo, SpeakerArr::kStereo}, {SpeakerArr::kStereo}, false, SpeakerArr::kStereo},
    {"no buses", {}, {}, false, SpeakerArr::kStereo},
    {"no output bus", {SpeakerArr::kStereo}, {}, false, SpeakerArr::kStereo},
    {"5.1", {SpeakerArr::k51}, {SpeakerArr::k51}, false, SpeakerArr::kStereo},
  };
  for (const ArrangementCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    HostSession s(VEMLOR_BUNDLE_PATH);
    ASSERT_TRUE(s) << s.error;
    IAudioProcessor* processor = s.plugin->processor();
    auto inputs = c.inputs;
    auto outputs = c.outputs;
    // setBusArrangements takes non-const arrays, hence the local copies; the empty cases pass a
    // count of 0.
    const tresult result = processor->setBusArrangements(inputs.data(), static_cast<int32>(inputs.size()),
                                                         outputs.data(), static_cast<int32>(outputs.size()));
    EXPECT_EQ(result == kResultTrue, c.accepted);
    // A refused call must change nothing, so the buses are expected to stay stereo whatever was
    // asked for.
    const SpeakerArrangement expected = c.accepted ? c.busArrangement : SpeakerArr::kStereo;
    for (BusDirection dir : {kInput, kOutput})
    {
      // Both directions keep exactly one audio bus, even after the "two input buses" and "no
      // buses" requests.
      ASSERT_EQ(s.plugin->component()->getBusCount(kAudio, dir), 1);
      SpeakerArrangement arrangement = 0;
      ASSERT_EQ(processor->getBusArrangement(dir, 0, arrangement), kResultTrue);
      EXPECT_EQ(arrangement, expected);
      BusInfo info{};
      ASSERT_EQ(s.plugin->component()->getBusInfo(kAudio, dir, 0, info), kResultTrue);
      EXPECT_EQ(toUtf8(info.name, 128), dir == kInput ? "Input" : "Output");
      EXPECT_EQ(info.flags, BusInfo::kDefaultActive);
    }

    // Whatever the buses are now, the dry-only mix passes audio through them.
    ASSERT_TRUE(s.plugin->startProcessing({}));
    std::mt19937 random(3);
    fillInputs(*s.plugin, 64, random);
    // Fully dry with morphing off at offset 0 makes the first block's output equal its input,
    // compared exactly below.
    s.plugin->addParameterChange(zarvo::par_dry_wet, 0, 0.0);
    s.plugin->addParameterChange(zarvo::par_morph_active, 0, 0.0);
    ASSERT_TRUE(s.plugin->process(64).clean());
    // The output channel count follows the arrangement, so the mono case compares a single
    // channel.
    for (int32 ch = 0; ch < s.plugin->channelCount(kOutput, 0); ++ch)
      for (int32 i = 0; i < 64; ++i)
        ASSERT_EQ(s.plugin->output(0, ch)[i], s.plugin->input(0, ch)[i]);
  }
}

struct BypassCase
{
  const char* name;
  const char* bundle;
  double bypassValue;
  bool bypassed;
  // The expected getLatencySamples, and also how many samples bypassed output lags its input.
  uint32 latency;
};

TEST(VST3Bypass, BypassedOutputIsTheInputDelayedByTheLatency)
{
  // The echo cases place the bypass threshold strictly above one half: 0.5 still plays, 0.51
  // bypasses.
  const BypassCase cases[] = {
    {"Vemlor", VEMLOR_BUNDLE_PATH, 1.0, true, 0},
    {"echo at exactly one half plays", ECHO_BUNDLE_PATH, 0.5, false, 32},
    {"echo just above one half", ECHO_BUNDLE_PATH, 0.51, true, 32},
    {"echo fully", ECHO_BUNDLE_PATH, 1.0, true, 32},
  };
  for (const BypassCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    HostSession s(c.bundle);
    ASSERT_TRUE(s) << s.error;
    ASSERT_EQ(s.plugin->processor()->getLatencySamples(), c.latency);
    ProcessConfig config;
    config.maxBlockSize = 48;
    ASSERT_TRUE(s.plugin->startProcessing(config));
    std::mt19937 random(11);
    std::vector<std::vector<double>> in(2), out(2);
    // One change at offset 0 of the first block; the bypass it sets must hold through all four
    // blocks.
    s.plugin->addParameterChange(kBypassId, 0, c.bypassValue);
    for (int block = 0; block < 4; ++block)
    {
      fillInputs(*s.plugin, 48, random);
      ASSERT_TRUE(s.plugin->process(48).clean());
      for (int32 ch = 0; ch < 2; ++ch)
      {
        in[ch].insert(in[ch].end(), s.plugin->input(0, ch), s.plugin->input(0, ch) + 48);
        out[ch].insert(out[ch].end(), s.plugin->output(0, ch), s.plugin->output(0, ch) + 48);
      }
    }
    // Example: the echo bypassed has latency 32, so of the 192 samples per channel the first 32
    // are 0.0 and sample 32 equals input sample 0; playing cases expect no delay at all.
    const size_t delay = c.bypassed ? c.latency : 0;
    for (int32 ch = 0; ch < 2; ++ch)
      for (size_t i = 0; i < out[ch].size(); ++i)
        ASSERT_EQ(out[ch][i], i < delay ? 0.0 : in[ch][i - delay]) << "channel " << ch << ", sample " << i;
  }
}

struct Point
{
  int32 offset;
  double value;
};

struct ChangeCase
{
  const char* name;
  ParamID id;
  std::vector<Point> points;
  int32 reportedOffset;
  // Example: 0.8 × 127 = 101.6 is reported as 101, so the fraction is dropped.
  int8 reportedValue; // the normalised value in 7 bits, after stepping
};

TEST(VST3ParameterChanges, OnlyTheLastPointOfABlockReachesThePlugin)
{
  // In the third case 0.6 alone would give 76, but parameter 1 steps to a list entry first, which
  // reports as 63.
  const ChangeCase cases[] = {
    {"two points", 0, {{0, 0.2}, {100, 0.8}}, 100, 101},
    {"one point", 0, {{5, 1.0}}, 5, 127},
    {"a list steps to its nearest entry", 1, {{0, 0.1}, {7, 0.6}}, 7, 63},
  };
  for (const ChangeCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    HostSession s(ECHO_BUNDLE_PATH);
    ASSERT_TRUE(s) << s.error;
    ProcessConfig config;
    config.maxBlockSize = 256;
    ASSERT_TRUE(s.plugin->startProcessing(config));
    for (const Point& p : c.points)
      s.plugin->addParameterChange(c.id, p.offset, p.value);
    ASSERT_TRUE(s.plugin->process(256).clean());
    EventList& out = s.plugin->outputEvents();
    // Two points go in but only one event comes out, at the last point's offset.
    ASSERT_EQ(out.getEventCount(), 1);
    const Event* e = out.eventAt(0);
    EXPECT_EQ(e->type, Event::kLegacyMIDICCOutEvent);
    EXPECT_EQ(e->sampleOffset, c.reportedOffset);
    EXPECT_EQ(e->midiCCOut.channel, 15);
    // The echo reports each parameter change as a controller whose number is the parameter id.
    EXPECT_EQ(e->midiCCOut.controlNumber, c.id);
    EXPECT_EQ(e->midiCCOut.value, c.reportedValue);
  }
}

TEST(VemlorParameterChanges, ABlockKeepsTheLastPointOfEachQueue)
{
  constexpr ParamID kGain = 30;
  // The first and second variants end on the same value, 0.8; the third ends on 0.2.
  const std::vector<Point> variants[] = {{{0, 0.2}, {100, 0.8}}, {{0, 0.8}}, {{0, 0.2}}};
  std::vector<std::vector<uint8_t>> states;
  // One patch for all three sessions, so any difference in state comes from the gain points alone.
  const std::vector<uint8_t> patch = onePatch();
  for (const auto& points : variants)
  {
    HostSession s(VEMLOR_BUNDLE_PATH);
    ASSERT_TRUE(s) << s.error;
    ASSERT_TRUE(s.plugin->setState(patch));
    // MORPH off (id 56): morphing, the field sets the gain that plays.
    ASSERT_EQ(s.controller().setParamNormalized(56, 0.0), kResultOk);
    ProcessConfig config;
    config.maxBlockSize = 128;
    ASSERT_TRUE(s.plugin->startProcessing(config));
    for (const Point& p : points)
      s.plugin->addParameterChange(kGain, p.offset, p.value);
    ASSERT_TRUE(s.plugin->process(128).clean());
    auto state = s.plugin->getState();
    ASSERT_TRUE(state);
    states.push_back(*state);
  }
  // Equal states show that the 0.2 point before 0.8 left no trace; the unequal third state shows
  // that the gain reaches the saved state at all.
  EXPECT_EQ(states[0], states[1]);
  EXPECT_NE(states[0], states[2]);
}

struct ExpectedEvent
{
  int32 offset;
  uint16 type;
  int16 channel;
  int16 key;    // pitch, or controller number
  int32 value;  // velocity in 7 bits, or the first value
  int32 value2; // second value of a controller event
};

struct MidiInput
{
  std::vector<Event> events;
  // Parameter changes, each with the id to change and the point carrying its offset and value.
  std::vector<std::pair<ParamID, Point>> controllers;
};

struct MidiCase
{
  const char* name;
  MidiInput input;
  std::vector<ExpectedEvent> expected;
};

Event polyPressure(int32 offset, int16 channel, int16 pitch, float pressure)
{
  Event e{};
  e.type = Event::kPolyPressureEvent;
  e.sampleOffset = offset;
  // The last field is the note id; -1 ties the pressure to no particular note.
  e.polyPressure = {channel, pitch, pressure, -1};
  return e;
}

Event noteOffWithVelocity(int32 offset, int16 pitch, float velocity)
{
  // noteOffEvent leaves a velocity, which is overwritten so the echo has one to drop.
  Event e = noteOffEvent(offset, pitch);
  e.noteOff.velocity = velocity;
  return e;
}

const uint8 kSysEx[] = {0xF0, 0x7D, 0x01, 0x02, 0xF7};

Event sysExEvent(int32 offset)
{
  Event e{};
  e.type = Event::kDataEvent;
  e.sampleOffset = offset;
  // The event points at kSysEx rather than holding the bytes, so the array must outlive the block;
  // a namespace-scope array does.
  e.data = {static_cast<uint32>(sizeof(kSysEx)), DataEvent::kMidiSysEx, kSysEx};
  return e;
}

constexpr uint16 kNoteOn = Event::kNoteOnEvent;
constexpr uint16 kNoteOff = Event::kNoteOffEvent;
// Every controller-like output, including pressure and pitch bend, arrives with this one event
// type.
constexpr uint16 kCC = Event::kLegacyMIDICCOutEvent;

TEST(VST3Midi, EventsAndControllerParametersReachThePluginAtTheirOffsets)
{
  // Velocities map to 7 bits the same way as parameter values: 1.0 gives 127 and 0.5 gives 63. A
  // note off's velocity is reported as 0. Pitch bend splits a 14-bit value: 0.5 gives 64 in the
  // second field and 0 in the first.
  const MidiCase cases[] = {
    {"note on", {{noteOnEvent(5, 60, 1.0f, 2)}, {}}, {{5, kNoteOn, 2, 60, 127, 0}}},
    {"note on at half velocity", {{noteOnEvent(0, 61, 0.5f)}, {}}, {{0, kNoteOn, 0, 61, 63, 0}}},
    {"note off drops its velocity", {{noteOffWithVelocity(10, 60, 0.5f)}, {}}, {{10, kNoteOff, 0, 60, 0, 0}}},
    {"poly pressure", {{polyPressure(3, 1, 64, 0.5f)}, {}}, {{3, kCC, 1, kCtrlPolyPressure, 64, 63}}},
    {"notes come out in offset order",
     {{noteOnEvent(30, 62, 1.0f), noteOnEvent(4, 63, 1.0f)}, {}},
     {{4, kNoteOn, 0, 63, 127, 0}, {30, kNoteOn, 0, 62, 127, 0}}},
    {"main volume", {{}, {{65545, {20, 1.0}}}}, {{20, kCC, 0, 7, 127, 0}}},
    {"channel pressure", {{}, {{65666, {12, 1.0}}}}, {{12, kCC, 0, kAfterTouch, 127, 0}}},
    {"pitch bend centre", {{}, {{65667, {0, 0.5}}}}, {{0, kCC, 0, kPitchBend, 0, 64}}},
    {"pitch bend top", {{}, {{65667, {1, 1.0}}}}, {{1, kCC, 0, kPitchBend, 127, 127}}},
    {"pitch bend bottom", {{}, {{65667, {2, 0.0}}}}, {{2, kCC, 0, kPitchBend, 0, 0}}},
    // The echo plays each byte back as controller <position> on channel 15, in its low seven bits.
    {"system exclusive",
     {{sysExEvent(9)}, {}},
     {{9, kCC, 14, 0, 0x70, 0},
      {9, kCC, 14, 1, 0x7D, 0},
      {9, kCC, 14, 2, 1, 0},
      {9, kCC, 14, 3, 2, 0},
      {9, kCC, 14, 4, 0x77, 0}}},
  };
  for (const MidiCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    HostSession s(ECHO_BUNDLE_PATH);
    ASSERT_TRUE(s) << s.error;
    ASSERT_TRUE(s.plugin->startProcessing({}));
    for (const Event& e : c.input.events)
      s.plugin->addEvent(e);
    for (const auto& [id, p] : c.input.controllers)
      s.plugin->addParameterChange(id, p.offset, p.value);
    ASSERT_TRUE(s.plugin->process(64).clean());
    EventList& out = s.plugin->outputEvents();
    // An extra or a missing event fails here, before any fields are compared.
    ASSERT_EQ(out.getEventCount(), static_cast<int32>(c.expected.size()));
    for (size_t i = 0; i < c.expected.size(); ++i)
    {
      const ExpectedEvent& x = c.expected[i];
      const Event& e = *out.eventAt(static_cast<int32>(i));
      EXPECT_EQ(e.sampleOffset, x.offset);
      ASSERT_EQ(e.type, x.type);
      if (e.type == kNoteOn)
      {
        EXPECT_EQ(e.noteOn.channel, x.channel);
        EXPECT_EQ(e.noteOn.pitch, x.key);
        // Exact float comparison: a velocity of 63 means the output holds exactly 63 / 127.0f.
        EXPECT_EQ(e.noteOn.velocity, x.value / 127.0f);
      }
      else if (e.type == kNoteOff)
      {
        EXPECT_EQ(e.noteOff.channel, x.channel);
        EXPECT_EQ(e.noteOff.pitch, x.key);
        EXPECT_EQ(e.noteOff.velocity, x.value / 127.0f);
      }
      else
      {
        EXPECT_EQ(e.midiCCOut.channel, x.channel);
        EXPECT_EQ(e.midiCCOut.controlNumber, x.key);
        EXPECT_EQ(e.midiCCOut.value, x.value);
        EXPECT_EQ(e.midiCCOut.value2, x.value2);
      }
    }
  }
}

TEST(VST3Midi, ABlockSendingMoreThanTheOutputQueueHoldsDropsTheRestWithoutAllocating)
{
  HostSession s(ECHO_BUNDLE_PATH);
  ASSERT_TRUE(s) << s.error;
  // The echo sizes its output queue from the block size, so 512-sample blocks leave room for 512
  // messages.
  ASSERT_TRUE(s.plugin->startProcessing({})); // 512-sample blocks: room for 512 messages
  // 512 notes and three parameter changes: the echo plays back 515 messages in one block.
  for (int32 i = 0; i < 512; ++i)
    s.plugin->addEvent(noteOnEvent(i, static_cast<int16>(i % 128), 1.0f));
  // Parameters 0 to 2 come back as controller messages, as in the parameter-change test, bringing
  // the block to 515 messages.
  for (ParamID id = 0; id < 3; ++id)
    s.plugin->addParameterChange(id, 0, 1.0);
  ASSERT_TRUE(s.plugin->process(512).clean());
  // The queue fills to its 512 messages and the three beyond it are dropped without failing the
  // block.
  EXPECT_EQ(s.plugin->outputEvents().getEventCount(), 512);

  // The next block starts from an empty queue.
  s.plugin->addEvent(noteOnEvent(7, 60, 1.0f));
  ASSERT_TRUE(s.plugin->process(512).clean());
  // Exactly one event shows that nothing dropped from the previous block carries over.
  ASSERT_EQ(s.plugin->outputEvents().getEventCount(), 1);
  EXPECT_EQ(s.plugin->outputEvents().eventAt(0)->sampleOffset, 7);
}

struct SampleSizeCase
{
  const char* name;
  double rate;
  std::vector<int32> blocks;
};

TEST(VemlorSampleSizes, ThirtyTwoAndSixtyFourBitProcessingAgree)
{
  const SampleSizeCase cases[] = {
    {"44.1 kHz, even blocks", 44100, {256, 256, 256}},
    {"96 kHz, uneven blocks", 96000, {1, 255, 100, 0, 7}},
  };
  for (const SampleSizeCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Indexed by the sample-size constant, kSample32 being 0 and kSample64 being 1.
    std::vector<double> outputs[2];
    const std::vector<uint8_t> patch = onePatch();
    for (int32 size : {kSample32, kSample64})
    {
      HostSession s(VEMLOR_BUNDLE_PATH);
      ASSERT_TRUE(s) << s.error;
      ASSERT_TRUE(s.plugin->setState(patch));
      ProcessConfig config;
      config.sampleRate = c.rate;
      config.sampleSize = size;
      config.maxBlockSize = 256;
      ASSERT_TRUE(s.plugin->startProcessing(config));
      // Both sample sizes use the same seed, and fillInputs only produces values a float holds
      // exactly, so both runs see identical input.
      std::mt19937 random(5);
      for (int32 frames : c.blocks)
      {
        fillInputs(*s.plugin, frames, random);
        // The gain change is resent at the start of every block, including the empty one.
        s.plugin->addParameterChange(30, 0, 0.6);
        ASSERT_TRUE(s.plugin->process(frames).clean());
        // Each block appends channel 0 and then channel 1, so both runs must interleave in the
        // same order for the comparison.
        for (int32 ch = 0; ch < 2; ++ch)
          outputs[size].insert(outputs[size].end(), s.plugin->output(0, ch), s.plugin->output(0, ch) + frames);
      }
    }
    // The engine runs in 64 bits either way: 32-bit output is the 64-bit output rounded to float.
    ASSERT_EQ(outputs[kSample32].size(), outputs[kSample64].size());
    // Each 64-bit sample rounded to float and widened back must equal the 32-bit sample exactly;
    // example: a 64-bit output of 0.1 must come out as 0.1f.
    for (size_t i = 0; i < outputs[kSample64].size(); ++i)
      ASSERT_EQ(outputs[kSample32][i], static_cast<double>(static_cast<float>(outputs[kSample64][i])))
        << "sample " << i;
  }
}

} // namespace
} // namespace vemlor::testhost

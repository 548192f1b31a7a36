// What a VST3 validator checks, in the test host: parameter and unit scan rules, buses, state
// transitions, processing at every rate and block size, flush calls, silence, sample-accurate
// automation, clean output, no heap allocation inside process and clean teardown.
#include "tests/host/allocation_counter.h"
#include "tests/IPlugin/VST3/host_session.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include <gtest/gtest.h>

// After GoogleTest: X11's macros (None, Bool) clash with its names.
#include "tests/host/host_window.h"

#include <bit>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <atomic>
#include <thread>
#include <set>
#include <string>

namespace vemlor::testhost {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

struct BundleCase
{
  const char* name;
  const char* path;
};

// Every test that loops over kBundles runs both bundles. Tests that check one plug-in's own
// parameters, transitions or editor open only the Vemlor bundle.
const BundleCase kBundles[] = {{"Vemlor", VEMLOR_BUNDLE_PATH}, {"echo", ECHO_BUNDLE_PATH}};

TEST(VST3Conformance, ParametersAndUnitsPassTheScanRules)
{
  for (const BundleCase& b : kBundles)
  {
    SCOPED_TRACE(b.name);
    // Each bundle gets a fresh session, so nothing one bundle does carries into the next. A
    // session that failed to open stops the test and prints the error it collected.
    HostSession s(b.path);
    ASSERT_TRUE(s) << s.error;
    // Maps each unit id to its parent id, so the chain walk below can step from child to parent by
    // lookup.
    std::map<UnitID, UnitID> parentOf;
    {
      FUnknownPtr<IUnitInfo> unitInfo(s.plugin->controller());
      ASSERT_TRUE(unitInfo);
      for (int32 i = 0; i < unitInfo->getUnitCount(); ++i)
      {
        UnitInfo unit{};
        ASSERT_EQ(unitInfo->getUnitInfo(i, unit), kResultTrue);
        // emplace refuses a key that is already present. A unit id reported twice therefore fails
        // here, and the first entry's parent is kept.
        EXPECT_TRUE(parentOf.emplace(unit.id, unit.parentUnitId).second) << "unit id " << unit.id << " twice";
      }
    }
    // The root unit must exist and have no parent, or no chain of parents could end.
    ASSERT_TRUE(parentOf.count(kRootUnitId));
    EXPECT_EQ(parentOf.at(kRootUnitId), kNoParentUnitId);
    for (const auto& [id, parent] : parentOf)
    {
      // Every chain of parents ends at the root.
      UnitID at = id;
      // The walk stops after at most as many steps as there are units. A cycle such as 2 → 3 → 2
      // therefore ends the loop and then fails the check below.
      for (int steps = 0; at != kRootUnitId && steps <= static_cast<int>(parentOf.size()); ++steps)
      {
        // A parent id that names no listed unit fails here, before at() could throw.
        ASSERT_TRUE(parentOf.count(at)) << "unit " << id;
        at = parentOf.at(at);
      }
      EXPECT_EQ(at, kRootUnitId) << "unit " << id;
    }

    IEditController& controller = s.controller();
    const int32 count = controller.getParameterCount();
    ASSERT_GT(count, 0);
    std::set<ParamID> ids;
    int bypassCount = 0;
    for (int32 i = 0; i < count; ++i)
    {
      ParameterInfo info{};
      ASSERT_EQ(controller.getParameterInfo(i, info), kResultTrue);
      // Titles are String128 fields, so at most 128 UTF-16 units are converted.
      SCOPED_TRACE(toUtf8(info.title, 128));
      EXPECT_TRUE(ids.insert(info.id).second) << "id " << info.id << " twice";
      // The id is read as signed, so an id with its top bit set reads as negative and fails.
      EXPECT_GE(static_cast<int32>(info.id), 0);
      EXPECT_FALSE(toUtf8(info.title, 128).empty());
      EXPECT_GE(info.defaultNormalizedValue, 0.0);
      EXPECT_LE(info.defaultNormalizedValue, 1.0);
      EXPECT_GE(info.stepCount, 0);
      // Every parameter must belong to one of the units listed above.
      EXPECT_TRUE(parentOf.count(info.unitId)) << "unit " << info.unitId;
      const ParamValue value = controller.getParamNormalized(info.id);
      EXPECT_TRUE(value >= 0.0 && value <= 1.0);
      // Text conversion must answer at both ends and the middle of the normalized range.
      for (double v : {0.0, 0.5, 1.0})
      {
        String128 text{};
        EXPECT_EQ(controller.getParamStringByValue(info.id, v, text), kResultTrue);
      }
      // A bypass parameter must be an automatable on/off switch. Step count 1 gives its two
      // states, and it may not be read-only, hidden or a program change.
      if (info.flags & ParameterInfo::kIsBypass)
      {
        ++bypassCount;
        EXPECT_TRUE(info.flags & ParameterInfo::kCanAutomate);
        EXPECT_FALSE(info.flags &
                     (ParameterInfo::kIsReadOnly | ParameterInfo::kIsHidden | ParameterInfo::kIsProgramChange));
        EXPECT_EQ(info.stepCount, 1);
      }
    }
    // Exactly one parameter may carry the bypass flag.
    EXPECT_EQ(bypassCount, 1);
    ParameterInfo outside{};
    // Index -1 and index count, one past the end, must both be refused.
    EXPECT_NE(controller.getParameterInfo(-1, outside), kResultTrue);
    EXPECT_NE(controller.getParameterInfo(count, outside), kResultTrue);
    EXPECT_TRUE(s.plugin->teardown().clean());
  }
}

// A host of SDK 3.7 or later gives a plug-in only the transport fields it asked for.
TEST(VST3Conformance, ThePlugInAsksForTheTransportFieldsItReads)
{
  using Needs = IProcessContextRequirements;
  // These are the six transport fields the plug-in reads. It must ask for exactly these, no more
  // and no fewer.
  constexpr uint32 kRead = Needs::kNeedTempo | Needs::kNeedTimeSignature | Needs::kNeedProjectTimeMusic |
                           Needs::kNeedBarPositionMusic | Needs::kNeedCycleMusic | Needs::kNeedTransportState;
  for (const BundleCase& b : kBundles)
  {
    SCOPED_TRACE(b.name);
    HostSession s(b.path);
    ASSERT_TRUE(s) << s.error;
    // The cached answer is compared as an optional, so a plug-in that gave no answer fails as
    // well.
    EXPECT_EQ(s.plugin->processContextRequirements(), std::optional<uint32>(kRead));
    FUnknownPtr<IProcessContextRequirements> fromController(s.plugin->controller());
    // The requirements interface is queried on the controller pointer, so the component and the
    // controller must be one object.
    ASSERT_TRUE(fromController) << "one object answers for component and controller";
    EXPECT_EQ(fromController->getProcessContextRequirements(), kRead);
  }
}

TEST(VST3Conformance, BusesAreConsistentAndActivate)
{
  for (const BundleCase& b : kBundles)
  {
    SCOPED_TRACE(b.name);
    HostSession s(b.path);
    ASSERT_TRUE(s) << s.error;
    IComponent* component = s.plugin->component();
    // All four pairs of audio/event and input/output are checked. Where a pair has zero buses,
    // only the out-of-range checks below run.
    for (MediaType type : {kAudio, kEvent})
    {
      for (BusDirection dir : {kInput, kOutput})
      {
        const int32 n = component->getBusCount(type, dir);
        for (int32 i = 0; i < n; ++i)
        {
          BusInfo info{};
          ASSERT_EQ(component->getBusInfo(type, dir, i, info), kResultTrue);
          EXPECT_EQ(info.mediaType, type);
          EXPECT_EQ(info.direction, dir);
          // Bus 0 of each kind and direction must be the main bus, and every later bus an
          // auxiliary one.
          EXPECT_EQ(info.busType, i == 0 ? kMain : kAux);
          if (type == kAudio)
          {
            SpeakerArrangement arrangement = 0;
            ASSERT_EQ(s.plugin->processor()->getBusArrangement(dir, i, arrangement), kResultTrue);
            // Each set bit of a speaker arrangement stands for one speaker. A stereo arrangement
            // has two bits set, so it must report two channels.
            EXPECT_EQ(info.channelCount, std::popcount(static_cast<uint64>(arrangement)));
          }
          // Each bus must accept being switched off and back on, which leaves it active as before.
          EXPECT_EQ(component->activateBus(type, dir, i, false), kResultTrue);
          EXPECT_EQ(component->activateBus(type, dir, i, true), kResultTrue);
        }
        BusInfo outside{};
        // Index n is one past the last bus, so both calls must be refused.
        EXPECT_NE(component->getBusInfo(type, dir, n, outside), kResultTrue);
        EXPECT_NE(component->activateBus(type, dir, n, true), kResultTrue);
      }
    }
    EXPECT_TRUE(s.plugin->teardown().clean());
  }
}

// A named sequence of lifecycle steps, each of which must succeed in order.
struct TransitionCase
{
  const char* name;
  // Each step returns whether the plug-in took it.
  std::vector<std::function<bool(HostSession&)>> steps;
};

// Returns the component to the uninitialized state, then initializes it again with the same host
// context.
bool reinitialize(HostSession& s)
{
  return s.plugin->component()->terminate() == kResultOk &&
         s.plugin->component()->initialize(&s.host.application()) == kResultOk;
}

// Sets up realtime processing at 48 kHz, with blocks of up to 512 samples in the given sample
// size.
bool setup(HostSession& s, int32 sampleSize)
{
  ProcessSetup setup{kRealtime, sampleSize, 512, 48000.0};
  return s.plugin->processor()->setupProcessing(setup) == kResultOk;
}

bool active(HostSession& s, bool on) { return s.plugin->component()->setActive(on) == kResultOk; }

bool processing(HostSession& s, bool on) { return s.plugin->processor()->setProcessing(on) == kResultOk; }

TEST(VST3Conformance, LegalStateTransitionsTwice)
{
  // Each case runs its transitions twice, the second step repeating or varying the first. This
  // catches a plug-in that handles a transition only once. The last case sets up and activates
  // right after a terminate/initialize.
  const TransitionCase cases[] = {
    {"terminate and initialize", {reinitialize, reinitialize}},
    {"activate",
     {[](HostSession& s) { return setup(s, kSample32) && active(s, true) && active(s, false); },
      [](HostSession& s) { return active(s, true) && active(s, false); }}},
    {"processing switched on and off inside activation",
     {[](HostSession& s) {
        return setup(s, kSample64) && active(s, true) && processing(s, true) && processing(s, false) &&
               active(s, false);
      },
      [](HostSession& s) {
        return setup(s, kSample32) && active(s, true) && processing(s, true) && processing(s, false) &&
               processing(s, true) && processing(s, false) && active(s, false);
      }}},
    {"set up again after terminate",
     {reinitialize, [](HostSession& s) { return setup(s, kSample64) && active(s, true) && active(s, false); }}},
  };
  for (const TransitionCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    HostSession s(VEMLOR_BUNDLE_PATH);
    ASSERT_TRUE(s) << s.error;
    // Taken before the transitions, so the count afterwards can be compared against it.
    const int32 parameterCount = s.controller().getParameterCount();
    for (const auto& step : c.steps)
      ASSERT_TRUE(step(s));
    EXPECT_EQ(s.controller().getParameterCount(), parameterCount);
    // After all transitions the plug-in must still report one audio input bus.
    EXPECT_EQ(s.plugin->component()->getBusCount(kAudio, kInput), 1);
    // Afterwards the plug-in still processes.
    ASSERT_TRUE(s.plugin->startProcessing({}));
    // Processes 64 frames with the default processing settings.
    EXPECT_TRUE(s.plugin->process(64).clean());
    EXPECT_TRUE(s.plugin->teardown().clean());
  }
}

// Sound that reaches every sample value range: a chord of sines, noise, and an impulse.
void fillSignal(Plugin& plugin, int32 frames, int64_t start, double rate, std::mt19937& random)
{
  // Sines of amplitude 0.3 and 0.2 plus noise of at most ±0.25 keep each sample within ±0.75. The
  // one exception is the single impulse of 1.0.
  std::uniform_real_distribution<double> noise(-0.25, 0.25);
  for (int32 ch = 0; ch < plugin.channelCount(kInput, 0); ++ch)
  {
    double* in = plugin.input(0, ch);
    for (int32 i = 0; i < frames; ++i)
    {
      // Time comes from the absolute sample position, so the sines stay continuous across blocks
      // of any size.
      const double t = static_cast<double>(start + i) / rate;
      in[i] = 0.3 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * 331 * t) + noise(random);
      // Only the sample at absolute position 0, the very first of the run, becomes the impulse.
      if (start + i == 0)
        in[i] = 1.0;
    }
  }
}

// Fails at the first NaN, infinite or subnormal sample on the first output bus, naming the channel
// and sample index.
void expectCleanOutput(Plugin& plugin, int32 frames)
{
  for (int32 ch = 0; ch < plugin.channelCount(kOutput, 0); ++ch)
    for (int32 i = 0; i < frames; ++i)
    {
      const double y = plugin.output(0, ch)[i];
      ASSERT_TRUE(std::isfinite(y)) << "channel " << ch << ", sample " << i;
      // Subnormal outputs fail as well as non-finite ones.
      ASSERT_NE(std::fpclassify(y), FP_SUBNORMAL) << "channel " << ch << ", sample " << i;
    }
}

// One processing run: the sample rate, the sample size, the largest block declared at set-up, and
// the block sizes used in turn.
struct RunCase
{
  double rate;
  int32 sampleSize;
  int32 maxBlock;
  std::vector<int32> blocks;
};

class VST3ProcessingRun : public ::testing::TestWithParam<RunCase>
{};

TEST_P(VST3ProcessingRun, CleanOutputWithoutAllocationOrModeChange)
{
  const RunCase& c = GetParam();
  HostSession s(VEMLOR_BUNDLE_PATH);
  ASSERT_TRUE(s) << s.error;
  ProcessConfig config;
  config.sampleRate = c.rate;
  config.sampleSize = c.sampleSize;
  config.maxBlockSize = c.maxBlock;
  ASSERT_TRUE(s.plugin->startProcessing(config)) << s.plugin->lastError();
  std::mt19937 random(17);
  int64_t position = 0;
  // A tenth of a second of audio, and never fewer than four blocks.
  const int64_t wanted = static_cast<int64_t>(c.rate / 10.0);
  // The run covers a tenth of a second but never fewer than four blocks. At 48 kHz with 4096-frame
  // blocks, 4800 samples are reached after two blocks, yet four still run.
  for (size_t k = 0; position < wanted || k < 4; ++k)
  {
    // Block sizes cycle through the list, so the variable case plays 1024, 3, 0, 511, 1, 777 and
    // then starts over.
    const int32 frames = c.blocks[k % c.blocks.size()];
    fillSignal(*s.plugin, frames, position, c.rate, random);
    const BlockReport report = s.plugin->process(frames);
    ASSERT_EQ(report.result, kResultOk);
    // Any heap allocation during the block fails it, naming the block.
    ASSERT_EQ(report.allocations, 0u) << "block " << k;
    ASSERT_TRUE(report.fpModeKept()) << "block " << k;
    expectCleanOutput(*s.plugin, frames);
    // A zero-frame block still advances the position by one, so the loop always reaches its
    // length.
    position += std::max(frames, 1);
  }
  EXPECT_TRUE(s.plugin->teardown().clean());
}

std::vector<RunCase> runCases()
{
  std::vector<RunCase> cases;
  // Three rates times two sample sizes, each with four fixed block sizes and one variable pattern,
  // gives 30 runs.
  for (double rate : {44100.0, 48000.0, 96000.0})
    for (int32 size : {kSample32, kSample64})
    {
      for (int32 block : {1, 64, 512, 4096})
        cases.push_back({rate, size, block, {block}});
      // The variable pattern declares 1024 as its maximum and includes a zero-frame block and a
      // one-frame block.
      cases.push_back({rate, size, 1024, {1024, 3, 0, 511, 1, 777}});
    }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(RatesAndBlocks, VST3ProcessingRun, ::testing::ValuesIn(runCases()),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                           const RunCase& c = info.param;
                           // Produces test names such as 48000Float512 or 96000DoubleVariable.
                           return std::to_string(static_cast<int>(c.rate)) +
                                  (c.sampleSize == kSample32 ? "Float" : "Double") +
                                  (c.blocks.size() > 1 ? std::string("Variable") : std::to_string(c.maxBlock));
                         });

TEST(VST3Conformance, FlushCallsWithoutAudioStillTakeParameterChanges)
{
  constexpr ParamID kGain = 30;
  constexpr ParamID kMorphSwitch = 56;
  HostSession s(VEMLOR_BUNDLE_PATH);
  ASSERT_TRUE(s) << s.error;
  // MORPH off: morphing, the field sets the gain that plays.
  ASSERT_EQ(s.plugin->controller()->setParamNormalized(kMorphSwitch, 0.0), kResultOk);
  ASSERT_TRUE(s.plugin->startProcessing({}));
  // The state is captured before the flush calls and must differ afterwards. That shows the gain
  // change reached the plug-in even with no audio.
  const auto before = s.plugin->getState();

  for (int32 sampleSize : {kSample32, kSample64})
  {
    ParameterChanges changes(4, 4);
    int32 index = 0;
    // A single point at offset 0 moves the gain to 0.9. index receives the position of the queue
    // and of the point.
    changes.addParameterData(kGain, index)->addPoint(0, 0.9, index);
    ProcessData flush{};
    flush.processMode = kRealtime;
    flush.symbolicSampleSize = sampleSize;
    // numSamples 0 with no audio buffers makes this a flush call that carries only parameter
    // changes.
    flush.numSamples = 0;
    flush.inputParameterChanges = &changes;
    // Counting covers only the process call, so this test's own set-up allocations are not
    // counted.
    beginCountingAllocations();
    const tresult result = s.plugin->processor()->process(flush);
    EXPECT_EQ(endCountingAllocations(), 0u);
    EXPECT_EQ(result, kResultOk);
  }
  const auto after = s.plugin->getState();
  // The same change is sent in both sample sizes. Comparing only the end state shows that at least
  // one of them was applied.
  EXPECT_NE(after, before);
  EXPECT_TRUE(s.plugin->teardown().clean());
}

TEST(VST3Conformance, SilentInputFlaggedSilentGivesSilence)
{
  // Each sample size gets a fresh session, because processing is set up for that size.
  for (int32 sampleSize : {kSample32, kSample64})
  {
    HostSession s(VEMLOR_BUNDLE_PATH);
    ASSERT_TRUE(s) << s.error;
    ProcessConfig config;
    config.sampleSize = sampleSize;
    ASSERT_TRUE(s.plugin->startProcessing(config));
    HostProcessData data;
    ASSERT_TRUE(data.prepare(*s.plugin->component(), 256, sampleSize));
    data.numSamples = 256;
    // Bit n of silenceFlags marks channel n silent, so 0x3 flags both input channels.
    data.inputs[0].silenceFlags = 0x3;
    data.outputs[0].silenceFlags = 0x3; // stale flags the plug-in must not leave claiming silence
    // Outputs are prefilled with 1.0, so zeros can only come from the plug-in writing them.
    for (int32 ch = 0; ch < 2; ++ch)
      for (int32 i = 0; i < 256; ++i)
      {
        if (sampleSize == kSample32)
          data.channel32(kOutput, 0, ch)[i] = 1.0f;
        else
          data.channel64(kOutput, 0, ch)[i] = 1.0;
      }
    beginCountingAllocations();
    ASSERT_EQ(s.plugin->processor()->process(data), kResultOk);
    EXPECT_EQ(endCountingAllocations(), 0u);
    for (int32 ch = 0; ch < 2; ++ch)
      for (int32 i = 0; i < 256; ++i)
        ASSERT_EQ(sampleSize == kSample32 ? data.channel32(kOutput, 0, ch)[i] : data.channel64(kOutput, 0, ch)[i], 0.0);
    // The output silence flags must end at 0, not at the 0x3 left in them beforehand.
    EXPECT_EQ(data.outputs[0].silenceFlags, 0u);
    EXPECT_TRUE(s.plugin->teardown().clean());
  }
}

TEST(VST3Conformance, DenseAutomationEveryFewSamplesProcessesCleanly)
{
  // Gain, mix, main cutoff and the pass type, moved together.
  const ParamID automated[] = {30, 29, 11, 16};
  // With every 1, each of the 512 offsets gets a point per parameter, 2048 points per block. Every
  // 50 gives 11 points at offsets 0..500, and every 100 gives 6.
  for (int32 every : {1, 50, 100})
  {
    SCOPED_TRACE("every " + std::to_string(every) + " samples");
    HostSession s(VEMLOR_BUNDLE_PATH);
    ASSERT_TRUE(s) << s.error;
    ProcessConfig config;
    config.maxBlockSize = 512;
    ASSERT_TRUE(s.plugin->startProcessing(config));
    std::mt19937 random(23);
    std::uniform_real_distribution<double> value(0.0, 1.0);
    for (int block = 0; block < 8; ++block)
    {
      for (ParamID id : automated)
        for (int32 offset = 0; offset < 512; offset += every)
          s.plugin->addParameterChange(id, offset, value(random));
      // The signal starts at block * 512, so the eight blocks play as one continuous stretch.
      fillSignal(*s.plugin, 512, block * 512, 48000.0, random);
      const BlockReport report = s.plugin->process(512);
      // Every block's report must be clean, and its output finite and free of subnormals.
      ASSERT_TRUE(report.clean()) << "block " << block;
      expectCleanOutput(*s.plugin, 512);
    }
    EXPECT_TRUE(s.plugin->teardown().clean());
  }
}

// Opens the editor view of s in parent the way a host does and pumps the run loop the frame offers
// for a few frames; closes and releases it again. False at the first refusal.
bool openAndCloseEditor(HostSession& s, HostWindow& parent)
{
  // Each call creates its own view, so opening twice also tests creating a view after the previous
  // one was released.
  IPlugView* view = s.controller().createView(ViewType::kEditor);
  if (!view)
    return false;
  // The frame is set before attaching, so the editor has its host frame from the start. Attaching
  // then embeds it into the X11 parent window.
  bool ok = view->setFrame(&s.host.frame()) == kResultTrue &&
            view->attached(parent.parent(), kPlatformTypeX11EmbedWindowID) == kResultOk;
  // Five pumps of 16 let the editor create its window and draw before the checks.
  for (int i = 0; ok && i < 5; ++i)
    s.host.pump(16);
  // While the editor is open, the parent must have exactly one child window.
  ok = ok && parent.children().size() == 1;
  // removed() is evaluated first, so the view is detached even when an earlier step failed.
  ok = view->removed() == kResultOk && ok;
  view->setFrame(nullptr);
  view->release();
  // Once the view is released, its window must be gone from the parent.
  return ok && parent.children().empty();
}

// The host asks in window pixels: the editor's limits of 470..3760 x 100..2480 units grow with the
// content scale the host gives.
TEST(VST3Conformance, SizeConstraintsScaleWithTheHostsContentScale)
{
  struct SizeCase
  {
    float contentScale; // 0: the host gives none
    int width, height;
    int wantWidth, wantHeight;
  };
  // Without a scale the limits apply as they are: 100x50 grows to 470x100 and 7520x4960 shrinks to
  // 3760x2480. At 2x the limits become 940..7520 by 200..4960, so 600x150 becomes 940x200. At 1.5x
  // the minimum is 705x150, so 600x100 becomes 705x150.
  const SizeCase cases[] = {
    {0.f, 600, 150, 600, 150},     {0.f, 100, 50, 470, 100},   {0.f, 7520, 4960, 3760, 2480},
    {2.f, 7520, 4960, 7520, 4960}, {2.f, 600, 150, 940, 200},  {2.f, 8000, 6000, 7520, 4960},
    {2.f, 1000, 300, 1000, 300},   {1.5f, 600, 100, 705, 150},
  };
  for (const SizeCase& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.contentScale) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    HostSession s(VEMLOR_BUNDLE_PATH);
    ASSERT_TRUE(s) << s.error;
    IPlugView* view = s.controller().createView(ViewType::kEditor);
    ASSERT_NE(view, nullptr);
    if (c.contentScale > 0.f)
    {
      FUnknownPtr<IPlugViewContentScaleSupport> scaling(view);
      ASSERT_TRUE(scaling);
      EXPECT_EQ(scaling->setContentScaleFactor(c.contentScale), kResultOk);
    }
    // The rect starts at (10, 20). The check may change its size but never its origin.
    ViewRect rect(10, 20, 10 + c.width, 20 + c.height);
    EXPECT_EQ(view->checkSizeConstraint(&rect), kResultOk);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.getWidth(), c.wantWidth);
    EXPECT_EQ(rect.getHeight(), c.wantHeight);
    view->release();
  }
}

TEST(VST3Conformance, EditorOpensAndClosesTwiceAndWhileProcessing)
{
  // Creates an X11 parent window of 1200x400. Without a display the test is skipped rather than
  // failed.
  HostWindow parent(1200, 400);
  if (!parent.ok())
    GTEST_SKIP() << "no X display (run under xvfb-run)";
  HostSession s(VEMLOR_BUNDLE_PATH);
  ASSERT_TRUE(s) << s.error;
  IPlugView* view = s.controller().createView(ViewType::kEditor);
  ASSERT_NE(view, nullptr);
  // Only the X11 embed-window ID type is accepted. The near-miss "X11EmbedWindow" and the empty
  // string are refused, like the other platforms.
  for (FIDString type : {kPlatformTypeHWND, kPlatformTypeNSView, kPlatformTypeHIView, "X11EmbedWindow", ""})
    EXPECT_EQ(view->isPlatformTypeSupported(type), kResultFalse) << type;
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
  ViewRect rect;
  // Before any scale is given, the editor reports its size as 940x200.
  EXPECT_EQ(view->getSize(&rect), kResultOk);
  EXPECT_EQ(rect.getWidth(), 940);
  EXPECT_EQ(rect.getHeight(), 200);
  // This view was only queried. Each open below creates its own view.
  view->release();

  EXPECT_TRUE(openAndCloseEditor(s, parent));
  EXPECT_TRUE(openAndCloseEditor(s, parent));

  // The audio thread keeps processing while the editor opens, draws and closes.
  ASSERT_TRUE(s.plugin->startProcessing({}));
  // stop is written by the main thread while the audio thread reads it, and the counters are
  // written by the audio thread, so all three are atomic.
  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0}, unclean{0};
  std::thread audio([&] {
    while (!stop.load())
    {
      if (!s.plugin->process(64).clean())
        ++unclean;
      ++blocks;
    }
  });
  bool opened = true;
  for (int i = 0; i < 3; ++i)
    opened = openAndCloseEditor(s, parent) && opened;
  stop = true;
  audio.join();
  EXPECT_TRUE(opened);
  // At least one block must have been processed while the editors opened and closed.
  EXPECT_GT(blocks.load(), 0);
  EXPECT_EQ(unclean.load(), 0);
  EXPECT_TRUE(s.plugin->teardown().clean());
}

} // namespace
} // namespace vemlor::testhost

// The host information snapshot: beat and clock texts, and which change flags a block raises.
#include <string>

#include <gtest/gtest.h>

#include "IPlugin/IPluginThreadRole.h"
#include "utils/host_time_info.h"

namespace zarvo {
namespace {

TEST(HostTime, BeatCountsTheSignaturesUnitWithinTheBar)
{
  struct Row
  {
    const char* name;
    double tempo;
    int numerator;
    int denominator;
    double quarters;
    int beat;
  };
  // Tempo does not move the beat: the 120, 60 and zero-tempo rows expect the same beat for the
  // same position. A negative position and a zero numerator both give beat 1. In 3/4, 3.5 quarters
  // wraps to 0.5 into the second bar, which is beat 1.
  const Row rows[] = {
    {"At120In4/4", 120.0, 4, 4, 5.5, 2},
    {"At60In4/4", 60.0, 4, 4, 5.5, 2},
    {"ThreeFourWrapsAtThree", 120.0, 3, 4, 3.5, 1},
    {"ThreeFourThirdBeat", 120.0, 3, 4, 2.0, 3},
    {"SixEightCountsEighths", 90.0, 6, 8, 1.0, 3},
    {"ZeroTempo", 0.0, 4, 4, 1.0, 2},
    {"BeforeTheTransportRan", 120.0, 4, 4, -1.0, 1},
    {"ZeroNumerator", 120.0, 0, 4, 7.0, 1},
  };
  for (const Row& r : rows)
  {
    SCOPED_TRACE(r.name);
    plugkit::ITimeInfo t;
    t.mTempo = r.tempo;
    t.mNumerator = r.numerator;
    t.mDenominator = r.denominator;
    t.mPPQPos = r.quarters;
    // The sample position is pinned so that only the quarter-note position varies across rows.
    t.mSamplePos = 0.0;
    // The rate only feeds the clock fields, so one fixed value serves every row.
    EXPECT_EQ(buildTimeInfo(t, 48000.0).beat, r.beat);
  }
}

// Each row gives a sample position and a rate, and expects the clock split into hours, minutes and
// seconds plus the whole position in samples. An unknown, negative position reads as zero
// everywhere.
TEST(HostTime, ClockFromTheSamplePosition)
{
  struct Row
  {
    const char* name;
    double position;
    double rate;
    uint32_t hours;
    int minutes;
    int seconds;
    uint64_t samples;
  };
  // 90 s at 48 kHz is 4320000 samples, or 1 minute 30 seconds. 3750.5 s is 3600 s plus 150.5 s, so
  // 1 hour, 2 minutes and 30 seconds, with the half second left out of the seconds field.
  const Row rows[] = {
    {"AtZero", 0.0, 48000.0, 0, 0, 0, 0},
    {"Unknown", -1.0, 48000.0, 0, 0, 0, 0},
    {"NinetySeconds", 90.0 * 48000.0, 48000.0, 0, 1, 30, 4320000},
    // The position is a 32-bit float: past 2^24 samples it is rounded.
    {"OneHourTwoMinutesThirty", 3750.5 * 44100.0, 44100.0, 1, 2, 30,
     static_cast<uint64_t>(static_cast<float>(3750.5 * 44100.0))},
  };
  for (const Row& r : rows)
  {
    SCOPED_TRACE(r.name);
    plugkit::ITimeInfo t;
    t.mSamplePos = r.position;
    // With the quarter-note position at zero the beat stays fixed, so the rows differ only in the
    // clock.
    t.mPPQPos = 0.0;
    const TimeInfo info = buildTimeInfo(t, r.rate);
    EXPECT_EQ(info.hours, r.hours);
    EXPECT_EQ(info.minutes, r.minutes);
    EXPECT_EQ(info.seconds, r.seconds);
    EXPECT_EQ(info.samples, r.samples);
  }
}

// The text is the beat, a space, then minutes:seconds.milliseconds with no zero padding. A nonzero
// hours field comes first as "<n>h:". A default TimeInfo shows beat 1 at 0:0.0.
TEST(HostTime, TimeText)
{
  struct Row
  {
    const char* name;
    TimeInfo time;
    const char* text;
  };
  TimeInfo beat2{};
  beat2.beat = 2;
  beat2.minutes = 1;
  beat2.seconds = 5;
  beat2.milliseconds = 40;
  TimeInfo withHours{};
  withHours.beat = 1;
  withHours.hours = 1;
  withHours.minutes = 2;
  withHours.seconds = 3;
  withHours.milliseconds = 4;
  TimeInfo start{};
  const Row rows[] = {
    {"NoHoursPart", beat2, "2 1:5.40"}, {"WithHours", withHours, "1 1h:2:3.4"}, {"Start", start, "1 0:0.0"}};
  for (const Row& r : rows)
    EXPECT_EQ(buildTimeString(r.time), r.text) << r.name;
}

// The processor-side data the model reads, set by the test.
struct FakeProcessor
{
  plugkit::ITimeInfo time;
  double rate = 48000.0;
  int maxBlock = 512; // what the host set up
  int ins = 2;
  int outs = 2;
  // Counts notify() calls, so a test can see how often the model signalled a change.
  int notified = 0;

  const plugkit::ITimeInfo& GetTimeInfo() const { return time; }
  double GetSampleRate() const { return rate; }
  int GetBlockSize() const { return maxBlock; }
  // Any direction other than kInput reports the output count.
  int NChannelsConnected(plugkit::ERoute direction) const { return direction == plugkit::kInput ? ins : outs; }
  void notify() { ++notified; }
};

// After a first update that raises all four flags, each row changes one input. The next update
// must then raise only that group's flag, with exactly one notification when any flag rose and
// none otherwise.
TEST(HostInfoModel, RaisesOneFlagPerChangedGroup)
{
  struct Row
  {
    const char* name;
    // A lambda without captures, so it converts to this plain function pointer. It may change the
    // processor or the frame count of the next block.
    void (*change)(FakeProcessor&, int& frames);
    uint32_t flags;
  };
  // The sample rate is compared as a whole number, so 48000.4 reads as the same 48000 and raises
  // nothing.
  const Row rows[] = {
    {"NothingChanged", [](FakeProcessor&, int&) {}, 0u},
    {"BlockSizeAlone", [](FakeProcessor&, int& frames) { frames = 256; }, kHostBlockSizeChanged},
    {"OutputDisconnected", [](FakeProcessor& p, int&) { p.outs = 1; }, kHostChannelsChanged},
    {"TransportMoved", [](FakeProcessor& p, int&) { p.time.mSamplePos += 512.0; }, kHostTimeChanged},
    {"RateChanged", [](FakeProcessor& p, int&) { p.rate = 96000.0; }, kHostSampleRateChanged},
    {"RateFractionIgnored", [](FakeProcessor& p, int&) { p.rate = 48000.4; }, 0u},
  };
  plugkit::AudioThreadScope audio;
  for (const Row& r : rows)
  {
    SCOPED_TRACE(r.name);
    FakeProcessor proc;
    proc.time.mSamplePos = 1024.0;
    HostInfoModel<FakeProcessor> model(proc, &FakeProcessor::notify);
    int frames = 512;
    // The first update reports every group, since construction left them all raised.
    model.updateAll(frames);
    EXPECT_EQ(model.takeFlags(),
              kHostTimeChanged | kHostSampleRateChanged | kHostBlockSizeChanged | kHostChannelsChanged);
    // Reset so that the count below covers only the second update.
    proc.notified = 0;

    r.change(proc, frames);
    model.updateAll(frames);
    EXPECT_EQ(model.takeFlags(), r.flags);
    EXPECT_EQ(proc.notified, r.flags != 0u ? 1 : 0);
    HostInfo info;
    ASSERT_TRUE(model.read(info));
    // The block size shown is the frame count of the last update, not the host's maxBlock.
    EXPECT_EQ(info.blockSize, static_cast<uint64_t>(frames));
    EXPECT_EQ(info.outputsConnected, static_cast<uint64_t>(proc.outs));
    EXPECT_EQ(info.sampleRate, static_cast<uint64_t>(proc.rate));
    EXPECT_TRUE(info.setUp);
  }
}

// A model that has seen no update reads block size 0, not set up, and a 4/4 signature. Raising its
// initial flags sent no notification.
TEST(HostInfoModel, StartsWithEveryFlagRaisedSoThatTheFirstRefreshShowsEverything)
{
  FakeProcessor proc;
  HostInfoModel<FakeProcessor> model(proc, &FakeProcessor::notify);
  EXPECT_EQ(model.flags(), kHostTimeChanged | kHostSampleRateChanged | kHostBlockSizeChanged | kHostChannelsChanged);
  EXPECT_EQ(proc.notified, 0);
  HostInfo info;
  ASSERT_TRUE(model.read(info));
  EXPECT_EQ(info.blockSize, 0u);
  EXPECT_FALSE(info.setUp);
  EXPECT_EQ(info.time.numerator, 4);
  EXPECT_EQ(info.time.denominator, 4);
}

// refreshOnReset raises the time, rate and block flags but not the channel flag, sends no
// notification, and shows the new rate at once. It shows the host's set-up block size only if no
// block has played yet; otherwise the last block's frame count stays.
TEST(HostInfoModel, ResetRaisesTimeRateAndBlockFlagsWithoutNotifyingAndKeepsTheBlockSize)
{
  struct Row
  {
    const char* name;
    int blockBefore; // frames of the block played before the reset; 0: none
    uint64_t shown;
  };
  const Row rows[] = {
    {"BeforeAnyBlockTheSetUpsLargestBlock", 0, 1024u},
    {"AfterABlockItsSizeNotWhatTheHostSetUp", 256, 256u},
  };
  for (const Row& r : rows)
  {
    SCOPED_TRACE(r.name);
    FakeProcessor proc;
    HostInfoModel<FakeProcessor> model(proc, &FakeProcessor::notify);
    if (r.blockBefore > 0)
    {
      plugkit::AudioThreadScope audio;
      model.updateAll(r.blockBefore);
    }
    // Clears the flags from construction and from the optional block, so only the reset's flags
    // are compared.
    model.takeFlags();
    proc.notified = 0;
    proc.rate = 44100.0;
    proc.maxBlock = 1024;
    model.refreshOnReset();
    EXPECT_EQ(model.takeFlags(), kHostTimeChanged | kHostSampleRateChanged | kHostBlockSizeChanged);
    EXPECT_EQ(proc.notified, 0);
    HostInfo info;
    ASSERT_TRUE(model.read(info));
    EXPECT_EQ(info.sampleRate, 44100u);
    EXPECT_EQ(info.blockSize, r.shown);
    EXPECT_TRUE(info.setUp);

    // The next block's size takes over.
    {
      plugkit::AudioThreadScope audio;
      // An update after the reset shows its own frame count and raises the block flag again.
      model.updateAll(128);
    }
    EXPECT_EQ(model.takeFlags() & kHostBlockSizeChanged, kHostBlockSizeChanged);
    ASSERT_TRUE(model.read(info));
    EXPECT_EQ(info.blockSize, 128u);
  }
}

} // namespace
} // namespace zarvo

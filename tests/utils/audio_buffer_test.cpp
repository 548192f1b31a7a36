#include "utils/audio_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace zarvo {
namespace {

// Sample value c * 1000 + f, so every sample says where it came from.
void fillIndexed(AudioBuffer& b)
{
  for (std::size_t c = 0; c < b.numChannels(); ++c)
    for (std::size_t f = 0; f < b.numFrames(); ++f)
      b.channel(c)[f] = static_cast<double>(c * 1000 + f);
}

TEST(AudioBuffer, ChannelCountsAreLimitedTo16)
{
  struct Case
  {
    const char* name;
    std::size_t requested;
    std::size_t expected;
  };
  const Case cases[] = {{"none", 0, 0}, {"two", 2, 2}, {"sixteen", 16, 16}, {"twenty", 20, 16}};
  std::vector<double> storage(20 * 4);
  std::vector<double*> ptrs(20);
  for (std::size_t c = 0; c < ptrs.size(); ++c)
    ptrs[c] = storage.data() + c * 4;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AudioBuffer(c.requested, 4).numChannels(), c.expected);
    const AudioBuffer wrapped(ptrs.data(), c.requested, 4);
    EXPECT_EQ(wrapped.numChannels(), c.expected);
    for (std::size_t i = 0; i < AudioBuffer::kMaxChannels; ++i)
      EXPECT_EQ(wrapped.channel(i), i < c.expected ? ptrs[i] : nullptr) << i;
  }
}

TEST(AudioBuffer, ViewsPointIntoTheirSource)
{
  AudioBuffer source(2, 512);
  fillIndexed(source);
  struct Case
  {
    const char* name;
    AudioBuffer view;
    std::size_t channels;
    std::size_t frames;
    double first[2]; // first sample of each viewed channel
  };
  const Case cases[] = {
    {"sub-block to the end", source.subBuffer(100, 0), 2, 412, {100, 1100}},
    {"sub-block of 16", source.subBuffer(32, 16), 2, 16, {32, 1032}},
    {"channel 1", source.getChan(1), 1, 512, {1000, 0}},
    {"channel 5 of two is channel 0", source.getChan(5), 1, 512, {0, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.view.isWrapped());
    ASSERT_EQ(c.view.numChannels(), c.channels);
    EXPECT_EQ(c.view.numFrames(), c.frames);
    for (std::size_t ch = 0; ch < c.channels; ++ch)
      EXPECT_EQ(c.view.channel(ch)[0], c.first[ch]);
  }
  // Writing through a view writes the source.
  AudioBuffer tail = source.subBuffer(500);
  tail *= 0.0;
  EXPECT_EQ(source.channel(1)[499], 1499.0);
  EXPECT_EQ(source.channel(1)[500], 0.0);
}

TEST(AudioBuffer, ArithmeticCoversOnlyTheCommonRegion)
{
  AudioBuffer big(2, 128);
  fillIndexed(big);
  AudioBuffer small(1, 64);
  for (std::size_t f = 0; f < 64; ++f)
    small.channel(0)[f] = 0.5;
  AudioBuffer expected(big);
  for (std::size_t f = 0; f < 64; ++f)
    expected.channel(0)[f] += 0.5;

  big += small;
  for (std::size_t c = 0; c < 2; ++c)
    for (std::size_t f = 0; f < 128; ++f)
      ASSERT_EQ(big.channel(c)[f], expected.channel(c)[f]) << c << "," << f;

  // Copy-assignment copies the common region and keeps the sizes.
  AudioBuffer target(1, 256);
  target = big;
  EXPECT_EQ(target.numChannels(), 1u);
  EXPECT_EQ(target.numFrames(), 256u);
  EXPECT_EQ(target.channel(0)[127], 127.0);
  EXPECT_EQ(target.channel(0)[128], 0.0);
}

TEST(AudioBuffer, ElementWiseOperatorsCoverTheirRegion)
{
  // Each operator on a 2 x 128 buffer with a 1 x 64 one, both ways round: only channel 0's first
  // 64 samples change. The scalar forms change every sample of every channel.
  constexpr double kScalar = 4.0;
  struct Case
  {
    const char* name;
    void (*apply)(AudioBuffer& target, const AudioBuffer& other);
    double (*expected)(double target, double other); // other: the other buffer's sample, or kScalar
    bool everySample;
  };
  const Case cases[] = {
    {"add", [](AudioBuffer& t, const AudioBuffer& o) { t += o; }, [](double a, double b) { return a + b; }, false},
    {"subtract", [](AudioBuffer& t, const AudioBuffer& o) { t -= o; }, [](double a, double b) { return a - b; }, false},
    {"multiply", [](AudioBuffer& t, const AudioBuffer& o) { t *= o; }, [](double a, double b) { return a * b; }, false},
    {"divide", [](AudioBuffer& t, const AudioBuffer& o) { t /= o; }, [](double a, double b) { return a / b; }, false},
    {"scale", [](AudioBuffer& t, const AudioBuffer&) { t *= kScalar; }, [](double a, double) { return a * kScalar; },
     true},
    {"divide by a number", [](AudioBuffer& t, const AudioBuffer&) { t /= kScalar; },
     [](double a, double) { return a / kScalar; }, true},
  };
  // Sample values that no operator leaves as they were: target c * 1000 + f + 1, other (f + 1) / 8.
  const auto target = [](std::size_t channels, std::size_t frames) {
    AudioBuffer b(channels, frames);
    for (std::size_t c = 0; c < channels; ++c)
      for (std::size_t f = 0; f < frames; ++f)
        b.channel(c)[f] = static_cast<double>(c * 1000 + f + 1);
    return b;
  };
  const auto other = [](std::size_t channels, std::size_t frames) {
    AudioBuffer b(channels, frames);
    for (std::size_t c = 0; c < channels; ++c)
      for (std::size_t f = 0; f < frames; ++f)
        b.channel(c)[f] = static_cast<double>(f + 1) / 8.0;
    return b;
  };
  struct Shape
  {
    const char* name;
    std::size_t channels, frames, otherChannels, otherFrames;
  };
  const Shape shapes[] = {{"larger by smaller", 2, 128, 1, 64}, {"smaller by larger", 1, 64, 2, 128}};
  for (const Case& c : cases)
    for (const Shape& shape : shapes)
    {
      SCOPED_TRACE(std::string(c.name) + ", " + shape.name);
      AudioBuffer t = target(shape.channels, shape.frames);
      const AudioBuffer before(t);
      const AudioBuffer o = other(shape.otherChannels, shape.otherFrames);
      c.apply(t, o);
      ASSERT_EQ(t.numChannels(), shape.channels);
      ASSERT_EQ(t.numFrames(), shape.frames);
      for (std::size_t ch = 0; ch < shape.channels; ++ch)
        for (std::size_t f = 0; f < shape.frames; ++f)
        {
          const double was = before.channel(ch)[f];
          const bool common = ch < shape.otherChannels && f < shape.otherFrames;
          const double want = c.everySample ? c.expected(was, kScalar)
                              : common      ? c.expected(was, o.channel(ch)[f])
                                            : was;
          ASSERT_EQ(t.channel(ch)[f], want) << "channel " << ch << ", frame " << f;
        }
    }
}

TEST(AudioBuffer, SetNumChannelsLaysAnOwningBufferOutAgain)
{
  // An owning buffer gets room for the new count, channel after channel, and keeps the samples
  // of the channels it had; a view keeps its channels whatever it is asked.
  struct Case
  {
    const char* name;
    bool wrapped;
    std::size_t from, to, expected;
  };
  const Case cases[] = {
    {"more", false, 2, 4, 4},     {"fewer", false, 4, 1, 1},
    {"none", false, 2, 0, 0},     {"twenty gives sixteen", false, 2, 20, 16},
    {"the same", false, 3, 3, 3}, {"a view ignores it", true, 2, 4, 2},
  };
  constexpr std::size_t kFrames = 8;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<double> source(c.from * kFrames);
    std::vector<double*> ptrs(c.from);
    for (std::size_t ch = 0; ch < c.from; ++ch)
      ptrs[ch] = source.data() + ch * kFrames;
    AudioBuffer b = c.wrapped ? AudioBuffer(ptrs.data(), c.from, kFrames) : AudioBuffer(c.from, kFrames);
    fillIndexed(b);
    const AudioBuffer::ChannelPtrs old = b.channels();

    b.setNumChannels(c.to);
    ASSERT_EQ(b.numChannels(), c.expected);
    EXPECT_EQ(b.numFrames(), kFrames);
    EXPECT_EQ(b.isWrapped(), c.wrapped);
    for (std::size_t ch = 0; ch < AudioBuffer::kMaxChannels; ++ch)
    {
      if (ch >= c.expected)
        EXPECT_EQ(b.channel(ch), nullptr) << ch;
      else if (c.wrapped)
        EXPECT_EQ(b.channel(ch), old[ch]) << ch;
      else
        EXPECT_EQ(b.channel(ch), b.channel(0) + ch * kFrames) << ch;
    }
    for (std::size_t ch = 0; ch < c.expected; ++ch)
      for (std::size_t f = 0; f < kFrames; ++f)
        ASSERT_EQ(b.channel(ch)[f], ch < c.from ? static_cast<double>(ch * 1000 + f) : 0.0) << ch << "," << f;
    // Every channel has room of its own.
    fillIndexed(b);
    for (std::size_t ch = 0; ch < c.expected; ++ch)
      EXPECT_EQ(b.channel(ch)[kFrames - 1], static_cast<double>(ch * 1000 + kFrames - 1)) << ch;
  }
}

TEST(AudioBuffer, OwnershipOperations)
{
  std::vector<double> a(8), b(8);
  std::iota(a.begin(), a.end(), 0.0);
  std::iota(b.begin(), b.end(), 100.0);
  double* ptrs[2] = {a.data(), b.data()};

  AudioBuffer view(ptrs, 2, 8);
  view.setNumFrames(4); // ignored by a view
  EXPECT_EQ(view.numFrames(), 8u);

  view.unwrap();
  EXPECT_FALSE(view.isWrapped());
  EXPECT_NE(view.channel(0), a.data());
  a[3] = -1.0;
  EXPECT_EQ(view.channel(0)[3], 3.0);
  EXPECT_EQ(view.channel(1)[7], 107.0);

  view.setNumFrames(16); // owning now: grows
  EXPECT_EQ(view.numFrames(), 16u);
  EXPECT_EQ(view.channel(1), view.channel(0) + 16);

  AudioBuffer moved(std::move(view));
  EXPECT_EQ(moved.numFrames(), 16u);
  EXPECT_EQ(view.numFrames(), 0u);

  double out0[8] = {}, out1[8] = {};
  double* outs[2] = {out0, out1};
  AudioBuffer(ptrs, 2, 8).copyTo(outs, 2, 5);
  EXPECT_EQ(out1[4], 104.0);
  EXPECT_EQ(out1[5], 0.0);
}

// Whatever a buffer was (owning, a view, empty), wrap makes it a view of exactly the given channels:
// it writes and reads through them, keeps no pointer of its own past them and no longer resizes.
TEST(AudioBuffer, WrapMakesAnyBufferAViewOfTheGivenChannels)
{
  struct Case
  {
    const char* name;
    std::size_t ownChannels; // of the buffer before; 0 with ownFrames 0 is an empty one
    std::size_t ownFrames;
    bool wasView;
    std::size_t wrapChannels, expected;
  };
  const Case cases[] = {
    {"an owning buffer of four takes two", 4, 8, false, 2, 2},
    {"an owning buffer of one takes three", 1, 32, false, 3, 3},
    {"an empty buffer takes one", 0, 0, false, 1, 1},
    {"a view of four takes two others", 4, 8, true, 2, 2},
    {"twenty gives sixteen", 2, 8, false, 20, 16},
  };
  constexpr std::size_t kFrames = 6;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<double> before(c.ownChannels * c.ownFrames, -1.0);
    std::vector<double*> beforePtrs(c.ownChannels);
    for (std::size_t ch = 0; ch < c.ownChannels; ++ch)
      beforePtrs[ch] = before.data() + ch * c.ownFrames;
    AudioBuffer b =
      c.wasView ? AudioBuffer(beforePtrs.data(), c.ownChannels, c.ownFrames) : AudioBuffer(c.ownChannels, c.ownFrames);
    std::vector<double> target(c.wrapChannels * kFrames);
    std::vector<double*> ptrs(c.wrapChannels);
    for (std::size_t ch = 0; ch < c.wrapChannels; ++ch)
    {
      ptrs[ch] = target.data() + ch * kFrames;
      for (std::size_t f = 0; f < kFrames; ++f)
        ptrs[ch][f] = static_cast<double>(ch * 1000 + f);
    }

    b.wrap(ptrs.data(), c.wrapChannels, kFrames);
    EXPECT_TRUE(b.isWrapped());
    ASSERT_EQ(b.numChannels(), c.expected);
    ASSERT_EQ(b.numFrames(), kFrames);
    for (std::size_t ch = 0; ch < AudioBuffer::kMaxChannels; ++ch)
      EXPECT_EQ(b.channel(ch), ch < c.expected ? ptrs[ch] : nullptr) << ch;

    // Writes go to the wrapped channels and nowhere else.
    b *= 2.0;
    for (std::size_t ch = 0; ch < c.wrapChannels; ++ch)
      EXPECT_EQ(target[ch * kFrames + 1], ch < c.expected ? 2.0 * (ch * 1000 + 1) : ch * 1000 + 1.0) << ch;
    EXPECT_TRUE(std::all_of(before.begin(), before.end(), [](double v) { return v == -1.0; }));
    // A view keeps the frames it was given.
    b.setNumFrames(kFrames * 4);
    EXPECT_EQ(b.numFrames(), kFrames);
    // And becomes owning again with the samples it viewed.
    b.unwrap();
    EXPECT_FALSE(b.isWrapped());
    ASSERT_EQ(b.numChannels(), c.expected);
    EXPECT_NE(b.channel(0), ptrs[0]);
    target.assign(target.size(), 0.0);
    for (std::size_t ch = 0; ch < c.expected; ++ch)
      EXPECT_EQ(b.channel(ch)[kFrames - 1], 2.0 * static_cast<double>(ch * 1000 + kFrames - 1)) << ch;
  }
}

// Move assignment exchanges the two buffers: the target takes the other's kind, counts and very
// channels (no copy, so an owning buffer's samples move with it), the other gets the target's.
TEST(AudioBuffer, MoveAssignmentExchangesTheTwoBuffers)
{
  std::vector<double> outside(3 * 5);
  double* outsidePtrs[3] = {outside.data(), outside.data() + 5, outside.data() + 10};
  struct Side
  {
    bool view;
    std::size_t channels, frames;
  };
  struct Case
  {
    const char* name;
    Side target, source;
  };
  const Case cases[] = {
    {"owning from owning", {false, 2, 8}, {false, 1, 16}},
    {"owning from a view", {false, 2, 8}, {true, 3, 5}},
    {"a view from owning", {true, 3, 5}, {false, 4, 4}},
    {"empty from owning", {false, 0, 0}, {false, 2, 3}},
  };
  const auto make = [&](const Side& side) {
    AudioBuffer b =
      side.view ? AudioBuffer(outsidePtrs, side.channels, side.frames) : AudioBuffer(side.channels, side.frames);
    return b;
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    AudioBuffer target = make(c.target);
    AudioBuffer source = make(c.source);
    fillIndexed(source);
    const AudioBuffer::ChannelPtrs targetPtrs = target.channels(), sourcePtrs = source.channels();

    target = std::move(source);
    EXPECT_EQ(target.isWrapped(), c.source.view);
    EXPECT_EQ(target.numChannels(), c.source.channels);
    EXPECT_EQ(target.numFrames(), c.source.frames);
    EXPECT_EQ(target.channels(), sourcePtrs);
    for (std::size_t ch = 0; ch < target.numChannels(); ++ch)
      EXPECT_EQ(target.channel(ch)[target.numFrames() - 1], static_cast<double>(ch * 1000 + target.numFrames() - 1));
    // The moved-from buffer holds what the target had.
    EXPECT_EQ(source.isWrapped(), c.target.view);
    EXPECT_EQ(source.numChannels(), c.target.channels);
    EXPECT_EQ(source.numFrames(), c.target.frames);
    EXPECT_EQ(source.channels(), targetPtrs);
    // Both stay usable: an owning one still owns room for each of its channels.
    fillIndexed(source);
    fillIndexed(target);
    for (std::size_t ch = 0; ch < target.numChannels(); ++ch)
      EXPECT_EQ(target.channel(ch)[0], static_cast<double>(ch * 1000));
  }
}

} // namespace
} // namespace zarvo

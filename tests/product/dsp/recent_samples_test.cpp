/*
 * Tests RecentSamples as a ring of each channel's newest samples. prepare sets the channel count
 * and capacity, keep appends a block, count and channels report what is held, copyLast reads the
 * newest samples of one channel, and forget empties it. The first test reads back after every
 * block; the second checks the channel count and forget.
 */
#include "product/dsp/recent_samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zarvo {
namespace {

TEST(RecentSamples, TheLastSamplesComeBackInOrderWhateverTheBlocks)
{
  // A stream of two channels (channel 1 the negative of channel 0) in blocks of the row's sizes,
  // repeated; a ring of 16. After every block the last samples read back as the stream's end.
  constexpr std::size_t kCapacity = 16;
  struct Row
  {
    const char* name;
    std::vector<std::size_t> blocks;
  };
  const Row rows[] = {
    {"OneAtATime", {1}},
    {"BlocksThatWrapInside", {5, 7}},
    {"ExactlyTheCapacity", {16}},
    {"LongerThanTheCapacity", {40, 3, 17}},
    {"EmptyBlocksChangeNothing", {0, 9, 0}},
  };
  for (const Row& r : rows)
  {
    SCOPED_TRACE(r.name);
    RecentSamples kept;
    kept.prepare(2, kCapacity);
    std::vector<double> stream;
    for (int round = 0; round < 6; ++round)
      for (std::size_t frames : r.blocks)
      {
        std::vector<double> left(frames), right(frames);
        for (std::size_t i = 0; i < frames; ++i)
        {
          // Each sample holds its 1-based place in the stream, so any value out of order shows up;
          // with blocks {5, 7}, the second block starts at 6.
          left[i] = static_cast<double>(stream.size() + i + 1);
          right[i] = -left[i];
        }
        stream.insert(stream.end(), left.begin(), left.end());
        double* chans[2] = {left.data(), right.data()};
        kept.keep(AudioBuffer(chans, 2, frames));

        // count grows by each block's frames until it reaches capacity: a first block of 40
        // already gives 16.
        ASSERT_EQ(kept.count(), std::min(stream.size(), kCapacity));
        std::vector<double> last(kept.count()), lastRight(kept.count());
        kept.copyLast(0, last.size(), last.data());
        kept.copyLast(1, lastRight.size(), lastRight.data());
        // The stream's last count values: after 40 samples, 25 through 40.
        const std::vector<double> expected(stream.end() - static_cast<long>(last.size()), stream.end());
        ASSERT_EQ(last, expected) << "after " << stream.size() << " samples";
        for (double& x : lastRight)
          x = -x;
        ASSERT_EQ(lastRight, expected);
      }
  }
}

TEST(RecentSamples, ForgettingKeepsNothingAndChannelsFollowTheLastBlock)
{
  RecentSamples kept;
  kept.prepare(2, 8);
  std::vector<double> a(4, 1.0), b(4, 2.0), c(4, 3.0);
  double* stereo[2] = {a.data(), b.data()};
  kept.keep(AudioBuffer(stereo, 2, 4));
  EXPECT_EQ(kept.channels(), 2u);
  double* mono[1] = {c.data()};
  kept.keep(AudioBuffer(mono, 1, 4));
  EXPECT_EQ(kept.channels(), 1u);
  // Four stereo frames plus four mono frames fill the capacity of 8, even though the channel count
  // changed.
  EXPECT_EQ(kept.count(), 8u);
  kept.forget();
  EXPECT_EQ(kept.count(), 0u);
  EXPECT_EQ(kept.channels(), 0u);
  // Channels beyond the prepared ones are left out.
  std::vector<double> d(4, 4.0);
  double* three[3] = {a.data(), b.data(), d.data()};
  kept.keep(AudioBuffer(three, 3, 4));
  // Three channels are given but only two were prepared.
  EXPECT_EQ(kept.channels(), 2u);
}

} // namespace
} // namespace zarvo

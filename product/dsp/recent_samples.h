// The last few samples of each channel of a stream of blocks, kept in order across blocks of any
// size.
#pragma once

#include <cstddef>
#include <vector>

#include "utils/audio_buffer.h"

namespace zarvo {

// Room for `capacity` samples of each prepared channel; keep() and copyLast() never allocate.
// Audio thread, except prepare() (set-up time).
class RecentSamples
{
public:
  // Room for `channels` x `capacity` (only grows), then forget().
  void prepare(std::size_t channels, std::size_t capacity);
  // Nothing kept from here on.
  void forget() noexcept;
  // Appends each channel of `block` (up to the prepared channels).
  void keep(const AudioBuffer& block) noexcept;

  // Samples of each channel kept since forget(), up to the capacity.
  std::size_t count() const { return mCount; }
  // Channels the last kept block had (those beyond hold older signal or none).
  std::size_t channels() const { return mKeptChannels; }
  // The last n <= count() samples of `channel`, oldest first.
  void copyLast(std::size_t channel, std::size_t n, double* destination) const noexcept;

private:
  std::vector<double> mData; // channel after channel, each a ring of mCapacity
  std::size_t mChannels = 0;
  std::size_t mCapacity = 0;
  std::size_t mWrite = 0; // ring position of the next sample
  std::size_t mCount = 0;
  std::size_t mKeptChannels = 0;
};

} // namespace zarvo

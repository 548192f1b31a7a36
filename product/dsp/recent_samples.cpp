/*
 * Keeps the last samples of each channel in per-channel rings: keep() appends to them and
 * copyLast() reads them back oldest first, while prepare() grows the storage and forget() marks it
 * empty.
 */
#include "product/dsp/recent_samples.h"

#include <algorithm>

namespace zarvo {

void RecentSamples::prepare(std::size_t channels, std::size_t capacity)
{
  // Storage is reallocated and zeroed only when it grows; forget() runs either way.
  if (channels > mChannels || capacity > mCapacity)
  {
    mChannels = std::max(mChannels, channels);
    mCapacity = std::max(mCapacity, capacity);
    mData.assign(mChannels * mCapacity, 0.0);
  }
  forget();
}

void RecentSamples::forget() noexcept
{
  mWrite = 0;
  mCount = 0;
  mKeptChannels = 0;
}

void RecentSamples::keep(const AudioBuffer& block) noexcept
{
  if (mCapacity == 0)
    return;
  const std::size_t channels = std::min(block.numChannels(), mChannels);
  const std::size_t frames = block.numFrames();
  const std::size_t n = std::min(frames, mCapacity); // only the end of a long block stays
  // A block longer than the ring keeps only its last n frames, and the write position skips past
  // the dropped ones: capacity 128, mWrite 100 and 200 frames give first 72 and start 44.
  const std::size_t first = frames - n;
  const std::size_t start = (mWrite + first) % mCapacity;
  const std::size_t head = std::min(n, mCapacity - start); // up to the ring's end, the rest from its start
  for (std::size_t c = 0; c < channels; ++c)
  {
    const double* const x = block.channel(c) + first;
    double* const ring = mData.data() + c * mCapacity;
    std::copy_n(x, head, ring + start);
    std::copy_n(x + head, n - head, ring);
  }
  // Continuing that example, mWrite becomes 300 % 128 = 44, so the next write lands on the oldest
  // sample.
  mWrite = (mWrite + frames) % mCapacity;
  mCount = std::min(mCapacity, mCount + frames);
  // The count and the kept-channel figure follow the last block, and channels past it are not
  // written.
  mKeptChannels = channels;
}

void RecentSamples::copyLast(std::size_t channel, std::size_t n, double* destination) const noexcept
{
  n = std::min(n, mCount);
  // A channel past the prepared ones, or an empty record, leaves destination untouched.
  if (channel >= mChannels || n == 0)
    return;
  const double* const ring = mData.data() + channel * mCapacity;
  // Reading starts n behind the write position and wraps: capacity 128, mWrite 10 and n 32 start
  // at 106, copying 22 samples and then 10.
  const std::size_t start = (mWrite + mCapacity - n) % mCapacity;
  const std::size_t head = std::min(n, mCapacity - start);
  std::copy_n(ring + start, head, destination);
  std::copy_n(ring, n - head, destination + head);
}

} // namespace zarvo

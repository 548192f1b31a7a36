#include "product/dsp/oversampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

namespace zarvo {

// Rounds down to a supported factor: 6 gives 4, 3 gives 2, and 0 or any negative value gives 1.
int Oversampler::supportedFactor(int factor) { return factor >= 8 ? 8 : factor >= 4 ? 4 : factor >= 2 ? 2 : 1; }

void Oversampler::setFactor(int factor)
{
  const int chosen = supportedFactor(factor);
  if (chosen != mFactor)
  {
    // What was kept ran at the old rate.
    mModelIn.forget();
    mModelOut.forget();
  }
  mFactor = chosen;
}

int Oversampler::latencySamples(int factor) { return factor >= 8 ? 8 : factor >= 4 ? 7 : factor >= 2 ? 6 : 0; }

void Oversampler::prepare(const ProcessSetup& setup)
{
  // Negative counts from the set-up become 0 before sizing.
  grow(static_cast<std::size_t>(std::max(setup.numChannels, 0)),
       static_cast<std::size_t>(std::max(setup.maxBlockSize, 0)));
  reset();
}

void Oversampler::reset() noexcept
{
  // A factor of 1 is below every threshold, so every stage is cleared.
  resetStagesAbove(1);
  mModelIn.forget();
  mModelOut.forget();
}

void Oversampler::resetStagesAbove(int factor) noexcept
{
  const auto clearAll = [](auto& stages) {
    for (auto& s : stages)
      s.clear();
  };
  // The first stage up (and last down) runs from 2x on, the second from 4x, the third at 8x.
  if (factor < 2)
  {
    clearAll(mUp17);
    clearAll(mDown17);
  }
  // For example, factor 2 keeps the 17-coefficient stages and clears the 5- and 4-coefficient
  // ones.
  if (factor < 4)
  {
    clearAll(mUp5);
    clearAll(mDown5);
  }
  if (factor < 8)
  {
    clearAll(mUp4);
    clearAll(mDown4);
  }
}

void Oversampler::ensureFilters(std::size_t channels)
{
  const std::size_t pairs = (channels + 1) / 2;
  // All six vectors grow together and never shrink, so mUp17.size() is the pair count for each of
  // them.
  while (mUp17.size() < pairs)
  {
    mUp17.emplace_back(halfband::kCoefs17);
    mUp5.emplace_back(halfband::kCoefs5);
    mUp4.emplace_back(halfband::kCoefs4);
    mDown17.emplace_back(halfband::kCoefs17);
    mDown5.emplace_back(halfband::kCoefs5);
    mDown4.emplace_back(halfband::kCoefs4);
  }
}

void Oversampler::allocateScratches()
{
  // Each channel gets its own 2x and 4x slice of the frame capacity, and scratch2() and scratch4()
  // index by that stride.
  mScratch2.resize(mChannelCapacity * mFrameCapacity * 2);
  mScratch4.resize(mChannelCapacity * mFrameCapacity * 4);
  mStandIn.resize(mFrameCapacity * kMaxFactor);
}

void Oversampler::grow(std::size_t channels, std::size_t frames)
{
  channels += channels % 2;
  if (channels <= mChannelCapacity && frames <= mFrameCapacity)
    return;
  mChannelCapacity = std::max(mChannelCapacity, channels);
  mFrameCapacity = std::max(mFrameCapacity, frames);
  ensureFilters(mChannelCapacity);
  allocateScratches();
  // 32 host frames at up to 4x, the highest rate kept, since 8x needs no priming: 32 * 8 / 2 = 128
  // samples per channel.
  const std::size_t kept = static_cast<std::size_t>(kPrimeFrames * kMaxFactor / 2);
  mModelIn.prepare(mChannelCapacity, kept);
  mModelOut.prepare(mChannelCapacity, kept);
}

Oversampler::Pair Oversampler::pairOf(const AudioBuffer& in, AudioBuffer& out, std::size_t first,
                                      std::size_t channels) noexcept
{
  // The last channel of an odd count is mono: its lane 1 reads lane 0's input and writes into
  // mStandIn, so out's channels past the count stay untouched.
  const bool mono = first + 1 >= channels;
  return {{in.channel(first), in.channel(mono ? first : first + 1)},
          {out.channel(first), mono ? mStandIn.data() : out.channel(first + 1)},
          first,
          mono};
}

namespace {

// Runs `body`; for a pair whose lane 1 is a stand-in, puts lane 1 of each stage back as it was.
template <typename Body, typename... Stages>
void keepingLane1(bool mono, Body body, Stages&... stages) noexcept
{
  if (!mono)
    return body();
  // All stages' states are saved before a mono block and only lane 1 is restored after it, so the
  // duplicated input leaves lane 1 as it was.
  const auto saved = std::make_tuple(stages.states()...);
  body();
  std::apply([&](const auto&... s) { (stages.restoreLane1(s), ...); }, saved);
}

} // namespace

void Oversampler::upsamplePair(const Pair& p, std::size_t n) noexcept
{
  // k is the pair's index into the per-pair stage vectors.
  const std::size_t k = p.first / 2;
  double* const x2[2] = {scratch2(p.first), scratch2(p.first + 1)};
  double* const x4[2] = {scratch4(p.first), scratch4(p.first + 1)};
  keepingLane1(
    p.mono,
    [&] {
      switch (mFactor)
      {
      // Each stage doubles the length: n samples in, 2n after the steepest stage, 4n after the
      // middle one and 8n at the output, with scratch2 and scratch4 carrying the intermediates.
      case 2: mUp17[k].processBlock(p.out[0], p.out[1], p.in[0], p.in[1], n); break;
      case 4:
        mUp17[k].processBlock(x2[0], x2[1], p.in[0], p.in[1], n);
        mUp5[k].processBlock(p.out[0], p.out[1], x2[0], x2[1], 2 * n);
        break;
      default:
        mUp17[k].processBlock(x2[0], x2[1], p.in[0], p.in[1], n);
        mUp5[k].processBlock(x4[0], x4[1], x2[0], x2[1], 2 * n);
        mUp4[k].processBlock(p.out[0], p.out[1], x4[0], x4[1], 4 * n);
        break;
      }
    },
    mUp17[k], mUp5[k], mUp4[k]);
}

void Oversampler::downsamplePair(const Pair& p, std::size_t n) noexcept
{
  const std::size_t k = p.first / 2;
  double* const x2[2] = {scratch2(p.first), scratch2(p.first + 1)};
  double* const x4[2] = {scratch4(p.first), scratch4(p.first + 1)};
  keepingLane1(
    p.mono,
    [&] {
      switch (mFactor)
      {
      // Stages run in reverse order, and each is given its output length: mDown4 reads 8n and
      // writes 4n, mDown5 writes 2n and mDown17 writes n.
      case 2: mDown17[k].processBlock(p.out[0], p.out[1], p.in[0], p.in[1], n); break;
      case 4:
        mDown5[k].processBlock(x2[0], x2[1], p.in[0], p.in[1], 2 * n);
        mDown17[k].processBlock(p.out[0], p.out[1], x2[0], x2[1], n);
        break;
      default:
        mDown4[k].processBlock(x4[0], x4[1], p.in[0], p.in[1], 4 * n);
        mDown5[k].processBlock(x2[0], x2[1], x4[0], x4[1], 2 * n);
        mDown17[k].processBlock(p.out[0], p.out[1], x2[0], x2[1], n);
        break;
      }
    },
    mDown17[k], mDown5[k], mDown4[k]);
}

void Oversampler::keepModelInput(const AudioBuffer& block) noexcept
{
  // Factor 8 keeps nothing, since no higher factor needs priming.
  if (mFactor < kMaxFactor)
    mModelIn.keep(block);
}

void Oversampler::keepModelOutput(const AudioBuffer& block) noexcept
{
  if (mFactor < kMaxFactor)
    mModelOut.keep(block);
}

namespace {

// Calls f with the stage that works at `rate` times the host rate (its input's rate for an up
// stage, its output's for a down stage).
template <typename Steepest, typename Middle, typename Last, typename F>
void atRate(int rate, Steepest& steepest, Middle& middle, Last& last, F f)
{
  if (rate == 1)
    f(steepest);
  else if (rate == 2)
    f(middle);
  else
    f(last);
}

} // namespace

void Oversampler::primePair(std::size_t k, int from, int to) noexcept
{
  // The priming length is capped at 32 samples of the old rate (128 at 4x) and at what both
  // records hold; with nothing kept, n is 0 and each new stage is only cleared.
  const std::size_t n = std::min({mModelIn.count(), mModelOut.count(), static_cast<std::size_t>(kPrimeFrames * from)});
  const std::size_t channels = std::min(mModelIn.channels(), mModelOut.channels());
  // a holds the current signal and b receives each stage's result, and they swap after every
  // stage; after the up stages len is n * to / from, at most 32 * to = 256, which is the size of a
  // PrimeLane.
  double* a[2] = {mPrime[0].data(), mPrime[1].data()};
  double* b[2] = {mPrime[2].data(), mPrime[3].data()};
  // Lanes without a kept channel run on silence, which leaves their stages cleared. The signal
  // fades in over its first half: a stage started on a sudden onset rings for long.
  const std::size_t onset = n / 2;
  const auto load = [&](const RecentSamples& kept) {
    for (std::size_t lane = 0; lane < 2; ++lane)
    {
      const std::size_t c = 2 * k + lane;
      if (c < channels)
        kept.copyLast(c, n, a[lane]);
      else
        std::fill_n(a[lane], n, 0.0);
      // The raised-cosine weight is 0 at i = 0, 0.5 at onset / 2 and nears 1 at onset; with n =
      // 32, onset is 16 and sample 8 is halved.
      for (std::size_t i = 0; i < onset; ++i)
        a[lane][i] *= 0.5 * (1.0 - std::cos(std::numbers::pi * static_cast<double>(i) / static_cast<double>(onset)));
    }
  };
  const auto up = [&](auto& stage, std::size_t& len) {
    stage.processBlock(b[0], b[1], a[0], a[1], len);
    std::swap(a, b);
    len *= 2;
  };

  // Up: the new stages run on what the highest old stage gave the model.
  load(mModelIn);
  std::size_t len = n;
  // From 2 to 8, this runs rate 2 (mUp5) and then rate 4 (mUp4), clearing each stage before its
  // block.
  for (int rate = from; rate < to; rate *= 2)
    atRate(rate, mUp17[k], mUp5[k], mUp4[k], [&](auto& stage) {
      stage.clear();
      up(stage, len);
    });

  // Down: the model's output at the old rate, raised to the new one by stages of this priming's own
  // (as the model's input was), runs through the new stages from the top.
  load(mModelOut);
  len = n;
  // These local raisers start cleared on each call, so the member up stages just primed are not
  // disturbed.
  halfband::Upsampler2x<17> raise17(halfband::kCoefs17);
  halfband::Upsampler2x<5> raise5(halfband::kCoefs5);
  halfband::Upsampler2x<4> raise4(halfband::kCoefs4);
  for (int rate = from; rate < to; rate *= 2)
    atRate(rate, raise17, raise5, raise4, [&](auto& stage) { up(stage, len); });
  // Down stages go top first: from 2 to 8 this runs mDown4 (output at 4x) and then mDown5 (output
  // at 2x), halving len before each so that it is the output count.
  for (int rate = to / 2; rate >= from; rate /= 2)
    atRate(rate, mDown17[k], mDown5[k], mDown4[k], [&](auto& stage) {
      stage.clear();
      len /= 2;
      stage.processBlock(b[0], b[1], a[0], a[1], len);
      std::swap(a, b);
    });
}

void Oversampler::changeFactor(int factor) noexcept
{
  const int to = supportedFactor(factor);
  // Only a rise primes, and it primes every pair; setFactor() then forgets the records because the
  // factor changed, while a fall just switches.
  if (to > mFactor)
    for (std::size_t k = 0; k < mUp17.size(); ++k)
      primePair(k, mFactor, to);
  setFactor(to);
}

void Oversampler::upsample(const AudioBuffer& in, AudioBuffer& out) noexcept
{
  if (mFactor == 1)
  {
    out.copyContentFrom(in);
    return;
  }
  const std::size_t channels = std::min({in.numChannels(), out.numChannels(), mChannelCapacity});
  // n counts host-rate frames: an out of 512 frames at factor 4 allows at most 128, also bounded
  // by in and the prepared capacity.
  const std::size_t n = std::min({in.numFrames(), out.numFrames() / static_cast<std::size_t>(mFactor), mFrameCapacity});
  for (std::size_t c = 0; c < channels; c += 2)
    upsamplePair(pairOf(in, out, c, channels), n);
}

void Oversampler::downsample(const AudioBuffer& in, AudioBuffer& out) noexcept
{
  if (mFactor == 1)
  {
    out.copyContentFrom(in);
    return;
  }
  const std::size_t channels = std::min({in.numChannels(), out.numChannels(), mChannelCapacity});
  // Here in carries the oversampled frames, so its length is the one divided by the factor.
  const std::size_t n = std::min({out.numFrames(), in.numFrames() / static_cast<std::size_t>(mFactor), mFrameCapacity});
  for (std::size_t c = 0; c < channels; c += 2)
    downsamplePair(pairOf(in, out, c, channels), n);
}

} // namespace zarvo

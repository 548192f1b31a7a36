// The processor's I/O queries, channel labels, stereo limit and accumulating block processing.
#include <algorithm>
#include <cstdio>

#include "IPlugin/IPluginProcessor.h"
#include "IPlugin/IPluginThreadRole.h"

namespace plugkit {

double IPluginProcessor::GetSamplesPerBeat() const
{
  // Seconds per beat (60 / tempo) times the rate: at 48000 Hz and 120 BPM a beat is 48000 * 60 /
  // 120 = 24000 samples.
  return mTimeInfo.mTempo > 0.0 ? GetSampleRate() * 60.0 / mTimeInfo.mTempo : 0.0;
}

bool IPluginProcessor::LegalIO(int nIn, int nOut) const
{
  // A negative count is a wildcard for that side only: LegalIO(-1, 2) is true when any
  // configuration has two output channels in total.
  return std::any_of(mIOConfigs.begin(), mIOConfigs.end(), [&](const IOConfig& config) {
    return (nIn < 0 || config.TotalNChannels(kInput) == nIn) && (nOut < 0 || config.TotalNChannels(kOutput) == nOut);
  });
}

int32_t IPluginProcessor::GetAUPluginType() const
{
  switch (mPlugType)
  {
  // An effect that takes MIDI input is reported as a music effect; an unknown type falls back to a
  // plain effect.
  case kPlugTypeEffect: return mDoesMIDIIn ? MakeFourCC("aumf") : MakeFourCC("aufx");
  case kPlugTypeInstrument: return MakeFourCC("aumu");
  case kPlugTypeMidiEffect: return MakeFourCC("aumi");
  case kPlugTypeGenerator: return MakeFourCC("augn");
  default: return MakeFourCC("aufx");
  }
}

void IPluginProcessor::SetChannelLabel(ERoute direction, int chIdx, const char* formatStr, bool zeroBased)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (chIdx < 0 || chIdx >= MaxNChannels(direction))
    return;
  char label[32];
  // The 32-byte buffer makes snprintf cut the label to 31 bytes plus terminator; a null format
  // gives an empty label, and "In %i" for chIdx 0 gives "In 1".
  std::snprintf(label, sizeof(label), formatStr ? formatStr : "", zeroBased ? chIdx : chIdx + 1);
  mChannelData[direction][chIdx].mLabel = label;
}

const char* IPluginProcessor::GetChannelLabel(ERoute direction, int chIdx) const
{
  return chIdx >= 0 && chIdx < MaxNChannels(direction) ? mChannelData[direction][chIdx].mLabel.c_str() : "";
}

void IPluginProcessor::LimitToStereoIO()
{
  SetChannelConnections(kInput, 2, MaxNChannels(kInput) - 2, false);
  // Connected outputs without a host buffer still need somewhere to render to.
  for (int c = 2; c < MaxNChannels(kOutput); ++c)
  {
    IChannelData& ch = mChannelData[kOutput][c];
    ch.mConnected = true;
    // Only an empty slot is filled, so a host buffer already attached stays; with no scratch
    // buffer yet the slot stays null.
    if (!*ch.mData)
      *ch.mData = ch.mScratchBuf.empty() ? nullptr : ch.mScratchBuf.data();
  }
}

void IPluginProcessor::ProcessBuffersAccumulating(int nFrames)
{
  PLUGKIT_ASSERT_AUDIO_THREAD();
  const int n = PrepareFrames(nFrames);
  double** inputs = MaxNChannels(kInput) > 0 ? Pointers(kInput) : nullptr;
  double** outputs = MaxNChannels(kOutput) > 0 ? Pointers(kOutput) : nullptr;
  // With no frames to render, ProcessBlock is skipped and the loop below adds nothing.
  if (n > 0)
    ProcessBlock(inputs, outputs, n);
  for (const IChannelData& ch : mChannelData[kOutput])
  {
    // Only connected outputs with both a 32-bit host buffer and a rendered slot are mixed in; each
    // sample is narrowed to float and added.
    if (!ch.mConnected || !ch.mIncomingData || !*ch.mData)
      continue;
    const double* rendered = *ch.mData;
    for (int i = 0; i < n; ++i)
      ch.mIncomingData[i] += static_cast<float>(rendered[i]);
  }
}

} // namespace plugkit

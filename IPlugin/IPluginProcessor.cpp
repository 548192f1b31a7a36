/*
 * Routes a plug-in's audio between host buffers and its processing, and describes the channel
 * layouts it accepts. The constructor parses the channel I/O text into IOConfigs and makes one
 * IChannelData per channel up to the widest layout, each pointing into the pointer table
 * ProcessBlock receives. Per block the binding attaches host buffers, doubles directly and floats
 * through each channel's scratch buffer, then calls ProcessBuffers or PassThroughBuffers, and
 * ConvertOutputs copies float outputs back. A latency delay line is built on the main thread,
 * handed to the audio thread through mPendingDelay, and returned for freeing through
 * mRetiredDelays.
 */
#include "IPlugin/IPluginProcessor.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "IPlugin/IPluginThreadRole.h"
#include "IPlugin/TextScan.h"

namespace plugkit {

// Ring buffer that holds pass-through audio back by mLatency samples; channel c owns mBuffer[c *
// mLatency] through mBuffer[c * mLatency + mLatency - 1], and all channels share mWritePos.
struct IPluginProcessor::LatencyDelay
{
  LatencyDelay(int nIn, int nOut, int latency)
    : mNIn(nIn)
    , mNOut(nOut)
    , mLatency(latency)
    , mBuffer(static_cast<size_t>(nIn) * static_cast<size_t>(latency), 0.0)
  {}

  int mNIn;
  int mNOut;
  int mLatency;
  std::vector<double> mBuffer; // mLatency samples per input channel
  int mWritePos = 0;
  LatencyDelay* mNextRetired = nullptr; // the list of lines waiting to be freed
};

namespace {

// A bus text: "*" is a wildcard, anything else its leading decimal number (0 when there is none).
int ParseBusChannels(std::string_view text)
{
  if (text == "*")
    return kWildcardChannels;
  int value = 0;
  return ReadNumber(text, value, {.blanks = "", .plus = false}) ? value : 0;
}

// Adds the buses of one side of a token; returns that side's channel total.
int ParseBuses(std::string_view part, ERoute direction, std::vector<IBusInfo>& buses)
{
  // For "2.2" this adds two buses of 2 channels and returns 4; a part that reads as 0, such as an
  // empty one between two dots, adds no bus.
  int total = 0;
  while (true)
  {
    const size_t dot = part.find('.');
    const int nChans = ParseBusChannels(part.substr(0, dot));
    if (nChans != 0)
    {
      buses.push_back({direction, nChans});
      total += nChans;
    }
    if (dot == std::string_view::npos)
      break;
    part.remove_prefix(dot + 1);
  }
  return total;
}

// Copies input i to output i where both exist and silences the remaining outputs.
void CopyInputsToOutputs(double** inputs, int nIn, double** outputs, int nOut, int nFrames)
{
  if (!outputs || nFrames <= 0)
    return;
  // Without inputs every output is silenced; an output that is its own input is left as is, so
  // in-place buffers need no copy.
  const int nCommon = inputs ? std::min(nIn, nOut) : 0;
  for (int c = 0; c < nOut; ++c)
  {
    if (!outputs[c])
      continue;
    if (c < nCommon && inputs[c])
    {
      if (outputs[c] != inputs[c])
        std::copy_n(inputs[c], nFrames, outputs[c]);
    }
    else
      std::fill_n(outputs[c], nFrames, 0.0);
  }
}

} // namespace

int IOConfig::NChansOnBus(ERoute direction, int bus) const
{
  // A bus past this config's buses counts as 0 channels, so any config can be asked about any bus.
  return bus >= 0 && bus < NBuses(direction) ? mBuses[direction][bus].mNChans : 0;
}

int IOConfig::TotalNChannels(ERoute direction) const
{
  int total = 0;
  for (const IBusInfo& bus : mBuses[direction])
    total += bus.mNChans;
  return total;
}

IPluginProcessor::IPluginProcessor(const Config& config, EAPI plugAPI)
  : mPlugAPI(plugAPI)
  , mPlugType(config.plugType)
  , mDoesMIDIIn(config.midiIn)
  , mDoesMIDIOut(config.midiOut)
  , mDoesMPE(config.mpe)
  , mLatency(std::max(config.latency, 0))
{
  // For "1-1 2-2" the maxima are 2 in and 2 out, giving two channels and two pointer slots per
  // side.
  int maxIn = 0, maxOut = 0, maxInBuses = 0, maxOutBuses = 0;
  ParseChannelIOStr(config.channelIOStr, mIOConfigs, maxIn, maxOut, maxInBuses, maxOutBuses);

  const int maxChans[2] = {maxIn, maxOut};
  for (int d = kInput; d <= kOutput; ++d)
  {
    mPointers[d].assign(static_cast<size_t>(maxChans[d]), nullptr);
    mChannelData[d].resize(static_cast<size_t>(maxChans[d]));
    for (int c = 0; c < maxChans[d]; ++c)
      mChannelData[d][c].mData = &mPointers[d][c];
  }
}

IPluginProcessor::~IPluginProcessor()
{
  // A line can sit in three places, active, pending or retired, and each is freed.
  delete mActiveDelay;
  delete mPendingDelay.load();
  FreeRetiredLatencyDelays();
}

void IPluginProcessor::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
  CopyInputsToOutputs(inputs, MaxNChannels(kInput), outputs, MaxNChannels(kOutput), nFrames);
}

void IPluginProcessor::ProcessMidiMsg(const IMidiMsg& msg) { SendMidiMsg(msg); }

void IPluginProcessor::ProcessSysEx(const ISysEx&) {}

void IPluginProcessor::OnReset() {}

void IPluginProcessor::OnActivate(bool) {}

bool IPluginProcessor::SendMidiMsgs(std::span<const IMidiMsg> msgs)
{
  bool allSent = true;
  for (const IMidiMsg& msg : msgs)
    allSent = SendMidiMsg(msg) && allSent;
  return allSent;
}

bool IPluginProcessor::SendSysEx(const ISysEx&) { return false; }

void IPluginProcessor::GetBusName(ERoute direction, int busIdx, int nBuses, TextString& name) const
{
  // Output buses are numbered with busIdx as given; an input side of exactly two buses is named
  // Main and Aux.
  if (direction == kOutput)
  {
    if (nBuses == 1)
      name.Set("Output");
    else
      name.SetFormatted(32, "Output %i", busIdx);
    return;
  }
  if (nBuses == 2)
    name.Set(busIdx == 0 ? "Main" : "Aux");
  else if (nBuses == 1)
    name.Set("Input");
  else
    name.SetFormatted(32, "Input %i", busIdx);
}

void IPluginProcessor::SetLatency(int samples)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  samples = std::max(samples, 0);
  mLatency.store(samples, std::memory_order_relaxed);
  // A new line starts zeroed, so after a change the delayed pass-through restarts from silence
  // instead of carrying old samples over.
  if (mHasLatencyDelay)
    PublishLatencyDelay(std::make_unique<LatencyDelay>(MaxNChannels(kInput), MaxNChannels(kOutput), samples));
}

void IPluginProcessor::SetTailSize(int samples) { mTailSize.store(samples, std::memory_order_relaxed); }

int IPluginProcessor::ParseChannelIOStr(const char* text, std::vector<IOConfig>& configs, int& maxNInChans,
                                        int& maxNOutChans, int& maxNInBuses, int& maxNOutBuses)
{
  maxNInChans = maxNOutChans = maxNInBuses = maxNOutBuses = 0;
  int nConfigs = 0;
  std::string_view rest = text ? text : "";
  // Tokens split at single blanks; an empty token from a doubled blank, or one without a dash, is
  // skipped. Each maximum is taken on its own, so channel and bus maxima may come from different
  // configs, and configs is appended to, never cleared.
  while (!rest.empty())
  {
    const size_t blank = rest.find(' ');
    const std::string_view token = rest.substr(0, blank);
    rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);

    const size_t dash = token.find('-');
    if (token.empty() || dash == std::string_view::npos)
      continue;

    IOConfig config;
    const int nIn = ParseBuses(token.substr(0, dash), kInput, config.mBuses[kInput]);
    const int nOut = ParseBuses(token.substr(dash + 1), kOutput, config.mBuses[kOutput]);
    maxNInChans = std::max(maxNInChans, nIn);
    maxNOutChans = std::max(maxNOutChans, nOut);
    maxNInBuses = std::max(maxNInBuses, config.NBuses(kInput));
    maxNOutBuses = std::max(maxNOutBuses, config.NBuses(kOutput));
    configs.push_back(std::move(config));
    ++nConfigs;
  }
  return nConfigs;
}

const IOConfig* IPluginProcessor::GetIOConfig(int idx) const
{
  return idx >= 0 && idx < NIOConfigs() ? &mIOConfigs[idx] : nullptr;
}

int IPluginProcessor::MaxNBuses(ERoute direction, int* configIdx) const
{
  int maxBuses = 0;
  int lastIdx = 0;
  for (int i = 0; i < NIOConfigs(); ++i)
  {
    const int n = mIOConfigs[i].NBuses(direction);
    // With >= a tie goes to the later config; with no configs the result is 0 buses at index 0.
    if (n >= maxBuses)
    {
      maxBuses = n;
      lastIdx = i;
    }
  }
  if (configIdx)
    *configIdx = lastIdx;
  return maxBuses;
}

int IPluginProcessor::MaxNChannelsForBus(ERoute direction, int busIdx) const
{
  if (mIOConfigs.empty())
    return 0;
  // A negative channel count on any bus of the first config makes the answer -1 whatever busIdx
  // is.
  for (const IBusInfo& bus : mIOConfigs.front().mBuses[direction])
  {
    if (bus.mNChans < 0)
      return -1;
  }
  int maxChans = 0;
  for (const IOConfig& config : mIOConfigs)
    maxChans = std::max(maxChans, config.NChansOnBus(direction, busIdx));
  return maxChans;
}

int IPluginProcessor::GetIOConfigWithChanCounts(const std::vector<int>& inputBusChans,
                                                const std::vector<int>& outputBusChans) const
{
  // A match needs the same number of buses and the same count on each, in order; the first
  // matching index wins, -1 when none.
  const auto matches = [](const IOConfig& config, ERoute direction, const std::vector<int>& counts) {
    if (config.NBuses(direction) != static_cast<int>(counts.size()))
      return false;
    for (size_t b = 0; b < counts.size(); ++b)
    {
      if (config.mBuses[direction][b].mNChans != counts[b])
        return false;
    }
    return true;
  };
  for (int i = 0; i < NIOConfigs(); ++i)
  {
    if (matches(mIOConfigs[i], kInput, inputBusChans) && matches(mIOConfigs[i], kOutput, outputBusChans))
      return i;
  }
  return -1;
}

int IPluginProcessor::NChannelsConnected(ERoute direction) const
{
  return static_cast<int>(std::count_if(mChannelData[direction].begin(), mChannelData[direction].end(),
                                        [](const IChannelData& ch) { return ch.mConnected; }));
}

bool IPluginProcessor::IsChannelConnected(ERoute direction, int chIdx) const
{
  return chIdx >= 0 && chIdx < MaxNChannels(direction) && mChannelData[direction][chIdx].mConnected;
}

void IPluginProcessor::SetChannelConnections(ERoute direction, int first, int count, bool connected)
{
  const int end = std::min(first + count, MaxNChannels(direction));
  for (int c = std::max(first, 0); c < end; ++c)
  {
    IChannelData& ch = mChannelData[direction][c];
    // Stale samples converted for a channel that the host no longer feeds must not be heard.
    if (direction == kInput && ch.mConnected && !connected)
      std::fill(ch.mScratchBuf.begin(), ch.mScratchBuf.end(), 0.0);
    ch.mConnected = connected;
    if (!connected)
    {
      *ch.mData = ch.mScratchBuf.empty() ? nullptr : ch.mScratchBuf.data();
      ch.mIncomingData = nullptr;
    }
  }
}

void IPluginProcessor::SetBlockSize(int nFrames)
{
  // Reallocating moves every scratch buffer, so no block may be running; disconnected channels are
  // repointed here, connected ones on the next AttachBuffers. A size of 0 leaves them null.
  PLUGKIT_ASSERT_NOT_IN_BLOCK();
  nFrames = std::max(nFrames, 0);
  if (nFrames == GetBlockSize())
    return;
  for (auto& side : mChannelData)
  {
    for (IChannelData& ch : side)
    {
      ch.mScratchBuf.assign(static_cast<size_t>(nFrames), 0.0);
      if (!ch.mConnected)
        *ch.mData = ch.mScratchBuf.empty() ? nullptr : ch.mScratchBuf.data();
    }
  }
  mBlockSize.store(nFrames, std::memory_order_relaxed);
}

void IPluginProcessor::ZeroScratchBuffers()
{
  for (auto& side : mChannelData)
  {
    for (IChannelData& ch : side)
      std::fill(ch.mScratchBuf.begin(), ch.mScratchBuf.end(), 0.0);
  }
}

void IPluginProcessor::InitLatencyDelay()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  // With no inputs no line is made and pass-through only silences outputs; the flag lets later
  // SetLatency calls publish lines sized for the new latency.
  if (MaxNChannels(kInput) == 0)
    return;
  mHasLatencyDelay = true;
  PublishLatencyDelay(std::make_unique<LatencyDelay>(MaxNChannels(kInput), MaxNChannels(kOutput), GetLatency()));
}

void IPluginProcessor::AttachBuffers(ERoute direction, int first, int count, double** hostBuffers, int)
{
  PLUGKIT_ASSERT_AUDIO_THREAD();
  if (!hostBuffers)
    return;
  const int end = std::min(first + count, MaxNChannels(direction));
  // hostBuffers holds only connected channels, packed: with 0 and 2 connected and 1 not, channel 0
  // takes hostBuffers[0] and channel 2 hostBuffers[1].
  int next = 0;
  for (int c = std::max(first, 0); c < end; ++c)
  {
    IChannelData& ch = mChannelData[direction][c];
    if (!ch.mConnected)
      continue;
    *ch.mData = hostBuffers[next++];
    ch.mIncomingData = nullptr;
  }
}

void IPluginProcessor::AttachBuffers(ERoute direction, int first, int count, float** hostBuffers, int nFrames)
{
  PLUGKIT_ASSERT_AUDIO_THREAD();
  if (!hostBuffers)
    return;
  // Float buffers are never processed directly: inputs are copied into scratch, at most the block
  // size, and outputs render into scratch while mIncomingData keeps the host buffer for
  // ConvertOutputs.
  const int n = PrepareFrames(nFrames);
  const int end = std::min(first + count, MaxNChannels(direction));
  int next = 0;
  for (int c = std::max(first, 0); c < end; ++c)
  {
    IChannelData& ch = mChannelData[direction][c];
    if (!ch.mConnected)
      continue;
    float* host = hostBuffers[next++];
    *ch.mData = ch.mScratchBuf.empty() ? nullptr : ch.mScratchBuf.data();
    if (direction == kInput)
    {
      ch.mIncomingData = nullptr;
      if (host)
        std::copy_n(host, n, ch.mScratchBuf.data());
    }
    else
      ch.mIncomingData = host;
  }
}

// With a block size of 512 and a host block of 600, 512 frames are rendered and the callers
// silence the last 88.
int IPluginProcessor::PrepareFrames(int nFrames) const { return std::clamp(nFrames, 0, GetBlockSize()); }

void IPluginProcessor::ProcessBuffers(double, int nFrames)
{
  PLUGKIT_ASSERT_AUDIO_THREAD();
  const int n = PrepareFrames(nFrames);
  double** inputs = MaxNChannels(kInput) > 0 ? Pointers(kInput) : nullptr;
  double** outputs = MaxNChannels(kOutput) > 0 ? Pointers(kOutput) : nullptr;
  // A zero-length block skips ProcessBlock but still reaches the silencing below.
  if (n > 0)
    ProcessBlock(inputs, outputs, n);
  // Frames beyond the block size the host promised cannot be rendered; they are silent.
  for (const IChannelData& ch : mChannelData[kOutput])
  {
    if (ch.mConnected && *ch.mData && nFrames > n)
      std::fill(*ch.mData + n, *ch.mData + nFrames, 0.0);
  }
}

void IPluginProcessor::ProcessBuffers(float, int nFrames)
{
  PLUGKIT_ASSERT_AUDIO_THREAD();
  const int n = PrepareFrames(nFrames);
  double** inputs = MaxNChannels(kInput) > 0 ? Pointers(kInput) : nullptr;
  double** outputs = MaxNChannels(kOutput) > 0 ? Pointers(kOutput) : nullptr;
  if (n > 0)
    ProcessBlock(inputs, outputs, n);
  ConvertOutputs(n, nFrames);
}

void IPluginProcessor::PassThroughBuffers(double, int nFrames)
{
  PLUGKIT_ASSERT_AUDIO_THREAD();
  const int n = PrepareFrames(nFrames);
  PassThroughFrames(n);
  for (const IChannelData& ch : mChannelData[kOutput])
  {
    if (ch.mConnected && *ch.mData && nFrames > n)
      std::fill(*ch.mData + n, *ch.mData + nFrames, 0.0);
  }
}

void IPluginProcessor::PassThroughBuffers(float, int nFrames)
{
  PLUGKIT_ASSERT_AUDIO_THREAD();
  const int n = PrepareFrames(nFrames);
  PassThroughFrames(n);
  ConvertOutputs(n, nFrames);
}

void IPluginProcessor::ConvertOutputs(int nFrames, int hostFrames)
{
  for (IChannelData& ch : mChannelData[kOutput])
  {
    // Only float-attached outputs have mIncomingData, so double outputs are left alone.
    if (!ch.mConnected || !ch.mIncomingData)
      continue;
    const double* rendered = ch.mScratchBuf.data();
    for (int i = 0; i < nFrames; ++i)
      ch.mIncomingData[i] = static_cast<float>(rendered[i]);
    if (hostFrames > nFrames)
      std::fill(ch.mIncomingData + nFrames, ch.mIncomingData + hostFrames, 0.0f);
  }
}

void IPluginProcessor::PassThroughFrames(int nFrames)
{
  // Adopting first makes a new line take effect at a block boundary, never mid-block.
  AdoptPendingLatencyDelay();
  double** inputs = MaxNChannels(kInput) > 0 ? Pointers(kInput) : nullptr;
  double** outputs = MaxNChannels(kOutput) > 0 ? Pointers(kOutput) : nullptr;
  LatencyDelay* delay = mActiveDelay;
  // With no line, zero latency or a missing side, audio is copied straight through.
  if (!delay || delay->mLatency <= 0 || !inputs || !outputs)
  {
    CopyInputsToOutputs(inputs, MaxNChannels(kInput), outputs, MaxNChannels(kOutput), nFrames);
    return;
  }

  const int nCommon = std::min({delay->mNIn, delay->mNOut, MaxNChannels(kInput), MaxNChannels(kOutput)});
  // Each frame outputs the sample stored mLatency frames earlier and stores the new one in its
  // cell: with latency 3, frame 0's input comes out at frame 3, and a fresh line's zeros make the
  // first 3 frames silent.
  for (int f = 0; f < nFrames; ++f)
  {
    for (int c = 0; c < nCommon; ++c)
    {
      double& cell = delay->mBuffer[static_cast<size_t>(c) * delay->mLatency + delay->mWritePos];
      const double in = inputs[c] ? inputs[c][f] : 0.0; // read first: the host may process in place
      if (outputs[c])
        outputs[c][f] = cell;
      cell = in;
    }
    delay->mWritePos = (delay->mWritePos + 1) % delay->mLatency;
  }
  // Outputs with no delayed input are silenced.
  for (int c = nCommon; c < MaxNChannels(kOutput); ++c)
  {
    if (outputs[c])
      std::fill_n(outputs[c], nFrames, 0.0);
  }
}

void IPluginProcessor::AdoptPendingLatencyDelay()
{
  // exchange gives this thread sole ownership; acq_rel makes the main thread's construction of the
  // line visible here.
  LatencyDelay* pending = mPendingDelay.exchange(nullptr, std::memory_order_acq_rel);
  if (!pending)
    return;
  // The line it replaces goes onto the list the main thread frees: pushing never waits on the
  // main thread nor depends on it having freed the lines before, so the newest line is always taken.
  if (LatencyDelay* retired = std::exchange(mActiveDelay, pending))
  {
    // A lock-free push: when the main thread empties the list meanwhile, the compare fails, head
    // is reloaded and mNextRetired set again; release pairs with the acquire in
    // FreeRetiredLatencyDelays.
    LatencyDelay* head = mRetiredDelays.load(std::memory_order_relaxed);
    do
      retired->mNextRetired = head;
    while (!mRetiredDelays.compare_exchange_weak(head, retired, std::memory_order_release, std::memory_order_relaxed));
  }
}

void IPluginProcessor::FreeRetiredLatencyDelays()
{
  // The whole list is taken at once; lines pushed afterwards start a new list for the next call.
  LatencyDelay* line = mRetiredDelays.exchange(nullptr, std::memory_order_acquire);
  while (line)
    delete std::exchange(line, line->mNextRetired);
}

void IPluginProcessor::PublishLatencyDelay(std::unique_ptr<LatencyDelay> delay)
{
  // A line the audio thread never took can be freed here: once replaced it can no longer take it.
  delete mPendingDelay.exchange(delay.release(), std::memory_order_acq_rel);
  // Each publish also frees whatever the audio thread has retired since the last one.
  FreeRetiredLatencyDelays();
}

} // namespace plugkit

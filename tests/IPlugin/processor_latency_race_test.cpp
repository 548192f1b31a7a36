// Latency changes on the main thread while the audio thread runs bypassed blocks, and set-ups on a
// thread of the host's own while the main thread reads them. Also built with ThreadSanitizer
// (plugkit_processor_tsan_tests).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "IPlugin/IPluginProcessor.h"
#include "IPlugin/IPluginThreadRole.h"

namespace plugkit {
namespace {

class StereoProcessor : public IPluginProcessor
{
public:
  explicit StereoProcessor(int latency)
    : IPluginProcessor(MakeConfig(latency), kAPIVST3)
  {}

  bool SendMidiMsg(const IMidiMsg&) override { return true; }

private:
  static Config MakeConfig(int latency)
  {
    Config config;
    config.channelIOStr = "2-2";
    config.latency = latency;
    return config;
  }
};

// Two changes close together while the audio thread runs one-frame bypassed blocks: the first block
// that starts after the second change has returned delays by the second latency, with no later
// change to help it along.
TEST(ProcessorLatencyRace, TheBypassDelayFollowsTheLastOfTwoQuickChanges)
{
  // Short lines: the second change follows the first within the time of a block or two.
  constexpr int kShort = 3;
  constexpr int kLong = 11;
  constexpr int kRounds = 2000;
  StereoProcessor proc(kShort);
  proc.SetBlockSize(kLong + 1);
  proc.InitLatencyDelay();

  std::atomic<int> changed{-1}; // the round whose two changes have returned
  std::atomic<int> checked{-1}; // the round whose impulse the audio thread has passed
  std::atomic<int> blocks{0};
  std::vector<int> delays(kRounds, -1);
  std::thread audio([&] {
    AudioThreadScope scope;
    std::vector<double> in(kLong + 1, 0.0);
    std::vector<double> out[2] = {std::vector<double>(kLong + 1), std::vector<double>(kLong + 1)};
    double* ins[] = {in.data(), in.data()};
    double* outs[] = {out[0].data(), out[1].data()};
    proc.SetChannelConnections(kInput, 0, 2, true);
    proc.SetChannelConnections(kOutput, 0, 2, true);
    const auto pass = [&](int nFrames) {
      proc.AttachBuffers(kInput, 0, 2, ins, nFrames);
      proc.AttachBuffers(kOutput, 0, 2, outs, nFrames);
      proc.PassThroughBuffers(0.0, nFrames);
    };
    while (checked.load() < kRounds - 1)
    {
      const int round = changed.load();
      if (round == checked.load())
      {
        pass(1);
        blocks.fetch_add(1);
        continue;
      }
      // An impulse, then silence through the whole line for the next round.
      in[0] = 1.0;
      pass(kLong + 1);
      in[0] = 0.0;
      const auto hit = std::find(out[1].begin(), out[1].end(), 1.0);
      delays[static_cast<size_t>(round)] = hit == out[1].end() ? -1 : static_cast<int>(hit - out[1].begin());
      pass(kLong + 1);
      checked.store(round);
    }
  });

  for (int round = 0; round < kRounds; ++round)
  {
    // Vary where the changes fall against the audio thread's blocks.
    const int from = blocks.load();
    while (blocks.load() < from + round % 3)
      std::this_thread::yield();
    proc.SetLatency(round % 2 ? kShort : kLong);
    proc.SetLatency(round % 2 ? kLong : kShort);
    changed.store(round);
    while (checked.load() < round)
      std::this_thread::yield();
  }
  audio.join();

  int wrong = 0;
  for (int round = 0; round < kRounds; ++round)
  {
    const int latency = round % 2 ? kLong : kShort;
    if (delays[static_cast<size_t>(round)] != latency && ++wrong <= 5)
      ADD_FAILURE() << "round " << round << ": delayed by " << delays[static_cast<size_t>(round)] << ", latency "
                    << latency;
  }
  EXPECT_EQ(wrong, 0);
}

// A host may set the plug-in up from a thread of its own (a freeze) while the main thread's idle work
// reads the rate and the block size: each read is a value some set-up wrote, and the last set-up holds.
TEST(ProcessorLatencyRace, ASetUpOnAThreadOfItsOwnIsReadWholeOnTheMainThread)
{
  constexpr double kRates[] = {44100.0, 96000.0};
  constexpr int kBlocks[] = {512, 8192};
  constexpr int kSetUps = 200;
  StereoProcessor proc(0);
  proc.SetSampleRate(kRates[1]);
  proc.SetBlockSize(kBlocks[1]);

  // Relaxed: the set-up thread hands nothing over through this flag, so the reads and the set-ups
  // stay unordered for ThreadSanitizer.
  std::atomic<bool> done{false};
  std::thread setUp([&] {
    for (int i = 0; i < kSetUps; ++i)
    {
      proc.SetSampleRate(kRates[i % 2]);
      proc.SetBlockSize(kBlocks[i % 2]);
    }
    done.store(true, std::memory_order_relaxed);
  });
  int odd = 0;
  do
  {
    const double rate = proc.GetSampleRate();
    const int block = proc.GetBlockSize();
    odd += (rate != kRates[0] && rate != kRates[1]) || (block != kBlocks[0] && block != kBlocks[1]);
  } while (!done.load(std::memory_order_relaxed));
  setUp.join();

  EXPECT_EQ(odd, 0);
  EXPECT_EQ(proc.GetSampleRate(), kRates[1]);
  EXPECT_EQ(proc.GetBlockSize(), kBlocks[1]);
}

} // namespace
} // namespace plugkit

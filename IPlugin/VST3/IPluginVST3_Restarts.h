// When a restart request (restartComponent) may reach the host, and the flags that wait until it may.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace plugkit {

// Any thread: a number for the calling thread, never reused by another thread in this process (a
// thread's system id is, once it has ended). Never 0.
uint64_t ThreadToken();

// The one place that decides when the host hears a restart, from which host this is, which thread
// asks and inside which host call.
//
// Threads:
// - main: the thread that created the plug-in (the host's GUI thread). Every host call but process,
//   setupProcessing and setActive, the idle timer (a tick of the host's run loop, or polled from
//   inside a host call) and the plug-in's own changes.
// - process: whichever thread calls process. Ardour calls it on its engine's threads (any number,
//   taking turns in any order, new ones after an engine restart), and also while it holds the lock
//   its restartComponent takes: on the main thread (the plug-in analysis of its generic-controls
//   window, a bounce) and on a new thread of its own (a freeze, with the engine's processing
//   stopped), which first sets the plug-in up for 8192-sample blocks unless it already is.
// - setup: whichever thread calls setupProcessing (Ardour's freeze calls it from its own thread, at
//   its start and again at its end).
//
// When:
// - Any host: never from inside a restart call the host is handling (it calls back into the
//   controller with a lock of its own held); the flags asked for meanwhile follow once it returns.
// - An ordinary host: at once, but inside setState once its run loop has shown that it ticks the idle
//   (the host may hold, across setState, the lock its restart handling takes): then at the loop's next
//   tick, or when the idle timer leaves that loop.
// - A host that holds a lock of its own across every restore it makes and takes it in restartComponent
//   on every thread but its engine's (Ardour, Mixbus): from a tick of its run loop outside setState.
//   A latency change and a values announcement also from the end of a block on a thread that
//   neither created the plug-in nor made its latest setupProcessing call, while it is set up for
//   blocks shorter than kHostBounceBlock; otherwise they wait for such a block or the loop's tick.
//   Which threads processed before decides nothing. A values announcement goes out only once a
//   block has ended since it was asked for (the host gives the plug-in its own writes with its next
//   block, and takes every value that differs from its copy), and reads what plays: the host's own
//   writes may reach the controller only after the blocks that carried them.
class IPluginVST3Restarts
{
public:
  // The block size a freeze sets up from its own thread (Ardour's bounce block): at this size or more
  // any block may come from a thread under the host's lock.
  static constexpr int32_t kHostBounceBlock = 8192;

  // Main thread.
  IPluginVST3Restarts() = default;
  IPluginVST3Restarts(const IPluginVST3Restarts&) = delete;
  IPluginVST3Restarts& operator=(const IPluginVST3Restarts&) = delete;

  // Main thread, at initialize, before any process call.
  void SetHostLocksAcrossRestore(bool locks) { mLocksAcrossRestore = locks; }
  bool HostLocksAcrossRestore() const { return mLocksAcrossRestore; }

  // Main thread: the host call or idle under way, for the decision. Each returns the outer value to
  // put back when the call ends.
  bool EnterSetState() { return std::exchange(mInSetState, true); }
  void LeaveSetState(bool outer) { mInSetState = outer; }
  // The idle runs from the run loop the timer is on, or polled from a host call.
  bool EnterIdle(bool fromLoop)
  {
    mLoopTicked = fromLoop;
    return std::exchange(mInLoopTick, fromLoop);
  }
  void LeaveIdle(bool outer) { mInLoopTick = outer; }
  // Main thread: the idle timer moved onto a run loop (or off one): that loop has yet to tick it.
  void TimerMoved() { mLoopTicked = false; }

  // Main thread: the host is asked for these flags, now or at the first moment allowed.
  void Ask(Steinberg::int32 flags, Steinberg::Vst::IComponentHandler* handler);
  // Main thread: what waits goes out if it may now (an idle tick, the view leaving its loop).
  void Flush(Steinberg::Vst::IComponentHandler* handler) { Ask(0, handler); }
  // Main thread: the host gave its handler; the values the instance holds are news to a host that
  // shows only the declared defaults until told to read them (Ardour).
  void HandlerGiven() { mValuesUnannounced = true; }
  // Main thread: whether those values are still to be announced; from now on they count as announced.
  bool TakeValuesUnannounced();
  // Main thread: the host is told to read every value (kParamValuesChanged), as soon as it may take
  // it: a new instance's values and every later announcement. A host that locks across restores is
  // told only once a block has brought it the values it wrote before.
  void AnnounceValues(Steinberg::Vst::IComponentHandler* handler);
  // Main thread: the host reads every value itself (after a restore it made under its lock): a
  // request to re-read them, held, left for the process call or not yet made, is dropped.
  void DropValuesRequest();
  // Main thread: a restart call into the host is under way.
  bool Sending() const { return mSending; }

  // Setup thread (any thread), from setupProcessing: the calling thread set the plug-in up for blocks
  // of up to maxSamplesPerBlock samples. Allocation-free.
  void SetUpBy(uint64_t thread, int32_t maxSamplesPerBlock);

  // Process thread: the block just ended changed the latency the host last read. Such a host (Ardour)
  // hears it from this block's end when the thread may send, else as a change made on the main
  // thread would. Allocation-free.
  void LatencyChangedInBlock()
  {
    if (mLocksAcrossRestore)
      LeaveForProcess(Steinberg::Vst::kLatencyChanged);
  }
  // Process thread, at the end of each block, before AfterBlock. Allocation-free.
  void BlockEnded() { mBlocksEnded.fetch_add(1, std::memory_order_acq_rel); }

  // Process thread, after each block, outside the audio-thread scope (the host may reactivate the
  // plug-in from inside a restart made there): sends what was left for the process call, when this
  // thread is one where the host takes it without its lock. Allocation-free.
  void AfterBlock(Steinberg::Vst::IComponentHandler* handler);

  // Any thread: a values restart is under way on this thread for a host that must read what plays
  // (the parameters' own values) rather than the controller's objects.
  bool ReadsWhatPlays() const;

private:
  // Main thread: whether the host may be called now (see the class comment).
  bool MainMaySendNow() const;
  // Main or process thread: the flags wait for the next block on an engine thread, or the loop's tick.
  void LeaveForProcess(Steinberg::int32 flags);
  // Main thread: the flags left for the process call that the main thread may send now, taken; a values
  // announcement stays until a block has ended since it was asked for.
  Steinberg::int32 TakeLeftForProcess();
  // Any thread: one restart call; its values are read as what plays for such a host.
  void Send(Steinberg::Vst::IComponentHandler* handler, Steinberg::int32 flags);

  // The thread that created the plug-in, the host's main thread.
  const uint64_t mMainThread = ThreadToken();
  bool mLocksAcrossRestore = false;

  // Main thread.
  Steinberg::int32 mHeld = 0; // waiting for the main thread's next moment allowed
  bool mSending = false;
  bool mInSetState = false;
  bool mInLoopTick = false; // the idle is running from a callback of the host's run loop
  bool mLoopTicked = false; // the loop the timer is on has called it, so it will again
  bool mValuesUnannounced = false;

  // Left for the process call (main and process thread): the first block on a thread allowed and the
  // loop's tick take them.
  std::atomic<Steinberg::int32> mLeftForProcess{0};
  // Blocks ended so far (process thread), and how many had when the values announcement was asked for
  // (main thread).
  std::atomic<uint64_t> mBlocksEnded{0};
  uint64_t mValuesAskedAt = 0;
  // The thread of the latest setupProcessing call (0: none yet), and whether it set up blocks of
  // kHostBounceBlock samples or more (setup thread, read by the process thread).
  std::atomic<uint64_t> mSetUpBy{0};
  std::atomic<bool> mBounceBlocks{false};
};

} // namespace plugkit

#include "IPlugin/VST3/IPluginVST3_Restarts.h"

namespace plugkit {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Initial-exec, as every thread-local of the plug-in: in a dlopen'ed module a dynamic one is
// allocated on first use, which would be inside the host's first process call.
thread_local uint64_t tThreadToken __attribute__((tls_model("initial-exec"))) = 0;
// The restarts whose values restart is under way on this thread, if any.
thread_local const IPluginVST3Restarts* tReadingWhatPlays __attribute__((tls_model("initial-exec"))) = nullptr;

std::atomic<uint64_t> sNextThreadToken{1};

} // namespace

uint64_t ThreadToken()
{
  if (tThreadToken == 0)
    tThreadToken = sNextThreadToken.fetch_add(1, std::memory_order_relaxed);
  return tThreadToken;
}

void IPluginVST3Restarts::Ask(int32 flags, IComponentHandler* handler)
{
  if (!handler)
    return;
  mHeld |= flags;
  // Such a host takes a latency change without its lock on its engine threads, so the next block need
  // not wait for a loop that may not tick until its window opens (Ardour gives its loop to the window
  // only).
  if (mLocksAcrossRestore)
  {
    LeaveForProcess(mHeld & kLatencyChanged);
    mHeld &= ~kLatencyChanged;
  }
  if (mSending || !MainMaySendNow())
    return;
  mSending = true;
  // Bounded: a host that asks for a new restart from every one it handles gets the rest at idle.
  for (int round = 0; round < 4; ++round)
  {
    // The first to take what was left for the process call sends it.
    if (mLocksAcrossRestore)
      mHeld |= TakeLeftForProcess();
    if (mHeld == 0)
      break;
    Send(handler, std::exchange(mHeld, 0));
  }
  mSending = false;
}

bool IPluginVST3Restarts::MainMaySendNow() const
{
  // Any host call may run under the lock of a host that holds it across its restores (its preset
  // loading reads values, which poll the idle): only its own loop's tick is sure to be outside it.
  if (mLocksAcrossRestore)
    return mInLoopTick && !mInSetState;
  // Inside setState the host may hold the lock its restart handling takes: the next tick of its run
  // loop sends the restart. A host whose loop has not ticked the timer may never call again: at once.
  return !(mInSetState && mLoopTicked);
}

void IPluginVST3Restarts::AnnounceValues(IComponentHandler* handler)
{
  if (!mLocksAcrossRestore)
  {
    Ask(kParamValuesChanged, handler);
    return;
  }
  // Such a host gives the plug-in a value it wrote with its next block, and answers the announcement
  // by taking every value that differs from its own: the next block's end sends it, or a tick of the
  // loop once a block has brought those writes.
  mValuesAskedAt = mBlocksEnded.load(std::memory_order_acquire);
  LeaveForProcess(kParamValuesChanged);
}

int32 IPluginVST3Restarts::TakeLeftForProcess()
{
  int32 flags = mLeftForProcess.exchange(0, std::memory_order_acq_rel);
  if ((flags & kParamValuesChanged) != 0 && mBlocksEnded.load(std::memory_order_acquire) == mValuesAskedAt)
  {
    LeaveForProcess(kParamValuesChanged);
    flags &= ~kParamValuesChanged;
  }
  return flags;
}

bool IPluginVST3Restarts::TakeValuesUnannounced() { return std::exchange(mValuesUnannounced, false); }

void IPluginVST3Restarts::DropValuesRequest()
{
  mValuesUnannounced = false;
  mHeld &= ~kParamValuesChanged;
  mLeftForProcess.fetch_and(~kParamValuesChanged, std::memory_order_acq_rel);
}

void IPluginVST3Restarts::LeaveForProcess(int32 flags)
{
  if (flags != 0)
    mLeftForProcess.fetch_or(flags, std::memory_order_acq_rel);
}

void IPluginVST3Restarts::SetUpBy(uint64_t thread, int32_t maxSamplesPerBlock)
{
  mBounceBlocks.store(maxSamplesPerBlock >= kHostBounceBlock, std::memory_order_release);
  mSetUpBy.store(thread, std::memory_order_release);
}

void IPluginVST3Restarts::AfterBlock(IComponentHandler* handler)
{
  if (!mLocksAcrossRestore || !handler || mLeftForProcess.load(std::memory_order_acquire) == 0)
    return;
  // The host may hold its lock around blocks on the thread that created the plug-in (a bounce, the
  // plug-in analysis) and on a freeze's, which set the plug-in up for its bounce blocks from there;
  // set up so, any block may be a freeze's (the engine already ran at that size). The engine's next
  // block on another thread, or the loop's tick, takes the flags then.
  const uint64_t thread = ThreadToken();
  if (thread == mMainThread || thread == mSetUpBy.load(std::memory_order_acquire) ||
      mBounceBlocks.load(std::memory_order_acquire))
    return;
  if (const int32 flags = mLeftForProcess.exchange(0, std::memory_order_acq_rel); flags != 0)
    Send(handler, flags);
}

void IPluginVST3Restarts::Send(IComponentHandler* handler, int32 flags)
{
  const bool readsWhatPlays = mLocksAcrossRestore && (flags & kParamValuesChanged) != 0;
  const IPluginVST3Restarts* outer = tReadingWhatPlays;
  if (readsWhatPlays)
    tReadingWhatPlays = this;
  handler->restartComponent(flags);
  tReadingWhatPlays = outer;
}

bool IPluginVST3Restarts::ReadsWhatPlays() const { return tReadingWhatPlays == this; }

} // namespace plugkit

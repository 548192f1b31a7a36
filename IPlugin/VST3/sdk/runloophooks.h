// A timer and a descriptor watch on the host's Linux run loop, each undone when its owner goes away.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

namespace plugkit {

// Hosts walk their handler tables while they call the handlers, and some break when a handler is
// added or removed during that walk. So a registration or removal asked for inside one of the
// callbacks below reaches the host only after the next timer tick of ours on that loop has returned;
// meanwhile a stopped handler ignores its calls. Outside callbacks both happen at once.

// Main thread, at the module's last exit: makes the removals still waiting for a tick, closing the
// descriptors they own, and lets go of the waiting registrations and of removed handlers kept for a
// host's walk. Nothing of the module stays with a host's loop, which may turn only after the unload.
void FinishRunLoopChanges();

// Main thread. Calls fn every intervalMs while registered. The callback may destroy this object.
// Some hosts accept timers on their loop but never call them back (their own timer service is not
// running), while they do serve descriptors. So a clock descriptor on the same loop stands in
// until the host's timer is first heard from; from then on the host's timer alone drives fn.
class RunLoopTimer
{
public:
  // How long the host's timer has to fire once before the stand-in starts ticking (at least two of
  // its intervals).
  static constexpr uint32_t kStandInDelayMs = 250;

  RunLoopTimer();
  ~RunLoopTimer();
  RunLoopTimer(const RunLoopTimer&) = delete;
  RunLoopTimer& operator=(const RunLoopTimer&) = delete;

  // False when there is no loop or it takes neither the timer nor the stand-in. Inside a callback
  // the registration waits for the next tick and is taken as accepted.
  bool Start(Steinberg::Linux::IRunLoop* loop, uint32_t intervalMs, std::function<void()> fn,
             uint32_t standInDelayMs = kStandInDelayMs);
  void Stop();
  bool IsRunning() const { return mHandler != nullptr || mStandIn != nullptr; }
  // True while the stand-in drives fn (the host's timer has not fired yet).
  bool StandInRunning() const { return mStandIn != nullptr; }

private:
  class Handler;
  class StandIn;
  void OnHostTimer();
  void StopStandIn();

  Steinberg::IPtr<Steinberg::Linux::IRunLoop> mLoop;
  Steinberg::IPtr<Handler> mHandler;
  std::unique_ptr<StandIn> mStandIn;
  std::function<void()> mFn;
};

// Main thread. Calls fn(fd) whenever the loop sees fd readable (or closed). The callback may destroy
// this object.
class RunLoopWatch
{
public:
  enum Flags : unsigned
  {
    // The descriptor is a clock standing in for a timer: its calls are ticks.
    kClock = 1,
    // Start hands the descriptor over: it is closed once the host no longer watches it.
    kOwnsDescriptor = 2,
  };

  RunLoopWatch();
  ~RunLoopWatch();
  RunLoopWatch(const RunLoopWatch&) = delete;
  RunLoopWatch& operator=(const RunLoopWatch&) = delete;

  // False, and fd left with the caller, when there is no loop or it refuses the watch.
  bool Start(Steinberg::Linux::IRunLoop* loop, int fd, std::function<void(int)> fn, unsigned flags = 0);
  void Stop();
  bool IsRunning() const { return mHandler != nullptr; }

private:
  class Handler;
  Steinberg::IPtr<Steinberg::Linux::IRunLoop> mLoop;
  Steinberg::IPtr<Handler> mHandler;
  int mOwnedFd = -1;
};

} // namespace plugkit

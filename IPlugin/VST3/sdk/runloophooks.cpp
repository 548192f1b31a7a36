#include "IPlugin/VST3/sdk/runloophooks.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

namespace plugkit {

using namespace Steinberg;

namespace {

// How long a removed handler object outlives its removal: a host may call it from a list it took
// before the removal.
constexpr uint64_t kRestMs = 1000;

uint64_t NowMs()
{
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A registration or removal asked for inside a callback, for the next tick.
struct Change
{
  bool add = true;
  IPtr<Linux::IRunLoop> loop;
  IPtr<Linux::ITimerHandler> timer; // one of timer and watch
  IPtr<Linux::IEventHandler> watch;
  int fd = -1;          // what watch watches
  bool closeFd = false; // a removal closes fd once the host no longer watches it
  uint32 intervalMs = 0;
};

// Main thread only, like every run-loop callback. The changes waiting for a tick stay with their
// loop: only a callback of that loop, or a change of its own made outside its callbacks, makes them.
// A loop that never calls again (its host went away) keeps its own until the module exits, and no
// other loop's tick or change reaches it.
struct Changes
{
  ~Changes()
  {
    // Unloaded without an exit, with changes still waiting: the host may be gone already, so its
    // loops are left alone; the handlers are ours to let go of.
    for (Change& c : pending)
      c.loop.take();
  }

  // The loop of each callback of ours under way, innermost last.
  std::vector<Linux::IRunLoop*> calling;
  std::vector<Change> pending;
  struct Resting
  {
    IPtr<FUnknown> handler;
    uint64_t sinceMs;
  };
  std::vector<Resting> resting;
};

Changes& State()
{
  static Changes state;
  return state;
}

void Remove(const Change& c)
{
  if (c.timer)
    c.loop->unregisterTimer(c.timer);
  else
    c.loop->unregisterEventHandler(c.watch);
  if (c.closeFd && c.fd >= 0)
    close(c.fd);
}

// Makes the changes waiting for loop, in the order they were asked for. duringWalk: the host may
// still be walking a list it took before these removals.
void Apply(Linux::IRunLoop* loop, bool duringWalk)
{
  Changes& s = State();
  const uint64_t now = NowMs();
  std::vector<Change> changes;
  const auto ours =
    std::stable_partition(s.pending.begin(), s.pending.end(), [loop](const Change& c) { return c.loop.get() != loop; });
  std::move(ours, s.pending.end(), std::back_inserter(changes));
  s.pending.erase(ours, s.pending.end());
  for (Change& c : changes)
  {
    if (!c.add)
    {
      Remove(c);
      s.resting.push_back({c.timer ? IPtr<FUnknown>(c.timer.get()) : IPtr<FUnknown>(c.watch.get()), now});
    }
    else if (c.timer)
      c.loop->registerTimer(c.timer, c.intervalMs);
    else
      c.loop->registerEventHandler(c.watch, c.fd);
  }
  if (!duringWalk)
    s.resting.clear();
  else
    s.resting.erase(std::remove_if(s.resting.begin(), s.resting.end(),
                                   [now](const Changes::Resting& r) { return now - r.sinceMs >= kRestMs; }),
                    s.resting.end());
}

// Whether a callback of ours on loop is under way, so the host may be walking its handlers.
bool Calling(Linux::IRunLoop* loop)
{
  const std::vector<Linux::IRunLoop*>& calling = State().calling;
  return std::find(calling.begin(), calling.end(), loop) != calling.end();
}

// Inside one of our callbacks on its loop the change waits; otherwise the older ones of its loop go
// first. A loop with none of our callbacks under way takes it at once: it may be a loop where nothing
// of ours runs yet, whose tick would never come (a view the host opens inside a call of another loop).
bool Add(Change c)
{
  Changes& s = State();
  if (Calling(c.loop))
  {
    s.pending.push_back(std::move(c));
    return true;
  }
  Apply(c.loop, !s.calling.empty());
  if (c.timer)
    return c.loop->registerTimer(c.timer, c.intervalMs) == kResultTrue;
  return c.loop->registerEventHandler(c.watch, c.fd) == kResultTrue;
}

void Drop(Change c)
{
  Changes& s = State();
  c.add = false;
  const auto waiting = std::find_if(s.pending.begin(), s.pending.end(), [&c](const Change& p) {
    return p.add && ((c.timer && p.timer.get() == c.timer.get()) || (c.watch && p.watch.get() == c.watch.get()));
  });
  if (waiting != s.pending.end())
  {
    // The host never heard of it.
    s.pending.erase(waiting);
    if (c.closeFd && c.fd >= 0)
      close(c.fd);
    return;
  }
  if (Calling(c.loop))
  {
    s.pending.push_back(std::move(c));
    return;
  }
  Apply(c.loop, !s.calling.empty());
  Remove(c);
}

// A callback of ours under way; a tick makes, once it has returned, what its loop has waiting.
class CallScope
{
public:
  CallScope(Linux::IRunLoop* loop, bool tick)
    : mLoop(loop)
    , mTick(tick)
  {
    State().calling.push_back(loop);
  }
  ~CallScope()
  {
    State().calling.pop_back(); // scopes nest
    if (mTick && !Calling(mLoop))
      Apply(mLoop, true);
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

private:
  Linux::IRunLoop* mLoop;
  bool mTick;
};

} // namespace

void FinishRunLoopChanges()
{
  Changes& s = State();
  // Registrations still waiting never reached the host.
  for (const Change& c : std::exchange(s.pending, {}))
    if (!c.add)
      Remove(c);
  s.resting.clear();
}

namespace {

// The object the host holds: forwards to a callback until cut off. Hosts may keep a reference a
// little past unregistering, so the callback is dropped rather than the object.
template <typename Interface, typename Fn>
class Forwarder : public Interface
{
public:
  // loop: the one it is registered with, which alone calls it.
  Forwarder(Linux::IRunLoop* loop, Fn fn)
    : mLoop(loop)
    , mFn(std::move(fn))
  {}
  void CutOff() { mFn = nullptr; }

  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Interface)
    QUERY_INTERFACE(iid, obj, Interface::iid, Interface)
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return ++mRefs; }
  uint32 PLUGIN_API release() override
  {
    const uint32 refs = --mRefs;
    if (refs == 0)
      delete this;
    return refs;
  }

protected:
  // The callback may stop its owner, which cuts this object off: keep both the object and the
  // callable alive until the call returns. After a tick, the changes asked for meanwhile are made.
  template <typename... Args>
  void Call(bool tick, Args... args)
  {
    IPtr<Forwarder> keep(this);
    CallScope scope(mLoop, tick);
    if (Fn fn = mFn)
      fn(args...);
  }

  virtual ~Forwarder() = default;

private:
  Linux::IRunLoop* mLoop;
  Fn mFn;
  std::atomic<uint32> mRefs{1};
};

} // namespace

class RunLoopTimer::Handler final : public Forwarder<Linux::ITimerHandler, std::function<void()>>
{
public:
  using Forwarder::Forwarder;
  void PLUGIN_API onTimer() override { Call(true); }
};

class RunLoopWatch::Handler final : public Forwarder<Linux::IEventHandler, std::function<void(int)>>
{
public:
  Handler(Linux::IRunLoop* loop, std::function<void(int)> fn, bool clock)
    : Forwarder(loop, std::move(fn))
    , mClock(clock)
  {}
  void PLUGIN_API onFDIsSet(Linux::FileDescriptor fd) override { Call(mClock, static_cast<int>(fd)); }

private:
  bool mClock;
};

// A monotonic clock descriptor that turns readable every interval after a first delay, watched on
// the host's loop.
class RunLoopTimer::StandIn
{
public:
  ~StandIn()
  {
    mWatch.Stop();
    if (mFd >= 0)
      close(mFd);
  }

  bool Start(Linux::IRunLoop* loop, uint32_t delayMs, uint32_t intervalMs, std::function<void()> fn)
  {
    mFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (mFd < 0)
      return false;
    const auto after = [](uint32_t ms) {
      return timespec{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    };
    const itimerspec times{after(std::max<uint32_t>(intervalMs, 1)), after(std::max<uint32_t>(delayMs, 1))};
    if (timerfd_settime(mFd, 0, &times, nullptr) != 0)
      return false;
    const bool started = mWatch.Start(
      loop, mFd,
      [fn = std::move(fn)](int fd) {
        uint64_t expirations = 0;
        if (read(fd, &expirations, sizeof expirations) == sizeof expirations)
          fn(); // once, however many intervals passed
      },
      RunLoopWatch::kClock | RunLoopWatch::kOwnsDescriptor);
    if (started)
      mFd = -1; // the watch closes it once the host lets go of it
    return started;
  }

private:
  int mFd = -1;
  RunLoopWatch mWatch;
};

RunLoopTimer::RunLoopTimer() = default;

RunLoopTimer::~RunLoopTimer() { Stop(); }

bool RunLoopTimer::Start(Linux::IRunLoop* loop, uint32_t intervalMs, std::function<void()> fn, uint32_t standInDelayMs)
{
  Stop();
  if (loop == nullptr)
    return false;
  mFn = std::move(fn);
  auto handler = owned(new Handler(loop, [this] { OnHostTimer(); }));
  Change c;
  c.loop = loop;
  c.timer = handler.get();
  c.intervalMs = intervalMs;
  if (Add(std::move(c)))
  {
    mLoop = loop;
    mHandler = handler;
  }
  auto standIn = std::make_unique<StandIn>();
  // The callback may destroy this object: the stand-in's watch keeps itself alive through the call.
  if (standIn->Start(loop, std::max(standInDelayMs, 2 * intervalMs), intervalMs, [this] {
        if (std::function<void()> fn = mFn)
          fn();
      }))
    mStandIn = std::move(standIn);
  if (!IsRunning())
  {
    mFn = nullptr;
    return false;
  }
  return true;
}

void RunLoopTimer::OnHostTimer()
{
  // The host's timers work: the stand-in is no longer needed.
  StopStandIn();
  if (std::function<void()> fn = mFn)
    fn();
}

void RunLoopTimer::StopStandIn()
{
  // Destroyed after the pointer is cleared, so a nested Stop() finds nothing to stop.
  std::unique_ptr<StandIn> standIn = std::move(mStandIn);
}

void RunLoopTimer::Stop()
{
  StopStandIn();
  mFn = nullptr;
  if (!mHandler)
    return;
  // Both members cleared first, so a stop nested in the removal finds nothing to stop.
  Change c;
  c.timer = std::exchange(mHandler, nullptr);
  c.loop = std::exchange(mLoop, nullptr);
  static_cast<Handler*>(c.timer.get())->CutOff();
  Drop(std::move(c));
}

RunLoopWatch::RunLoopWatch() = default;

RunLoopWatch::~RunLoopWatch() { Stop(); }

bool RunLoopWatch::Start(Linux::IRunLoop* loop, int fd, std::function<void(int)> fn, unsigned flags)
{
  Stop();
  if (loop == nullptr || fd < 0)
    return false;
  auto handler = owned(new Handler(loop, std::move(fn), (flags & kClock) != 0));
  Change c;
  c.loop = loop;
  c.watch = handler.get();
  c.fd = fd;
  if (!Add(std::move(c)))
    return false;
  mLoop = loop;
  mHandler = handler;
  mOwnedFd = (flags & kOwnsDescriptor) != 0 ? fd : -1;
  return true;
}

void RunLoopWatch::Stop()
{
  if (!mHandler)
    return;
  Change c;
  c.watch = std::exchange(mHandler, nullptr);
  c.loop = std::exchange(mLoop, nullptr);
  c.fd = std::exchange(mOwnedFd, -1);
  c.closeFd = c.fd >= 0;
  static_cast<Handler*>(c.watch.get())->CutOff();
  Drop(std::move(c));
}

} // namespace plugkit

// What the test host offers a plug-in: host application, component handler that records every
// call, plug frame, and a Linux run loop pumped by hand.
#pragma once

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vemlor::testhost {

using Steinberg::int32;
using Steinberg::tresult;
using Steinberg::uint32;
using Steinberg::uint64;

// Reference counting for objects the host owns: it keeps one reference itself and never deletes on
// release, so a count above one after teardown names a reference a plug-in kept.
template <typename... Interfaces>
class HostObject : public Interfaces...
{
public:
  uint32 PLUGIN_API addRef() override { return ++refs; }
  uint32 PLUGIN_API release() override { return --refs; }
  uint32 referenceCount() const { return refs.load(); }

protected:
  std::atomic<uint32> refs{1};
};

// How a host's loop calls the handlers it holds: hosts differ, and a plug-in must live with each.
enum class RunLoopHabit
{
  // Works from a snapshot and takes any change at any time.
  kTolerant,
  // As qtractor: walks its descriptor handlers live while calling them, so a handler registered or
  // removed inside a descriptor callback breaks the walk (each such change is recorded); and it
  // calls every timer of a list taken before the timer callbacks, one removed meanwhile too,
  // without holding a reference to it.
  kWalksHandlersLive,
  // As a glib loop (Ardour): after calling a watch whose descriptor also shows hang-up, removes it.
  kDropsHungUpWatches,
};

// Timers and file-descriptor handlers registered by the plug-in, run only by pump() on the main
// thread against a clock the caller advances. A handler may unregister itself or others while called.
class RunLoop : public HostObject<Steinberg::Linux::IRunLoop>
{
public:
  ~RunLoop();

  RunLoopHabit habit = RunLoopHabit::kTolerant;
  // Under kWalksHandlersLive: each registration or removal made inside a descriptor callback, as
  // "register timer", "unregister watch" and so on.
  const std::vector<std::string>& changesWhileWalking() const { return walkChanges; }

  // Advances the clock by elapsedMs, then fires each timer whose interval has passed (once, however
  // many intervals passed) and each handler whose descriptor is readable. Returns the callbacks made.
  int pump(uint64 elapsedMs);
  int timerCount() const { return static_cast<int>(timers.size()); }
  int eventHandlerCount() const { return static_cast<int>(handlers.size()); }
  // The descriptors the registered handlers watch, for a caller that waits on them between pumps.
  std::vector<int> descriptors() const;
  // Releases every registration a plug-in left behind; returns how many there were.
  int dropRegistrations();
  // Forgets every registration without a call: their code may be unloaded. Returns how many there were.
  int forgetRegistrations();
  // What a real host's loop would trip over, once per registration: a watched descriptor found closed,
  // or closed with its number since taken by another file, while the watch is still registered. Each
  // is also reported as a fault (reportHostFault).
  const std::vector<std::string>& closedDescriptorWatches() const { return closedWatches; }
  // False: timers are accepted but never called back, as in a host whose timer service does not
  // run while its loop still serves descriptors.
  bool callsTimers = true;
  // False: descriptor watches are accepted but never called back either: a loop that does not turn
  // until the test says so, whatever the time on the clock.
  bool servesDescriptors = true;

  tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                          Steinberg::Linux::FileDescriptor fd) override;
  tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
  tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                   Steinberg::Linux::TimerInterval milliseconds) override;
  tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;

private:
  struct Timer
  {
    Steinberg::Linux::ITimerHandler* handler;
    uint64 intervalMs;
    uint64 elapsedMs;
    uint64 serial;
  };
  struct Handler
  {
    Steinberg::Linux::IEventHandler* handler;
    Steinberg::Linux::FileDescriptor fd;
    uint64 serial;
    // The file fd named when it was registered, to tell a closed and reused number from it.
    uint64 device;
    uint64 inode;
    bool closedSeen;
  };
  void noteChange(const char* what);
  // Looks at each watched descriptor as a host's poll would, before the loop calls anything.
  void checkDescriptors();
  void noteClosedDescriptor(Handler& h, const char* what);

  std::vector<Timer> timers;
  std::vector<Handler> handlers;
  uint64 nextSerial = 1;
  bool callingDescriptor = false;
  std::vector<std::string> walkChanges;
  std::vector<std::string> closedWatches;
};

// A fault a real host would trip over: a host loop's (see RunLoop::closedDescriptorWatches), or a
// restart that would freeze it (ComponentHandler::freezeIsFault). A test program links a handler that
// fails the running test (tests/support); without one the fault is written to standard error.
void reportHostFault(const std::string& fault);

// One recorded call of the plug-in into the component handler.
struct HandlerCall
{
  enum class Kind
  {
    BeginEdit,
    PerformEdit,
    EndEdit,
    RestartComponent,
    SetDirty,
    RequestOpenEditor,
    StartGroupEdit,
    FinishGroupEdit,
    // Not a handler call: the frame's resizeView, named here so a ViewHabit may act in it too.
    ResizeView,
  };
  Kind kind;
  Steinberg::Vst::ParamID id = 0;
  Steinberg::Vst::ParamValue value = 0;
  int32 flags = 0;          // restart flags, or the dirty state
  bool onMainThread = true; // false: called from another thread, which VST3 does not allow
};

// What a host does with the editor's open view inside a call the plug-in makes to its component
// handler. No known host does more than keep it, but a plug-in must survive the others.
enum class ViewHabit
{
  kKeepsView,
  // Removes the view and lets go of it inside the call, as a host that closes the editor's window there.
  kClosesView,
  // Closes it so, then opens a new view in its place inside the same call.
  kClosesAndReopensView,
};

// Whoever shows the plug-in's view for the host: what a ViewHabit asks of it.
class ViewShower
{
public:
  // removed(), then the host's last reference; nothing when no view is open.
  virtual void closeView() = 0;
  // A new view, attached where the last one was.
  virtual void reopenView() = 0;

protected:
  ~ViewShower() = default;
};

class ComponentHandler : public HostObject<Steinberg::Vst::IComponentHandler, Steinberg::Vst::IComponentHandler2>
{
public:
  explicit ComponentHandler(std::thread::id mainThread);

  const std::vector<HandlerCall>& calls() const { return recorded; }
  void clearCalls() { recorded.clear(); }

  // Runs inside each restart call, as a host that calls back into the controller while it handles
  // one (with a lock of its own held) would.
  std::function<void(int32 flags)> whileRestarting;
  // Runs inside each performEdit call (not again for a performEdit it causes).
  std::function<void(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value)> whilePerformingEdit;
  // Inside each main-thread call of a kind in viewHabitCalls (not again for a call the change itself
  // causes) the host treats the open view by viewHabit through viewShower.
  ViewHabit viewHabit = ViewHabit::kKeepsView;
  std::vector<HandlerCall::Kind> viewHabitCalls;
  ViewShower* viewShower = nullptr;
  // How many calls the view habit acted in.
  int viewHabitActs() const { return viewActs; }
  // Main thread, inside a call of kind: treats the view by viewHabit when that call is one it acts
  // in; whether it did (then the view that made the call is gone).
  bool actOnView(HandlerCall::Kind kind);
  // Restart calls that arrived while one was still under way: such a host would deadlock.
  int reenteredRestarts() const { return reentered; }
  // Raised while the host holds a lock of its own that its restart handling takes too: a restart
  // call then would wait on it forever, and is only counted (frozenRestarts), not handled or recorded.
  bool holdsRestartLock = false;
  // Raised while a block runs off the host's engine thread under that same lock, as Ardour runs its
  // plug-in analysis and a bounce (main thread) and a freeze (a thread of its own): a restart from that
  // block would wait on it forever too.
  std::atomic<bool> processUnderLock{false};
  int frozenRestarts() const { return frozen.load(std::memory_order_acquire); }
  Steinberg::int32 frozenRestartFlags() const { return frozenFlags.load(std::memory_order_acquire); }
  // As Ardour, whose freeze would be for good: a frozen restart also fails the running test at once.
  bool freezeIsFault = false;
  // As Ardour: a restart from a block on another thread than the main one, unless that block runs under
  // its lock (processUnderLock), takes no lock and is handled there without being recorded (that
  // thread must not allocate); without this such a call is recorded as a fault of the plug-in.
  bool takesRestartsOffMainThread = false;
  // Runs inside each restart handled off the main thread so, on that thread, as Ardour reads the
  // values there when told they changed.
  std::function<void(int32 flags)> whileRestartingOffMainThread;
  // Restart flags handled off the main thread so (any thread), since creation or the last clear.
  int32 offMainThreadRestartFlags() const { return offMainFlags.load(std::memory_order_acquire); }
  void clearOffMainThreadRestartFlags() { offMainFlags.store(0, std::memory_order_release); }
  // The processor whose latency the host reads when told the latency changed, and the latency it read
  // last (-1: none yet; set by the host at activation too).
  Steinberg::Vst::IAudioProcessor* latencyFrom = nullptr;
  std::atomic<int64_t> heardLatency{-1};
  // Every restart flag the SDK defines; a host may take any other bit for something of its own.
  static constexpr int32 kSdkRestartFlags = (Steinberg::Vst::kRoutingInfoChanged << 1) - 1;
  // The bits outside kSdkRestartFlags of every restart since the handler was made (clearCalls keeps them).
  int32 foreignRestartFlags() const { return foreignFlags; }

  tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
  tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
  tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
  tresult PLUGIN_API restartComponent(int32 flags) override;
  tresult PLUGIN_API setDirty(Steinberg::TBool state) override;
  tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString name) override;
  tresult PLUGIN_API startGroupEdit() override;
  tresult PLUGIN_API finishGroupEdit() override;
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;

private:
  tresult record(HandlerCall call);

  std::thread::id mainThread;
  std::vector<HandlerCall> recorded;
  bool restarting = false;
  bool performing = false;
  bool changingView = false;
  int viewActs = 0;
  int reentered = 0;
  std::atomic<int> frozen{0};
  std::atomic<int32> frozenFlags{0};
  int32 foreignFlags = 0;
  std::atomic<int32> offMainFlags{0};
};

// The frame of an open view: it resizes the view when asked and records each request, unless the
// component handler's view habit removes the view instead (HandlerCall::Kind::ResizeView).
class PlugFrame : public HostObject<Steinberg::IPlugFrame>
{
public:
  PlugFrame(RunLoop& runLoop, ComponentHandler& handler)
    : runLoop(runLoop)
    , handler(handler)
  {}

  const std::vector<Steinberg::ViewRect>& resizeRequests() const { return requests; }

  tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;

private:
  RunLoop& runLoop;
  ComponentHandler& handler;
  std::vector<Steinberg::ViewRect> requests;
};

// The context given to initialize; it answers the run loop too when asked to offer it there.
class HostApplication : public HostObject<Steinberg::Vst::IHostApplication>
{
public:
  HostApplication(RunLoop& runLoop, bool offerRunLoop, std::string name)
    : runLoop(runLoop)
    , offerRunLoop(offerRunLoop)
    , name(std::move(name))
  {}

  static constexpr const char* kName = "vemlor-host";
  // The names of hosts known for their habits, for a test of what a plug-in does for them: Ardour and
  // the mixer built on it have the same.
  static constexpr const char* kArdour = "Ardour";
  static constexpr const char* kMixbus = "Mixbus";

  tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
  tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;

private:
  RunLoop& runLoop;
  bool offerRunLoop;
  std::string name;
};

// Everything a plug-in instance sees of its host; the thread that builds it is the main thread.
// One instance per host: the reference check at teardown and the call record are host-wide.
class Host
{
public:
  // Named `name` to the plug-in; named HostApplication::kArdour or kMixbus, its handler also has
  // Ardour's habits beyond its preset loading: freezeIsFault and takesRestartsOffMainThread.
  explicit Host(bool offerRunLoopOnContext = false, const std::string& name = HostApplication::kName);

  HostApplication& application() { return hostApplication; }
  ComponentHandler& handler() { return componentHandler; }
  RunLoop& runLoop() { return loop; }
  PlugFrame& frame() { return plugFrame; }
  std::thread::id mainThread() const { return mainThreadId; }

  // From now on each view gets a frame and a run loop of its own, as in a host whose plug-in window
  // carries its own loop (JUCE 8's does): a new loop with runLoop()'s habits for each frameForView().
  void giveEachViewALoop() { loopPerView = true; }
  // The frame for a view about to be attached: frame(), or a new one when each view gets a loop.
  PlugFrame& frameForView();
  // runLoop(), then the views' own loops, oldest first.
  std::vector<RunLoop*> loops();

  // Main thread: see RunLoop::pump; every loop of the host turns once. Returns the callbacks made.
  int pump(uint64 elapsedMs);
  // The descriptors the handlers of every loop watch.
  std::vector<int> descriptors() const;
  // Timers and watches registered with every loop.
  int registrationCount() const;
  // Main thread: see RunLoop::forgetRegistrations, for every loop.
  int forgetRegistrations();
  // Names of host objects that someone other than the host still holds a reference to, and of what
  // stays registered with a loop or watches a closed descriptor.
  std::vector<std::string> heldReferences() const;

private:
  struct ViewLoop
  {
    explicit ViewLoop(ComponentHandler& handler)
      : frame(loop, handler)
    {}
    RunLoop loop;
    PlugFrame frame;
  };

  std::thread::id mainThreadId;
  RunLoop loop;
  ComponentHandler componentHandler;
  PlugFrame plugFrame;
  HostApplication hostApplication;
  bool loopPerView = false;
  std::vector<std::unique_ptr<ViewLoop>> viewLoops;
};

// The descriptors open in this process now, each with what it names ("socket:[123]", a path).
std::map<int, std::string> openDescriptors();

// UTF-16 text to UTF-8, up to the first zero or max units.
std::string toUtf8(const Steinberg::char16* text, size_t max);

} // namespace vemlor::testhost

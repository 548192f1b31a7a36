/*
 * Provides the host side a VST3 plug-in sees in these tests. A run loop calls timers and watched
 * descriptors when a test pumps it. A component handler records each call with its thread and can
 * act like hosts that freeze, defer restarts or close the view. A plug frame passes resizes to the
 * view, and a host application answers name and object requests. Host wires these around one
 * shared loop and handler, optionally adding a loop and frame per view, and sums pumps,
 * descriptors and leftover references over all loops.
 */
#include "tests/host/host_services.h"

#include "pluginterfaces/vst/ivstmessage.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace vemlor::testhost {

using namespace Steinberg;

namespace {

// Answers FUnknown and each listed interface with this object.
template <typename First, typename... Rest, typename Self>
tresult answer(Self* self, const TUID iid, void** obj)
{
  // FUnknown is answered with the first listed interface's pointer. Other interfaces are tried in
  // list order, one template instance each, until none is left.
  if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, First::iid))
  {
    self->addRef();
    *obj = static_cast<First*>(self);
    return kResultOk;
  }
  if constexpr (sizeof...(Rest) > 0)
    return answer<Rest...>(self, iid, obj);
  *obj = nullptr;
  return kNoInterface;
}

} // namespace

// A test program defines it to fail the running test (tests/support).
extern "C" void vemlor_testhost_fault(const char* fault) __attribute__((weak));

void reportHostFault(const std::string& fault)
{
  // The symbol is weak, so it is null in programs that do not define it, and the message goes to
  // stderr.
  if (vemlor_testhost_fault != nullptr)
    vemlor_testhost_fault(fault.c_str());
  else
    std::fprintf(stderr, "test host: %s\n", fault.c_str());
}

std::map<int, std::string> openDescriptors()
{
  std::map<int, std::string> open;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr)
    return open;
  while (const dirent* entry = readdir(dir))
  {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    // Skips ".", ".." and other non-numeric names, and the descriptor opendir itself holds.
    if (end == entry->d_name || *end != 0 || fd == dirfd(dir))
      continue;
    char target[512];
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t n = readlink(link.c_str(), target, sizeof(target) - 1);
    // readlink does not terminate its output, so its returned length bounds the string; a failed
    // read shows as "?".
    open[static_cast<int>(fd)] = n > 0 ? std::string(target, static_cast<size_t>(n)) : "?";
  }
  closedir(dir);
  return open;
}

std::string toUtf8(const char16* text, size_t max)
{
  std::string out;
  for (size_t i = 0; text != nullptr && i < max && text[i] != 0; ++i)
  {
    uint32 c = static_cast<uint16>(text[i]);
    // A high surrogate followed by a low one becomes one code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600, written below as four bytes. Any other unit is encoded on
    // its own.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < max && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint16>(text[++i]) - 0xDC00);
    if (c < 0x80)
    {
      out += static_cast<char>(c);
    }
    else if (c < 0x800)
    {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// ---- RunLoop

RunLoop::~RunLoop() { dropRegistrations(); }

// Counts first, then releases the reference each registration took, and returns how many there
// were.
int RunLoop::dropRegistrations()
{
  const int count = timerCount() + eventHandlerCount();
  for (auto& t : timers)
    t.handler->release();
  for (auto& h : handlers)
    h.handler->release();
  timers.clear();
  handlers.clear();
  return count;
}

// Unlike dropRegistrations, clears without releasing the references taken at registration.
int RunLoop::forgetRegistrations()
{
  const int count = timerCount() + eventHandlerCount();
  timers.clear();
  handlers.clear();
  return count;
}

tresult PLUGIN_API RunLoop::queryInterface(const TUID iid, void** obj)
{
  return answer<Linux::IRunLoop>(this, iid, obj);
}

// Changes are noted only while a descriptor callback runs under kWalksHandlersLive.
void RunLoop::noteChange(const char* what)
{
  if (habit == RunLoopHabit::kWalksHandlersLive && callingDescriptor)
    walkChanges.emplace_back(what);
}

tresult PLUGIN_API RunLoop::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
  if (handler == nullptr || fd < 0)
    return kInvalidArgument;
  noteChange("register watch");
  handler->addRef();
  // Device and inode let checkDescriptors tell when the number was closed and reused for another
  // file. A descriptor that already fails fstat is reported at once.
  struct stat named = {};
  const bool open = fstat(fd, &named) == 0;
  handlers.push_back({handler, fd, nextSerial++, named.st_dev, named.st_ino, false});
  if (!open)
    noteClosedDescriptor(handlers.back(), "registered closed");
  return kResultTrue;
}

void RunLoop::noteClosedDescriptor(Handler& h, const char* what)
{
  // closedSeen limits each watch to one report, however many pumps see it closed.
  if (h.closedSeen)
    return;
  h.closedSeen = true;
  closedWatches.push_back("a watch on descriptor " + std::to_string(h.fd) + ", " + what);
  reportHostFault("run loop: " + closedWatches.back());
}

void RunLoop::checkDescriptors()
{
  for (Handler& h : handlers)
  {
    struct stat named = {};
    if (fstat(h.fd, &named) != 0)
      noteClosedDescriptor(h, "which is closed");
    else if (named.st_dev != h.device || named.st_ino != h.inode)
      noteClosedDescriptor(h, "which was closed and now names another file");
  }
}

tresult PLUGIN_API RunLoop::unregisterEventHandler(Linux::IEventHandler* handler)
{
  noteChange("unregister watch");
  // Moves every entry for this handler, duplicates included, to the end while keeping the others
  // in order. Each moved entry gives back its own reference.
  auto gone = std::stable_partition(handlers.begin(), handlers.end(),
                                    [handler](const Handler& h) { return h.handler != handler; });
  if (gone == handlers.end())
    return kResultFalse;
  for (auto it = gone; it != handlers.end(); ++it)
    it->handler->release();
  handlers.erase(gone, handlers.end());
  return kResultTrue;
}

tresult PLUGIN_API RunLoop::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
  if (handler == nullptr || milliseconds == 0)
    return kInvalidArgument;
  noteChange("register timer");
  handler->addRef();
  timers.push_back({handler, milliseconds, 0, nextSerial++});
  return kResultTrue;
}

tresult PLUGIN_API RunLoop::unregisterTimer(Linux::ITimerHandler* handler)
{
  noteChange("unregister timer");
  auto gone =
    std::stable_partition(timers.begin(), timers.end(), [handler](const Timer& t) { return t.handler != handler; });
  if (gone == timers.end())
    return kResultFalse;
  for (auto it = gone; it != timers.end(); ++it)
    it->handler->release();
  timers.erase(gone, timers.end());
  return kResultTrue;
}

std::vector<int> RunLoop::descriptors() const
{
  std::vector<int> fds;
  for (const Handler& h : handlers)
    fds.push_back(h.fd);
  return fds;
}

int RunLoop::pump(uint64 elapsedMs)
{
  // A host polls its descriptors before it calls the timers that are due.
  checkDescriptors();
  int calls = 0;
  // Callbacks may change the lists: work from a snapshot, holding a reference to each handler, and
  // skip any entry unregistered by an earlier callback of this pump (unless the habit is not to).
  std::vector<Timer> dueTimers;
  for (auto& t : timers)
  {
    // Time builds up even with callsTimers off, but only a due timer resets. With a 100 ms
    // interval, pump(60) twice reaches 120 and fires once, restarting at 0, so the extra 20 ms are
    // dropped.
    t.elapsedMs += elapsedMs;
    if (callsTimers && t.elapsedMs >= t.intervalMs)
    {
      t.elapsedMs = 0;
      dueTimers.push_back(t);
    }
  }
  const bool walksLive = habit == RunLoopHabit::kWalksHandlersLive;
  // The snapshot's references keep a handler alive if an earlier callback unregisters it. Under
  // kWalksHandlersLive none are taken, and removed timers are still called.
  if (!walksLive)
    for (auto& t : dueTimers)
      t.handler->addRef();
  for (auto& t : dueTimers)
  {
    // Serials, not pointers, identify a registration, so a handler unregistered and registered
    // again does not match its old snapshot entry.
    bool live = std::any_of(timers.begin(), timers.end(), [&](const Timer& x) { return x.serial == t.serial; });
    if (live || walksLive)
    {
      t.handler->onTimer();
      ++calls;
    }
    if (!walksLive)
      t.handler->release();
  }

  std::vector<pollfd> fds;
  // Either every handler is polled or none, so fds[i] always belongs to handlers[i] below.
  for (auto& h : handlers)
    if (servesDescriptors)
      fds.push_back({h.fd, POLLIN, 0});
  if (!fds.empty() && poll(fds.data(), fds.size(), 0) > 0)
  {
    std::vector<std::pair<Handler, short>> ready;
    for (size_t i = 0; i < fds.size(); ++i)
    {
      if (fds[i].revents & POLLNVAL)
        noteClosedDescriptor(handlers[i], "which is closed");
      else if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
        ready.push_back({handlers[i], fds[i].revents});
    }
    for (auto& entry : ready)
      entry.first.handler->addRef();
    for (auto& entry : ready)
    {
      const Handler& h = entry.first;
      const auto isThis = [&h](const Handler& x) { return x.serial == h.serial; };
      if (std::any_of(handlers.begin(), handlers.end(), isThis))
      {
        // exchange restores the earlier flag afterwards, so a nested pump inside a callback leaves
        // it as the outer call set it.
        const bool outer = std::exchange(callingDescriptor, true);
        h.handler->onFDIsSet(h.fd);
        callingDescriptor = outer;
        ++calls;
        const auto still = std::find_if(handlers.begin(), handlers.end(), isThis);
        // Under kDropsHungUpWatches, a hang-up ends a still-registered watch after its call,
        // releasing the registration's reference; the snapshot's reference is released below.
        if (habit == RunLoopHabit::kDropsHungUpWatches && (entry.second & POLLHUP) != 0 && still != handlers.end())
        {
          still->handler->release();
          handlers.erase(still);
        }
      }
      h.handler->release();
    }
  }
  return calls;
}

// ---- ComponentHandler

ComponentHandler::ComponentHandler(std::thread::id mainThread)
  : mainThread(mainThread)
{
  // Recording must not allocate in the common case: a call from the audio thread is a fault to
  // report, not an allocation to blame on the plug-in.
  recorded.reserve(4096);
}

tresult PLUGIN_API ComponentHandler::queryInterface(const TUID iid, void** obj)
{
  return answer<Vst::IComponentHandler, Vst::IComponentHandler2>(this, iid, obj);
}

tresult ComponentHandler::record(HandlerCall call)
{
  // Each call is stamped with whether it came on the main thread, so tests can find calls from
  // other threads.
  call.onMainThread = std::this_thread::get_id() == mainThread;
  recorded.push_back(call);
  actOnView(call.kind);
  return kResultOk;
}

bool ComponentHandler::actOnView(HandlerCall::Kind kind)
{
  // Acts only for a listed kind, on the main thread, with a view shower set. changingView stops
  // closeView or reopenView from starting a second change through this handler.
  const bool acts = viewHabit != ViewHabit::kKeepsView && viewShower && std::this_thread::get_id() == mainThread &&
                    !changingView &&
                    std::find(viewHabitCalls.begin(), viewHabitCalls.end(), kind) != viewHabitCalls.end();
  if (!acts)
    return false;
  changingView = true;
  ++viewActs;
  viewShower->closeView();
  if (viewHabit == ViewHabit::kClosesAndReopensView)
    viewShower->reopenView();
  changingView = false;
  return true;
}

tresult PLUGIN_API ComponentHandler::beginEdit(Vst::ParamID id) { return record({HandlerCall::Kind::BeginEdit, id}); }

tresult PLUGIN_API ComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue value)
{
  const tresult result = record({HandlerCall::Kind::PerformEdit, id, value});
  // performing keeps an edit made inside whilePerformingEdit from running it again, though that
  // edit is still recorded.
  if (whilePerformingEdit && !performing)
  {
    performing = true;
    whilePerformingEdit(id, value);
    performing = false;
  }
  return result;
}

tresult PLUGIN_API ComponentHandler::endEdit(Vst::ParamID id) { return record({HandlerCall::Kind::EndEdit, id}); }

tresult PLUGIN_API ComponentHandler::restartComponent(int32 flags)
{
  const bool mainThreadCall = std::this_thread::get_id() == mainThread;
  const bool underLock = processUnderLock.load(std::memory_order_acquire);
  // A call off the main thread while not under the lock, to a host that takes restarts there,
  // merges its flags into offMainFlags and returns without recording. Under the lock, the call
  // falls to the freeze below instead.
  if (!mainThreadCall && takesRestartsOffMainThread && !underLock)
  {
    offMainFlags.fetch_or(flags, std::memory_order_acq_rel);
    if ((flags & Vst::kLatencyChanged) && latencyFrom)
      heardLatency.store(latencyFrom->getLatencySamples(), std::memory_order_release);
    if (whileRestartingOffMainThread)
      whileRestartingOffMainThread(flags);
    return kResultOk;
  }
  // A main-thread call to a host holding its restart lock, or any call while processUnderLock is
  // set, only counts the freeze and its flags.
  if ((holdsRestartLock && mainThreadCall) || underLock)
  {
    frozen.fetch_add(1, std::memory_order_acq_rel);
    frozenFlags.fetch_or(flags, std::memory_order_acq_rel);
    if (freezeIsFault)
      reportHostFault("restartComponent(0x" + std::to_string(flags) +
                      ") waits on the lock the host holds across its restore: the host freezes");
    return kResultOk;
  }
  if ((flags & Vst::kLatencyChanged) && latencyFrom)
    heardLatency.store(latencyFrom->getLatencySamples(), std::memory_order_release);
  // reentered counts a restart from inside whileRestarting, which is recorded but does not run the
  // callback again.
  if (restarting)
    ++reentered;
  foreignFlags |= flags & ~kSdkRestartFlags;
  const tresult result = record({HandlerCall::Kind::RestartComponent, 0, 0, flags});
  if (whileRestarting && !restarting)
  {
    restarting = true;
    whileRestarting(flags);
    restarting = false;
  }
  return result;
}

tresult PLUGIN_API ComponentHandler::setDirty(TBool state)
{
  return record({HandlerCall::Kind::SetDirty, 0, 0, state ? 1 : 0});
}

tresult PLUGIN_API ComponentHandler::requestOpenEditor(FIDString /*name*/)
{
  return record({HandlerCall::Kind::RequestOpenEditor});
}

tresult PLUGIN_API ComponentHandler::startGroupEdit() { return record({HandlerCall::Kind::StartGroupEdit}); }

tresult PLUGIN_API ComponentHandler::finishGroupEdit() { return record({HandlerCall::Kind::FinishGroupEdit}); }

// ---- PlugFrame

tresult PLUGIN_API PlugFrame::queryInterface(const TUID iid, void** obj)
{
  if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
    return runLoop.queryInterface(iid, obj);
  return answer<IPlugFrame>(this, iid, obj);
}

tresult PLUGIN_API PlugFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
  if (view == nullptr || newSize == nullptr)
    return kInvalidArgument;
  // Stored first, so the request is kept even when the host then drops the view and answers
  // kResultFalse.
  requests.push_back(*newSize);
  // A host that closes the window instead (and perhaps opens another) no longer has this view.
  if (handler.actOnView(HandlerCall::Kind::ResizeView))
    return kResultFalse;
  // As a host window would: take the size and tell the view.
  return view->onSize(newSize);
}

// ---- HostApplication

tresult PLUGIN_API HostApplication::queryInterface(const TUID iid, void** obj)
{
  // The host context offers the run loop only with offerRunLoop set, while PlugFrame always offers
  // it.
  if (offerRunLoop && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
    return runLoop.queryInterface(iid, obj);
  return answer<Vst::IHostApplication>(this, iid, obj);
}

tresult PLUGIN_API HostApplication::getName(Vst::String128 name)
{
  size_t i = 0;
  // At most 127 units leave room for the terminating zero in the 128-unit String128; each byte of
  // name becomes one unit.
  for (; i < this->name.size() && i < 127; ++i)
    name[i] = static_cast<char16>(this->name[i]);
  name[i] = 0;
  return kResultOk;
}

tresult PLUGIN_API HostApplication::createInstance(TUID cid, TUID iid, void** obj)
{
  if (obj == nullptr)
    return kInvalidArgument;
  *obj = nullptr;
  // Only IMessage and IAttributeList are made, each only when class and interface id match it;
  // anything else leaves *obj null.
  if (FUnknownPrivate::iidEqual(cid, Vst::IMessage::iid) && FUnknownPrivate::iidEqual(iid, Vst::IMessage::iid))
  {
    *obj = static_cast<Vst::IMessage*>(new Vst::HostMessage);
    return kResultTrue;
  }
  if (FUnknownPrivate::iidEqual(cid, Vst::IAttributeList::iid) &&
      FUnknownPrivate::iidEqual(iid, Vst::IAttributeList::iid))
  {
    *obj = static_cast<Vst::IAttributeList*>(new Vst::HostAttributeList);
    return kResultTrue;
  }
  return kResultFalse;
}

// ---- Host

Host::Host(bool offerRunLoopOnContext, const std::string& name)
  : mainThreadId(std::this_thread::get_id())
  , componentHandler(mainThreadId)
  , plugFrame(loop, componentHandler)
  , hostApplication(loop, offerRunLoopOnContext, name)
{
  // The Ardour and Mixbus names both make a freeze a fault and take restarts off the main thread.
  const bool ardour = name == HostApplication::kArdour || name == HostApplication::kMixbus;
  componentHandler.freezeIsFault = ardour;
  componentHandler.takesRestartsOffMainThread = ardour;
}

PlugFrame& Host::frameForView()
{
  if (!loopPerView)
    return plugFrame;
  // Each ViewLoop is held by pointer, so its loop and frame keep their addresses as the vector
  // grows. The new loop copies the main loop's habits as they are now.
  viewLoops.push_back(std::make_unique<ViewLoop>(componentHandler));
  RunLoop& own = viewLoops.back()->loop;
  own.habit = loop.habit;
  own.callsTimers = loop.callsTimers;
  own.servesDescriptors = loop.servesDescriptors;
  return viewLoops.back()->frame;
}

std::vector<RunLoop*> Host::loops()
{
  std::vector<RunLoop*> all{&loop};
  for (const auto& v : viewLoops)
    all.push_back(&v->loop);
  return all;
}

int Host::pump(uint64 elapsedMs)
{
  int calls = loop.pump(elapsedMs);
  // By index: a callback may open a view, and with it a loop.
  for (size_t i = 0; i < viewLoops.size(); ++i)
    calls += viewLoops[i]->loop.pump(elapsedMs);
  return calls;
}

std::vector<int> Host::descriptors() const
{
  std::vector<int> fds = loop.descriptors();
  for (const auto& v : viewLoops)
    for (int fd : v->loop.descriptors())
      fds.push_back(fd);
  return fds;
}

int Host::registrationCount() const
{
  int count = loop.timerCount() + loop.eventHandlerCount();
  for (const auto& v : viewLoops)
    count += v->loop.timerCount() + v->loop.eventHandlerCount();
  return count;
}

int Host::forgetRegistrations()
{
  int count = loop.forgetRegistrations();
  for (const auto& v : viewLoops)
    count += v->loop.forgetRegistrations();
  return count;
}

std::vector<std::string> Host::heldReferences() const
{
  std::vector<std::string> held;
  // A count above one is taken to mean something besides the host still holds the object. Leftover
  // timers, watches and closed-descriptor watches count too, with "a view's " prefixed for
  // per-view loops.
  if (hostApplication.referenceCount() > 1)
    held.push_back("host application");
  if (componentHandler.referenceCount() > 1)
    held.push_back("component handler");
  const auto holdsOf = [&held](const PlugFrame& frame, const RunLoop& runLoop, const std::string& whose) {
    if (frame.referenceCount() > 1)
      held.push_back(whose + "plug frame");
    if (runLoop.referenceCount() > 1)
      held.push_back(whose + "run loop");
    if (runLoop.timerCount() > 0)
      held.push_back(whose + "run loop timer");
    if (runLoop.eventHandlerCount() > 0)
      held.push_back(whose + "run loop event handler");
    if (!runLoop.closedDescriptorWatches().empty())
      held.push_back(whose + "run loop watch on a closed descriptor");
  };
  holdsOf(plugFrame, loop, "");
  for (const auto& v : viewLoops)
    holdsOf(v->frame, v->loop, "a view's ");
  return held;
}

} // namespace vemlor::testhost

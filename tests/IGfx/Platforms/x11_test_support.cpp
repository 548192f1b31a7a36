/*
 * Helpers for the X11 platform tests. An Xlib error handler counts errors into file-scope state
 * and the HostErrorHandler object reads it. RecordingListener turns each window callback into a
 * text line that tests compare whole. TurnUntil drives a run loop in bounded turns and sleeps on
 * file descriptors in between. Process helpers spawn tools with posix_spawn and interpret exit
 * statuses. DragSource plays the source side of an XDND exchange on its own connection, and each
 * serve() call drains the replies queued so far.
 */
#include "tests/IGfx/Platforms/x11_test_support.h"
#include "tests/support/address_sanitizer.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

extern char** environ;

namespace vemlor::x11test {

namespace {

#if VEMLOR_ASAN()
// Mesa unloads its driver when the last connection using GL closes, and whatever the driver still
// held then shows up as leaks from an unknown module. Keeping the software driver resident leaves
// that memory reachable, so LeakSanitizer reports only what we lose across open and close.
[[maybe_unused]] const bool kDriverResident = [] {
  return dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE) != nullptr;
}();
#endif

} // namespace

namespace {

// Shared by CountHostError and every HostErrorHandler, so the counts are process-wide and only the
// newest handler object's reset applies.
int sHostErrors = 0;
std::string sFirstHostError;

int CountHostError(Display* display, XErrorEvent* event)
{
  // Every error is counted, but only the first is turned into text, so later errors cannot
  // overwrite it.
  if (sHostErrors++ == 0)
  {
    char text[128] = {};
    // XGetErrorText cuts the message to fit the 128-byte buffer.
    XGetErrorText(display, event->error_code, text, sizeof(text));
    // The request is given as major.minor opcode.
    sFirstHostError = fmt::format("{}, request {}.{}", text, event->request_code, event->minor_code);
  }
  // Returning lets the process go on where Xlib's default handler would exit it.
  return 0;
}

} // namespace

// XSetErrorHandler returns the handler it replaces, which the destructor puts back.
HostErrorHandler::HostErrorHandler()
  : mBefore(XSetErrorHandler(&CountHostError))
{
  // The reset comes after installation, so any error counted by an earlier instance is cleared.
  sHostErrors = 0;
  sFirstHostError.clear();
}

HostErrorHandler::~HostErrorHandler() { XSetErrorHandler(mBefore); }

int HostErrorHandler::errors() const { return sHostErrors; }

const std::string& HostErrorHandler::first() const { return sFirstHostError; }

// Checking means setting the handler, so CountHostError is installed after this call whatever the
// result.
bool HostErrorHandler::installed() const { return XSetErrorHandler(&CountHostError) == &CountHostError; }

Display* OpenDisplay()
{
  Display* d = nullptr;
  // Up to three attempts with no pause between them; null only when all three fail.
  for (int attempt = 0; attempt < 3 && d == nullptr; ++attempt)
    d = XOpenDisplay(nullptr);
  return d;
}

bool HasDisplay()
{
  // Computed once per process, so a later change to DISPLAY or to the server is not seen.
  static const bool has = [] {
    const char* name = std::getenv("DISPLAY");
    // An unset or empty DISPLAY counts as no display, and no connection is tried.
    if (name == nullptr || *name == '\0')
      return false;
    Display* d = OpenDisplay();
    if (d == nullptr)
      return false;
    XCloseDisplay(d);
    return true;
  }();
  return has;
}

namespace {

// Appends the letter of each set flag in the fixed order L R S C A, so L and C set give "LC".
std::string Buttons(const plugkit::gfx::PlatformMouse& m)
{
  std::string s = m.ms.L ? "L" : "";
  s += m.ms.R ? "R" : "";
  s += m.ms.S ? "S" : "";
  s += m.ms.C ? "C" : "";
  s += m.ms.A ? "A" : "";
  return s;
}

// {:g} drops trailing zeros, so 10.0, 20.5 with L gives "10,20.5 L"; with no flags the line ends
// in a space.
std::string At(const plugkit::gfx::PlatformMouse& m) { return fmt::format("{:g},{:g} {}", m.x, m.y, Buttons(m)); }

} // namespace

void RecordingListener::OnMouseDown(const plugkit::gfx::PlatformMouse& m)
{
  // Down takes the capture, as a pressed control would, so MouseIsCaptured reports true until up
  // or a capture loss.
  captured = true;
  events.push_back("down " + At(m));
}

void RecordingListener::OnMouseUp(const plugkit::gfx::PlatformMouse& m)
{
  captured = false;
  events.push_back("up " + At(m));
}

void RecordingListener::OnMouseCaptureLost()
{
  captured = false;
  events.push_back("lost");
}

void RecordingListener::OnMouseDrag(const plugkit::gfx::PlatformMouse& m)
{
  // The line holds only "drag"; the positions are kept in drags.
  drags.push_back(m);
  events.push_back("drag");
}

void RecordingListener::OnMouseDblClick(const plugkit::gfx::PlatformMouse& m)
{
  // A double-click also starts a capture, which the following up releases.
  captured = true;
  events.push_back("dblclick " + At(m));
}

void RecordingListener::OnMouseOver(const plugkit::gfx::PlatformMouse& m) { events.push_back("over " + At(m)); }

void RecordingListener::OnMouseOut() { events.push_back("out"); }

void RecordingListener::OnMouseWheel(const plugkit::gfx::PlatformMouse& m, float delta)
{
  // {:+g} always shows the sign, so a delta of 1 reads "wheel +1 ..." and -1 reads "wheel -1 ...".
  events.push_back(fmt::format("wheel {:+g} {}", delta, At(m)));
}

bool RecordingListener::OnKeyDown(float, float, const plugkit::IKeyPress& key)
{
  keys.push_back(key);
  events.push_back("keydown");
  // Returning true reports the key as handled.
  return true;
}

bool RecordingListener::OnKeyUp(float, float, const plugkit::IKeyPress&)
{
  events.push_back("keyup");
  return true;
}

void RecordingListener::OnDrop(const std::string& path, float x, float y)
{
  // A single drop is stored as a one-path list, so drops has one entry per call of either kind.
  drops.push_back({path});
  dropCalls.push_back(fmt::format("drop {:g},{:g}", x, y));
}

void RecordingListener::OnDropMultiple(const std::vector<std::string>& paths, float x, float y)
{
  drops.push_back(paths);
  dropCalls.push_back(fmt::format("multiple {:g},{:g}", x, y));
}

void RecordingListener::OnFrameTimer()
{
  ++frames;
  // onFrame is optional and runs after the frame has been counted.
  if (onFrame)
    onFrame();
}

std::vector<std::string> RecordingListener::withoutHover() const
{
  std::vector<std::string> out;
  for (const std::string& e : events)
    if (e.rfind("over", 0) != 0 && e != "drag")
      out.push_back(e);
  return out;
}

namespace {

// The order is turn, then check, then deadline, so done() is checked at least once even with a
// zero deadline. poll's result is ignored: a ready descriptor only shortens the 10 ms wait, and
// with no valid descriptor poll just sleeps.
bool TurnUntil(const std::function<void()>& turn, const std::function<bool()>& done, std::initializer_list<int> fds,
               int deadlineMs)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
  for (;;)
  {
    turn();
    if (done())
      return true;
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::vector<pollfd> waits;
    for (int fd : fds)
      if (fd >= 0)
        waits.push_back({fd, POLLIN, 0});
    poll(waits.data(), waits.size(), 10);
  }
}

} // namespace

bool PumpUntil(vemlor::testhost::RunLoop& loop, const std::function<bool()>& done, std::initializer_list<int> fds,
               int deadlineMs)
{
  return TurnUntil([&loop] { loop.pump(16); }, done, fds, deadlineMs);
}

bool PumpUntil(vemlor::testhost::Host& host, const std::function<bool()>& done, std::initializer_list<int> fds,
               int deadlineMs)
{
  return TurnUntil([&host] { host.pump(16); }, done, fds, deadlineMs);
}

pid_t StartTool(const std::vector<std::string>& argv)
{
  std::vector<char*> args;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Helpers talk on their own; the test reads only their status.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  // Only the child's stdout and stderr go to /dev/null; the child reads no pipe back to the test.
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // posix_spawnp searches PATH for args[0], and the child inherits this environment.
  const int spawned = posix_spawnp(&pid, args[0], &quiet, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  return spawned == 0 ? pid : -1;
}

int RunTool(const std::vector<std::string>& argv)
{
  const pid_t pid = StartTool(argv);
  if (pid < 0)
    return 127;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid)
    return 127;
  // A child ended by a signal gives 128.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

int RunXdotool(const std::vector<std::string>& args, unsigned long window)
{
  std::vector<std::string> argv{"xdotool"};
  for (const std::string& a : args)
    argv.push_back(a == "%w" ? std::to_string(window) : a);
  // xdotool does nothing when it cannot connect, and exits with 1.
  int status = 0;
  // At most three runs, repeating only while the status is 1; any other status returns at once.
  for (int attempt = 0; attempt < 3 && (status = RunTool(argv)) == 1; ++attempt)
  {}
  return status;
}

std::string MakeTempDir(const std::string& name)
{
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              fmt::format("vemlor-x11-{}-{}-{}", getpid(), info ? info->name() : "x", name);
  // Clears leftovers from a run with the same pid and test; these filesystem calls throw on
  // failure.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

bool WriteWhenRead(const std::string& fifo, const std::string& line,
                   const std::function<bool(const std::function<bool()>&)>& pumpUntil)
{
  int fd = -1;
  // Opening for writing without blocking fails with ENXIO while no reader has the FIFO open.
  pumpUntil([&] { return (fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) >= 0 || errno != ENXIO; });
  if (fd < 0)
    return false;
  const std::string text = line + "\n";
  // One write call; a short write counts as failure, and with O_NONBLOCK a full pipe fails instead
  // of blocking.
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return written;
}

void WriteProgram(const std::string& path, const std::string& body)
{
  {
    // The inner scope closes the stream, so the script is complete before its mode changes.
    std::ofstream out(path, std::ios::trunc);
    out << "#!/bin/sh\n" << body << "\n";
  }
  // Replaces the mode with owner read, write and execute, with no access for others.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

int ReadPid(const std::string& file)
{
  std::ifstream in(file);
  std::string text;
  std::getline(in, text);
  // eof is set when getline found no newline, so "1234\n" gives 1234 and "12", an empty file or a
  // line still being written gives 0.
  return in.eof() ? 0 : std::atoi(text.c_str());
}

bool Reaped(int pid)
{
  // errno is cleared so an earlier ECHILD cannot pass for this one. A call that finds the child
  // ended reaps it and still returns false; the next call returns true.
  errno = 0;
  return waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

DragSource::DragSource(::Window target)
  : target(target)
{
  d = OpenDisplay();
  // A 10x10 unmapped window serves only as the XDND source id and selection owner.
  window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
  selection = XInternAtom(d, "XdndSelection", False);
  uriList = XInternAtom(d, "text/uri-list", False);
  XSetSelectionOwner(d, selection, window, CurrentTime);
  // The sync makes the ownership take effect before any message names this window.
  XSync(d, False);
}

DragSource::~DragSource()
{
  XDestroyWindow(d, window);
  XCloseDisplay(d);
}

void DragSource::send(const char* type, long l1, long l2, long l3, long l4)
{
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = target;
  e.xclient.message_type = atom(type);
  e.xclient.format = 32;
  // XDND puts the source window in the first word of every message.
  e.xclient.data.l[0] = static_cast<long>(window);
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(d, target, False, NoEventMask, &e);
  // Flushed at once, because the test may not call serve() before waiting on the target.
  XFlush(d);
}

void DragSource::enter(const std::vector<Atom>& types)
{
  // The high byte carries the XDND protocol version, 5.
  long flags = 5L << 24;
  if (types.size() > 3)
  {
    XChangeProperty(d, window, atom("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(types.data()), static_cast<int>(types.size()));
    // Bit 0 tells the target to read the types from XdndTypeList instead of the message.
    flags |= 1;
  }
  // Inline slots are filled only for three or fewer types; otherwise all are zero.
  auto at = [&](size_t i) { return i < types.size() && types.size() <= 3 ? static_cast<long>(types[i]) : 0L; };
  send("XdndEnter", flags, at(0), at(1), at(2));
}

void DragSource::position(int rootX, int rootY)
{
  // Root coordinates are packed x high, y low: (100, 50) gives 100 << 16 | 50 = 6553650.
  send("XdndPosition", 0, (rootX << 16) | rootY, CurrentTime, atom("XdndActionCopy"));
}

void DragSource::drop() { send("XdndDrop", 0, CurrentTime, 0, 0); }

void DragSource::serve()
{
  // Handles only events already queued, without blocking, so a test calls it again on each turn of
  // its wait.
  while (XPending(d) > 0)
  {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == SelectionRequest)
    {
      const XSelectionRequestEvent& r = e.xselectionrequest;
      XSelectionEvent answer{};
      answer.type = SelectionNotify;
      answer.requestor = r.requestor;
      answer.selection = r.selection;
      answer.target = r.target;
      answer.time = r.time;
      // Property None refuses the request; only text/uri-list is answered with data.
      answer.property = None;
      if (r.target == uriList)
      {
        // The data goes as 8-bit text into the property the requestor named, before the notice
        // that it is there.
        XChangeProperty(d, r.requestor, r.property, uriList, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
        answer.property = r.property;
      }
      XSendEvent(d, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&answer));
      XFlush(d);
    }
    else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus"))
    {
      // Bit 0 of the second word says whether the target accepts; the fifth word holds its action.
      statuses.push_back({(e.xclient.data.l[1] & 1) != 0, static_cast<Atom>(e.xclient.data.l[4])});
    }
    else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished"))
    {
      finished = true;
      finishedAccepted = (e.xclient.data.l[1] & 1) != 0;
    }
  }
}

} // namespace vemlor::x11test

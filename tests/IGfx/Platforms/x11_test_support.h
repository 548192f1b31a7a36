// Shared pieces of the X11 platform tests: the display check, a listener that records what the
// window delivers, a bounded pump of the test host's run loop and running helper programs.
#pragma once

// GoogleTest first: X11 headers define macros (None, Bool, Status) that clash with its names.
#include <gtest/gtest.h>

#include "IGfx/Platforms/X11/X11EditorWindow.h"
#include "tests/host/host_services.h"

#include <sys/types.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace vemlor::x11test {

// Whether an X server answers on $DISPLAY.
bool HasDisplay();

// A connection of the test's own to $DISPLAY, or null. A server busy with parallel tests now and then
// refuses a connection that the next attempt gets, so it tries three times.
Display* OpenDisplay();

// The host's own Xlib error handler, installed for the process while it lives, as a host installs one:
// it counts what reaches it (where a host with Xlib's default handler would exit) and names the first.
// The handler it replaced comes back at its end.
class HostErrorHandler
{
public:
  HostErrorHandler();
  ~HostErrorHandler();
  HostErrorHandler(const HostErrorHandler&) = delete;
  HostErrorHandler& operator=(const HostErrorHandler&) = delete;

  int errors() const;
  // The first error that reached it, as "BadWindow ..., request 4.0"; empty while none did.
  const std::string& first() const;
  // Whether the process's handler is still this one: no code replaced it without putting it back.
  bool installed() const;

private:
  XErrorHandler mBefore;
};

#define REQUIRE_X_DISPLAY()                                                                                            \
  do                                                                                                                   \
  {                                                                                                                    \
    if (!::vemlor::x11test::HasDisplay())                                                                              \
      GTEST_SKIP() << "no X display (run under xvfb-run)";                                                             \
  } while (0)

// Records each delivered event as a line such as "down 10,20 L" or "drag 5,0 +5,+0 L".
class RecordingListener : public plugkit::gfx::IX11WindowListener
{
public:
  std::vector<std::string> events;
  std::vector<std::vector<std::string>> drops; // paths of each drop call
  std::vector<std::string> dropCalls;          // "drop" or "multiple", with the position
  std::vector<plugkit::gfx::PlatformMouse> drags;
  std::vector<plugkit::IKeyPress> keys;
  int frames = 0;
  int exposes = 0;
  int lost = 0;
  bool captured = false; // as a control holds the capture from mouse-down to mouse-up
  std::function<void()> onFrame;

  void OnMouseDown(const plugkit::gfx::PlatformMouse& m) override;
  void OnMouseUp(const plugkit::gfx::PlatformMouse& m) override;
  void OnMouseDrag(const plugkit::gfx::PlatformMouse& m) override;
  void OnMouseDblClick(const plugkit::gfx::PlatformMouse& m) override;
  void OnMouseOver(const plugkit::gfx::PlatformMouse& m) override;
  void OnMouseOut() override;
  void OnMouseWheel(const plugkit::gfx::PlatformMouse& m, float delta) override;
  bool OnKeyDown(float x, float y, const plugkit::IKeyPress& key) override;
  bool OnKeyUp(float x, float y, const plugkit::IKeyPress& key) override;
  void OnDrop(const std::string& path, float x, float y) override;
  void OnDropMultiple(const std::vector<std::string>& paths, float x, float y) override;
  bool MouseIsCaptured() const override { return captured; }
  void OnMouseCaptureLost() override;
  void OnFrameTimer() override;
  void OnExpose() override { ++exposes; }
  void OnWindowLost() override { ++lost; }

  // The recorded lines without hover moves, which depend on how the server coalesces motion.
  std::vector<std::string> withoutHover() const;
};

// A drag source on its own connection: it offers types, moves over a window, drops and serves the
// data, recording the target's status and finish messages.
class DragSource
{
public:
  explicit DragSource(::Window target);
  ~DragSource();
  DragSource(const DragSource&) = delete;
  DragSource& operator=(const DragSource&) = delete;

  int fd() const { return ConnectionNumber(d); }
  Atom atom(const char* name) { return XInternAtom(d, name, False); }

  void send(const char* type, long l1, long l2, long l3, long l4);
  // Enter with the types inline (up to three) or through XdndTypeList.
  void enter(const std::vector<Atom>& types);
  void position(int rootX, int rootY);
  void drop();
  // Answers selection requests and records status and finish messages.
  void serve();

  struct StatusMessage
  {
    bool accepted;
    Atom action;
  };
  std::string data;
  std::vector<StatusMessage> statuses;
  bool finished = false;
  bool finishedAccepted = false;
  Display* d = nullptr;
  ::Window window = 0;

private:
  ::Window target;
  Atom selection = 0;
  Atom uriList = 0;
};

// How long a wait for what a test set going (a window shown, the server's or a helper's answer) may take:
// a backstop for a test whose event never comes, not a budget for a slow machine. A server starved by a
// loaded machine answers seconds late, never minutes; the bound stays under CTest's per-test timeout, so
// a wait that fails still names its line.
inline constexpr int kPatienceMs = 120000;

// Pumps the host's run loop, 16 ms of its clock per turn, until done() holds or deadlineMs of real
// time pass; between turns it waits (bounded) for one of fds to become readable.
bool PumpUntil(vemlor::testhost::RunLoop& loop, const std::function<bool()>& done, std::initializer_list<int> fds,
               int deadlineMs = kPatienceMs);
// The same with every loop of the host turning.
bool PumpUntil(vemlor::testhost::Host& host, const std::function<bool()>& done, std::initializer_list<int> fds,
               int deadlineMs = kPatienceMs);

// Runs a helper program to its end and returns its exit status (127 when it could not start).
int RunTool(const std::vector<std::string>& argv);
// Starts a helper program without waiting for it, its output discarded; its process id, or -1.
pid_t StartTool(const std::vector<std::string>& argv);

// Runs xdotool with args, window's id in place of each "%w"; retried while it cannot connect (a
// busy server may refuse it for a moment). Returns its exit status.
int RunXdotool(const std::vector<std::string>& args, unsigned long window);

// Writes line and a newline into the FIFO at fifo once a reader (a fake chooser waiting for its answer)
// has opened it, pumping with pumpUntil until one has. False when none did or the write fell short.
bool WriteWhenRead(const std::string& fifo, const std::string& line,
                   const std::function<bool(const std::function<bool()>&)>& pumpUntil);

// A fresh empty directory under the test temporary folder.
std::string MakeTempDir(const std::string& name);

// Writes an executable shell script at path: "#!/bin/sh" and then body.
void WriteProgram(const std::string& path, const std::string& body);
// The process id a program wrote as the whole first line of file; 0 until the line is complete.
int ReadPid(const std::string& file);
// True once pid has been reaped: no child of this process, running or ended, has that id.
bool Reaped(int pid);

} // namespace vemlor::x11test

// The X11 side of opening an editor and of an idle editor's frame tick. Needs an X display
// (xvfb-run -a build/bench/editor_window_bench).
#include "IGfx/Platforms/X11/X11EditorWindow.h"
#include "tests/host/host_services.h"
#include "tests/host/host_window.h"
#include "tests/IGfx/Platforms/helpers/xsettings_wire.h"

#include <sys/resource.h>

#include <string>

#include <benchmark/benchmark.h>

namespace {

using plugkit::gfx::PlatformMouse;
using plugkit::gfx::X11EditorWindow;

// A graphics context with nothing dirty: the frame tick finds no work.
class IdleListener final : public plugkit::gfx::IX11WindowListener
{
public:
  void OnMouseDown(const PlatformMouse&) override {}
  void OnMouseUp(const PlatformMouse&) override {}
  void OnMouseDrag(const PlatformMouse&) override {}
  void OnMouseDblClick(const PlatformMouse&) override {}
  void OnMouseOver(const PlatformMouse&) override {}
  void OnMouseOut() override {}
  void OnMouseWheel(const PlatformMouse&, float) override {}
  bool OnKeyDown(float, float, const plugkit::IKeyPress&) override { return false; }
  bool OnKeyUp(float, float, const plugkit::IKeyPress&) override { return false; }
  void OnDrop(const std::string&, float, float) override {}
  void OnDropMultiple(const std::vector<std::string>&, float, float) override {}
  bool MouseIsCaptured() const override { return false; }
  void OnFrameTimer() override {}
  void OnExpose() override {}
  void OnWindowLost() override {}
};

// Child window, X connection, GL 3.2 core context and run-loop registrations, then closing them.
void BM_OpenAndCloseEditorWindow(benchmark::State& state)
{
  vemlor::testhost::Host host;
  vemlor::testhost::HostWindow parent(1000, 300);
  if (!parent.ok())
  {
    state.SkipWithError("no X display");
    return;
  }
  IdleListener listener;
  X11EditorWindow editor(listener);
  for (auto _ : state)
  {
    if (!editor.Open(parent.id(), 940, 200, &host.runLoop()))
    {
      state.SkipWithError("the window did not open");
      return;
    }
    editor.Close();
  }
}
BENCHMARK(BM_OpenAndCloseEditorWindow)->Unit(benchmark::kMillisecond);

// An idle editor open in a host window, or why it is not (skips the benchmark).
struct OpenIdleEditor
{
  explicit OpenIdleEditor(benchmark::State& state)
  {
    if (!parent.ok())
      state.SkipWithError("no X display");
    else if (!editor.Open(parent.id(), 940, 200, &host.runLoop()))
      state.SkipWithError("the window did not open");
  }

  vemlor::testhost::Host host;
  vemlor::testhost::HostWindow parent{1000, 300};
  IdleListener listener;
  X11EditorWindow editor{listener};
};

// One 16 ms tick of an open, idle editor: its CPU time × 62.5 per second is the editor's share of a
// core at rest (the graphics context's own dirty check comes on top).
void BM_IdleFrameTick(benchmark::State& state)
{
  OpenIdleEditor open(state);
  if (!open.editor.IsOpen())
    return;
  for (auto _ : state)
    open.host.pump(16);
}
BENCHMARK(BM_IdleFrameTick)->Unit(benchmark::kMicrosecond);

long MaxResidentKb()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Another client floods the root window with 10,000 settings-manager announcements, each naming a
// different window; the editor handles them all and looks at the selection in its next frame. Time
// per flood from the first send to the frame after the last is handled; the owner queries and the
// settings reads the reader made; the process's peak memory growth over all floods after the first.
void BM_ManagerAnnouncementFlood(benchmark::State& state)
{
  constexpr long kAnnouncements = 10000;
  OpenIdleEditor open(state);
  if (!open.editor.IsOpen())
    return;
  Display* flooder = XOpenDisplay(nullptr);
  const std::string name = "_XSETTINGS_S" + std::to_string(DefaultScreen(flooder));
  const Atom selection = XInternAtom(flooder, name.c_str(), False);
  const auto before = open.editor.Settings().GetCounts();
  long memoryAfterFirst = 0;
  int64_t floods = 0;
  for (auto _ : state)
  {
    for (long i = 0; i < kAnnouncements; ++i)
      xsettings_wire::AnnounceSettingsManager(flooder, selection, static_cast<::Window>(0x7000000 + i));
    XSync(flooder, False);
    // All of it is on the editor's connection once the server answers it.
    XSync(open.editor.Window().GetDisplay(), False);
    open.host.pump(16);
    open.host.pump(16);
    if (++floods == 1)
      memoryAfterFirst = MaxResidentKb();
  }
  const auto& after = open.editor.Settings().GetCounts();
  state.counters["announcements"] = benchmark::Counter(static_cast<double>(after.announcements - before.announcements),
                                                       benchmark::Counter::kAvgIterations);
  state.counters["owner_queries"] = benchmark::Counter(static_cast<double>(after.ownerQueries - before.ownerQueries),
                                                       benchmark::Counter::kAvgIterations);
  state.counters["reads"] = static_cast<double>(after.propertyReads - before.propertyReads);
  state.counters["peak_kb_growth"] = static_cast<double>(MaxResidentKb() - memoryAfterFirst);
  XCloseDisplay(flooder);
}
BENCHMARK(BM_ManagerAnnouncementFlood)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

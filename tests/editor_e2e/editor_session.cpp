/*
 * Hosts the built bundle's editor inside a test host window and turns what the tests need into
 * calls on the host, the view and the plug-in. open creates, frames and attaches the view, and
 * close detaches and releases it; the destructor calls close, so the view is gone before the
 * window and session members are destroyed. Each wait drives the host loop through turn and
 * waitForInput, bounded by real time. Captures and input use the first mapped child window, scaled
 * by its width over the editor's 940 pixels. Parameters, state chunks and preferences are read
 * fresh on each call.
 */
#include "tests/editor_e2e/editor_session.h"

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "tests/IGfx/Platforms/x11_test_support.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

namespace vemlor::e2e {

using namespace Steinberg;

EditorSession::EditorSession(bool offerRunLoopOnContext)
  : parent(1960, 1300)
  , session(VEMLOR_BUNDLE_PATH, offerRunLoopOnContext)
{}

EditorSession::~EditorSession() { close(); }

bool EditorSession::open(float screenScale)
{
  // Refuses a second open while a view exists, and any open when the host window or the session
  // failed to start.
  if (!*this || view)
    return false;
  view = session.controller().createView(Vst::ViewType::kEditor);
  if (!view || view->setFrame(&session.host.frameForView()) != kResultTrue)
    return false;
  if (screenScale != 1.f)
  {
    IPlugViewContentScaleSupport* scaling = nullptr;
    // The reference that queryInterface hands out is released on both the success and the failure
    // path of setContentScaleFactor.
    if (view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)) != kResultOk)
      return false;
    const bool ok = scaling->setContentScaleFactor(screenScale) == kResultOk;
    scaling->release();
    if (!ok)
      return false;
  }
  parent.listenForKeys();
  if (view->attached(parent.parent(), kPlatformTypeX11EmbedWindowID) != kResultOk)
    return false;
  // The editor counts as shown only once one of the host window's children is mapped.
  if (!pumpUntil([&] { return window() != 0; }))
    return false;
  settle();
  return true;
}

bool EditorSession::close()
{
  // With no view there is nothing to detach, so close succeeds and can be called twice.
  if (!view)
    return true;
  const bool removed = view->removed() == kResultOk;
  // The frame is cleared before the release, so the view holds no frame pointer once the host
  // gives it up.
  view->setFrame(nullptr);
  view->release();
  view = nullptr;
  return removed;
}

::Window EditorSession::window() const
{
  // window, width and height all take the first mapped child. With none they return 0, which makes
  // scale() 0 as well.
  for (const auto& child : parent.children())
    if (child.mapped)
      return child.id;
  return 0;
}

int EditorSession::width() const
{
  for (const auto& child : parent.children())
    if (child.mapped)
      return child.width;
  return 0;
}

int EditorSession::height() const
{
  for (const auto& child : parent.children())
    if (child.mapped)
      return child.height;
  return 0;
}

void EditorSession::turn()
{
  session.host.pump(16);
  // Keys typed over the editor reach the host's window; it passes them to the view as hosts do.
  if (parent.ok())
    parent.forwardKeys(view);
}

void EditorSession::waitForInput()
{
  std::vector<pollfd> waits;
  for (int fd : session.host.descriptors())
    waits.push_back({fd, POLLIN, 0});
  if (parent.ok())
    waits.push_back({ConnectionNumber(parent.display()), POLLIN, 0});
  // The result is ignored: this only bounds how long a turn idles, and the next turn reads
  // whatever arrived.
  poll(waits.data(), waits.size(), 10);
}

bool EditorSession::pumpUntil(const std::function<bool()>& done)
{
  // Counted in real time, not turns: a turn that finds nothing to read lasts 10 ms, so a turn budget is
  // a few seconds of a server that a loaded machine starves.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(x11test::kPatienceMs);
  for (;;)
  {
    turn();
    if (done())
      return true;
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    waitForInput();
  }
}

void EditorSession::settle(int turns)
{
  // Waits come only between turns: settle(8) runs 8 turns with 7 waits, so it idles for at most
  // about 70 ms.
  for (int k = 0; k < turns; ++k)
  {
    if (k > 0)
      waitForInput();
    turn();
  }
}

XdoDriver EditorSession::input()
{
  // Each input action settles 2 turns afterwards, so the editor sees the event before the test
  // goes on.
  return XdoDriver(window(), scale(), [this] { settle(2); });
}

ScreenCapture EditorSession::capture() const { return captureWindow(parent.display(), window(), scale()); }

ScreenCapture EditorSession::capture(float l, float t, float r, float b) const
{
  return captureWindow(parent.display(), window(), scale(), l, t, r, b);
}

ScreenCapture EditorSession::screenshot(const std::string& name)
{
  // Written once the editor holds still, since a help bubble fades on the real clock: two runs then
  // write the same picture. After twenty looks, whatever it shows.
  ScreenCapture shot = capture();
  // At most 20 looks of 8 turns each, 160 turns in all, before the last capture is written anyway.
  for (int look = 0; look < 20; ++look)
  {
    settle(8);
    ScreenCapture next = capture();
    const bool still = next.width == shot.width && next.height == shot.height && next.rgb == shot.rgb;
    shot = std::move(next);
    if (still)
      break;
  }
  EXPECT_TRUE(shot.writePng(name)) << name;
  return shot;
}

double EditorSession::normalized(int index)
{
  return session.controller().getParamNormalized(static_cast<Vst::ParamID>(index));
}

double EditorSession::plain(int index) { return plugin_it::paramTable().plain(index, normalized(index)); }

// A failed getState gives an empty vector, which chunk() reports as unparsable before returning a
// default Chunk.
std::vector<uint8_t> EditorSession::state() { return session.plugin->getState().value_or(std::vector<uint8_t>{}); }

Chunk EditorSession::chunk()
{
  const std::vector<uint8_t> bytes = state();
  const auto parsed = plugin_it::parseChunk(bytes);
  EXPECT_TRUE(parsed.has_value()) << "the plug-in's state does not parse as a chunk";
  return parsed ? parsed->chunk : Chunk{};
}

bool EditorSession::setState(const std::vector<uint8_t>& bytes) { return session.plugin->setState(bytes); }

bool EditorSession::restartProcessing()
{
  return session.plugin->startProcessing({plugin_it::kSampleRate, plugin_it::kBlockSize, Vst::kSample64});
}

Stereo EditorSession::render(const Stereo& input)
{
  EXPECT_TRUE(restartProcessing()) << session.plugin->lastError();
  return plugin_it::render(*session.plugin, input);
}

std::filesystem::path EditorSession::dataFolder()
{
  const char* home = std::getenv("XDG_DATA_HOME");
  // With XDG_DATA_HOME unset, the result is the relative path "Vemlor".
  return std::filesystem::path(home ? home : "") / "Vemlor";
}

std::optional<std::string> EditorSession::preference(const std::string& key)
{
  std::ifstream in(dataFolder() / "preferences.ini");
  std::string line;
  // Tests for a prefix, and the first matching line wins: the key "scale" and the line "scale=2"
  // give "2".
  while (std::getline(in, line))
    if (line.rfind(key + "=", 0) == 0)
      return line.substr(key.size() + 1);
  return std::nullopt;
}

Stereo renderState(const std::vector<uint8_t>& state, const Stereo& input)
{
  plugin_it::Instance other;
  EXPECT_TRUE(other) << other.session.error;
  // An instance that failed to start gives an empty Stereo.
  if (!other)
    return {};
  EXPECT_TRUE(other.setState(state));
  EXPECT_TRUE(other.restart()) << other.plugin().lastError();
  return plugin_it::render(other.plugin(), input);
}

const Stereo& testSignal()
{
  // Built once on the first call, so every comparison uses the same samples.
  static const Stereo signal = plugin_it::noiseSignal(0.5, 11);
  return signal;
}

} // namespace vemlor::e2e

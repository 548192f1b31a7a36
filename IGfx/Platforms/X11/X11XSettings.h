// The desktop's settings as its XSETTINGS manager publishes them: the double-click time, followed
// while the editor is open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <X11/Xlib.h>

#include "IGfx/Platforms/X11/ClickCounter.h"

namespace plugkit::gfx {

// The integer setting name in an XSETTINGS property's bytes; nullopt when it is not there, is not an
// integer, or the bytes stop being well formed before it. The bytes come from another program: no
// length or count in them is trusted.
std::optional<int32_t> FindXSettingsInteger(const unsigned char* data, size_t size, std::string_view name);

// Main thread. Watches the manager of the window's screen: its arrival (the MANAGER message on the
// root window), its property changes and its end. Each read is one round trip to the server, never a
// wait on the manager itself.
class X11XSettings
{
public:
  X11XSettings() = default;
  ~X11XSettings() { Detach(); }
  X11XSettings(const X11XSettings&) = delete;
  X11XSettings& operator=(const X11XSettings&) = delete;

  // Reads the settings now, when a manager runs.
  void Attach(Display* display, int screen);
  void Detach();

  // Net/DoubleClickTime in milliseconds; the default without a manager or a usable value.
  uint32_t DoubleClickMs() const { return mDoubleClickMs; }

  // Events of the root window and the manager's window; true when the event was one of those (the
  // settings are then up to date).
  bool HandleEvent(const XEvent& event);

private:
  // Finds the current manager, watches its window and reads its settings.
  void FollowManager();
  void Read();

  Display* mDisplay = nullptr;
  ::Window mRoot = 0;
  ::Window mOwner = 0;
  Atom mSelection = 0, mSettings = 0, mManager = 0;
  uint32_t mDoubleClickMs = ClickCounter::kDefaultDoubleClickMs;
};

} // namespace plugkit::gfx

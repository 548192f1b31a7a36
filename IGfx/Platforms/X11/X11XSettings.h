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
// root window), its property changes and its end. Any client can send those messages and name any
// window as the manager, so events only mark what changed, and the frame tick looks at most once
// per frame: an unchanged owner costs one round trip and no read, however many announcements came.
// A window this connection already watches (the editor's own) or the root is never taken as the
// manager's: selecting on it would replace the editor's event mask and swallow its events.
class X11XSettings
{
public:
  // What the reader asked of the server, for tests that bound it.
  struct Counts
  {
    uint64_t announcements = 0; // MANAGER messages for our selection
    uint64_t ownerQueries = 0;  // selection-owner round trips
    uint64_t propertyReads = 0; // settings property reads
  };

  X11XSettings() = default;
  ~X11XSettings() { Detach(); }
  X11XSettings(const X11XSettings&) = delete;
  X11XSettings& operator=(const X11XSettings&) = delete;

  // Reads the settings now, when a manager runs.
  void Attach(Display* display, int screen);
  void Detach();

  // Net/DoubleClickTime in milliseconds; the default without a manager or a usable value.
  uint32_t DoubleClickMs() const { return mDoubleClickMs; }

  // Events of the root window and the manager's window; true when the event was one of those. They
  // only note what changed: Update brings the settings up to date.
  bool HandleEvent(const XEvent& event);
  // Once per frame: follows a changed owner, or reads settings the manager changed.
  void Update();

  const Counts& GetCounts() const { return mCounts; }

private:
  // Asks who owns the selection; watches and reads a new owner.
  void FollowManager();
  // Selects on owner when nothing on this connection watches it yet; false otherwise.
  bool Watch(::Window owner);
  void Unwatch();
  void Read();

  Display* mDisplay = nullptr;
  ::Window mRoot = 0;
  ::Window mOwner = 0;     // the manager's window we watch, 0 for none
  ::Window mSeenOwner = 0; // what the selection owner was when last asked, watched or not
  Atom mSelection = 0, mSettings = 0, mManager = 0;
  bool mOwnerMayHaveChanged = false;
  bool mSettingsChanged = false;
  uint32_t mDoubleClickMs = ClickCounter::kDefaultDoubleClickMs;
  Counts mCounts;
};

} // namespace plugkit::gfx

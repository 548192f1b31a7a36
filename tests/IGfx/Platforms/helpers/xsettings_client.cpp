// A hostile settings client for the settings reader's tests, on a connection of its own:
//   xsettings_client flood COUNT NAMED [SELECTION]
//     sends COUNT MANAGER announcements to the root window for SELECTION (default the default
//     screen's _XSETTINGS_S<n>), naming window NAMED as the manager, or a different made-up window
//     each time when NAMED is "each"; then exits.
//   xsettings_client own WINDOW MS
//     puts settings with Net/DoubleClickTime MS on WINDOW (another client's, or the root), takes the
//     settings selection naming WINDOW as its owner and announces it; holds it until killed.
// Writes one byte to its output once it has sent everything.
#include <unistd.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

#include "tests/IGfx/Platforms/helpers/xsettings_wire.h"

using xsettings_wire::AnnounceSettingsManager;

int main(int argc, char** argv)
{
  if (argc < 4)
    return 2;
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr)
    return 1;
  const std::string mode = argv[1];
  const std::string ours = "_XSETTINGS_S" + std::to_string(DefaultScreen(d));
  const Atom selection = XInternAtom(d, argc > 4 ? argv[4] : ours.c_str(), False);
  if (mode == "flood")
  {
    const long count = std::strtol(argv[2], nullptr, 10);
    const bool each = std::string(argv[3]) == "each";
    const long named = each ? 0 : std::strtol(argv[3], nullptr, 0);
    for (long i = 0; i < count; ++i)
      AnnounceSettingsManager(d, selection, static_cast<::Window>(each ? 0x7000000 + i : named));
    XSync(d, False);
    (void)!write(1, "1", 1);
    XCloseDisplay(d);
    return 0;
  }
  if (mode == "own")
  {
    const ::Window window = std::strtoul(argv[2], nullptr, 0);
    const Atom settings = XInternAtom(d, "_XSETTINGS_SETTINGS", False);
    const auto bytes = xsettings_wire::SettingsBytes().Integer("Net/DoubleClickTime", std::atoi(argv[3])).Bytes();
    XChangeProperty(d, window, settings, settings, 8, PropModeReplace, bytes.data(), static_cast<int>(bytes.size()));
    XSetSelectionOwner(d, selection, window, CurrentTime);
    AnnounceSettingsManager(d, selection, window);
    XSync(d, False);
    (void)!write(1, "1", 1);
    // The selection stays ours while this connection lives.
    for (;;)
      pause();
  }
  return 2;
}

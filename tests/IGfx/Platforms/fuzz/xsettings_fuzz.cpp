// Random bytes as the settings manager's property: the reader stays inside them (the sanitizers
// watch), whatever counts and lengths they claim.
#include <cstddef>
#include <cstdint>

#include "IGfx/Platforms/X11/X11XSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  (void)plugkit::gfx::FindXSettingsInteger(data, size, "Net/DoubleClickTime");
  return 0;
}

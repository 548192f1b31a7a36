// What LeakSanitizer passes over in every test program: allocations system libraries keep for the life
// of the process. fontconfig parses its configuration once (every editor asks it for the fallback
// faces of other scripts); Mesa's EGL, GL and software renderer keep theirs. Nothing of ours is here.
#include <gtest/gtest.h>

extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig\n"
         "leak:libEGL_mesa\nleak:libgallium\nleak:swrast_dri\nleak:libLLVM\nleak:libglapi\nleak:libGLX_mesa\n"
         "leak:dri\n";
}

// LeakSanitizer's check, in a program built with it (a weak reference: null in any other).
extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace {

// The check runs once every test is done, before the process ends: on the way out the GL driver is
// unloaded, and a block it keeps would then come from an unknown module that no line above names.
class LeakCheckEnvironment : public testing::Environment
{
public:
  void TearDown() override
  {
    if (__lsan_do_leak_check)
      __lsan_do_leak_check();
  }
};

testing::Environment* const kLeakCheck = testing::AddGlobalTestEnvironment(new LeakCheckEnvironment);

} // namespace

// The allocation counter where AddressSanitizer owns the allocation functions: its allocator calls a
// hook for every allocation (malloc's family and operator new alike), which feeds the same tally.
#include "tests/host/allocation_tally.h"

#include <sanitizer/allocator_interface.h>

namespace {

void noteHookedAllocation(const volatile void*, std::size_t) { vemlor::testhost::noteAllocation(); }

void noteHookedFree(const volatile void*) {}

} // namespace

void vemlor::testhost::watchAllocations() noexcept
{
  // Once per process; a function-local static's guard does not allocate.
  static const int installed = __sanitizer_install_malloc_and_free_hooks(noteHookedAllocation, noteHookedFree);
  (void)installed;
}

// The per-thread tally behind the allocation counter, fed by whatever sees the allocations.
#pragma once

#include "tests/host/allocation_counter.h"

namespace vemlor::testhost {

// Called for every allocation, from inside the allocator: never allocates.
void noteAllocation() noexcept;
// Makes sure every allocation from now on reaches noteAllocation; defined beside the allocator hook.
void watchAllocations() noexcept;

} // namespace vemlor::testhost

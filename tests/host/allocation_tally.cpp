#include "tests/host/allocation_tally.h"

namespace vemlor::testhost {
namespace {

// Initial-exec TLS: reading it never allocates, so it is safe inside the allocator.
thread_local bool tCounting __attribute__((tls_model("initial-exec"))) = false;
thread_local std::size_t tCount __attribute__((tls_model("initial-exec"))) = 0;

} // namespace

void noteAllocation() noexcept
{
  if (tCounting)
    ++tCount;
}

void beginCountingAllocations() noexcept
{
  watchAllocations();
  tCount = 0;
  tCounting = true;
}

std::size_t endCountingAllocations() noexcept
{
  tCounting = false;
  return tCount;
}

} // namespace vemlor::testhost

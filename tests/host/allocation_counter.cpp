// Replaces the allocation functions of the program that links it; each forwards to glibc's own.
#include "tests/host/allocation_tally.h"

#include <cerrno>
#include <cstdlib>
#include <new>

extern "C" {
// Declared by hand so the replacements below can call glibc's allocators directly instead of
// calling back into themselves.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

using vemlor::testhost::noteAllocation;

// Backs throwing operator new: counts the request and asks for at least one byte, so a zero-size
// new still gets a non-null pointer. A null result from the allocator becomes std::bad_alloc.
void* allocateOrThrow(std::size_t size)
{
  noteAllocation();
  if (void* p = __libc_malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}

// The aligned form of the same rule, with the std::align_val_t turned back into a byte count for
// memalign.
void* allocateAlignedOrThrow(std::size_t size, std::align_val_t alignment)
{
  noteAllocation();
  if (void* p = __libc_memalign(static_cast<std::size_t>(alignment), size ? size : 1))
    return p;
  throw std::bad_alloc();
}

} // namespace

// The replaced functions below see every allocation from the start.
void vemlor::testhost::watchAllocations() noexcept {}

extern "C" {

// Each allocating C entry point counts one call and forwards its arguments unchanged; a realloc
// counts even when it resizes in place.
void* malloc(std::size_t size)
{
  noteAllocation();
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
  noteAllocation();
  return __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size)
{
  noteAllocation();
  return __libc_realloc(pointer, size);
}

// Frees are never counted: the tally measures allocations only.
void free(void* pointer) { __libc_free(pointer); }

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
  noteAllocation();
  return __libc_memalign(alignment, size);
}

void* memalign(std::size_t alignment, std::size_t size)
{
  noteAllocation();
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
  noteAllocation();
  // The call is counted before this check, so a rejected alignment still adds one. An alignment
  // passes only as a power of two no smaller than a pointer: 8 or 16 pass on a 64-bit system,
  // while 4 or 12 return EINVAL.
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
    return EINVAL;
  // *out is written only on success.
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr)
    return ENOMEM;
  *out = p;
  return 0;
}

} // extern "C"

void* operator new(std::size_t size) { return allocateOrThrow(size); }

void* operator new[](std::size_t size) { return allocateOrThrow(size); }

// The nothrow forms keep the one-byte minimum but return null on failure instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  noteAllocation();
  return __libc_malloc(size ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
  noteAllocation();
  return __libc_malloc(size ? size : 1);
}

void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow(size, alignment); }

void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow(size, alignment); }

// Every delete form goes to the same free, whatever size or alignment it carries.
void operator delete(void* pointer) noexcept { __libc_free(pointer); }

void operator delete[](void* pointer) noexcept { __libc_free(pointer); }

void operator delete(void* pointer, std::size_t) noexcept { __libc_free(pointer); }

void operator delete[](void* pointer, std::size_t) noexcept { __libc_free(pointer); }

void operator delete(void* pointer, std::align_val_t) noexcept { __libc_free(pointer); }

void operator delete[](void* pointer, std::align_val_t) noexcept { __libc_free(pointer); }

void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept { __libc_free(pointer); }

void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept { __libc_free(pointer); }

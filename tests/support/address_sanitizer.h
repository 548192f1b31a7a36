// Whether this file is compiled with AddressSanitizer: `#if VEMLOR_ASAN()`. GCC says so with
// __SANITIZE_ADDRESS__, clang (up to 14) only through __has_feature, so a check of the macro alone is
// silently false in a clang build. The macro takes parentheses so that a file which uses it without
// including this header fails to compile instead of taking the branch without the sanitizer.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEMLOR_ASAN_ON 1
#endif
#endif
#if !defined(VEMLOR_ASAN_ON) && defined(__SANITIZE_ADDRESS__)
#define VEMLOR_ASAN_ON 1
#endif

#if defined(VEMLOR_ASAN_ON)
#define VEMLOR_ASAN() 1
#else
#define VEMLOR_ASAN() 0
#endif

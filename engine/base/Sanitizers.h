#pragma once

// Whether this unit is built with AddressSanitizer (VEVED_ASAN) or
// ThreadSanitizer (VEVED_TSAN), alike for gcc and clang.
#if defined(__SANITIZE_ADDRESS__)
#define VEVED_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEVED_ASAN 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define VEVED_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VEVED_TSAN 1
#endif
#endif

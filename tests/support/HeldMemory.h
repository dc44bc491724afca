#pragma once

// The memory a test process holds: under AddressSanitizer its live heap
// (freed blocks wait in its quarantine, which the resident size would
// count), else the resident size.

#include <unistd.h>

#include <cstddef>
#include <cstdio>

#include "engine/base/Sanitizers.h"
#if defined(VEVED_ASAN)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace testsupport {

inline long heldBytes()
{
#if defined(VEVED_ASAN)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
#endif
}

} // namespace testsupport

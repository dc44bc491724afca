#include "engine/base/Utils.h"

#include <cstdlib>
#include <cstring>

namespace veved2d {
namespace utils {

double atof(const char* str)
{
    if (!str)
        return 0.0;
    constexpr size_t kBufferSize = 256;
    char buf[kBufferSize];
    std::strncpy(buf, str, kBufferSize - 1);
    buf[kBufferSize - 1] = '\0';
    if (char* dot = std::strchr(buf, '.')) {
        size_t pos = static_cast<size_t>(dot - buf);
        if (pos + 8 < kBufferSize)
            buf[pos + 8] = '\0';
    }
    return std::strtod(buf, nullptr);
}

} // namespace utils
} // namespace veved2d

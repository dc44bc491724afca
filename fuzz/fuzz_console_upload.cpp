// Console upload lines: each input follows "upload " on a new connection to
// the director's console, so it is read as a file name, a space and base64
// text; the files land in the scratch writable directory.

#include "ConsoleFuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (consolefuzz::startConsole(), true);
    (void)started;
    if (size > 4096)
        return 0;
    consolefuzz::sendAndDrain("upload " + std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}

// Header text of a download's header pass, as a server sends it.

#include "FuzzSupport.h"

#include "engine/network/DownloaderCURL.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

// The check runs one way: a yes needs "accept-ranges" with "bytes" somewhere after it, in any
// letter case, while a no is accepted for any text. A yes for "Content-Length: 5" would therefore
// fail.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool accepts = veved2d::network::headerAcceptsByteRanges(text);
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const size_t name = lower.find("accept-ranges");
    FUZZ_CHECK(!accepts || (name != std::string::npos && lower.find("bytes", name) != std::string::npos));
    return 0;
}

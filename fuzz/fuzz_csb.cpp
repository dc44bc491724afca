// Binary studio scenes: the bytes are a .csb buffer. The verifier decides;
// a buffer it passes is built into nodes by the scene loader,
// drawn into the renderer's queues once, and each table is applied again to
// a plain node. Its timeline action is built through the action cache and
// run on the walked tree. A language set is verified from the same bytes.

#include "CsbFuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = csbfuzz::openWindow("fuzz-csb");
    if (!ready)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    csbfuzz::runScene(bytes);
    std::vector<uint32_t> words(size / 4 + 1);
    std::memcpy(words.data(), data, size);
    vevedstudio::csb::verifyCsbLanguageSet(reinterpret_cast<const uint8_t*>(words.data()), size);
    return 0;
}

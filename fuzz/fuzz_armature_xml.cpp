// The XML armature reader: the input (after a selector byte) is written as
// an ".xml" file and loaded without sprite sheets, at once (selector bit 0
// clear) or through the loader thread and the per-frame delivery (set).
// Every armature, animation and texture is walked, then the file is
// removed, which must leave the data manager empty.

#include "ArmatureFuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t selector = 0;
    if (!fuzzsupport::takeSelector(data, size, selector))
        return 0;
    const std::string path = fuzzsupport::writeScratch("armature.xml", data, size);
    armaturefuzz::loadAndWalk(path, selector & 1);
    armaturefuzz::removeAndCheck(path);
    return 0;
}

// The binary armature reader: the input (after a selector byte) is written
// as a ".csb" file and loaded without sprite sheets, at once (selector bit 0
// clear) or through the loader thread and the per-frame delivery (set).
// With selector bit 1 the input is instead the body of a well-formed file,
// after the three area offsets it states (12 bytes, little-endian), stored
// or (bit 2) zlib-compressed, so that mutations reach the tree walk. Every
// armature, animation and texture is walked, then the file is removed,
// which must leave the data manager empty.

#include "ArmatureFuzzSupport.h"

#include "support/BinaryTreeWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

uint32_t readLE32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t selector = 0;
    if (!fuzzsupport::takeSelector(data, size, selector))
        return 0;
    std::string path;
    if (selector & 2) {
        if (size < 12)
            return 0;
        binarytree::Body body;
        body.attributeOffset = readLE32(data);
        body.nodeOffset = readLE32(data + 4);
        body.stringOffset = readLE32(data + 8);
        body.bytes.assign(reinterpret_cast<const char*>(data + 12), size - 12);
        const std::string file = binarytree::fileOf(body, selector & 4);
        path = fuzzsupport::writeScratch("armature.csb", reinterpret_cast<const uint8_t*>(file.data()), file.size());
    } else {
        path = fuzzsupport::writeScratch("armature.csb", data, size);
    }
    armaturefuzz::loadAndWalk(path, selector & 1);
    armaturefuzz::removeAndCheck(path);
    return 0;
}

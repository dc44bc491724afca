#pragma once

// Software decoding of S3TC (DXT1, DXT3, DXT5) blocks into 32-bit pixels,
// bytes R, G, B, A in memory order, rows top to bottom.

#include <cstdint>

namespace veved2d {

enum class S3TCDecodeFlag {
    DXT1 = 1,
    DXT3 = 3,
    DXT5 = 5,
};

// Decodes the blocks covering width x height (rounded up to whole 4 x 4
// blocks, block rows from the top); pixels outside the image are not
// written. Any other mode writes nothing.
void decodeS3TC(const unsigned char* encodeData, uint32_t* decodeData, int pixelsWidth, int pixelsHeight,
                S3TCDecodeFlag decodeFlag);

// The block walk and the block parts shared with the ATC decoder.
namespace s3tc {

enum class AlphaPart {
    NONE,         // 8-byte blocks, colour part only
    EXPLICIT,     // 64 bits of 4-bit alpha first, each value x 17
    INTERPOLATED, // two end points and 3-bit indices first
};

// Decodes an 8-byte colour part into a 4 x 4 tile of 4-byte pixels.
using ColorPartDecoder = void (*)(const unsigned char* part, bool hasAlphaPart, unsigned char tile[64]);

// Walks the blocks covering width x height, block rows from the top, and
// stores each tile clipped to the image; the alpha part, when there is
// one, replaces the tile's alpha bytes.
void decodeBlocks(const unsigned char* in, uint32_t* out, int width, int height, AlphaPart alphaPart,
                  ColorPartDecoder decodeColor);

// The 2-bit index of every pixel from a little-endian 32-bit word.
void colorIndices(const unsigned char* word, unsigned char indices[16]);

} // namespace s3tc

} // namespace veved2d

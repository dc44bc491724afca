#pragma once

// Software decoding of ATC blocks (AMD_compressed_ATC_texture) into 32-bit
// pixels, four bytes each in memory order, rows top to bottom.

#include <cstdint>

namespace veved2d {

enum class ATITCDecodeFlag {
    ATC_RGB = 1,
    ATC_EXPLICIT_ALPHA = 3,
    ATC_INTERPOLATED_ALPHA = 5,
};

// Decodes the blocks covering width x height (rounded up to whole 4 x 4
// blocks, block rows from the top); pixels outside the image are not
// written. Any other mode writes nothing.
void decodeATITC(const unsigned char* encodeData, uint32_t* decodeData, int pixelsWidth, int pixelsHeight,
                 ATITCDecodeFlag decodeFlag);

} // namespace veved2d

#pragma once

// Software decoding of PVRTC (version 1) texture data at 4 or 2 bits per
// pixel into 32-bit pixels, bytes R, G, B, A in memory order.

#include <cstdint>

namespace veved2d {

// Decodes width x height pixels from blocks of 4 x 4 (4-bit) or 8 x 4
// (2-bit) pixels, at least 2 x 2 blocks, stored in twiddled order. The
// output holds width x height words, rows top to bottom.
void decompressPVRTC(const unsigned char* compressedData, int width, int height, uint32_t* outData,
                     bool do2bitMode);

} // namespace veved2d

#pragma once

// ETC1 texture blocks (8 bytes per 4 x 4 pixels, OES_compressed_ETC1_RGB8)
// and the 16-byte PKM header that precedes them in ".pkm" files.

#include <cstdint>

namespace veved2d {

constexpr int ETC1_PKM_HEADER_SIZE = 16;

// Decodes the blocks covering width x height (both rounded up to multiples
// of 4, block rows from the top) into pixels of pixelSize bytes (3: R, G,
// B; 2: RGB565, low byte first), stride bytes per output row. Only pixels
// inside the image are written. 0 on success, -1 for another pixel size.
int decodeETC1Image(const unsigned char* in, unsigned char* out, unsigned int width, unsigned int height,
                    unsigned int pixelSize, unsigned int stride);

// Bytes of the blocks that cover width x height.
unsigned int getETC1EncodedDataSize(unsigned int width, unsigned int height);

// Writes a PKM header for width x height (the encoded size rounded up to
// multiples of 4).
void formatPKMHeader(unsigned char* header, unsigned int width, unsigned int height);

// "PKM 10", format 0, and each encoded dimension at least the real one and
// less than 4 above it.
bool isValidPKMHeader(const unsigned char* header);
uint16_t getPKMWidth(const unsigned char* header);
uint16_t getPKMHeight(const unsigned char* header);

} // namespace veved2d

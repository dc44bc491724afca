/*
 * Turns ATC texture blocks into 32-bit pixels. The entry point only maps the requested mode to a
 * kind of alpha part; the walk over the blocks is left to s3tc::decodeBlocks, which takes the
 * colour decoder here as a callback. From a block's 8 colour bytes that callback builds a palette
 * of four entries out of two 16-bit colours, then copies one entry to each of the 16 pixels.
 */
#include "engine/platform/image/ATITC.h"

#include "engine/platform/image/S3TC.h"

#include <cstring>

namespace veved2d {

namespace {

inline unsigned int readLE16ATC(const unsigned char* p)
{
    return static_cast<unsigned int>(p[0]) | (static_cast<unsigned int>(p[1]) << 8);
}

// c0: 15 colour bits and the mode bit; its 6-bit middle field is bits 4-9.
void expandATCColor0(unsigned int c, int out[3])
{
    // The 6-bit field repeats its top two bits at the bottom, so 63 becomes 252 | 3 = 255.
    const unsigned int g6 = (c >> 4) & 0x3Fu;
    out[0] = static_cast<int>((c & 0x1Fu) << 3);
    out[1] = static_cast<int>((g6 << 2) | (g6 >> 4));
    out[2] = static_cast<int>(((c >> 10) & 0x1Fu) << 3);
}

// c1: 5, 6, 5 bits.
void expandATCColor1(unsigned int c, int out[3])
{
    const unsigned int g6 = (c >> 5) & 0x3Fu;
    out[0] = static_cast<int>((c & 0x1Fu) << 3);
    out[1] = static_cast<int>((g6 << 2) | (g6 >> 4));
    out[2] = static_cast<int>(((c >> 11) & 0x1Fu) << 3);
}

// The colour part (8 bytes) into a tile; alpha 255 except the all-zero
// entry of the second mode.
void decodeATCColor(const unsigned char* part, bool, unsigned char tile[64])
{
    // The top bit of c0 picks the mode, so the bool in the callback's signature is ignored.
    const unsigned int c0 = readLE16ATC(part);
    const unsigned int c1 = readLE16ATC(part + 2);
    int e0[3];
    int e1[3];
    expandATCColor0(c0, e0);
    expandATCColor1(c1, e1);
    unsigned char palette[4][4];
    for (int ch = 0; ch < 3; ++ch) {
        if (c0 & 0x8000u) {
            // Each channel on its own, so one that would go below 0 stops
            // at 0 instead of borrowing from its neighbour.
            const int reduced = e0[ch] - e1[ch] / 4;
            palette[0][ch] = 0;
            // For example e0 = 40 and e1 = 200 give 40 - 50 = -10, stored as 0.
            palette[1][ch] = static_cast<unsigned char>(reduced < 0 ? 0 : reduced);
            palette[2][ch] = static_cast<unsigned char>(e0[ch]);
            palette[3][ch] = static_cast<unsigned char>(e1[ch]);
        } else {
            palette[0][ch] = static_cast<unsigned char>(e0[ch]);
            // 21 / 64 stands in for a division by 3: ends of 248 and 0 give 162 here and 81 in the
            // next entry. Two ends of 255 give 16065 >> 6 = 251, so the result fits a byte without
            // a clamp.
            palette[1][ch] = static_cast<unsigned char>(((2 * e0[ch] + e1[ch]) * 21) >> 6);
            palette[2][ch] = static_cast<unsigned char>(((e0[ch] + 2 * e1[ch]) * 21) >> 6);
            palette[3][ch] = static_cast<unsigned char>(e1[ch]);
        }
    }
    for (int i = 0; i < 4; ++i)
        palette[i][3] = 255;
    if (c0 & 0x8000u)
        palette[0][3] = 0;
    unsigned char indices[16];
    s3tc::colorIndices(part + 4, indices);
    for (int i = 0; i < 16; ++i)
        std::memcpy(tile + i * 4, palette[indices[i]], 4);
}

} // namespace

void decodeATITC(const unsigned char* encodeData, uint32_t* decodeData, int pixelsWidth, int pixelsHeight,
                 ATITCDecodeFlag decodeFlag)
{
    switch (decodeFlag) {
    case ATITCDecodeFlag::ATC_RGB:
        s3tc::decodeBlocks(encodeData, decodeData, pixelsWidth, pixelsHeight, s3tc::AlphaPart::NONE, decodeATCColor);
        break;
    case ATITCDecodeFlag::ATC_EXPLICIT_ALPHA:
        s3tc::decodeBlocks(encodeData, decodeData, pixelsWidth, pixelsHeight, s3tc::AlphaPart::EXPLICIT,
                           decodeATCColor);
        break;
    case ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA:
        s3tc::decodeBlocks(encodeData, decodeData, pixelsWidth, pixelsHeight, s3tc::AlphaPart::INTERPOLATED,
                           decodeATCColor);
        break;
    }
}

} // namespace veved2d

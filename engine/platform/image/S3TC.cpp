/*
 * Unpacks S3TC images block by block into 32-bit pixels. decodeS3TC only picks the kind of alpha
 * part; s3tc::decodeBlocks then walks the blocks, decodes the optional alpha part and the colour
 * part into a 4 x 4 tile, and copies the tile into the image. The colour decoder is passed in as a
 * function, so another format can reuse the walk and colorIndices. No input length is passed: the
 * data must hold every block of the rounded-up size.
 */
#include "engine/platform/image/S3TC.h"

#include <cstring>

namespace veved2d {

namespace {

void s3tcExplicitAlpha(const unsigned char* part, unsigned char alpha[16])
{
    for (int i = 0; i < 16; ++i) {
        // The low half of each byte comes first. Multiplying by 17 spreads 4 bits over 8, so 15
        // becomes 255.
        const int nibble = (part[i >> 1] >> ((i & 1) * 4)) & 0xF;
        alpha[i] = static_cast<unsigned char>(nibble * 17);
    }
}

void s3tcInterpolatedAlpha(const unsigned char* part, unsigned char alpha[16])
{
    const int a0 = part[0];
    const int a1 = part[1];
    int palette[8] = {a0, a1};
    if (a0 < a1) {
        for (int i = 1; i <= 4; ++i)
            palette[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        palette[6] = 0;
        palette[7] = 255;
    } else {
        // End points 210 and 70 give 190, 170, 150, 130, 110 and 90 in between.
        for (int i = 1; i <= 6; ++i)
            palette[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    }
    // The sixteen 3-bit indices cross byte borders, pixel 5 taking bits 15 to 17, so all six bytes
    // are joined first.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= static_cast<uint64_t>(part[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        alpha[i] = static_cast<unsigned char>(palette[(bits >> (3 * i)) & 7u]);
}

// Clips at the right and bottom edges: with a width of 10, the tile at x0 = 8 stores 2 columns.
void s3tcStoreTile(const unsigned char tile[64], uint32_t* image, int width, int height, int x0, int y0)
{
    const int cols = width - x0 < 4 ? width - x0 : 4;
    const int rows = height - y0 < 4 ? height - y0 : 4;
    for (int y = 0; y < rows; ++y)
        std::memcpy(image + static_cast<long>(y0 + y) * width + x0, tile + y * 16, static_cast<size_t>(cols) * 4);
}

} // namespace

namespace s3tc {

void decodeBlocks(const unsigned char* in, uint32_t* out, int width, int height, AlphaPart alphaPart,
                  ColorPartDecoder decodeColor)
{
    const bool hasAlphaPart = alphaPart != AlphaPart::NONE;
    unsigned char tile[64];
    unsigned char alpha[16];
    for (int y = 0; y < height; y += 4) {
        for (int x = 0; x < width; x += 4) {
            if (hasAlphaPart) {
                if (alphaPart == AlphaPart::EXPLICIT)
                    s3tcExplicitAlpha(in, alpha);
                else
                    s3tcInterpolatedAlpha(in, alpha);
                in += 8;
            }
            // The alpha part precedes the colour part, so in must already have moved past it.
            decodeColor(in, hasAlphaPart, tile);
            in += 8;
            if (hasAlphaPart) {
                // Has to follow decodeColor, because decodeS3TCColor writes the alpha byte of each
                // pixel too and would overwrite these values.
                for (int i = 0; i < 16; ++i)
                    tile[i * 4 + 3] = alpha[i];
            }
            s3tcStoreTile(tile, out, width, height, x, y);
        }
    }
}

void colorIndices(const unsigned char* word, unsigned char indices[16])
{
    const uint32_t bits = static_cast<uint32_t>(word[0]) | (static_cast<uint32_t>(word[1]) << 8) |
                          (static_cast<uint32_t>(word[2]) << 16) | (static_cast<uint32_t>(word[3]) << 24);
    // Pixel 0 takes the lowest two bits: a first byte of 0xE4 gives 0, 1, 2, 3.
    for (int i = 0; i < 16; ++i)
        indices[i] = static_cast<unsigned char>((bits >> (2 * i)) & 3u);
}

} // namespace s3tc

namespace {

inline unsigned int readLE16S3TC(const unsigned char* p)
{
    return static_cast<unsigned int>(p[0]) | (static_cast<unsigned int>(p[1]) << 8);
}

inline void expandRGB565(unsigned int c, unsigned char out[4])
{
    const unsigned int g6 = (c >> 5) & 0x3Fu;
    out[0] = static_cast<unsigned char>(((c >> 11) & 0x1Fu) << 3);
    out[1] = static_cast<unsigned char>((g6 << 2) | (g6 >> 4));
    out[2] = static_cast<unsigned char>((c & 0x1Fu) << 3);
    out[3] = 255;
}

// The colour part (8 bytes) into a tile; alpha 255 except the transparent
// entry of the three-colour mode.
void decodeS3TCColor(const unsigned char* part, bool hasAlphaPart, unsigned char tile[64])
{
    const unsigned int c0 = readLE16S3TC(part);
    const unsigned int c1 = readLE16S3TC(part + 2);
    unsigned char palette[4][4];
    expandRGB565(c0, palette[0]);
    expandRGB565(c1, palette[1]);
    // The order of the raw 16-bit end points selects the mode. A block with its own alpha part
    // needs no transparent entry and gets four colours in either order.
    if (c0 > c1 || hasAlphaPart) {
        for (int ch = 0; ch < 3; ++ch) {
            // Multiplying by 21 and shifting by 6 approximates a division by 3: 240 and 120 give
            // 196.
            palette[2][ch] = static_cast<unsigned char>(((2 * palette[0][ch] + palette[1][ch]) * 21) >> 6);
            palette[3][ch] = static_cast<unsigned char>(((palette[0][ch] + 2 * palette[1][ch]) * 21) >> 6);
        }
        palette[2][3] = palette[3][3] = 255;
    } else {
        for (int ch = 0; ch < 3; ++ch)
            palette[2][ch] = static_cast<unsigned char>((palette[0][ch] + palette[1][ch]) / 2);
        palette[2][3] = 255;
        std::memset(palette[3], 0, 4);
    }
    unsigned char indices[16];
    s3tc::colorIndices(part + 4, indices);
    for (int i = 0; i < 16; ++i)
        std::memcpy(tile + i * 4, palette[indices[i]], 4);
}

} // namespace

void decodeS3TC(const unsigned char* encodeData, uint32_t* decodeData, int pixelsWidth, int pixelsHeight,
                S3TCDecodeFlag decodeFlag)
{
    switch (decodeFlag) {
    case S3TCDecodeFlag::DXT1:
        s3tc::decodeBlocks(encodeData, decodeData, pixelsWidth, pixelsHeight, s3tc::AlphaPart::NONE, decodeS3TCColor);
        break;
    case S3TCDecodeFlag::DXT3:
        s3tc::decodeBlocks(encodeData, decodeData, pixelsWidth, pixelsHeight, s3tc::AlphaPart::EXPLICIT,
                           decodeS3TCColor);
        break;
    case S3TCDecodeFlag::DXT5:
        s3tc::decodeBlocks(encodeData, decodeData, pixelsWidth, pixelsHeight, s3tc::AlphaPart::INTERPOLATED,
                           decodeS3TCColor);
        break;
    }
}

} // namespace veved2d

/*
 * Decodes ETC1 blocks to RGB888 or RGB565 rows and writes, checks and reads the PKM header. The
 * image decoder walks the input block by block, expands each block into a temporary 4 x 4 RGB
 * tile, and copies from it only the pixels that lie inside the image. The header functions work on
 * the caller's 16 bytes through shared offsets, with 16-bit fields stored high byte first. No
 * state is kept between calls.
 */
#include "engine/platform/image/ETC1.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace veved2d {

namespace {

// The row is the 3-bit table number of a sub-block, the column the low index bit of a pixel; the
// high index bit only negates the value.
const int kETC1Modifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
const char kPKMMagic[] = "PKM 10";
constexpr int kPKMFormatOffset = 6;
constexpr int kPKMEncodedWidthOffset = 8;
constexpr int kPKMEncodedHeightOffset = 10;
constexpr int kPKMWidthOffset = 12;
constexpr int kPKMHeightOffset = 14;

inline int etcClampToByte(int x)
{
    return x < 0 ? 0 : (x > 255 ? 255 : x);
}

inline int etcExpand4(int x)
{
    // The same as repeating the four bits: 15 * 17 = 255, and 8 * 17 = 136 = 0x88.
    return x * 17;
}

inline int etcExpand5(int x)
{
    // The top three bits fill the gap at the bottom, so 31 gives 248 | 7 = 255 and 0 stays 0.
    return (x << 3) | (x >> 2);
}

// The 3-bit field as a signed delta.
inline int etcSignedDelta3(int x)
{
    // Bit 2 is moved to the sign bit and spread on the way back: 3 stays 3, 5 becomes -3 and 7
    // becomes -1.
    return (x << 29) >> 29;
}

inline uint16_t pkmReadBE16(const unsigned char* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

inline void pkmWriteBE16(unsigned char* p, unsigned int v)
{
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

// One block into a 4 x 4 tile of R, G, B bytes (row-major).
void decodeETC1Block(const unsigned char* block, unsigned char tile[48])
{
    // Both words are assembled high byte first. This one holds the colours in its upper three
    // bytes, then two table numbers, the mode bit and the flip bit; the second word holds the
    // pixel indices.
    const uint32_t high = (static_cast<uint32_t>(block[0]) << 24) | (static_cast<uint32_t>(block[1]) << 16) |
                          (static_cast<uint32_t>(block[2]) << 8) | block[3];
    const uint32_t low = (static_cast<uint32_t>(block[4]) << 24) | (static_cast<uint32_t>(block[5]) << 16) |
                         (static_cast<uint32_t>(block[6]) << 8) | block[7];
    int base[2][3];
    const int shifts[3] = {24, 16, 8};
    if (high & 2u) {
        // Differential: a 5-bit base and a signed 3-bit delta per channel.
        for (int c = 0; c < 3; ++c) {
            const int b = static_cast<int>((high >> (shifts[c] + 3)) & 0x1Fu);
            const int d = etcSignedDelta3(static_cast<int>((high >> shifts[c]) & 7u));
            base[0][c] = etcExpand5(b);
            // The mask keeps the sum within the five bits that etcExpand5 takes: 30 + 3 = 33 wraps
            // to 1.
            base[1][c] = etcExpand5((b + d) & 0x1F);
        }
    } else {
        for (int c = 0; c < 3; ++c) {
            base[0][c] = etcExpand4(static_cast<int>((high >> (shifts[c] + 4)) & 0xFu));
            base[1][c] = etcExpand4(static_cast<int>((high >> shifts[c]) & 0xFu));
        }
    }
    const int table[2] = {static_cast<int>((high >> 5) & 7u), static_cast<int>((high >> 2) & 7u)};
    const bool flipped = (high & 1u) != 0;
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            // Indices run down the columns while the tile is stored by rows. The pixel at x = 2, y
            // = 1 uses bits 9 and 25, yet its bytes start at (1 * 4 + 2) * 3 = 18.
            const int bit = x * 4 + y;
            const int lsb = static_cast<int>((low >> bit) & 1u);
            const int msb = static_cast<int>((low >> (bit + 16)) & 1u);
            // Flipped blocks are split into an upper and a lower half, the others into a left and
            // a right one.
            const int sub = flipped ? (y >= 2) : (x >= 2);
            int modifier = kETC1Modifiers[table[sub]][lsb];
            if (msb)
                modifier = -modifier;
            unsigned char* px = tile + (y * 4 + x) * 3;
            for (int c = 0; c < 3; ++c)
                px[c] = static_cast<unsigned char>(etcClampToByte(base[sub][c] + modifier));
        }
    }
}

} // namespace

int decodeETC1Image(const unsigned char* in, unsigned char* out, unsigned int width, unsigned int height,
                    unsigned int pixelSize, unsigned int stride)
{
    if (pixelSize != 2 && pixelSize != 3)
        return -1;
    unsigned char tile[48];
    for (unsigned int by = 0; by < height; by += 4) {
        const unsigned int rows = height - by < 4 ? height - by : 4;
        // The input advances one block per step, also for blocks cut off by the right edge. With a
        // width of 6 the second block is read whole but yields two columns.
        for (unsigned int bx = 0; bx < width; bx += 4, in += 8) {
            const unsigned int cols = width - bx < 4 ? width - bx : 4;
            decodeETC1Block(in, tile);
            for (unsigned int y = 0; y < rows; ++y) {
                const unsigned char* src = tile + y * 12;
                unsigned char* dst = out + (by + y) * stride + bx * pixelSize;
                if (pixelSize == 3) {
                    std::memcpy(dst, src, cols * 3);
                    continue;
                }
                for (unsigned int x = 0; x < cols; ++x, src += 3, dst += 2) {
                    // Pure red (255, 0, 0) gives 0xF800, stored as the bytes 00 F8.
                    const unsigned int rgb565 = ((src[0] >> 3) << 11) | ((src[1] >> 2) << 5) | (src[2] >> 3);
                    dst[0] = static_cast<unsigned char>(rgb565);
                    dst[1] = static_cast<unsigned char>(rgb565 >> 8);
                }
            }
        }
    }
    return 0;
}

unsigned int getETC1EncodedDataSize(unsigned int width, unsigned int height)
{
    // In 64 bits: 65535 x 65535 would wrap to 0 in 32. Sizes past the
    // return type saturate, which no buffer satisfies.
    const unsigned long long blocks = ((static_cast<unsigned long long>(width) + 3) & ~3ull) *
                                      ((static_cast<unsigned long long>(height) + 3) & ~3ull);
    // The product counts pixels, and 16 of them take 8 bytes, hence the halving: 5 x 5 rounds up
    // to 8 x 8 = 64 pixels, or 32 bytes in four blocks.
    return static_cast<unsigned int>(std::min<unsigned long long>(blocks >> 1, UINT_MAX));
}

void formatPKMHeader(unsigned char* header, unsigned int width, unsigned int height)
{
    // Six bytes leave out the string's terminator; the format field starts right after them.
    std::memcpy(header, kPKMMagic, 6);
    pkmWriteBE16(header + kPKMFormatOffset, 0);
    pkmWriteBE16(header + kPKMEncodedWidthOffset, (width + 3) & ~3u);
    pkmWriteBE16(header + kPKMEncodedHeightOffset, (height + 3) & ~3u);
    pkmWriteBE16(header + kPKMWidthOffset, width);
    pkmWriteBE16(header + kPKMHeightOffset, height);
}

bool isValidPKMHeader(const unsigned char* header)
{
    // The caller must supply a full 16-byte header, since no length is passed in.
    if (std::memcmp(header, kPKMMagic, 6) != 0)
        return false;
    if (pkmReadBE16(header + kPKMFormatOffset) != 0)
        return false;
    const unsigned int encodedWidth = pkmReadBE16(header + kPKMEncodedWidthOffset);
    const unsigned int encodedHeight = pkmReadBE16(header + kPKMEncodedHeightOffset);
    const unsigned int width = getPKMWidth(header);
    const unsigned int height = getPKMHeight(header);
    // The >= tests come first because the subtractions are unsigned and would wrap to huge values
    // for an encoded side below the real one.
    return encodedWidth >= width && encodedWidth - width < 4 && encodedHeight >= height &&
           encodedHeight - height < 4;
}

uint16_t getPKMWidth(const unsigned char* header)
{
    return pkmReadBE16(header + kPKMWidthOffset);
}

uint16_t getPKMHeight(const unsigned char* header)
{
    return pkmReadBE16(header + kPKMHeightOffset);
}

} // namespace veved2d

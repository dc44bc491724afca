/*
 * Builds compressed texture blocks bit by bit from readable colours and indices, decodes them and
 * compares single pixels with values worked out by hand. The append helpers set the byte order:
 * the ETC1 builders write big-endian words, the S3TC, ATITC and PVRTC builders little-endian ones.
 * S3TC and ATITC share colorPart, interpolatedAlphaPart and kCycleIndex, so a change there affects
 * the tests of both. Results pass through rgbAt or rgbaAt into a Pixel, four ints in memory byte
 * order, which Google Test can compare and print.
 */
#include "engine/platform/image/ATITC.h"
#include "engine/platform/image/ETC1.h"
#include "engine/platform/image/PVRTC.h"
#include "engine/platform/image/S3TC.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace decodertest {


using Bytes = std::vector<unsigned char>;
using Pixel = std::array<int, 4>;

void appendBE32(Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

void appendLE16(Bytes& out, unsigned v)
{
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void appendLE32(Bytes& out, uint32_t v)
{
    appendLE16(out, v & 0xFFFF);
    appendLE16(out, v >> 16);
}

// The 64 index bits of an ETC1 block: index[y][x] is 0 (+small), 1
// (+large), 2 (-small) or 3 (-large).
uint32_t etcIndexBits(const int index[4][4])
{
    // Pixels are numbered down the columns, and a pixel's two index bits lie 16 apart. Index 2 at
    // x = 2, y = 0 gives i = 8 with the low bit clear, so bit 24 alone is set.
    uint32_t bits = 0;
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            const int i = x * 4 + y;
            bits |= static_cast<uint32_t>(index[y][x] & 1) << i;
            bits |= static_cast<uint32_t>(index[y][x] >> 1) << (16 + i);
        }
    }
    return bits;
}

// Colour components are 4 bits wide (0 to 15) and the tables 3 bits. Bit 1 stays 0, which selects
// individual mode; bit 0 is the flip bit. Red (15, 0, 0) and green (0, 15, 0) with tables 0 and 7
// give 0xF00F001C.
Bytes etcIndividualBlock(const int c1[3], const int c2[3], int table1, int table2, bool flip, const int index[4][4])
{
    const uint32_t high = (c1[0] << 28) | (c2[0] << 24) | (c1[1] << 20) | (c2[1] << 16) | (c1[2] << 12) |
                          (c2[2] << 8) | (table1 << 5) | (table2 << 2) | (flip ? 1 : 0);
    Bytes block;
    appendBE32(block, high);
    appendBE32(block, etcIndexBits(index));
    return block;
}

// Bit 1 selects differential mode; the flip bit stays 0, so the halves lie side by side. A channel
// byte holds a 5-bit base above a 3-bit two's complement delta: 16 and -1 make 16 << 3 | 7 = 0x87.
// Deltas run from -4 to 3, and base plus delta has to stay within 0 to 31.
Bytes etcDifferentialBlock(const int base[3], const int delta[3], int table1, int table2, const int index[4][4])
{
    uint32_t high = 2u | (table1 << 5) | (table2 << 2);
    const int shifts[3] = {24, 16, 8};
    for (int c = 0; c < 3; ++c) {
        high |= static_cast<uint32_t>(base[c]) << (shifts[c] + 3);
        high |= static_cast<uint32_t>(delta[c] & 7) << shifts[c];
    }
    Bytes block;
    appendBE32(block, high);
    appendBE32(block, etcIndexBits(index));
    return block;
}

Pixel rgbAt(const Bytes& out, int x, int y, int stride)
{
    const unsigned char* p = out.data() + y * stride + x * 3;
    return {p[0], p[1], p[2], 255};
}

// Here width counts pixels, while the stride of rgbAt counts bytes. The bytes are read as they lie
// in memory, so the comparison also covers the channel order.
Pixel rgbaAt(const std::vector<uint32_t>& out, int x, int y, int width)
{
    const auto* p = reinterpret_cast<const unsigned char*>(out.data() + y * width + x);
    return {p[0], p[1], p[2], p[3]};
}

const int kZeroIndex[4][4] = {};


TEST(ETC1Decoder, IndividualModeSubBlocksAndModifiers)
{
    const int red[3] = {15, 0, 0};
    const int green[3] = {0, 15, 0};
    const int index[4][4] = {{0, 1, 3, 0}, {2, 3, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
    // Side by side: the left two columns use table 0 (2, 8), the right two table 7 (47, 183).
    Bytes out(4 * 4 * 3);
    ASSERT_EQ(veved2d::decodeETC1Image(etcIndividualBlock(red, green, 0, 7, false, index).data(), out.data(), 4, 4, 3,
                                       12),
              0);
    // Full red plus 2 is held at 255, while the two zero channels rise to 2. In the row below,
    // index 2 subtracts: 255 - 2 = 253, and the zero channels stop at 0.
    EXPECT_EQ(rgbAt(out, 0, 0, 12), (Pixel{255, 2, 2, 255}));
    EXPECT_EQ(rgbAt(out, 1, 0, 12), (Pixel{255, 8, 8, 255}));
    EXPECT_EQ(rgbAt(out, 0, 1, 12), (Pixel{253, 0, 0, 255}));
    EXPECT_EQ(rgbAt(out, 1, 1, 12), (Pixel{247, 0, 0, 255}));
    EXPECT_EQ(rgbAt(out, 2, 0, 12), (Pixel{0, 72, 0, 255}));
    EXPECT_EQ(rgbAt(out, 3, 3, 12), (Pixel{183, 255, 183, 255}));

    // Flipped: the top two rows use the first colour, the bottom two the second.
    ASSERT_EQ(veved2d::decodeETC1Image(etcIndividualBlock(red, green, 0, 0, true, kZeroIndex).data(), out.data(), 4,
                                       4, 3, 12),
              0);
    EXPECT_EQ(rgbAt(out, 3, 1, 12), (Pixel{255, 2, 2, 255}));
    EXPECT_EQ(rgbAt(out, 0, 2, 12), (Pixel{2, 255, 2, 255}));
}

TEST(ETC1Decoder, DifferentialModeExpandsFiveBitColours)
{
    // Base (16, 0, 31) with delta (-1, +3, 0): 132/123, 0/24, 255/255; table 1 is (5, 17).
    const int base[3] = {16, 0, 31};
    const int delta[3] = {-1, 3, 0};
    int index[4][4] = {};
    index[0][2] = 2;
    Bytes out(4 * 4 * 3);
    ASSERT_EQ(veved2d::decodeETC1Image(etcDifferentialBlock(base, delta, 1, 1, index).data(), out.data(), 4, 4, 3, 12),
              0);
    // Five bits widen by repeating the top three: 16 becomes 132 and 16 - 1 = 15 becomes 123. With
    // modifier 5 that is 132 + 5 = 137 in the left half and, at index 2, 123 - 5 = 118 in the
    // right one.
    EXPECT_EQ(rgbAt(out, 0, 0, 12), (Pixel{137, 5, 255, 255}));
    EXPECT_EQ(rgbAt(out, 2, 0, 12), (Pixel{118, 19, 250, 255}));
}

TEST(ETC1Decoder, PartialBlocksWriteOnlyVisiblePixels)
{
    // A 6 x 6 image reads 2 x 2 blocks; each block is one flat colour.
    Bytes blocks;
    const int colours[4][3] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {4, 4, 4}};
    for (const auto& c : colours) {
        const Bytes b = etcIndividualBlock(c, c, 0, 0, false, kZeroIndex);
        blocks.insert(blocks.end(), b.begin(), b.end());
    }
    const int stride = 20; // two bytes past each row stay untouched
    // The filler 0xEE (238) can't be taken for decoded data, whose largest value is 4 x 17 + 2 =
    // 70. The four bytes after the last row would show a seventh row being written.
    Bytes out(stride * 6 + 4, 0xEE);
    ASSERT_EQ(veved2d::decodeETC1Image(blocks.data(), out.data(), 6, 6, 3, stride), 0);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            const auto& c = colours[(y / 4) * 2 + x / 4];
            EXPECT_EQ(rgbAt(out, x, y, stride), (Pixel{c[0] * 17 + 2, c[1] * 17 + 2, c[2] * 17 + 2, 255}))
                << x << "," << y;
        }
        EXPECT_EQ(out[y * stride + 18], 0xEE);
        EXPECT_EQ(out[y * stride + 19], 0xEE);
    }
    EXPECT_EQ(out[stride * 6], 0xEE);
}

TEST(ETC1Decoder, RGB565OutputAndPixelSizes)
{
    const int red[3] = {15, 0, 0};
    int index[4][4] = {};
    index[0][0] = 1; // (255, 8, 8)
    Bytes out(4 * 4 * 2);
    ASSERT_EQ(veved2d::decodeETC1Image(etcIndividualBlock(red, red, 0, 0, false, index).data(), out.data(), 4, 4, 2, 8),
              0);
    // (255, 8, 8) packs to 31 << 11 | 2 << 5 | 1 = 0xF841, and the low byte is stored first.
    EXPECT_EQ(out[0], 0x41);
    EXPECT_EQ(out[1], 0xF8);
    EXPECT_EQ(veved2d::decodeETC1Image(out.data(), out.data(), 4, 4, 4, 16), -1);
}

TEST(PKMHeader, ValidityAndSizes)
{
    unsigned char header[16];
    veved2d::formatPKMHeader(header, 6, 5);
    EXPECT_TRUE(veved2d::isValidPKMHeader(header));
    EXPECT_EQ(veved2d::getPKMWidth(header), 6);
    EXPECT_EQ(veved2d::getPKMHeight(header), 5);
    // Sizes round up to whole 4 x 4 blocks of 8 bytes: 6 x 5 becomes 8 x 8, which is 4 blocks or
    // 32 bytes.
    EXPECT_EQ(veved2d::getETC1EncodedDataSize(6, 5), 32u);
    EXPECT_EQ(veved2d::getETC1EncodedDataSize(65535, 65535), 1u << 31); // no 32-bit wrap
    EXPECT_EQ(veved2d::getETC1EncodedDataSize(0x10000000u, 0x10000000u), UINT_MAX);

    unsigned char bad[16];
    std::memcpy(bad, header, 16);
    bad[9] = 12; // encoded width 12 is 6 above the width
    EXPECT_FALSE(veved2d::isValidPKMHeader(bad));
    std::memcpy(bad, header, 16);
    bad[9] = 4; // below the width
    EXPECT_FALSE(veved2d::isValidPKMHeader(bad));
    std::memcpy(bad, header, 16);
    bad[7] = 1; // format
    EXPECT_FALSE(veved2d::isValidPKMHeader(bad));
    std::memcpy(bad, header, 16);
    bad[5] = '1';
    EXPECT_FALSE(veved2d::isValidPKMHeader(bad));
}


// Row by row, two bits a pixel, the first pixel in the lowest bits; indices must be 0 to 3 or they
// spill into the next pixel. kCycleIndex gives 0xE4E4E4E4.
uint32_t colorIndexWord(const int index[16])
{
    uint32_t bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= static_cast<uint32_t>(index[i]) << (2 * i);
    return bits;
}

// The order of c0 and c1 is part of the data: DXT1 picks its palette by comparing them, so
// swapping the arguments changes the mode as well as the colours.
Bytes colorPart(unsigned c0, unsigned c1, const int index[16])
{
    Bytes part;
    appendLE16(part, c0);
    appendLE16(part, c1);
    appendLE32(part, colorIndexWord(index));
    return part;
}

// Sixteen 3-bit indices make 48 bits, hence the 64-bit accumulator. An index can straddle two
// bytes: index 1 throughout gives 49 92 24 twice over.
Bytes interpolatedAlphaPart(int a0, int a1, const int index[16])
{
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= static_cast<uint64_t>(index[i]) << (3 * i);
    Bytes part{static_cast<unsigned char>(a0), static_cast<unsigned char>(a1)};
    for (int i = 0; i < 6; ++i)
        part.push_back(static_cast<unsigned char>(bits >> (8 * i)));
    return part;
}

Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Column x shows palette entry x in each row, so a test reads entry n from pixel (n, y).
const int kCycleIndex[16] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};

std::vector<uint32_t> decodeS3TCBlock(const Bytes& block, veved2d::S3TCDecodeFlag flag)
{
    std::vector<uint32_t> out(16, 0);
    veved2d::decodeS3TC(block.data(), out.data(), 4, 4, flag);
    return out;
}


TEST(S3TCDecoder, DXT1FourAndThreeColourModes)
{
    // Red 0xF800 and blue 0x001F; the thirds use x 21 >> 6.
    auto four = decodeS3TCBlock(colorPart(0xF800, 0x001F, kCycleIndex), veved2d::S3TCDecodeFlag::DXT1);
    EXPECT_EQ(rgbaAt(four, 0, 0, 4), (Pixel{248, 0, 0, 255}));
    EXPECT_EQ(rgbaAt(four, 1, 0, 4), (Pixel{0, 0, 248, 255}));
    // Entry 2 is two parts c0 to one part c1: 2 x 248 x 21 >> 6 = 162 and 248 x 21 >> 6 = 81. The
    // five-bit channels are just shifted here, so full red is 248, not 255.
    EXPECT_EQ(rgbaAt(four, 2, 0, 4), (Pixel{162, 0, 81, 255}));
    EXPECT_EQ(rgbaAt(four, 3, 0, 4), (Pixel{81, 0, 162, 255}));

    // c0 <= c1: the midpoint, and index 3 is all zero.
    auto three = decodeS3TCBlock(colorPart(0x001F, 0xF800, kCycleIndex), veved2d::S3TCDecodeFlag::DXT1);
    EXPECT_EQ(rgbaAt(three, 2, 1, 4), (Pixel{124, 0, 124, 255}));
    EXPECT_EQ(rgbaAt(three, 3, 1, 4), (Pixel{0, 0, 0, 0}));

    // Six green bits expand with their top bits repeated.
    auto green = decodeS3TCBlock(colorPart(0x07E0, 0x07E0, kCycleIndex), veved2d::S3TCDecodeFlag::DXT1);
    EXPECT_EQ(rgbaAt(green, 0, 0, 4), (Pixel{0, 255, 0, 255}));
}

TEST(S3TCDecoder, DXT3ExplicitAlphaKeepsFourColours)
{
    // Pixel i gets the 4-bit alpha i, two pixels a byte with the first in the low half (0x10, 0x32
    // and so on). The value widens by x 17, hence 3 becomes 51.
    Bytes alpha;
    for (int i = 0; i < 16; i += 2)
        alpha.push_back(static_cast<unsigned char>(i | ((i + 1) << 4)));
    // c0 < c1, yet a block with an alpha part uses the four-colour palette.
    auto out = decodeS3TCBlock(concat(alpha, colorPart(0x001F, 0xF800, kCycleIndex)), veved2d::S3TCDecodeFlag::DXT3);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(rgbaAt(out, i % 4, i / 4, 4)[3], i * 17);
    EXPECT_EQ(rgbaAt(out, 3, 0, 4), (Pixel{162, 0, 81, 51}));
}

TEST(S3TCDecoder, DXT5AlphaPalettes)
{
    struct Case {
        int a0, a1, index, alpha;
    };
    // With a0 >= a1 the mixes are sevenths: index 2 is 6 x 255 / 7 = 218 and index 7 is 255 / 7 =
    // 36. With a0 < a1 they are fifths, 255 / 5 = 51 at index 2, and indices 6 and 7 are fixed at
    // 0 and 255, which is what equal ends would wrongly give in that mode.
    const Case cases[] = {
        {255, 0, 1, 0},   {255, 0, 7, 36},    {255, 0, 0, 255}, {255, 0, 2, 218},
        {100, 100, 6, 100}, {100, 100, 7, 100}, // equal ends use the seven-step palette
        {0, 255, 2, 51},  {0, 255, 6, 0},     {0, 255, 7, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a0 << "/" << c.a1 << " index " << c.index);
        int index[16];
        std::fill(std::begin(index), std::end(index), c.index);
        const Bytes block = concat(interpolatedAlphaPart(c.a0, c.a1, index), colorPart(0xF800, 0x001F, kCycleIndex));
        auto out = decodeS3TCBlock(block, veved2d::S3TCDecodeFlag::DXT5);
        EXPECT_EQ(rgbaAt(out, 0, 0, 4), (Pixel{248, 0, 0, c.alpha}));
        EXPECT_EQ(rgbaAt(out, 3, 3, 4)[3], c.alpha);
    }
}

TEST(S3TCDecoder, EdgeBlocksAreClippedToTheImage)
{
    // 6 x 2: two blocks, each shows its top-left 2 or 4 columns of two rows.
    const int zero[16] = {};
    const Bytes blocks = concat(colorPart(0xF800, 0, zero), colorPart(0x001F, 0, zero));
    // The second block lies in columns 4 to 7, of which 4 and 5 are kept. The extra word after the
    // 12 pixels must keep its filler.
    std::vector<uint32_t> out(6 * 2 + 1, 0xDEADBEEF);
    veved2d::decodeS3TC(blocks.data(), out.data(), 6, 2, veved2d::S3TCDecodeFlag::DXT1);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(rgbaAt(out, x, y, 6), x < 4 ? (Pixel{248, 0, 0, 255}) : (Pixel{0, 0, 248, 255}));
    }
    EXPECT_EQ(out[12], 0xDEADBEEFu);

    // An unknown mode writes nothing.
    std::vector<uint32_t> untouched(16, 7);
    veved2d::decodeS3TC(blocks.data(), untouched.data(), 4, 4, static_cast<veved2d::S3TCDecodeFlag>(2));
    EXPECT_EQ(untouched, std::vector<uint32_t>(16, 7));
}


std::vector<uint32_t> decodeATCBlock(const Bytes& block, veved2d::ATITCDecodeFlag flag)
{
    std::vector<uint32_t> out(16, 0);
    veved2d::decodeATITC(block.data(), out.data(), 4, 4, flag);
    return out;
}


TEST(ATITCDecoder, InterpolatedColourMode)
{
    // c0 has byte 2 from bits 10-14, c1 byte 0 from bits 0-4.
    auto out = decodeATCBlock(colorPart(31u << 10, 0x001F, kCycleIndex), veved2d::ATITCDecodeFlag::ATC_RGB);
    // Here the ends sit at entries 0 and 3 with the mixes between them, while in S3TC the ends are
    // entries 0 and 1.
    EXPECT_EQ(rgbaAt(out, 0, 0, 4), (Pixel{0, 0, 248, 255}));
    EXPECT_EQ(rgbaAt(out, 1, 0, 4), (Pixel{81, 0, 162, 255}));
    EXPECT_EQ(rgbaAt(out, 2, 0, 4), (Pixel{162, 0, 81, 255}));
    EXPECT_EQ(rgbaAt(out, 3, 0, 4), (Pixel{248, 0, 0, 255}));

    // c0's middle byte is its 6-bit field at bits 4-9; c1's is bits 5-10.
    auto green = decodeATCBlock(colorPart(0x03E0, 0x07E0, kCycleIndex), veved2d::ATITCDecodeFlag::ATC_RGB);
    EXPECT_EQ(rgbaAt(green, 0, 0, 4)[1], 251);
    EXPECT_EQ(rgbaAt(green, 3, 0, 4)[1], 255);
}

TEST(ATITCDecoder, ModeBitPaletteSubtractsPerChannel)
{
    // c0 = (120, 0, 128), c1 = (248, 0, 248): entries 0, c0 - c1/4, c0, c1.
    const unsigned c0 = 0x8000u | (16u << 10) | 15u;
    const unsigned c1 = (31u << 11) | 31u;
    auto out = decodeATCBlock(colorPart(c0, c1, kCycleIndex), veved2d::ATITCDecodeFlag::ATC_RGB);
    EXPECT_EQ(rgbaAt(out, 0, 0, 4), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(rgbaAt(out, 1, 0, 4), (Pixel{58, 0, 66, 255}));
    EXPECT_EQ(rgbaAt(out, 2, 0, 4), (Pixel{120, 0, 128, 255}));
    EXPECT_EQ(rgbaAt(out, 3, 0, 4), (Pixel{248, 0, 248, 255}));

    // A channel that would go below zero stops at 0 and leaves its neighbour alone.
    auto clamped = decodeATCBlock(colorPart(0x8000u | (16u << 5) | 1u, 31u, kCycleIndex),
                                  veved2d::ATITCDecodeFlag::ATC_RGB);
    // Byte 0 is 8 - 248 / 4 = 8 - 62, held at 0. The middle byte is 130, from the field value 32,
    // and a borrow from byte 0 in packed arithmetic would lower it.
    EXPECT_EQ(rgbaAt(clamped, 1, 0, 4), (Pixel{0, 130, 0, 255}));
}

TEST(ATITCDecoder, AlphaPartsComeFirst)
{
    int index[16];
    std::fill(std::begin(index), std::end(index), 7);
    auto interpolated = decodeATCBlock(concat(interpolatedAlphaPart(255, 0, index), colorPart(0x000F, 0, kCycleIndex)),
                                       veved2d::ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA);
    EXPECT_EQ(rgbaAt(interpolated, 0, 0, 4), (Pixel{120, 0, 0, 36}));

    Bytes explicitAlpha(8, 0x5A);
    auto explicitOut = decodeATCBlock(concat(explicitAlpha, colorPart(0x000F, 0, kCycleIndex)),
                                      veved2d::ATITCDecodeFlag::ATC_EXPLICIT_ALPHA);
    EXPECT_EQ(rgbaAt(explicitOut, 0, 0, 4), (Pixel{120, 0, 0, 0xA * 17}));
    EXPECT_EQ(rgbaAt(explicitOut, 1, 0, 4)[3], 0x5 * 17);
}


// Opaque colours of a PVRTC colour word: A takes 5, 5, 4 bits, B 5, 5, 5.
uint32_t pvrtcOpaqueA(int r5, int g5, int b4, bool modeBit)
{
    // Fills the low 16 bits of the colour word; bit 15 marks the colour as opaque. The mode bit
    // takes the place of a fifth blue bit, so b4 runs from 0 to 15.
    return 0x8000u | (r5 << 10) | (g5 << 5) | (b4 << 1) | (modeBit ? 1u : 0u);
}

uint32_t pvrtcOpaqueB(int r5, int g5, int b5)
{
    // Fills the high 16 bits, so the result can be ORed with a colour A; bit 31 is this colour's
    // own opaque flag.
    return 0x80000000u | (r5 << 26) | (g5 << 21) | (b5 << 16);
}

Bytes pvrtcBlock(uint32_t modulation, uint32_t color)
{
    Bytes block;
    appendLE32(block, modulation);
    appendLE32(block, color);
    return block;
}

// PVRTC mixes the colours of neighbouring blocks. Identical blocks take that mixing, and the block
// order, out of the result, which leaves the modulation to test.
Bytes repeatBlock(const Bytes& block, int count)
{
    Bytes out;
    for (int i = 0; i < count; ++i)
        out.insert(out.end(), block.begin(), block.end());
    return out;
}

std::vector<uint32_t> decodePVRTC(const Bytes& data, int w, int h, bool twoBit)
{
    std::vector<uint32_t> out(static_cast<size_t>(w) * h, 0);
    veved2d::decompressPVRTC(data.data(), w, h, out.data(), twoBit);
    return out;
}

// Every pixel of a flat image has the same value.
void expectFlat(const std::vector<uint32_t>& out, int w, int h, const Pixel& expected)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(rgbaAt(out, x, y, w), expected) << x << "," << y;
}


TEST(PVRTCDecoder, FourBitModulationBlendsTheTwoImages)
{
    // An 8 x 8 image at 4 x 4 pixels a block takes four blocks. A pixel has two modulation bits: 0
    // shows colour A, 3 shows B.
    const uint32_t colors = pvrtcOpaqueA(31, 0, 0, false) | pvrtcOpaqueB(0, 0, 31);
    expectFlat(decodePVRTC(repeatBlock(pvrtcBlock(0x00000000u, colors), 4), 8, 8, false), 8, 8, {255, 0, 0, 255});
    expectFlat(decodePVRTC(repeatBlock(pvrtcBlock(0xFFFFFFFFu, colors), 4), 8, 8, false), 8, 8, {0, 0, 255, 255});

    // Values 1 and 2 lie between, mirrored: 3/8 and 5/8 of the way to B.
    const Pixel one = rgbaAt(decodePVRTC(repeatBlock(pvrtcBlock(0x55555555u, colors), 4), 8, 8, false), 5, 5, 8);
    const Pixel two = rgbaAt(decodePVRTC(repeatBlock(pvrtcBlock(0xAAAAAAAAu, colors), 4), 8, 8, false), 5, 5, 8);
    // A is pure red and B pure blue, so the two channels show the two weights. Comparing them
    // crosswise checks the symmetry without fixing exact values.
    EXPECT_GT(one[0], one[2]);
    EXPECT_EQ(one[0], two[2]);
    EXPECT_EQ(one[2], two[0]);
    EXPECT_EQ(one[3], 255);
}

TEST(PVRTCDecoder, PunchThroughAndTranslucentColours)
{
    // Mode bit set: value 2 is transparent, value 1 the plain average.
    const uint32_t colors = pvrtcOpaqueA(31, 0, 0, true) | pvrtcOpaqueB(0, 0, 31);
    const auto punch = decodePVRTC(repeatBlock(pvrtcBlock(0xAAAAAAAAu, colors), 4), 8, 8, false);
    EXPECT_EQ(rgbaAt(punch, 3, 3, 8)[3], 0);
    const Pixel half = rgbaAt(decodePVRTC(repeatBlock(pvrtcBlock(0x55555555u, colors), 4), 8, 8, false), 3, 3, 8);
    EXPECT_EQ(half[0], half[2]);
    EXPECT_EQ(half[3], 255);

    // A translucent colour A: 3 alpha bits (7 -> 14 of 15) and 4, 4, 3 colour bits.
    const uint32_t translucent = (7u << 12) | (15u << 8) | (0u << 4) | (7u << 1);
    // Bit 15 is clear, so A is translucent. Modulation 0 shows A alone: alpha is 14 x 17 = 238,
    // and red 15 and blue 7, the largest values of 4 and 3 bits, widen to 255.
    expectFlat(decodePVRTC(repeatBlock(pvrtcBlock(0, translucent | pvrtcOpaqueB(0, 0, 0)), 4), 8, 8, false), 8, 8,
               {255, 0, 255, 238});
}

TEST(PVRTCDecoder, TwoBitModes)
{
    // 8 x 4 pixel blocks, one bit a pixel in the plain mode.
    const uint32_t colors = pvrtcOpaqueA(0, 31, 0, false) | pvrtcOpaqueB(31, 31, 31);
    expectFlat(decodePVRTC(repeatBlock(pvrtcBlock(0, colors), 4), 16, 8, true), 16, 8, {0, 255, 0, 255});
    expectFlat(decodePVRTC(repeatBlock(pvrtcBlock(0xFFFFFFFFu, colors), 4), 16, 8, true), 16, 8, {255, 255, 255, 255});

    // Interpolated mode: stored values of 3 everywhere give B between them too.
    const uint32_t interpolated = pvrtcOpaqueA(0, 31, 0, true) | pvrtcOpaqueB(31, 31, 31);
    expectFlat(decodePVRTC(repeatBlock(pvrtcBlock(0xFFFFFFFFu, interpolated), 4), 16, 8, true), 16, 8,
               {255, 255, 255, 255});
}


// Morton order: block row bits in the even positions, column bits in the
// odd ones, the rest of the longer side above.
uint32_t morton(uint32_t x, uint32_t y, uint32_t blocksX, uint32_t blocksY)
{
    // Take block (5, 1) of 8 x 2: the loop runs once and gives 1 from y and 2 from x, then the
    // rest of x, 5 >> 1 = 2, goes in above as 2 << 2 = 8, so the index is 11. Both sides have to
    // be powers of two. In a square the last term adds 0.
    uint32_t index = 0;
    int shift = 0;
    for (uint32_t bit = 1; bit < std::min(blocksX, blocksY); bit <<= 1, ++shift)
        index |= ((y & bit) ? 1u : 0u) << (2 * shift) | ((x & bit) ? 1u : 0u) << (2 * shift + 1);
    return index | ((blocksX > blocksY ? x : y) >> shift) << (2 * shift);
}


TEST(PVRTCDecoder, BlocksAreReadInTwiddledOrder)
{
    // At a block's centre the upscaled image is that block's colour alone.
    for (auto size : {std::pair<int, int>{4, 4}, std::pair<int, int>{8, 2}, std::pair<int, int>{2, 8}}) {
        const int blocksX = size.first;
        const int blocksY = size.second;
        SCOPED_TRACE(::testing::Message() << blocksX << "x" << blocksY);
        Bytes data(static_cast<size_t>(blocksX) * blocksY * 8);
        for (int by = 0; by < blocksY; ++by) {
            for (int bx = 0; bx < blocksX; ++bx) {
                // Up to 16 blocks use the values 8 to 23, which fit in 5 bits, so a block read
                // from a wrong place shows a wrong red.
                const int red = by * blocksX + bx + 8; // distinct 5-bit values
                const Bytes block = pvrtcBlock(0, pvrtcOpaqueA(red, 0, 0, false) | pvrtcOpaqueB(0, 0, 0));
                std::memcpy(&data[morton(bx, by, blocksX, blocksY) * 8], block.data(), 8);
            }
        }
        const int w = blocksX * 4;
        const auto out = decodePVRTC(data, w, blocksY * 4, false);
        for (int by = 0; by < blocksY; ++by) {
            for (int bx = 0; bx < blocksX; ++bx) {
                const int red = by * blocksX + bx + 8;
                EXPECT_EQ(rgbaAt(out, bx * 4 + 2, by * 4 + 2, w)[0], (red << 3) | (red >> 2)) << bx << "," << by;
            }
        }
    }
}

TEST(PVRTCDecoder, UpscalingWrapsAtTheEdges)
{
    // Two columns of blocks, red on the left, black on the right: pixel 0 is
    // between the right column (wrapped) and the left one, like pixel 4.
    Bytes data(4 * 8);
    const Bytes left = pvrtcBlock(0, pvrtcOpaqueA(31, 0, 0, false) | pvrtcOpaqueB(0, 0, 0));
    const Bytes right = pvrtcBlock(0, pvrtcOpaqueA(0, 0, 0, false) | pvrtcOpaqueB(0, 0, 0));
    // Both rows of blocks are alike, so the vertical mixing changes nothing and differences come
    // from the horizontal direction.
    for (int by = 0; by < 2; ++by) {
        std::memcpy(&data[morton(0, by, 2, 2) * 8], left.data(), 8);
        std::memcpy(&data[morton(1, by, 2, 2) * 8], right.data(), 8);
    }
    const auto out = decodePVRTC(data, 8, 8, false);
    const Pixel wrapped = rgbaAt(out, 0, 2, 8);
    EXPECT_EQ(wrapped, rgbaAt(out, 4, 2, 8));
    // Were the edge held instead of wrapped, pixel 0 would be the full 255 of the left block.
    EXPECT_GT(wrapped[0], 0);
    EXPECT_LT(wrapped[0], 255);
    EXPECT_EQ(rgbaAt(out, 2, 2, 8)[0], 255);
    EXPECT_EQ(rgbaAt(out, 6, 2, 8)[0], 0);
}

} // namespace decodertest

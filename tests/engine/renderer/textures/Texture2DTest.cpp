/*
 * Pins the pixel format tables of the texture class, its conversion of pixel data and its cap
 * insets. The table tests compare against literal values, so a change to the table must be
 * repeated here. Successful conversions run through a helper that copies out the result and
 * settles ownership, because the converter hands back either a buffer of its own or the caller's
 * input.
 */
#include "engine/renderer/textures/Texture2D.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using PF = veved2d::Texture2D::PixelFormat;

TEST(Texture2DPixelFormatInfo, HoldsExactlyTheTwelveUploadableFormats)
{
    const auto& infoMap = veved2d::Texture2D::getPixelFormatInfoMap();
    // Together with the twelve ids found below, the size rules out an extra entry under an id that
    // neither list names.
    EXPECT_EQ(infoMap.size(), 12u);
    for (int f : {-1, 0, 10, 11, 12, 13, 14, 18, 19, 20})
        EXPECT_EQ(infoMap.count(static_cast<PF>(f)), 0u) << "format " << f;
    for (int f : {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17})
        EXPECT_EQ(infoMap.count(static_cast<PF>(f)), 1u) << "format " << f;
}

TEST(Texture2DPixelFormatInfo, RowsCarryTheGLDescription)
{
    struct Row {
        PF format;
        uint32_t internalFormat, glFormat, type;
        int bits;
        bool compressed, alpha;
    };
    // The alpha flag does not follow the name: A8 and the three compressed formats carry false.
    // Compressed rows hold 0xFFFFFFFF as both format and type.
    const Row rows[] = {
        {PF::BGRA8888, 0x80E1, 0x80E1, 0x1401, 32, false, true},
        {PF::RGBA8888, 0x1908, 0x1908, 0x1401, 32, false, true},
        {PF::RGBA4444, 0x1908, 0x1908, 0x8033, 16, false, true},
        {PF::RGB5A1, 0x1908, 0x1908, 0x8034, 16, false, true},
        {PF::RGB565, 0x1907, 0x1907, 0x8363, 16, false, false},
        {PF::RGB888, 0x1907, 0x1907, 0x1401, 24, false, false},
        {PF::A8, 0x1906, 0x1906, 0x1401, 8, false, false},
        {PF::I8, 0x1909, 0x1909, 0x1401, 8, false, false},
        {PF::AI88, 0x190A, 0x190A, 0x1401, 16, false, true},
        {PF::S3TC_DXT1, 0x83F1, 0xFFFFFFFF, 0xFFFFFFFF, 4, true, false},
        {PF::S3TC_DXT3, 0x83F2, 0xFFFFFFFF, 0xFFFFFFFF, 8, true, false},
        {PF::S3TC_DXT5, 0x83F3, 0xFFFFFFFF, 0xFFFFFFFF, 8, true, false},
    };
    const auto& infoMap = veved2d::Texture2D::getPixelFormatInfoMap();
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.format));
        const auto& info = infoMap.at(row.format);
        EXPECT_EQ(info.internalFormat, row.internalFormat);
        EXPECT_EQ(info.format, row.glFormat);
        EXPECT_EQ(info.type, row.type);
        EXPECT_EQ(info.bitsPerPixel, row.bits);
        EXPECT_EQ(info.compressed, row.compressed);
        EXPECT_EQ(info.hasAlpha, row.alpha);
    }
}

TEST(Texture2DPixelFormatInfo, NamesFormatsTwoToTwenty)
{
    // Index 0 is format 2, so format f sits at f - 2 and format 20 at index 18. A name does not
    // mean that a format can be uploaded: the PVRTC, ETC and ATC formats have no row in the info
    // map. BGRA8888, format 1, is the other way round, with a row but no name.
    const char* names[] = {"RGBA8888", "RGB888",    "RGB565",    "A8",      "I8",
                           "AI88",     "RGBA4444",  "RGB5A1",    "PVRTC4",  "PVRTC4A",
                           "PVRTC2",   "PVRTC2A",   "ETC",       "S3TC_DXT1", "S3TC_DXT3",
                           "S3TC_DXT5", "ATC_RGB",  "ATC_EXPLICIT_ALPHA", "ATC_INTERPOLATED_ALPHA"};
    for (int f = 2; f <= 20; ++f) {
        const char* name = veved2d::Texture2D::getStringForFormat(static_cast<PF>(f));
        ASSERT_NE(name, nullptr) << f;
        EXPECT_STREQ(name, names[f - 2]);
    }
    for (int f : {-1, 0, 1, 21, 1000})
        EXPECT_EQ(veved2d::Texture2D::getStringForFormat(static_cast<PF>(f)), nullptr) << f;
}

} // namespace

namespace {

using Format = veved2d::Texture2D::PixelFormat;

// The converted bytes of one source buffer.
std::vector<unsigned char> convertBytes(std::vector<unsigned char> in, Format from, Format to, Format* result)
{
    unsigned char* out = nullptr;
    size_t outLength = 0;
    *result = veved2d::Texture2D::convertPixelData(in.data(), in.size(), from, to, &out, &outLength);
    std::vector<unsigned char> bytes(out, out + outLength);
    // A pair that cannot be converted gives back the input pointer, which belongs to the vector;
    // only a different buffer has to be freed. The copy above must be taken first.
    if (out != in.data())
        std::free(out);
    return bytes;
}

uint16_t word(const std::vector<unsigned char>& bytes, size_t index = 0)
{
    uint16_t value = 0;
    // Copying avoids a misaligned read and takes the two bytes in the machine's own order.
    std::memcpy(&value, bytes.data() + index * 2, 2);
    return value;
}

TEST(Texture2DConvert, SixteenBitTargets)
{
    // Channels keep their top bits, with red highest. In RGBA4444, 255, 128, 0 and 200 become F,
    // 8, 0 and C, hence 0xF80C. In RGB5A1, (31 << 11) + (16 << 6) + 0 + 1 is 0xFC01. The alpha bit
    // is the top bit of the source alpha, so 0x7F gives 0 and 0x80 gives 1. Sources without alpha
    // count as opaque, which is why black becomes 0x0001.
    struct Case {
        std::vector<unsigned char> in;
        Format from;
        Format to;
        uint16_t expected;
    } cases[] = {
        {{255, 128, 0, 200}, Format::RGBA8888, Format::RGBA4444, 0xF80C},
        {{255, 128, 0, 200}, Format::RGBA8888, Format::RGB5A1, 0xFC01},
        {{255, 128, 0, 200}, Format::RGBA8888, Format::RGB565, 0xFC00},
        {{0x80, 0x7F}, Format::AI88, Format::RGB5A1, 0x8420},
        {{0x80, 0x80}, Format::AI88, Format::RGB5A1, 0x8421},
        {{0xFF}, Format::I8, Format::RGBA4444, 0xFFFF},
        {{0, 0, 0}, Format::RGB888, Format::RGB5A1, 0x0001},
    };
    for (const auto& c : cases) {
        Format result = Format::NONE;
        const auto out = convertBytes(c.in, c.from, c.to, &result);
        EXPECT_EQ(result, c.to);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(word(out), c.expected) << std::hex << c.expected;
    }
}

TEST(Texture2DConvert, ByteTargetsAndLuminance)
{
    // The greys match the usual weights of 0.299 for red and 0.114 for blue: 255 gives 76 and 29.
    // RGB888 to A8 stores that grey, whereas AI88 to A8 takes the alpha byte. The fifth byte in
    // the RGBA8888 to RGB888 row is an incomplete pixel and is dropped.
    struct Case {
        std::vector<unsigned char> in;
        Format from;
        Format to;
        std::vector<unsigned char> expected;
    } cases[] = {
        {{255, 255, 255, 0, 0, 255, 255, 0, 0}, Format::RGB888, Format::I8, {255, 29, 76}},
        {{0, 0, 255}, Format::RGB888, Format::A8, {29}},
        {{0, 0, 255}, Format::RGB888, Format::AI88, {29, 255}},
        {{10, 20, 30}, Format::RGB888, Format::RGBA8888, {10, 20, 30, 255}},
        {{1, 2, 3, 4, 9}, Format::RGBA8888, Format::RGB888, {1, 2, 3}},
        {{255, 0, 0, 7}, Format::RGBA8888, Format::AI88, {76, 7}},
        {{5, 6}, Format::AI88, Format::RGBA8888, {5, 5, 5, 6}},
        {{5, 6}, Format::AI88, Format::A8, {6}},
        {{5, 6}, Format::AI88, Format::I8, {5}},
        {{9, 8}, Format::I8, Format::AI88, {9, 255, 8, 255}},
        {{9}, Format::I8, Format::RGB888, {9, 9, 9}},
    };
    for (const auto& c : cases) {
        Format result = Format::NONE;
        EXPECT_EQ(convertBytes(c.in, c.from, c.to, &result), c.expected)
            << static_cast<int>(c.from) << " -> " << static_cast<int>(c.to);
        EXPECT_EQ(result, c.to);
    }
}

TEST(Texture2DConvert, UnsupportedPairsReturnTheInput)
{
    struct Case {
        Format from;
        Format to;
    } cases[] = {
        {Format::RGBA8888, Format::AUTO},      {Format::RGBA8888, Format::RGBA8888},
        {Format::RGBA8888, Format::BGRA8888},  {Format::RGBA8888, Format::PVRTC4},
        {Format::RGBA8888, Format::NONE},      {Format::I8, Format::A8},
        {Format::RGB565, Format::RGBA8888},    {Format::A8, Format::RGBA8888},
    };
    unsigned char pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const auto& c : cases) {
        unsigned char* out = nullptr;
        size_t outLength = 0;
        // Getting the source format back tells the caller that nothing was converted. The output
        // then is the input buffer itself, so it must not be freed separately. The converter is
        // called directly because convertBytes would hide that pointer.
        EXPECT_EQ(veved2d::Texture2D::convertPixelData(pixels, sizeof(pixels), c.from, c.to, &out, &outLength), c.from);
        EXPECT_EQ(out, pixels);
        EXPECT_EQ(outLength, sizeof(pixels));
    }
}

} // namespace

namespace {

TEST(Texture2DCapInsets, FramesFallBackToTheTextureWideInsets)
{
    auto* texture = new veved2d::Texture2D();
    EXPECT_FALSE(texture->hasCapInsetInfo());
    // Frames are keys only; never dereferenced.
    auto* frame = reinterpret_cast<veved2d::SpriteFrame*>(uintptr_t{0x10});
    const veved2d::Rect wide(1, 2, 3, 4);
    const veved2d::Rect own(5, 6, 7, 8);
    // The null frame stands for the whole texture; its insets answer for frames without an entry
    // of their own.
    texture->setCapInsetsForFrame(nullptr, wide);
    texture->setCapInsetsForFrame(frame, own);
    ASSERT_TRUE(texture->hasCapInsetInfo());
    EXPECT_TRUE(texture->getCapInsetsForFrame(frame).equals(own));
    texture->removeCapInsetsForFrame(frame);
    EXPECT_TRUE(texture->getCapInsetsForFrame(frame).equals(wide));
    texture->release();
}

} // namespace

/*
 * Pins down the static tables of Texture2D: which pixel formats have upload information, what that
 * information holds, and which formats have a name. The tests only read these tables and compare
 * them with values written out here, so a changed row has to be changed in both places. The two
 * tables cover different sets of formats, which is why they are tested apart.
 */
#include "engine/renderer/Texture2D.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using PF = veved2d::Texture2D::PixelFormat;

TEST(Texture2DPixelFormatInfo, HoldsExactlyTheTwelveUploadableFormats)
{
    const auto& infoMap = veved2d::Texture2D::getPixelFormatInfoMap();
    EXPECT_EQ(infoMap.size(), 12u);
    // Together with the list below this covers every value from 0 to 20 once, plus -1. The nine
    // formats 1 to 9 and the three from 15 to 17 make up the twelve.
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
    // The alpha flag can't be worked out from the name: A8 and the three S3TC rows have it false.
    // Sizes are in bits because S3TC_DXT1 takes only 4 per pixel, less than a byte.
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
        // Adds the format number to failure messages, as the checks below are the same lines for
        // every row.
        SCOPED_TRACE(static_cast<int>(row.format));
        // Uses at, which throws for a missing format instead of giving an empty row to compare.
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
    // The first name belongs to format 2, hence the index f - 2: format 16 reads names[14],
    // S3TC_DXT3, and format 20 reads names[18], the last.
    const char* names[] = {"RGBA8888", "RGB888",    "RGB565",    "A8",      "I8",
                           "AI88",     "RGBA4444",  "RGB5A1",    "PVRTC4",  "PVRTC4A",
                           "PVRTC2",   "PVRTC2A",   "ETC",       "S3TC_DXT1", "S3TC_DXT3",
                           "S3TC_DXT5", "ATC_RGB",  "ATC_EXPLICIT_ALPHA", "ATC_INTERPOLATED_ALPHA"};
    for (int f = 2; f <= 20; ++f) {
        const char* name = veved2d::Texture2D::getStringForFormat(static_cast<PF>(f));
        ASSERT_NE(name, nullptr) << f;
        EXPECT_STREQ(name, names[f - 2]);
    }
    // Format 1 has a row in the information map but no name, whereas 10 to 14 have names but no
    // row.
    for (int f : {-1, 0, 1, 21, 1000})
        EXPECT_EQ(veved2d::Texture2D::getStringForFormat(static_cast<PF>(f)), nullptr) << f;
}

} // namespace

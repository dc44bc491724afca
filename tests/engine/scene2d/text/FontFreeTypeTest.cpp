/*
 * Checks the FreeType-backed font against FreeType itself: sizes, kerning, glyph images with and
 * without an outline, the shared cache of file data, and the behaviour after a shutdown. Fonts
 * come from make(), which leaves the test holding the one reference it later gives back, so the
 * tests can watch cache entries appear and go as fonts are released. The content scale and the
 * FreeType state are shared by the whole process, and TearDown() resets both after each test.
 * Expected numbers are mostly read from the face at run time, so they follow the installed fonts.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/text/TextUtils.h"
#include "engine/scene2d/text/FontFreeType.h"

#include "engine/scene2d/text/TinyTrueType.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace veved2d {
namespace {

// Both files must be installed at these paths. The kerning test also needs the first to have a
// kerning table and the second to have none.
const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

class FontFreeTypeTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The fonts go first, while FreeType is still up. The shutdown then clears the static
        // state, so no cache entry or count reaches the next test.
        for (FontFreeType* font : fonts)
            font->release();
        fonts.clear();
        Director::getInstance()->setContentScaleFactor(1.0f);
        FontFreeType::shutdownFreeType();
    }

    // A font kept by the test.
    FontFreeType* make(const std::string& file, float size, int outline = 0, bool distanceField = false)
    {
        // The test takes its own reference before the pool is cleared; the other way round the
        // font would be destroyed at once. With the pool's reference gone, a single release() in a
        // test really ends the font, which the cache counts depend on. A null result is passed on
        // and not stored.
        FontFreeType* font = FontFreeType::create(file, size, GlyphSet::DYNAMIC, nullptr, distanceField, outline);
        if (font) {
            font->retain();
            fonts.push_back(font);
            AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        }
        return font;
    }

    // The number of live users the cache records for the file, with 0 standing for no entry. It
    // looks up with find(), so asking does not create an entry.
    static int dataCount(const std::string& file)
    {
        auto it = FontFreeType::getFontDataCache().find(file);
        return it == FontFreeType::getFontDataCache().end() ? 0 : it->second.referenceCount;
    }

    std::vector<FontFreeType*> fonts;
};

TEST_F(FontFreeTypeTest, CharacterSizeAndStrokerFollowTheContentScale)
{
    struct Case {
        float scale;
        int ppem;
        float outline;
    };
    // The outline of 2 is scaled like the size: at content scale 2 the font has 40 pixels per em
    // and a stroke radius of 4.
    for (const Case& c : {Case{1.0f, 20, 2.0f}, Case{2.0f, 40, 4.0f}}) {
        Director::getInstance()->setContentScaleFactor(c.scale);
        FontFreeType* font = make(kSans, 20.0f, 2);
        ASSERT_NE(font, nullptr);
        // 20 pt x 64 x scale at 72 dpi.
        EXPECT_EQ(font->getFace()->size->metrics.x_ppem, c.ppem);
        EXPECT_EQ(font->getFace()->size->metrics.y_ppem, c.ppem);
        EXPECT_FLOAT_EQ(font->getOutlineSize(), c.outline);
        const auto& m = font->getFace()->size->metrics;
        // Face metrics are in 1/64 pixel, so >> 6 gives whole pixels. The height is shifted after
        // the subtraction; shifting both parts first could differ by one pixel.
        EXPECT_EQ(font->getFontMaxHeight(), (m.ascender - m.descender) >> 6);
        EXPECT_EQ(font->getFontAscender(), m.ascender >> 6);

        // The stroked border reaches the radius beyond the glyph on each side.
        FT_BBox box;
        // The outline image belongs to the caller, and the unique_ptr frees it with delete[].
        std::unique_ptr<unsigned char[]> image(font->getOutlineBitmap('l', box));
        ASSERT_NE(image, nullptr);
        // FT_LOAD_NO_BITMAP keeps an embedded bitmap from being used, so the width measured is
        // that of the unstroked outline.
        ASSERT_EQ(FT_Load_Char(font->getFace(), 'l', FT_LOAD_NO_BITMAP), 0);
        const long glyphWidth = font->getFace()->glyph->metrics.width >> 6;
        // The stroke adds its radius on the left and on the right: 4 pixels at scale 1 and 8 at
        // scale 2. The tolerance of 2 takes up the rounding of both widths to whole pixels.
        EXPECT_NEAR(((box.xMax - box.xMin) >> 6) - glyphWidth, 2 * c.outline, 2.0) << c.scale;
    }
}

TEST_F(FontFreeTypeTest, FontsOfOneFileShareOneDataEntry)
{
    FontFreeType* a = make(kSans, 12.0f);
    FontFreeType* b = make(kSans, 30.0f);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(dataCount(kSans), 2);
    // Kept to show below that releaseFont() neither frees nor reloads the bytes of a font in use.
    const unsigned char* bytes = FontFreeType::getFontDataCache().at(kSans).data.getBytes();

    // The entry is in use: releasing the cached data keeps it.
    FontFreeType::releaseFont("DejaVuSans");
    EXPECT_EQ(FontFreeType::getFontDataCache().at(kSans).data.getBytes(), bytes);

    // Taken off the list before its release, or TearDown() would release it a second time. The
    // count falls from 2 to 1 here, and the release of the last font removes the entry.
    fonts.pop_back();
    b->release();
    EXPECT_EQ(dataCount(kSans), 1);
    EXPECT_EQ(a->getKerningForPair('A', 'V'), a->getKerningForPair('A', 'V')); // the face still reads
    fonts.pop_back();
    a->release();
    EXPECT_EQ(FontFreeType::getFontDataCache().count(kSans), 0u);
}

TEST_F(FontFreeTypeTest, UnreadableFilesGiveNullAndLeaveNoEntry)
{
    const std::string missing = "/nonexistent/font.ttf";
    EXPECT_EQ(make(missing, 12.0f), nullptr);
    EXPECT_EQ(FontFreeType::getFontDataCache().count(missing), 0u);
    // A file that is not a face.
    EXPECT_EQ(make("/etc/hostname", 12.0f), nullptr);
    EXPECT_EQ(FontFreeType::getFontDataCache().count("/etc/hostname"), 0u);
}

// A size that is not a number, below 0 or past 4096 pixels makes no font,
// with one line; 0 is FreeType's smallest size.
TEST_F(FontFreeTypeTest, SizesThatCannotBeSetMakeNoFont)
{
    // The limit applies to size times content scale: 2049 at scale 2 is 4098 pixels and fails,
    // while 2048 at scale 2 is exactly 4096 and passes. Size 0 is accepted and gives 1 pixel per
    // em.
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float size;
        float scale;
        int ppem; // 0: no font
    } cases[] = {
        {1e30f, 1.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0}, {inf, 1.0f, 0}, {-inf, 1.0f, 0},
        {-1.0f, 1.0f, 0}, {-0.01f, 1.0f, 0}, {30000.0f, 1.0f, 0}, {4097.0f, 1.0f, 0}, {2049.0f, 2.0f, 0},
        {0.0f, 1.0f, 1}, {4096.0f, 1.0f, 4096}, {2048.0f, 2.0f, 4096}, {20.0f, 1.0f, 20},
    };
    for (const auto& c : cases) {
        Director::getInstance()->setContentScaleFactor(c.scale);
        FontFreeType* font = nullptr;
        // The font is made inside the capture, so the text holds just what this one call logged:
        // one line for a refused size, nothing for an accepted one.
        const std::string text = testsupport::logOf([&] { font = make(kSans, c.size); });
        Director::getInstance()->setContentScaleFactor(1.0f);
        if (c.ppem == 0) {
            EXPECT_EQ(font, nullptr) << c.size;
            EXPECT_EQ(testsupport::lineCount(text), 1) << c.size << ": " << text;
            EXPECT_NE(text.find("font size"), std::string::npos) << text;
        } else {
            ASSERT_NE(font, nullptr) << c.size;
            EXPECT_EQ(font->getFace()->size->metrics.y_ppem, c.ppem) << c.size;
            EXPECT_EQ(text, "");
        }
    }
}

TEST_F(FontFreeTypeTest, KerningArrayMatchesFreeTypeAndIsZeroWithoutATable)
{
    const std::u32string text = U"AVATAR To WAVE, Ty. LT";
    FontFreeType* sans = make(kSans, 24.0f);
    FontFreeType* mono = make(kMono, 24.0f);
    ASSERT_TRUE(sans && mono);
    ASSERT_TRUE(FT_HAS_KERNING(sans->getFace()));
    ASSERT_FALSE(FT_HAS_KERNING(mono->getFace()));

    // Set to -1 so that a call that leaves count alone is noticed.
    int count = -1;
    std::unique_ptr<int[]> kern(sans->getKerningForText(text, count));
    ASSERT_EQ(count, static_cast<int>(text.size()));
    // Entry i is the adjustment between letters i - 1 and i, so the first entry has no pair and is
    // 0.
    EXPECT_EQ(kern[0], 0);
    // Counts the entries that are not 0. An array of zeros could otherwise match a face that
    // returned no kerning for this text.
    int nonZero = 0;
    FT_Face face = sans->getFace();
    for (size_t i = 1; i < text.size(); ++i) {
        FT_Vector v;
        ASSERT_EQ(FT_Get_Kerning(face, FT_Get_Char_Index(face, text[i - 1]), FT_Get_Char_Index(face, text[i]),
                                 FT_KERNING_DEFAULT, &v),
                  0);
        EXPECT_EQ(kern[i], v.x >> 6) << i;
        nonZero += kern[i] != 0;
    }
    EXPECT_GT(nonZero, 3);

    // A face without a table still gives an array of full length, filled with zeros, and not null.
    count = -1;
    std::unique_ptr<int[]> flat(mono->getKerningForText(text, count));
    ASSERT_EQ(count, static_cast<int>(text.size()));
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(flat[i], 0);

    // One letter, and an empty text.
    std::unique_ptr<int[]> one(sans->getKerningForText(U"A", count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(one[0], 0);
    // Empty text gives null but does set count to 0. This differs from a font without a face,
    // which leaves count as it was.
    EXPECT_EQ(sans->getKerningForText(U"", count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(sans->getKerningForPair('A', 0x10FFFF), 0); // no glyph
}

TEST_F(FontFreeTypeTest, OutlinedGlyphIsOutlineThenFillPerPixel)
{
    FontFreeType* plain = make(kSans, 24.0f);
    FontFreeType* outlined = make(kSans, 24.0f, 2);
    ASSERT_TRUE(plain && outlined);

    long pw = 0, ph = 0;
    Rect prect;
    int padvance = 0;
    const unsigned char* fill = plain->getGlyphBitmap('O', pw, ph, prect, padvance);
    ASSERT_TRUE(fill && pw > 0 && ph > 0);
    // Copied because the plain font's pointer is not the caller's to free, unlike the outlined
    // image below, which is owned and deleted here.
    const std::vector<unsigned char> plainBitmap(fill, fill + pw * ph);

    long w = 0, h = 0;
    Rect rect;
    int advance = 0;
    std::unique_ptr<unsigned char[]> image(outlined->getGlyphBitmap('O', w, h, rect, advance));
    ASSERT_NE(image, nullptr);
    // The outline makes the image larger but must not move the next letter, so both advances are
    // equal.
    EXPECT_EQ(advance, padvance);
    EXPECT_GT(w, pw);
    EXPECT_GT(h, ph);
    EXPECT_EQ(rect.size.width, w);
    EXPECT_EQ(rect.size.height, h);

    // The fill sits in the second byte where the plain glyph lies in the
    // combined image; the top of the image is the outline size minus rect.y.
    const long blendMaxY = static_cast<long>(outlined->getOutlineSize() - rect.origin.y);
    // px and py are where the plain glyph starts inside the outlined image. For example, with an
    // outline size of 2 and both rect tops at -18, blendMaxY is 2 + 18 = 20 and py is 20 - 18 = 2,
    // so two rows of outline lie above the fill.
    const long px = static_cast<long>(prect.origin.x - rect.origin.x);
    const long py = blendMaxY - static_cast<long>(-prect.origin.y);
    ASSERT_GE(px, 0);
    ASSERT_GE(py, 0);
    long outlineOnly = 0;
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            const bool inGlyph = x >= px && x < px + pw && y >= py && y < py + ph;
            // Outside the plain glyph's box the fill byte must be 0. Inside, the plain bitmap is
            // read with its own row length pw, while the combined image uses w and two bytes per
            // pixel.
            const unsigned char expected = inGlyph ? plainBitmap[(y - py) * pw + (x - px)] : 0;
            ASSERT_EQ(image[(y * w + x) * 2 + 1], expected) << x << "," << y;
            // Pixels with outline but no fill. Without this count, an image with an empty outline
            // byte throughout would pass the loop.
            outlineOnly += image[(y * w + x) * 2] > 0 && expected == 0;
        }
    EXPECT_GT(outlineOnly, 0);

    // A space has no image but keeps its advance.
    EXPECT_EQ(outlined->getGlyphBitmap(' ', w, h, rect, advance), nullptr);
    EXPECT_GT(advance, 0);
}

TEST_F(FontFreeTypeTest, ShutdownLeavesLiveFontsWithoutAFace)
{
    FontFreeType* font = make(kSans, 16.0f, 1);
    ASSERT_NE(font, nullptr);
    FontFreeType::shutdownFreeType();
    EXPECT_EQ(font->getFace(), nullptr);
    EXPECT_EQ(FontFreeType::getFontDataCache().size(), 0u);
    int count = -1;
    EXPECT_EQ(font->getKerningForText(U"AV", count), nullptr);
    // Without a face the call returns before it touches count.
    EXPECT_EQ(count, -1);
    long w = 1, h = 1;
    Rect rect(1, 1, 1, 1);
    // Starts at 5, so the 0 expected below shows that the call wrote it even though it returned no
    // image.
    int advance = 5;
    EXPECT_EQ(font->getGlyphBitmap('A', w, h, rect, advance), nullptr);
    EXPECT_EQ(advance, 0);
    EXPECT_EQ(font->getFontFamily(), nullptr);

    // A new font of the same file after a restart is not disturbed when the
    // old one goes.
    FontFreeType* again = make(kSans, 16.0f);
    ASSERT_NE(again, nullptr);
    // The old font leaves the list because it is released by hand next. Its data entry went with
    // the shutdown, so its end must not lower the count of the new entry for the same path, which
    // stays 1.
    fonts.erase(fonts.begin());
    font->release();
    EXPECT_EQ(dataCount(kSans), 1);
    EXPECT_STREQ(again->getFontFamily(), "DejaVu Sans");
}

TEST_F(FontFreeTypeTest, FacesWithoutAUnicodeMapFallBackToTheirFirstMap)
{
    testsupport::TempDir dir;
    ttftest::TinyFaceOptions symbol;
    symbol.symbolMap = true;
    const std::string unicodeFile = dir.write("tiny.ttf", ttftest::tinyFace());
    const std::string symbolFile = dir.write("symbol.ttf", ttftest::tinyFace(symbol));

    FontFreeType* unicode = make(unicodeFile, 20.0f);
    ASSERT_NE(unicode, nullptr);
    EXPECT_EQ(unicode->getEncoding(), FT_ENCODING_UNICODE);
    // -80 units of 1000 at 20 pixels a em.
    FT_Vector v;
    FT_Face face = unicode->getFace();
    // Glyphs 1 and 2 are A and V in tinyFace(). The expected value is asked from FreeType because
    // the default mode rounds to whole pixels: -80 * 20 / 1000 is -1.6 before that.
    ASSERT_EQ(FT_Get_Kerning(face, 1, 2, FT_KERNING_DEFAULT, &v), 0);
    EXPECT_EQ(unicode->getKerningForPair('A', 'V'), v.x >> 6);
    EXPECT_LT(unicode->getKerningForPair('A', 'V'), 0);

    FontFreeType* fallback = make(symbolFile, 20.0f);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->getEncoding(), FT_ENCODING_MS_SYMBOL);
}

TEST_F(FontFreeTypeTest, GlyphSetTexts)
{
    FontFreeType font;
    font.setGlyphSet(GlyphSet::DYNAMIC, "x");
    // DYNAMIC has no fixed text, so the "x" passed with it is not handed back.
    EXPECT_EQ(font.getGlyphSetText(), nullptr);
    std::u32string text;
    font.setGlyphSet(GlyphSet::BASIC, nullptr);
    ASSERT_TRUE(TextUtils::UTF8ToUTF32(font.getGlyphSetText(), text));
    // U+0020 to U+007E with both ends is 0x7E - 0x20 + 1 = 95 characters.
    EXPECT_EQ(text.size(), 95u);
    EXPECT_EQ(text.front(), U' ');
    EXPECT_EQ(text.back(), U'~');
    font.setGlyphSet(GlyphSet::EXTENDED, nullptr);
    ASSERT_TRUE(TextUtils::UTF8ToUTF32(font.getGlyphSetText(), text));
    EXPECT_EQ(text.size(), 189u);
    EXPECT_EQ(text.back(), U'\u00FE');
    font.setGlyphSet(GlyphSet::CUSTOM, nullptr);
    // A null custom text reads back as an empty string, not as null.
    EXPECT_STREQ(font.getGlyphSetText(), "");
    font.setGlyphSet(GlyphSet::CUSTOM, "\xC3\xA9t\xC3\xA9");
    // The repeated letter stays: a custom text comes back byte for byte.
    EXPECT_STREQ(font.getGlyphSetText(), "\xC3\xA9t\xC3\xA9");
}

} // namespace
} // namespace veved2d

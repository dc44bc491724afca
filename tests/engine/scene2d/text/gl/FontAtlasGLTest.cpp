/*
 * Checks how a FontAtlas lays glyphs out on its 512 x 512 pages, what it records for each letter
 * and what a purge leaves behind. A test makes a FreeType font and its atlas through atlasOf(),
 * calls prepareLetterDefinitions(), then compares the letter definitions with what the font itself
 * reports for the same glyph. Page contents and filters are read back from GL, and counted GL
 * calls show how often pages are uploaded. The fixture keeps a reference to the atlases it makes
 * and resets the content scale afterwards, as the box sizes depend on it.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/events/EventCustom.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/text/FontAtlas.h"
#include "engine/scene2d/text/FontFreeType.h"

#include "engine/scene2d/text/TinyTrueType.h"
#include "support/GLTestFixture.h"
#include "support/TempDir.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using testsupport::GLCallCounter::count;
using veved2d::FontAtlas;
using veved2d::FontFreeType;
using veved2d::GlyphSet;
using veved2d::LetterDefinition;
using veved2d::Rect;
using veved2d::Texture2D;

const std::string kAtlasSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Printable Latin, Latin-1, Latin Extended-A, Greek and Cyrillic letters.
std::u32string manyLetters()
{
    // Gives 94 + 192 + 24 + 64 = 374 different characters, enough to fill more than one page at
    // the sizes of 48 and 64 used below.
    std::u32string text;
    for (char32_t c = 0x21; c <= 0x7E; ++c)
        text.push_back(c);
    for (char32_t c = 0xC0; c <= 0x17F; ++c)
        text.push_back(c);
    // U+03A2 is skipped because Unicode assigns no character to it.
    for (char32_t c = 0x391; c <= 0x3A9; ++c)
        if (c != 0x3A2)
            text.push_back(c);
    for (char32_t c = 0x410; c <= 0x44F; ++c)
        text.push_back(c);
    return text;
}

class FontAtlasGL : public testsupport::GLTestFixture {
protected:
    // The atlases are released before the base fixture goes down. Resetting the scale here also
    // covers a test that stopped at an ASSERT while it was 2.
    void TearDown() override
    {
        for (FontAtlas* atlas : atlases)
            atlas->release();
        atlases.clear();
        director->setContentScaleFactor(1.0f);
        GLTestFixture::TearDown();
    }

    // A fresh atlas of a new font, kept by the test.
    FontAtlas* atlasOf(float size, int outline = 0, bool distanceField = false,
                       GlyphSet glyphs = GlyphSet::DYNAMIC)
    {
        // Returns null when the font cannot be made, so callers assert on the result before using
        // it.
        FontFreeType* font = FontFreeType::create(kAtlasSans, size, glyphs, nullptr, distanceField, outline);
        if (!font)
            return nullptr;
        FontAtlas* atlas = font->createFontAtlas();
        atlases.push_back(atlas);
        // Drops what was autoreleased during creation, so from here on the atlas lives by the
        // reference kept in the list.
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        return atlas;
    }

    // The cast holds because the atlases in these tests are made by a FontFreeType.
    static FontFreeType* fontOf(FontAtlas* atlas) { return static_cast<FontFreeType*>(atlas->getFont()); }

    // The glyph's rectangle and bitmap height as the font reports them.
    static Rect glyphRect(FontAtlas* atlas, char32_t c, long* bitmapHeight = nullptr)
    {
        // Asks the font for the glyph a second time, past the atlas, which gives the tests a
        // figure to hold the atlas's records against. The height of the bitmap is handed out
        // separately because row heights are worked out from it.
        long w = 0, h = 0;
        Rect rect;
        int advance = 0;
        FontFreeType* font = fontOf(atlas);
        unsigned char* bitmap = font->getGlyphBitmap(c, w, h, rect, advance);
        // The bitmap is the caller's to delete only if the font says so for the glyph just
        // fetched.
        if (font->isGlyphBitmapOwned())
            delete[] bitmap;
        if (bitmapHeight)
            *bitmapHeight = h;
        return rect;
    }

    // One reference per entry, given back in TearDown. A test that makes its atlas without
    // atlasOf() has to add it here itself.
    std::vector<FontAtlas*> atlases;
};

TEST_F(FontAtlasGL, PacksRowsAndPagesWithOnePixelGaps)
{
    FontAtlas* atlas = atlasOf(48.0f);
    ASSERT_NE(atlas, nullptr);
    const std::u32string text = manyLetters();
    // Reset after the atlas exists, so that calls made while creating it are not counted.
    testsupport::GLCallCounter::reset();
    ASSERT_TRUE(atlas->prepareLetterDefinitions(text));
    const int pages = static_cast<int>(atlas->getTextures().size());
    ASSERT_GE(pages, 2);
    EXPECT_EQ(atlas->getCurrentPage(), pages - 1);
    // One upload per page that was filled.
    EXPECT_EQ(count("glTexSubImage2D"), pages);
    // An index past the last page gives null and must not open a page, as the unchanged size on
    // the next line shows.
    EXPECT_EQ(atlas->getTexture(pages), nullptr);
    EXPECT_EQ(static_cast<int>(atlas->getTextures().size()), pages);

    // Boxes in placement order: page, row, column.
    struct Box {
        int page;
        float v, u, w, h;
        long bitmapHeight;
    };
    std::vector<Box> boxes;
    for (char32_t c : text) {
        LetterDefinition def;
        ASSERT_TRUE(atlas->getLetterDefinition(c, def)) << static_cast<int>(c);
        long bh = 0;
        const Rect rect = glyphRect(atlas, c, &bh);
        // The box has a border of one pixel on every side: a glyph 20 wide gets a box of 22 whose
        // offset lies one pixel further left.
        EXPECT_EQ(def.width, rect.size.width + 2);
        EXPECT_EQ(def.height, rect.size.height + 2);
        EXPECT_EQ(def.offsetX, rect.origin.x - 1);
        // The vertical offset is measured from the top of the line, hence the ascender; the last
        // pixel is the border again.
        EXPECT_EQ(def.offsetY, fontOf(atlas)->getFontAscender() + rect.origin.y - 1);
        boxes.push_back({def.textureID, def.V, def.U, def.width, def.height, bh});
    }
    // Sorting by page, then V, then U restores the order in which boxes were placed, so that each
    // can be checked against the one before.
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
        return std::tie(a.page, a.v, a.u) < std::tie(b.page, b.v, b.u);
    });
    ASSERT_EQ(boxes.front().u, 0.f);
    ASSERT_EQ(boxes.front().v, 0.f);

    int rowBreaks = 0, pageBreaks = 0;
    // Row height comes from the tallest bitmap plus its border, not from the height in the
    // definition.
    float rowHeight = boxes.front().bitmapHeight + 2.f;
    for (size_t i = 1; i < boxes.size(); ++i) {
        const Box& prev = boxes[i - 1];
        const Box& box = boxes[i];
        EXPECT_LE(box.u + box.w, 512.f);
        if (box.page == prev.page && box.v == prev.v) {
            // Neighbours are one pixel apart: a box at 0 with width 22 is followed by one at 23.
            EXPECT_EQ(box.u, prev.u + prev.w + 1) << i;
            rowHeight = std::max(rowHeight, box.bitmapHeight + 2.f);
            continue;
        }
        // The previous row's last box left no room for this one.
        EXPECT_GT(prev.u + prev.w + 1 + box.w, 512.f) << i;
        EXPECT_EQ(box.u, 0.f);
        if (box.page == prev.page) {
            ++rowBreaks;
            // Rows touch: the next one starts right below the tallest box of the row just
            // finished, without a further gap.
            EXPECT_EQ(box.v, prev.v + rowHeight) << i;
        } else {
            ++pageBreaks;
            EXPECT_EQ(box.page, prev.page + 1);
            EXPECT_EQ(box.v, 0.f);
            // The row below would have left less than a line.
            EXPECT_GE(prev.v + rowHeight + atlas->getLineHeight() + 2, 512.f);
        }
        rowHeight = box.bitmapHeight + 2.f;
    }
    EXPECT_GT(rowBreaks, 2);
    EXPECT_EQ(pageBreaks, pages - 1);

    // A text whose letters are all there renders and uploads nothing.
    testsupport::GLCallCounter::reset();
    // False here means that there was nothing to prepare, not that something failed.
    EXPECT_FALSE(atlas->prepareLetterDefinitions(U"ABCabc"));
    EXPECT_EQ(count("glTexSubImage2D"), 0);
}

TEST_F(FontAtlasGL, UploadsTheGlyphPixelsIntoThePage)
{
    FontAtlas* atlas = atlasOf(24.0f);
    ASSERT_NE(atlas, nullptr);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"Q"));
    LetterDefinition def;
    ASSERT_TRUE(atlas->getLetterDefinition(U'Q', def));
    Texture2D* page = atlas->getTexture(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getPixelFormat(), Texture2D::PixelFormat::A8);

    long w = 0, h = 0;
    Rect rect;
    int advance = 0;
    const unsigned char* bitmap = fontOf(atlas)->getGlyphBitmap(U'Q', w, h, rect, advance);
    ASSERT_TRUE(bitmap && w > 0 && h > 0);
    EXPECT_EQ(def.xAdvance, advance);

    // Filled with 7, so that a zero found later was really read from the texture. The size is
    // exactly one page at one byte per pixel.
    std::vector<unsigned char> pixels(512 * 512, 7);
    glBindTexture(GL_TEXTURE_2D, page->getName());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, pixels.data());
    // The box starts with its border, so the bitmap's first pixel lies one to the right and one
    // down from (U, V).
    const int x0 = static_cast<int>(def.U) + 1;
    const int y0 = static_cast<int>(def.V) + 1;
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x)
            ASSERT_EQ(pixels[(y0 + y) * 512 + x0 + x], bitmap[y * w + x]) << x << "," << y;
    // The pixel diagonally past the bitmap's last one belongs to the border and must be empty.
    EXPECT_EQ(pixels[(y0 + h) * 512 + x0 + w], 0);
}

TEST_F(FontAtlasGL, SpacesAreValidEmptyBoxesThatMoveTheCursorOnePixel)
{
    FontAtlas* atlas = atlasOf(24.0f);
    ASSERT_NE(atlas, nullptr);
    // Three calls in a row fix the order on the page: "A", then the space, then "B".
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"A"));
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U" "));
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"B"));
    LetterDefinition a, space, b;
    ASSERT_TRUE(atlas->getLetterDefinition(U'A', a));
    ASSERT_TRUE(atlas->getLetterDefinition(U' ', space));
    ASSERT_TRUE(atlas->getLetterDefinition(U'B', b));
    EXPECT_EQ(space.width, 0.f);
    EXPECT_EQ(space.height, 0.f);
    EXPECT_EQ(space.textureID, 0);
    EXPECT_GT(space.xAdvance, 0);
    // One pixel of gap after "A" and one after the empty box: if "A" is at 0 and 18 wide, the
    // space takes 19 and "B" starts at 20.
    EXPECT_EQ(b.U, a.U + a.width + 1 + 1);

    // A code without a definition leaves the record as it was.
    LetterDefinition untouched;
    // A marker value that would be lost if the failed lookup wrote to the record.
    untouched.xAdvance = 99;
    EXPECT_FALSE(atlas->getLetterDefinition(U'Z', untouched));
    EXPECT_EQ(untouched.xAdvance, 99);
}

TEST_F(FontAtlasGL, ContentScaleTwoHalvesOnlyTheBox)
{
    const std::u32string text = U"Hello, Wörld";
    FontAtlas* pixelsAtlas = atlasOf(24.0f);
    ASSERT_NE(pixelsAtlas, nullptr);
    ASSERT_TRUE(pixelsAtlas->prepareLetterDefinitions(text));
    // Set before the second atlas is made: size 12 at scale 2 gives the same 24 pixel glyphs as
    // size 24 at scale 1, so the two layouts match.
    director->setContentScaleFactor(2.0f);
    FontAtlas* pointsAtlas = atlasOf(12.0f);
    ASSERT_NE(pointsAtlas, nullptr);
    ASSERT_TRUE(pointsAtlas->prepareLetterDefinitions(text));
    for (char32_t c : text) {
        LetterDefinition px, pt;
        ASSERT_TRUE(pixelsAtlas->getLetterDefinition(c, px));
        ASSERT_TRUE(pointsAtlas->getLetterDefinition(c, pt));
        // Position and size of the box are in points, so 40 pixels become 20. The offsets and the
        // advance stay in pixels and must be equal.
        EXPECT_FLOAT_EQ(pt.U * 2, px.U);
        EXPECT_FLOAT_EQ(pt.V * 2, px.V);
        EXPECT_FLOAT_EQ(pt.width * 2, px.width);
        EXPECT_FLOAT_EQ(pt.height * 2, px.height);
        EXPECT_EQ(pt.offsetX, px.offsetX);
        EXPECT_EQ(pt.offsetY, px.offsetY);
        EXPECT_EQ(pt.xAdvance, px.xAdvance);
    }
}

TEST_F(FontAtlasGL, DistanceFieldAndOutlineGrowTheBoxes)
{
    FontAtlas* field = atlasOf(24.0f, 0, true);
    FontAtlas* outlined = atlasOf(24.0f, 2);
    FontAtlas* plain = atlasOf(24.0f);
    ASSERT_TRUE(field && outlined && plain);
    ASSERT_TRUE(field->prepareLetterDefinitions(U"g"));
    ASSERT_TRUE(outlined->prepareLetterDefinitions(U"g"));

    LetterDefinition def;
    ASSERT_TRUE(field->getLetterDefinition(U'g', def));
    Rect rect = glyphRect(field, U'g');
    // A distance field glyph gets four pixels on each side instead of one: 8 more in both
    // directions and an offset moved by 4.
    EXPECT_EQ(def.width, rect.size.width + 8);
    EXPECT_EQ(def.height, rect.size.height + 8);
    EXPECT_EQ(def.offsetX, rect.origin.x - 4);
    EXPECT_EQ(field->getTexture(0)->getPixelFormat(), Texture2D::PixelFormat::A8);
    EXPECT_EQ(field->getLineHeight(), plain->getLineHeight());

    ASSERT_TRUE(outlined->getLetterDefinition(U'g', def));
    rect = glyphRect(outlined, U'g');
    // The outline needs no wider border in the atlas; the usual two pixels are added to the
    // rectangle the font reports.
    EXPECT_EQ(def.width, rect.size.width + 2);
    EXPECT_EQ(def.height, rect.size.height + 2);
    EXPECT_EQ(outlined->getTexture(0)->getPixelFormat(), Texture2D::PixelFormat::AI88);
    // An outline of 2 adds 2 pixels above and 2 below the line, 4 in all.
    EXPECT_EQ(outlined->getLineHeight(), plain->getLineHeight() + 4);
    // The line height grows once, not again after a purge.
    outlined->purgeTextures();
    EXPECT_EQ(outlined->getLineHeight(), plain->getLineHeight() + 4);
}

TEST_F(FontAtlasGL, GlyphSetsPrepareTheirLetters)
{
    struct Case {
        GlyphSet set;
        size_t letters;
    };
    for (const Case& c : {Case{GlyphSet::DYNAMIC, 0}, Case{GlyphSet::BASIC, 95}, Case{GlyphSet::EXTENDED, 189}}) {
        FontAtlas* atlas = atlasOf(12.0f, 0, false, c.set);
        ASSERT_NE(atlas, nullptr);
        // Counted straight after creation: the letters of a fixed set are prepared by then,
        // without a call from the test.
        EXPECT_EQ(atlas->getLetterDefinitions().size(), c.letters);
        // The font keeps its one atlas.
        EXPECT_EQ(atlas->getFont()->createFontAtlas(), atlas);
    }
}

TEST_F(FontAtlasGL, PurgeLeavesOneEmptyPageAndSendsBothEvents)
{
    FontAtlas* atlas = atlasOf(64.0f);
    ASSERT_NE(atlas, nullptr);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(manyLetters()));
    ASSERT_GT(atlas->getTextures().size(), 1u);
    const float lineHeight = atlas->getLineHeight();

    // Both listeners append to one list, with a "?" if the event carries another atlas. A single
    // comparison then covers order, number and sender.
    std::vector<std::string> events;
    auto* dispatcher = director->getEventDispatcher();
    auto* purge = dispatcher->addCustomEventListener(FontAtlas::CMD_PURGE_FONTATLAS, [&](veved2d::EventCustom* e) {
        events.push_back(std::string("purge") + (e->getUserData() == atlas ? "" : "?"));
    });
    auto* reset = dispatcher->addCustomEventListener(FontAtlas::CMD_RESET_FONTATLAS, [&](veved2d::EventCustom* e) {
        events.push_back(std::string("reset") + (e->getUserData() == atlas ? "" : "?"));
    });
    atlas->purgeTextures();
    // The listeners refer to locals, so they go before the first ASSERT that could leave the test
    // early.
    dispatcher->removeEventListener(purge);
    dispatcher->removeEventListener(reset);

    EXPECT_EQ(events, (std::vector<std::string>{"purge", "reset"}));
    ASSERT_EQ(atlas->getTextures().size(), 1u);
    EXPECT_NE(atlas->getTexture(0), nullptr);
    EXPECT_TRUE(atlas->getLetterDefinitions().empty());
    EXPECT_EQ(atlas->getLineHeight(), lineHeight);
    EXPECT_EQ(atlas->getCurrentPage(), 0);

    // Filled again from (0, 0) of page 0.
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"M"));
    LetterDefinition def;
    ASSERT_TRUE(atlas->getLetterDefinition(U'M', def));
    EXPECT_EQ(def.U, 0.f);
    EXPECT_EQ(def.V, 0.f);
    EXPECT_EQ(def.textureID, 0);
}

TEST_F(FontAtlasGL, GlyphsLargerThanAPageAreClipped)
{
    FontAtlas* atlas = atlasOf(700.0f);
    ASSERT_NE(atlas, nullptr);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"W"));
    LetterDefinition def;
    ASSERT_TRUE(atlas->getLetterDefinition(U'W', def));
    // Makes sure that the glyph with its border really is wider than a page; the recorded box is
    // then cut to 512.
    EXPECT_GT(glyphRect(atlas, U'W').size.width + 2, 512.f);
    EXPECT_EQ(def.U, 0.f);
    EXPECT_EQ(def.width, 512.f);
    EXPECT_LE(def.height, 512.f);
    // The next glyph goes on a new page.
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"j"));
    ASSERT_TRUE(atlas->getLetterDefinition(U'j', def));
    EXPECT_LE(def.V + def.height, 512.f);
}

TEST_F(FontAtlasGL, FilteringSwitchesAndFontName)
{
    FontAtlas* atlas = atlasOf(48.0f);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getFontName(), "DejaVuSans.ttf");
    // Called before the letters are prepared, so that page 1, opened during that call, has to take
    // over the setting.
    atlas->setAliasTexParameters();
    ASSERT_TRUE(atlas->prepareLetterDefinitions(manyLetters()));
    ASSERT_GT(atlas->getTextures().size(), 1u);
    // A page opened while aliased uses nearest filtering.
    GLint filter = 0;
    glBindTexture(GL_TEXTURE_2D, atlas->getTexture(1)->getName());
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST);
    // The switch back must also reach pages that exist already, so page 1 is asked a second time.
    atlas->setAntiAliasTexParameters();
    glBindTexture(GL_TEXTURE_2D, atlas->getTexture(1)->getName());
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
}

TEST_F(FontAtlasGL, ASymbolMapFacePreparesNothing)
{
    testsupport::TempDir dir;
    ttftest::TinyFaceOptions options;
    // With a symbol character map the letters cannot be looked up: even the BASIC set, which gives
    // 95 definitions for the other font, leaves none here.
    options.symbolMap = true;
    FontFreeType* font =
        FontFreeType::create(dir.write("symbol.ttf", ttftest::tinyFace(options)), 20.0f, GlyphSet::BASIC, nullptr);
    ASSERT_NE(font, nullptr);
    FontAtlas* atlas = font->createFontAtlas();
    // Made without atlasOf(), which is tied to one font file, so it is listed here by hand for
    // TearDown to release.
    atlases.push_back(atlas);
    EXPECT_TRUE(atlas->getLetterDefinitions().empty());
    EXPECT_FALSE(atlas->prepareLetterDefinitions(U"AV"));
    EXPECT_EQ(atlas->getTextures().size(), 1u);
}

} // namespace

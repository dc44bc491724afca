// Bitmap fonts and character maps build their atlases over real page
// textures: the descriptions, page images and property lists are written
// into a temporary directory by each test.

#include "engine/base/AutoreleasePool.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/text/BMFontConfiguration.h"
#include "engine/scene2d/text/FontAtlas.h"
#include "engine/scene2d/text/FontCharMap.h"
#include "engine/scene2d/text/FontFNT.h"

#include "engine/platform/ImageTestSupport.h"
#include "engine/scene2d/text/FntTestSupport.h"
#include "support/GLTestFixture.h"
#include "support/TempDir.h"

#include <memory>
#include <string>

namespace veved2d {
namespace {

// Gives each test a GL context from its base, a temporary directory for the files it writes, and
// helpers to make a page image, hold an atlas and read one letter.
class BitmapFontGLTest : public testsupport::GLTestFixture {
protected:
    void TearDown() override
    {
        // Parsed descriptions are cached by path in static state. They are dropped before the base
        // fixture is taken down.
        FontFNT::purgeCachedData();
        GLTestFixture::TearDown();
    }

    // A page image of the size, written under the name.
    std::string page(const std::string& name, int width, int height)
    {
        // Each byte is 200, alpha included, as only the size of the page matters here. The cast
        // comes first so that the product is computed in size_t.
        const imagetest::Bytes png
            = imagetest::encodeRGBAPNG(width, height, imagetest::Bytes(static_cast<size_t>(width) * height * 4, 200));
        return dir.write(name, std::string(png.begin(), png.end()));
    }

    // The atlas with its creation reference handed to the test.
    std::unique_ptr<FontAtlas, void (*)(FontAtlas*)> own(FontAtlas* atlas)
    {
        // The deleter calls release() in place of delete, since the atlas is reference counted and
        // others may still hold it.
        return {atlas, [](FontAtlas* a) {
                    if (a)
                        a->release();
                }};
    }

    // Reports a missing letter without stopping the test and then returns a zeroed definition, so
    // the checks that follow fail on their values too.
    static LetterDefinition letter(FontAtlas& atlas, char32_t code)
    {
        LetterDefinition def{};
        EXPECT_TRUE(atlas.getLetterDefinition(code, def)) << "code " << static_cast<uint32_t>(code);
        return def;
    }

    AutoreleasePool pool;
    testsupport::TempDir dir;
};

TEST_F(BitmapFontGLTest, FntAtlasFromBothForms)
{
    const std::string png = page("page.png", 64, 32);
    for (const std::string& bytes : {fnttest::sampleText(), fnttest::sampleBinary()}) {
        const std::string fnt = dir.write("sample.fnt", bytes);
        // Both rounds write to the same path. Without the purge the second would get the
        // description cached from the text form, and the binary form would go unread.
        FontFNT::purgeCachedData();
        FontFNT* font = FontFNT::create(fnt);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->getConfiguredFontSize(), 32);
        auto atlas = own(font->createFontAtlas());
        ASSERT_NE(atlas, nullptr);
        EXPECT_FLOAT_EQ(atlas->getLineHeight(), 40.0f);
        // The page is looked up in the texture cache by its path, so the atlas must hold that very
        // texture and not a second copy.
        EXPECT_EQ(atlas->getTexture(0), director->getTextureCache()->addImage(png));
        EXPECT_EQ(atlas->getTextures().size(), 1u);

        // The numbers are those of "B" in sampleChars(): x 12, y 0, 9 by 12, offsets 0 and 2,
        // advance 10.
        const LetterDefinition b = letter(*atlas, U'B');
        EXPECT_FLOAT_EQ(b.U, 12);
        EXPECT_FLOAT_EQ(b.V, 0);
        EXPECT_FLOAT_EQ(b.width, 9);
        EXPECT_FLOAT_EQ(b.height, 12);
        EXPECT_FLOAT_EQ(b.offsetX, 0);
        EXPECT_FLOAT_EQ(b.offsetY, 2);
        EXPECT_EQ(b.xAdvance, 10);
        EXPECT_EQ(b.textureID, 0);
        // The space has an empty box and is still a letter.
        const LetterDefinition space = letter(*atlas, U' ');
        EXPECT_FLOAT_EQ(space.width, 0);
        EXPECT_FLOAT_EQ(space.offsetY, 20);
        EXPECT_EQ(space.xAdvance, 8);
        // Parsed, but above 65535: not in the atlas.
        LetterDefinition none{};
        EXPECT_FALSE(atlas->getLetterDefinition(70000, none));
        // A second atlas from the same font is a new one.
        auto again = own(font->createFontAtlas());
        EXPECT_NE(again.get(), atlas.get());
    }
}

TEST_F(BitmapFontGLTest, ContentScaleOffsetAndRequestedSize)
{
    page("page.png", 64, 32);
    const std::string fnt
        = dir.write("scaled.fnt", fnttest::textFnt(32, 40, "page.png", {{65, 10, 4, 20, 8, 3, -2, 21}}));
    // Must be set before the atlas is built, because the letter boxes are divided by the scale at
    // that point.
    director->setContentScaleFactor(2.0f);
    FontFNT* font = FontFNT::create(fnt, Vec2(4, 2));
    ASSERT_NE(font, nullptr);
    // The description is for size 32 with a line height of 40, so asking for 24 gives 40 * 24 / 32
    // = 30.
    font->setFontSize(24);
    auto atlas = own(font->createFontAtlas());
    ASSERT_NE(atlas, nullptr);
    // Only the line height follows the requested size.
    EXPECT_FLOAT_EQ(atlas->getLineHeight(), 30.0f);
    const LetterDefinition a = letter(*atlas, U'A');
    // The box and the image offset are both halved: U is 10 / 2 + 4 / 2 = 7 and V is 4 / 2 + 2 / 2
    // = 3.
    EXPECT_FLOAT_EQ(a.U, 5 + 2);
    EXPECT_FLOAT_EQ(a.V, 2 + 1);
    EXPECT_FLOAT_EQ(a.width, 10);
    EXPECT_FLOAT_EQ(a.height, 4);
    // The offsets and the advance keep the values of the file; the content scale does not divide
    // them.
    EXPECT_FLOAT_EQ(a.offsetX, 3);
    EXPECT_FLOAT_EQ(a.offsetY, -2);
    EXPECT_EQ(a.xAdvance, 21);
    director->setContentScaleFactor(1.0f);
}

TEST_F(BitmapFontGLTest, FntFailures)
{
    page("page.png", 8, 8);
    const std::vector<fnttest::Char> one = {{65, 0, 0, 2, 2, 0, 0, 3}};
    // No page image: no font.
    EXPECT_EQ(FontFNT::create(dir.write("nopage.fnt", fnttest::textFnt(10, 12, "missing.png", one))), nullptr);
    EXPECT_EQ(FontFNT::create(dir / "missing.fnt"), nullptr);
    // A font, but no atlas: no glyphs, or no line height.
    for (const std::string& text :
         {fnttest::textFnt(10, 12, "page.png", {}), fnttest::textFnt(10, 0, "page.png", one)}) {
        // The text length makes two different names, so the second description is not answered
        // from the cache entry of the first.
        const std::string fnt = dir.write("f" + std::to_string(text.size()) + ".fnt", text);
        FontFNT* font = FontFNT::create(fnt);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->createFontAtlas(), nullptr);
    }
    // The page image gone after the font was made.
    const std::string fnt = dir.write("later.fnt", fnttest::textFnt(10, 12, "later.png", one));
    // The image has to exist when the font is created, since a missing page already makes create()
    // fail, as the first case shows.
    page("later.png", 8, 8);
    FontFNT* font = FontFNT::create(fnt);
    ASSERT_NE(font, nullptr);
    // Both the cached texture and the file have to go. With either one left, the page could still
    // be found when the atlas is built.
    director->getTextureCache()->removeTextureForKey(dir / "later.png");
    ::unlink((dir / "later.png").c_str());
    EXPECT_EQ(font->createFontAtlas(), nullptr);
}

TEST_F(BitmapFontGLTest, FntKerningGoesToTheSecondLetterOfEachPair)
{
    page("page.png", 64, 32);
    FontFNT* font = FontFNT::create(dir.write("k.fnt", fnttest::sampleText()));
    ASSERT_NE(font, nullptr);
    // The pair is ordered: A before B and B before A have their own amounts, and a pair that is
    // not listed gives 0.
    EXPECT_EQ(font->getKerningForPair(U'A', U'B'), -2);
    EXPECT_EQ(font->getKerningForPair(U'B', U'A'), 1);
    EXPECT_EQ(font->getKerningForPair(U'A', U'A'), 0);

    int count = -1;
    std::unique_ptr<int[]> kernings(font->getKerningForText(U"BAB", count));
    ASSERT_NE(kernings, nullptr);
    EXPECT_EQ(count, 3);
    // Each amount is stored at the second letter of its pair: nothing before the first B, 1 for
    // B-A, -2 for A-B.
    EXPECT_EQ(kernings[0], 0);
    EXPECT_EQ(kernings[1], 1);
    EXPECT_EQ(kernings[2], -2);
    count = -1;
    EXPECT_EQ(font->getKerningForText(U"", count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(BitmapFontGLTest, ConfigurationCacheAndReload)
{
    page("page.png", 64, 32);
    const std::string fnt = dir.write("c.fnt", fnttest::sampleText());
    BMFontConfiguration* first = FontFNT::loadConfiguration(fnt);
    ASSERT_NE(first, nullptr);
    // The same pointer shows that the second request came from the cache and did not parse again.
    EXPECT_EQ(FontFNT::loadConfiguration(fnt), first);
    FontFNT* font = FontFNT::create(fnt);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getConfiguration(), first);

    // Purged: the next request parses the file again; the font keeps its own.
    first->retain();
    // The file now has one glyph in place of four, so the glyph count tells which version a
    // configuration was parsed from.
    dir.write("c.fnt", fnttest::textFnt(32, 40, "page.png", {{65, 0, 0, 1, 1, 0, 0, 1}}));
    FontFNT::purgeCachedData();
    BMFontConfiguration* second = FontFNT::loadConfiguration(fnt);
    ASSERT_NE(second, nullptr);
    // The retain above keeps the first object alive, so the second cannot have been given the same
    // address by chance.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->_glyphs.size(), 1u);
    // Four, because the glyph with id 70000 is parsed and kept here even though no atlas takes it.
    EXPECT_EQ(first->_glyphs.size(), 4u);
    first->release();

    // Reloaded: replaced in the cache.
    dir.write("c.fnt", fnttest::sampleText());
    // The purged cache held the one-glyph version until now. Only the reload makes the new file
    // visible; a plain load would have returned the cached object.
    FontFNT::reloadConfiguration(fnt);
    EXPECT_EQ(FontFNT::loadConfiguration(fnt)->_glyphs.size(), 4u);
    // A failed parse is not cached.
    EXPECT_EQ(FontFNT::loadConfiguration(dir / "none.fnt"), nullptr);
}

TEST_F(BitmapFontGLTest, CharMapGrid)
{
    const std::string png = page("digits.png", 256, 64);
    // Cells of 16 by 32 in a 256 by 64 image make 16 columns and 2 rows. The 32 characters run
    // from 48 to 79, so 47 and 80 lie just outside.
    FontCharMap* font = FontCharMap::create(png, 16, 32, 48);
    ASSERT_NE(font, nullptr);
    auto atlas = own(font->createFontAtlas());
    ASSERT_NE(atlas, nullptr);
    EXPECT_FLOAT_EQ(atlas->getLineHeight(), 32.0f);
    EXPECT_EQ(atlas->getTexture(0), director->getTextureCache()->addImage(png));
    LetterDefinition none{};
    EXPECT_FALSE(atlas->getLetterDefinition(47, none));
    EXPECT_FALSE(atlas->getLetterDefinition(80, none));
    letter(*atlas, 48);
    // 64 is 16 after the first character and so starts the second row, at U 0 and V 32. 79 ends
    // that row in column 15, at U 15 * 16 = 240.
    const LetterDefinition at64 = letter(*atlas, 64);
    EXPECT_FLOAT_EQ(at64.U, 0);
    EXPECT_FLOAT_EQ(at64.V, 32);
    const LetterDefinition at79 = letter(*atlas, 79);
    EXPECT_FLOAT_EQ(at79.U, 240);
    EXPECT_FLOAT_EQ(at79.width, 16);
    EXPECT_FLOAT_EQ(at79.height, 32);
    EXPECT_EQ(at79.xAdvance, 16);
    EXPECT_FLOAT_EQ(at79.offsetX, 0);
    EXPECT_FLOAT_EQ(at79.offsetY, 0);

    // A character map has no kerning: it returns null and leaves count as it was, so the 7
    // survives.
    int count = 7;
    EXPECT_EQ(font->getKerningForText(U"0123", count), nullptr);
    EXPECT_EQ(count, 7);

    // Cells that do not fit wholly are not defined: 100 / 30 is 3 columns.
    Texture2D* narrow = director->getTextureCache()->addImage(page("narrow.png", 100, 30));
    // One row of three whole cells from code 65 gives A, B and C. The 10 pixels left over on the
    // right make no D.
    auto three = own(FontCharMap::create(narrow, 30, 30, 65)->createFontAtlas());
    ASSERT_NE(three, nullptr);
    letter(*three, U'C');
    EXPECT_FALSE(three->getLetterDefinition(U'D', none));

    // Content scale 2 halves the boxes, not the advance.
    director->setContentScaleFactor(2.0f);
    auto scaled = own(FontCharMap::create(png, 16, 32, 48)->createFontAtlas());
    // 65 is cell 17, row 1 and column 1, at pixel (16, 32); scale 2 turns that into (8, 16).
    const LetterDefinition half = letter(*scaled, 65);
    EXPECT_FLOAT_EQ(half.U, 8);
    EXPECT_FLOAT_EQ(half.V, 16);
    EXPECT_FLOAT_EQ(half.width, 8);
    EXPECT_FLOAT_EQ(half.height, 16);
    EXPECT_EQ(half.xAdvance, 16);
    director->setContentScaleFactor(1.0f);
}

TEST_F(BitmapFontGLTest, CharMapFromPropertyListAndFailures)
{
    // The image lies beside the property list in a subdirectory and is named there without a path,
    // so the name has to be resolved against the list's own directory.
    page("maps/digits.png", 256, 64);
    const std::string plist = dir.write(
        "maps/digits.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
        "<key>textureFilename</key><string>digits.png</string><key>itemWidth</key><integer>16</integer>"
        "<key>itemHeight</key><integer>32</integer><key>firstChar</key><integer>48</integer></dict></plist>");
    FontCharMap* font = FontCharMap::create(plist);
    ASSERT_NE(font, nullptr);
    auto atlas = own(font->createFontAtlas());
    ASSERT_NE(atlas, nullptr);
    // The same cell as in the grid test, which shows that the item size and the first character
    // were read from the list.
    EXPECT_FLOAT_EQ(letter(*atlas, 79).U, 240);

    // No keys: cells of size 0, so no atlas.
    const std::string bare = dir.write("maps/bare.plist",
                                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                                       "<key>textureFilename</key><string>digits.png</string></dict></plist>");
    // The image loads, so there is a font; the cell size is checked only when the atlas is built.
    FontCharMap* zero = FontCharMap::create(bare);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->createFontAtlas(), nullptr);
    Texture2D* texture = director->getTextureCache()->addImage(dir / "maps/digits.png");
    // A negative width and a height of 0 are refused in the same way, with no atlas and no
    // division by the cell size.
    EXPECT_EQ(FontCharMap::create(texture, -16, 32, 48)->createFontAtlas(), nullptr);
    EXPECT_EQ(FontCharMap::create(texture, 16, 0, 48)->createFontAtlas(), nullptr);

    // Images that cannot be loaded.
    EXPECT_EQ(FontCharMap::create(dir / "none.png", 16, 32, 48), nullptr);
    // The list itself is readable here, but the image it names is not there, and that alone makes
    // create() return null.
    EXPECT_EQ(FontCharMap::create(dir.write("maps/nope.plist",
                                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                                            "<key>textureFilename</key><string>none.png</string></dict></plist>")),
              nullptr);
}

} // namespace
} // namespace veved2d

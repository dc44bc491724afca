/*
 * Pins down how FontAtlasCache turns a font description into a string key, shares one FontAtlas
 * per key and gives the atlas up again. The tests ask a static getter for an atlas, look for the
 * expected key in the atlas map, then release, unload or purge and look at the map and at
 * reference counts. The cache and the FNT configurations are static state shared between tests, so
 * the fixture empties both before GL goes down. The last tests follow the director's shutdown into
 * the font caches and compare the exact log text of failed font loads.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/events/EventCustom.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/text/BMFontConfiguration.h"
#include "engine/scene2d/text/FontAtlas.h"
#include "engine/scene2d/text/FontAtlasCache.h"
#include "engine/scene2d/text/FontFNT.h"
#include "engine/scene2d/text/FontFreeType.h"
#include "engine/scene2d/text/Label.h"

#include "engine/platform/ImageTestSupport.h"
#include "engine/scene2d/text/FntTestSupport.h"
#include "support/GLTestFixture.h"
#include "support/TempDir.h"

#include <string>

namespace veved2d {
namespace {

// The font must be installed at this path: the getters return null for a file that is no font, and
// the tests stop at their first ASSERT_NE. The full path is also the tail of the expected keys.
const std::string kCacheSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontAtlasCacheGL : public testsupport::GLTestFixture {
protected:
    // The caches and the pool go before the base fixture's teardown, so that atlases and their
    // textures are dropped while GL is still up. Nothing in these steps uses director, which one
    // test has set to null by then.
    void TearDown() override
    {
        FontAtlasCache::purgeCachedData();
        FontFNT::purgeCachedData();
        pool.clear();
        GLTestFixture::TearDown();
    }

    // Writes an opaque white image (four bytes per pixel, each 255) and returns its path. The
    // tests here look at sizes and keys, so the picture itself does not matter.
    std::string png(const std::string& name, int width, int height)
    {
        const imagetest::Bytes bytes =
            imagetest::encodeRGBAPNG(width, height, imagetest::Bytes(static_cast<size_t>(width) * height * 4, 255));
        return dir.write(name, std::string(bytes.begin(), bytes.end()));
    }

    // Compares the whole key, so the number format counts as well: "24.0 0 ..." would not match
    // "24.00 0 ...".
    static bool hasKey(const std::string& key) { return FontAtlasCache::getAtlasMap().count(key) == 1; }

    // Fixture members are destroyed after TearDown, which is why TearDown clears the pool by hand
    // instead of leaving it to the destructor.
    AutoreleasePool pool;
    testsupport::TempDir dir;
};

TEST_F(FontAtlasCacheGL, TrueTypeDescriptionsShareAtlasesByKey)
{
    const TTFConfig plain(kCacheSans, 24.0f);
    FontAtlas* a = FontAtlasCache::getFontAtlasTTF(&plain);
    ASSERT_NE(a, nullptr);
    // The glyph set is not part of the key.
    const TTFConfig basic(kCacheSans, 24.0f, GlyphSet::BASIC);
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(&basic), a);
    // The key is the size with two decimals, the outline size and the font path, parted by spaces.
    EXPECT_TRUE(hasKey("24.00 0 " + kCacheSans));

    // The same size and file, but with the distance field flag set: the key gains the prefix "df
    // ", so the two kinds of bitmap never share an atlas.
    const TTFConfig field(kCacheSans, 24.0f, GlyphSet::DYNAMIC, nullptr, true);
    FontAtlas* df = FontAtlasCache::getFontAtlasTTF(&field);
    ASSERT_NE(df, nullptr);
    EXPECT_NE(df, a);
    EXPECT_TRUE(hasKey("df 24.00 0 " + kCacheSans));
    EXPECT_TRUE(static_cast<FontFreeType*>(df->getFont())->isDistanceFieldEnabled());

    // An outline wins over the distance field.
    const TTFConfig outlined(kCacheSans, 24.0f, GlyphSet::DYNAMIC, nullptr, true, 1);
    // The description asks for both a distance field and an outline of 1. The key has the 1 but no
    // "df ", and the font reports the distance field as off.
    FontAtlas* ol = FontAtlasCache::getFontAtlasTTF(&outlined);
    ASSERT_NE(ol, nullptr);
    EXPECT_TRUE(hasKey("24.00 1 " + kCacheSans));
    EXPECT_FALSE(static_cast<FontFreeType*>(ol->getFont())->isDistanceFieldEnabled());
    EXPECT_EQ(static_cast<FontFreeType*>(ol->getFont())->getOutlineSize(), 1.0f);
    // Three entries for four descriptions: plain and basic share one, the distance field and the
    // outline have their own.
    EXPECT_EQ(FontAtlasCache::getAtlasMap().size(), 3u);

    // A file that is no font leaves the map as it was.
    const TTFConfig missing("/nonexistent/none.ttf", 24.0f);
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(&missing), nullptr);
    EXPECT_EQ(FontAtlasCache::getAtlasMap().size(), 3u);

    // The bare file name is enough, although the keys hold the full path. All three entries go,
    // whatever their size, outline or prefix.
    FontAtlasCache::unloadFontAtlasTTF("DejaVuSans.ttf");
    EXPECT_TRUE(FontAtlasCache::getAtlasMap().empty());
}

TEST_F(FontAtlasCacheGL, BitmapAndCharMapKeys)
{
    png("page.png", 64, 32);
    const std::string fnt = dir.write("sample.fnt", fnttest::sampleText());
    // The getter is given fnt as written, while the expected keys hold the path as FileUtils
    // resolves it.
    const std::string fullFnt = FileUtils::getInstance()->fullPathForFilename(fnt);
    // The offset is part of the key with two decimals per axis, so the same file at (0, 0) and (1,
    // 0) gives two atlases.
    FontAtlas* zero = FontAtlasCache::getFontAtlasFNT(fnt, Vec2(0, 0));
    FontAtlas* shifted = FontAtlasCache::getFontAtlasFNT(fnt, Vec2(1, 0));
    ASSERT_TRUE(zero && shifted);
    EXPECT_NE(zero, shifted);
    EXPECT_EQ(FontAtlasCache::getFontAtlasFNT(fnt, Vec2(0, 0)), zero);
    EXPECT_TRUE(hasKey("0.00 0.00 " + fullFnt));
    EXPECT_TRUE(hasKey("1.00 0.00 " + fullFnt));
    EXPECT_EQ(FontAtlasCache::getFontAtlasFNT(dir / "missing.fnt"), nullptr);

    // 160 / 16 = 10 cells in one row; with 48, the code of '0', as first character they stand for
    // '0' to '9'.
    const std::string image = png("digits.png", 160, 24);
    FontAtlas* fromFile = FontAtlasCache::getFontAtlasCharMap(image, 16, 24, 48);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_TRUE(hasKey("16 24 48 " + image));

    Texture2D* texture = director->getTextureCache()->addImage(image);
    ASSERT_NE(texture, nullptr);
    // Passing a texture keys the atlas by its GL name, "name:<id>_16_24_48". It is therefore not
    // shared with the atlas made from the path, though the image and the cells are the same.
    FontAtlas* fromTexture = FontAtlasCache::getFontAtlasCharMap(texture, 16, 24, 48);
    ASSERT_NE(fromTexture, nullptr);
    EXPECT_NE(fromTexture, fromFile);
    EXPECT_TRUE(hasKey("name:" + std::to_string(texture->getName()) + "_16_24_48"));
    EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap(texture, 16, 24, 48), fromTexture);

    // The description names its image by file name alone, and the image lies in the same
    // directory. The key is just the path of the description, without cell sizes.
    const std::string plist = dir.write(
        "digits.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                        "<key>textureFilename</key><string>digits.png</string>"
                        "<key>itemWidth</key><integer>16</integer><key>itemHeight</key><integer>24</integer>"
                        "<key>firstChar</key><integer>48</integer></dict></plist>");
    FontAtlas* fromPlist = FontAtlasCache::getFontAtlasCharMap(plist);
    ASSERT_NE(fromPlist, nullptr);
    EXPECT_TRUE(hasKey(plist));
    // '9' is code 57, the tenth and last cell from 48 on, so finding it shows that the whole row
    // was mapped.
    LetterDefinition nine;
    EXPECT_TRUE(fromPlist->getLetterDefinition(U'9', nine));

    // Zero-sized items make no atlas.
    EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap(image, 0, 24, 48), nullptr);
    // Two FNT offsets plus the character maps from file, texture and description make five; the
    // missing FNT file and the zero width added none.
    EXPECT_EQ(FontAtlasCache::getAtlasMap().size(), 5u);
}

TEST_F(FontAtlasCacheGL, ReleaseAndPurgeKeepAtlasesThatAHolderRetains)
{
    const TTFConfig config(kCacheSans, 18.0f);
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&config);
    ASSERT_NE(atlas, nullptr);
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(nullptr));

    // A label's reference: its release leaves the entry.
    atlas->retain();
    // The count goes from 2 to 1, and the entry stays because the reference left is the cache's
    // own. The next release takes that one too, and atlas must not be used after it.
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas));
    EXPECT_EQ(FontAtlasCache::getAtlasMap().size(), 1u);
    EXPECT_EQ(atlas->getReferenceCount(), 1u);
    // Only the cache's is left: the entry goes with the atlas.
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas));
    EXPECT_TRUE(FontAtlasCache::getAtlasMap().empty());

    FontAtlas* kept = FontAtlasCache::getFontAtlasTTF(&config);
    ASSERT_NE(kept, nullptr);
    kept->retain();
    // Gives the atlas letters, so that finding none after the purge means something.
    ASSERT_TRUE(kept->prepareLetterDefinitions(U"Kept"));
    const TTFConfig other(kCacheSans, 19.0f);
    FontAtlas* dropped = FontAtlasCache::getFontAtlasTTF(&other);
    ASSERT_NE(dropped, nullptr);
    // The listener captures this local, so it is removed right after the purge and before it could
    // outlive the test body.
    int purges = 0;
    auto* listener = director->getEventDispatcher()->addCustomEventListener(
        FontAtlas::CMD_PURGE_FONTATLAS, [&](EventCustom*) { ++purges; });

    FontAtlasCache::purgeCachedData();
    director->getEventDispatcher()->removeEventListener(listener);
    EXPECT_TRUE(FontAtlasCache::getAtlasMap().empty());
    // One event for two atlases: kept lives on and has its textures purged, while the atlas with
    // no other holder simply goes.
    EXPECT_EQ(purges, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(kept->getTextures().size(), 1u);
    EXPECT_TRUE(kept->getLetterDefinitions().empty());
    // An atlas that is no longer in the map is refused, and the test's own reference is left for
    // the release at the end.
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(kept));

    // The next getter makes a new atlas.
    const TTFConfig again(kCacheSans, 18.0f);
    FontAtlas* fresh = FontAtlasCache::getFontAtlasTTF(&again);
    ASSERT_NE(fresh, nullptr);
    // The comparison needs kept to be alive still: had it been freed, the new atlas could have
    // been given the same address.
    EXPECT_NE(fresh, kept);
    kept->release();
}

TEST_F(FontAtlasCacheGL, DirectorPurgeAndResetEmptyTheFontCachesAndStopFreeType)
{
    png("page.png", 64, 32);
    const std::string fnt = dir.write("sample.fnt", fnttest::sampleText());
    ASSERT_NE(FontAtlasCache::getFontAtlasFNT(fnt), nullptr);
    BMFontConfiguration* configuration = FontFNT::loadConfiguration(fnt);
    ASSERT_NE(configuration, nullptr);
    // Keeps the old object alive past the purge, so that a newly parsed one cannot land on its
    // address and look the same.
    configuration->retain();
    const TTFConfig config(kCacheSans, 18.0f);
    FontAtlas* label = FontAtlasCache::getFontAtlasTTF(&config);
    ASSERT_NE(label, nullptr);
    label->retain();

    director->purgeCachedData();
    EXPECT_TRUE(FontAtlasCache::getAtlasMap().empty());
    EXPECT_NE(FontFNT::loadConfiguration(fnt), configuration); // parsed again
    configuration->release();
    EXPECT_EQ(label->getTextures().size(), 1u);

    // Fills the cache again after the first purge; otherwise the empty map checked after the
    // director's end would prove nothing.
    ASSERT_NE(FontAtlasCache::getFontAtlasTTF(&config), nullptr);
    auto* font = static_cast<FontFreeType*>(label->getFont());
    ASSERT_NE(font->getFace(), nullptr);

    // The director ends: its reset purges both caches and stops FreeType.
    director->getEventDispatcher()->removeEventListener(readListener);
    // One pass of the main loop follows end(), so the reset has run by the time the caches are
    // checked.
    director->end();
    director->mainLoop();
    director = nullptr;
    EXPECT_TRUE(FontAtlasCache::getAtlasMap().empty());
    EXPECT_TRUE(FontFreeType::getFontDataCache().empty());
    // The font outlives the shutdown through the retained atlas. Its face is now null, and asking
    // for kerning must return null instead of reaching into FreeType.
    EXPECT_EQ(font->getFace(), nullptr);
    int count = 0;
    EXPECT_EQ(font->getKerningForText(U"AV", count), nullptr);
    label->release();
}

} // namespace
} // namespace veved2d

#include "support/LogCapture.h"

#include <functional>

namespace veved2d {
namespace {

// A label whose font cannot be loaded says which file and why, once.
TEST_F(FontAtlasCacheGL, FailedFontLoadsNameTheFile)
{
    // Hides the fixture's directory of the same name within this test.
    testsupport::TempDir dir;
    const std::string badTtf = dir.write("bad.ttf", "not a font at all");
    const std::string badFnt = dir.write("bad.fnt", "neither a text nor a binary font");
    const std::string missingTtf = dir / "missing.ttf";
    const std::string missingFnt = dir / "missing.fnt";
    // Builds the one line expected in the log, for example "FontAtlasCache: can not load the TTF
    // font <path>: no such file" and a line break.
    const auto line = [](const char* where, const char* kind, const std::string& path, const char* reason) {
        return std::string(where) + "can not load the " + kind + " font " + path + ": " + reason + "\n";
    };
    const std::string kCache = "FontAtlasCache: ";
    const std::string kLabel = "Label::initWithTTF() - ";
    // The prefix tells which layer refused. Creating a label from a missing TTF is refused in the
    // label; a file that exists but is no font gets as far as the cache. setTTFConfig and the
    // BMFont form report from the cache in both cases.
    struct Case {
        const char* form;
        std::function<bool()> load;
        std::string log;
    } cases[] = {
        {"createWithTTF(config)", [&] { return Label::createWithTTF(TTFConfig(missingTtf, 20), "a") != nullptr; },
         line(kLabel.c_str(), "TTF", missingTtf, "no such file")},
        {"createWithTTF(config) bad", [&] { return Label::createWithTTF(TTFConfig(badTtf, 20), "a") != nullptr; },
         line(kCache.c_str(), "TTF", badTtf, "no font could be made from it")},
        {"createWithTTF(text, file)", [&] { return Label::createWithTTF("a", missingTtf, 20) != nullptr; },
         line(kLabel.c_str(), "TTF", missingTtf, "no such file")},
        {"createWithTTF(text, file) bad", [&] { return Label::createWithTTF("a", badTtf, 20) != nullptr; },
         line(kCache.c_str(), "TTF", badTtf, "no font could be made from it")},
        {"setTTFConfig", [&] { return Label::create()->setTTFConfig(TTFConfig(missingTtf, 20)); },
         line(kCache.c_str(), "TTF", missingTtf, "no such file")},
        {"setTTFConfig bad", [&] { return Label::create()->setTTFConfig(TTFConfig(badTtf, 20)); },
         line(kCache.c_str(), "TTF", badTtf, "no font could be made from it")},
        {"createWithBMFont", [&] { return Label::createWithBMFont(missingFnt, "a") != nullptr; },
         line(kCache.c_str(), "BMFont", missingFnt, "no such file")},
        {"createWithBMFont bad", [&] { return Label::createWithBMFont(badFnt, "a") != nullptr; },
         line(kCache.c_str(), "BMFont", badFnt, "no font could be made from it")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        // Starts as true, so a load that never ran would fail the check below.
        bool made = true;
        const std::string log = testsupport::logOf([&] { made = c.load(); });
        EXPECT_FALSE(made);
        // Equality instead of a search: a second line, from another layer for instance, fails the
        // case.
        EXPECT_EQ(log, c.log);
    }
}

} // namespace
} // namespace veved2d

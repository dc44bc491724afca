/*
 * Feeds the sprite frame cache property-list sheets, some built in memory and some read from
 * fixture files, and checks which frames can then be found by name. The tests move from the keys
 * of each sheet format, through polygon meshes and their refusal, to the record of fully loaded
 * sheets and the different ways of removing frames. They all work on the cache singleton, which
 * the fixture destroys after each test so that no frame or loaded-sheet record carries over.
 * Textures are compared only by pointer, and therefore need no image data.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include <string>

namespace veved2d {
namespace {

std::string sheetFixture(const std::string& name)
{
    return std::string(VEVED_TEST_FIXTURES) + "/sprite-sheets/" + name;
}

// A sheet of one frame named "f" in the given format.
std::string oneFrameSheet(int format, const std::string& frameKeys)
{
    // The frame keys go in verbatim, so they must be well-formed pairs of key and value. An empty
    // string gives a frame whose dictionary is empty.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
           "<key>frames</key><dict><key>f</key><dict>"
        + frameKeys + "</dict></dict><key>metadata</key><dict><key>format</key><integer>"
        + std::to_string(format) + "</integer><key>size</key><string>{64,64}</string></dict></dict></plist>";
}

class SpriteFrameCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture owns this one reference and gives it up in TearDown.
        texture = new Texture2D();
        cache = SpriteFrameCache::getInstance();
    }
    void TearDown() override
    {
        // The cache goes first, while the fixture's reference still keeps the texture alive for
        // the frames that are dropped with it.
        SpriteFrameCache::destroyInstance();
        texture->release();
    }

    // The log output of the call.
    template <class Fn>
    static std::string logOf(Fn fn)
    {
        ::testing::internal::CaptureStdout();
        // GoogleTest allows one stdout capture at a time, so the callable must not start another
        // or call logOf itself.
        fn();
        return ::testing::internal::GetCapturedStdout();
    }

    Texture2D* texture = nullptr;
    SpriteFrameCache* cache = nullptr;
};

TEST_F(SpriteFrameCacheTest, EachFormatReadsItsOwnKeys)
{
    struct Case {
        int format;
        std::string keys;
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size originalSize;
    };
    // The values are picked so that reading a wrong key shows. Format 0 drops the sign of the
    // original size, so -40 becomes 40. Formats 1 and 2 get identical keys, yet only 2 honours
    // "rotated". Format 3 takes the position from textureRect and the size from spriteSize, giving
    // (7,8,3,4) and ignoring the 99s.
    const Case cases[] = {
        {0,
         "<key>x</key><real>1</real><key>y</key><real>2</real><key>width</key><real>3</real>"
         "<key>height</key><real>4</real><key>offsetX</key><real>0.5</real><key>offsetY</key><real>-1</real>"
         "<key>originalWidth</key><integer>-40</integer><key>originalHeight</key><integer>6</integer>",
         Rect(1, 2, 3, 4), false, Vec2(0.5f, -1), Size(40, 6)},
        {1,
         "<key>frame</key><string>{{1,2},{3,4}}</string><key>offset</key><string>{1,1}</string>"
         "<key>rotated</key><true/><key>sourceSize</key><string>{5,6}</string>",
         Rect(1, 2, 3, 4), false, Vec2(1, 1), Size(5, 6)},
        {2,
         "<key>frame</key><string>{{1,2},{3,4}}</string><key>offset</key><string>{1,1}</string>"
         "<key>rotated</key><true/><key>sourceSize</key><string>{5,6}</string>",
         Rect(1, 2, 3, 4), true, Vec2(1, 1), Size(5, 6)},
        {3,
         "<key>spriteSize</key><string>{3,4}</string><key>spriteOffset</key><string>{-1,2}</string>"
         "<key>spriteSourceSize</key><string>{9,9}</string><key>textureRect</key><string>{{7,8},{99,99}}</string>"
         "<key>textureRotated</key><true/>",
         Rect(7, 8, 3, 4), true, Vec2(-1, 2), Size(9, 9)},
        // Missing keys read as zero.
        {2, "", Rect::ZERO, false, Vec2(), Size::ZERO},
    };
    for (const Case& c : cases) {
        // Every case uses the name "f", and loading keeps a frame that is already there, so
        // without this the second case would still see the first one's frame.
        cache->removeSpriteFrames();
        cache->addSpriteFramesWithFileContent(oneFrameSheet(c.format, c.keys), texture);
        SpriteFrame* frame = cache->getSpriteFrameByName("f");
        ASSERT_NE(frame, nullptr) << "format " << c.format;
        // The pixel getters are compared because sheet values are in pixels.
        EXPECT_TRUE(frame->getRectInPixels().equals(c.rect)) << "format " << c.format;
        EXPECT_EQ(frame->isRotated(), c.rotated) << "format " << c.format;
        EXPECT_EQ(frame->getOffsetInPixels(), c.offset) << "format " << c.format;
        EXPECT_TRUE(frame->getOriginalSizeInPixels().equals(c.originalSize)) << "format " << c.format;
        EXPECT_EQ(frame->getTexture(), texture);
        EXPECT_FALSE(frame->hasPolygonInfo());
    }
}

TEST_F(SpriteFrameCacheTest, UnknownFormatsAndSheetsWithoutFramesAddNothing)
{
    // The rectangle itself is well formed, which leaves the format number as the reason for the
    // refusal.
    const std::string out = logOf([&] {
        cache->addSpriteFramesWithFileContent(oneFrameSheet(4, "<key>frame</key><string>{{0,0},{1,1}}</string>"),
                                              texture);
    });
    EXPECT_EQ(cache->getSpriteFrameByName("f"), nullptr);
    EXPECT_NE(out.find("unsupported format 4"), std::string::npos);

    // Here "frames" is a string where a dictionary is expected; the call has to return without
    // adding anything. The file that does not exist must in addition not be recorded as loaded.
    cache->addSpriteFramesWithFileContent("<plist version=\"1.0\"><dict><key>frames</key><string>x</string>"
                                          "</dict></plist>",
                                          texture);
    cache->addSpriteFramesWithFile(sheetFixture("missing.plist"), texture);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(sheetFixture("missing.plist")));
}

TEST_F(SpriteFrameCacheTest, PolygonFramesGetTheirMeshAliasesAndAnchor)
{
    cache->addSpriteFramesWithFile(sheetFixture("polygons.plist"), texture);
    SpriteFrame* frame = cache->getSpriteFrameByName("poly.png");
    ASSERT_NE(frame, nullptr);
    // An alias leads to the very same object, hence the pointer comparison; a change made through
    // one name is seen through the others.
    EXPECT_EQ(cache->getSpriteFrameByName("alias-a"), frame);
    EXPECT_EQ(cache->getSpriteFrameByName("alias-b"), frame);
    EXPECT_TRUE(frame->hasAnchorPoint());
    EXPECT_EQ(frame->getAnchorPoint(), Vec2(0.25f, 0.75f));

    ASSERT_TRUE(frame->hasPolygonInfo());
    const PolygonInfo& mesh = frame->getPolygonInfo();
    ASSERT_EQ(mesh.getVertCount(), 3u);
    ASSERT_EQ(mesh.triangles.indexCount, 3);
    // Mesh y runs upwards while texture v runs downwards: the first vertex has y 10 and v 0, the
    // last has y 0 and v 0.1.
    const Vec3 positions[3] = {Vec3(0, 10, 0), Vec3(10, 10, 0), Vec3(10, 0, 0)};
    const float uvs[3][2] = {{0.0f, 0.0f}, {0.1f, 0.0f}, {0.1f, 0.1f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mesh.triangles.verts[i].vertices, positions[i]) << i;
        EXPECT_FLOAT_EQ(mesh.triangles.verts[i].texCoords.u, uvs[i][0]) << i;
        EXPECT_FLOAT_EQ(mesh.triangles.verts[i].texCoords.v, uvs[i][1]) << i;
        EXPECT_EQ(mesh.triangles.verts[i].colors, Color4B(255, 255, 255, 255));
        EXPECT_EQ(mesh.triangles.indices[i], i);
    }
    // The bounds come from the vertices: x and y both span 0 to 10.
    EXPECT_TRUE(mesh.getRect().equals(Rect(0, 0, 10, 10)));

    // The anchor and the mesh belong to single frames, so a neighbour in the same sheet that has
    // neither must report neither.
    SpriteFrame* plain = cache->getSpriteFrameByName("plain.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->hasPolygonInfo());
    EXPECT_FALSE(plain->hasAnchorPoint());
    EXPECT_TRUE(plain->getRectInPixels().equals(Rect(30, 4, 8, 6)));
    EXPECT_TRUE(plain->isRotated());
}

TEST_F(SpriteFrameCacheTest, MalformedPolygonsAreDroppedWithALogLineAndTheFrameStaysAQuad)
{
    const std::string out = logOf([&] { cache->addSpriteFramesWithFile(sheetFixture("polygons.plist"), texture); });
    // Both frames have to exist despite their bad meshes, and the log must name each one so that
    // the faulty entry can be found in the sheet.
    for (const char* name : {"short-uv.png", "bad-index.png"}) {
        SpriteFrame* frame = cache->getSpriteFrameByName(name);
        ASSERT_NE(frame, nullptr) << name;
        EXPECT_FALSE(frame->hasPolygonInfo()) << name;
        EXPECT_NE(out.find(std::string("frame ") + name), std::string::npos) << name;
    }
    // A dropped mesh does not make the sheet count as incomplete, since all its frames were added.
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(sheetFixture("polygons.plist")));

    // The next sheet also has a "poly.png". If the earlier one stayed, it would be kept along with
    // its valid mesh and the check below would fail.
    cache->removeSpriteFrames();
    const std::string zeroSize =
        logOf([&] { cache->addSpriteFramesWithFile(sheetFixture("polygons-zero-size.plist"), texture); });
    ASSERT_NE(cache->getSpriteFrameByName("poly.png"), nullptr);
    EXPECT_FALSE(cache->getSpriteFrameByName("poly.png")->hasPolygonInfo());
    EXPECT_NE(zeroSize.find("\"size\""), std::string::npos);

    // One vertex more than 16-bit indices can reach.
    std::string vertices;
    for (int i = 0; i < 65536; ++i)
        vertices += "1 1 ";
    // Both lists hold 65536 pairs and the triangle 0 1 2 is in range, so the vertex count is what
    // gets the mesh refused.
    const std::string huge = oneFrameSheet(3, "<key>spriteSourceSize</key><string>{2,2}</string>"
                                              "<key>vertices</key><string>"
                                                  + vertices + "</string><key>verticesUV</key><string>" + vertices
                                                  + "</string><key>triangles</key><string>0 1 2</string>");
    const std::string hugeLog = logOf([&] { cache->addSpriteFramesWithFileContent(huge, texture); });
    ASSERT_NE(cache->getSpriteFrameByName("f"), nullptr);
    EXPECT_FALSE(cache->getSpriteFrameByName("f")->hasPolygonInfo());
    // The message has to quote the limit, 65535.
    EXPECT_NE(hugeLog.find("65535"), std::string::npos);
}

TEST_F(SpriteFrameCacheTest, TheIndexTracksWhichFramesOfASheetAreLoaded)
{
    const std::string plist = sheetFixture("sheet.plist");
    cache->addSpriteFramesWithFile(plist, texture);
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(plist));
    SpriteFrame* red = cache->getSpriteFrameByName("red.png");
    SpriteFrame* green = cache->getSpriteFrameByName("green.png");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(green, nullptr);

    // One missing frame is enough for the sheet to stop counting as loaded, even though green.png
    // is still cached.
    cache->removeSpriteFrameByName("red.png");
    EXPECT_EQ(cache->getSpriteFrameByName("red.png"), nullptr);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(plist));

    // Loading again adds only what is missing.
    cache->addSpriteFramesWithFile(plist, texture);
    // Red was created anew by the reload, so only its presence is checked; green must be the same
    // object as before.
    EXPECT_NE(cache->getSpriteFrameByName("red.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("green.png"), green);
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(plist));

    cache->removeSpriteFramesFromFile(plist);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(plist));
    EXPECT_EQ(cache->getSpriteFrameByName("green.png"), nullptr);

    // Loaded once more so that removing everything starts from a complete sheet and has a record
    // to clear.
    cache->addSpriteFramesWithFile(plist, texture);
    cache->removeSpriteFrames();
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(plist));
    EXPECT_EQ(cache->getSpriteFrameByName("green.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, RemovalByUseAndByTexture)
{
    // A second texture lets the removal by texture tell frames apart. The fixture does not know
    // it, so the test releases it itself.
    auto* other = new Texture2D();
    cache->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 1, 1)), "held");
    cache->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 1, 1)), "unused");
    cache->addSpriteFrame(SpriteFrame::createWithTexture(other, Rect(0, 0, 1, 1)), "other");
    SpriteFrame* held = cache->getSpriteFrameByName("held");
    // Stands for a user of the frame: with this reference the count stays above the cache's own
    // after the pool is cleared.
    held->retain();
    // Drops the creators' references: the cache alone holds the others.
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();

    // Unused means that the cache holds the last reference. "held" has two and stays; "unused" and
    // "other" have one each and go, whatever their texture.
    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->getSpriteFrameByName("held"), held);
    EXPECT_EQ(cache->getSpriteFrameByName("unused"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("other"), nullptr);

    // Put back because the previous step removed it; it has to survive the removal by the first
    // texture.
    cache->addSpriteFrame(SpriteFrame::createWithTexture(other, Rect(0, 0, 1, 1)), "other");
    cache->removeSpriteFramesFromTexture(texture);
    // Being in use does not protect a frame from removal by texture. The test's own reference
    // keeps the object alive until the release below.
    EXPECT_EQ(cache->getSpriteFrameByName("held"), nullptr);
    EXPECT_NE(cache->getSpriteFrameByName("other"), nullptr);
    held->release();
    cache->removeSpriteFrames();
    other->release();
}

} // namespace
} // namespace veved2d

/*
 * Loads sprite sheets, files and base64 images through the engine, then checks the resulting
 * sprites, frames and textures, partly by state and partly by pixels read back from a drawn frame.
 * Each test starts from a fixture with a black background, a running scene and the shared frame
 * cache. A sheet has to be loaded before its frames can be asked for by name, and a sprite has to
 * be in the scene before frame() for its pixels to show. Failure cases also compare the text
 * written to standard output.
 */
#include "engine/base/codecs/Base64.h"
#include "engine/base/Utils.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/scene2d/actions/Animation.h"
#include "engine/scene2d/actions/AnimationCache.h"

#include "engine/scene2d/gl/SpriteTestSupport.h"
#include "support/GLTestFixture.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using veved2d::Color4B;
using veved2d::Rect;
using veved2d::Size;
using veved2d::Sprite;
using veved2d::SpriteFrame;
using veved2d::SpriteFrameCache;
using veved2d::Vec2;

// The pixel tests share one path: addFrameSprite puts sprites into the scene, the test calls
// frame(), and expectPixels compares single pixels with the colours expected there.
class SpriteGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the lines below use the renderer and the
        // director that the base class provides.
        GLTestFixture::SetUp();
        // Black is what the probes expect wherever no sprite covers the pixel, so another clear
        // colour would break each "beside" and "outside" check.
        renderer()->setClearColor(veved2d::Color4F(0, 0, 0, 1));
        scene = veved2d::Scene::create();
        director->runWithScene(scene);
        cache = SpriteFrameCache::getInstance();
    }

    // A missing frame is recorded as a failure without ending the test, and the result is then
    // nullptr. ASSERT_NE can't be used here, since it returns no value and this function has to
    // return one. Callers that use the sprite afterwards must check it themselves.
    Sprite* addFrameSprite(const std::string& frameName, float x, float y, float scale = 1.0f)
    {
        Sprite* sprite = Sprite::createWithSpriteFrameName(frameName);
        EXPECT_NE(sprite, nullptr) << frameName;
        if (!sprite)
            return nullptr;
        sprite->setPosition(x, y);
        sprite->setScale(scale);
        scene->addChild(sprite);
        return sprite;
    }

    // The log output of the call.
    template <class Fn>
    static std::string logOf(Fn fn)
    {
        ::testing::internal::CaptureStdout();
        // GoogleTest allows one capture of standard output at a time, so fn must not call logOf
        // itself. What fn prints is taken out of the test's normal output and is seen only through
        // the returned string.
        fn();
        return ::testing::internal::GetCapturedStdout();
    }

    // One pixel to read and the colour expected there. The text in what is printed on failure,
    // since the coordinates alone would not tell which part of the picture is wrong.
    struct Probe {
        const char* what;
        int x, y;
        int r, g, b;
    };

    void expectPixels(std::initializer_list<Probe> probes)
    {
        // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports every
        // wrong spot of the picture.
        for (const Probe& p : probes)
            EXPECT_TRUE(near(pixel(p.x, p.y), p.r, p.g, p.b)) << p.what;
    }

    veved2d::Scene* scene = nullptr;
    SpriteFrameCache* cache = nullptr;
};

TEST_F(SpriteGL, SheetFramesAppearAtTheirPixels)
{
    cache->addSpriteFramesWithFile(spritetest::sheetFixture("sheet.plist"));
    ASSERT_TRUE(cache->isSpriteFramesWithFileLoaded(spritetest::sheetFixture("sheet.plist")));
    addFrameSprite("red.png", 30, 30);
    addFrameSprite("green.png", 60, 30);
    // 8 x 16 points stored turned: the texture's top rows become its left side.
    addFrameSprite("rotated.png", 90, 30);
    // 16 x 16 pixels of a 32 x 16 original, 4 points right of centre.
    Sprite* trimmed = addFrameSprite("trimmed.png", 40, 80);
    ASSERT_NE(trimmed, nullptr);
    // The content size is that of the untrimmed original, 32 x 16, and not the 16 x 16 pixels that
    // are stored.
    EXPECT_TRUE(trimmed->getContentSize().equals(Size(32, 16)));
    frame();

    // The rotated frame is 8 points wide around x 90, so it covers 86 to 94: 88 and 92 fall in its
    // two halves and 96 outside. The trimmed image is centred at 40 + 4 = 44 and covers 36 to 52.
    // The probes at 30 and 54 are therefore black, although both lie inside the 32 point content
    // box from 24 to 56.
    expectPixels({
        {"red frame", 30, 30, 255, 0, 0},
        {"red frame edge", 23, 23, 255, 0, 0},
        {"beside the red frame", 20, 30, 0, 0, 0},
        {"green frame", 60, 30, 0, 255, 0},
        {"rotated frame, left half", 88, 30, 0, 0, 255},
        {"rotated frame, right half", 92, 30, 255, 255, 0},
        {"beside the rotated frame", 96, 30, 0, 0, 0},
        {"trimmed frame", 44, 80, 255, 0, 0},
        {"trimmed frame, left of its image", 30, 80, 0, 0, 0},
        {"trimmed frame, right of its image", 54, 80, 0, 0, 0},
    });
}

TEST_F(SpriteGL, SheetsLoadOnceAndReloadTheirFrames)
{
    const std::string plist = spritetest::sheetFixture("sheet.plist");
    // A sheet that has not been loaded yet can't be reloaded, which the call reports by returning
    // false.
    EXPECT_FALSE(cache->reloadTexture(plist));
    cache->addSpriteFramesWithFile(plist);
    SpriteFrame* red = cache->getSpriteFrameByName("red.png");
    SpriteFrame* green = cache->getSpriteFrameByName("green.png");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->getTexture(), director->getTextureCache()->getTextureForKey(spritetest::sheetFixture("sheet.png")));

    // With one frame taken out, adding the sheet again has to fill just that gap: red.png is back,
    // while green.png is still the very same object and sprites holding it are not affected.
    cache->removeSpriteFrameByName("red.png");
    cache->addSpriteFramesWithFile(plist);
    EXPECT_NE(cache->getSpriteFrameByName("red.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("green.png"), green);

    // Holding a reference keeps the old frame alive through the reload. Otherwise its memory could
    // be freed and given to the new frame, and the pointer comparison below would mean nothing.
    green->retain();
    EXPECT_TRUE(cache->reloadTexture(plist));
    EXPECT_NE(cache->getSpriteFrameByName("green.png"), nullptr);
    // Unlike a second add, a reload makes new frame objects, here with the same rectangle as
    // before.
    EXPECT_NE(cache->getSpriteFrameByName("green.png"), green);
    EXPECT_TRUE(cache->getSpriteFrameByName("green.png")->getRect().equals(Rect(16, 0, 16, 16)));
    green->release();
}

TEST_F(SpriteGL, ANamedPixelFormatAppliesToTheSheetTextureOnly)
{
    using PixelFormat = veved2d::Texture2D::PixelFormat;
    // The default is read before the sheet is loaded and compared at the end, because a sheet that
    // names its own format must not change the format of textures loaded later.
    const PixelFormat before = veved2d::Texture2D::getDefaultAlphaPixelFormat();
    cache->addSpriteFramesWithFile(spritetest::sheetFixture("rgba4444.plist"));
    // This local variable hides the fixture's frame() for the rest of the test, which draws
    // nothing.
    SpriteFrame* frame = cache->getSpriteFrameByName("red4444.png");
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->getTexture(), nullptr);
    EXPECT_EQ(frame->getTexture()->getPixelFormat(), PixelFormat::RGBA4444);
    EXPECT_EQ(veved2d::Texture2D::getDefaultAlphaPixelFormat(), before);
}

TEST_F(SpriteGL, NinePatchFramesStoreTheirCapInsetsInTheTexture)
{
    // A 12 x 12 image whose 10 x 10 frame at (1, 1) carries markers in its
    // top row (x 3 to 6) and left column (y 2 to 7).
    std::vector<unsigned char> pixels(12 * 12 * 4, 0);
    // Only the alpha byte is set, at offset 3 of the pixel's four bytes, and the colour stays
    // black. Pixel (4, 1) is at (1 * 12 + 4) * 4 + 3 = 67.
    auto mark = [&pixels](int x, int y) { pixels[static_cast<size_t>((y * 12 + x) * 4 + 3)] = 255; };
    // Marker positions count from the frame's corner at (1, 1), so one is added to each: the top
    // row covers image x 4 to 7 at y 1, the left column image y 3 to 8 at x 1.
    for (int x = 3; x <= 6; ++x)
        mark(1 + x, 1);
    for (int y = 2; y <= 7; ++y)
        mark(1, 1 + y);
    testsupport::TempDir dir;
    auto* image = new veved2d::Image();
    ASSERT_TRUE(image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 12, 12, 8, false));
    ASSERT_TRUE(image->saveToFile(dir / "nine.png", false));
    // The image was made with new and not by a create function, so the test has to give up its own
    // reference.
    image->release();
    // Both entries cut the same rectangle out of the same image, so the markers are present for
    // each of them. Only button.9.png is expected to get cap insets from them.
    dir.write("nine.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
              "<key>button.9.png</key><dict><key>frame</key><string>{{1,1},{10,10}}</string>"
              "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{10,10}</string></dict>"
              "<key>plain.png</key><dict><key>frame</key><string>{{1,1},{10,10}}</string>"
              "<key>sourceSize</key><string>{10,10}</string></dict>"
              "</dict><key>metadata</key><dict><key>format</key><integer>1</integer></dict></dict></plist>");
    cache->addSpriteFramesWithFile(dir / "nine.plist");
    SpriteFrame* button = cache->getSpriteFrameByName("button.9.png");
    ASSERT_NE(button, nullptr);
    veved2d::Texture2D* texture = button->getTexture();
    ASSERT_TRUE(texture->hasCapInsetInfo());
    // The insets are relative to the frame: markers at x 3 to 6 give x 3 and width 4, markers at y
    // 2 to 7 give y 2 and height 6.
    EXPECT_TRUE(texture->getCapInsetsForFrame(button).equals(Rect(3, 2, 4, 6)));
    EXPECT_TRUE(texture->getCapInsetsForFrame(cache->getSpriteFrameByName("plain.png")).equals(Rect::ZERO));
}

TEST_F(SpriteGL, PolygonFramesDrawTheirMeshAndMalformedOnesAQuad)
{
    // The texture is loaded separately because this form of addSpriteFramesWithFile is handed the
    // texture for its frames.
    veved2d::Texture2D* texture = director->getTextureCache()->addImage(spritetest::sheetFixture("sheet.png"));
    ASSERT_NE(texture, nullptr);
    // logOf serves only to keep the loader's output out of the test log; its result is not
    // checked.
    logOf([&] { cache->addSpriteFramesWithFile(spritetest::sheetFixture("polygons.plist"), texture); });
    // The triangle (0,10) (10,10) (10,0) of a 10 x 10 frame, anchored at
    // (0.25, 0.75), 4 times larger: world (70,70) (110,70) (110,30).
    Sprite* poly = addFrameSprite("poly.png", 80, 60, 4.0f);
    ASSERT_NE(poly, nullptr);
    // The sprite takes its anchor from the frame. At scale 4 the frame is 40 x 40, so its lower
    // left corner is at (80 - 0.25 * 40, 60 - 0.75 * 40) = (70, 30).
    EXPECT_EQ(poly->getAnchorPoint(), Vec2(0.25f, 0.75f));
    // Its polygon was dropped: the whole 10 x 10 quad shows.
    addFrameSprite("bad-index.png", 30, 90, 2.0f);
    frame();

    // The slanted edge of the triangle is the line x + y = 140. The probe at 104 + 60 = 164 is on
    // the filled side, the one at 76 + 36 = 112 is in the empty half of the frame. The second
    // sprite covers 20 to 40 by 80 to 100, and its two probes sit near opposite corners, so a
    // single triangle there would not pass.
    expectPixels({
        {"inside the triangle", 104, 60, 255, 0, 0},
        {"outside the triangle", 76, 36, 0, 0, 0},
        {"quad of the dropped polygon, lower left", 22, 82, 0, 255, 0},
        {"quad of the dropped polygon, upper right", 38, 98, 0, 255, 0},
    });
}

TEST_F(SpriteGL, DefaultsBlendingAndColour)
{
    // A sprite made without an image still has a texture, the cache's shared white one, but an
    // empty texture rectangle.
    Sprite* plain = Sprite::create();
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->getTexture(), nullptr);
    EXPECT_EQ(plain->getTexture(), director->getTextureCache()->getTextureForKey("/cc_2x2_white_image"));
    EXPECT_TRUE(plain->getTextureRect().equals(Rect::ZERO));
    EXPECT_EQ(plain->getBlendFunc(), (veved2d::BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_FALSE(plain->isOpacityModifyRGB());
    EXPECT_EQ(plain->getDescription(),
              "<Sprite | Tag = -1, TextureID = " + std::to_string(plain->getTexture()->getName()) + ">");

    // A premultiplied texture changes two defaults together: the source blend factor becomes
    // GL_ONE, and opacity has to scale the colour channels too.
    veved2d::Texture2D* premultiplied = spritetest::twoColourTexture(
        "premultiplied", 4, 4, Color4B(255, 255, 255, 255), Color4B(255, 255, 255, 255), true);
    Sprite* sprite = Sprite::createWithTexture(premultiplied);
    EXPECT_EQ(sprite->getBlendFunc(), (veved2d::BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_TRUE(sprite->isOpacityModifyRGB());
    sprite->setOpacity(128);
    const veved2d::PosColorTexVertex* verts = sprite->getPolygonInfo().triangles.verts;
    // White at opacity 128 gives 255 * 128 / 255 = 128 in red, green and blue as well as in alpha.
    // Without premultiplied alpha the colour would stay 255.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(verts[i].colors, Color4B(128, 128, 128, 128)) << i;
}

TEST_F(SpriteGL, FramesByNameAndByAnimation)
{
    cache->addSpriteFramesWithFile(spritetest::sheetFixture("sheet.plist"));
    Sprite* sprite = Sprite::createWithSpriteFrameName("red.png");
    ASSERT_NE(sprite, nullptr);
    SpriteFrame* red = cache->getSpriteFrameByName("red.png");
    SpriteFrame* green = cache->getSpriteFrameByName("green.png");
    EXPECT_EQ(sprite->getSpriteFrame(), red);
    // Initialising by name also records where the picture came from: the frame name, with resource
    // type 1. Sprites made from a file report type 0.
    Sprite* named = Sprite::create();
    ASSERT_TRUE(named->initWithSpriteFrameName("red.png"));
    EXPECT_EQ(named->getSpriteFrame(), red);
    EXPECT_EQ(named->getResourceName(), "red.png");
    EXPECT_EQ(named->getResourceType(), 1);

    // An unknown name is logged and otherwise ignored, so the sprite goes on showing the frame it
    // had.
    const std::string unknown = logOf([&] { sprite->setSpriteFrame("no-such-frame"); });
    EXPECT_NE(unknown.find("no-such-frame"), std::string::npos);
    EXPECT_EQ(sprite->getSpriteFrame(), red);

    veved2d::Vector<SpriteFrame*> frames;
    frames.pushBack(red);
    frames.pushBack(green);
    veved2d::AnimationCache::getInstance()->addAnimation(veved2d::Animation::createWithSpriteFrames(frames, 0.1f),
                                                         "walk");
    // The index counts from 0, so 1 selects the second frame of the animation, green.
    sprite->setDisplayFrameWithAnimationName("walk", 1);
    EXPECT_EQ(sprite->getSpriteFrame(), green);
    EXPECT_TRUE(sprite->isFrameDisplayed(green));
    EXPECT_FALSE(sprite->isFrameDisplayed(red));
    // Index 2 is one past the end of the two-frame animation, and "run" is a name this test never
    // registers. Both have to log the method's name and leave the green frame in place.
    for (const auto& bad : {std::make_pair(std::string("walk"), 2), std::make_pair(std::string("run"), 0)}) {
        const std::string out = logOf([&] { sprite->setDisplayFrameWithAnimationName(bad.first, bad.second); });
        EXPECT_NE(out.find("Sprite::setDisplayFrameWithAnimationName"), std::string::npos) << bad.first;
        EXPECT_EQ(sprite->getSpriteFrame(), green) << bad.first;
    }
}

TEST_F(SpriteGL, FileSpritesHandOutANewEqualFrameEachTime)
{
    Sprite* sprite = Sprite::create(spritetest::sheetFixture("sheet.png"), Rect(16, 0, 16, 16));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getResourceType(), 0);
    // Each call builds a new frame object for a sprite made from a file, so such frames have to be
    // compared by their contents, not by pointer.
    SpriteFrame* first = sprite->getSpriteFrame();
    SpriteFrame* second = sprite->getSpriteFrame();
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->getRect().equals(second->getRect()));
    EXPECT_TRUE(first->getRect().equals(Rect(16, 0, 16, 16)));
    EXPECT_TRUE(sprite->isFrameDisplayed(first));
    // Creation that fails gives nullptr rather than an empty sprite, for files and frame names
    // alike.
    EXPECT_EQ(Sprite::create("no-such-image.png"), nullptr);
    EXPECT_EQ(Sprite::create(""), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no-such-frame"), nullptr);
}

TEST_F(SpriteGL, SpritesFromBase64Images)
{
    const veved2d::Data png = veved2d::FileUtils::getInstance()->getDataFromFile(spritetest::sheetFixture("sheet.png"));
    char* encoded = nullptr;
    // The encoder allocates the text and hands it over; it has to be released with std::free once
    // the last sprite has been made from it.
    veved2d::base64EncodeAlloc(png.getBytes(), static_cast<unsigned int>(png.getSize()), &encoded);
    ASSERT_NE(encoded, nullptr);

    Sprite* own = veved2d::utils::createSpriteFromBase64(encoded);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->getContentSize().equals(Size(32, 32)));
    EXPECT_EQ(director->getTextureCache()->getTextureFilePath(own->getTexture()), "");

    // The cached form stores the texture under the given key. A later call with that key must
    // return the same texture.
    Sprite* cached = veved2d::utils::createSpriteFromBase64Cached(encoded, "sheet-from-base64");
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->getTexture(), director->getTextureCache()->getTextureForKey("sheet-from-base64"));
    EXPECT_EQ(veved2d::utils::createSpriteFromBase64Cached("", "sheet-from-base64")->getTexture(),
              cached->getTexture());
    std::free(encoded);

    // When no image comes out of the text, both forms return nullptr.
    EXPECT_EQ(veved2d::utils::createSpriteFromBase64("bm90IGFuIGltYWdl"), nullptr);
    EXPECT_EQ(veved2d::utils::createSpriteFromBase64Cached("bm90IGFuIGltYWdl", "not-an-image"), nullptr);

    // The 32 x 32 sprite covers 24 to 56 both ways. Its upper left quarter is therefore x 24 to 40
    // and y 40 to 56, and the green quarter lies to the right of it.
    own->setPosition(40, 40);
    scene->addChild(own);
    frame();
    expectPixels({{"base64 sprite, red quarter", 30, 50, 255, 0, 0}, {"green quarter", 50, 50, 0, 255, 0}});
}

} // namespace

namespace {

// A file sprite that cannot be made says which file and why, once.
TEST_F(SpriteGL, FailedImageLoadsNameTheFileAndTheReason)
{
    testsupport::TempDir dir;
    const std::string notImage = dir.write("notes.png", "this is no image");
    // The three cases separate the reasons: a relative path that the search paths don't hold, a
    // full path with no file, and a file that exists but can't be decoded.
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {"res/no-such-hero.png", "no such file in the search paths"},
        {dir / "missing.png", "no such file"},
        {notImage, "not an image it can decode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string expected = "TextureCache::addImage() - can not load " + c.path + ": " + c.reason;
        std::string log = logOf([&] { EXPECT_EQ(Sprite::create(c.path), nullptr); });
        // Anything printed before the message is cut off, and the rest has to equal one message
        // and its newline. A repeated message or any later output would fail the comparison.
        EXPECT_EQ(log.substr(log.find("TextureCache::")), expected + "\n") << log;

        // Setting the texture by path on an existing sprite has to report the failure in the same
        // words as creating one.
        Sprite* sprite = Sprite::create();
        log = logOf([&] { sprite->setTexture(c.path); });
        EXPECT_EQ(log.substr(log.find("TextureCache::")), expected + "\n") << log;
    }
}

} // namespace

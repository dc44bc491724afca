/*
 * Checks a nine-slice sprite in two ways: by the numbers it reports (insets, centre rect, vertex
 * count, program state) and by the pixels it draws. The numeric tests use plain white textures,
 * since only sizes matter there. The drawing tests use an image of nine coloured cells, render a
 * frame, and reduce one row or column of pixels to runs of cell colours that are compared with the
 * expected lengths. The fixture supplies the running scene and the textures; a sprite has to be in
 * that scene, and a frame drawn, before its pixels can be read.
 */
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/ui/widget/Scale9Sprite.h"

#include "engine/platform/ImageTestSupport.h"
#include "engine/scene2d/gl/SpriteTestSupport.h"
#include "support/GLTestFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <cmath>
#include <string>
#include <vector>

namespace scale9test {

using veved2d::Color4B;
using veved2d::Rect;
using veved2d::Size;
using veved2d::SpriteFrame;
using veved2d::Vec2;
using veved2d::ui::Scale9Sprite;

::testing::AssertionResult rectNear(const Rect& actual, const Rect& expected, float tolerance = 1e-3f)
{
    // Position and size are compared component by component, and a difference of exactly the
    // tolerance still passes. The first component that is off ends the comparison, but the message
    // shows both rects whole.
    const float a[4] = {actual.origin.x, actual.origin.y, actual.size.width, actual.size.height};
    const float e[4] = {expected.origin.x, expected.origin.y, expected.size.width, expected.size.height};
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(a[i] - e[i]) > tolerance)
            return ::testing::AssertionFailure() << "(" << a[0] << ", " << a[1] << ", " << a[2] << ", " << a[3]
                                                 << ") is not (" << e[0] << ", " << e[1] << ", " << e[2] << ", "
                                                 << e[3] << ")";
    }
    return ::testing::AssertionSuccess();
}

// Nine 10 x 10 cells of distinct opaque colours, by row from the top.
const Color4B kCells[9] = {
    Color4B(255, 0, 0, 255),   Color4B(0, 255, 0, 255),   Color4B(0, 0, 255, 255),
    Color4B(255, 255, 0, 255), Color4B(255, 0, 255, 255), Color4B(0, 255, 255, 255),
    Color4B(128, 0, 0, 255),   Color4B(0, 128, 0, 255),   Color4B(0, 0, 128, 255),
};

class Scale9SpriteGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        // Opaque black matches none of the nine cell colours, so background pixels drop out when
        // runs are measured.
        renderer()->setClearColor(veved2d::Color4F(0, 0, 0, 1));
        scene = veved2d::Scene::create();
        director->runWithScene(scene);
    }

    static veved2d::Texture2D* solidTexture(const std::string& key, int w, int h)
    {
        // Both colours given to the helper are the same, which makes the texture uniformly white.
        const Color4B white(255, 255, 255, 255);
        return spritetest::twoColourTexture(key, w, h, white, white);
    }

    veved2d::Texture2D* cellTexture()
    {
        std::vector<unsigned char> pixels(30 * 30 * 4);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 30; ++x) {
                // Integer division turns a pixel into its cell: x 25, y 12 gives 1 * 3 + 2 = 5,
                // the right cell of the middle row. Its bytes start at (12 * 30 + 25) * 4 = 1540.
                const Color4B& c = kCells[(y / 10) * 3 + x / 10];
                unsigned char* p = &pixels[static_cast<size_t>((y * 30 + x) * 4)];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = c.a;
            }
        }
        auto* image = new veved2d::Image();
        image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 30, 30, 8, false);
        veved2d::Texture2D* texture = director->getTextureCache()->addImage(image, "nine-cells");
        // Gives back the reference that came with new; the image was needed only to make the
        // texture.
        image->release();
        // Turns smoothing off, so that stretched cells keep pure colours up to their edges.
        // Blended pixels would match no cell and shorten the runs.
        texture->setAliasTexParameters();
        return texture;
    }

    // A sliced sprite of a 90 x 60 image.
    Scale9Sprite* sprite9060()
    {
        // No insets are passed, so the sprite starts out sliced in thirds: columns of 30 and rows
        // of 20.
        return Scale9Sprite::createWithSpriteFrame(
            SpriteFrame::createWithTexture(solidTexture("white-90x60", 90, 60), Rect(0, 0, 90, 60)));
    }

    // Lengths of the runs of colours along a row (or a column) of the frame,
    // each given by its cell index; a pixel of no cell colour ends nothing.
    std::vector<std::pair<int, int>> runs(int fixed, bool alongRow)
    {
        std::vector<std::pair<int, int>> out;
        const int end = alongRow ? kWidth : kHeight;
        for (int i = 0; i < end; ++i) {
            // Rows are counted from the bottom of the frame, so a column is read upwards and meets
            // the bottom cells first.
            const Color4B p = alongRow ? pixel(i, fixed) : pixel(fixed, i);
            int cell = -1;
            // The cell colours lie much further apart than the tolerance of 2, so at most one of
            // them can match a pixel.
            for (int k = 0; k < 9; ++k)
                if (near(p, kCells[k].r, kCells[k].g, kCells[k].b, 2))
                    cell = k;
            // Skips background and blended pixels. A blended pixel inside a run does not split it
            // but leaves it one shorter, which the comparison of lengths tolerates.
            if (cell < 0)
                continue;
            if (!out.empty() && out.back().first == cell)
                ++out.back().second;
            else
                out.push_back({cell, 1});
        }
        return out;
    }

    static std::string describe(const std::vector<std::pair<int, int>>& r)
    {
        // The runs {3, 10} and {4, 40} read "cell 3 x10; cell 4 x40; " in a failure message.
        std::string text;
        for (const auto& run : r)
            text += "cell " + std::to_string(run.first) + " x" + std::to_string(run.second) + "; ";
        return text;
    }

    // The runs must be these cells with these lengths, each within 1.
    static ::testing::AssertionResult runsAre(const std::vector<std::pair<int, int>>& actual,
                                              const std::vector<std::pair<int, int>>& expected)
    {
        // Different numbers of runs keep the loop from starting, so it never indexes past the end
        // of the shorter list.
        bool ok = actual.size() == expected.size();
        for (size_t i = 0; ok && i < actual.size(); ++i)
            ok = actual[i].first == expected[i].first && std::abs(actual[i].second - expected[i].second) <= 1;
        if (ok)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << describe(actual) << "expected " << describe(expected);
    }

    // Set afresh in SetUp for each test and kept alive by being the running scene.
    veved2d::Scene* scene = nullptr;
};

TEST_F(Scale9SpriteGL, CapInsetsAreRepairedStoredAndClippedToTheTrimmedRect)
{
    // The four inset fields are measured on the untrimmed 90 x 60 image, while centre is relative
    // to the trimmed rect. The two therefore differ as soon as the frame is smaller than the
    // image.
    struct Case {
        const char* name;
        Rect frame;       // pixels of the texture
        Vec2 offset;      // of the trimmed rect's centre
        Rect insets;
        float left, top, right, bottom;
        Rect centre;      // the sprite's centre rect, points of the texture rect
    };
    // A position past the size becomes 0 and an extent past it becomes 1: x 100 gives left 0 and
    // right 90 - 0 - 20 = 70, width 100 at x 10 gives right 90 - 10 - 1 = 79. In the first trimmed
    // row the slice spans x 10 to 40 and y 5 to 25; less the margins of 20 and 10 and clipped at
    // 0, that leaves 20 x 15. The offset (5, -3) makes the margins 25 and 13, which leaves 15 x
    // 12.
    const Case cases[] = {
        {"zero gives thirds", Rect(0, 0, 90, 60), Vec2(), Rect::ZERO, 30, 20, 30, 20, Rect(30, 20, 30, 20)},
        {"x past the width", Rect(0, 0, 90, 60), Vec2(), Rect(100, 10, 20, 20), 0, 10, 70, 30, Rect(0, 10, 20, 20)},
        {"width past the width", Rect(0, 0, 90, 60), Vec2(), Rect(10, 10, 100, 20), 10, 10, 79, 30,
         Rect(10, 10, 1, 20)},
        {"y and height past the height", Rect(0, 0, 90, 60), Vec2(), Rect(10, 70, 20, 80), 10, 0, 60, 59,
         Rect(10, 0, 20, 1)},
        {"values equal to the size stay", Rect(0, 0, 90, 60), Vec2(), Rect(90, 60, 0, 0), 90, 60, 0, 0,
         Rect(90, 60, 0, 0)},
        {"full width and height stay", Rect(0, 0, 90, 60), Vec2(), Rect(0, 0, 90, 30), 0, 0, 0, 30,
         Rect(0, 0, 90, 30)},
        // 50 x 40 of 90 x 60, centred: 20 and 10 trimmed away on each side.
        {"trimmed: clipped at the rect's corner", Rect(20, 10, 50, 40), Vec2(), Rect(10, 5, 30, 20), 10, 5, 50, 35,
         Rect(0, 0, 20, 15)},
        {"trimmed and offset", Rect(20, 10, 50, 40), Vec2(5, -3), Rect(10, 5, 30, 20), 10, 5, 50, 35,
         Rect(0, 0, 15, 12)},
        {"trimmed: slice lines beyond the far edges", Rect(20, 10, 50, 40), Vec2(), Rect(30, 15, 55, 40), 30, 15, 5,
         5, Rect(10, 5, 40, 35)},
        {"trimmed: slice wholly in the cut margin is empty", Rect(20, 10, 50, 40), Vec2(), Rect(1, 1, 10, 5), 1, 1,
         79, 54, Rect(0, 0, 0, 0)},
    };
    veved2d::Texture2D* texture = solidTexture("white-90x60", 90, 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument is the untrimmed size. It stays 90 x 60 in each row, however small the
        // frame's own rect is.
        Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrame(
            SpriteFrame::createWithTexture(texture, c.frame, false, c.offset, Size(90, 60)));
        ASSERT_NE(sprite, nullptr);
        sprite->setCapInsets(c.insets);
        EXPECT_FLOAT_EQ(sprite->getInsetLeft(), c.left);
        EXPECT_FLOAT_EQ(sprite->getInsetTop(), c.top);
        EXPECT_FLOAT_EQ(sprite->getInsetRight(), c.right);
        EXPECT_FLOAT_EQ(sprite->getInsetBottom(), c.bottom);
        // Rebuilds the slice from the four insets, so the stored rect must be the repaired one,
        // not yet clipped to the trimmed rect: in the first trimmed row its width is 90 - 10 - 50
        // = 30.
        EXPECT_TRUE(rectNear(sprite->getCapInsets(), Rect(c.left, c.top, 90 - c.left - c.right,
                                                          60 - c.top - c.bottom)));
        EXPECT_TRUE(rectNear(sprite->getCenterRect(), c.centre));
        EXPECT_TRUE(sprite->getOriginalSize().equals(Size(90, 60)));
    }
}

TEST_F(Scale9SpriteGL, PolygonModeStoresInsetsWithoutSlicing)
{
    Scale9Sprite* sprite = sprite9060();
    // Three by three slices share a grid of 4 x 4 corners, hence 16 vertices; an unsliced quad has
    // 4. The vertex count thus tells throughout these tests whether slicing is in effect.
    ASSERT_EQ(sprite->getPolygonInfo().getVertCount(), 16u) << "sliced in thirds from the start";
    // A centre that covers the whole image leaves no borders, which reduces the mesh to a quad.
    // That mesh is copied and set again to put the sprite in polygon mode with a count that
    // slicing would visibly change.
    sprite->setCenterRectNormalized(Rect(0, 0, 1, 1));
    const veved2d::PolygonInfo mesh = sprite->getPolygonInfo();
    sprite->setPolygonInfo(mesh);

    sprite->setCapInsets(Rect(10, 10, 20, 20));
    EXPECT_FLOAT_EQ(sprite->getInsetLeft(), 10);
    // Right follows from the width: 90 - 10 - 20 = 60.
    EXPECT_FLOAT_EQ(sprite->getInsetRight(), 60);
    EXPECT_EQ(sprite->getPolygonInfo().getVertCount(), 4u);
    // In polygon mode a request for another rendering type is ignored, and so is the attempt below
    // to switch scale-9 off, which leaves stretching on too.
    sprite->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    EXPECT_EQ(sprite->getRenderingType(), Scale9Sprite::RenderingType::SLICE);
    sprite->setScale9Enabled(false);
    EXPECT_TRUE(sprite->isScale9Enabled());
    EXPECT_TRUE(sprite->isStretchEnabled());
    // The setter for a single side takes another way in than the whole rect, and it must leave the
    // mesh alone as well.
    sprite->setInsetLeft(5);
    EXPECT_EQ(sprite->getPolygonInfo().getVertCount(), 4u);
}

TEST_F(Scale9SpriteGL, SimpleAndBackGivesTheSameSlices)
{
    Scale9Sprite* sprite = sprite9060();
    sprite->setCapInsets(Rect(9, 6, 30, 12));
    // Kept as the reference for both ways back to slicing further down.
    const Rect sliced = sprite->getCenterRectNormalized();
    // If the slices already covered the whole image, the comparisons after each switch would hold
    // even when nothing was restored.
    ASSERT_FALSE(rectNear(sliced, Rect(0, 0, 1, 1)));

    sprite->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    EXPECT_TRUE(rectNear(sprite->getCenterRectNormalized(), Rect(0, 0, 1, 1)));
    EXPECT_EQ(sprite->getPolygonInfo().getVertCount(), 4u);
    EXPECT_FALSE(sprite->isScale9Enabled());
    EXPECT_TRUE(sprite->isStretchEnabled()) << "SIMPLE alone keeps stretching";
    // In simple mode insets are stored, not applied.
    sprite->setCapInsets(Rect(9, 6, 30, 12));
    EXPECT_EQ(sprite->getPolygonInfo().getVertCount(), 4u);

    // The slices come back from the stored insets; the caller does not set them again.
    sprite->setRenderingType(Scale9Sprite::RenderingType::SLICE);
    EXPECT_TRUE(rectNear(sprite->getCenterRectNormalized(), sliced));

    // The switch also turns stretching off and on again.
    sprite->setScale9Enabled(false);
    EXPECT_FALSE(sprite->isStretchEnabled());
    sprite->setScale9Enabled(true);
    EXPECT_TRUE(sprite->isStretchEnabled());
    EXPECT_TRUE(rectNear(sprite->getCenterRectNormalized(), sliced));

    // One inset setter re-applies all four.
    sprite->setInsetRight(21);
    EXPECT_TRUE(rectNear(sprite->getCapInsets(), Rect(9, 6, 60, 12)));
    EXPECT_TRUE(rectNear(sprite->getCenterRect(), Rect(9, 6, 60, 12)));
}

TEST_F(Scale9SpriteGL, StatesSwitchTheProgramOnlyOnChange)
{
    Scale9Sprite* sprite = sprite9060();
    veved2d::Texture2D* texture = sprite->getTexture();
    // The same name and texture lead to the same shared state object, which is why plain pointer
    // comparison is enough below.
    veved2d::GLProgramState* normal =
        veved2d::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP", texture);
    veved2d::GLProgramState* gray = veved2d::GLProgramState::getOrCreateWithGLProgramName("ShaderUIGrayScale", texture);
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(sprite->getGLProgramState(), normal);

    sprite->setState(Scale9Sprite::State::GRAY);
    EXPECT_EQ(sprite->getGLProgramState(), gray);
    EXPECT_EQ(sprite->getState(), Scale9Sprite::State::GRAY);
    // A second GRAY changes nothing, not even a program set meanwhile.
    sprite->setGLProgramState(normal);
    sprite->setState(Scale9Sprite::State::GRAY);
    EXPECT_EQ(sprite->getGLProgramState(), normal);

    sprite->setState(Scale9Sprite::State::NORMAL);
    // Sets the grey program while the state is NORMAL, so that an unknown state treated as NORMAL
    // would be caught by the program it puts back.
    sprite->setGLProgramState(gray);
    // The value 7 belongs to no state: it must cost one log line and change neither the state nor
    // the program.
    const std::string log = testsupport::logOf([&] { sprite->setState(static_cast<Scale9Sprite::State>(7)); });
    EXPECT_EQ(testsupport::lineCount(log), 1) << log;
    EXPECT_EQ(sprite->getState(), Scale9Sprite::State::NORMAL);
    EXPECT_EQ(sprite->getGLProgramState(), gray);
}

TEST_F(Scale9SpriteGL, NinePatchInsetsOfTheImageWinOverTheCallers)
{
    // 12 x 10 with a marker border: top-row markers at x 4 to 7, left-column
    // markers at y 3 to 6; the inside is opaque white.
    imagetest::Bytes rgba(12 * 10 * 4, 0);
    // Fills the 10 x 8 inside and leaves a border one pixel wide fully transparent.
    for (int y = 1; y < 9; ++y)
        for (int x = 1; x < 11; ++x)
            for (int k = 0; k < 4; ++k)
                rgba[static_cast<size_t>((y * 12 + x) * 4 + k)] = 255;
    // Only the alpha byte is set, which makes the markers opaque black; the other border pixels
    // stay transparent.
    for (int x = 4; x <= 7; ++x)
        rgba[static_cast<size_t>(x * 4 + 3)] = 255;
    for (int y = 3; y <= 6; ++y)
        rgba[static_cast<size_t>(y * 12 * 4 + 3)] = 255;
    const imagetest::Bytes png = imagetest::encodeRGBAPNG(12, 10, rgba);
    testsupport::TempDir dir;
    // The ".9.png" ending is the usual sign of a nine-patch image, whose border carries the slice
    // markers.
    const std::string path = dir.write("panel.9.png", std::string(png.begin(), png.end()));

    Scale9Sprite* sprite = Scale9Sprite::create(Rect(1, 1, 2, 2), path);
    ASSERT_NE(sprite, nullptr);
    veved2d::Texture2D* texture = sprite->getTexture();
    // Stops here if the markers were not recognised, since the comparisons below would then have
    // no insets of the image to go by.
    ASSERT_TRUE(texture->hasCapInsetInfo());
    const Rect imageInsets = texture->getCapInsetsForFrame(nullptr);
    // The insets start at the first marker, counted with the border included, and are as long as
    // the marker run: x 4 to 7 gives start 4 and width 4, y 3 to 6 gives start 3 and height 4.
    EXPECT_TRUE(rectNear(imageInsets, Rect(4, 3, 4, 4)));
    EXPECT_TRUE(rectNear(sprite->getCapInsets(), imageInsets));
    // The marker border is left out of the drawn image.
    EXPECT_TRUE(rectNear(sprite->getTextureRect(), Rect(1.3f, 1.3f, 10, 8)));
    EXPECT_TRUE(sprite->getOriginalSize().equals(Size(10, 8)));

    // Initialisers keep ignoring the caller's insets; setCapInsets applies.
    EXPECT_TRUE(sprite->initWithFile(path, Rect::ZERO, Rect(2, 2, 1, 1)));
    EXPECT_TRUE(rectNear(sprite->getCapInsets(), imageInsets));
    // The image's insets take precedence only while initialising; an explicit call afterwards
    // replaces them.
    sprite->setCapInsets(Rect(2, 2, 1, 1));
    EXPECT_TRUE(rectNear(sprite->getCapInsets(), Rect(2, 2, 1, 1)));

    // A plain image takes the caller's.
    Scale9Sprite* plain = Scale9Sprite::createWithSpriteFrame(
        SpriteFrame::createWithTexture(solidTexture("white-12x10", 12, 10), Rect(0, 0, 12, 10)), Rect(1, 1, 2, 2));
    EXPECT_TRUE(rectNear(plain->getCapInsets(), Rect(1, 1, 2, 2)));
}

TEST_F(Scale9SpriteGL, FactoriesFailCleanlyAndOnlyTheOneArgumentFrameNameLogs)
{
    const std::string one = testsupport::logOf(
        [] { EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("no-such-frame.png"), nullptr); });
    EXPECT_EQ(testsupport::lineCount(one), 1) << one;
    // Together with the line count, this ties the single logged line to the factory itself.
    EXPECT_NE(one.find("Could not allocate Scale9Sprite()"), std::string::npos) << one;
    const std::string two = testsupport::logOf([] {
        EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("no-such-frame.png", Rect(1, 1, 1, 1)), nullptr);
        EXPECT_EQ(Scale9Sprite::create("no-such-file.png"), nullptr);
        EXPECT_EQ(Scale9Sprite::createWithSpriteFrame(nullptr), nullptr);
    });
    // Looks for the class name only, not for an empty log, so lines that other code may write
    // about a missing frame or file do not fail the test.
    EXPECT_EQ(two.find("Scale9Sprite"), std::string::npos) << two;

    // A frame name found in the cache works with both forms.
    veved2d::SpriteFrameCache::getInstance()->addSpriteFrame(
        SpriteFrame::createWithTexture(solidTexture("white-30", 30, 30), Rect(0, 0, 30, 30)), "white-30.png");
    // Goes through the one-argument form, so the 30 x 30 frame is sliced in thirds of 10.
    Scale9Sprite* named = Scale9Sprite::createWithSpriteFrameName("white-30.png");
    ASSERT_NE(named, nullptr);
    EXPECT_TRUE(rectNear(named->getCapInsets(), Rect(10, 10, 10, 10)));
    // The cache is shared by the whole process, so the entry must go or later tests would find
    // this frame name.
    veved2d::SpriteFrameCache::getInstance()->removeSpriteFrameByName("white-30.png");

    // The empty sprite and a null sprite initialise without a texture image.
    Scale9Sprite* empty = Scale9Sprite::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->getOriginalSize().equals(Size::ZERO));
    // A null sprite counts as a successful init, unlike the null frame given to the factory above.
    EXPECT_TRUE(empty->init(nullptr, Rect(0, 0, 8, 8), Rect::ZERO));
}

TEST_F(Scale9SpriteGL, ResizableCopyAndCopyToKeepTheImage)
{
    // Set before the frame is made, because the factor decides how many points the texture's
    // pixels stand for.
    director->setContentScaleFactor(2.0f);
    // 90 x 60 pixels are 45 x 30 points.
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrame(
        SpriteFrame::createWithTexture(solidTexture("white-90x60", 90, 60), Rect(0, 0, 45, 30)));
    ASSERT_TRUE(sprite->getOriginalSize().equals(Size(45, 30)));
    // The copy takes the image and its rect from the source, but its insets from the argument.
    Scale9Sprite* copy = sprite->resizableSpriteWithCapInsets(Rect(5, 5, 10, 10));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(rectNear(copy->getTextureRect(), Rect(0, 0, 45, 30)));
    EXPECT_TRUE(copy->getOriginalSize().equals(Size(45, 30)));
    EXPECT_TRUE(rectNear(copy->getCapInsets(), Rect(5, 5, 10, 10)));
    EXPECT_EQ(copy->getTexture(), sprite->getTexture());

    // Points the existing copy at a 20 x 10 part of the source's image, so a rect left over from
    // the first set-up would show.
    EXPECT_TRUE(copy->updateWithSprite(sprite, Rect(0, 0, 20, 10), false, Rect::ZERO));
    EXPECT_TRUE(rectNear(copy->getTextureRect(), Rect(0, 0, 20, 10)));
    // The factor belongs to the shared director; the rest of the test works with one pixel per
    // point again.
    director->setContentScaleFactor(1.0f);

    // Each property gets a value of its own that a fresh sprite would not have, so one that copyTo
    // leaves out shows up in the checks below. The two scales differ so that a mix-up of the axes
    // shows too.
    sprite->setCapInsets(Rect(3, 4, 5, 6));
    sprite->setContentSize(Size(70, 50));
    sprite->setPosition(11, 12);
    sprite->setScale(2, 3);
    sprite->setRotation(30);
    sprite->setColor(veved2d::Color3B(10, 20, 30));
    sprite->setOpacity(99);
    sprite->setState(Scale9Sprite::State::GRAY);
    // Starts without an image, so whatever the target draws later has to come from the copy.
    Scale9Sprite* target = Scale9Sprite::create();
    sprite->copyTo(target);
    EXPECT_TRUE(rectNear(target->getCapInsets(), Rect(3, 4, 5, 6)));
    EXPECT_TRUE(target->getContentSize().equals(Size(70, 50)));
    EXPECT_EQ(target->getPosition(), Vec2(11, 12));
    EXPECT_FLOAT_EQ(target->getScaleY(), 3);
    EXPECT_FLOAT_EQ(target->getRotation(), 30);
    EXPECT_EQ(target->getColor(), veved2d::Color3B(10, 20, 30));
    EXPECT_EQ(target->getOpacity(), 99);
    EXPECT_EQ(target->getState(), Scale9Sprite::State::GRAY);
    // The target must have a program state of its own, so that changing one sprite cannot alter
    // the other; the program inside is the same, as checked next.
    EXPECT_NE(target->getGLProgramState(), sprite->getGLProgramState()) << "the state is copied as a value";
    // The copy draws grey as its source does, and turns back to colour.
    ASSERT_NE(target->getGLProgramState(), nullptr);
    EXPECT_EQ(target->getGLProgramState()->getGLProgram(), sprite->getGLProgramState()->getGLProgram());
    target->setState(Scale9Sprite::State::NORMAL);
    EXPECT_EQ(target->getGLProgramState(), veved2d::GLProgramState::getOrCreateWithGLProgramName(
                                               "ShaderPositionTextureColor_noMVP", target->getTexture()));
}

TEST_F(Scale9SpriteGL, SlicedDrawingKeepsCornersStretchesEdgesAndCentre)
{
    veved2d::Texture2D* texture = cellTexture();
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 30, 30)));
    ASSERT_NE(sprite, nullptr);
    // With the anchor in the lower left corner, the sprite covers the pixels from 10 to 10 + width
    // and from 10 to 10 + height, on which the rows and columns sampled below are based.
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(10, 10);
    scene->addChild(sprite);

    // Cells by index: 0 1 2 top, 3 4 5 middle, 6 7 8 bottom.
    struct Case {
        Size size;
        bool flipX, flipY;
    };
    // Covers growth in both directions, the natural size where nothing stretches, and a flip on
    // each axis alone.
    const Case cases[] = {
        {Size(60, 40), false, false},
        {Size(130, 90), false, false},
        {Size(30, 30), false, false},
        {Size(80, 50), true, false},
        {Size(80, 50), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width) + " x " + std::to_string(c.size.height) +
                     (c.flipX ? " flipped x" : "") + (c.flipY ? " flipped y" : ""));
        sprite->setContentSize(c.size);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        // The new size and flips reach the screen only with a drawn frame, so this has to come
        // before the pixels are read.
        frame();
        const int w = static_cast<int>(c.size.width);
        const int h = static_cast<int>(c.size.height);
        // A cell's index is the first index of its row plus its column. A flip in x swaps columns
        // 0 and 2; a flip in y swaps the row starts 0 and 6, so the lower left corner then shows
        // cell 0 instead of 6.
        const int left = c.flipX ? 2 : 0, right = c.flipX ? 0 : 2;
        const int top = c.flipY ? 6 : 0, bottom = c.flipY ? 0 : 6;
        // Rows through the bottom corners, the middle and the top corners.
        EXPECT_TRUE(runsAre(runs(15, true), {{bottom + left, 10}, {bottom + 1, w - 20}, {bottom + right, 10}}));
        // At 60 x 40 this is pixel row 30, half way up, with runs of 10, 40 and 10. The bottom
        // sample at 15 and the top one at 10 + 40 - 5 = 45 each lie in the middle of a corner 10
        // high.
        EXPECT_TRUE(runsAre(runs(10 + h / 2, true), {{3 + left, 10}, {4, w - 20}, {3 + right, 10}}));
        EXPECT_TRUE(runsAre(runs(10 + h - 5, true), {{top + left, 10}, {top + 1, w - 20}, {top + right, 10}}));
        // Columns through the left corners and the middle.
        EXPECT_TRUE(runsAre(runs(15, false), {{bottom + left, 10}, {3 + left, h - 20}, {top + left, 10}}));
        // Column 40 for the 60 x 40 case: from the bottom up, 10 pixels of edge, 20 of stretched
        // centre and 10 of edge.
        EXPECT_TRUE(runsAre(runs(10 + w / 2, false), {{bottom + 1, 10}, {4, h - 20}, {top + 1, 10}}));
    }

    // Narrower than both corners: each takes half, no centre column.
    sprite->setFlippedX(false);
    // The last case above left the sprite flipped in y, so both flips are cleared before the
    // narrow size is tried.
    sprite->setFlippedY(false);
    // Two corners of 10 need 20 pixels but only 14 are there, so each shrinks to 7 and cell 4
    // vanishes from the middle row.
    sprite->setContentSize(Size(14, 40));
    frame();
    EXPECT_TRUE(runsAre(runs(30, true), {{3, 7}, {5, 7}}));
}

TEST_F(Scale9SpriteGL, SimpleModeStretchesTheWholeImage)
{
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(cellTexture(), Rect(0, 0, 30, 30)));
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(10, 10);
    sprite->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    sprite->setContentSize(Size(90, 60));
    scene->addChild(sprite);
    frame();
    // The 30 x 30 image is scaled by 3 across and 2 up, so each cell measures 30 x 20. Pixel row
    // 20 runs through the bottom cells, and column 20 through the left ones.
    EXPECT_TRUE(runsAre(runs(20, true), {{6, 30}, {7, 30}, {8, 30}}));
    EXPECT_TRUE(runsAre(runs(20, false), {{6, 20}, {3, 20}, {0, 20}}));

    // Scale-9 off: natural size, centred in the content box.
    sprite->setScale9Enabled(false);
    frame();
    // The image is back to 30 x 30 in the middle of the 90 x 60 box, from x 40 to 70 and y 25 to
    // 55, so row 40 crosses the middle cells at 10 pixels each.
    EXPECT_TRUE(runsAre(runs(40, true), {{3, 10}, {4, 10}, {5, 10}}));
    // The runs give lengths but no positions, so this pixel at (10 + 45, 10 + 30) is what proves
    // that the image is centred.
    EXPECT_TRUE(near(pixel(55, 40), 255, 0, 255)) << "the centre cell at the box's centre";
}

} // namespace scale9test

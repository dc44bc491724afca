/*
 * Checks the director's on-screen statistics: the built-in glyph strip, the three labels made from
 * it, and what happens to them on a new content scale, a restart or a strip that cannot be
 * decoded. The tests switch the display on, run frames so the director builds and refreshes the
 * labels, then look at the labels, the texture cache and the pixels. The labels and the strip's
 * bytes are protected in Director, so a derived struct gives the tests access to them.
 */
#include "engine/base/ccFPSImages.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/drawing/DrawNode.h"
#include "engine/scene2d/text/LabelAtlas.h"
#include "engine/scene2d/nodes/Scene.h"

#include "support/GLTestFixture.h"
#include "support/LogCapture.h"

#include <string>

namespace {

using veved2d::Director;
using veved2d::LabelAtlas;

// Never made: names the director's protected statistics members.
struct StatsAccess : Director {
    static LabelAtlas* label(Director* director, int line)
    {
        // Protected members may only be named through the derived type, but the resulting pointers
        // are of type member of Director, so they work on a plain Director. The line must be 0 to
        // 2, in the array's order.
        veved2d::Retained<LabelAtlas> Director::*const members[] = {
            &StatsAccess::_FPSLabel, &StatsAccess::_drawnBatchesLabel, &StatsAccess::_drawnVerticesLabel};
        return (director->*members[line]).get();
    }
    // Returned by reference, so a test can put its own bytes in place of the strip and restore
    // them afterwards.
    static const unsigned char*& data() { return s_statsImageData; }
    static ssize_t& length() { return s_statsImageLength; }
};

class StatsLabelsGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        renderer()->setClearColor(veved2d::Color4F(0, 0, 0, 1));
        director->runWithScene(veved2d::Scene::create());
    }

    // Relies on the StatsLine values counting from 0 in the order of the array in StatsAccess.
    LabelAtlas* label(Director::StatsLine line) const { return StatsAccess::label(director, static_cast<int>(line)); }

    // Pixels brighter than the background inside the rectangle.
    int litPixels(int x0, int y0, int x1, int y1) const
    {
        // Only the red channel is compared, so pure blue does not count as lit.
        int lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                lit += pixel(x, y).r > 60;
        return lit;
    }
};

TEST_F(StatsLabelsGL, TheGlyphStripIsTheBuiltInPng)
{
    unsigned char* data = nullptr;
    ssize_t length = 0;
    director->getFPSImageData(&data, &length);
    // The same address, not a copy: the caller gets the built-in array itself and must not free
    // it.
    EXPECT_EQ(data, cc_fps_images_png);
    EXPECT_EQ(length, static_cast<ssize_t>(cc_fps_images_length()));
    // A PNG ends with a chunk of four length bytes, the type IEND and a four-byte checksum, which
    // puts the I 8 bytes from the end and the D 5.
    EXPECT_EQ(data[length - 8], 'I'); // the end chunk closes the file
    EXPECT_EQ(data[length - 5], 'D');
    auto* image = new veved2d::Image();
    ASSERT_TRUE(image->initWithImageData(data, length));
    EXPECT_EQ(image->getWidth(), 999);
    EXPECT_EQ(image->getHeight(), 54);
    image->release();
}

TEST_F(StatsLabelsGL, ThreeLabelsShowAtTheBottomLeftAndFollowTheTexts)
{
    EXPECT_EQ(label(Director::StatsLine::FPS), nullptr);
    // The strip is loaded as RGBA4444, but the default format that other textures use must come
    // out unchanged.
    const auto savedFormat = veved2d::Texture2D::getDefaultAlphaPixelFormat();
    director->setDisplayStats(true);
    frame();
    ASSERT_NE(label(Director::StatsLine::FPS), nullptr);
    ASSERT_NE(label(Director::StatsLine::DRAW_CALLS), nullptr);
    ASSERT_NE(label(Director::StatsLine::VERTICES), nullptr);
    EXPECT_EQ(veved2d::Texture2D::getDefaultAlphaPixelFormat(), savedFormat);
    veved2d::Texture2D* strip = director->getTextureCache()->getTextureForKey("/cc_fps_images");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getPixelFormat(), veved2d::Texture2D::PixelFormat::RGBA4444);

    // At content scale 1 the lines stack upwards in steps of 22.
    EXPECT_EQ(label(Director::StatsLine::FPS)->getPosition(), veved2d::Vec2(0, 0));
    EXPECT_EQ(label(Director::StatsLine::DRAW_CALLS)->getPosition(), veved2d::Vec2(0, 22));
    EXPECT_EQ(label(Director::StatsLine::VERTICES)->getPosition(), veved2d::Vec2(0, 44));

    for (int i = 0; i < 40; ++i)
        frame();
    for (auto line : {Director::StatsLine::FPS, Director::StatsLine::DRAW_CALLS, Director::StatsLine::VERTICES})
        EXPECT_EQ(label(line)->getString(), director->getStatsText(line));
    EXPECT_NE(label(Director::StatsLine::FPS)->getString(), "00.0");

    // A drawn shape changes the counts, and the labels follow.
    auto* shape = veved2d::DrawNode::create();
    // This lies inside the upper-right area checked below; being blue, it leaves that count at 0.
    shape->drawSolidRect(veved2d::Vec2(150, 110), veved2d::Vec2(152, 112), veved2d::Color4F(0, 0, 1, 1));
    director->getRunningScene()->addChild(shape);
    frame();
    // A result of 0 from rfind with position 0 means the text starts with this prefix.
    EXPECT_EQ(label(Director::StatsLine::DRAW_CALLS)->getString().rfind("GL calls:", 0), 0u);
    EXPECT_EQ(label(Director::StatsLine::VERTICES)->getString().rfind("GL verts:", 0), 0u);
    frame();

    // Glyphs in the lower left, nothing in the upper right.
    EXPECT_GT(litPixels(0, 0, 100, 70), 100);
    EXPECT_EQ(litPixels(110, 80, 160, 120), 0);

    director->setDisplayStats(false);
    frame();
    EXPECT_EQ(litPixels(0, 0, 100, 70), 0);
}

TEST_F(StatsLabelsGL, ANewContentScaleRebuildsTheLabelsKeepingTheirTexts)
{
    director->setDisplayStats(true);
    for (int i = 0; i < 40; ++i)
        frame();
    const std::string fps = label(Director::StatsLine::FPS)->getString();
    director->setContentScaleFactor(2.0f);
    frame();
    LabelAtlas* rebuilt = label(Director::StatsLine::DRAW_CALLS);
    ASSERT_NE(rebuilt, nullptr);
    // At content scale 2 the labels shrink by 1 / 2, and the second line's offset goes from 22 to
    // 11.
    EXPECT_FLOAT_EQ(rebuilt->getScale(), 0.5f);
    EXPECT_EQ(rebuilt->getPosition(), veved2d::Vec2(0, 11));
    EXPECT_EQ(label(Director::StatsLine::FPS)->getString(), fps);
    director->setContentScaleFactor(1.0f);
    frame();
    EXPECT_FLOAT_EQ(label(Director::StatsLine::DRAW_CALLS)->getScale(), 1.0f);
}

TEST_F(StatsLabelsGL, ARestartReleasesTheLabelsAndBuildsThemAgain)
{
    director->setDisplayStats(true);
    frame();
    ASSERT_NE(label(Director::StatsLine::FPS), nullptr);
    director->reset();
    EXPECT_EQ(label(Director::StatsLine::FPS), nullptr);
    EXPECT_EQ(label(Director::StatsLine::VERTICES), nullptr);
    director->restart();
    frame();
    frame();
    // The display is not switched on again after the reset, so the setting has to outlast it.
    EXPECT_NE(label(Director::StatsLine::FPS), nullptr);
    EXPECT_NE(director->getTextureCache()->getTextureForKey("/cc_fps_images"), nullptr);
}

TEST_F(StatsLabelsGL, AStripThatDoesNotDecodeLeavesNoLabels)
{
    static const unsigned char kGarbage[] = "not a png at all";
    const unsigned char* savedData = StatsAccess::data();
    const ssize_t savedLength = StatsAccess::length();
    // Swapped before the display is switched on, because the strip is read when the labels are
    // built.
    StatsAccess::data() = kGarbage;
    StatsAccess::length() = sizeof(kGarbage);
    const auto savedFormat = veved2d::Texture2D::getDefaultAlphaPixelFormat();
    director->setDisplayStats(true);
    const std::string text = testsupport::logOf([this] { frame(); });
    // The strip is static data, so without this the tests that follow would load the garbage too.
    StatsAccess::data() = savedData;
    StatsAccess::length() = savedLength;

    EXPECT_NE(text.find("statistics glyph strip"), std::string::npos);
    EXPECT_EQ(label(Director::StatsLine::FPS), nullptr);
    EXPECT_EQ(label(Director::StatsLine::VERTICES), nullptr);
    EXPECT_EQ(veved2d::Texture2D::getDefaultAlphaPixelFormat(), savedFormat);
    // The texts still update and frames still draw.
    for (int i = 0; i < 40; ++i)
        frame();
    // The texts are kept apart from the labels, so the frame rate is still measured with no label
    // to show it.
    EXPECT_NE(director->getStatsText(Director::StatsLine::FPS), "00.0");
}

} // namespace

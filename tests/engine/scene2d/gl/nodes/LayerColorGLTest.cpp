/*
 * Builds colour, linear gradient and radial gradient layers and checks them twice: through the
 * corner data the layers compute and through the pixels they draw. The fixture clears to opaque
 * black, so an expected pixel is simply the layer's colour times its alpha. Setters change a layer
 * in place, so a test needs a new frame before it reads pixels again, while corner colours can be
 * read at once.
 */
#include "engine/scene2d/nodes/Layer.h"
#include "engine/scene2d/nodes/Scene.h"

#include "support/GLTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using veved2d::Color4B;
using veved2d::Color4F;
using veved2d::LayerColor;
using veved2d::LayerGradient;
using veved2d::LayerRadialGradient;
using veved2d::Vec2;

class LayerColorTest : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        renderer()->setClearColor(Color4F(0, 0, 0, 1));
        scene = veved2d::Scene::create();
        director->runWithScene(scene);
    }

    void show(veved2d::Node* node)
    {
        scene->addChild(node);
        frame();
    }

    static ::testing::AssertionResult sameColor(const Color4F& actual, float r, float g, float b, float a)
    {
        const float eps = 1e-4f;
        if (std::fabs(actual.r - r) < eps && std::fabs(actual.g - g) < eps && std::fabs(actual.b - b) < eps
            && std::fabs(actual.a - a) < eps)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", "
                                             << actual.a << ") is not (" << r << ", " << g << ", " << b << ", "
                                             << a << ")";
    }

    veved2d::Scene* scene = nullptr;
};

TEST_F(LayerColorTest, FactoriesSizesAndDescriptions)
{
    LayerColor* plain = LayerColor::create();
    EXPECT_EQ(director->getWinSize(), plain->getContentSize());
    EXPECT_EQ(0, plain->getOpacity());
    EXPECT_EQ(veved2d::Color3B(0, 0, 0), plain->getColor());
    EXPECT_EQ(0x302u, plain->getBlendFunc().src);
    EXPECT_EQ(0x303u, plain->getBlendFunc().dst);
    plain->setTag(4);
    EXPECT_EQ("<LayerColor | Tag = 4>", plain->getDescription());

    LayerColor* sized = LayerColor::create(Color4B(10, 20, 30, 40), 50, 70);
    EXPECT_EQ(40, sized->getOpacity());
    sized->changeWidth(90);
    // The corners run bottom left, bottom right, top left, top right. changeWidth moves only the
    // two right ones, from 50 to 90, and leaves the height at 70.
    const Vec2* v = sized->getSquareVertices();
    EXPECT_EQ(Vec2(0, 0), v[0]);
    EXPECT_EQ(Vec2(90, 0), v[1]);
    EXPECT_EQ(Vec2(0, 70), v[2]);
    EXPECT_EQ(Vec2(90, 70), v[3]);
    EXPECT_EQ(veved2d::Size(90, 70), sized->getContentSize());

    LayerGradient* gradient = LayerGradient::create();
    gradient->setTag(5);
    EXPECT_EQ("<LayerGradient | Tag = 5>", gradient->getDescription());
}

TEST_F(LayerColorTest, ColourLayerFillsItsRectangleOnly)
{
    LayerColor* opaque = LayerColor::create(Color4B(255, 0, 0, 255), 80, 60);
    LayerColor* half = LayerColor::create(Color4B(0, 255, 0, 128), 40, 30);
    // The layer covers the columns 100 to 140 and the rows 70 to 100, clear of the red one. Its
    // green of 255 at alpha 128 over black gives 128.
    half->setPosition(100, 70);
    scene->addChild(opaque);
    show(half);

    EXPECT_TRUE(near(pixel(1, 1), 255, 0, 0));
    EXPECT_TRUE(near(pixel(40, 30), 255, 0, 0));
    EXPECT_TRUE(near(pixel(78, 58), 255, 0, 0));
    EXPECT_TRUE(near(pixel(82, 62), 0, 0, 0));
    EXPECT_TRUE(near(pixel(120, 85), 0, 128, 0));
    EXPECT_TRUE(near(pixel(150, 110), 0, 0, 0));

    // The corners after the model-view transform.
    const veved2d::Vec3* moved = half->getNoMVPVertices();
    EXPECT_NEAR(100, moved[0].x, 1e-3);
    EXPECT_NEAR(100, moved[3].y, 1e-3); // 70 + 30
    EXPECT_NEAR(140, moved[3].x, 1e-3);
}

TEST_F(LayerColorTest, GradientCornerWeights)
{
    const float c = std::sqrt(2.0f);
    // Start red, end blue along (1, 0).
    LayerGradient* layer = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255), Vec2(1, 0));
    // The pointer leads to the layer's own corner colours, so the checks after each setter below
    // read the updated values without fetching it again.
    const Color4F* colors = layer->getSquareColors();
    // Compressed: the left edge is the start, the right edge the end.
    EXPECT_TRUE(sameColor(colors[0], 1, 0, 0, 1));
    EXPECT_TRUE(sameColor(colors[3], 0, 0, 1, 1));

    layer->setCompressedInterpolation(false);
    // About 0.854. Without compression the range reaches past the edges of the layer, so the left
    // corner is 85 percent start and 15 percent end colour, and the right corner is the reverse.
    const float w = (c + 1) / (2 * c);
    EXPECT_TRUE(sameColor(colors[0], w, 0, 1 - w, 1));
    EXPECT_TRUE(sameColor(colors[1], 1 - w, 0, w, 1));

    // No direction: the plain start colour at the displayed opacity.
    layer->setVector(Vec2(0, 0));
    // An opacity of 51 out of 255 is the alpha 0.2 expected at each corner.
    layer->setOpacity(51);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(sameColor(colors[i], 1, 0, 0, 0.2f)) << i;

    // The start alpha reaches the layer only as the start opacity.
    LayerGradient* faded = LayerGradient::create(Color4B(0, 0, 0, 100), Color4B(0, 0, 0, 200));
    EXPECT_EQ(255, faded->getOpacity());
    EXPECT_EQ(100, faded->getStartOpacity());
    EXPECT_EQ(200, faded->getEndOpacity());
}

TEST_F(LayerColorTest, GradientPixels)
{
    // Default vector (0, -1): start at the top, end at the bottom.
    LayerGradient* layer = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255));
    show(layer);
    // Pixels are sampled at their centres, half a pixel inside the edge. On a height of 120 that
    // mixes in 255 * 0.5 / 120, about 1, of the other end, which the tolerance of 4 allows for.
    EXPECT_TRUE(near(pixel(0, kHeight - 1), 255, 0, 0, 4));
    EXPECT_TRUE(near(pixel(kWidth - 1, kHeight - 1), 255, 0, 0, 4));
    EXPECT_TRUE(near(pixel(0, 0), 0, 0, 255, 4));
    EXPECT_TRUE(near(pixel(kWidth / 2, kHeight / 2), 128, 0, 128, 4));

    // Opacity scales both ends over the black background.
    layer->setOpacity(128);
    frame();
    EXPECT_TRUE(near(pixel(kWidth / 2, kHeight - 1), 128, 0, 0, 4));
    EXPECT_TRUE(near(pixel(kWidth / 2, 0), 0, 0, 128, 4));

    // Along (1, 0) without compression: the left edge keeps a share of the end.
    layer->setOpacity(255);
    layer->setVector(Vec2(1, 0));
    layer->setCompressedInterpolation(false);
    frame();
    const float w = (std::sqrt(2.0f) + 1) / (2 * std::sqrt(2.0f));
    EXPECT_TRUE(near(pixel(0, kHeight / 2), int(255 * w), 0, int(255 * (1 - w)), 4));
    EXPECT_TRUE(near(pixel(kWidth - 1, kHeight / 2), int(255 * (1 - w)), 0, int(255 * w), 4));
}

TEST_F(LayerColorTest, RadialGradientInsideBetweenAndOutside)
{
    // Radius 40 with a factor of 0.5 keeps the pure start colour up to 20 from the centre; from
    // there it fades to the end colour at 40, and beyond that nothing is drawn. Column 90 is about
    // 10 away and still pure red, while row 110 is about 50 away and stays black.
    LayerRadialGradient* layer =
        LayerRadialGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255), 40, Vec2(80, 60), 0.5f);
    show(layer);
    EXPECT_TRUE(near(pixel(80, 60), 255, 0, 0, 2));
    EXPECT_TRUE(near(pixel(90, 60), 255, 0, 0, 2));
    // The pixel centre at d = 30.5 / 40: mix factor 0.525 towards the end.
    EXPECT_TRUE(near(pixel(110, 60), 121, 0, 134, 2));
    EXPECT_TRUE(near(pixel(80, 110), 0, 0, 0, 1));
    EXPECT_TRUE(near(pixel(2, 2), 0, 0, 0, 1));

    // Only the start alpha changes.
    layer->setStartOpacity(0);
    EXPECT_EQ(Color4B(255, 0, 0, 0), layer->getStartColor());
    EXPECT_EQ(Color4B(0, 0, 255, 255), layer->getEndColor());
    frame();
    EXPECT_TRUE(near(pixel(80, 60), 0, 0, 0, 1));

    // A Color3B carries no alpha, so setting it makes the start opaque again and undoes the
    // opacity of 0 set above.
    layer->setStartColor(veved2d::Color3B(0, 255, 0));
    EXPECT_EQ(255, layer->getStartOpacity());
    frame();
    EXPECT_TRUE(near(pixel(80, 60), 0, 255, 0, 2));
}

} // namespace

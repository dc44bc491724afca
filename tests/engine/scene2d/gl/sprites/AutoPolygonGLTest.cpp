/*
 * Traces the opaque part of an image into a triangle mesh, draws a sprite made of it, and compares
 * every pixel of the image's area with the mask the image was written from.
 */
#include "engine/scene2d/sprites/AutoPolygon.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"

#include "engine/scene2d/sprites/AutoPolygonTestSupport.h"
#include "support/GLTestFixture.h"
#include "support/TempDir.h"

namespace {

using AutoPolygonGL = testsupport::GLTestFixture;

TEST_F(AutoPolygonGL, ASpriteOfTheTracedMeshDrawsTheOpaquePixels)
{
    renderer()->setClearColor(veved2d::Color4F(0, 0, 0, 1));
    veved2d::Scene* scene = veved2d::Scene::create();
    director->runWithScene(scene);
    testsupport::TempDir dir;
    constexpr int side = 40;
    // An L: an upright bar on the left joined to a bar along the bottom, with rows counted from
    // the top.
    const autopolygontest::Mask shape =
        autopolygontest::either(autopolygontest::box(5, 5, 14, 34), autopolygontest::box(5, 25, 34, 34));
    const std::string file = autopolygontest::writeMaskPNG(dir, "l-shape.png", side, side, shape);
    const veved2d::PolygonInfo info = veved2d::AutoPolygon::generatePolygon(file, veved2d::Rect::ZERO, 1.0f);
    ASSERT_GT(info.triangles.indexCount, 0);

    veved2d::Sprite* sprite = veved2d::Sprite::create(info);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getContentSize().equals(veved2d::Size(side, side)));
    // The image spans x 60..100 and y 40..80 of the window.
    sprite->setPosition(80, 60);
    scene->addChild(sprite);
    frame();

    // The sprite is all the frame draws, so the counts agree.
    EXPECT_EQ(renderer()->getDrawnVertices(), info.triangles.indexCount);
    // Mismatches among the 1600 pixels are counted and reported as one failure.
    int wrong = 0;
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            // Image rows run downwards and window rows upwards: row 0 is y 79, row 39 is y 40.
            const veved2d::Color4B drawn = pixel(60 + column, 79 - row);
            const bool red = shape(column, row);
            if (!near(drawn, red ? 255 : 0, 0, 0))
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace

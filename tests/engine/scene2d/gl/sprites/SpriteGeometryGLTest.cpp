/*
 * Checks the vertices and texture coordinates that a sprite builds for nine-slice, rotated,
 * stretched and flipped drawing. Nearly all tests change a property and read the sprite's geometry
 * straight away, without drawing; the last one draws and reads pixels. They share a 40 x 40
 * texture, so a normalised coordinate times 40 gives texture points.
 */
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"

#include "engine/scene2d/gl/SpriteTestSupport.h"
#include "support/GLTestFixture.h"

namespace {

using veved2d::Color4B;
using veved2d::PosColorTexVertex;
using veved2d::Rect;
using veved2d::Size;
using veved2d::Sprite;

class SpriteGeometryGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        renderer()->setClearColor(veved2d::Color4F(0, 0, 0, 1));
        // The left half is red and the right half green, so a horizontal mirror shows in the
        // colours.
        texture = spritetest::twoColourTexture("red-green", 40, 40, Color4B(255, 0, 0, 255), Color4B(0, 255, 0, 255));
        ASSERT_NE(texture, nullptr);
    }

    // The pointer leads into the sprite's own geometry and is not a copy. Fetch it again after
    // changing the sprite, as the flip test does.
    static const PosColorTexVertex* vertices(const Sprite* sprite) { return sprite->getPolygonInfo().triangles.verts; }

    veved2d::Texture2D* texture = nullptr;
};

TEST_F(SpriteGeometryGL, NineSliceIsSwitchedOnAndOffByTheCentreRect)
{
    Sprite* sprite = Sprite::createWithTexture(texture);
    // A centre of 0.25 to 0.75 is 10 to 30 texture points. The 4 x 4 vertices form 9 cells of two
    // triangles each, which makes 9 * 2 * 3 = 54 indices.
    sprite->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
    EXPECT_EQ(sprite->getPolygonInfo().getVertCount(), 16u);
    EXPECT_EQ(sprite->getPolygonInfo().triangles.indexCount, 54);
    EXPECT_TRUE(sprite->getCenterRect().equals(Rect(10, 10, 20, 20)));
    // A centre that covers the whole texture leaves no borders, so the sprite goes back to a plain
    // quad of 4 vertices.
    sprite->setCenterRectNormalized(Rect(0, 0, 1, 1));
    EXPECT_EQ(sprite->getPolygonInfo().getVertCount(), 4u);

    sprite->setCenterRect(Rect(10, 10, 20, 20));
    EXPECT_EQ(sprite->getPolygonInfo().getVertCount(), 16u);
    // Nine-slice also needs stretching: switching that off drops the 16 vertices although the
    // centre rectangle was set just before.
    sprite->setStretchEnabled(false);
    EXPECT_EQ(sprite->getPolygonInfo().getVertCount(), 4u);

    // Polygon sprites have no nine-slice.
    Sprite* polygon = Sprite::createWithTexture(texture);
    veved2d::PolygonInfo mesh = polygon->getPolygonInfo();
    // Handing the sprite a copy of its own mesh changes no vertex but makes it a polygon sprite,
    // which then ignores the centre rectangle.
    polygon->setPolygonInfo(mesh);
    polygon->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
    EXPECT_EQ(polygon->getPolygonInfo().getVertCount(), 4u);
}

TEST_F(SpriteGeometryGL, NineSliceBordersShareAContentSizeSmallerThanThey)
{
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
    // The borders need 10 + 10 = 20 points each way but get 16 and 12. They share these equally, 8
    // + 8 and 6 + 6, and the centre shrinks to nothing, which is why the middle two columns and
    // rows coincide.
    sprite->setContentSize(Size(16, 12));
    const PosColorTexVertex* v = vertices(sprite);
    const float columns[4] = {0, 8, 8, 16};
    const float rows[4] = {0, 6, 6, 12};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Vertices are stored row by row from the bottom, four to a row.
            EXPECT_FLOAT_EQ(v[row * 4 + column].vertices.x, columns[column]) << row << "," << column;
            EXPECT_FLOAT_EQ(v[row * 4 + column].vertices.y, rows[row]) << row << "," << column;
        }
    }
}

TEST_F(SpriteGeometryGL, FlippedNineSliceMirrorsColumnsAndKeepsTheirWidths)
{
    Sprite* sprite = Sprite::createWithTexture(texture);
    // Borders of 4 and 16 texture points; the centre stretches to 60.
    sprite->setCenterRectNormalized(Rect(0.1f, 0.25f, 0.5f, 0.5f));
    sprite->setContentSize(Size(80, 40));
    struct Expect {
        bool flipped;
        float x[4];
        float u[4];
    };
    // Unflipped, the columns are at 0, 4, 4 + 60 = 64 and 80. Flipped, the 16 point border comes
    // first, giving 0, 16, 76 and 80, and the texture coordinates run backwards. Stretching the
    // borders by mistake would move the inner columns.
    const Expect cases[] = {
        {false, {0, 4, 64, 80}, {0.0f, 0.1f, 0.6f, 1.0f}},
        {true, {0, 16, 76, 80}, {1.0f, 0.6f, 0.1f, 0.0f}},
    };
    for (const Expect& c : cases) {
        sprite->setFlippedX(c.flipped);
        const PosColorTexVertex* v = vertices(sprite);
        // The first four vertices are the bottom row, which is enough because a horizontal flip
        // treats all rows alike.
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(v[i].vertices.x, c.x[i], 1e-4) << "flipped " << c.flipped << " vertex " << i;
            EXPECT_NEAR(v[i].texCoords.u, c.u[i], 1e-6) << "flipped " << c.flipped << " vertex " << i;
        }
    }
}

TEST_F(SpriteGeometryGL, RotatedRectsTakeTheTurnedCornersAndFlipYSwapsLeftAndRight)
{
    // 10 x 20 points stored turned at (0, 0): 20 x 10 texture pixels.
    Sprite* sprite = Sprite::createWithTexture(texture, Rect(0, 0, 10, 20), true);
    // This reference stays in use after the flip below and has to show the new coordinates.
    const veved2d::PosColorTexQuad& q = sprite->getQuad();
    // The turned rectangle takes 20 / 40 = 0.5 of the texture's width and 10 / 40 = 0.25 of its
    // height.
    const float left = 0.0f, right = 0.5f, top = 0.0f, bottom = 0.25f;
    EXPECT_FLOAT_EQ(q.bl.texCoords.u, left);
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, top);
    EXPECT_FLOAT_EQ(q.br.texCoords.u, left);
    EXPECT_FLOAT_EQ(q.br.texCoords.v, bottom);
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, right);
    EXPECT_FLOAT_EQ(q.tr.texCoords.v, bottom);

    // The picture is stored on its side, so the sprite's vertical axis runs along u: a vertical
    // flip swaps left and right and leaves v alone.
    sprite->setFlippedY(true);
    EXPECT_FLOAT_EQ(q.bl.texCoords.u, right);
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, top);
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, left);
}

TEST_F(SpriteGeometryGL, ContentSizeStretchesUnlessStretchingIsOff)
{
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setContentSize(Size(80, 60));
    const veved2d::PosColorTexQuad& q = sprite->getQuad();
    EXPECT_EQ(q.bl.vertices, veved2d::Vec3(0, 0, 0));
    EXPECT_EQ(q.tr.vertices, veved2d::Vec3(80, 60, 0));

    // Without stretching the quad keeps the texture's size and is centred in the content: (80 -
    // 40) / 2 = 20 and (60 - 40) / 2 = 10.
    sprite->setStretchEnabled(false);
    EXPECT_EQ(q.bl.vertices, veved2d::Vec3(20, 10, 0));
    EXPECT_EQ(q.tr.vertices, veved2d::Vec3(60, 50, 0));
}

TEST_F(SpriteGeometryGL, FlippedSpritesDrawMirrored)
{
    auto* scene = veved2d::Scene::create();
    director->runWithScene(scene);
    Sprite* plain = Sprite::createWithTexture(texture);
    plain->setPosition(40, 60);
    scene->addChild(plain);
    Sprite* flipped = Sprite::createWithTexture(texture);
    flipped->setPosition(110, 60);
    flipped->setFlippedX(true);
    scene->addChild(flipped);
    frame();
    // The plain sprite covers x 20 to 60 and the flipped one 90 to 130. Each is probed 10 points
    // either side of its centre, so the flip must mirror it in place.
    EXPECT_TRUE(near(pixel(30, 60), 255, 0, 0));
    EXPECT_TRUE(near(pixel(50, 60), 0, 255, 0));
    EXPECT_TRUE(near(pixel(100, 60), 0, 255, 0));
    EXPECT_TRUE(near(pixel(120, 60), 255, 0, 0));
}

} // namespace

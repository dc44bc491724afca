/*
 * Draws a small two-coloured sprite through a NodeGrid and reads pixels back, to see what reaches
 * the window with an inactive grid, a wave, a tile fade and a page turn. Effects are driven by
 * hand: startWithTarget, then update with a chosen time, then frame() to draw, and only then are
 * pixels read. Each test begins from the plain picture that SetUp has drawn.
 */
#include "engine/platform/view/GL.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/grid/NodeGrid.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/grid/GridActions.h"
#include "engine/scene2d/grid/TileGridEffects.h"
#include "engine/scene2d/grid/VertexGridEffects.h"

#include "engine/scene2d/gl/SpriteTestSupport.h"
#include "support/GLTestFixture.h"

namespace {

using veved2d::Color4B;
using veved2d::Size;

const Color4B kRed(255, 0, 0, 255);
const Color4B kBlue(0, 0, 255, 255);

// A node grid over the 160 x 120 window holding a 40 x 20 sprite at the
// centre, red on its left (x 60 to 80), blue on its right (80 to 100), on
// black.
class NodeGridGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, as the lines below use the renderer and the director.
        GLTestFixture::SetUp();
        renderer()->setClearColor(veved2d::Color4F(0, 0, 0, 1));
        scene = veved2d::Scene::create();
        director->runWithScene(scene);
        nodeGrid = veved2d::NodeGrid::create(veved2d::Rect(0, 0, kWidth, kHeight));
        scene->addChild(nodeGrid);
        sprite = sprite40x20("node-grid-sprite", kRed, kBlue);
        nodeGrid->addChild(sprite);
        // Drawn once here, so a test can read the plain picture before doing anything else.
        frame();
    }

    veved2d::Sprite* sprite40x20(const std::string& key, Color4B left, Color4B right)
    {
        auto* s = veved2d::Sprite::createWithTexture(spritetest::twoColourTexture(key, 40, 20, left, right));
        s->setPosition(kWidth / 2.0f, kHeight / 2.0f);
        return s;
    }

    // The plain picture along the row y = 60.
    void expectPlain()
    {
        // The samples keep clear of the edges at x 60, 80 and 100: 56 and 104 are four pixels
        // outside, 64 and 84 four pixels into each half. (80, 45) is five pixels below the lower
        // edge at y = 50.
        EXPECT_TRUE(near(pixel(56, 60), 0, 0, 0));
        EXPECT_TRUE(near(pixel(64, 60), 255, 0, 0));
        EXPECT_TRUE(near(pixel(84, 60), 0, 0, 255));
        EXPECT_TRUE(near(pixel(104, 60), 0, 0, 0));
        EXPECT_TRUE(near(pixel(80, 45), 0, 0, 0));
    }

    veved2d::Scene* scene = nullptr;
    veved2d::NodeGrid* nodeGrid = nullptr;
    veved2d::Sprite* sprite = nullptr;
};

TEST_F(NodeGridGL, WithoutAnActiveGridTheSpriteIsDrawnUnchanged)
{
    expectPlain();
    // A grid that has only been set is not active, so the picture must not change.
    nodeGrid->setGrid(veved2d::Grid3D::create(Size(16, 12)));
    frame();
    expectPlain();
}

TEST_F(NodeGridGL, AWaveDisplacesPixelsAndStopGridBringsThePictureBack)
{
    // At t = 0.25 each vertex moves right by 10 cos(y / 100): about 8 at
    // the sprite's rows.
    while (glGetError() != GL_NO_ERROR) {
    }
    auto* waves = veved2d::Waves::create(1, Size(16, 12), 1, 10, false, true);
    waves->startWithTarget(nodeGrid);
    waves->update(0.25f);
    frame();
    // At y = 60 the shift is 10 cos(0.6), about 8.25, so the sprite covers roughly x 68 to 108 and
    // its colours meet near 88. That turns 64 black, 84 red and 104 blue.
    EXPECT_TRUE(near(pixel(64, 60), 0, 0, 0));
    EXPECT_TRUE(near(pixel(84, 60), 255, 0, 0));
    EXPECT_TRUE(near(pixel(104, 60), 0, 0, 255));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Starting the action is enough to stop the effect; no update follows.
    veved2d::StopGrid::create()->startWithTarget(nodeGrid);
    frame();
    expectPlain();
}

TEST_F(NodeGridGL, ATileFadePartWayLeavesSomeTilesEmpty)
{
    // Covers the whole window in red, so a black pixel can only come from a tile that is off or
    // shrunk.
    auto* full = veved2d::Sprite::createWithTexture(
        spritetest::twoColourTexture("node-grid-full", kWidth, kHeight, kRed, kRed));
    full->setPosition(kWidth / 2.0f, kHeight / 2.0f);
    nodeGrid->addChild(full);

    // 10 x 10 pixel tiles; at t = 0.5 tile (x, y) keeps ((x + y) / 14)^6
    // of its size.
    auto* fade = veved2d::FadeOutTRTiles::create(1, Size(16, 12));
    fade->startWithTarget(nodeGrid);
    fade->update(0.5f);
    frame();
    EXPECT_TRUE(near(pixel(5, 5), 0, 0, 0));       // (0, 0): off
    EXPECT_TRUE(near(pixel(15, 15), 0, 0, 0));     // (1, 1): shrunk to nothing
    EXPECT_TRUE(near(pixel(65, 65), 255, 0, 0));   // (6, 6): shrunk to 4 x 4
    // Tile (6, 6) keeps (12 / 14)^6, about 0.4, of its 10 pixels and so spans about 63 to 67,
    // which leaves 61 black.
    EXPECT_TRUE(near(pixel(61, 61), 0, 0, 0));
    EXPECT_TRUE(near(pixel(75, 75), 255, 0, 0));   // (7, 7): whole
    EXPECT_TRUE(near(pixel(155, 115), 255, 0, 0)); // (15, 11): whole
}

TEST_F(NodeGridGL, TheTargetIsDrawnBeforeNegativeZChildren)
{
    // Takes the red and blue sprite away, so only the target and the child at z -1 are left. They
    // have the same place and size, so whichever is drawn last hides the other, and blue at both
    // samples means the target came first.
    sprite->removeFromParent();
    nodeGrid->setTarget(sprite40x20("node-grid-target", kRed, kRed));
    nodeGrid->addChild(sprite40x20("node-grid-below", kBlue, kBlue), -1);
    frame();
    EXPECT_TRUE(near(pixel(64, 60), 0, 0, 255));
    EXPECT_TRUE(near(pixel(84, 60), 0, 0, 255));
}

TEST_F(NodeGridGL, APageTurnLeavesTheDepthStateAsItFoundIt)
{
    const bool depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);

    // GL can hold several error flags, so they are read until none is left; the check further down
    // then reports only errors of the page turn.
    while (glGetError() != GL_NO_ERROR) {
    }
    auto* page = veved2d::PageTurn3D::create(1, Size(16, 12));
    page->startWithTarget(nodeGrid);
    page->update(0.5f);
    frame();
    // Compared with the values read before the start, so the test does not depend on what state
    // the window began in.
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, depthTest);
    GLboolean after = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &after);
    EXPECT_EQ(after, depthWrite);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The page has moved off part of the sprite.
    EXPECT_FALSE(near(pixel(84, 60), 0, 0, 255) && near(pixel(64, 60), 255, 0, 0));
}

} // namespace

/*
 * Runs flip actions through real frames and checks the result twice, in the sprite's flip flags
 * and in the drawn pixels. SetUp puts one two-coloured sprite in a running scene; the test then
 * starts actions, draws a frame and probes ten pixels either side of the centre, where the colours
 * trade places under a horizontal flip.
 */
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/actions/ActionManager.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/actions/InstantActions.h"

#include "engine/scene2d/gl/SpriteTestSupport.h"
#include "support/GLTestFixture.h"

namespace {

using veved2d::Color4B;

// A 40 x 20 sprite at the window's centre, red on its left, blue on its
// right, flipped by actions run through the director's frame loop.
class FlipActionsGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        renderer()->setClearColor(veved2d::Color4F(0, 0, 0, 1));
        auto* scene = veved2d::Scene::create();
        director->runWithScene(scene);
        sprite = veved2d::Sprite::createWithTexture(spritetest::twoColourTexture(
            "flip-actions", 40, 20, Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255)));
        sprite->setPosition(kWidth / 2.0f, kHeight / 2.0f);
        scene->addChild(sprite);
        // Draws the sprite once unflipped, so the test has pixels to read before it starts an
        // action.
        frame();
    }

    veved2d::Sprite* sprite = nullptr;
};

TEST_F(FlipActionsGL, FlipsAndTheirReversesActOnTheSprite)
{
    ASSERT_TRUE(near(pixel(kWidth / 2 - 10, kHeight / 2), 255, 0, 0));
    sprite->runAction(veved2d::Sequence::create(veved2d::FlipX::create(true), veved2d::FlipY::create(true), nullptr));
    frame();
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_TRUE(sprite->isFlippedY());
    // Only FlipX shows in the pixels: the texture's rows are all alike, so FlipY is checked by its
    // flag alone.
    EXPECT_TRUE(near(pixel(kWidth / 2 - 10, kHeight / 2), 0, 0, 255));
    EXPECT_TRUE(near(pixel(kWidth / 2 + 10, kHeight / 2), 255, 0, 0));

    sprite->runAction(veved2d::FlipX::create(true)->reverse());
    sprite->runAction(veved2d::FlipY::create(true)->reverse());
    frame();
    EXPECT_FALSE(sprite->isFlippedX());
    EXPECT_FALSE(sprite->isFlippedY());
    EXPECT_TRUE(near(pixel(kWidth / 2 - 10, kHeight / 2), 255, 0, 0));
    // Finished actions must have left the manager by the end of the frame that ran them.
    EXPECT_EQ(director->getActionManager()->getNumberOfRunningActions(), 0);
}

} // namespace

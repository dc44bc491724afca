/*
 * Checks that sprites under a SpriteBatchNode share one texture atlas and one draw call, and that
 * their atlas indices stay right through adding, removing, reordering and hiding. The fixture puts
 * an empty batch node of a red and green texture into a running scene, and the tests fill it.
 * Adding and removing update the indices at once, whereas sorting by z order waits for the next
 * visit, so tests draw a frame before they look at the order. Pixels and counted GL calls confirm
 * what the atlas contents mean on screen.
 */
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteBatchNode.h"

#include "engine/scene2d/gl/SpriteTestSupport.h"
#include "support/GLTestFixture.h"
#include "support/QuadGrid.h"

#include <vector>

namespace {

namespace GLCallCounter = testsupport::GLCallCounter;
using veved2d::Color4B;
using veved2d::Rect;
using veved2d::Sprite;
using veved2d::SpriteBatchNode;

class SpriteBatchNodeGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        renderer()->setClearColor(veved2d::Color4F(0, 0, 0, 1));
        // The texture is 8 x 4 with red on the left and green on the right, so the rectangle a
        // sprite uses decides its colour.
        texture = spritetest::twoColourTexture("batch", 8, 4, Color4B(255, 0, 0, 255), Color4B(0, 255, 0, 255));
        ASSERT_NE(texture, nullptr);
        scene = veved2d::Scene::create();
        // The requested capacity of 0 makes the atlas start at its default of 29 quads.
        batch = SpriteBatchNode::createWithTexture(texture, 0);
        scene->addChild(batch);
        director->runWithScene(scene);
    }

    // A 4 x 4 sprite of the texture's red half.
    Sprite* redSprite() { return Sprite::createWithTexture(texture, Rect(0, 0, 4, 4)); }

    // Gives the indices in the order the sprites are passed, so a test can list the sprites in the
    // drawing order it expects.
    std::vector<ssize_t> atlasIndices(std::initializer_list<Sprite*> sprites)
    {
        std::vector<ssize_t> indices;
        for (Sprite* s : sprites)
            indices.push_back(s->getAtlasIndex());
        return indices;
    }

    veved2d::Texture2D* texture = nullptr;
    veved2d::Scene* scene = nullptr;
    SpriteBatchNode* batch = nullptr;
};

TEST_F(SpriteBatchNodeGL, ManySpritesDrawWithOneCall)
{
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 300; ++i) {
        Sprite* sprite = redSprite();
        // Thirty columns and ten rows, 5 apart, of sprites 4 wide, which leaves gaps of one pixel.
        // The first covers 2 to 6, so pixel 6 is black; the last, i = 299, is centred at 4 + 29 *
        // 5 = 149 and 4 + 9 * 5 = 49.
        sprite->setPosition(4.0f + static_cast<float>(i % 30) * 5.0f, 4.0f + static_cast<float>(i / 30) * 5.0f);
        batch->addChild(sprite);
    }
    // The texture's green half, two points larger.
    Sprite* green = Sprite::createWithTexture(texture, Rect(4, 0, 4, 4));
    green->setScale(2.0f);
    green->setPosition(100, 100);
    batch->addChild(green);
    frame();
    // The first frame isn't counted, so work done only once doesn't mix with the calls of an
    // ordinary frame.
    GLCallCounter::reset();
    frame();
    EXPECT_EQ(GLCallCounter::count("glDrawElements") + GLCallCounter::count("glDrawArrays"), 1);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 301);
    EXPECT_TRUE(near(pixel(4, 4), 255, 0, 0));
    EXPECT_TRUE(near(pixel(149, 49), 255, 0, 0));
    EXPECT_TRUE(near(pixel(6, 4), 0, 0, 0));
    EXPECT_TRUE(near(pixel(100, 100), 0, 255, 0));

    // Moving a sprite rewrites its quad.
    green->setPosition(20, 100);
    frame();
    EXPECT_TRUE(near(pixel(20, 100), 0, 255, 0));
    // The old place must be black again, so the quad was moved and not added a second time.
    EXPECT_TRUE(near(pixel(100, 100), 0, 0, 0));
}

TEST_F(SpriteBatchNodeGL, AnEmptyBatchNodeDrawsNothing)
{
    GLCallCounter::reset();
    frame();
    // The batch node is in the scene but has no quads, so it must not issue even an empty draw
    // call.
    EXPECT_EQ(GLCallCounter::count("glDrawElements") + GLCallCounter::count("glDrawArrays"), 0);
}

TEST_F(SpriteBatchNodeGL, TheAtlasGrowsByAThird)
{
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    for (int i = 0; i < 29; ++i)
        batch->addChild(redSprite());
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    // The thirtieth sprite no longer fits into 29 places. The new capacity is (29 + 1) * 4 / 3 =
    // 40.
    batch->addChild(redSprite());
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 40);
    // Asking for less than the present capacity changes nothing; the atlas doesn't shrink.
    batch->reserveCapacity(10);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 40);
}

// A capacity the atlas refuses starts it at the default one with the
// texture; the child lists reserve no more than that (2^40 would abort).
TEST_F(SpriteBatchNodeGL, ARefusedCapacityStartsTheAtlasAtTheDefault)
{
    // One value lies just above 2^20, the other far beyond it; both have to end in the same usable
    // atlas.
    for (const ssize_t capacity : {(ssize_t(1) << 20) + 1, ssize_t(1) << 40}) {
        SpriteBatchNode* node = SpriteBatchNode::createWithTexture(texture, capacity);
        ASSERT_NE(node, nullptr) << capacity;
        EXPECT_EQ(node->getTextureAtlas()->getCapacity(), 29);
        EXPECT_EQ(node->getTexture(), texture);
        EXPECT_LE(node->getDescendants().capacity(), 29u);
        node->addChild(redSprite());
        EXPECT_EQ(node->getTextureAtlas()->getTotalQuads(), 1);
    }
}

// Sorting swaps quads only inside the atlas the batch node holds now.
TEST_F(SpriteBatchNodeGL, SortingWithASmallerAtlasStaysInsideIt)
{
    Sprite* sprites[] = {redSprite(), redSprite(), redSprite()};
    for (int i = 0; i < 3; ++i)
        batch->addChild(sprites[i], 2 - i);
    // The z orders 2, 1, 0 make the coming sort reverse all three sprites, while the new atlas has
    // room for one quad only. The sprites' indices must still come out in drawing order.
    batch->setTextureAtlas(veved2d::TextureAtlas::createWithTexture(texture, 1));
    frame();
    EXPECT_EQ(atlasIndices({sprites[2], sprites[1], sprites[0]}), (std::vector<ssize_t>{0, 1, 2}));
}

TEST_F(SpriteBatchNodeGL, DescendantsKeepTheirAtlasIndicesOnAddAndRemove)
{
    Sprite* first = redSprite();
    batch->addChild(first);
    Sprite* parent = redSprite();
    Sprite* childA = redSprite();
    Sprite* childB = redSprite();
    parent->addChild(childA);
    parent->addChild(childB);
    // The children were added before their parent joined the batch, so the whole branch enters the
    // atlas here, the parent followed by its children.
    batch->addChild(parent);
    EXPECT_EQ(atlasIndices({first, parent, childA, childB}), (std::vector<ssize_t>{0, 1, 2, 3}));
    EXPECT_EQ(batch->getDescendants().size(), 4u);

    // A child added below a batched sprite joins the atlas too.
    Sprite* late = redSprite();
    parent->addChild(late);
    EXPECT_EQ(late->getAtlasIndex(), 4);
    EXPECT_EQ(late->getBatchNode(), batch);

    batch->removeChild(first, true);
    // Removing a sprite closes the gap: each one behind it moves down by one.
    EXPECT_EQ(atlasIndices({parent, childA, childB, late}), (std::vector<ssize_t>{0, 1, 2, 3}));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 4);

    parent->removeChild(childA, true);
    EXPECT_EQ(atlasIndices({parent, childB, late}), (std::vector<ssize_t>{0, 1, 2}));
    // The removed child can still be asked, since no frame has drained the autorelease pool in
    // this test.
    EXPECT_EQ(childA->getBatchNode(), nullptr);

    batch->removeAllChildrenWithCleanup(true);
    for (Sprite* s : {parent, childB, late}) {
        EXPECT_EQ(s->getBatchNode(), nullptr);
        EXPECT_EQ(s->getAtlasIndex(), Sprite::INDEX_NOT_INITIALIZED);
    }
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
}

TEST_F(SpriteBatchNodeGL, AtlasOrderFollowsDrawingOrderAfterTheNextVisit)
{
    Sprite* two = redSprite();
    Sprite* minusOne = redSprite();
    Sprite* zero = redSprite();
    batch->addChild(two, 2);
    batch->addChild(minusOne, -1);
    batch->addChild(zero, 0);
    Sprite* parent = redSprite();
    Sprite* below = redSprite();
    Sprite* above = redSprite();
    parent->addChild(below, -1);
    parent->addChild(above, 1);
    batch->addChild(parent, 3);
    // The sprites were added out of z order, and this visit sorts them. A child with negative z
    // goes before its parent, so below gets 3, the parent 4 and above 5.
    frame();
    EXPECT_EQ(atlasIndices({minusOne, zero, two, below, parent, above}),
              (std::vector<ssize_t>{0, 1, 2, 3, 4, 5}));
    const auto& descendants = batch->getDescendants();
    // The list of descendants runs parallel to the atlas: the sprite at position i owns quad i.
    for (size_t i = 0; i < descendants.size(); ++i)
        EXPECT_EQ(descendants[i]->getAtlasIndex(), static_cast<ssize_t>(i));

    // z 5 puts the sprite behind the parent with z 3 and that parent's children, so it moves from
    // first to last.
    batch->reorderChild(minusOne, 5);
    frame();
    EXPECT_EQ(atlasIndices({zero, two, below, parent, above, minusOne}),
              (std::vector<ssize_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(SpriteBatchNodeGL, HiddenSpritesAndTheirDescendantsCollapseInTheAtlas)
{
    Sprite* parent = redSprite();
    parent->setPosition(50, 50);
    Sprite* child = redSprite();
    child->setPosition(10, 10);
    parent->addChild(child);
    batch->addChild(parent);
    frame();
    const veved2d::PosColorTexQuad* quads = batch->getTextureAtlas()->getQuads();
    // Makes sure the child's quad has an extent while visible, so that the zero corners below come
    // from hiding.
    EXPECT_NE(quads[1].tr.vertices, veved2d::Vec3());

    // Hiding the parent alone must collapse the child's quad as well.
    parent->setVisible(false);
    frame();
    quads = batch->getTextureAtlas()->getQuads();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(quads[i].bl.vertices, veved2d::Vec3()) << i;
        EXPECT_EQ(quads[i].tr.vertices, veved2d::Vec3()) << i;
    }
}

TEST_F(SpriteBatchNodeGL, SpritesOutlivingTheirBatchNodeDrawThemselves)
{
    Sprite* kept = redSprite();
    // The batch node's reference is about to go and the next frame drains the pool, so the test
    // needs one of its own to keep the sprite alive.
    kept->retain();
    batch->addChild(kept);
    scene->removeChild(batch, true);
    frame();
    EXPECT_EQ(kept->getBatchNode(), nullptr);
    EXPECT_EQ(kept->getAtlasIndex(), Sprite::INDEX_NOT_INITIALIZED);
    // A node may have just one parent, so any link to the old one is cut before the scene takes
    // the sprite.
    kept->removeFromParent();
    kept->setPosition(40, 40);
    scene->addChild(kept);
    frame();
    EXPECT_TRUE(near(pixel(40, 40), 255, 0, 0));
    kept->release();
}

TEST_F(SpriteBatchNodeGL, OnlySpritesOfTheAtlasTextureAreAccepted)
{
    veved2d::Texture2D* other =
        spritetest::twoColourTexture("other", 2, 2, Color4B(0, 0, 255, 255), Color4B(0, 0, 255, 255));
    ::testing::internal::CaptureStdout();
    // Neither a node that isn't a sprite nor a sprite of another texture gets in, as all quads are
    // drawn with the atlas texture. Both are turned down with a message on the standard output.
    batch->addChild(veved2d::Node::create());
    batch->addChild(Sprite::createWithTexture(other));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(batch->getChildrenCount(), 0);
    EXPECT_NE(out.find("SpriteBatchNode::addChild"), std::string::npos);
    EXPECT_EQ(batch->getDescription(), "<SpriteBatchNode | tag = -1>");
}

TEST_F(SpriteBatchNodeGL, TwentyThousandSpritesAllDraw)
{
    namespace grid = testsupport::quadgrid;
    // One-pixel sprites of the red or green texel.
    veved2d::Texture2D* texels =
        spritetest::twoColourTexture("texels", 2, 1, Color4B(255, 0, 0, 255), Color4B(0, 255, 0, 255));
    // The full capacity is requested at the start, so the atlas has no need to grow during the
    // loop.
    SpriteBatchNode* big = SpriteBatchNode::createWithTexture(texels, grid::kQuads);
    for (int i = 0; i < grid::kQuads; ++i) {
        Sprite* sprite = Sprite::createWithTexture(texels, Rect(grid::isGreen(i) ? 1 : 0, 0, 1, 1));
        // The half moves the centre of a one-pixel sprite to the middle of a pixel, so it covers
        // that pixel exactly and no neighbour.
        sprite->setPosition(static_cast<float>(grid::pixelX(i)) + 0.5f, static_cast<float>(grid::pixelY(i)) + 0.5f);
        big->addChild(sprite);
    }
    batch->removeFromParent();
    scene->addChild(big);
    frame();
    EXPECT_EQ(big->getTextureAtlas()->getTotalQuads(), grid::kQuads);
    // An empty text means that no pixel of the grid has the wrong colour.
    EXPECT_EQ(grid::mismatches(lastFrame), "");
}

} // namespace

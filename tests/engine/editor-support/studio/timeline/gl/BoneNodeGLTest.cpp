/*
 * Checks bone nodes: how children are sorted into skins and child bones, which skins are visible,
 * how blend function and colour spread, and the kite shape drawn for debugging. Some tests work on
 * the objects alone; the drawing tests add nodes to the scene, run frame() and then look at a
 * recorded trail, the renderer's counters, OpenGL state or pixels. A lone bone draws its own kite,
 * but inside a skeleton the skeleton draws the kites and the skins, and several expectations
 * depend on that change of owner.
 */
#include "TimelineNodesFixture.h"

#include "engine/platform/view/GL.h"

#include <climits>
#include <cmath>
#include <functional>

namespace timelinetest {
namespace {

using veved2d::BlendFunc;
using veved2d::Color3B;

// The forms below, among them a call through the base Node pointer, must sort children alike. The
// second half checks that the two lists stay in step with the node's real children when a removal
// or an addition is refused.
TEST_F(TimelineNodesTest, EveryAddFormSortsChildrenIntoSkinsAndChildBones)
{
    using Add = std::function<void(BoneNode*, Node*)>;
    const std::vector<std::pair<const char*, Add>> forms = {
        {"child", [](BoneNode* b, Node* c) { b->addChild(c); }},
        {"child, z", [](BoneNode* b, Node* c) { b->addChild(c, 2); }},
        {"child, z, tag", [](BoneNode* b, Node* c) { b->addChild(c, 2, 7); }},
        {"child, z, name", [](BoneNode* b, Node* c) { b->addChild(c, 2, std::string("n")); }},
        {"through the node", [](BoneNode* b, Node* c) { static_cast<Node*>(b)->addChild(c, 1); }},
    };
    for (const auto& form : forms) {
        BoneNode* bone = BoneNode::create();
        veved2d::Sprite* sprite = greySprite("s");
        BoneNode* child = BoneNode::create();
        form.second(bone, sprite);
        form.second(bone, child);
        ASSERT_EQ(1, bone->getSkins().size()) << form.first;
        EXPECT_EQ(sprite, bone->getSkins().at(0)) << form.first;
        ASSERT_EQ(1, bone->getChildBones().size()) << form.first;
        EXPECT_EQ(child, bone->getChildBones().at(0)) << form.first;
        EXPECT_EQ(2, bone->getChildrenCount()) << form.first;
    }

    BoneNode* bone = BoneNode::create();
    veved2d::Sprite* skin = greySprite("skin");
    BoneNode* child = BoneNode::create();
    bone->addChild(skin);
    bone->addChild(child);

    // Strangers, also children of another bone, change nothing.
    BoneNode* other = BoneNode::create();
    veved2d::Sprite* theirs = greySprite("theirs");
    other->addChild(theirs);
    bone->removeChild(theirs);
    bone->removeChild(greySprite("loose"));
    bone->removeChild(BoneNode::create());
    EXPECT_EQ(1, bone->getSkins().size());
    EXPECT_EQ(1, bone->getChildBones().size());
    EXPECT_EQ(1, other->getSkins().size());
    EXPECT_EQ(other, theirs->getParent());

    // A child the node refuses (it has a parent) joins no list.
    bone->addChild(theirs);
    // The list may grow only if the node accepted the child; otherwise the bone would list a skin
    // whose parent is another bone.
    EXPECT_EQ(1, bone->getSkins().size());
    EXPECT_EQ(other, theirs->getParent());

    bone->removeChild(skin);
    bone->removeChild(child);
    EXPECT_TRUE(bone->getSkins().empty());
    EXPECT_TRUE(bone->getChildBones().empty());
    EXPECT_EQ(0, bone->getChildrenCount());
}

// The lists are kept beside the node's own children, so clearing must empty them too, with or
// without cleanup.
TEST_F(TimelineNodesTest, RemoveAllChildrenEmptiesBothLists)
{
    for (bool cleanup : {true, false}) {
        BoneNode* bone = BoneNode::create();
        bone->addChild(greySprite("a"));
        bone->addChild(BoneNode::create());
        if (cleanup)
            bone->removeAllChildren();
        else
            bone->removeAllChildrenWithCleanup(false);
        EXPECT_TRUE(bone->getSkins().empty()) << cleanup;
        EXPECT_TRUE(bone->getChildBones().empty()) << cleanup;
    }
}

// A name shows both skins called b, while a pointer shows that one skin alone. The last argument
// decides whether the other skins are hidden; hidden skins stay in the skin list, and visible ones
// are returned in the order of adding.
TEST_F(TimelineNodesTest, AddSkinAndDisplaySkinShowAndHide)
{
    BoneNode* bone = BoneNode::create();
    veved2d::Sprite* a = greySprite("a");
    veved2d::Sprite* b = greySprite("b");
    veved2d::Sprite* b2 = greySprite("b");
    veved2d::Sprite* c = greySprite("c");
    bone->addSkin(a, true);
    bone->addSkin(b, false);
    bone->addSkin(b2, false);
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());

    bone->addSkin(c, true, true);
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(4, bone->getSkins().size());

    bone->displaySkin("b", false);
    auto visible = bone->getVisibleSkins();
    ASSERT_EQ(3, visible.size());
    EXPECT_EQ(b, visible.at(0));
    EXPECT_EQ(b2, visible.at(1));
    EXPECT_EQ(c, visible.at(2));

    bone->displaySkin(a, true);
    visible = bone->getVisibleSkins();
    ASSERT_EQ(1, visible.size());
    EXPECT_EQ(a, visible.at(0));
    // By identity: the namesake of b stays hidden.
    bone->displaySkin(b, true);
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(b2->isVisible());
}

// The blend function goes to the bone's own skins, also to those added later, but a child bone
// keeps its own. Colour and opacity reach the skins while cascading is on, and they too stop at
// the child bone.
TEST_F(TimelineNodesTest, BlendReachesSkinsAndColourCascadesToSkinsOnly)
{
    BoneNode* bone = BoneNode::create();
    veved2d::Sprite* skin = greySprite("skin");
    BoneNode* child = BoneNode::create();
    veved2d::Sprite* childSkin = greySprite("child skin");
    child->addChild(childSkin);
    bone->addChild(skin);
    bone->addChild(child);
    bone->addChild(Node::create()); // no blend function of its own

    const BlendFunc additive{1, 771};
    bone->setBlendFunc(additive);
    EXPECT_EQ(additive, bone->getBlendFunc());
    EXPECT_EQ(additive, skin->getBlendFunc());
    EXPECT_EQ((BlendFunc{770, 771}), child->getBlendFunc());
    veved2d::Sprite* later = greySprite("later");
    bone->addChild(later);
    EXPECT_EQ(additive, later->getBlendFunc());

    bone->setColor(Color3B(255, 0, 0));
    bone->setOpacity(100);
    EXPECT_EQ(Color3B(255, 255, 255), skin->getDisplayedColor());
    EXPECT_EQ(255, skin->getDisplayedOpacity());

    // Turning cascading on must pass on the colour and opacity set earlier, without another setter
    // call; turning it off gives the skin its own values back.
    bone->setCascadeColorEnabled(true);
    bone->setCascadeOpacityEnabled(true);
    EXPECT_EQ(Color3B(255, 0, 0), skin->getDisplayedColor());
    EXPECT_EQ(100, skin->getDisplayedOpacity());
    EXPECT_EQ(Color3B(255, 255, 255), child->getDisplayedColor());
    EXPECT_EQ(255, child->getDisplayedOpacity());
    EXPECT_EQ(Color3B(255, 255, 255), childSkin->getDisplayedColor());

    bone->setCascadeColorEnabled(false);
    bone->setCascadeOpacityEnabled(false);
    EXPECT_EQ(Color3B(255, 255, 255), skin->getDisplayedColor());
    EXPECT_EQ(255, skin->getDisplayedOpacity());
}

// The default kite has length 50 and width 20: its tail is at the origin, its sides lie 10 above
// and below, and its tip is at x 50. Anchor and content size move it as a whole.
TEST_F(TimelineNodesTest, KiteFollowsLengthWidthAndAnchor)
{
    ProbeBone* bone = ProbeBone::make();
    const Vec2 kite[4] = {Vec2(5, -10), Vec2(0, 0), Vec2(5, 10), Vec2(50, 0)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(kite[i], bone->shape()[i]) << i;
    EXPECT_EQ(Color4F(1, 1, 1, 1), bone->shapeColors()[3]);

    // The anchor lies at 40 x 0.5 and 20 x 0.5, so the corners move by (20, 10).
    bone->setContentSize(veved2d::Size(40, 20));
    bone->setAnchorPoint(Vec2(0.5f, 0.5f));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(kite[i] + Vec2(20, 10), bone->shape()[i]) << i;

    // Truncated toward zero, clamped to the int range, NaN giving 0.
    const std::pair<float, float> lengths[] = {{12.9f, 12}, {-3.7f, -3}, {std::nanf(""), 0},
        {1e20f, static_cast<float>(INT_MAX)}, {-1e20f, static_cast<float>(INT_MIN)}};
    // 12.9 becomes 12 and -3.7 becomes -3. INT_MAX has no exact float, so the expected value for
    // 1e20 is the rounded 2147483648.
    for (const auto& length : lengths) {
        bone->setDebugDrawLength(length.first);
        bone->setDebugDrawWidth(length.first);
        EXPECT_EQ(length.second, bone->getDebugDrawLength()) << length.first;
        EXPECT_EQ(length.second, bone->getDebugDrawWidth()) << length.first;
    }
    EXPECT_EQ(30, BoneNode::create(30)->getDebugDrawLength());

    // A zero-length kite whose anchor moves up by half its width is built
    // again.
    ProbeBone* flat = ProbeBone::make();
    // At length 0 the side points have x 0 as well, so the lower one moves from (0, -10) to (0, 0)
    // and the tail from (0, 0) to (0, 10).
    flat->setDebugDrawLength(0);
    flat->setContentSize(veved2d::Size(0, 20));
    flat->setAnchorPoint(Vec2(0, 0.5f));
    EXPECT_EQ(Vec2(0, 10), flat->shape()[1]);
    EXPECT_EQ(Vec2(0, 0), flat->shape()[0]);

    bone->setDebugDrawColor(Color4F(0, 0, 1, 0.5f));
    EXPECT_EQ(Color4F(0, 0, 1, 0.5f), bone->getDebugDrawColor());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Color4F(0, 0, 1, 0.5f), bone->shapeColors()[i]) << i;
}

// The walk leaves out the root and lists a bone before its own children: b was added last and
// comes first, then b1, then a with a2 before a1. Skins follow the same bone order, but within one
// bone they keep the order of adding.
TEST_F(TimelineNodesTest, SubBonesWalkTheLastChildFirst)
{
    BoneNode* root = BoneNode::create();
    auto named = [](const std::string& name) {
        BoneNode* bone = BoneNode::create();
        bone->setName(name);
        return bone;
    };
    BoneNode* a = named("a");
    BoneNode* b = named("b");
    a->addChild(named("a1"));
    a->addChild(named("a2"));
    b->addChild(named("b1"));
    root->addChild(a);
    root->addChild(b);
    a->getChildBones().at(1)->addChild(greySprite("a2 skin"));
    b->addChild(greySprite("b skin"));
    b->addChild(greySprite("b skin 2"));

    std::vector<std::string> names;
    for (BoneNode* bone : root->getAllSubBones())
        names.push_back(bone->getName());
    EXPECT_EQ((std::vector<std::string>{"b", "b1", "a", "a2", "a1"}), names);

    names.clear();
    for (Node* skin : root->getAllSubSkins())
        names.push_back(skin->getName());
    EXPECT_EQ((std::vector<std::string>{"b skin", "b skin 2", "a2 skin"}), names);
}

// The child with negative z comes before the bone's own drawing and the one with positive z after
// it. The kite costs one draw call of four vertices and must leave no buffer or vertex array
// bound, since later drawing could pick up a leftover binding.
TEST_F(TimelineNodesTest, LoneBoneDrawsItsKiteBetweenItsChildren)
{
    Trail trail;
    ProbeBone* bone = keep(ProbeBone::make("bone"));
    bone->trail = &trail;
    bone->setDebugDrawEnabled(true);
    bone->addChild(RecordingSkin::make(trail, "after", 1));
    bone->addChild(RecordingSkin::make(trail, "before", -1));
    scene->addChild(bone);

    testsupport::GLCallCounter::reset();
    frame();
    EXPECT_EQ((Trail{"before", "draw bone", "after"}), trail);
    EXPECT_EQ(1, renderer()->getDrawnBatches());
    EXPECT_EQ(4, renderer()->getDrawnVertices());
    EXPECT_EQ(1, count("glDrawArrays"));
    EXPECT_GE(count("glBindBuffer"), 1);
    GLint arrayBuffer = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    EXPECT_EQ(0, arrayBuffer);
    GLint vertexArray = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    EXPECT_EQ(0, vertexArray);

    // The transformed kite: the bone's place added.
    bone->setPosition(30, 40);
    // The transformed points are read after a new frame; the tip (50, 0) with the bone at (30, 40)
    // lands at (80, 40).
    frame();
    EXPECT_NEAR(80, bone->transformedShape()[3].x, 1e-3);
    EXPECT_NEAR(40, bone->transformedShape()[3].y, 1e-3);

    // Inside a skeleton the bone draws nothing itself.
    bone->removeFromParent();
    SkeletonNode* skeleton = SkeletonNode::create();
    skeleton->addChild(bone);
    scene->addChild(skeleton);
    trail.clear();
    testsupport::GLCallCounter::reset();
    frame();
    EXPECT_EQ(0, renderer()->getDrawnBatches());
    EXPECT_EQ(0, count("glDrawArrays"));
    // Its skins come from the skeleton, after the node tree.
    EXPECT_EQ((Trail{"before", "after"}), trail);
}

// Without init the bone draws no kite even with debug drawing on, but its skins are still drawn,
// measured and removed as usual.
TEST_F(TimelineNodesTest, BoneMadeWithoutInitQueuesNoDraw)
{
    Trail trail;
    ProbeBone* bone = ProbeBone::make("raw", false);
    bone->setDebugDrawEnabled(true);
    bone->addSkin(RecordingSkin::make(trail, "skin"), true);
    veved2d::Sprite* sprite = greySprite("sprite");
    bone->addChild(sprite);
    scene->addChild(bone);
    frame();
    EXPECT_EQ((Trail{"skin"}), trail);
    EXPECT_EQ(1, renderer()->getDrawnBatches()); // the sprite's only
    EXPECT_TRUE(sameRect(bone->getVisibleSkinsRect(), -4, -4, 8, 8));
    bone->removeChild(sprite);
    EXPECT_EQ(1, bone->getSkins().size());
}

// The hidden skin is left out. The skin rectangle is in the bone's own space, and the bounding box
// adds the bone's position: 16 + 10 = 26 and -4 + 10 = 6.
TEST_F(TimelineNodesTest, VisibleSkinsRectWithAndWithoutTheShape)
{
    BoneNode* bone = BoneNode::create();
    bone->setPosition(10, 10);
    veved2d::Sprite* shown = greySprite("shown");
    shown->setPosition(20, 0);
    veved2d::Sprite* hidden = greySprite("hidden");
    hidden->setPosition(100, 100);
    bone->addSkin(shown, true);
    bone->addSkin(hidden, false);
    bone->setDebugDrawEnabled(true);
    // The shape counts only inside a skeleton that shows shapes.
    EXPECT_TRUE(sameRect(bone->getVisibleSkinsRect(), 16, -4, 8, 8));
    EXPECT_TRUE(sameRect(bone->getBoundingBox(), 26, 6, 8, 8));

    SkeletonNode* skeleton = SkeletonNode::create();
    skeleton->addChild(bone);
    skeleton->setDebugDrawEnabled(true);
    // The result fits a shape counted as a box from (0, 0) to (50, 20), not as the kite's outline.
    // Joined with the skin's (16, -4) to (24, 4), it reaches from (0, -4) to (50, 20), which is 50
    // by 24.
    EXPECT_TRUE(sameRect(bone->getVisibleSkinsRect(), 0, -4, 50, 24));

    // The shape alone is no extent.
    shown->setVisible(false);
    EXPECT_TRUE(sameRect(bone->getVisibleSkinsRect(), 0, 0, 0, 0));
}

TEST_F(TimelineNodesTest, KiteAndCrossPixels)
{
    // A lone red kite: a triangle fan fills its lower right part too.
    BoneNode* bone = BoneNode::create();
    // From here the tip reaches x 70. At x 40 the kite spans roughly y 12 to 28, so 14 and 26 are
    // red and 40 is black.
    bone->setPosition(10, 20);
    bone->setDebugDrawLength(60);
    bone->setDebugDrawWidth(30);
    bone->setDebugDrawColor(Color4F(1, 0, 0, 1));
    bone->setDebugDrawEnabled(true);
    scene->addChild(bone);

    // A green cross (two strips) and a blue batched kite.
    SkeletonNode* skeleton = SkeletonNode::create();
    skeleton->setPosition(110, 60);
    skeleton->setDebugDrawLength(80);
    skeleton->setDebugDrawWidth(80);
    skeleton->setDebugDrawColor(Color4F(0, 1, 0, 1));
    skeleton->setDebugDrawEnabled(true);
    BoneNode* inner = BoneNode::create();
    // In the scene this kite runs from x 110 to 150 around y 15 with half width 10, so (130, 30)
    // lies above it.
    inner->setPosition(0, -45);
    inner->setDebugDrawLength(40);
    inner->setDebugDrawWidth(20);
    inner->setDebugDrawColor(Color4F(0, 0, 1, 1));
    skeleton->addChild(inner);
    // A grey skin, drawn by the skeleton alone.
    BoneNode* holder = BoneNode::create();
    holder->setPosition(-80, 30);
    // Centred at (30, 90), the sprite covers x 25 to 35 and y 85 to 95. The holder's kite starts
    // at x 30, which leaves (27, 88) to the skin. The expected 123 is 200 x 200/255 x 200/255, so
    // the alpha counts twice.
    holder->addChild(greySprite("skin", 10, 10));
    skeleton->addChild(holder);
    scene->addChild(skeleton);
    // The kites of inner and holder share one batch, so four kites and crosses and one sprite take
    // four batches.
    frame();
    // Kite, cross, batch and the sprite.
    EXPECT_EQ(4, renderer()->getDrawnBatches());

    EXPECT_TRUE(near(pixel(40, 14), 255, 0, 0));
    EXPECT_TRUE(near(pixel(40, 26), 255, 0, 0));
    EXPECT_TRUE(near(pixel(40, 40), 0, 0, 0));
    // Seen from the skeleton at (110, 60), the green points are (3, 20) and (-20, 3), on two arms
    // of the cross, and the black one is (25, 30), between arms.
    EXPECT_TRUE(near(pixel(113, 80), 0, 255, 0));
    EXPECT_TRUE(near(pixel(90, 63), 0, 255, 0));
    EXPECT_TRUE(near(pixel(135, 90), 0, 0, 0));
    EXPECT_TRUE(near(pixel(130, 12), 0, 0, 255));
    EXPECT_TRUE(near(pixel(130, 30), 0, 0, 0));
    // The skin left of the holder's own white kite: grey 200 at alpha 200
    // under the bone's blend function.
    EXPECT_TRUE(near(pixel(27, 88), 123, 123, 123, 2));
    EXPECT_TRUE(near(pixel(27, 97), 0, 0, 0));
    EXPECT_TRUE(near(pixel(40, 90), 255, 255, 255));
}

} // namespace
} // namespace timelinetest

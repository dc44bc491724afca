/*
 * Builds small bone trees under a skeleton and checks what the skeleton keeps about them: a map
 * from name to bone, and a list of bones sorted for drawing. Bones enter and leave both as they
 * are added, renamed, hidden or removed, and the tests compare the map and list with what a
 * rendered frame shows. Skins that write their names to a trail reveal the visiting order, while
 * counters of batches, vertices and GL calls reveal the debug drawing. Most trees hang in the
 * fixture's running scene only where a frame has to visit them.
 */
#include "TimelineNodesFixture.h"

#include <map>

namespace timelinetest {
namespace {

BoneNode* namedBone(const std::string& name)
{
    BoneNode* bone = BoneNode::create();
    bone->setName(name);
    return bone;
}

TEST_F(TimelineNodesTest, SkeletonRegistersRenamesAndUnregistersBones)
{
    SkeletonNode* skeleton = SkeletonNode::create();
    EXPECT_EQ(skeleton, skeleton->getRootSkeletonNode());

    // A tree built outside joins whole.
    BoneNode* arm = namedBone("arm");
    BoneNode* hand = namedBone("hand");
    BoneNode* finger = namedBone("finger");
    hand->addChild(finger);
    arm->addChild(hand);
    EXPECT_EQ(nullptr, finger->getRootSkeletonNode());
    skeleton->addChild(arm);
    for (BoneNode* bone : {arm, hand, finger}) {
        EXPECT_EQ(bone, skeleton->getBoneNode(bone->getName()));
        EXPECT_EQ(skeleton, bone->getRootSkeletonNode());
    }

    // A taken name keeps the first bone; the second still belongs.
    BoneNode* arm2 = namedBone("arm");
    skeleton->addChild(arm2);
    EXPECT_EQ(arm, skeleton->getBoneNode("arm"));
    EXPECT_EQ(skeleton, arm2->getRootSkeletonNode());
    // Four bones belong to the skeleton by now, but the map counts three, because the second "arm"
    // has no entry.
    EXPECT_EQ(3, skeleton->getAllSubBonesMap().size());

    // Renames: to a free name the entry moves; to a taken one nothing moves;
    // an unregistered bone moves no one else's entry.
    hand->setName("palm");
    EXPECT_EQ(hand, skeleton->getBoneNode("palm"));
    EXPECT_EQ(nullptr, skeleton->getBoneNode("hand"));
    // The name "arm" is taken, so the lookup by "finger" must go on working and the entry of the
    // real arm must not be overwritten.
    finger->setName("arm");
    EXPECT_EQ(finger, skeleton->getBoneNode("finger"));
    EXPECT_EQ(arm, skeleton->getBoneNode("arm"));
    arm2->setName("leg");
    EXPECT_EQ(arm, skeleton->getBoneNode("arm"));
    EXPECT_EQ(nullptr, skeleton->getBoneNode("leg"));
    // Takes the shared name back, so that the removal below is that of a true namesake:
    // unregistering by name alone would drop the entry of the first arm.
    arm2->setName("arm");

    // Removing the namesake leaves the first one registered.
    skeleton->removeChild(arm2);
    EXPECT_EQ(arm, skeleton->getBoneNode("arm"));
    EXPECT_EQ(nullptr, arm2->getRootSkeletonNode());

    // Removing a bone unregisters its subtree.
    hand->retain();
    arm->removeChild(hand);
    EXPECT_EQ(nullptr, skeleton->getBoneNode("palm"));
    EXPECT_EQ(nullptr, skeleton->getBoneNode("finger"));
    EXPECT_EQ(nullptr, finger->getRootSkeletonNode());
    // Just arm is left: palm and finger went together, and arm2 had no entry to lose.
    EXPECT_EQ(1, skeleton->getAllSubBonesMap().size());
    hand->release();

    skeleton->removeAllChildren();
    EXPECT_EQ(0, skeleton->getAllSubBonesMap().size());
    EXPECT_TRUE(skeleton->getChildBones().empty());
}

// Skins are drawn by the z order of their bones across the whole skeleton, not by depth in the
// tree: b1 lies below b3 but has order 1, so s1 comes before s2 and s3. The skeleton's own child
// comes first in spite of its z order of 9, because plain children are visited before the bones'
// skins.
TEST_F(TimelineNodesTest, SkeletonVisitsSkinsInBoneOrderAfterItsChildren)
{
    Trail trail;
    ProbeSkeleton* skeleton = ProbeSkeleton::make();
    BoneNode* b3 = namedBone("b3");
    BoneNode* b1 = namedBone("b1");
    BoneNode* b2 = namedBone("b2");
    b3->setLocalZOrder(3);
    b1->setLocalZOrder(1);
    b2->setLocalZOrder(2);
    b3->addChild(b1);
    b1->addChild(RecordingSkin::make(trail, "s1"));
    b2->addChild(RecordingSkin::make(trail, "s2"));
    b3->addChild(RecordingSkin::make(trail, "s3"));
    skeleton->addChild(b3);
    skeleton->addChild(b2);
    skeleton->addChild(RecordingSkin::make(trail, "own", 9));
    scene->addChild(skeleton);
    frame();
    EXPECT_EQ((Trail{"own", "s1", "s2", "s3"}), trail);

    // A hidden bone takes its subtree out from the next visit on.
    b3->setVisible(false);
    trail.clear();
    frame();
    EXPECT_EQ((Trail{"own", "s2"}), trail);
    EXPECT_EQ((std::vector<std::string>{"b2"}), skeleton->orderedNames());

    // A new z order resorts; equal orders keep their order of arrival.
    b3->setVisible(true);
    // b1 and b2 now both have order 1; b1 arrived first, with b3, so s1 stays ahead of s2. Order 0
    // further down then puts s2 in front.
    b2->setLocalZOrder(1);
    trail.clear();
    frame();
    EXPECT_EQ((Trail{"own", "s1", "s2", "s3"}), trail);
    b2->setLocalZOrder(0);
    trail.clear();
    frame();
    EXPECT_EQ((Trail{"own", "s2", "s1", "s3"}), trail);

    // A namesake stays out of the map but its skins are drawn.
    BoneNode* namesake = namedBone("b2");
    namesake->setLocalZOrder(5);
    namesake->addChild(RecordingSkin::make(trail, "s2 again"));
    skeleton->addChild(namesake);
    trail.clear();
    frame();
    EXPECT_EQ((Trail{"own", "s2", "s1", "s3", "s2 again"}), trail);
    EXPECT_EQ(b2, skeleton->getBoneNode("b2"));

    // Removed bones leave the drawing, also through removeAllChildren.
    skeleton->removeAllChildren();
    trail.clear();
    frame();
    EXPECT_TRUE(trail.empty());
    EXPECT_TRUE(skeleton->orderedNames().empty());
}

// The inner skeleton visits the skin of its bone, and the outer one reaches the same skin again
// through its own tree, hence two entries in one frame. Ownership does not double: the search for
// a root skeleton stops at the nearest one, so the outer map does not know the inner bone.
TEST_F(TimelineNodesTest, NestedSkeletonSkinsAreVisitedByBothSkeletons)
{
    Trail trail;
    SkeletonNode* outer = SkeletonNode::create();
    SkeletonNode* inner = SkeletonNode::create();
    BoneNode* holder = namedBone("holder");
    BoneNode* innerBone = namedBone("inner bone");
    innerBone->addChild(RecordingSkin::make(trail, "inner skin"));
    inner->addChild(innerBone);
    holder->addChild(inner);
    outer->addChild(holder);
    scene->addChild(outer);
    frame();
    EXPECT_EQ((Trail{"inner skin", "inner skin"}), trail);
    EXPECT_EQ(inner, innerBone->getRootSkeletonNode());
    EXPECT_EQ(inner, inner->getRootSkeletonNode());
    EXPECT_EQ(nullptr, outer->getBoneNode("inner bone"));
}

TEST_F(TimelineNodesTest, SkinGroupsSwitchRegisteredBones)
{
    SkeletonNode* skeleton = SkeletonNode::create();
    BoneNode* arm = namedBone("arm");
    BoneNode* leg = namedBone("leg");
    BoneNode* leg2 = namedBone("leg");
    for (const char* name : {"a", "b"})
        arm->addSkin(greySprite(name), true);
    for (const char* name : {"x", "y"}) {
        leg->addSkin(greySprite(name), true);
        leg2->addSkin(greySprite(name), true);
    }
    skeleton->addChild(arm);
    skeleton->addChild(leg);
    skeleton->addChild(leg2);

    // The group also names a bone that does not exist, which must not disturb the others. The
    // second group of the same name is ignored: after the switch arm shows "b" from the first one,
    // not "a".
    skeleton->addSkinGroup("group", {{"arm", "b"}, {"leg", "y"}, {"ghost", "z"}});
    skeleton->addSkinGroup("group", {{"arm", "a"}});
    skeleton->changeSkins("missing");
    // An unknown group name changes nothing, so both skins added as visible still show.
    EXPECT_EQ(2, arm->getVisibleSkins().size());
    skeleton->changeSkins("group");
    // Stops the test when the count is wrong, as at(0) below needs an element.
    ASSERT_EQ(1, arm->getVisibleSkins().size());
    EXPECT_EQ("b", arm->getVisibleSkins().at(0)->getName());
    ASSERT_EQ(1, leg->getVisibleSkins().size());
    EXPECT_EQ("y", leg->getVisibleSkins().at(0)->getName());
    // The namesake is not registered, so not switched.
    EXPECT_EQ(2, leg2->getVisibleSkins().size());
}

TEST_F(TimelineNodesTest, CrossGeometryAndItsColours)
{
    ProbeSkeleton* skeleton = ProbeSkeleton::make();
    const Vec2 cross[8] = {Vec2(0, -10), Vec2(2.5f, 0), Vec2(-2.5f, 0), Vec2(0, 10), Vec2(0, -2.5f), Vec2(-10, 0),
        Vec2(10, 0), Vec2(0, 2.5f)};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(cross[i], skeleton->cross()[i]) << i;
        EXPECT_EQ(Color4F(0, 0, 0, 0), skeleton->crossColors()[i]) << i;
    }
    // The cross is centred on the anchor point in points: half of 10 by 6 is (5, 3), and this
    // offset is added to the eight vertices.
    skeleton->setContentSize(veved2d::Size(10, 6));
    skeleton->setAnchorPoint(Vec2(0.5f, 0.5f));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(cross[i] + Vec2(5, 3), skeleton->cross()[i]) << i;
    skeleton->setDebugDrawColor(Color4F(0, 1, 0, 1));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Color4F(0, 1, 0, 1), skeleton->crossColors()[i]) << i;
}

TEST_F(TimelineNodesTest, SkeletonBatchesEveryVisibleBoneInOneCall)
{
    ProbeSkeleton* skeleton = ProbeSkeleton::make();
    std::vector<BoneNode*> bones;
    for (int i = 0; i < 29; ++i) {
        bones.push_back(namedBone("bone " + std::to_string(i)));
        bones.back()->setPosition(static_cast<float>(i), 0);
        skeleton->addChild(bones.back());
    }
    // Below the first: hidden with it later.
    bones.front()->addChild(namedBone("below"));
    scene->addChild(skeleton);

    // The bones have no skins, so with debug drawing off the frame has nothing to draw.
    frame();
    EXPECT_EQ(0, renderer()->getDrawnBatches());

    skeleton->setDebugDrawEnabled(true);
    testsupport::GLCallCounter::reset();
    frame();
    EXPECT_EQ(2, renderer()->getDrawnBatches());
    // The cross has 8 vertices and each of the 30 bones (29 plus the one below the first) has 4,
    // which makes 120. The GL calls are 2 for the cross and one per bone, yet only two batches
    // reach the renderer.
    EXPECT_EQ(8 + 120, renderer()->getDrawnVertices());
    EXPECT_EQ(2 + 30, count("glDrawArrays"));
    // The array grows by 100 over the vertices in use: from 0 to 100 at the first bone, then at
    // the 25th, which finds 96 in use, to 196. That holds the 120 needed.
    EXPECT_EQ((std::vector<std::pair<int, size_t>>{{0, 100}, {96, 196}}), skeleton->growth);

    bones.front()->setVisible(false);
    testsupport::GLCallCounter::reset();
    frame();
    EXPECT_EQ(8 + 112, renderer()->getDrawnVertices());
    EXPECT_EQ(2 + 28, count("glDrawArrays"));
    // Hiding the first bone also takes out the one below it, leaving 28 bones and 112 vertices;
    // the array keeps its size and does not grow again.
    EXPECT_EQ(196u, skeleton->batchCapacity());
    EXPECT_EQ(2u, skeleton->growth.size());
}

TEST_F(TimelineNodesTest, SkeletonMadeWithoutInitRegistersButQueuesNoDraw)
{
    Trail trail;
    ProbeSkeleton* skeleton = ProbeSkeleton::make(false);
    BoneNode* bone = namedBone("bone");
    bone->addChild(RecordingSkin::make(trail, "skin"));
    skeleton->addChild(bone);
    EXPECT_EQ(bone, skeleton->getBoneNode("bone"));
    EXPECT_EQ(skeleton, bone->getRootSkeletonNode());
    skeleton->setDebugDrawEnabled(true);
    scene->addChild(skeleton);
    frame();
    EXPECT_EQ(0, renderer()->getDrawnBatches());
    EXPECT_EQ((Trail{"skin"}), trail);
}

TEST_F(TimelineNodesTest, SkeletonBoundingBoxCoversHiddenAndShownBones)
{
    SkeletonNode* empty = SkeletonNode::create();
    empty->setPosition(30, 40);
    EXPECT_TRUE(sameRect(empty->getBoundingBox(), 30, 40, 0, 0));

    SkeletonNode* skeleton = SkeletonNode::create();
    skeleton->setPosition(50, 50);
    BoneNode* shown = namedBone("shown");
    shown->setPosition(10, 0);
    shown->addChild(greySprite("a"));
    BoneNode* hidden = namedBone("hidden");
    hidden->setPosition(-30, 0);
    hidden->addChild(greySprite("b"));
    hidden->setVisible(false);
    // A bone without visible skins adds nothing, wherever it is.
    BoneNode* bare = namedBone("bare");
    bare->setPosition(200, 200);
    skeleton->addChild(shown);
    skeleton->addChild(hidden);
    skeleton->addChild(bare);
    // Shown is at x 60 and hidden at x 20 in the parent's space, each with an 8 by 8 sprite
    // centred on it. Their union runs from 16 to 64 across and from 46 to 54 up, so it is 48 wide
    // and 8 high.
    EXPECT_TRUE(sameRect(skeleton->getBoundingBox(), 16, 46, 48, 8));
}

TEST_F(TimelineNodesTest, BonesOutliveTheirSkeleton)
{
    BoneNode* arm = keep(namedBone("arm"));
    BoneNode* namesake = keep(namedBone("arm"));
    BoneNode* hand = keep(namedBone("hand"));
    {
        SkeletonNode* skeleton = SkeletonNode::create();
        arm->addChild(hand);
        skeleton->addChild(arm);
        skeleton->addChild(namesake);
        ASSERT_EQ(skeleton, namesake->getRootSkeletonNode());
    }
    // The skeleton has no parent, so emptying the pool frees it while the kept bones live on. The
    // setters below would reach into the freed skeleton if a bone still pointed to it.
    drainPool();
    for (BoneNode* bone : {arm, namesake, hand}) {
        EXPECT_EQ(nullptr, bone->getRootSkeletonNode()) << bone->getName();
        bone->setLocalZOrder(4);
        bone->setVisible(false);
        bone->setName("renamed");
    }
    EXPECT_EQ(nullptr, arm->getParent());
}

} // namespace
} // namespace timelinetest

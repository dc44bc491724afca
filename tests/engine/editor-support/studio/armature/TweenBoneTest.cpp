/*
 * Checks tweens and bones at run time: the pose a tween computes between key frames, the events it
 * raises, and how bones combine poses into world transforms. Most tween tests create a bone, add a
 * movement built from short key frame lists, play it, and then either jump to a frame or step time
 * forward before reading the bone's tween data. The bone tests mostly set a pose by hand and call
 * update, which carries it down to child bones.
 */
#include "ArmatureRuntimeFixture.h"

#include "engine/editor-support/studio/armature/DisplayManager.h"

#include <cmath>

using namespace vevedstudio;
using namespace armaturetest;

namespace {

constexpr float kPi = 3.14159265f;

} // namespace

using TweenTest = RuntimeFixture;

TEST_F(TweenTest, HalfwayPose)
{
    Bone* bone = addBone("b");
    // Key frames stand at 0 and 10, so the movement lasts 11 frames, the last key included. Frame
    // 5 is half of the interval and gives x 5.
    addMovement(movement("m", 11, true, {{"b", {{0, 0.0f}, {10, 10.0f}}}}));
    animation()->play("m", 0);
    animation()->gotoAndPause(5);
    EXPECT_FLOAT_EQ(bone->getTweenData()->x, 5.0f);
}

// The key frames may lose their other owners while a tween plays them.
TEST_F(TweenTest, KeepsTheKeyFramesItPlays)
{
    Bone* bone = addBone("b");
    // The test owns the first reference and gives it up after play. The tween must hold its own by
    // then, or the calls that follow would read freed memory.
    auto* frames = new MovementBoneData();
    frames->duration = 11.0f;
    frames->addFrameData(keyFrame({0, 0.0f}));
    frames->addFrameData(keyFrame({10, 10.0f}));
    Tween* tween = bone->getTween();
    tween->play(frames, 0, 11, 1, 0);
    frames->release();
    tween->gotoAndPlay(5);
    // No time passes in this update; it computes the pose for the frame just set.
    tween->update(0.0f);
    EXPECT_FLOAT_EQ(bone->getTweenData()->x, 5.0f);
}

// A key frame's event must not get lost when a step jumps over it, nor be raised twice. The
// recorded text ends with the frame the event belongs to and the frame reached, here 5 and 12.
TEST_F(TweenTest, PassedKeyFrameRaisesItsEventOnceAlsoAcrossTheWrap)
{
    addBone("b");
    addMovement(movement("m", 21, true, {{"b", {{0}, {5, 0, 0, "hit"}, {20}}}}));
    record();
    animation()->play("m", 0);
    animation()->gotoAndPlay(3);
    // Drops what starting and jumping recorded, leaving the events of the step alone.
    events.clear();
    // Played goes from 3 to about 12.3.
    step(9.765f);
    EXPECT_EQ(events, (std::vector<std::string>{"frame:b:hit:5:12"}));

    events.clear();
    // Fourteen steps of 3 make 42. At the rate of the step above, 9.765 for about 9.3 frames, that
    // is 40 frames: from 12.3 to 52.3. In a loop of 20 frames this passes frame 5 twice, at 25 and
    // at 45.
    step(3.0f, 14);
    int hits = 0;
    // Compares the start of the text, because the frame reached at the end differs from hit to
    // hit.
    for (const std::string& event : events)
        hits += event.rfind("frame:b:hit:5:", 0) == 0 ? 1 : 0;
    EXPECT_EQ(hits, 2);
}

TEST_F(TweenTest, HoldTypeKeepsTheLastPose)
{
    Bone* bone = addBone("b");
    // With this easing on the first key frame the pose stays at x 0 until the next key. A plain
    // tween would give 5 at frame 5.
    addMovement(movement("m", 11, true, {{"b", {{0, 0.0f, TWEEN_EASING_MAX}, {10, 10.0f}}}}));
    animation()->play("m", 0);
    animation()->gotoAndPause(5);
    EXPECT_FLOAT_EQ(bone->getTweenData()->x, 0.0f);
}

// A frame easing of 0 leaves the choice to the movement, as in the first case. Another value on
// the frame takes precedence, as in the second. With 0 on both, the tween is linear and gives 5.
TEST_F(TweenTest, FrameEasingWinsOverMovementEasing)
{
    struct Case {
        int frameEasing;
        int movementEasing;
        float expected;
    };
    // Quadratic in (4) gives 2.5 halfway, quadratic out (5) 7.5.
    for (const Case& c : {Case{0, 4, 2.5f}, Case{5, 4, 7.5f}, Case{0, 0, 5.0f}}) {
        // Gives each case a fresh fixture. The teardown comes first because the framework has
        // already set one up, and it will also tear down the one left by the last case.
        RuntimeFixture::TearDown();
        RuntimeFixture::SetUp();
        Bone* bone = addBone("b");
        MovementData* data = movement("m", 11, true, {{"b", {{0, 0.0f, c.frameEasing}, {10, 10.0f}}}});
        // Set before play, so that the tween starts with it.
        data->easing = c.movementEasing;
        addMovement(data);
        animation()->play("m", 0);
        animation()->gotoAndPause(5);
        EXPECT_NEAR(bone->getTweenData()->x, c.expected, 1e-4) << c.frameEasing << " " << c.movementEasing;
    }
}

// Easing -1 takes its curve from the frame's parameters. Two are too few for one, so the tween
// must run linearly and give 5 halfway instead of reading past the array.
TEST_F(TweenTest, ShortCustomParametersRunAsWithout)
{
    Bone* bone = addBone("b");
    MovementData* data = movement("m", 11, true, {{"b", {{0, 0.0f, -1}, {10, 10.0f}}}});
    FrameData* first = data->getMovementBoneData("b")->getFrameData(0);
    first->easingParamCount = 2;
    first->easingParams = new float[2]{0.9f, 0.9f};
    addMovement(data);
    animation()->play("m", 0);
    animation()->gotoAndPause(5);
    EXPECT_FLOAT_EQ(bone->getTweenData()->x, 5.0f);
}

// From 170 to -170 the plain difference is -340 degrees, while the short way is +20. The flag asks
// for the short way, which suits a blend between unrelated poses. Between key frames the
// difference is taken as given, as the reader has already adjusted neighbouring frames.
TEST_F(TweenTest, BlendInTurnsTheShortWayIntervalsTheLongWay)
{
    Bone* bone = addBone("b");
    FrameData* from = keyFrame({0});
    FrameData* to = keyFrame({10});
    from->skewX = 170.0f * kPi / 180.0f;
    to->skewX = -170.0f * kPi / 180.0f;
    Tween* tween = bone->getTween();
    tween->setBetween(from, to, true);
    EXPECT_NEAR(tween->getBetween()->skewX * 180.0f / kPi, 20.0f, 1e-3);
    tween->setBetween(from, to, false);
    EXPECT_NEAR(tween->getBetween()->skewX * 180.0f / kPi, -340.0f, 1e-3);
}

// A delay of 0.25 puts the bone a quarter of a pass behind. In a loop this means starting at 1 -
// 0.25 = 0.75, checked after a step too small to move it noticeably.
TEST_F(TweenTest, DelayedLoopStartsPartWayThroughThePass)
{
    Bone* bone = addBone("b");
    MovementData* data = movement("m", 21, true, {{"b", {{0}, {20}}}});
    data->getMovementBoneData("b")->delay = 0.25f;
    addMovement(data);
    animation()->play("m", 0);
    step(0.0001f);
    EXPECT_NEAR(bone->getTween()->getCurrentPercent(), 0.75f, 1e-3);
}

// Below version 0.3 the key frame's x of 5 is the final position and the bind pose is ignored.
// From 0.3 on it is an offset to the bind pose: 10 + 5 = 15.
TEST_F(TweenTest, CombinedVersionIsRelativeToTheBindPose)
{
    for (float version : {0.2f, 0.3f}) {
        RuntimeFixture::TearDown();
        RuntimeFixture::SetUp();
        // Set before the bone is created and played, so that the whole case runs under one
        // version.
        setVersion(version);
        Bone* bone = addBone("b");
        auto* boneData = BoneData::create();
        boneData->name = "b";
        boneData->x = 10.0f;
        bone->setBoneData(boneData);
        addMovement(movement("m", 11, true, {{"b", {{0, 5.0f}, {10, 5.0f}}}}));
        animation()->play("m", 0);
        step(1);
        EXPECT_FLOAT_EQ(bone->getWorldInfo()->x, version < 0.3f ? 5.0f : 15.0f) << version;
    }
}

// The third key frame (10) lies before the second (20). Forty steps of 1.7 add up to 68, well over
// a pass of 30, so the scan meets the bad order repeatedly. The test asks that it ends and that
// the pose stays a number, not which pose results.
TEST_F(TweenTest, FramesOutOfOrderEndTheScan)
{
    Bone* bone = addBone("b");
    addMovement(movement("m", 30, true, {{"b", {{0}, {20, 1.0f}, {10, 2.0f}, {25, 3.0f}}}}));
    animation()->play("m", 0);
    step(1.7f, 40);
    EXPECT_FALSE(std::isnan(bone->getTweenData()->x));
}

using BoneTest = RuntimeFixture;

TEST_F(BoneTest, WorldMatrices)
{
    Bone* root = Bone::create("root");
    root->getTweenData()->x = 10.0f;
    root->update(0);
    // Elements 12 and 13 of the matrix hold the translation; 0 and 1 hold the x axis, which is
    // unrotated here.
    const veved2d::Mat4& m = root->getNodeToArmatureTransform();
    EXPECT_FLOAT_EQ(m.m[12], 10.0f);
    EXPECT_FLOAT_EQ(m.m[13], 0.0f);
    EXPECT_FLOAT_EQ(m.m[0], 1.0f);
    EXPECT_NEAR(m.m[1], 0.0f, 1e-6);

    // A child at (5, 0) under a parent at (10, 0) turned by 90 degrees.
    Bone* parent = Bone::create("parent");
    Bone* child = Bone::create("child");
    parent->getTweenData()->x = 10.0f;
    // A turn has skews of equal size and opposite sign. This one takes the child's (5, 0) to (0,
    // 5), and the parent's position adds up to (10, 5).
    parent->getTweenData()->skewX = -kPi / 2;
    parent->getTweenData()->skewY = kPi / 2;
    child->getTweenData()->x = 5.0f;
    parent->addChildBone(child);
    // Updating the parent updates the child as well, so the child gets no call of its own.
    parent->update(0);
    EXPECT_NEAR(child->getWorldInfo()->x, 10.0f, 1e-4);
    EXPECT_NEAR(child->getWorldInfo()->y, 5.0f, 1e-4);

    // The node's rotation skew joins the pose.
    Bone* turned = Bone::create("turned");
    // The node's skew is given in degrees and the world pose holds radians, so 90 becomes half of
    // pi.
    turned->setRotationSkewX(90.0f);
    turned->update(0);
    EXPECT_NEAR(turned->getWorldInfo()->skewX, kPi / 2, 1e-5);
}

TEST_F(BoneTest, CombinedVersionScale)
{
    setVersion(0.3f);
    Bone* bone = addBone("b");
    auto* data = BoneData::create();
    data->name = "b";
    data->scaleX = 1.5f;
    bone->setBoneData(data);
    bone->update(0);
    EXPECT_FLOAT_EQ(bone->getWorldInfo()->scaleX, 1.5f);
    EXPECT_FLOAT_EQ(bone->getWorldInfo()->scaleY, 1.0f);
}

TEST_F(BoneTest, RecursiveRemovalDetachesTheSubtree)
{
    Bone* a = Bone::create("a");
    Bone* b = Bone::create("b");
    Bone* c = Bone::create("c");
    a->addChildBone(b);
    b->addChildBone(c);
    // No loops: an ancestor cannot become a child.
    c->addChildBone(a);
    EXPECT_EQ(a->getParentBone(), nullptr);
    // The flag makes the removal go down the tree: b leaves a, and c leaves b too. Both bones end
    // up without parent or children.
    a->removeChildBone(b, true);
    EXPECT_EQ(b->getParentBone(), nullptr);
    EXPECT_EQ(c->getParentBone(), nullptr);
    EXPECT_TRUE(a->getChildBones().empty());
    EXPECT_TRUE(b->getChildBones().empty());
    // Not a child: nothing.
    a->removeChildBone(c, true);
}

TEST_F(BoneTest, BlendDirtyOnlyOnChange)
{
    Bone* bone = Bone::create("b");
    // The same pair a new bone starts with, so nothing changes and the flag stays off.
    bone->setBlendFunc({1, 771});
    EXPECT_FALSE(bone->isBlendDirty());
    bone->setBlendFunc({770, 1});
    EXPECT_TRUE(bone->isBlendDirty());
    bone->setBlendDirty(false);
    // Repeating the current pair must not raise the flag again after it was cleared.
    bone->setBlendFunc({770, 1});
    EXPECT_FALSE(bone->isBlendDirty());
}

TEST_F(BoneTest, DirtinessComesFromTheParentAndEndsAfterTheUpdate)
{
    Bone* parent = Bone::create("p");
    Bone* child = Bone::create("c");
    parent->addChildBone(child);
    parent->update(0);
    EXPECT_FALSE(parent->isTransformDirty());
    EXPECT_FALSE(child->isTransformDirty());
    parent->getTweenData()->x = 3.0f;
    // Writing to the tween data does not mark the bone, so the flag is set by hand. The child is
    // not marked itself and has to follow because its parent is dirty.
    parent->setTransformDirty(true);
    parent->update(0);
    EXPECT_FLOAT_EQ(child->getWorldInfo()->x, 3.0f);
}

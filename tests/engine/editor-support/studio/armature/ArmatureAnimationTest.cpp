/*
 * Checks how an armature animation plays its movements: how steps carry it through start, loop and
 * completion, which events come out and in what order, and how speed scales, jumps and movement
 * lists behave. A typical test adds bones and movements to the fixture's armature, calls play, and
 * advances it with step; after record, events are collected in the fixture's list. The animation
 * drives a tween for each bone that the movement has data for, so several tests look at the tweens
 * as well. Callbacks may change or release what is being updated, which has tests of its own.
 */
#include "ArmatureRuntimeFixture.h"

#include "engine/editor-support/studio/armature/DisplayManager.h"

#include <cmath>

using namespace vevedstudio;
using namespace armaturetest;

namespace {

// The legacy receiver: a target and its member operations.
class LegacyTarget : public veved2d::Ref {
public:
    void onMovement(Armature*, MovementEventType type, const std::string& id)
    {
        // std::to_string writes the event type as its number, so the start of a movement reads
        // "movement:0:m".
        calls.push_back("movement:" + std::to_string(type) + ":" + id);
    }
    void onFrame(Bone*, const std::string& name, int origin, int)
    {
        calls.push_back("frame:" + name + ":" + std::to_string(origin));
    }
    std::vector<std::string> calls;
};

} // namespace

using ArmatureAnimationTest = RuntimeFixture;

TEST_F(ArmatureAnimationTest, LegacyTargetsGetTheEventsBeforeTheListeners)
{
    addBone("b");
    addMovement(movement("m", 10, false, {{"b", {{0, 0, 0, "hit"}, {9}}}}));
    LegacyTarget target;
    // The cast selects the overload that takes a target with a member pointer. The lambda set
    // further down does not replace it: both receive the same start event, the target first.
    animation()->setMovementEventCallFunc(&target,
                                          static_cast<SEL_MovementEventCallFunc>(&LegacyTarget::onMovement));
    animation()->setFrameEventCallFunc(&target, static_cast<SEL_FrameEventCallFunc>(&LegacyTarget::onFrame));
    animation()->setMovementEventCallFunc(
        [&](Armature*, MovementEventType, const std::string&) { target.calls.push_back("listener"); });
    animation()->play("m", 0);
    step(1);
    EXPECT_EQ(target.calls,
              (std::vector<std::string>{"frame:hit:0", "movement:0:m", "listener"}));
}

TEST_F(ArmatureAnimationTest, MovementOfDurationZeroShowsItsFirstFrameAndRaisesNothing)
{
    Bone* bone = addBone("b");
    addMovement(movement("still", 0, true, {{"b", {{0, 7.0f}}}}));
    record();
    // The movement asks for looping, but with duration 0 there is nothing to repeat. The key
    // frame's x of 7 is in place right after play, before a step has run.
    animation()->play("still");
    EXPECT_FLOAT_EQ(bone->getTweenData()->x, 7.0f);
    EXPECT_EQ(animation()->getLoopType(), SINGLE_FRAME);
    step(5, 20);
    EXPECT_TRUE(events.empty());
    // The movement stays current, unlike one that ran to its end, whose id is cleared.
    EXPECT_EQ(animation()->getCurrentMovementID(), "still");
}

TEST_F(ArmatureAnimationTest, BlendInZeroGivesThePhaseEvents)
{
    addBone("b");
    addMovement(movement("loop", 10, true, {{"b", {{0}, {9}}}}));
    addMovement(movement("once", 10, false, {{"b", {{0}, {9}}}}));
    record();

    // The 0 leaves out the blend into the movement, so its start is raised in the first step.
    animation()->play("loop", 0);
    step(1);
    EXPECT_EQ(events, (std::vector<std::string>{"start:loop"}));
    EXPECT_EQ(animation()->getNextFrameIndex(), 10);
    step(4);
    // 1 + 4 + 6 = 11 frames pass the end at 10, so the latest event is the loop.
    step(6);
    EXPECT_EQ(events.back(), "loop:loop");
    // Several passes in one step: one loop event, the remainder kept.
    events.clear();
    const float before = animation()->getCurrentFrame();
    // Starting from frame 1, for example, 1 + 25 = 26 passes the end twice and leaves 26 mod 10 =
    // 6.
    step(25);
    EXPECT_EQ(events, (std::vector<std::string>{"loop:loop"}));
    EXPECT_NEAR(animation()->getCurrentFrame(), std::fmod(before + 25.0f, 10.0f), 1e-3);

    events.clear();
    animation()->play("once", 0);
    step(1);
    EXPECT_EQ(events, (std::vector<std::string>{"start:once"}));
    // 1 + 12 = 13 frames pass the end at 10. Without looping the movement completes, and its id is
    // cleared.
    step(12);
    EXPECT_EQ(events, (std::vector<std::string>{"start:once", "complete:once"}));
    EXPECT_TRUE(animation()->isComplete());
    EXPECT_EQ(animation()->getCurrentMovementID(), "");
}

TEST_F(ArmatureAnimationTest, StepsLongerThanASecondAreDropped)
{
    addBone("b");
    addMovement(movement("m", 100, true, {{"b", {{0}, {99}}}}, 10));
    animation()->play("m");
    // The limit itself still counts: 1.5 s is dropped whole, leaving frame and percent at 0, while
    // exactly 1.0 s moves the animation.
    armature->update(1.5f);
    EXPECT_FLOAT_EQ(animation()->getCurrentFrame(), 0.0f);
    EXPECT_FLOAT_EQ(animation()->getCurrentPercent(), 0.0f);
    armature->update(1.0f);
    EXPECT_GT(animation()->getCurrentPercent(), 0.0f);
}

TEST_F(ArmatureAnimationTest, SpeedAndMovementScaleCombine)
{
    Bone* bone = addBone("b");
    MovementData* data = movement("m", 10, true, {{"b", {{0}, {9}}}});
    data->scale = 0.5f;
    addMovement(data);
    animation()->setSpeedScale(2.0f);
    animation()->play("m");
    // The speed scale is multiplied by the movement's own: 2.0 * 0.5 = 1.0, and play hands the
    // product to the bone's tween. A change during play reaches the running tween too: 4.0 * 0.5 =
    // 2.0.
    EXPECT_FLOAT_EQ(animation()->getProcessScale(), 1.0f);
    EXPECT_FLOAT_EQ(bone->getTween()->getProcessScale(), 1.0f);
    animation()->setSpeedScale(4.0f);
    EXPECT_FLOAT_EQ(bone->getTween()->getProcessScale(), 2.0f);
}

TEST_F(ArmatureAnimationTest, ListsPlayInOrderLoopingOrStayingComplete)
{
    addBone("b");
    addMovement(movement("a", 5, true, {{"b", {{0}, {4}}}}));
    addMovement(movement("b", 5, true, {{"b", {{0}, {4}}}}));
    record();

    // Both movements are marked as looping, yet in a list each plays once and completes, or the
    // second would never get its turn. The 30 steps are well past the 5 + 5 frames needed.
    animation()->playWithNames({"a", "b"}, 0, false);
    step(1, 30);
    EXPECT_EQ(events, (std::vector<std::string>{"start:a", "complete:a", "start:b", "complete:b"}));
    EXPECT_TRUE(animation()->isComplete());

    events.clear();
    animation()->playWithIndexes({0, 1}, 0, true);
    step(1, 20);
    // Must be fatal: with fewer than six events, begin() + 6 would lie past the end. Six events
    // cover a, b and the return to a.
    ASSERT_GE(events.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 6),
              (std::vector<std::string>{"start:a", "complete:a", "start:b", "complete:b", "start:a", "complete:a"}));
}

TEST_F(ArmatureAnimationTest, IndexesOutsideTheNamesPlayNothing)
{
    addBone("b");
    addMovement(movement("a", 5, true, {{"b", {{0}, {4}}}}));
    for (int index : {-1, 1, 1000}) {
        animation()->playWithIndex(index);
        animation()->playByIndex(index);
        // One bad index refuses the whole list: the valid 0 in front of it is not played either.
        animation()->playWithIndexes({0, index});
        EXPECT_TRUE(animation()->isComplete()) << index;
        EXPECT_EQ(animation()->getMovementData(), nullptr) << index;
    }
    animation()->playWithIndex(0);
    EXPECT_EQ(animation()->getCurrentMovementID(), "a");
    // Frames outside the movement are ignored.
    animation()->gotoAndPlay(5);
    // With a duration of 5 the frames run from 0 to 4, so 5 is just past the end and -1 just
    // before the start.
    animation()->gotoAndPlay(-1);
    EXPECT_EQ(animation()->getCurrentMovementID(), "a");
}

TEST_F(ArmatureAnimationTest, FrameIndexAndJumpOnAOneFrameMovement)
{
    addBone("b");
    addMovement(movement("m", 31, true, {{"b", {{0}, {30}}}}));
    addMovement(movement("one", 1, true, {{"b", {{0}}}}));
    animation()->play("m");
    animation()->gotoAndPause(15);
    // The percent is the frame over duration - 1: 15 / 30 = 0.5.
    EXPECT_FLOAT_EQ(animation()->getCurrentPercent(), 0.5f);
    EXPECT_EQ(animation()->getCurrentFrameIndex(), 15);
    animation()->play("one");
    // Here duration - 1 is 0. The percent has to come out as 0, since 0 / 0 would give a NaN that
    // spreads into the bone's pose.
    animation()->gotoAndPlay(0);
    EXPECT_FLOAT_EQ(animation()->getCurrentPercent(), 0.0f);
    EXPECT_FALSE(std::isnan(armature->getBone("b")->getTweenData()->x));
}

TEST_F(ArmatureAnimationTest, FrameEventsOfAStepArriveBeforeItsMovementEvents)
{
    addBone("b");
    addMovement(movement("m", 10, false, {{"b", {{0, 0, 0, "hit"}, {9}}}}));
    record();
    animation()->play("m", 0);
    step(1);
    ASSERT_EQ(events.size(), 2u);
    // rfind from position 0 can match at the beginning alone, so this is a prefix test; the field
    // after the last colon is not compared.
    EXPECT_EQ(events[0].rfind("frame:b:hit:0:", 0), 0u) << events[0];
    EXPECT_EQ(events[1], "start:m");
}

TEST_F(ArmatureAnimationTest, EventsAreQueuedOnlyWithAReceiver)
{
    addBone("b");
    addMovement(movement("m", 10, true, {{"b", {{0, 0, 0, "hit"}, {9}}}}));
    animation()->play("m", 0);
    // Ten steps of 3 frames run through the loop several times, past the start and the "hit"
    // frame, with no listener set. Had events been stored meanwhile, the start would turn up in
    // the step after record.
    step(3, 10);
    record();
    step(1);
    // Nothing recorded before the listeners came.
    for (const std::string& event : events)
        EXPECT_EQ(event.find("start"), std::string::npos) << event;
}

TEST_F(ArmatureAnimationTest, CallbacksMayReplayOrFreeTheArmature)
{
    addBone("b");
    addMovement(movement("a", 4, false, {{"b", {{0, 0, 0, "hit"}, {3}}}}));
    addMovement(movement("b", 4, false, {{"b", {{0}, {3}}}}));
    int replays = 0;
    // Starts "b" while the animation is still raising the events of "a". The id check keeps the
    // end of "b" from starting another replay.
    animation()->setMovementEventCallFunc([&](Armature* owner, MovementEventType type, const std::string& id) {
        if (type == COMPLETE && id == "a") {
            ++replays;
            owner->getAnimation()->play("b", 0);
        }
    });
    // A jump from a frame callback raises no frame events of its own.
    int frames = 0;
    // The jump lands on frame 0, which carries the "hit" event itself. If it raised that event,
    // the callback would call itself without end; as it is, three steps give at most three calls.
    animation()->setFrameEventCallFunc([&](Bone*, const std::string&, int, int) {
        ++frames;
        animation()->gotoAndPlay(0);
    });
    animation()->play("a", 0);
    step(1, 3);
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, 3);
    step(1, 10);
    EXPECT_EQ(replays, 1);

    // The last reference dropped from a callback: the armature lives until
    // the pool is drained.
    animation()->setFrameEventCallFunc(ArmatureAnimation::FrameListener());
    animation()->play("a", 0);
    animation()->setMovementEventCallFunc([&](Armature* owner, MovementEventType, const std::string&) {
        // armature is cleared before the release, so the condition fails for later events and the
        // reference is dropped once.
        if (owner == armature) {
            armature = nullptr;
            owner->release();
        }
    });
    // A copy is needed because the callback clears armature during the update. 5 / 60 s is five
    // frames at 60 per second, more than the 4 of "a".
    Armature* kept = armature;
    kept->update(5.0f / 60.0f);
    EXPECT_EQ(armature, nullptr);
    loop.frame();
}

TEST_F(ArmatureAnimationTest, BonesWithoutDataInTheMovementAreHidden)
{
    Bone* animated = addBone("a");
    Bone* still = addBone("s");
    Bone* ignoring = addBone("i");
    ignoring->setIgnoreMovementBoneData(true);
    addMovement(movement("m", 10, true, {{"a", {{0}, {9}}}}));
    addMovement(movement("all", 10, true, {{"a", {{0}, {9}}}, {"s", {{0}, {9}}}, {"i", {{0}, {9}}}}));
    animation()->play("all");
    // Going from "all" to "m" leaves "s" and "i" without data. "s" is stopped and its display
    // index becomes -1. "i" ignores the gap: its tween still plays, although it is no longer in
    // the tween list.
    animation()->play("m");
    EXPECT_EQ(animation()->getTweenList().size(), 1u);
    EXPECT_EQ(animation()->getTweenList()[0], animated->getTween());
    EXPECT_TRUE(still->getTween()->isComplete());
    EXPECT_EQ(still->getDisplayManager()->getCurrentDisplayIndex(), -1);
    EXPECT_TRUE(ignoring->getTween()->isPlaying());
}

TEST(ArmatureAnimationNew, UninitialisedObjectsDoNothing)
{
    // Built without an init call, these objects have no armature, bone or movement to work on.
    // Calls on them must do nothing or return a null or neutral value.
    ArmatureAnimation animation;
    animation.play("x");
    animation.playWithIndex(0);
    animation.playWithNames({"x"});
    animation.gotoAndPlay(0);
    animation.update(0.1f);
    animation.setSpeedScale(3.0f);
    EXPECT_EQ(animation.getMovementCount(), 0);
    EXPECT_EQ(animation.getCurrentMovementID(), "");

    Tween tween;
    tween.play(nullptr, 0, 0, 1, 0);
    tween.update(0.1f);
    tween.arriveKeyFrame(nullptr);
    // With no key frames to go between, there is no node to return, and the percent comes back
    // unchanged.
    EXPECT_EQ(tween.tweenNodeTo(0.5f), nullptr);
    EXPECT_FLOAT_EQ(tween.updateFrameData(0.5f), 0.5f);

    Bone bone;
    bone.update(0.1f);
    bone.changeDisplayWithIndex(0, false);
    EXPECT_EQ(bone.getDisplayRenderNode(), nullptr);
    EXPECT_EQ(bone.getColliderDetector(), nullptr);

    DisplayManager manager;
    manager.changeDisplayWithIndex(0, true);
    EXPECT_EQ(manager.getDecorativeDisplayByIndex(0), nullptr);
    EXPECT_FALSE(manager.containPoint(0, 0));

    Armature armature;
    armature.update(0.1f);
    EXPECT_EQ(armature.getBone("x"), nullptr);
    EXPECT_EQ(armature.getAnimation(), nullptr);
    EXPECT_EQ(armature.getBoneAtPoint(0, 0), nullptr);
}

TEST_F(ArmatureAnimationTest, RemovedBoneLeavesThePlayingMovement)
{
    addBone("keep");
    Bone* gone = addBone("gone");
    addMovement(movement("m", 10, true, {{"keep", {{0}, {9}}}, {"gone", {{0}, {9}}}}));
    animation()->play("m", 0);
    ASSERT_EQ(animation()->getTweenList().size(), 2u);
    armature->removeBone(gone, true);
    loop.frame();
    // 12 frames run past the end of the 10-frame loop, so a tween left over from the removed bone
    // would be updated here.
    step(1, 12);
    EXPECT_EQ(animation()->getTweenList().size(), 1u);
}

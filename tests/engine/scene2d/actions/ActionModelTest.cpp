/*
 * Checks how actions turn time into progress: the stepping of intervals, odd durations, restarts,
 * instant actions, Speed and Follow. Most tests run an action on a node, advance it with tick and
 * compare the recorded updates or the node's position; a few call startWithTarget and step
 * themselves. The first step of an interval counts as 0.000001 elapsed whatever its delta, and
 * most expected numbers build on that. The Follow tests use two more nodes, one that is followed
 * and one that is moved.
 */
#include "engine/scene2d/actions/Action.h"
#include "engine/scene2d/actions/InstantActions.h"

#include "ActionTestSupport.h"

#include <cmath>
#include <limits>

namespace veved2d {
namespace action_test {
namespace {

using ActionModelTest = ActionTest;

TEST_F(ActionModelTest, IntervalStepsFromAFirstTickToExactlyOneUpdateOfOne)
{
    RecordingAction* action = recording("a", 2.0f);
    node->runAction(action);
    // The first of these ticks adds 0.000001 instead of 0.5, so four of them reach 1.500001 of 2.
    // The fifth passes 2 and its progress is capped at 1.
    for (int i = 0; i < 4; ++i)
        tick(0.5f);
    EXPECT_FALSE(action->isDone());
    EXPECT_EQ(running(), 1);
    tick(0.5f);

    const std::vector<float> expected{0.0000005f, 0.2500005f, 0.5000005f, 0.7500005f, 1.0f};
    ASSERT_EQ(action->updates.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(action->updates[i], expected[i]) << i;
    EXPECT_EQ(log.back(), "a:stop");
    EXPECT_EQ(running(), 0);
}

// Durations closer to 0 than 0.000001 are replaced by 0.000001, so the first step already gives 1.
// A duration of -2 is kept: any elapsed time is past it, so the action is done at once, while the
// negative quotient is raised to 0.
TEST_F(ActionModelTest, DegenerateDurationsFinishOnTheFirstStep)
{
    struct Case {
        float duration;
        float kept;
        float firstUpdate;
    } cases[] = {{0.0f, 0.000001f, 1.0f}, {0.0000004f, 0.000001f, 1.0f}, {-0.0000009f, 0.000001f, 1.0f},
        {-2.0f, -2.0f, 0.0f}};
    for (const Case& c : cases) {
        RecordingAction* action = recording("a", c.duration);
        EXPECT_FLOAT_EQ(action->getDuration(), c.kept) << c.duration;
        node->runAction(action);
        tick(5.0f);
        EXPECT_EQ(action->updates, std::vector<float>{c.firstUpdate}) << c.duration;
        EXPECT_TRUE(action->isDone()) << c.duration;
        EXPECT_EQ(running(), 0) << c.duration;
    }
}

TEST_F(ActionModelTest, ARestartResetsTheFirstTick)
{
    RecordingAction* action = recording("a", 1.0f);
    // The manager drops the action when it finishes, and it is run a second time below.
    action->retain();
    node->runAction(action);
    tick(0.3f);
    tick(2.0f);
    ASSERT_EQ(running(), 0);

    node->runAction(action);
    EXPECT_FALSE(action->isDone());
    EXPECT_EQ(action->getElapsed(), 0.0f);
    // The 0.7 is ignored because the restart made this a first step again.
    tick(0.7f);
    EXPECT_FLOAT_EQ(action->getElapsed(), 0.000001f);
    EXPECT_FLOAT_EQ(action->updates.back(), 0.000001f);
    // A delta that is not a number gives progress 1 without finishing.
    action->step(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(action->updates.back(), 1.0f);
    // The elapsed time is now not a number, and comparing that with the duration is false, so the
    // action does not count as done.
    EXPECT_FALSE(action->isDone());
    action->release();
}

TEST_F(ActionModelTest, AmplitudeRateOfThePlainIntervalIsAlwaysZero)
{
    ActionInterval* action = recording("a", 1.0f);
    action->setAmplitudeRate(4.0f);
    EXPECT_EQ(action->getAmplitudeRate(), 0.0f);
}

TEST_F(ActionModelTest, InstantStepsOnceAndIsDoneUntilStartedAgain)
{
    node->setVisible(false);
    Show* show = Show::create();
    show->startWithTarget(node);
    EXPECT_FALSE(show->isDone());
    // The delta has no effect on an instant action: one step finishes it, and starting it again
    // makes it ready for another.
    show->step(123.0f);
    EXPECT_TRUE(show->isDone());
    EXPECT_TRUE(node->isVisible());
    show->startWithTarget(node);
    EXPECT_FALSE(show->isDone());
    EXPECT_EQ(show->getDuration(), 0.0f);
}

// With an inner duration of 4, speed 2 adds 1 and then 3 after the first step, which passes the
// end. Speed 0 holds the progress still, and speed -1 takes the elapsed time below 0, where
// progress stays at 0. Just the first case finishes.
TEST_F(ActionModelTest, SpeedScalesTheInnerDelta)
{
    struct Case {
        float speed;
        std::vector<float> updates;
    } cases[] = {
        {2.0f, {0.000001f / 4, (0.000001f + 1.0f) / 4, 1.0f}},
        {0.0f, {0.000001f / 4, 0.000001f / 4, 0.000001f / 4}},
        {-1.0f, {0.000001f / 4, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        RecordingAction* inner = recording("a", 4.0f);
        Speed* speed = Speed::create(inner, c.speed);
        node->runAction(speed);
        tick(0.5f);
        tick(0.5f);
        tick(1.5f);
        ASSERT_EQ(inner->updates.size(), c.updates.size()) << c.speed;
        for (size_t i = 0; i < c.updates.size(); ++i)
            EXPECT_FLOAT_EQ(inner->updates[i], c.updates[i]) << c.speed << " " << i;
        EXPECT_EQ(speed->isDone(), c.speed == 2.0f) << c.speed;
        // Two of the cases never finish, so they are taken off the node before the next one runs.
        manager->removeAllActionsFromTarget(node);
    }
}

TEST_F(ActionModelTest, SpeedWithoutInnerActionIsDoneAndCopiesToNothing)
{
    EXPECT_EQ(Speed::create(nullptr, 1.0f), nullptr);
    Speed* speed = Speed::create(recording("a", 1.0f), 3.0f);
    // create refuses a null inner action, so it is taken away afterwards to reach this state.
    speed->setInnerAction(nullptr);
    node->runAction(speed);
    tick(0.1f);
    EXPECT_TRUE(speed->isDone());
    EXPECT_EQ(running(), 0);
    EXPECT_EQ(speed->clone(), nullptr);
    EXPECT_EQ(speed->reverse(), nullptr);

    RecordingAction* inner = recording("b", 1.0f);
    Speed* withInner = Speed::create(inner, 3.0f);
    Speed* reversed = withInner->reverse();
    ASSERT_NE(reversed, nullptr);
    // The reverse keeps the speed and turns the inner action around instead.
    EXPECT_EQ(reversed->getSpeed(), 3.0f);
    EXPECT_EQ(static_cast<RecordingAction*>(reversed->getInnerAction())->name(), "b'");
    Speed* copy = withInner->clone();
    EXPECT_NE(copy->getInnerAction(), inner);
    EXPECT_EQ(static_cast<RecordingAction*>(copy->getInnerAction())->name(), "b");
}

// Both nodes are entered: a Follow ends when the followed node is not running, and the layer's
// actions stay paused until it enters.
class FollowTest : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        followed = Node::create();
        followed->onEnter();
        layer = Node::create();
        layer->onEnter();
    }
    void TearDown() override
    {
        layer->onExit();
        followed->onExit();
        ActionTest::TearDown();
    }

    Node* followed = nullptr;
    Node* layer = nullptr;
};

TEST_F(FollowTest, WithoutLimitsCentresTheFollowedNode)
{
    const unsigned int refs = followed->getReferenceCount();
    Follow* follow = Follow::createWithOffset(followed, 10.0f, -20.0f);
    EXPECT_EQ(followed->getReferenceCount(), refs + 1);
    EXPECT_FALSE(follow->isBoundarySet());
    layer->runAction(follow);
    followed->setPosition(100.0f, 50.0f);
    tick(0.0f);
    // (240, 160) is the middle of the 480 x 320 window. Adding the offset and taking off the
    // followed position gives (150, 90).
    EXPECT_EQ(layer->getPosition(), Vec2(240.0f + 10.0f - 100.0f, 160.0f - 20.0f - 50.0f));

    Follow* copy = follow->clone();
    copy->startWithTarget(node);
    copy->step(0.0f);
    EXPECT_EQ(node->getPosition(), layer->getPosition());

    followed->onExit();
    EXPECT_TRUE(follow->isDone());
    tick(0.0f);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(layer), 0);
    // Entered again so that the onExit in TearDown has its matching onEnter.
    followed->onEnter();
}

TEST_F(FollowTest, WithLimitsClampsIntoTheWorld)
{
    // A 1000 x 800 world: x in [480 - 1000, 0], y in [320 - 800, 0].
    Follow* follow = Follow::create(followed, Rect(0, 0, 1000, 800));
    EXPECT_TRUE(follow->isBoundarySet());
    layer->runAction(follow);
    struct Case {
        Vec2 followedAt;
        Vec2 layerAt;
    } cases[] = {
        {{100, 100}, {0, 0}},
        {{500, 400}, {-260, -240}},
        {{5000, 5000}, {-520, -480}},
    };
    for (const Case& c : cases) {
        followed->setPosition(c.followedAt);
        tick(0.0f);
        EXPECT_EQ(layer->getPosition(), c.layerAt) << c.followedAt.x;
    }
}

TEST_F(FollowTest, AWorldInsideTheWindowNeverMovesTheTarget)
{
    layer->setPosition(7.0f, 8.0f);
    // A 100 x 50 world cannot fill the window in either direction, so the limits leave no valid
    // position and the layer stays where it was put.
    layer->runAction(Follow::create(followed, Rect(10, 10, 100, 50)));
    followed->setPosition(300.0f, 300.0f);
    tick(0.0f);
    tick(0.5f);
    EXPECT_EQ(layer->getPosition(), Vec2(7.0f, 8.0f));
    EXPECT_EQ(Follow::create(nullptr), nullptr);
}

} // namespace
} // namespace action_test
} // namespace veved2d

/*
 * Runs the snapshot-based transitions, cross fade and the progress wipes, through real director
 * frames and checks both their state and the pixels on screen. Each test builds a red out scene
 * and a blue in scene, asks the director to replace one with the other, and steps frames by hand.
 * The first frame starts the transition, which turns the event dispatcher off; a test that reads
 * pixels during the transition has to turn it on again after that frame. With a duration of one
 * second, about 30 further frames reach the midpoint.
 */
#include "TransitionTestSupport.h"

#include "engine/scene2d/drawing/DrawNode.h"
#include "engine/scene2d/drawing/ProgressTimer.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/actions/IntervalActions.h"
#include "engine/scene2d/transitions/TransitionProgress.h"
#include "engine/scene2d/transitions/Transitions.h"

using namespace veved2d;
using transitiontest::Calls;

namespace {

constexpr int kProgressTag = 0xC001;

} // namespace

class SnapshotTransitionTest : public transitiontest::TransitionFixture {
protected:
    // Gives null both when no child carries the tag and when that child is no ProgressTimer, so
    // the tests assert on the result before they use it.
    ProgressTimer* timerOf(TransitionScene* transition) const
    {
        return dynamic_cast<ProgressTimer*>(transition->getChildByTag(kProgressTag));
    }
};

TEST_F(SnapshotTransitionTest, EverySnapshotTransitionHandsOver)
{
    const std::vector<std::pair<const char*, transitiontest::Factory>> all = {
        {"CrossFade", [](float t, Scene* s) -> TransitionScene* { return TransitionCrossFade::create(t, s); }},
        {"RadialCCW", [](float t, Scene* s) -> TransitionScene* { return TransitionProgressRadialCCW::create(t, s); }},
        {"RadialCW", [](float t, Scene* s) -> TransitionScene* { return TransitionProgressRadialCW::create(t, s); }},
        {"Horizontal", [](float t, Scene* s) -> TransitionScene* { return TransitionProgressHorizontal::create(t, s); }},
        {"Vertical", [](float t, Scene* s) -> TransitionScene* { return TransitionProgressVertical::create(t, s); }},
        {"InOut", [](float t, Scene* s) -> TransitionScene* { return TransitionProgressInOut::create(t, s); }},
        {"OutIn", [](float t, Scene* s) -> TransitionScene* { return TransitionProgressOutIn::create(t, s); }},
    };
    for (const auto& entry : all) {
        SCOPED_TRACE(entry.first);
        gridtest::LogLines logs;
        twoScenes();
        // The transition is looked at again after the hand-over, when the director already runs
        // the in scene, so it has to outlive its turn.
        TransitionScene* transition = keep(entry.second(0.5f, in));
        ASSERT_NE(transition, nullptr);
        director->replaceScene(transition);
        frame();
        frame();
        EXPECT_FALSE(director->getEventDispatcher()->isEnabled());
        ASSERT_TRUE(framesUntilRunning(in, 120));
        // twoScenes clears the record, so these are the calls of the transition alone. The in
        // scene enters before the out scene exits, and is told that the transition is done only
        // after that exit.
        EXPECT_EQ(calls, (Calls{"out exitStart", "in enter", "out exit", "in enterDone", "out cleanup"}));
        // Some of these transitions hide the out scene while they run. Both scenes must be visible
        // again afterwards, or one that is shown again later would stay unseen.
        EXPECT_TRUE(in->isVisible());
        EXPECT_TRUE(out->isVisible());
        EXPECT_EQ(transition->getChildByTag(kProgressTag), nullptr);
        EXPECT_EQ(transition->getChildByTag(static_cast<int>(0xFADEFADE)), nullptr);
        EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
        frame();
        // Leaving off the first letter matches both Error and error. The extra frame lets the in
        // scene draw on its own before the log is counted.
        EXPECT_EQ(logs.count("rror"), 0);
    }
}

TEST_F(SnapshotTransitionTest, EachKindSetsUpItsTimerOverItsScene)
{
    using T = ProgressTimer::Type;
    // The expected set-up of one transition. from and to are the timer's percentages at the start
    // and the end. snapshotOfOut tells which scene the timer shows: true for the out scene, whose
    // live copy is then hidden, false for the in scene, which grows over a live out scene.
    struct Case {
        const char* name;
        transitiontest::Factory make;
        T type;
        bool reverse;
        Vec2 midpoint, rate;
        float from, to;
        bool snapshotOfOut;
    };
    const Case cases[] = {
        {"RadialCCW", [](float t, Scene* s) -> TransitionScene* { return TransitionProgressRadialCCW::create(t, s); },
         T::RADIAL, false, Vec2(0.5f, 0.5f), Vec2(1, 1), 100, 0, true},
        {"RadialCW", [](float t, Scene* s) -> TransitionScene* { return TransitionProgressRadialCW::create(t, s); },
         T::RADIAL, true, Vec2(0.5f, 0.5f), Vec2(1, 1), 100, 0, true},
        {"Horizontal", [](float t, Scene* s) -> TransitionScene* { return TransitionProgressHorizontal::create(t, s); },
         T::BAR, false, Vec2(1, 0), Vec2(1, 0), 100, 0, true},
        {"Vertical", [](float t, Scene* s) -> TransitionScene* { return TransitionProgressVertical::create(t, s); },
         T::BAR, false, Vec2(0, 0), Vec2(0, 1), 100, 0, true},
        {"InOut", [](float t, Scene* s) -> TransitionScene* { return TransitionProgressInOut::create(t, s); },
         T::BAR, false, Vec2(0.5f, 0.5f), Vec2(1, 1), 0, 100, false},
        {"OutIn", [](float t, Scene* s) -> TransitionScene* { return TransitionProgressOutIn::create(t, s); },
         T::BAR, false, Vec2(0.5f, 0.5f), Vec2(1, 1), 100, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        twoScenes();
        TransitionScene* transition = keep(c.make(1.0f, in));
        EXPECT_FALSE(transition->isInSceneOnTop());
        director->replaceScene(transition);
        frame();
        ProgressTimer* timer = timerOf(transition);
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->getLocalZOrder(), 2);
        EXPECT_EQ(timer->getType(), c.type);
        // The direction is compared for radial rows alone, midpoint and rate for bar rows alone;
        // the other values in a row go unchecked.
        if (c.type == T::RADIAL)
            EXPECT_EQ(timer->isReverseDirection(), c.reverse);
        else {
            EXPECT_EQ(timer->getMidpoint(), c.midpoint);
            EXPECT_EQ(timer->getBarChangeRate(), c.rate);
        }
        // The rows of a texture drawn by GL start at the bottom, so its sprite is flipped to stand
        // upright.
        EXPECT_TRUE(timer->getSprite()->isFlippedY());
        EXPECT_EQ(timer->getPosition(), Vec2(kWidth / 2.0f, kHeight / 2.0f));
        // The live copy of the snapshotted out scene is hidden.
        EXPECT_EQ(out->isVisible(), !c.snapshotOfOut);
        EXPECT_TRUE(in->isVisible());

        frame();
        EXPECT_NEAR(timer->getPercentage(), c.from, 2.0f);
        for (int i = 0; i < 30; ++i)
            frame();
        // At about 60 frames a second, 30 frames take either direction to (100 + 0) / 2 = 50. One
        // frame is about 1.7 points, so a tolerance of 4 allows two frames of difference.
        EXPECT_NEAR(timer->getPercentage(), (c.from + c.to) / 2, 4.0f);
        ASSERT_TRUE(framesUntilRunning(in));
    }
}

TEST_F(SnapshotTransitionTest, ARadialWipeTurnsTheOutSnapshotAway)
{
    twoScenes();
    auto* transition = keep(TransitionProgressRadialCCW::create(1.0f, in));
    director->replaceScene(transition);
    frame();
    // Has to follow the first frame: entering the transition turns the dispatcher off, so an
    // earlier call would be undone.
    readFramesDuringTransition();
    ASSERT_NE(timerOf(transition), nullptr);
    EXPECT_EQ(timerOf(transition)->getPercentage(), 100.0f);
    EXPECT_EQ(timerOf(transition)->getType(), ProgressTimer::Type::RADIAL);
    // The live out scene is hidden: only its snapshot shows it.
    EXPECT_FALSE(out->isVisible());
    // The first frame was drawn with the dispatcher off, so another one is needed before there are
    // pixels to read.
    frame();
    const int total = kWidth * kHeight;
    EXPECT_GT(countPixels(255, 0, 0), total * 95 / 100);

    // These 29 and the one above make 30 frames, half of the one second.
    for (int i = 0; i < 29; ++i)
        frame();
    const float percentage = timerOf(transition)->getPercentage();
    EXPECT_NEAR(percentage, 50.0f, 4.0f);
    // About half of the window shows the in scene.
    EXPECT_NEAR(countPixels(0, 0, 255), total / 2, total / 10);
    // A tenth of the window leaves room for the timer's own 4 points and for blended pixels along
    // the edges of the wipe.
    EXPECT_NEAR(countPixels(255, 0, 0), total / 2, total / 10);
    ASSERT_TRUE(framesUntilRunning(in));
    frame();
    // Now the whole window has to match, as the frame after the hand-over is drawn by the in scene
    // alone.
    EXPECT_EQ(countPixels(0, 0, 255), total);
}

TEST_F(SnapshotTransitionTest, InOutGrowsTheInSnapshotOverTheLiveOutScene)
{
    twoScenes();
    auto* transition = keep(TransitionProgressInOut::create(1.0f, in));
    director->replaceScene(transition);
    frame();
    readFramesDuringTransition();
    ASSERT_NE(timerOf(transition), nullptr);
    EXPECT_EQ(timerOf(transition)->getPercentage(), 0.0f);
    EXPECT_TRUE(out->isVisible());
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_NEAR(timerOf(transition)->getPercentage(), 50.0f, 4.0f);
    // The snapshot grows from the centre, so halfway it covers the middle while two opposite
    // corners still show the live out scene.
    EXPECT_TRUE(near(pixel(80, 60), 0, 0, 255, 2));
    EXPECT_TRUE(near(pixel(3, 3), 255, 0, 0, 2));
    EXPECT_TRUE(near(pixel(156, 116), 255, 0, 0, 2));
    ASSERT_TRUE(framesUntilRunning(in));
}

TEST_F(SnapshotTransitionTest, TheSnapshottedSceneStandsStillWhileTheOtherMoves)
{
    twoScenes();
    // A white square moving right in each scene: the in scene's at the
    // centre, the out scene's in the bottom left corner.
    const auto square = [](Scene* scene, const Vec2& at) {
        DrawNode* node = DrawNode::create();
        // The rectangle is drawn at an offset while the node itself starts at x 0, so getPositionX
        // gives the distance moved, about 50 after half a second.
        node->drawSolidRect(at, at + Vec2(20, 20), Color4F(1, 1, 1, 1));
        scene->addChild(node);
        node->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
        return node;
    };
    Node* inSquare = square(in, Vec2(70, 50));
    Node* outSquare = square(out, Vec2(0, 0));
    director->replaceScene(TransitionProgressInOut::create(1.0f, in));
    frame();
    readFramesDuringTransition();
    for (int i = 0; i < 30; ++i)
        frame();
    // The in scene's actions run, but its snapshot shows its square where
    // it was; the live out scene's square has moved on.
    EXPECT_GT(inSquare->getPositionX(), 30.0f);
    // The square started over x 70 to 90. With its node moved by more than 30, a live one would
    // begin beyond 100, so white at 80 can only come from the snapshot.
    EXPECT_TRUE(near(pixel(80, 60), 255, 255, 255, 2));
    EXPECT_TRUE(near(pixel(100, 60), 0, 0, 255, 2));
    EXPECT_GT(outSquare->getPositionX(), 30.0f);
    EXPECT_TRUE(near(pixel(10, 10), 255, 0, 0, 2));
    // Row 10 lies below the area that the snapshot has reached by now. At position 50, for
    // example, the square spans 50 to 70 and the pixel read is at 60.
    EXPECT_TRUE(near(pixel(static_cast<int>(outSquare->getPositionX()) + 10, 10), 255, 255, 255, 2));
    ASSERT_TRUE(framesUntilRunning(in));
}

TEST_F(SnapshotTransitionTest, ACrossFadeShowsBothScenesAsTheyWereAtTheStart)
{
    twoScenes();
    DrawNode* square = DrawNode::create();
    square->drawSolidRect(Vec2(0, 0), Vec2(20, 20), Color4F(1, 1, 1, 1));
    in->addChild(square);
    square->runAction(MoveBy::create(1.0f, Vec2(100, 0)));

    director->replaceScene(TransitionCrossFade::create(1.0f, in));
    frame();
    readFramesDuringTransition();
    frame();
    EXPECT_TRUE(near(pixel(80, 60), 255, 0, 0, 3));

    for (int i = 0; i < 29; ++i)
        frame();
    // Half of each snapshot; the in scene's square is where it was.
    EXPECT_TRUE(near(pixel(80, 60), 128, 0, 127, 8));
    // Half white and half red give 255, 127, 127. A live square would by now have moved about 50
    // and left x 10.
    EXPECT_TRUE(near(pixel(10, 10), 255, 127, 127, 8));
    EXPECT_TRUE(near(pixel(70, 10), 128, 0, 127, 8));
    ASSERT_TRUE(framesUntilRunning(in));
}

TEST_F(SnapshotTransitionTest, WithoutASnapshotTheInSceneTakesOverAtOnce)
{
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    // A snapshot needs a texture as large as the window in points. At twice the limit, say 8192
    // for a limit of 4096, none can be made. This comes before twoScenes because the scenes size
    // their fill by the window.
    designSize(static_cast<float>(maxTexture) * 2, static_cast<float>(maxTexture) * 2);

    const std::vector<std::pair<const char*, transitiontest::Factory>> all = {
        {"CrossFade", [](float t, Scene* s) -> TransitionScene* { return TransitionCrossFade::create(t, s); }},
        {"RadialCW", [](float t, Scene* s) -> TransitionScene* { return TransitionProgressRadialCW::create(t, s); }},
        {"plain progress", [](float t, Scene* s) -> TransitionScene* { return TransitionProgress::create(t, s); }},
    };
    for (const auto& entry : all) {
        SCOPED_TRACE(entry.first);
        twoScenes();
        // Ten seconds would be about 600 frames, so arriving within three shows that the duration
        // was skipped.
        director->replaceScene(entry.second(10.0f, in));
        EXPECT_TRUE(framesUntilRunning(in, 3));
        EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
        EXPECT_EQ(calls, (Calls{"out exitStart", "in enter", "out exit", "in enterDone", "out cleanup"}));
    }
}

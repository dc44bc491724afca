/*
 * Checks what transitions do when they are built by their constructor alone, with no scenes and no
 * duration. One test walks a table of classes and takes each through finishing, entering, drawing
 * and leaving as a plain child of a running scene; another offers such a transition to the
 * director, which must refuse it. The last initialises one late and expects the usual hand-over
 * from the out scene to the in scene.
 */
#include "TransitionTestSupport.h"

#include "engine/scene2d/transitions/TransitionPageTurn.h"
#include "engine/scene2d/transitions/TransitionProgress.h"
#include "engine/scene2d/transitions/Transitions.h"

using namespace veved2d;
using transitiontest::Calls;

namespace {

// A transition made by its constructor alone, as scripts make one with new.
template <class T>
struct Unstarted : T {
    // Deriving from T lets new work even where the constructor of T is protected. No init function
    // is called, and the result is autoreleased, so a test that uses it over several frames has to
    // pass it to keep().
    static TransitionScene* make()
    {
        auto* transition = new Unstarted<T>;
        transition->autorelease();
        return transition;
    }
};

struct Maker {
    const char* name;
    TransitionScene* (*make)();
};

// The loop below covers exactly the classes listed, so a new transition class needs a row here.
// Each row instantiates Unstarted for its class, and a static member function fits the plain
// function pointer in Maker.
const Maker kEveryClass[] = {
    {"Scene", Unstarted<TransitionScene>::make},
    {"SceneOriented", Unstarted<TransitionSceneOriented>::make},
    {"RotoZoom", Unstarted<TransitionRotoZoom>::make},
    {"JumpZoom", Unstarted<TransitionJumpZoom>::make},
    {"MoveInL", Unstarted<TransitionMoveInL>::make},
    {"MoveInR", Unstarted<TransitionMoveInR>::make},
    {"MoveInT", Unstarted<TransitionMoveInT>::make},
    {"MoveInB", Unstarted<TransitionMoveInB>::make},
    {"SlideInL", Unstarted<TransitionSlideInL>::make},
    {"SlideInR", Unstarted<TransitionSlideInR>::make},
    {"SlideInT", Unstarted<TransitionSlideInT>::make},
    {"SlideInB", Unstarted<TransitionSlideInB>::make},
    {"ShrinkGrow", Unstarted<TransitionShrinkGrow>::make},
    {"FlipX", Unstarted<TransitionFlipX>::make},
    {"FlipY", Unstarted<TransitionFlipY>::make},
    {"FlipAngular", Unstarted<TransitionFlipAngular>::make},
    {"ZoomFlipX", Unstarted<TransitionZoomFlipX>::make},
    {"ZoomFlipY", Unstarted<TransitionZoomFlipY>::make},
    {"ZoomFlipAngular", Unstarted<TransitionZoomFlipAngular>::make},
    {"Fade", Unstarted<TransitionFade>::make},
    {"CrossFade", Unstarted<TransitionCrossFade>::make},
    {"TurnOffTiles", Unstarted<TransitionTurnOffTiles>::make},
    {"SplitCols", Unstarted<TransitionSplitCols>::make},
    {"SplitRows", Unstarted<TransitionSplitRows>::make},
    {"FadeTR", Unstarted<TransitionFadeTR>::make},
    {"FadeBL", Unstarted<TransitionFadeBL>::make},
    {"FadeUp", Unstarted<TransitionFadeUp>::make},
    {"FadeDown", Unstarted<TransitionFadeDown>::make},
    {"PageTurn", Unstarted<TransitionPageTurn>::make},
    {"Progress", Unstarted<TransitionProgress>::make},
    {"ProgressRadialCCW", Unstarted<TransitionProgressRadialCCW>::make},
    {"ProgressRadialCW", Unstarted<TransitionProgressRadialCW>::make},
    {"ProgressHorizontal", Unstarted<TransitionProgressHorizontal>::make},
    {"ProgressVertical", Unstarted<TransitionProgressVertical>::make},
    {"ProgressInOut", Unstarted<TransitionProgressInOut>::make},
    {"ProgressOutIn", Unstarted<TransitionProgressOutIn>::make},
};

} // namespace

class UninitialisedTransitionTest : public transitiontest::TransitionFixture {};

TEST_F(UninitialisedTransitionTest, EnteringDrawingFinishingAndLeavingTouchNoScene)
{
    for (const Maker& maker : kEveryClass) {
        SCOPED_TRACE(maker.name);
        twoScenes();
        TransitionScene* transition = keep(maker.make());
        EXPECT_FALSE(transition->isInitialised());
        EXPECT_EQ(transition->getInScene(), nullptr);
        EXPECT_EQ(transition->getOutScene(), nullptr);
        // Both are called before the transition has entered, while its scene pointers are null.
        transition->hideOutShowIn();
        transition->finish();

        // As a child of the running scene it is entered and drawn without being run by the
        // director, which would refuse it.
        out->addChild(transition);
        for (int i = 0; i < 4; ++i)
            frame();
        // Nothing to hand over: the running scene stays, input stays on.
        EXPECT_EQ(director->getRunningScene(), out);
        EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
        transition->removeFromParent();
        frame();
        // twoScenes cleared the record, so a single entry would mean that the transition had
        // entered, left or cleaned up one of the scenes.
        EXPECT_TRUE(calls.empty());

        // Cleaned up without ever entering.
        maker.make()->cleanup();
    }
}

TEST_F(UninitialisedTransitionTest, TheDirectorRefusesToRunOne)
{
    gridtest::LogLines logs;
    TransitionScene* transition = keep(Unstarted<TransitionMoveInL>::make());
    // Nothing is running yet, so the refusal must leave the running scene null. Further down, with
    // a scene running, it must leave that scene in place.
    director->runWithScene(transition);
    frame();
    EXPECT_EQ(director->getRunningScene(), nullptr);

    twoScenes();
    director->replaceScene(transition);
    director->pushScene(transition);
    frame();
    EXPECT_EQ(director->getRunningScene(), out);
    // One line each for run, replace and push; logs was opened before the first of them.
    EXPECT_EQ(logs.count("never initialised"), 3);
    EXPECT_TRUE(calls.empty());
}

TEST_F(UninitialisedTransitionTest, InitialisedLaterItRunsLikeACreatedOne)
{
    twoScenes();
    TransitionScene* transition = keep(Unstarted<TransitionMoveInL>::make());

    // Not while it runs as a child of a scene.
    {
        gridtest::LogLines logs;
        out->addChild(transition);
        EXPECT_FALSE(transition->initWithDuration(0.3f, in));
        EXPECT_EQ(logs.count("the transition is running"), 1);
        // The same call is repeated below with the same arguments; being out of the running scene
        // is what lets it succeed.
        transition->removeFromParent();
    }

    ASSERT_TRUE(transition->initWithDuration(0.3f, in));
    EXPECT_TRUE(transition->isInitialised());
    EXPECT_EQ(transition->getInScene(), in);
    // The out scene is not passed in: it is the scene that the director runs at the time of the
    // call.
    EXPECT_EQ(transition->getOutScene(), out);
    director->replaceScene(transition);
    frame();
    EXPECT_FALSE(director->getEventDispatcher()->isEnabled());
    ASSERT_TRUE(framesUntilRunning(in));
    EXPECT_EQ(calls, (Calls{"out exitStart", "in enter", "out exit", "in enterDone", "out cleanup"}));
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
}

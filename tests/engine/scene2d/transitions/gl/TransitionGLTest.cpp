/*
 * Runs scene transitions on a real window and checks what they leave behind. A test makes an out
 * scene that is running and an in scene, hands a transition to the director and steps frames until
 * the expected scene runs. The scenes record their enter, exit and cleanup calls in a shared list,
 * whose exact order is compared, and other tests read pixels, grid sizes or input counters. Event
 * dispatch is off while a transition runs, so frames are read during one only after
 * readFramesDuringTransition. The last fixture adds two more scenes and switches between them
 * while a transition is under way.
 */
#include "TransitionTestSupport.h"

#include "engine/base/script/ScriptSupport.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventKeyboard.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/base/events/EventListenerKeyboard.h"
#include "engine/base/events/EventListenerMouse.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/scene2d/actions/ActionManager.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/actions/InstantActions.h"
#include "engine/scene2d/grid/NodeGrid.h"
#include "engine/scene2d/grid/GridBase.h"
#include "engine/scene2d/transitions/TransitionPageTurn.h"
#include "engine/scene2d/transitions/Transitions.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace veved2d;
using transitiontest::Calls;
using transitiontest::Factory;

namespace {

// Pairs a factory with the name that the trace prints when a check in the shared loop fails.
struct Named {
    const char* name;
    Factory make;
};

// Covers the classes whose create can be called with a duration and a scene; those needing a
// further argument get their own lambda in the table.
template <class T>
Factory plain()
{
    return [](float t, Scene* scene) -> TransitionScene* { return T::create(t, scene); };
}

// Every transition built here, by name.
const std::vector<Named>& everyTransition()
{
    static const std::vector<Named> all = {
        {"RotoZoom", plain<TransitionRotoZoom>()},
        {"JumpZoom", plain<TransitionJumpZoom>()},
        {"MoveInL", plain<TransitionMoveInL>()},
        {"MoveInR", plain<TransitionMoveInR>()},
        {"MoveInT", plain<TransitionMoveInT>()},
        {"MoveInB", plain<TransitionMoveInB>()},
        {"SlideInL", plain<TransitionSlideInL>()},
        {"SlideInR", plain<TransitionSlideInR>()},
        {"SlideInT", plain<TransitionSlideInT>()},
        {"SlideInB", plain<TransitionSlideInB>()},
        {"ShrinkGrow", plain<TransitionShrinkGrow>()},
        {"FlipX", plain<TransitionFlipX>()},
        {"FlipY", plain<TransitionFlipY>()},
        {"FlipAngular", plain<TransitionFlipAngular>()},
        {"ZoomFlipX", plain<TransitionZoomFlipX>()},
        {"ZoomFlipY", plain<TransitionZoomFlipY>()},
        {"ZoomFlipAngular", plain<TransitionZoomFlipAngular>()},
        {"Fade", plain<TransitionFade>()},
        {"FadeWhite", [](float t, Scene* s) -> TransitionScene* { return TransitionFade::create(t, s, Color3B(255, 255, 255)); }},
        {"TurnOffTiles", plain<TransitionTurnOffTiles>()},
        {"SplitCols", plain<TransitionSplitCols>()},
        {"SplitRows", plain<TransitionSplitRows>()},
        {"FadeTR", plain<TransitionFadeTR>()},
        {"FadeBL", plain<TransitionFadeBL>()},
        {"FadeUp", plain<TransitionFadeUp>()},
        {"FadeDown", plain<TransitionFadeDown>()},
        {"PageTurn", [](float t, Scene* s) -> TransitionScene* { return TransitionPageTurn::create(t, s, false); }},
        {"PageTurnBack", [](float t, Scene* s) -> TransitionScene* { return TransitionPageTurn::create(t, s, true); }},
    };
    return all;
}

// The grid proxies of the grid transitions, read through their classes.
struct TileProxy : TransitionTurnOffTiles {
    static NodeGrid* of(TransitionTurnOffTiles* t) { return (t->*(&TileProxy::_gridProxy)).get(); }
};
struct FadeTilesProxy : TransitionFadeTR {
    static NodeGrid* of(TransitionFadeTR* t) { return (t->*(&FadeTilesProxy::_gridProxy)).get(); }
};
// Page turns hold two proxies, one for each scene, so there are two readers.
struct PageProxies : TransitionPageTurn {
    static NodeGrid* in(TransitionPageTurn* t) { return (t->*(&PageProxies::_inSceneProxy)).get(); }
    static NodeGrid* out(TransitionPageTurn* t) { return (t->*(&PageProxies::_outSceneProxy)).get(); }
};

bool isIdentity(const Mat4& m)
{
    // Compares element by element with a small tolerance, as a scale or rotation that has been
    // animated back can leave rounding in the matrix.
    for (int i = 0; i < 16; ++i)
        if (std::fabs(m.m[i] - Mat4::IDENTITY.m[i]) > 1e-5f)
            return false;
    return true;
}

// Counts the garbage collections it is asked for.
class CollectingScriptEngine : public ScriptEngineProtocol {
public:
    // The counter belongs to the caller and must outlive the engine's use, since collectGarbage
    // writes through the pointer.
    explicit CollectingScriptEngine(int* collections) : _collections(collections) {}
    int runString(const char*) override { return 0; }
    int runScriptFile(const char*) override { return 0; }
    int callGlobalFunction(const char*) override { return 0; }
    int sendScriptEvent(ScriptEvent*) override { return 0; }
    bool raiseAssert(const char*) override { return false; }
    bool parseConfig(ConfigType, const std::string&) override { return false; }
    void collectGarbage() override { ++*_collections; }

private:
    int* _collections;
};

} // namespace

class TransitionTest : public transitiontest::TransitionFixture {};

TEST_F(TransitionTest, EveryTransitionHandsOverWithTheInSceneReset)
{
    for (const Named& entry : everyTransition()) {
        SCOPED_TRACE(entry.name);
        gridtest::LogLines logs;
        // Scenes are set up again for each entry: the call list compared below is exact, so it
        // must not hold calls from the round before.
        twoScenes();
        TransitionScene* transition = entry.make(0.5f, in);
        ASSERT_NE(transition, nullptr);
        director->replaceScene(transition);
        // replaceScene takes effect in the next frame, and the transition turns event dispatch off
        // as it comes on stage.
        frame();
        EXPECT_FALSE(director->getEventDispatcher()->isEnabled());

        ASSERT_TRUE(framesUntilRunning(in, 120));
        // The in scene enters while the out scene is still on stage, but gets enterDone only after
        // the out scene has exited.
        EXPECT_EQ(calls, (Calls{"out exitStart", "in enter", "out exit", "in enterDone", "out cleanup"}));
        EXPECT_EQ(in->getPosition(), Vec2(0, 0));
        EXPECT_EQ(in->getScale(), 1.0f);
        EXPECT_EQ(in->getRotation(), 0.0f);
        // The matrix also shows leftovers that position, scale and rotation would not, such as a
        // skew or an extra transform.
        EXPECT_TRUE(isIdentity(in->getNodeToParentTransform()));
        EXPECT_TRUE(in->isVisible());
        // Transitions hide the out scene at their end, so it has to be made visible again or it
        // would stay unseen when shown later.
        EXPECT_TRUE(out->isVisible());
        EXPECT_FALSE(out->isRunning());
        EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
        frame();
        // The missing first letter lets the search match both "Error" and "error".
        EXPECT_EQ(logs.count("rror"), 0);
        EXPECT_EQ(logs.count("Grid"), 0);
    }
}

TEST_F(TransitionTest, APushedTransitionLeavesTheOutSceneUncleaned)
{
    twoScenes();
    int collections = 0;
    ScriptEngineRegistry::getInstance()->setScriptEngine(new CollectingScriptEngine(&collections));
    director->pushScene(TransitionMoveInL::create(0.2f, in));
    ASSERT_TRUE(framesUntilRunning(in));
    // Same order as for a replaced scene, but without "out cleanup", because the out scene is
    // still on the stack.
    EXPECT_EQ(calls, (Calls{"out exitStart", "in enter", "out exit", "in enterDone"}));
    // The transition's exit asks the script engine to collect.
    EXPECT_EQ(collections, 1);
    // The engine counts into a local variable, so it is taken out before the test returns.
    ScriptEngineRegistry::getInstance()->removeScriptEngine();

    // The pushed-over scene comes back with its enter handlers.
    calls.clear();
    // The popped in scene is cleaned up, whereas the out scene enters again without having been
    // cleaned up in between.
    director->popScene();
    ASSERT_TRUE(framesUntilRunning(out));
    EXPECT_EQ(calls, (Calls{"in exitStart", "in exit", "in cleanup", "out enter", "out enterDone"}));
}

TEST_F(TransitionTest, NoInputReachesAnyoneWhileATransitionRuns)
{
    twoScenes();
    int touches = 0, keys = 0, mice = 0;
    auto* touch = EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [&](Touch*, Event*) {
        ++touches;
        // Returning false leaves the touch unclaimed; the call itself is what gets counted.
        return false;
    };
    auto* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyPressed = [&](EventKeyboard::KeyCode, Event*) { ++keys; };
    auto* mouse = EventListenerMouse::create();
    mouse->onMouseDown = [&](EventMouse*) { ++mice; };
    EventDispatcher* dispatcher = director->getEventDispatcher();
    dispatcher->addEventListenerWithFixedPriority(touch, 1);
    dispatcher->addEventListenerWithFixedPriority(keyboard, 1);
    dispatcher->addEventListenerWithFixedPriority(mouse, 1);

    GLFWwindow* window = view->getWindow();
    // GLFW returns the old callback when a new one is set, so each callback is read by setting
    // null and then put back. Calling them directly feeds the view the same way real input would.
    GLFWkeyfun key = glfwSetKeyCallback(window, nullptr);
    glfwSetKeyCallback(window, key);
    GLFWmousebuttonfun button = glfwSetMouseButtonCallback(window, nullptr);
    glfwSetMouseButtonCallback(window, button);
    GLFWcursorposfun move = glfwSetCursorPosCallback(window, nullptr);
    glfwSetCursorPosCallback(window, move);
    const auto inject = [&]() {
        intptr_t id = 7;
        float x = 20, y = 30;
        view->handleTouchesBegin(1, &id, &x, &y);
        view->handleTouchesEnd(1, &id, &x, &y);
        key(window, GLFW_KEY_A, 0, GLFW_PRESS, 0);
        key(window, GLFW_KEY_A, 0, GLFW_RELEASE, 0);
        move(window, 40, 50);
        // The right button is used so that the press counts as a mouse event alone: after one
        // injection the touch count is 1, from handleTouchesBegin.
        button(window, GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, 0);
        button(window, GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE, 0);
    };

    director->replaceScene(TransitionFadeTR::create(0.3f, in));
    // The transition must be on stage before input is injected, since until this frame the out
    // scene is still running.
    frame();
    for (int i = 0; i < 5; ++i) {
        inject();
        frame();
    }
    EXPECT_EQ(touches + keys + mice, 0);

    ASSERT_TRUE(framesUntilRunning(in));
    // The same injection now arrives once at each listener, which shows that the zero above came
    // from the transition and not from listeners that were badly set up.
    inject();
    EXPECT_EQ(touches, 1);
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(mice, 1);
    // The callbacks hold references to this test's counters, so they must be gone before it
    // returns.
    dispatcher->removeEventListener(touch);
    dispatcher->removeEventListener(keyboard);
    dispatcher->removeEventListener(mouse);
}

TEST_F(TransitionTest, CreateRefusesAMissingOrRunningSceneAndMakesAnEmptyOutScene)
{
    gridtest::LogLines logs;
    // A null in scene gives no transition and one log line.
    EXPECT_EQ(TransitionFadeTR::create(1, nullptr), nullptr);
    EXPECT_EQ(logs.count("TransitionScene::initWithDuration"), 1);

    // With no running scene the out scene is an empty scene, entered.
    in = keep(transitiontest::RecordingScene::create("in", &calls, Color4F(0, 0, 1, 1)));
    // No scene runs yet, so the transition has nothing to take as its out scene and must make one.
    // It is kept so that it can still be asked for that scene.
    TransitionScene* first = keep(TransitionSlideInL::create(0.2f, in));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->getOutScene(), nullptr);
    EXPECT_TRUE(first->getOutScene()->isRunning());
    director->runWithScene(first);
    ASSERT_TRUE(framesUntilRunning(in));

    // The in scene is now the running scene and would be its own out scene, so create refuses it;
    // the log count is a running total, hence 2.
    EXPECT_EQ(TransitionFlipX::create(1, in), nullptr);
    EXPECT_EQ(logs.count("TransitionScene::initWithDuration"), 2);
}

TEST_F(TransitionTest, GridSizesFollowTheWindowShape)
{
    struct Case {
        float w, h;
        Size tiles, page;
    };
    // The tile grid is 12 high and 12 x w / h wide: 960 x 640 gives 18 and 640 x 960 gives 8. The
    // page grid only swaps its sides: 16 x 12 for a wide window, otherwise 12 x 16, and a square
    // window counts as not wide.
    const Case cases[] = {
        {960, 640, Size(18, 12), Size(16, 12)},
        {640, 960, Size(8, 12), Size(12, 16)},
        {640, 640, Size(12, 12), Size(12, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        designSize(c.w, c.h);

        twoScenes();
        auto* tiles = TransitionTurnOffTiles::create(0.3f, in);
        director->replaceScene(tiles);
        // The first frame puts the transition on stage and the second steps its action; by then
        // the proxy has its grid.
        frame();
        frame();
        ASSERT_NE(TileProxy::of(tiles)->getGrid(), nullptr);
        EXPECT_EQ(TileProxy::of(tiles)->getGrid()->getGridSize(), c.tiles);
        ASSERT_TRUE(framesUntilRunning(in));

        // The in scene is running after the first transition, so this one goes back to the out
        // scene and the page turn goes to the in scene again.
        auto* fadeTiles = TransitionFadeDown::create(0.3f, out);
        director->replaceScene(fadeTiles);
        frame();
        frame();
        ASSERT_NE(FadeTilesProxy::of(fadeTiles)->getGrid(), nullptr);
        EXPECT_EQ(FadeTilesProxy::of(fadeTiles)->getGrid()->getGridSize(), c.tiles);
        ASSERT_TRUE(framesUntilRunning(out));

        auto* page = TransitionPageTurn::create(0.3f, in, false);
        director->replaceScene(page);
        frame();
        frame();
        ASSERT_NE(PageProxies::out(page)->getGrid(), nullptr);
        EXPECT_EQ(PageProxies::out(page)->getGrid()->getGridSize(), c.page);
        ASSERT_TRUE(framesUntilRunning(in));
    }
}

TEST_F(TransitionTest, FlipOrientationDefaults)
{
    twoScenes();
    using O = TransitionScene::Orientation;
    // None of these is started, so the out scene stays the running one and the same in scene can
    // be given to each.
    EXPECT_EQ(TransitionFlipX::create(1, in)->getOrientation(), O::RIGHT_OVER);
    EXPECT_EQ(TransitionFlipY::create(1, in)->getOrientation(), O::UP_OVER);
    EXPECT_EQ(TransitionFlipAngular::create(1, in)->getOrientation(), O::RIGHT_OVER);
    EXPECT_EQ(TransitionZoomFlipX::create(1, in)->getOrientation(), O::RIGHT_OVER);
    EXPECT_EQ(TransitionZoomFlipY::create(1, in)->getOrientation(), O::UP_OVER);
    EXPECT_EQ(TransitionZoomFlipAngular::create(1, in)->getOrientation(), O::RIGHT_OVER);
    // An orientation passed in replaces the default.
    EXPECT_EQ(TransitionFlipY::create(1, in, O::DOWN_OVER)->getOrientation(), O::DOWN_OVER);
}

TEST_F(TransitionTest, PageTurnOrderAndTheHiddenBackwardsPage)
{
    twoScenes();
    auto* forwards = TransitionPageTurn::create(1, in, false);
    auto* backwards = keep(TransitionPageTurn::create(1, in, true));
    // Forwards, the out scene is the page that turns away, so it lies on top. Backwards, the in
    // scene's page folds back over the out scene and must be drawn last.
    EXPECT_FALSE(forwards->isInSceneOnTop());
    EXPECT_TRUE(backwards->isInSceneOnTop());

    director->replaceScene(backwards);
    frame();
    // The page is shown by the first step of its action.
    EXPECT_FALSE(PageProxies::in(backwards)->isVisible());
    frame();
    EXPECT_TRUE(PageProxies::in(backwards)->isVisible());
    ASSERT_TRUE(framesUntilRunning(in));
}

TEST_F(TransitionTest, SlideInPushesTheOutSceneAcross)
{
    twoScenes();
    director->replaceScene(TransitionSlideInL::create(1.0f, in));
    frame();
    // Comes after the frame that starts the transition, because events are turned off then and
    // reading frames depends on them.
    readFramesDuringTransition();
    frame();
    // At the start the out scene fills the window.
    EXPECT_TRUE(near(pixel(150, 60), 255, 0, 0, 2));
    EXPECT_TRUE(near(pixel(10, 60), 255, 0, 0, 2));

    // Half-way (eased: sqrt 0.5 of the way) the in scene's right edge is
    // near x = 113.
    for (int i = 0; i < 29; ++i)
        frame();
    // The edge is at 0.707 x 160 = 113, so x = 60 shows the blue in scene and x = 150 still shows
    // the red out scene.
    EXPECT_TRUE(near(pixel(60, 60), 0, 0, 255, 2));
    EXPECT_TRUE(near(pixel(150, 60), 255, 0, 0, 2));
    ASSERT_TRUE(framesUntilRunning(in));
    // One more frame draws the in scene by itself, without the transition.
    frame();
    EXPECT_TRUE(near(pixel(150, 60), 0, 0, 255, 2));
}

TEST_F(TransitionTest, APageTurnUncoversTheInSceneStepByStep)
{
    twoScenes();
    director->replaceScene(TransitionPageTurn::create(1.0f, in, false));
    frame();
    readFramesDuringTransition();
    frame();
    const int total = kWidth * kHeight;
    // At the start the page may have begun to curl, so a tenth of the window is allowed to differ.
    EXPECT_GT(countPixels(255, 0, 0), total * 9 / 10);

    // The page has curled off the window by half-time.
    int lastBlue = countPixels(0, 0, 255);
    // Three steps of 8 frames make 24, which stays short of the 30 frames of half-time, so some
    // red must remain at each step.
    for (int step = 1; step <= 3; ++step) {
        for (int i = 0; i < 8; ++i)
            frame();
        const int blue = countPixels(0, 0, 255);
        EXPECT_GT(blue, lastBlue) << "step " << step;
        // Red still on show proves that blue grew by the curl and not by an early hand-over.
        EXPECT_GT(countPixels(255, 0, 0), 0) << "step " << step;
        lastBlue = blue;
    }
    ASSERT_TRUE(framesUntilRunning(in));
    frame();
    // An exact count: no pixel of the page may be left after the hand-over.
    EXPECT_EQ(countPixels(0, 0, 255), total);
}

TEST_F(TransitionTest, AFadeCoversWithItsColourFromTransparentAndUncovers)
{
    twoScenes();
    // Kept, as its children are looked at after the director has let it go.
    TransitionScene* fade = keep(TransitionFade::create(1.0f, in, Color3B(0, 255, 0)));
    director->replaceScene(fade);
    frame();
    readFramesDuringTransition();
    frame();
    // Whatever the colour, the layer starts transparent.
    EXPECT_TRUE(near(pixel(80, 60), 255, 0, 0, 2));

    // Half-way into the cover and half-way out of it.
    for (int i = 0; i < 15; ++i)
        frame();
    // The cover takes the first half second. After about 15 frames, or 0.25 s, the green layer is
    // half opaque over red: 128 red and 127 green.
    EXPECT_TRUE(near(pixel(80, 60), 128, 127, 0, 8));
    for (int i = 0; i < 30; ++i)
        frame();
    // Another 30 frames reach 0.75 s, half-way through the uncovering, so the same green layer now
    // lies half opaque over blue.
    EXPECT_TRUE(near(pixel(80, 60), 0, 127, 128, 8));
    ASSERT_TRUE(framesUntilRunning(in));
    // The colour layer is found by its tag and must be removed at the end. The tag does not fit a
    // signed int as written, hence the cast.
    EXPECT_EQ(fade->getChildByTag(static_cast<int>(0xFADEFADE)), nullptr);

    // The default colour is black.
    director->replaceScene(TransitionFade::create(1.0f, out));
    frame();
    readFramesDuringTransition();
    // 16 frames here equal the single frame and the 15 above, so black covers half of the blue in
    // scene.
    for (int i = 0; i < 16; ++i)
        frame();
    EXPECT_TRUE(near(pixel(80, 60), 0, 0, 128, 8));
    ASSERT_TRUE(framesUntilRunning(out));
}

TEST_F(TransitionTest, ATransitionReplacedMidwayLeavesItsScenesSafe)
{
    // Holds one way of starting the transition and the full list of calls that it must lead to.
    struct Case {
        bool pushed;
        Calls calls;
    };
    // A replaced out scene is cleaned up with the transition; a pushed one
    // stays on the stack as it is. The scene that follows enters.
    const Case cases[] = {
        {false, {"out exitStart", "in enter", "out exit", "in exit", "out cleanup", "in cleanup", "third enter",
                 "third enterDone"}},
        {true, {"out exitStart", "in enter", "out exit", "in exit", "in cleanup", "third enter", "third enterDone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pushed ? "pushed" : "replaced");
        twoScenes();
        // An action much longer than the test: cleaning the scene up stops it, so whether it still
        // runs tells if the out scene was cleaned up.
        out->runAction(DelayTime::create(100));
        auto* third = keep(transitiontest::RecordingScene::create("third", &calls, Color4F(0, 1, 0, 1)));
        TransitionScene* transition = TransitionMoveInL::create(0.3f, in);
        if (c.pushed)
            director->pushScene(transition);
        else
            director->replaceScene(transition);
        // Five frames are well inside the 0.3 s, which takes about 18.
        for (int i = 0; i < 5; ++i)
            frame();
        // The transition goes away while the in scene still runs its
        // actions, whose last step would call back into it.
        director->replaceScene(third);
        ASSERT_TRUE(framesUntilRunning(third));
        EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
        // Runs past the moment at which the old transition would have ended, so that a late
        // callback from it would show up below.
        for (int i = 0; i < 40; ++i)
            frame();
        EXPECT_EQ(director->getRunningScene(), third);
        EXPECT_TRUE(third->isRunning());
        // No finish ran for the gone transition: it would have hidden the
        // out scene.
        EXPECT_TRUE(out->isVisible());
        // The in scene, never handed over, is ended instead of left running
        // off stage.
        EXPECT_FALSE(in->isRunning());
        EXPECT_EQ(calls, c.calls);
        // The pushed out scene keeps its one action, while the replaced one was cleaned up and has
        // none.
        EXPECT_EQ(director->getActionManager()->getNumberOfRunningActionsInTarget(out), c.pushed ? 1 : 0);
        // In the pushed case the long action is still running, so it is stopped before the next
        // round.
        out->stopAllActions();
    }
}

// The transition hands its in scene over; in the same frame another
// replaceScene drops it (two transitions ending together do this, the
// second's hand-over dropping the first's): the in scene exits and is
// cleaned up once, and gets no "enter done" after that.
TEST_F(TransitionTest, AnInSceneDroppedAtItsHandOverGetsNoFurtherEvents)
{
    twoScenes();
    auto* third = keep(transitiontest::RecordingScene::create("third", &calls, Color4F(0, 1, 0, 1)));
    TransitionScene* transition = TransitionFade::create(0.1f, in);
    director->replaceScene(transition);
    frame();
    // the transition holds events back: the director's own must reach us
    readFramesDuringTransition();
    bool dropped = false;
    EventListenerCustom* listener = director->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_BEFORE_SET_NEXT_SCENE, [&](EventCustom*) {
            // The flag makes this a single switch; the event comes again when the third scene is
            // set.
            if (!dropped && director->getRunningScene() == transition) {
                dropped = true;
                director->replaceScene(third);
            }
        });
    ASSERT_TRUE(framesUntilRunning(third));
    // The callback refers to locals of this test, so it is removed before the checks that could be
    // followed by a return.
    director->getEventDispatcher()->removeEventListener(listener);
    EXPECT_TRUE(dropped);
    // The in scene has an exit and a cleanup but no enterDone, and both come before the out
    // scene's own.
    EXPECT_EQ(calls, (Calls{"out exitStart", "in enter", "in exit", "in cleanup", "out exit", "out cleanup",
                            "third enter", "third enterDone"}));
    EXPECT_FALSE(in->isRunning());
}

// A transition under its own in or out scene would own the scene that owns
// it: refused with a log line, by addChild and by a later initWithDuration.
TEST_F(TransitionTest, ATransitionIsNoChildOfItsOwnScenes)
{
    twoScenes();
    // Children one level down show that the refusal looks through all ancestors and not just at
    // the direct parent.
    Node* inChild = Node::create();
    in->addChild(inChild);
    Node* outChild = Node::create();
    out->addChild(outChild);
    Node* elsewhere = keep(Node::create());
    TransitionScene* transition = keep(TransitionFade::create(1.0f, in));
    ASSERT_EQ(transition->getOutScene(), out);
    for (Node* parent : {static_cast<Node*>(in), static_cast<Node*>(out), inChild, outChild}) {
        gridtest::LogLines logs;
        // The count is taken before the call, so a refused addChild can be seen to leave the
        // parent as it was.
        const ssize_t children = parent->getChildrenCount();
        parent->addChild(transition);
        EXPECT_EQ(children, parent->getChildrenCount());
        EXPECT_EQ(transition->getParent(), nullptr);
        EXPECT_EQ(logs.count("a transition cannot be a child of its own"), 1);
    }
    // A node outside both scenes makes no ownership loop and is accepted.
    elsewhere->addChild(transition);
    EXPECT_EQ(transition->getParent(), elsewhere);

    // made under the scene first, then given it as its in scene
    gridtest::LogLines logs;
    auto* other = keep(transitiontest::RecordingScene::create("other", nullptr, Color4F(0, 1, 0, 1)));
    TransitionScene* later = keep(TransitionFade::create(1.0f, other));
    // Accepted for now: the in scene is neither the in nor the out scene of this transition yet.
    inChild->addChild(later);
    ASSERT_EQ(later->getParent(), inChild);
    // Taking the in scene now would close the loop from the other side, so initWithDuration has to
    // check its own parents too.
    EXPECT_FALSE(later->initWithDuration(1.0f, in));
    EXPECT_EQ(logs.count("a child of the in or the out scene"), 1);
    // Takes both transitions out of their parents, so no node of this test is left holding one.
    later->removeFromParent();
    elsewhere->removeAllChildren();
}

namespace switchtest {

// The order must match the array in SceneSwitchTest::scene, which uses the value as an index.
enum class Final { In, Out, A, B };

// What reaches each scene: its actions' steps, its updates and its touches.
struct Counters {
    std::map<Scene*, int> actions, updates, touches;
};

} // namespace switchtest

using switchtest::Counters;
using switchtest::Final;

class SceneSwitchTest : public TransitionTest {
protected:
    // Four recording scenes, the out scene running; each counts its
    // actions, updates and touches.
    void fourScenes()
    {
        twoScenes();
        a = keep(transitiontest::RecordingScene::create("a", &calls, Color4F(0, 1, 0, 1)));
        b = keep(transitiontest::RecordingScene::create("b", &calls, Color4F(1, 1, 0, 1)));
        counters = Counters();
        for (Scene* scene : {scene(Final::Out), scene(Final::In), scene(Final::A), scene(Final::B)}) {
            // Zero entries are made up front because the checks use at() on a snapshot, which
            // throws for a scene that has no entry.
            counters.actions[scene] = counters.updates[scene] = counters.touches[scene] = 0;
            // Steps about every 0.02 s, so three frames of 1/60 s are enough to see it move.
            scene->runAction(RepeatForever::create(
                Sequence::create(CallFunc::create([this, scene] { ++counters.actions[scene]; }),
                                 DelayTime::create(0.02f), nullptr)));
            scene->schedule([this, scene](float) { ++counters.updates[scene]; }, "count updates");
            auto* touch = EventListenerTouchOneByOne::create();
            touch->onTouchBegan = [this, scene](Touch*, Event*) {
                ++counters.touches[scene];
                // Unclaimed, the touch goes on to other listeners, so a second scene that wrongly
                // still listens would be counted too.
                return false;
            };
            // The listener is tied to its scene, so its count tells whether that scene takes
            // input.
            director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, scene);
            listeners.push_back(touch);
        }
    }

    void TearDown() override
    {
        // Has work to do when a test stops early; otherwise the list was emptied at the end of the
        // round. The callbacks use this fixture, so they go before it is torn down.
        for (EventListener* listener : listeners)
            director->getEventDispatcher()->removeEventListener(listener);
        TransitionTest::TearDown();
    }

    Scene* scene(Final which) const
    {
        Scene* const scenes[] = {in, out, a, b};
        return scenes[static_cast<int>(which)];
    }

    // "<enter> <enterDone> <exitStart> <exit> <cleanup>" of the named scene.
    std::string events(const std::string& name) const
    {
        // Counts exact entries such as "out exit". A replaced scene that leaves once gives "0 0 1
        // 1 1", and the one that takes over gives "1 1 0 0 0".
        std::string text;
        for (const char* call : {"enter", "enterDone", "exitStart", "exit", "cleanup"}) {
            const auto n = std::count(calls.begin(), calls.end(), name + " " + call);
            text += (text.empty() ? "" : " ") + std::to_string(n);
        }
        return text;
    }

    transitiontest::RecordingScene* a = nullptr;
    transitiontest::RecordingScene* b = nullptr;
    Counters counters;
    std::vector<EventListener*> listeners;
};

using Start = std::function<void(Scene*)>;

// Switches a script makes while a transition runs: a "skip" to the scene
// the transition goes to, double taps, a way back, a switch in the frame of
// a hand-over. The scene that ends up running keeps its actions, update
// and input; every scene gets each event once, and the scenes that leave
// are exited (and, when replaced, cleaned up) once.
TEST_F(SceneSwitchTest, SwitchesDuringATransitionLeaveTheSceneSwitchedToWhole)
{
    // One row of the table: how the switching starts, when the second switch comes, who must be
    // running at the end and which events each scene may have had.
    struct Case {
        const char* name;
        // Starts transitions through start (pushed or replacing).
        std::function<void(const Start&)> first;
        // Frames before then runs; -1: in the hand-over's frame, before
        // the hand-over.
        int frames;
        std::function<void(const Start&)> then;
        Final final;
        // Each scene's events (see events), replaced and pushed; none
        // listed: "0 0 0 0 0". No pushed form: the case is not run pushed.
        std::map<std::string, std::string> replaced, pushed;
    };
    // The scene is looked up when the fade is made, not here, as fourScenes creates new scenes for
    // each round after the table is built.
    const auto fadeTo = [this](Final to) { return TransitionFade::create(0.5f, scene(to)); };
    // In the fade back to the root the out scene starts to exit but never does, so it gets
    // enterDone without a new enter: "0 1 1 0 0". Scene a enters, exits and is cleaned up without
    // being handed over: "1 0 0 1 1".
    const Case cases[] = {
        {"replaceScene(s) during a fade to s",
         [&](const Start& start) { start(fadeTo(Final::In)); }, 10,
         [this](const Start&) { director->replaceScene(in); }, Final::In,
         {{"out", "0 0 1 1 1"}, {"in", "1 1 0 0 0"}}, {{"out", "0 0 1 1 0"}, {"in", "1 1 0 0 0"}}},
        {"two fades to s in one frame",
         [&](const Start& start) {
             start(fadeTo(Final::In));
             start(fadeTo(Final::In));
         },
         0, nullptr, Final::In, {{"out", "0 0 1 1 1"}, {"in", "1 1 0 0 0"}},
         {{"out", "0 0 1 1 0"}, {"in", "1 1 0 0 0"}}},
        {"a crossfade during a slide",
         [this](const Start& start) { start(TransitionSlideInL::create(1.0f, in)); }, 10,
         [this](const Start& start) { start(TransitionCrossFade::create(0.3f, in)); },
         Final::In, {{"out", "0 0 1 1 1"}, {"in", "1 1 0 0 0"}}, {{"out", "0 0 1 1 0"}, {"in", "1 1 0 0 0"}}},
        {"a fade to B during a fade to A",
         [&](const Start& start) { start(fadeTo(Final::A)); }, 10,
         [&](const Start& start) { start(fadeTo(Final::B)); }, Final::B,
         {{"out", "0 0 1 1 1"}, {"a", "1 0 0 1 1"}, {"b", "1 1 0 0 0"}},
         {{"out", "0 0 1 1 0"}, {"a", "1 0 0 1 0"}, {"b", "1 1 0 0 0"}}},
        {"a fade back to the root", [&](const Start& start) { start(fadeTo(Final::A)); },
         10, [&](const Start& start) { start(fadeTo(Final::Out)); }, Final::Out,
         {{"out", "0 1 1 0 0"}, {"a", "1 0 0 1 1"}}, {}},
        {"replaceScene(B) in a hand-over's frame",
         [&](const Start& start) { start(fadeTo(Final::In)); }, -1,
         [this](const Start&) { director->replaceScene(b); }, Final::B,
         {{"out", "0 0 1 1 1"}, {"in", "1 0 0 1 1"}, {"b", "1 1 0 0 0"}},
         {{"out", "0 0 1 1 0"}, {"in", "1 0 0 1 1"}, {"b", "1 1 0 0 0"}}},
    };
    for (const Case& c : cases) {
        for (const bool pushed : {false, true}) {
            const auto& expected = pushed ? c.pushed : c.replaced;
            // An empty map marks a form that is not run, as with the pushed fade back to the root.
            if (expected.empty())
                continue;
            SCOPED_TRACE(testing::Message() << c.name << (pushed ? ", pushed" : ", replaced"));
            fourScenes();
            // Lets each case be written once and run both ways. It also stops a refused, null
            // transition from reaching the director.
            const Start start = [&](Scene* transition) {
                ASSERT_NE(transition, nullptr);
                if (pushed)
                    director->pushScene(transition);
                else
                    director->replaceScene(transition);
            };

            c.first(start);
            // Cases without a second switch count as stepped from the beginning.
            bool stepped = !c.then;
            int handOverPasses = 0;
            if (c.frames >= 0) {
                // Ten frames are about 0.17 s, inside each first transition's time. With 0 frames
                // nothing runs between the two starts, so both fall in one frame.
                for (int i = 0; i < c.frames; ++i)
                    frame();
                if (c.then)
                    c.then(start);
                stepped = true;
            } else {
                // Per-frame callbacks run before the transition's own; the
                // hand-over runs in the pass after the one that scheduled it.
                director->getScheduler()->schedulePerFrame(
                    [&](float) {
                        // Does nothing until a transition is running with its hand-over scheduled.
                        auto* running = dynamic_cast<TransitionScene*>(director->getRunningScene());
                        if (stepped || !running || !running->isScheduled("TransitionScene::setNewScene"))
                            return;
                        // The first pass that sees the hand-over scheduled is the one that
                        // scheduled it; the second is the pass in which it runs, and this callback
                        // comes just ahead of it.
                        if (++handOverPasses == 2) {
                            stepped = true;
                            c.then(start);
                        }
                    },
                    &handOverPasses, 0, false);
            }
            Scene* const last = scene(c.final);
            // The result is stored rather than asserted here, since an early return would leave
            // the per-frame callback scheduled with references to dead locals.
            const bool reached = framesUntilRunning(last, 200);
            // About a second more, enough for a leftover transition to finish and show itself by
            // changing the running scene.
            for (int i = 0; i < 60; ++i)
                frame();
            director->getScheduler()->unscheduleUpdate(&handOverPasses);
            EXPECT_TRUE(stepped);
            ASSERT_TRUE(reached);
            EXPECT_EQ(director->getRunningScene(), last);
            EXPECT_TRUE(director->getEventDispatcher()->isEnabled());

            // its actions, its update and a click reach it, and only it
            const Counters before = counters;
            for (int i = 0; i < 3; ++i)
                frame();
            intptr_t id = 7;
            float x = 20, y = 30;
            view->handleTouchesBegin(1, &id, &x, &y);
            view->handleTouchesEnd(1, &id, &x, &y);
            EXPECT_GT(counters.actions[last], before.actions.at(last));
            EXPECT_GT(counters.updates[last], before.updates.at(last));
            // The running scene's count goes up by exactly one, so a doubled listener is caught as
            // well as a missing one.
            for (const auto& entry : before.touches)
                EXPECT_EQ(counters.touches[entry.first], entry.second + (entry.first == last ? 1 : 0));

            for (const char* name : {"out", "in", "a", "b"}) {
                const auto found = expected.find(name);
                // A scene that the case does not list must have had no events at all.
                EXPECT_EQ(events(name), found == expected.end() ? "0 0 0 0 0" : found->second) << name;
            }
            for (Scene* scene : {scene(Final::Out), scene(Final::In), scene(Final::A), scene(Final::B)}) {
                // Scenes that were not cleaned up may still have their action and update, which
                // count into this fixture, so they are ended by hand before new scenes are made.
                scene->stopAllActions();
                scene->unscheduleAllCallbacks();
            }
            for (EventListener* listener : listeners)
                director->getEventDispatcher()->removeEventListener(listener);
            // Emptied so that neither the next round nor TearDown removes the same listeners
            // again.
            listeners.clear();
        }
    }
}

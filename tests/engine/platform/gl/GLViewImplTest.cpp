/*
 * Opens real windows on an X display and checks what the view makes of window-system input. The
 * view's own GLFW callbacks are fetched from the window and called directly with chosen values;
 * what they send travels through the director's event dispatcher, the text-input dispatcher or the
 * application into one shared record, which the tests compare with the expected sequence. A test
 * opens its view first, then registers the listeners, then sends input, since the callbacks come
 * from the open window and nothing is recorded before the listeners exist. A few tests go further,
 * with input injected into the X server or with frames drawn by the director's main loop and read
 * back.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventKeyboard.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/base/events/EventListenerKeyboard.h"
#include "engine/base/events/EventListenerMouse.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/base/events/EventMouse.h"
#include "engine/base/events/IMEDelegate.h"
#include "engine/base/events/IMEDispatcher.h"
#include "engine/base/events/Touch.h"
#include "engine/platform/Application.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/scene2d/nodes/Camera.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "engine/platform/ImageTestSupport.h"
#include "support/TempDir.h"
#include "support/Xdotool.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using veved2d::Director;
using veved2d::EventKeyboard;
using veved2d::EventMouse;
using veved2d::GLViewImpl;
using veved2d::Rect;
using veved2d::ResolutionPolicy;
using veved2d::Size;
using veved2d::Vec2;
using KeyCode = veved2d::EventKeyboard::KeyCode;

// What the listeners, the text-input receiver and the application heard.
struct Heard {
    std::vector<std::string> touches; // "began 100,200" in view points
    // The kinds, buttons and positions grow together, one entry for each mouse event, so the same
    // index in all three describes the same event.
    std::vector<EventMouse::MouseEventType> mouseKinds;
    std::vector<int> mouseButtons;
    std::vector<Vec2> mousePositions;
    // Filled for scroll events only, so its indexes do not line up with the other mouse lists.
    std::vector<Vec2> scrolls;
    // The flag is true for a press and false for a release.
    std::vector<std::pair<KeyCode, bool>> keys;
    std::vector<std::string> customEvents;
    std::vector<std::string> ime; // "insert:a", "delete", "control:6"
    std::vector<std::string> application;
};

// Stands in for a text field: once attached it receives the text, deletions and control keys that
// the view forwards. It writes into a record it does not own, which must outlive it.
class RecordingIME : public veved2d::IMEDelegate {
public:
    explicit RecordingIME(Heard& heard) : _heard(heard) {}
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    // Builds the string from pointer and length, so one character of several UTF-8 bytes is kept
    // as one entry.
    void insertText(const char* text, size_t len) override { _heard.ime.push_back("insert:" + std::string(text, len)); }
    void deleteBackward() override { _heard.ime.push_back("delete"); }
    void controlKey(KeyCode keyCode) override
    {
        // Stores the number of the key code, so an expected "control:26" means
        // KeyCode::KEY_LEFT_ARROW and "control:6" the escape key.
        _heard.ime.push_back("control:" + std::to_string(static_cast<int>(keyCode)));
    }

private:
    Heard& _heard;
};

// Notes when the application is told to leave or return to the foreground. It is never handed to
// the view: constructing one is enough for the iconify callback to reach it.
class RecordingApplication : public veved2d::Application {
public:
    explicit RecordingApplication(Heard& heard) : _heard(heard) {}
    bool didFinishLaunching() override { return true; }
    void didEnterBackground() override { _heard.application.push_back("background"); }
    void willEnterForeground() override { _heard.application.push_back("foreground"); }

private:
    Heard& _heard;
};

// The callback GLFW has installed on the window.
template <typename Callback>
Callback installedCallback(GLFWwindow* window, Callback (*setter)(GLFWwindow*, Callback))
{
    // A GLFW setter returns the callback it replaces, which is the way to read the installed one.
    // Setting null leaves the window without a callback for a moment, so the second call puts it
    // back before any event can be polled.
    Callback callback = setter(window, nullptr);
    setter(window, callback);
    return callback;
}

// Asks GLFW for the window's own size, independent of what the view believes, as a pair so that
// one comparison covers both sides.
std::pair<int, int> windowSize(GLFWwindow* window)
{
    int w = 0;
    int h = 0;
    glfwGetWindowSize(window, &w, &h);
    return {w, h};
}

// Each test opens its own window; the director's purge ends and deletes
// the view (and terminates GLFW) at the end.
class GLViewImplFixture : public ::testing::Test {
protected:
    // Skipping or failing here keeps the test body from running, but TearDown still runs, so it
    // has to cope with a null display.
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        // The X server resets when its last client leaves, as the previous
        // test's process just did: wait out such a reset, then hold a
        // connection so that none happens while GLFW reconnects.
        for (int i = 0; i < 100 && !heldDisplay; ++i) {
            // At most 100 tries with 20 ms between them, so an unreachable server fails the test
            // after about two seconds instead of hanging it.
            heldDisplay = XOpenDisplay(nullptr);
            if (!heldDisplay)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_NE(heldDisplay, nullptr) << "cannot connect to the X display";
        // The fifth and sixth values ask for 24 depth and 8 stencil bits, which the first test
        // reads back from GL. They must be set before a window opens, because a context's format
        // is fixed at creation.
        veved2d::GLContextAttrs attrs = {8, 8, 8, 8, 24, 8, 0};
        veved2d::GLView::setGLContextAttrs(attrs);
    }

    // Runs in reverse order of set-up: the text receiver goes first, then the view, and the held
    // connection last, so the server keeps a client while GLFW shuts down. Deleting a null
    // receiver is harmless in tests that never registered listeners.
    void TearDown() override
    {
        delete ime;
        ime = nullptr;
        closeView();
        if (heldDisplay)
            XCloseDisplay(heldDisplay);
    }

    // The director ends the view; the pool drops the creator's reference,
    // which deletes it and terminates GLFW.
    static void closeView()
    {
        // The pool is cleared after the loop pass, so the view has been ended before its last
        // reference goes. Tests that open several windows call this after each one and fetch the
        // dispatcher again for the next.
        Director* director = Director::getInstance();
        director->end();
        director->mainLoop();
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }

    // Creates a view, gives it to the director and remembers its GLFW window. On failure it
    // returns null and leaves the window field as it was, so callers assert on the result before
    // using either.
    GLViewImpl* open(Rect rect = Rect(0, 0, 960, 640), float zoom = 1.0f)
    {
        GLViewImpl* view = GLViewImpl::createWithRect("veved gl test", rect, zoom, true);
        if (view) {
            Director::getInstance()->setOpenGLView(view);
            // Creation leaves the new window's context current, so the current context identifies
            // it. A second view created without this helper does not change the field.
            window = glfwGetCurrentContext();
        }
        return view;
    }

    // Listeners for every kind of input the view produces.
    void listen()
    {
        // Call once per test and after open(): the receiver pointer holds one object, and a second
        // call would lose the first. The listeners use a fixed priority instead of a scene node,
        // so they work with no scene running.
        veved2d::EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
        auto* touch = veved2d::EventListenerTouchOneByOne::create();
        // View points count from the top left, unlike the mouse positions recorded below, which
        // count from the bottom left. The casts drop fractions to keep the text comparable.
        const auto record = [this](const char* kind, veved2d::Touch* t) {
            const Vec2 p = t->getLocationInView();
            heard.touches.push_back(std::string(kind) + " " + std::to_string(static_cast<int>(p.x)) + ","
                                    + std::to_string(static_cast<int>(p.y)));
        };
        // Returning true claims the touch; a one-by-one listener hears the moves and the end only
        // of touches it has claimed.
        touch->onTouchBegan = [record](veved2d::Touch* t, veved2d::Event*) {
            record("began", t);
            return true;
        };
        touch->onTouchMoved = [record](veved2d::Touch* t, veved2d::Event*) { record("moved", t); };
        touch->onTouchEnded = [record](veved2d::Touch* t, veved2d::Event*) { record("ended", t); };
        dispatcher->addEventListenerWithFixedPriority(touch, 1);

        auto* mouse = veved2d::EventListenerMouse::create();
        // One handler serves all four mouse events, which keeps the recorded order equal to the
        // order of arrival across kinds.
        const auto onMouse = [this](EventMouse* event) {
            heard.mouseKinds.push_back(event->getMouseEventType());
            heard.mouseButtons.push_back(event->getMouseButton());
            heard.mousePositions.emplace_back(event->getCursorX(), event->getCursorY());
            if (event->getMouseEventType() == EventMouse::MouseEventType::MOUSE_SCROLL)
                heard.scrolls.emplace_back(event->getScrollX(), event->getScrollY());
        };
        mouse->onMouseDown = onMouse;
        mouse->onMouseUp = onMouse;
        mouse->onMouseMove = onMouse;
        mouse->onMouseScroll = onMouse;
        dispatcher->addEventListenerWithFixedPriority(mouse, 1);

        auto* keyboard = veved2d::EventListenerKeyboard::create();
        keyboard->onKeyPressed = [this](KeyCode code, veved2d::Event*) { heard.keys.emplace_back(code, true); };
        keyboard->onKeyReleased = [this](KeyCode code, veved2d::Event*) { heard.keys.emplace_back(code, false); };
        dispatcher->addEventListenerWithFixedPriority(keyboard, 1);

        // The three window events share one handler that stores the event's name, so a test sees
        // both which events came and in what order.
        for (const char* name : {GLViewImpl::EVENT_WINDOW_RESIZED, GLViewImpl::EVENT_WINDOW_FOCUSED,
                                 GLViewImpl::EVENT_WINDOW_UNFOCUSED}) {
            dispatcher->addEventListenerWithFixedPriority(
                veved2d::EventListenerCustom::create(
                    name, [this](veved2d::EventCustom* event) { heard.customEvents.push_back(event->getEventName()); }),
                1);
        }

        // Attaching makes the recorder the current receiver of text input; without it the key and
        // character callbacks would have nobody to write to.
        ime = new RecordingIME(heard);
        ime->attachWithIME();
    }

    // A connection of the fixture's own, separate from GLFW's, whose only job is to stay open.
    Display* heldDisplay = nullptr;
    Heard heard;
    RecordingIME* ime = nullptr;
    // Belongs to GLFW, not the fixture. It is null until open() succeeds and must not be used
    // after closeView().
    GLFWwindow* window = nullptr;
};

TEST_F(GLViewImplFixture, WindowMatchesTheRectTimesTheZoomWhileTheFrameKeepsTheRect)
{
    struct Case {
        Rect rect;
        float zoom;
        int windowW, windowH;
    };
    // The frame stays 960 by 640 in both cases; at zoom 1.5 the window alone grows, to 960 * 1.5 =
    // 1440 by 640 * 1.5 = 960.
    for (const Case& c : {Case{Rect(0, 0, 960, 640), 1.0f, 960, 640}, Case{Rect(0, 0, 960, 640), 1.5f, 1440, 960}}) {
        SCOPED_TRACE(c.zoom);
        GLViewImpl* view = open(c.rect, c.zoom);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isOpenGLReady());
        EXPECT_FALSE(view->windowShouldClose());
        EXPECT_EQ(windowSize(window), std::make_pair(c.windowW, c.windowH));
        EXPECT_EQ(view->getFrameSize().width, 960);
        EXPECT_EQ(view->getFrameSize().height, 640);
        EXPECT_FLOAT_EQ(view->getFrameZoomFactor(), c.zoom);
        EXPECT_EQ(view->getRetinaFactor(), 1);
        EXPECT_EQ(view->getViewName(), "veved gl test");
        EXPECT_NE(view->getWin32Window(), nullptr);
        // With this enabled, desktop GL takes the size of points from the vertex shader.
        EXPECT_EQ(glIsEnabled(GL_VERTEX_PROGRAM_POINT_SIZE), GL_TRUE);
        GLint depth = 0;
        GLint stencil = 0;
        glGetIntegerv(GL_DEPTH_BITS, &depth);
        glGetIntegerv(GL_STENCIL_BITS, &stencil);
        // GLFW treats the requested bit depths as wishes and picks the closest format, so a deeper
        // depth buffer than 24 bits passes.
        EXPECT_GE(depth, 24);
        EXPECT_EQ(stencil, 8);
        // Closes this window inside the loop, so the next case starts with a new view and a newly
        // started GLFW. If an assertion leaves the loop early, TearDown closes it instead.
        closeView();
    }
}

TEST_F(GLViewImplFixture, CreateWithOnlyANameOpensTheDefaultWindow)
{
    GLViewImpl* view = GLViewImpl::create("default");
    ASSERT_NE(view, nullptr);
    // This test bypasses open(), so it must hand the view to the director itself for TearDown to
    // close it. The window field stays null, which is why the size is read through the current
    // context.
    Director::getInstance()->setOpenGLView(view);
    EXPECT_EQ(windowSize(glfwGetCurrentContext()), std::make_pair(1440, 660));
    EXPECT_EQ(view->getFrameSize().width, 1440);
    EXPECT_FLOAT_EQ(view->getFrameZoomFactor(), 1.0f);
}

TEST_F(GLViewImplFixture, EndClosesTheWindowAndGivesUpAReference)
{
    GLViewImpl* view = open();
    ASSERT_NE(view, nullptr);
    // Compares with a count taken just before, because the creator's pool and the director both
    // hold references; those also keep the view usable after end().
    const unsigned int before = view->getReferenceCount();
    view->end();
    EXPECT_EQ(view->getReferenceCount(), before - 1);
    EXPECT_FALSE(view->isOpenGLReady());
    EXPECT_TRUE(view->windowShouldClose());
    EXPECT_EQ(view->getWin32Window(), nullptr);
    view->retain(); // the director still holds it and ends it again
}

TEST_F(GLViewImplFixture, LeftButtonBecomesATouchAndEveryButtonAMouseEvent)
{
    GLViewImpl* view = open();
    ASSERT_NE(view, nullptr);
    // The design equals the frame, so the scale is 1 and there are no borders: touches keep the
    // cursor's numbers and mouse positions differ from them only by the flipped y.
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    listen();
    auto move = installedCallback(window, glfwSetCursorPosCallback);
    auto button = installedCallback(window, glfwSetMouseButtonCallback);

    // A move before any press is hovering: it yields a mouse event but no touch.
    move(window, 100, 200);
    button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    move(window, 150, 250);
    button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    button(window, GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, 0);
    button(window, GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE, 0);

    EXPECT_EQ(heard.touches, (std::vector<std::string>{"began 100,200", "moved 150,250", "ended 150,250"}));
    using T = EventMouse::MouseEventType;
    EXPECT_EQ(heard.mouseKinds,
              (std::vector<T>{T::MOUSE_MOVE, T::MOUSE_DOWN, T::MOUSE_MOVE, T::MOUSE_UP, T::MOUSE_DOWN, T::MOUSE_UP}));
    // Moves carry no button, even while one is held. The right button's press and release appear
    // here as 1, yet added nothing to the touches.
    EXPECT_EQ(heard.mouseButtons, (std::vector<int>{EventMouse::BUTTON_UNSET, 0, EventMouse::BUTTON_UNSET, 0, 1, 1}));
    // Mouse positions are design points from the bottom left.
    EXPECT_EQ(heard.mousePositions[1], Vec2(100, 440));
    // Index 3 is the left release at (150, 250): 640 - 250 = 390. Index 1, the press at y 200,
    // gives 640 - 200 = 440 in the same way.
    EXPECT_EQ(heard.mousePositions[3], Vec2(150, 390));
}

TEST_F(GLViewImplFixture, PressOutsideTheViewportBeginsNoTouchButStillCaptures)
{
    GLViewImpl* view = open();
    ASSERT_NE(view, nullptr);
    // A square design in a wide frame leaves borders: viewport (160, 0, 640, 640).
    view->setDesignResolutionSize(480, 480, ResolutionPolicy::SHOW_ALL);
    // The scale is the smaller of 960 / 480 = 2 and 640 / 480 = 1.33, so the design covers 640
    // pixels of width and leaves (960 - 640) / 2 = 160 on each side.
    ASSERT_EQ(view->getViewPortRect().origin.x, 160);
    listen();
    auto move = installedCallback(window, glfwSetCursorPosCallback);
    auto button = installedCallback(window, glfwSetMouseButtonCallback);

    // x 50 lies in the left border, which ends at 160.
    move(window, 50, 100);
    button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    move(window, 300, 100); // captured: a move for touch 0, which does not exist
    button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    // No end is reported either, since the release has no begun touch to finish.
    EXPECT_TRUE(heard.touches.empty());
    // The mouse events still come, relative to the viewport and scaled.
    ASSERT_EQ(heard.mousePositions.size(), 4u);
    // Index 1 is the press: x is (50 - 160) / 1.333 = -82.5 and y is (640 - 100) / 1.333 = 405. A
    // negative x is expected, as positions in the border are not clamped.
    const float scale = 640.0f / 480.0f;
    EXPECT_FLOAT_EQ(heard.mousePositions[1].x, (50 - 160) / scale);
    EXPECT_FLOAT_EQ(heard.mousePositions[1].y, (640 - 100) / scale);

    // Pressing inside, on the viewport's edge, begins a touch.
    move(window, 160, 0);
    // The edge counts as inside. The cursor at (160, 0) becomes view point (0, 0), because the
    // viewport's origin is subtracted before scaling.
    button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    EXPECT_EQ(heard.touches, (std::vector<std::string>{"began 0,0", "ended 0,0"}));
}

TEST_F(GLViewImplFixture, ScrollUpGivesNegativeScrollY)
{
    GLViewImpl* view = open();
    ASSERT_NE(view, nullptr);
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    listen();
    // The scroll callback is given offsets but no position, so the cursor is placed first; the
    // scroll event then reports that place, with y 640 - 40 = 600.
    installedCallback(window, glfwSetCursorPosCallback)(window, 10, 40);
    installedCallback(window, glfwSetScrollCallback)(window, 0.5, 1.0);
    ASSERT_EQ(heard.scrolls.size(), 1u);
    // The horizontal offset passes unchanged while the vertical one changes sign.
    EXPECT_EQ(heard.scrolls[0], Vec2(0.5f, -1.0f));
    EXPECT_EQ(heard.mousePositions.back(), Vec2(10, 600));
}

// A click's mouse point equals its touch's GL location, with no design
// resolution and under each policy; the in-view getters match the cursor.
TEST_F(GLViewImplFixture, AClicksMousePointIsItsTouchsLocation)
{
    // The flag, not the policy, decides whether a design resolution is set, so the policy in the
    // "none" case is never passed on.
    struct Case {
        const char* name;
        bool design;
        ResolutionPolicy policy;
    };
    for (const Case& c : {Case{"none", false, ResolutionPolicy::UNSET},
                          Case{"exact fit", true, ResolutionPolicy::EXACT_FIT},
                          Case{"no border", true, ResolutionPolicy::NO_BORDER},
                          Case{"show all", true, ResolutionPolicy::SHOW_ALL},
                          Case{"fixed height", true, ResolutionPolicy::FIXED_HEIGHT},
                          Case{"fixed width", true, ResolutionPolicy::FIXED_WIDTH}}) {
        SCOPED_TRACE(c.name);
        // A 2:1 frame with a 3:2 design makes the policies differ: the scale is 2 by 1.5 for exact
        // fit, 2 for no border and 1.5 for show all. Show all has borders of 120, so the click at
        // x 300 is inside the viewport under every policy.
        GLViewImpl* view = open(Rect(0, 0, 960, 480));
        ASSERT_NE(view, nullptr);
        if (c.design)
            view->setDesignResolutionSize(480, 320, c.policy);
        veved2d::EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
        // Local to one pass of the loop, so each case starts with empty lists; the listeners below
        // capture them by reference.
        std::vector<Vec2> touches, cursors, locations;
        auto* touch = veved2d::EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [&touches](veved2d::Touch* t, veved2d::Event*) {
            touches.push_back(t->getLocation());
            return true;
        };
        dispatcher->addEventListenerWithFixedPriority(touch, 1);
        auto* mouse = veved2d::EventListenerMouse::create();
        mouse->onMouseDown = [&](EventMouse* event) {
            cursors.emplace_back(event->getCursorX(), event->getCursorY());
            locations.push_back(event->getLocation());
            EXPECT_EQ(event->getLocationInView(), event->getLocation());
        };
        dispatcher->addEventListenerWithFixedPriority(mouse, 1);

        // For show all this point becomes x (300 - 120) / 1.5 = 120 and y (480 - 150) / 1.5 = 220,
        // for the touch and the mouse alike.
        installedCallback(window, glfwSetCursorPosCallback)(window, 300, 150);
        installedCallback(window, glfwSetMouseButtonCallback)(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
        installedCallback(window, glfwSetMouseButtonCallback)(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
        ASSERT_EQ(touches.size(), 1u);
        ASSERT_EQ(cursors.size(), 1u);
        // The tolerance allows for rounding between touch and mouse coordinates; the mouse event's
        // own getters are compared exactly.
        EXPECT_NEAR(cursors[0].x, touches[0].x, 1e-3);
        EXPECT_NEAR(cursors[0].y, touches[0].y, 1e-3);
        EXPECT_EQ(locations[0], cursors[0]);
        if (!c.design) {
            // With no design the frame is the coordinate space: 480 - 150 = 330.
            EXPECT_EQ(cursors[0], Vec2(300, 330));
        }
        // Both listeners hold references to this pass's lists, so they are removed before those go
        // out of scope.
        dispatcher->removeEventListener(touch);
        dispatcher->removeEventListener(mouse);
        closeView();
    }
}

TEST_F(GLViewImplFixture, KeysMapThroughTheTable)
{
    GLViewImpl* view = open();
    ASSERT_NE(view, nullptr);
    listen();
    auto key = installedCallback(window, glfwSetKeyCallback);
    // Pairs a GLFW key with the number of the expected key code. Entries with 0 are keys without a
    // counterpart, such as F13; GLFW_KEY_UNKNOWN, which is -1, and 999, which is no GLFW key,
    // check that values outside the table are handled too.
    const std::pair<int, int> table[] = {
        {GLFW_KEY_A, 124},        {GLFW_KEY_Z, 149},          {GLFW_KEY_0, 76},           {GLFW_KEY_KP_5, 81},
        {GLFW_KEY_KP_DECIMAL, 74}, {GLFW_KEY_KP_EQUAL, 89},    {GLFW_KEY_SPACE, 59},       {GLFW_KEY_F1, 47},
        {GLFW_KEY_F12, 58},       {GLFW_KEY_F13, 0},          {GLFW_KEY_F25, 0},          {GLFW_KEY_WORLD_1, 123},
        {GLFW_KEY_WORLD_2, 0},    {GLFW_KEY_MENU, 0},         {GLFW_KEY_RIGHT, 27},       {GLFW_KEY_DOWN, 29},
        {GLFW_KEY_UP, 28},        {GLFW_KEY_RIGHT_SUPER, 19}, {GLFW_KEY_KP_ADD, 31},      {GLFW_KEY_ENTER, 164},
        {GLFW_KEY_PAUSE, 1},      {GLFW_KEY_UNKNOWN, 0},      {999, 0},
    };
    for (const auto& entry : table) {
        heard.keys.clear();
        // A release on its own is reported once even with no press before it, so each entry leaves
        // exactly one record.
        key(window, entry.first, 0, GLFW_RELEASE, 0);
        ASSERT_EQ(heard.keys.size(), 1u);
        EXPECT_EQ(static_cast<int>(heard.keys[0].first), entry.second) << "GLFW key " << entry.first;
    }
}

TEST_F(GLViewImplFixture, HeldKeyGivesOnePressOneReleaseAndControlKeysOnEveryRepeat)
{
    GLViewImpl* view = open();
    ASSERT_NE(view, nullptr);
    listen();
    auto key = installedCallback(window, glfwSetKeyCallback);

    key(window, GLFW_KEY_LEFT, 0, GLFW_PRESS, 0);
    key(window, GLFW_KEY_LEFT, 0, GLFW_REPEAT, 0);
    key(window, GLFW_KEY_LEFT, 0, GLFW_REPEAT, 0);
    key(window, GLFW_KEY_LEFT, 0, GLFW_RELEASE, 0);
    EXPECT_EQ(heard.keys, (std::vector<std::pair<KeyCode, bool>>{{KeyCode::KEY_LEFT_ARROW, true},
                                                                  {KeyCode::KEY_LEFT_ARROW, false}}));
    // One press and two repeats make three control calls, while the key listener above hears the
    // press once. The release adds no control call.
    EXPECT_EQ(heard.ime, (std::vector<std::string>{"control:26", "control:26", "control:26"}));

    heard.ime.clear();
    key(window, GLFW_KEY_BACKSPACE, 0, GLFW_PRESS, 0);
    key(window, GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
    key(window, GLFW_KEY_A, 0, GLFW_PRESS, 0); // text comes through the character callback
    key(window, GLFW_KEY_ESCAPE, 0, GLFW_RELEASE, 0);
    // Backspace arrives as a deletion and not as a control key. The letter and the release of
    // escape leave nothing, so four calls give two entries.
    EXPECT_EQ(heard.ime, (std::vector<std::string>{"delete", "control:6"}));
}

TEST_F(GLViewImplFixture, CharactersBecomeInsertedUtf8Text)
{
    GLViewImpl* view = open();
    ASSERT_NE(view, nullptr);
    listen();
    auto character = installedCallback(window, glfwSetCharCallback);
    character(window, 'a');
    character(window, 0x4E2D);  // CJK
    character(window, 0xF700);  // private-use function-key character
    character(window, 0xF739);
    character(window, 0x1F600); // outside the BMP
    // Five characters give three entries: the two private-use ones are dropped, 0x4E2D takes three
    // UTF-8 bytes and 0x1F600 takes four.
    EXPECT_EQ(heard.ime, (std::vector<std::string>{"insert:a", "insert:\xE4\xB8\xAD", "insert:\xF0\x9F\x98\x80"}));
}

TEST_F(GLViewImplFixture, ResizeUpdatesTheFrameAndKeepsTheDesign)
{
    GLViewImpl* view = open();
    ASSERT_NE(view, nullptr);
    listen();
    // Calling the callback tells the view about a size without changing the real window, so the
    // checks concern the view's own figures.
    auto resize = installedCallback(window, glfwSetWindowSizeCallback);

    // No resolution policy yet: nothing changes.
    resize(window, 1200, 800);
    EXPECT_EQ(view->getFrameSize().width, 960);
    EXPECT_TRUE(heard.customEvents.empty());

    view->setDesignResolutionSize(480, 320, ResolutionPolicy::SHOW_ALL);
    // A zero size leaves the last real frame in place, so the design never has to be fitted into
    // nothing.
    resize(window, 0, 0); // minimised
    EXPECT_EQ(view->getFrameSize().width, 960);

    resize(window, 1200, 800);
    EXPECT_EQ(view->getFrameSize().width, 1200);
    EXPECT_EQ(view->getFrameSize().height, 800);
    EXPECT_EQ(view->getDesignResolutionSize().width, 480);
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);
    // Both sides agree here: 1200 / 480 and 800 / 320 are each 2.5, so no border appears.
    EXPECT_FLOAT_EQ(view->getScaleX(), 2.5f);
    // The director works in design points, so its size stays at the design's while the frame
    // grows.
    EXPECT_EQ(Director::getInstance()->getWinSize().width, 480);
    // Three resizes were sent, but only the last was accepted, and only that one is announced.
    EXPECT_EQ(heard.customEvents, (std::vector<std::string>{"glview_window_resized"}));
}

TEST_F(GLViewImplFixture, IconifyReachesTheApplicationAndFocusSendsEvents)
{
    GLViewImpl* view = open();
    ASSERT_NE(view, nullptr);
    listen();
    RecordingApplication application(heard);
    auto iconify = installedCallback(window, glfwSetWindowIconifyCallback);
    iconify(window, GLFW_TRUE);
    iconify(window, GLFW_FALSE);
    EXPECT_EQ(heard.application, (std::vector<std::string>{"background", "foreground"}));

    // Focus changes go out as custom events through the dispatcher, whereas iconifying calls the
    // application directly, hence the two separate records.
    auto focus = installedCallback(window, glfwSetWindowFocusCallback);
    focus(window, GLFW_TRUE);
    focus(window, GLFW_FALSE);
    EXPECT_EQ(heard.customEvents, (std::vector<std::string>{"glview_window_focused", "glview_window_unfocused"}));
}

TEST_F(GLViewImplFixture, ZoomResizesTheWindowOnlyWhenItChanges)
{
    GLViewImpl* view = open();
    ASSERT_NE(view, nullptr);
    // Gives the window a size that matches no zoom, so a needless resize would show: setting the
    // unchanged zoom 1.0 must leave 500 by 400 alone.
    glfwSetWindowSize(window, 500, 400);
    view->setFrameZoomFactor(1.0f);
    EXPECT_EQ(windowSize(window), std::make_pair(500, 400));
    view->setFrameZoomFactor(1.5f);
    // The new size comes from the frame, 960 * 1.5 by 640 * 1.5, and not from the window's 500 by
    // 400.
    EXPECT_EQ(windowSize(window), std::make_pair(1440, 960));
    EXPECT_EQ(view->getFrameSize().width, 960);
}

TEST_F(GLViewImplFixture, ViewportAndScissorScaleByDesignAndZoom)
{
    GLViewImpl* view = open(Rect(0, 0, 960, 640), 1.5f);
    ASSERT_NE(view, nullptr);
    // Scale 4/3, viewport origin (160, 0).
    view->setDesignResolutionSize(480, 480, ResolutionPolicy::SHOW_ALL);

    // Points are scaled by design and zoom together, 4/3 * 1.5 = 2, and the viewport's origin by
    // the zoom alone: x is 30 * 2 + 160 * 1.5 = 300, y is 30 * 2 = 60, and the size is 120 by 180.
    view->setViewPortInPoints(30, 30, 60, 90);
    const veved2d::experimental::Viewport& viewport = veved2d::Camera::getDefaultViewport();
    EXPECT_FLOAT_EQ(viewport._left, 300);
    EXPECT_FLOAT_EQ(viewport._bottom, 60);
    EXPECT_FLOAT_EQ(viewport._width, 120);
    EXPECT_FLOAT_EQ(viewport._height, 180);

    // Takes the same numbers through the same conversion, but the result is read from GL itself.
    view->setScissorInPoints(30, 30, 60, 90);
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 300);
    EXPECT_EQ(box[1], 60);
    EXPECT_EQ(box[2], 120);
    EXPECT_EQ(box[3], 180);
    // Checks the way back: 300 / 1.5 = 200, less the origin 160 is 40, and 40 / (4/3) = 30.
    // Division leaves rounding, hence the tolerance.
    const Rect back = view->getScissorRect();
    EXPECT_NEAR(back.origin.x, 30, 1e-4);
    EXPECT_NEAR(back.origin.y, 30, 1e-4);
    EXPECT_NEAR(back.size.width, 60, 1e-4);
    EXPECT_NEAR(back.size.height, 90, 1e-4);

    // Points no GLint holds (a script's, or a far clipping node's): NaN as 0,
    // the rest at the int range's ends, never an undefined cast.
    const float nan = std::nanf("");
    view->setScissorInPoints(nan, 1e30f, INFINITY, 1e30f);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 0);
    // 2147483520 is 2^31 - 128, the largest float below 2^31; the next float up would no longer
    // fit an int.
    EXPECT_EQ(box[1], 2147483520);
    EXPECT_EQ(box[2], 2147483520);
    EXPECT_EQ(box[3], 2147483520);
    // The negative extremes go to the origin only: GL refuses a negative width or height and would
    // keep the previous box.
    view->setScissorInPoints(-1e30f, -INFINITY, 0, nan);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], -2147483520);
    EXPECT_EQ(box[1], -2147483520);
    EXPECT_EQ(box[2], 0);
    EXPECT_EQ(box[3], 0);
}

TEST_F(GLViewImplFixture, MissingCursorAndIconFilesAreSkipped)
{
    GLViewImpl* view = open();
    ASSERT_NE(view, nullptr);
    view->setCursor("no/such/cursor.png", Vec2(0.5f, 0.5f));
    // No name in the list can be loaded, so there is no image left to set as an icon.
    view->setIcon(std::vector<std::string>{"no/such/icon.png", "neither.png"});
    view->setDefaultCursor();
    view->setDefaultIcon();
    view->setCursorVisible(false);
    view->setCursorVisible(true);
    EXPECT_TRUE(view->isOpenGLReady());
}

// A script's hot spot no int holds: the cursor is made with the top left.
TEST_F(GLViewImplFixture, CursorHotSpotsNoIntHoldsTakeTheTopLeft)
{
    GLViewImpl* view = open();
    ASSERT_NE(view, nullptr);
    testsupport::TempDir dir;
    // A 4 by 4 image with four bytes per pixel, 64 bytes all set to 200. It has to be a real,
    // decodable file: a missing one would be skipped before the hot spot is looked at.
    const imagetest::Bytes png = imagetest::encodeRGBAPNG(4, 4, imagetest::Bytes(4 * 4 * 4, 200));
    const std::string file = dir.write("cursor.png", std::string(png.begin(), png.end()));
    const float nan = std::nanf("");
    // The spots put an unusable number in x, in y and in both, and end with an ordinary one.
    for (const Vec2& spot : {Vec2(nan, 0.5f), Vec2(0.5f, 1e30f), Vec2(-INFINITY, INFINITY), Vec2(0.5f, 0.5f)})
        view->setCursor(file, spot);
    view->setDefaultCursor();
    // GLFW offers no way to read a hot spot back, so the check is that every call returns and the
    // view still works.
    EXPECT_TRUE(view->isOpenGLReady());
}

TEST_F(GLViewImplFixture, MonitorQueriesAndWindowedModeWithoutFullScreen)
{
    GLViewImpl* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isFullscreen());
    ASSERT_GE(view->getMonitorCount(), 1);
    int screenW = 0;
    int screenH = 0;
    // GLFW's own answer for the primary monitor serves as the reference, so the test does not
    // depend on the size of the display it runs on.
    const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
    ASSERT_NE(mode, nullptr);
    screenW = mode->width;
    screenH = mode->height;
    EXPECT_EQ(view->getMonitorSize().width, screenW);
    EXPECT_EQ(view->getMonitorSize().height, screenH);

    // Monitors are numbered from 0, so -1 and the count itself lie just outside either end; both
    // requests must leave the view windowed.
    view->setFullscreen(-1);
    view->setFullscreen(view->getMonitorCount());
    EXPECT_FALSE(view->isFullscreen());
    view->setWindowed(800, 500);
    EXPECT_EQ(view->getFrameSize().width, 800);
    // Returning to windowed mode changes the frame and the real window together.
    EXPECT_EQ(windowSize(window), std::make_pair(800, 500));
}

// ---- end to end: real X input through xdotool ----

TEST_F(GLViewImplFixture, RealClickAndKeyArriveThroughPollEvents)
{
    GLViewImpl* view = open();
    ASSERT_NE(view, nullptr);
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    listen();
    // Let the window be mapped and focused.
    for (int i = 0; i < 50; ++i) {
        // Fifty rounds of 10 ms give the window about half a second, with events pumped throughout
        // so GLFW sees the mapping.
        view->pollEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // On this platform the call yields the X window id, which is passed to xdotool as a decimal
    // number.
    const std::string windowId = std::to_string(reinterpret_cast<uintptr_t>(view->getWin32Window()));

    // One command line focuses the window, moves the pointer, clicks and types, in that order. The
    // sync options make it wait for the focus and the move, so the click and the key do not
    // overtake them.
    ASSERT_TRUE(testsupport::runXdotool({"windowfocus", "--sync", windowId, "mousemove", "--window", windowId, "--sync", "120", "80", "click", "1", "key", "b"}))
        << "xdotool failed";
    // Injected input arrives some time after the command returns, so events are polled until a
    // press and release of both button and key and the text are there. The five-second limit turns
    // a lost event into a failed comparison, not a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline
           && (heard.touches.size() < 2 || heard.keys.size() < 2 || heard.ime.empty())) {
        view->pollEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    EXPECT_EQ(heard.touches, (std::vector<std::string>{"began 120,80", "ended 120,80"}));
    EXPECT_EQ(heard.keys, (std::vector<std::pair<KeyCode, bool>>{{KeyCode::KEY_B, true}, {KeyCode::KEY_B, false}}));
    // The letter reaches the receiver once, as text from the character callback; its key press
    // adds no control entry.
    EXPECT_EQ(heard.ime, (std::vector<std::string>{"insert:b"}));
}

// A view that ended keeps its window until the library ends: that window's
// events then reach no view, not the freed one.
TEST_F(GLViewImplFixture, AnEndedViewsWindowReachesNoView)
{
    GLViewImpl* view = open(Rect(0, 0, 320, 240));
    ASSERT_NE(view, nullptr);
    GLFWwindow* ended = nullptr;
    {
        // A pool of its own, so the second view's creation reference is dropped at the closing
        // brace. With the extra reference taken below and given up by end(), that is the last one,
        // and the view is freed there.
        veved2d::AutoreleasePool pool;
        GLViewImpl* second = GLViewImpl::createWithRect("second", Rect(0, 0, 32, 32));
        ASSERT_NE(second, nullptr);
        // The handle is taken before end(), after which the view no longer offers its window.
        ended = second->getWindow();
        second->retain(); // the reference end() gives up
        second->end();
    }
    ASSERT_NE(ended, nullptr);
    // The user pointer leads a window's callbacks to their view, so null means they find none. The
    // callbacks themselves stay installed and are run below to show that they cope with it.
    EXPECT_EQ(glfwGetWindowUserPointer(ended), nullptr);
    auto focus = installedCallback(ended, glfwSetWindowFocusCallback);
    focus(ended, GLFW_TRUE);
    focus(ended, GLFW_FALSE);
    // Creating the second view made its context current, so the first window's has to be restored
    // before going on.
    glfwMakeContextCurrent(window);
    glfwPollEvents();
    EXPECT_EQ(glfwGetWindowUserPointer(window), view);
}

// A second view, whether its window fails or opens, leaves the first one's
// window, context and input alone when it goes.
TEST_F(GLViewImplFixture, ASecondViewThatGoesLeavesTheFirstWorking)
{
    GLViewImpl* view = open(Rect(0, 0, 320, 240));
    ASSERT_NE(view, nullptr);
    listen();
    // A negative size cannot become a window, and creation answers with null instead of a
    // half-built view.
    EXPECT_EQ(GLViewImpl::createWithRect("refused", Rect(0, 0, -1, -1)), nullptr);
    {
        veved2d::AutoreleasePool pool;
        // This view is never ended: the pool's closing brace drops its only reference, so it goes
        // by destruction alone.
        ASSERT_NE(GLViewImpl::createWithRect("second", Rect(0, 0, 32, 32)), nullptr);
    }
    ASSERT_EQ(glfwGetWindowUserPointer(window), view);
    // The second view took over the current context, so the first one's is selected again before
    // drawing with it.
    glfwMakeContextCurrent(window);
    glClear(GL_COLOR_BUFFER_BIT);
    view->swapBuffers();
    glFinish();
    glfwPollEvents();
    // A clear, a swap and a finish without an error show that the first context still accepts
    // work.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    auto move = installedCallback(window, glfwSetCursorPosCallback);
    auto button = installedCallback(window, glfwSetMouseButtonCallback);
    move(window, 10, 20);
    button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    // One click makes two entries, a begin and an end, so the first view's input still arrives.
    EXPECT_EQ(heard.touches.size(), 2u);
}

} // namespace

#include "engine/scene2d/nodes/Layer.h"
#include "engine/scene2d/nodes/Scene.h"

namespace {

// A changed zoom scales what is drawn, not only the window: each quadrant's
// colour reaches its window corner, and a click at the window's centre lands
// at the design's centre.
TEST_F(GLViewImplFixture, ZoomedViewFillsTheWindowAndClicksFollow)
{
    // No design resolution: a resize reaches the viewport only through the
    // zoom itself.
    GLViewImpl* view = open(Rect(0, 0, 480, 320));
    ASSERT_NE(view, nullptr);
    Director* director = Director::getInstance();
    veved2d::Scene* scene = veved2d::Scene::create();
    const veved2d::Color4B colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    for (int i = 0; i < 4; ++i) {
        veved2d::LayerColor* quadrant = veved2d::LayerColor::create(colours[i], 240, 160);
        // i % 2 picks the column and i / 2 the row, counted from the bottom left: red, then green
        // to its right, blue above red and yellow above green.
        quadrant->setPosition(static_cast<float>(i % 2) * 240, static_cast<float>(i / 2) * 160);
        scene->addChild(quadrant);
    }
    director->runWithScene(scene);
    listen();

    // Goes up from 1.0 and then down past it, so the second zoom is applied to a window that has
    // already been enlarged.
    for (float zoom : {1.5f, 0.5f}) {
        SCOPED_TRACE(zoom);
        view->setFrameZoomFactor(zoom);
        // At zoom 1.5 the window is 720 by 480 and the far sample corner (715, 475); at 0.5 it is
        // 240 by 160 with (235, 155). The samples sit a few pixels inside, clear of the very edge.
        const int w = static_cast<int>(480 * zoom);
        const int h = static_cast<int>(320 * zoom);
        // Corners of the window from the bottom left, in quadrant order.
        const int corners[4][2] = {{4, 4}, {w - 5, 4}, {4, h - 5}, {w - 5, h - 5}};
        // New for each zoom, so colours seen at the previous size cannot pass for this one.
        std::vector<veved2d::Color4B> seen(4);
        // Pixels are read in the after-draw event because the back buffer's content is undefined
        // once the buffers are swapped.
        auto* reader = director->getEventDispatcher()->addCustomEventListener(
            Director::EVENT_AFTER_DRAW, [&](veved2d::EventCustom*) {
                for (int i = 0; i < 4; ++i) {
                    GLubyte p[4] = {0, 0, 0, 0};
                    glReadPixels(corners[i][0], corners[i][1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
                    seen[i] = veved2d::Color4B(p[0], p[1], p[2], p[3]);
                }
            });
        // The window takes its new size when the server has made it.
        bool filled = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!filled && std::chrono::steady_clock::now() < deadline) {
            director->mainLoop();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Worked out anew after each frame, so all four corners must be right in the same
            // frame. Alpha is not compared.
            filled = true;
            for (int i = 0; i < 4; ++i)
                filled = filled && seen[i].r == colours[i].r && seen[i].g == colours[i].g && seen[i].b == colours[i].b;
        }
        // The reader refers to this pass's corners and colours, so it must be gone before they
        // are.
        director->getEventDispatcher()->removeEventListener(reader);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(std::vector<int>({seen[i].r, seen[i].g, seen[i].b}),
                      std::vector<int>({colours[i].r, colours[i].g, colours[i].b}))
                << "corner " << i;

        // Drops the touches of the previous zoom, which would otherwise precede this click's.
        heard.touches.clear();
        auto move = installedCallback(window, glfwSetCursorPosCallback);
        auto button = installedCallback(window, glfwSetMouseButtonCallback);
        // The cursor is in window pixels: at zoom 1.5 the centre is (360, 240), and dividing by
        // 1.5 gives (240, 160). At 0.5 it is (120, 80), which gives the same design point.
        move(window, w / 2.0, h / 2.0);
        button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
        button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
        EXPECT_EQ(heard.touches, (std::vector<std::string>{"began 240,160", "ended 240,160"}));
    }
}

} // namespace

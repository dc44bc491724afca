/*
 * Checks the separate listener and event classes: when a listener counts as usable, which ID it is
 * filed under, what a clone carries over, and which callback an event ends up in. Most tests
 * register a listener with the fixture's dispatcher, send a hand-made event and compare the
 * strings that the callbacks left in calls. The last two tests need no dispatcher and follow how
 * touch and mouse events update their stored points.
 */
#include "engine/base/Controller.h"
#include "engine/base/events/EventAcceleration.h"
#include "engine/base/events/EventController.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventFocus.h"
#include "engine/base/events/EventKeyboard.h"
#include "engine/base/events/EventListenerAcceleration.h"
#include "engine/base/events/EventListenerController.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/base/events/EventListenerFocus.h"
#include "engine/base/events/EventListenerKeyboard.h"
#include "engine/base/events/EventListenerMouse.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/base/events/EventMouse.h"
#include "engine/ui/widget/Widget.h"

#include "engine/base/DispatcherTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace listenerstest {

using veved2d::Controller;
using veved2d::Event;
using veved2d::EventController;
using veved2d::EventKeyboard;
using veved2d::EventListener;
using veved2d::EventMouse;
using veved2d::Touch;
using veved2d::Vec2;

using ListenersTest = dispatchtest::DirectorFixture;

// One row of the table below. The listener is built through a function so that it is created only
// when its row is checked, and the name tells which row failed.
struct AvailabilityCase {
    const char* name;
    std::function<EventListener*()> make;
    bool available;
};

// Each kind has its own rule. Keyboard and all-at-once listeners need at least one callback,
// one-by-one listeners need began, focus and custom need their single one, while mouse,
// acceleration and controller pass without any.
TEST_F(ListenersTest, CheckAvailableNeedsTheMainCallback)
{
    // Takes any arguments, so the same lambda fits callbacks with different signatures.
    const auto noop = [](auto...) {};
    const AvailabilityCase cases[] = {
        {"keyboard without callbacks", [] { return veved2d::EventListenerKeyboard::create(); }, false},
        {"keyboard with a release callback",
         [&] {
             auto* l = veved2d::EventListenerKeyboard::create();
             l->onKeyReleased = noop;
             return l;
         },
         true},
        {"all at once without callbacks", [] { return veved2d::EventListenerTouchAllAtOnce::create(); }, false},
        {"all at once with a cancel callback",
         [&] {
             auto* l = veved2d::EventListenerTouchAllAtOnce::create();
             l->onTouchesCancelled = noop;
             return l;
         },
         true},
        {"one by one without began",
         [&] {
             // A moved callback alone is not enough, because a touch has to be claimed in began
             // before any move is delivered.
             auto* l = veved2d::EventListenerTouchOneByOne::create();
             l->onTouchMoved = noop;
             return l;
         },
         false},
        {"focus without callback", [] { return veved2d::EventListenerFocus::create(); }, false},
        {"custom without callback", [] { return veved2d::EventListenerCustom::create("x", nullptr); }, false},
        {"custom with callback", [] { return veved2d::EventListenerCustom::create("x", [](auto*) {}); }, true},
        {"mouse without callbacks", [] { return veved2d::EventListenerMouse::create(); }, true},
        {"acceleration without callback", [] { return veved2d::EventListenerAcceleration::create(nullptr); }, true},
        {"controller without callbacks", [] { return veved2d::EventListenerController::create(); }, true},
    };
    for (const AvailabilityCase& c : cases) {
        EventListener* listener = c.make();
        // Ends the test before a null listener would be used in the checks below.
        ASSERT_NE(nullptr, listener) << c.name;
        EXPECT_EQ(c.available, listener->checkAvailable()) << c.name;
        EXPECT_TRUE(listener->isEnabled()) << c.name;
        EXPECT_FALSE(listener->isRegistered()) << c.name;
    }
}

// The dispatcher files listeners under these strings, so they are spelled out here instead of
// being compared with the class constants. A custom listener uses its event name as the ID.
TEST_F(ListenersTest, ListenerIdsAndTypes)
{
    EXPECT_EQ("__cc_touch_one_by_one", veved2d::EventListenerTouchOneByOne::create()->getListenerID());
    EXPECT_EQ("__cc_touch_all_at_once", veved2d::EventListenerTouchAllAtOnce::create()->getListenerID());
    EXPECT_EQ("__cc_keyboard", veved2d::EventListenerKeyboard::create()->getListenerID());
    EXPECT_EQ("__cc_mouse", veved2d::EventListenerMouse::create()->getListenerID());
    EXPECT_EQ("__cc_acceleration", veved2d::EventListenerAcceleration::create(nullptr)->getListenerID());
    EXPECT_EQ("__cc_focus_event", veved2d::EventListenerFocus::create()->getListenerID());
    EXPECT_EQ("__cc_controller", veved2d::EventListenerController::create()->getListenerID());
    auto* custom = veved2d::EventListenerCustom::create("game_over", nullptr);
    EXPECT_EQ("game_over", custom->getListenerID());
    EXPECT_EQ(EventListener::Type::CUSTOM, custom->getType());
}

// A clone takes over the callbacks, the swallow flag and the touches claimed so far, but not the
// registration, so it has to be added on its own.
TEST_F(ListenersTest, ClonesCopyCallbacksAndTouchState)
{
    veved2d::Scene* scene = runScene();
    veved2d::Node* node = addNode(scene);
    auto* touches = veved2d::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [&](Touch*, Event*) {
        calls.push_back("began");
        return true;
    };
    touches->setSwallowTouches(true);
    dispatcher->addEventListenerWithSceneGraphPriority(touches, node);
    Touch touch;
    // Gives the original a claimed touch, so there is some state for the clone to copy.
    sendTouches(veved2d::EventTouch::EventCode::BEGAN, {&touch});

    auto* copy = touches->clone();
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(std::vector<Touch*>{&touch}, copy->getClaimedTouches());
    EXPECT_TRUE(copy->isSwallowTouches());
    EXPECT_FALSE(copy->isRegistered());
    // Called directly, without the dispatcher, and it adds the second "began" to the list.
    EXPECT_TRUE(copy->onTouchBegan(&touch, nullptr));

    auto* custom = veved2d::EventListenerCustom::create("x", [&](veved2d::EventCustom*) { calls.push_back("x"); });
    EventListener* customCopy = custom->clone();
    EXPECT_EQ("x", customCopy->getListenerID());
    // Only the copy is registered, so the "x" in the list proves that the callback was copied
    // along with the ID.
    dispatcher->addEventListenerWithFixedPriority(customCopy, 1);
    dispatcher->dispatchCustomEvent("x");

    EXPECT_EQ((std::vector<std::string>{"began", "began", "x"}), calls);
    // Controller listeners do not support cloning and return null, so callers must check the
    // result.
    EXPECT_EQ(nullptr, veved2d::EventListenerController::create()->clone());
}

// Events without a matching callback pass silently: the key press here, and the mouse events of
// kind none and down.
TEST_F(ListenersTest, KeyboardAndMouseWrappersCallTheMatchingCallback)
{
    auto* keys = veved2d::EventListenerKeyboard::create();
    keys->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) {
        calls.push_back("released " + std::to_string(static_cast<int>(code)));
    };
    dispatcher->addEventListenerWithFixedPriority(keys, 1);
    EventKeyboard pressed(EventKeyboard::KeyCode::KEY_ENTER, true);
    EventKeyboard released(EventKeyboard::KeyCode::KEY_ENTER, false);
    dispatcher->dispatchEvent(&pressed);
    dispatcher->dispatchEvent(&released);

    auto* mouse = veved2d::EventListenerMouse::create();
    mouse->onMouseUp = [&](EventMouse*) { calls.push_back("up"); };
    mouse->onMouseScroll = [&](EventMouse* event) { calls.push_back("scroll " + std::to_string(event->getScrollY())); };
    dispatcher->addEventListenerWithFixedPriority(mouse, 1);
    for (auto kind : {EventMouse::MouseEventType::MOUSE_NONE, EventMouse::MouseEventType::MOUSE_DOWN,
                      EventMouse::MouseEventType::MOUSE_UP, EventMouse::MouseEventType::MOUSE_SCROLL}) {
        EventMouse event(kind);
        // Set on all four kinds, but only the scroll callback reads it. std::to_string prints the
        // 2 with six decimals, hence "scroll 2.000000".
        event.setScrollData(0.f, 2.f);
        dispatcher->dispatchEvent(&event);
    }

    EXPECT_EQ((std::vector<std::string>{"released 164", "up", "scroll 2.000000"}), calls);
}

// Follows controller events into connect, key and axis callbacks. The disconnect has no callback
// set and leaves no entry.
TEST_F(ListenersTest, ControllerWrapperButtonRules)
{
    auto* listener = veved2d::EventListenerController::create();
    listener->onConnected = [&](Controller*, Event*) { calls.push_back("connected"); };
    listener->onKeyDown = [&](Controller*, int key, Event*) { calls.push_back("down " + std::to_string(key)); };
    listener->onKeyUp = [&](Controller*, int key, Event*) { calls.push_back("up " + std::to_string(key)); };
    listener->onAxisEvent = [&](Controller*, int key, Event*) { calls.push_back("axis " + std::to_string(key)); };
    dispatcher->addEventListenerWithFixedPriority(listener, 1);

    Controller controller;
    // The event carries the controller and the key but not whether it is pressed, so the
    // controller's key status has to be updated before the event is sent.
    auto button = [&](int key, bool pressed) {
        controller.updateKeyStatus(key, pressed, pressed ? 1.f : 0.f, false);
        EventController event(EventController::ControllerEventType::BUTTON_STATUS_CHANGED, &controller, key);
        dispatcher->dispatchEvent(&event);
    };

    // Connection events take a bool where button and axis events take a key code.
    EventController connected(EventController::ControllerEventType::CONNECTION, &controller, true);
    EventController disconnected(EventController::ControllerEventType::CONNECTION, &controller, false);
    dispatcher->dispatchEvent(&connected);
    dispatcher->dispatchEvent(&disconnected);
    button(3, true);
    button(3, true); // held: a repeat, and no repeat callback
    button(3, false);
    EventController axis(EventController::ControllerEventType::AXIS_STATUS_CHANGED, &controller, 9);
    dispatcher->dispatchEvent(&axis);

    EXPECT_EQ((std::vector<std::string>{"connected", "down 3", "up 3", "axis 9"}), calls);
    // The value that does not belong to an event's kind still has a fixed default: key code 0 for
    // a connection event, connected for an axis event.
    EXPECT_EQ(0, disconnected.getKeyCode());
    EXPECT_TRUE(axis.isConnected());
}

TEST_F(ListenersTest, FocusAndAccelerationPassTheirEventData)
{
    // Real widgets: the event holds the two it carries.
    veved2d::ui::Widget* lose = veved2d::ui::Widget::create();
    veved2d::ui::Widget* get = veved2d::ui::Widget::create();
    auto* focus = veved2d::EventListenerFocus::create();
    veved2d::ui::Widget* seenLose = nullptr;
    veved2d::ui::Widget* seenGet = nullptr;
    // Stores both widgets separately, so that swapping the one losing focus with the one gaining
    // it would be noticed.
    focus->onFocusChanged = [&](veved2d::ui::Widget* a, veved2d::ui::Widget* b) {
        seenLose = a;
        seenGet = b;
    };
    dispatcher->addEventListenerWithFixedPriority(focus, 1);
    veved2d::EventFocus event(lose, get);
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(lose, seenLose);
    EXPECT_EQ(get, seenGet);

    // A cleared callback after registration is simply not called.
    focus->onFocusChanged = nullptr;
    dispatcher->dispatchEvent(&event);

    double seenX = 0;
    auto* acceleration = veved2d::EventListenerAcceleration::create(
        [&](veved2d::Acceleration* sample, Event*) { seenX = sample->x; });
    dispatcher->addEventListenerWithFixedPriority(acceleration, 1);
    veved2d::Acceleration sample;
    sample.x = 0.5;
    veved2d::EventAcceleration accelerationEvent(sample);
    dispatcher->dispatchEvent(&accelerationEvent);
    EXPECT_EQ(0.5, seenX);

    // Registered without a callback: the event passes without a call.
    dispatcher->removeEventListener(acceleration);
    dispatcher->addEventListenerWithFixedPriority(veved2d::EventListenerAcceleration::create(nullptr), 1);
    dispatcher->dispatchEvent(&accelerationEvent);
}

// The first call sets start, previous and current to the same point, so the delta is zero. Later
// calls keep the start and move the old current point into previous: after (10, 20) and (15, 25),
// previous is (10, 20).
TEST(TouchRecordTest, SetTouchInfoTracksPointsAndForces)
{
    Touch touch;
    touch.setTouchInfo(3, 10.f, 20.f, 0.5f, 1.f);
    EXPECT_EQ(3, touch.getID());
    EXPECT_EQ(Vec2(10.f, 20.f), touch.getStartLocationInView());
    EXPECT_EQ(Vec2(10.f, 20.f), touch.getPreviousLocationInView());
    EXPECT_EQ(Vec2(10.f, 20.f), touch.getLocationInView());
    EXPECT_EQ(Vec2::ZERO, touch.getDelta());
    EXPECT_FLOAT_EQ(0.5f, touch.getCurrentForce());

    // Leaving out the forces resets them to 0 instead of keeping the 0.5 and 1 from the call
    // before.
    touch.setTouchInfo(3, 15.f, 25.f);
    EXPECT_EQ(Vec2(10.f, 20.f), touch.getStartLocationInView());
    EXPECT_EQ(Vec2(10.f, 20.f), touch.getPreviousLocationInView());
    EXPECT_EQ(Vec2(15.f, 25.f), touch.getLocationInView());
    EXPECT_FLOAT_EQ(0.f, touch.getCurrentForce());
    EXPECT_FLOAT_EQ(0.f, touch.getMaxForce());
}

// Unlike a touch, the first cursor position sets only start and current, and previous stays at
// zero. From the second call on, previous holds the point before it, here (4, 6).
TEST(TouchRecordTest, MouseCursorKeepsThePreviousPointOnTheFirstMove)
{
    EventMouse event(EventMouse::MouseEventType::MOUSE_MOVE);
    // -1 stands for no button, the state before any has been set.
    EXPECT_EQ(-1, event.getMouseButton());
    EXPECT_EQ(Vec2::ZERO, event.getLocationInView());

    event.setCursorPosition(4.f, 6.f);
    EXPECT_EQ(Vec2(4.f, 6.f), event.getStartLocationInView());
    EXPECT_EQ(Vec2(4.f, 6.f), event.getLocationInView());
    EXPECT_EQ(Vec2::ZERO, event.getPreviousLocationInView());
    event.setCursorPosition(5.f, 7.f);
    EXPECT_EQ(Vec2(4.f, 6.f), event.getPreviousLocationInView());
    EXPECT_FLOAT_EQ(5.f, event.getCursorX());
}

} // namespace listenerstest

/*
 * Registers listeners with the event dispatcher, sends events and checks exactly which callbacks
 * ran and in what order. Callbacks append short strings to the shared calls list, which a test
 * compares as a whole, so an extra, missing or misplaced call fails it. Many tests change the
 * registrations from inside a running callback and look at the outcome in a later dispatch.
 * Objects made with create() are held by the pool, so tests that clear the pool first retain
 * whatever they still want to inspect. Touch and mouse tests also depend on the running scene, the
 * camera masks and the node order.
 */
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventKeyboard.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/base/events/EventListenerFocus.h"
#include "engine/base/events/EventListenerKeyboard.h"
#include "engine/base/events/EventListenerMouse.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/base/events/EventMouse.h"
#include "engine/scene2d/nodes/Camera.h"

#include "engine/base/DispatcherTestSupport.h"
#include "engine/base/RefTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dispatchtest {

using veved2d::Camera;
using veved2d::EventCustom;
using veved2d::EventListener;
using veved2d::EventListenerCustom;
using veved2d::EventListenerTouchAllAtOnce;
using veved2d::EventListenerTouchOneByOne;
using veved2d::EventTouch;
using veved2d::Node;
using veved2d::Touch;

// Adds helpers that build listeners which write their own name into calls. A test that dispatches
// more than once clears calls in between when it wants to judge the last dispatch alone.
class EventDispatcherTest : public DirectorFixture {
protected:
    // Creates the listener without registering it, for tests that register it late, expect a
    // refusal or pass it to another helper. The name is captured by value because the callback
    // runs long after this call has returned.
    EventListenerCustom* custom(const std::string& eventName, const std::string& name)
    {
        return EventListenerCustom::create(eventName, [this, name](EventCustom*) { calls.push_back(name); });
    }

    // Priority must not be 0, which the dispatcher refuses. Lower numbers run first, and negative
    // ones run ahead of the scene graph listeners.
    EventListenerCustom* fixed(const std::string& name, int priority, const std::string& eventName = "e")
    {
        EventListenerCustom* listener = custom(eventName, name);
        dispatcher->addEventListenerWithFixedPriority(listener, priority);
        return listener;
    }

    // The listener's place in the order comes from where the node is drawn, not from a number. It
    // starts paused if the node is not in a running scene.
    EventListenerCustom* onNode(const std::string& name, Node* node, const std::string& eventName = "e")
    {
        EventListenerCustom* listener = custom(eventName, name);
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }

    // A one-by-one listener recording "<name> <phase>"; claims when asked to.
    EventListenerTouchOneByOne* touchListener(const std::string& name, bool claim, bool swallow)
    {
        // The result of the began callback decides what follows: a listener that returns true gets
        // the later moved and ended calls for that touch, one that returns false does not.
        // Swallowing matters only together with a claim, since it keeps a claimed touch from the
        // listeners after it.
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this, name, claim](Touch*, veved2d::Event*) {
            calls.push_back(name + " began");
            return claim;
        };
        listener->onTouchMoved = [this, name](Touch*, veved2d::Event*) { calls.push_back(name + " moved"); };
        listener->onTouchEnded = [this, name](Touch*, veved2d::Event*) { calls.push_back(name + " ended"); };
        listener->setSwallowTouches(swallow);
        return listener;
    }

    void dispatch(const std::string& eventName = "e") { dispatcher->dispatchCustomEvent(eventName); }
};

// Registration is deliberately shuffled, so the expected order can come only from the sorting.
// Negative priorities run first, -5 before -1, then the node listeners from the topmost node down,
// then the positive ones. Ties keep registration order: "top" before "top again" and "+3" before
// "+3 again".
TEST_F(EventDispatcherTest, NegativeFixedThenSceneGraphTopDownThenPositiveFixed)
{
    veved2d::Scene* scene = runScene();
    Node* below = addNode(scene);
    Node* top = addNode(scene);
    fixed("+3", 3);
    onNode("below", below);
    fixed("-1", -1);
    onNode("top", top);
    onNode("top again", top);
    fixed("-5", -5);
    fixed("+3 again", 3);

    dispatch();
    EXPECT_EQ((std::vector<std::string>{"-5", "-1", "top", "top again", "below", "+3", "+3 again"}), calls);
}

// Listeners run in the reverse of drawing order, so what is drawn last hears the event first.
TEST_F(EventDispatcherTest, SceneGraphOrderFollowsGlobalZAndDrawingOrder)
{
    veved2d::Scene* scene = runScene();
    Node* raised = addNode(scene);
    // This node is added first and would otherwise be drawn below the others. Global z 5 lifts it
    // above them, so its listener runs first.
    raised->setGlobalZOrder(5);
    Node* parent = addNode(scene);
    // A negative local z draws the child before its parent and a positive one after it. Reversed
    // for events, that gives "after", "parent", "before".
    Node* before = addNode(parent, -1);
    Node* after = addNode(parent, 1);
    onNode("raised", raised);
    onNode("parent", parent);
    onNode("before", before);
    onNode("after", after);

    dispatch();
    EXPECT_EQ((std::vector<std::string>{"raised", "after", "parent", "before"}), calls);

    // A z order change re-sorts at the next dispatch.
    calls.clear();
    // Going from -1 to 2 passes the sibling at 1, so "before" is now drawn last of the three and
    // moves from the end of the list to second place, behind "raised".
    before->setLocalZOrder(2);
    dispatch();
    EXPECT_EQ((std::vector<std::string>{"raised", "before", "after", "parent"}), calls);
}

// Changes made by a running callback differ in timing: an added listener waits for the next
// dispatch, while a removed one is not called any more even in the current dispatch.
TEST_F(EventDispatcherTest, AddAndRemoveDuringDispatchAreDeferred)
{
    // Both are captured by reference because they get their values only after the callback has
    // been written: victim below, late during the first dispatch.
    EventListenerCustom* late = nullptr;
    EventListenerCustom* victim = nullptr;
    auto* first = EventListenerCustom::create("e", [&](EventCustom*) {
        calls.push_back("first");
        // A null late marks the first run, so the second dispatch does not register another
        // listener or remove victim again.
        if (!late) {
            late = custom("e", "late");
            // Priority 2 lies after the running listener at 1. If the addition took effect at
            // once, "late" would already show up in the first dispatch.
            dispatcher->addEventListenerWithFixedPriority(late, 2);
            dispatcher->removeEventListener(victim);
        }
    });
    dispatcher->addEventListenerWithFixedPriority(first, 1);
    // Priority 3 puts victim after first, so it is still waiting for its turn when it is removed.
    victim = fixed("victim", 3);

    dispatch();
    EXPECT_EQ(std::vector<std::string>{"first"}, calls);
    EXPECT_FALSE(victim->isRegistered());

    calls.clear();
    dispatch();
    EXPECT_EQ((std::vector<std::string>{"first", "late"}), calls);
}

// Removing a listener and adding it again within one callback must leave one registration, under
// the new kind and priority, with no leftover of the old one.
TEST_F(EventDispatcherTest, ListenerRemovedAndAddedAgainDuringDispatchIsKeptOnce)
{
    veved2d::Scene* scene = runScene();
    Node* node = addNode(scene);
    // Four paths are covered: back to the same priority, from node to fixed, from fixed to node,
    // and back in followed by a second removal.
    EventListenerCustom* sameKind = fixed("same kind", 5);
    EventListenerCustom* toFixed = onNode("to fixed", node);
    EventListenerCustom* toNode = fixed("to node", 6);
    EventListenerCustom* removedTwice = fixed("removed twice", 7);
    bool done = false;
    auto* trigger = EventListenerCustom::create("trigger", [&](EventCustom*) {
        if (done)
            return;
        done = true;
        // All four are removed before any of them returns, so the removals and the additions are
        // pending at the same time.
        for (EventListener* l : {static_cast<EventListener*>(sameKind), static_cast<EventListener*>(toFixed),
                                 static_cast<EventListener*>(toNode), static_cast<EventListener*>(removedTwice)})
            dispatcher->removeEventListener(l);
        dispatcher->addEventListenerWithFixedPriority(sameKind, 5);
        dispatcher->addEventListenerWithFixedPriority(toFixed, 8);
        dispatcher->addEventListenerWithSceneGraphPriority(toNode, node);
        // Added and removed again before the dispatch ends, so the last request wins and the
        // listener must end up unregistered.
        dispatcher->addEventListenerWithFixedPriority(removedTwice, 7);
        dispatcher->removeEventListener(removedTwice);
    });
    dispatcher->addEventListenerWithFixedPriority(trigger, 2);

    dispatch("trigger");
    calls.clear();
    dispatch();
    // "to node" now belongs to the scene graph and so runs before the positive priorities, where 5
    // comes before 8. A second entry for any of them would appear as a repeated name.
    EXPECT_EQ((std::vector<std::string>{"to node", "same kind", "to fixed"}), calls);
    EXPECT_FALSE(removedTwice->isRegistered());
    EXPECT_EQ(1u, removedTwice->getReferenceCount()); // the pool's
}

// Repeats the remove and add again case for the bulk removals, which drop listeners by event name
// or by type instead of one by one.
TEST_F(EventDispatcherTest, ListenersRemovedByIdOrTypeAndAddedAgainDuringDispatchRunOncePerEvent)
{
    // By id: the first listener drops every "e" listener and registers
    // both again, once.
    EventListenerCustom* first = nullptr;
    EventListenerCustom* second = custom("e", "second");
    // Limits the removal to the first run. The later rounds then dispatch with unchanged
    // registrations, so repeated names could only come from duplicates.
    bool again = true;
    first = EventListenerCustom::create("e", [&](EventCustom*) {
        calls.push_back("first");
        if (!again)
            return;
        again = false;
        // Drops the listener whose callback is running as well as second, which has not had its
        // turn yet.
        dispatcher->removeCustomEventListeners("e");
        dispatcher->addEventListenerWithFixedPriority(first, 1);
        dispatcher->addEventListenerWithFixedPriority(second, 2);
    });
    dispatcher->addEventListenerWithFixedPriority(first, 1);
    dispatcher->addEventListenerWithFixedPriority(second, 2);

    // By type, from a keyboard dispatch.
    auto* keys = veved2d::EventListenerKeyboard::create();
    bool keysAgain = true;
    keys->onKeyPressed = [&](veved2d::EventKeyboard::KeyCode, veved2d::Event*) {
        calls.push_back("keys");
        if (!keysAgain)
            return;
        keysAgain = false;
        dispatcher->removeEventListenersForType(EventListener::Type::KEYBOARD);
        dispatcher->addEventListenerWithFixedPriority(keys, 1);
    };
    dispatcher->addEventListenerWithFixedPriority(keys, 1);
    veved2d::EventKeyboard key(veved2d::EventKeyboard::KeyCode::KEY_A, true);

    // These two dispatches trigger the removals and additions. Their calls are not checked, since
    // the loop clears the list first.
    dispatch();
    dispatcher->dispatchEvent(&key);
    // Two rounds show that the result is stable and not just right for the first dispatch after
    // the change.
    for (int round = 0; round < 2; ++round) {
        calls.clear();
        dispatch();
        dispatcher->dispatchEvent(&key);
        EXPECT_EQ((std::vector<std::string>{"first", "second", "keys"}), calls);
    }
    // The pool's reference and the dispatcher's one.
    for (EventListener* l : {static_cast<EventListener*>(first), static_cast<EventListener*>(second),
                             static_cast<EventListener*>(keys)})
        EXPECT_EQ(2u, l->getReferenceCount());
}

// The node dies between the request to add its listener and the moment that request would take
// effect. The listener must be dropped along with the node and not be left pointing at it.
TEST_F(EventDispatcherTest, NodeDestroyedWhileItsListenerWaitsToBeAdded)
{
    veved2d::Scene* scene = runScene();
    EventListenerCustom* pending = custom("e", "pending");
    // Keeps the listener alive through the pool.clear() below so that its state can be read
    // afterwards.
    pending->retain();
    auto* trigger = EventListenerCustom::create("trigger", [&](EventCustom*) {
        // The node is owned by the pool and, once added, by the scene. Removing it from the scene
        // and clearing the pool drops both references, so it is destroyed while the trigger
        // dispatch is still going on.
        Node* node = Node::create();
        scene->addChild(node);
        dispatcher->addEventListenerWithSceneGraphPriority(pending, node);
        scene->removeChild(node);
        pool.clear();
    });
    // The pool is cleared from within this listener's own callback, so the test holds a reference
    // of its own until the end.
    trigger->retain();
    dispatcher->addEventListenerWithFixedPriority(trigger, 1);

    dispatch("trigger");
    dispatch();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(pending->isRegistered());
    EXPECT_EQ(nullptr, pending->getAssociatedNode());
    // Only the reference taken by the test is left, so the abandoned registration holds none.
    EXPECT_EQ(1u, pending->getReferenceCount());
    pending->release();
    trigger->release();
}

// Clears a list with negative, node and positive sections from inside a dispatch and fills it
// again at once. The old entries must not influence where the new ones are placed.
TEST_F(EventDispatcherTest, PurgeKeepsPositivePrioritiesAfterSceneGraph)
{
    veved2d::Scene* scene = runScene();
    Node* node = addNode(scene);
    // Two negative listeners and one on a node give the old list a different layout from the new
    // one, which has no negative entries.
    fixed("-2", -2);
    fixed("-1", -1);
    onNode("old", node);
    auto* trigger = EventListenerCustom::create("trigger", [&](EventCustom*) {
        dispatcher->removeCustomEventListeners("e");
        // Added ahead of the node listener on purpose, so that "node" before "+5" cannot be the
        // result of registration order.
        fixed("+5", 5);
        onNode("node", node);
    });
    dispatcher->addEventListenerWithFixedPriority(trigger, 1);

    dispatch("trigger");
    // Runs once without a check so that any pending changes have settled, then the list is cleared
    // and the next dispatch is judged.
    dispatch();
    calls.clear();
    dispatch();
    EXPECT_EQ((std::vector<std::string>{"node", "+5"}), calls);
}

// Four misuses leave the registrations as they were and report themselves in the log: registering
// twice, priority 0, a null node, and changing a priority to 0.
TEST_F(EventDispatcherTest, RefusedRegistrationsLogOneLine)
{
    veved2d::Scene* scene = runScene();
    Node* node = addNode(scene);
    EventListenerCustom* listener = fixed("a", 1);

    // The listener is already registered with priority 1. The second request must not change that,
    // as the priority check further down confirms.
    const std::string twice = reftest::capturedLog([&] { dispatcher->addEventListenerWithFixedPriority(listener, 2); });
    auto* other = custom("e", "b");
    const std::string zero = reftest::capturedLog([&] { dispatcher->addEventListenerWithFixedPriority(other, 0); });
    const std::string noNode =
        reftest::capturedLog([&] { dispatcher->addEventListenerWithSceneGraphPriority(other, nullptr); });
    const std::string zeroPriority = reftest::capturedLog([&] { dispatcher->setPriority(listener, 0); });
    for (const std::string& text : {twice, zero, noNode, zeroPriority}) {
        EXPECT_NE(std::string::npos, text.find("EventDispatcher::")) << text;
        // Counting line breaks verifies that each refusal writes one complete line.
        EXPECT_EQ(1, std::count(text.begin(), text.end(), '\n')) << text;
    }
    EXPECT_FALSE(other->isRegistered());
    EXPECT_EQ(1, listener->getFixedPriority());

    // Listeners that fail checkAvailable are refused without a word.
    auto* empty = EventListenerCustom::create("e", nullptr);
    EXPECT_EQ("", reftest::capturedLog([&] { dispatcher->addEventListenerWithSceneGraphPriority(empty, node); }));
    EXPECT_FALSE(empty->isRegistered());

    dispatch();
    // Neither of the refused listeners for the same event got into the list.
    EXPECT_EQ(std::vector<std::string>{"a"}, calls);
}

// A priority can be changed after registration, but only for listeners that were registered with
// one.
TEST_F(EventDispatcherTest, SetPriorityReordersOnlyFixedListeners)
{
    veved2d::Scene* scene = runScene();
    Node* node = addNode(scene);
    EventListenerCustom* a = fixed("a", 1);
    fixed("b", 2);
    EventListenerCustom* graph = onNode("graph", node);
    // Moves "a" from 1 to 3, past "b" at 2, so the order becomes "b", "a".
    dispatcher->setPriority(a, 3);
    // A node listener ignores this call. Its priority stays 0, and "graph" still runs first
    // because the scene graph comes before positive priorities.
    dispatcher->setPriority(graph, -7);
    EXPECT_EQ(0, graph->getFixedPriority());

    dispatch();
    EXPECT_EQ((std::vector<std::string>{"graph", "b", "a"}), calls);
}

// Goes through the bulk removals by type, by node and for everything, checking each time both what
// goes and what stays.
TEST_F(EventDispatcherTest, RemovalByTypeAllAndTarget)
{
    veved2d::Scene* scene = runScene();
    Node* parent = addNode(scene);
    Node* child = addNode(parent);
    auto* keys = veved2d::EventListenerKeyboard::create();
    // An empty callback is enough. Without any, the listener would fail checkAvailable and not be
    // registered, and the later checks would prove nothing.
    keys->onKeyPressed = [](veved2d::EventKeyboard::KeyCode, veved2d::Event*) {};
    dispatcher->addEventListenerWithFixedPriority(keys, 1);
    auto* focus = veved2d::EventListenerFocus::create();
    focus->onFocusChanged = [](veved2d::ui::Widget*, veved2d::ui::Widget*) {};
    dispatcher->addEventListenerWithFixedPriority(focus, 1);
    fixed("custom", 1);

    // None of these four types removes anything: the focus listener and the custom one for "e" are
    // both still there afterwards. KEYBOARD, below, does remove its listeners.
    for (EventListener::Type type : {EventListener::Type::FOCUS, EventListener::Type::GAME_CONTROLLER,
                                     EventListener::Type::CUSTOM, EventListener::Type::UNKNOWN})
        dispatcher->removeEventListenersForType(type);
    EXPECT_TRUE(focus->isRegistered());
    EXPECT_TRUE(dispatcher->hasEventListener("e"));
    dispatcher->removeEventListenersForType(EventListener::Type::KEYBOARD);
    EXPECT_FALSE(keys->isRegistered());
    EXPECT_FALSE(dispatcher->hasEventListener(veved2d::EventListenerKeyboard::LISTENER_ID));

    EventListenerCustom* onParent = onNode("parent", parent);
    EventListenerCustom* onChild = onNode("child", child);
    // Without the second argument only the node's own listeners go, so the child keeps its
    // listener.
    dispatcher->removeEventListenersForTarget(parent);
    EXPECT_FALSE(onParent->isRegistered());
    EXPECT_TRUE(onChild->isRegistered());
    // With true the removal goes down to the children. It reaches the child even though the parent
    // has no listeners left itself.
    dispatcher->removeEventListenersForTarget(parent, true);
    EXPECT_FALSE(onChild->isRegistered());

    // Listeners for these three event names survive removeAllEventListeners, while those for focus
    // and "e" are dropped.
    EventListenerCustom* foreground = fixed("fg", 1, "event_come_to_foreground");
    fixed("bg", 1, "event_come_to_background");
    fixed("recreated", 1, "event_renderer_recreated");
    dispatcher->removeAllEventListeners();
    EXPECT_TRUE(foreground->isRegistered());
    EXPECT_FALSE(focus->isRegistered());
    EXPECT_FALSE(dispatcher->hasEventListener("e"));
    for (const char* id : {"event_come_to_foreground", "event_come_to_background", "event_renderer_recreated"})
        EXPECT_TRUE(dispatcher->hasEventListener(id)) << id;
}

// A node listener follows its node: paused while the node is outside a running scene, resumed on
// entering, paused again on leaving and unregistered when the node is destroyed.
TEST_F(EventDispatcherTest, NodeLifecyclePausesAndRemovesItsListeners)
{
    veved2d::Scene* scene = runScene();
    Node* node = Node::create();
    // Lets the node outlive removeFromParent, so that being paused and being removed can be
    // checked separately.
    node->retain();
    EventListenerCustom* listener = onNode("node", node);
    // Registering on a node that is not running is accepted, but the listener receives nothing
    // until the node enters the scene.
    EXPECT_TRUE(listener->isPaused());
    dispatch();
    EXPECT_TRUE(calls.empty());

    scene->addChild(node);
    EXPECT_FALSE(listener->isPaused());
    dispatch();
    EXPECT_EQ(std::vector<std::string>{"node"}, calls);

    node->removeFromParent();
    EXPECT_TRUE(listener->isPaused());

    // Drops the test's and the pool's references to the node, which destroys it, while this retain
    // keeps the listener readable afterwards.
    listener->retain();
    node->release();
    pool.clear();
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_EQ(nullptr, listener->getAssociatedNode());
    EXPECT_EQ(1u, listener->getReferenceCount());
    listener->release();
}

// Events sent while the dispatcher is disabled are lost, not queued: after enabling it again and
// dispatching once, "a" appears once and not twice.
TEST_F(EventDispatcherTest, DisabledDispatcherIgnoresEvents)
{
    fixed("a", 1);
    dispatcher->setEnabled(false);
    dispatch();
    EXPECT_TRUE(calls.empty());
    dispatcher->setEnabled(true);
    dispatch();
    EXPECT_EQ(std::vector<std::string>{"a"}, calls);
}

// Stopping keeps the event from the listeners that come later in the order.
TEST_F(EventDispatcherTest, StoppedEventReachesOnlyTheFirstListener)
{
    auto* stopper = EventListenerCustom::create("e", [&](EventCustom* event) {
        calls.push_back("stopper");
        event->stopPropagation();
    });
    dispatcher->addEventListenerWithFixedPriority(stopper, 1);
    fixed("later", 2);

    EventCustom event("e");
    dispatcher->dispatchEvent(&event);
    // The same event object is sent again although it is already stopped. The first listener is
    // still called, because the stop takes effect after a callback and not before the first one.
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ((std::vector<std::string>{"stopper", "stopper"}), calls);
    EXPECT_TRUE(event.isStopped());
}

// Listeners are looked up by ID, so a custom event named after a built-in ID finds the keyboard,
// touch or mouse listeners. Their callbacks must not run, since the event is not of the class they
// expect.
TEST_F(EventDispatcherTest, CustomEventsUnderOtherFamiliesNamesReachNoCallback)
{
    auto* keys = veved2d::EventListenerKeyboard::create();
    keys->onKeyReleased = [&](veved2d::EventKeyboard::KeyCode, veved2d::Event*) { calls.push_back("key"); };
    dispatcher->addEventListenerWithFixedPriority(keys, 1);
    auto* touches = touchListener("touch", true, false);
    dispatcher->addEventListenerWithFixedPriority(touches, 1);
    auto* mouse = veved2d::EventListenerMouse::create();
    mouse->onMouseDown = [&](veved2d::EventMouse*) { calls.push_back("mouse"); };
    dispatcher->addEventListenerWithFixedPriority(mouse, 1);

    for (const std::string& id : {veved2d::EventListenerKeyboard::LISTENER_ID,
                                  EventListenerTouchOneByOne::LISTENER_ID, veved2d::EventListenerMouse::LISTENER_ID})
        dispatcher->dispatchCustomEvent(id);
    EXPECT_TRUE(calls.empty());
}

// One-by-one listeners see a touch first, and the all-at-once listener receives only what they
// have not swallowed, even when it is registered with a fixed priority.
TEST_F(EventDispatcherTest, OneByOneClaimSwallowAndAllAtOnce)
{
    veved2d::Scene* scene = runScene();
    Node* bottom = addNode(scene);
    Node* top = addNode(scene);
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener("swallower", true, true), top);
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener("refuser", false, false), bottom);
    auto* all = EventListenerTouchAllAtOnce::create();
    std::vector<std::vector<Touch*>> seenByAll;
    all->onTouchesBegan = [&](const std::vector<Touch*>& touches, veved2d::Event*) { seenByAll.push_back(touches); };
    // Sharing one callback adds an entry to seenByAll for began and for moved alike.
    all->onTouchesMoved = all->onTouchesBegan;
    dispatcher->addEventListenerWithFixedPriority(all, 1);

    // The swallower claims every touch that reaches it: all of them.
    Touch first;
    Touch second;
    sendTouches(EventTouch::EventCode::BEGAN, {&first, &second});
    // One call per touch, and none for "refuser" on the lower node, because both touches are
    // swallowed above it.
    EXPECT_EQ((std::vector<std::string>{"swallower began", "swallower began"}), calls);
    EXPECT_TRUE(seenByAll.empty());

    calls.clear();
    // No new claim is needed: the moves go to the listener that claimed the touches on began, and
    // they stay hidden from the others.
    sendTouches(EventTouch::EventCode::MOVED, {&first, &second});
    EXPECT_EQ((std::vector<std::string>{"swallower moved", "swallower moved"}), calls);
    EXPECT_TRUE(seenByAll.empty());

    // A touch nobody claimed goes to the all-at-once listener alone.
    calls.clear();
    Touch third;
    // Takes the swallowing listener out of play together with its node, so the next touch reaches
    // "refuser".
    scene->removeChild(top);
    sendTouches(EventTouch::EventCode::BEGAN, {&third});
    sendTouches(EventTouch::EventCode::MOVED, {&third});
    // Having returned false on began, "refuser" gets no moved call for this touch.
    EXPECT_EQ(std::vector<std::string>{"refuser began"}, calls);
    // Stops the test here if an entry is missing, because the next line reads index 1, the moved
    // call.
    ASSERT_EQ(2u, seenByAll.size());
    EXPECT_EQ(std::vector<Touch*>{&third}, seenByAll[1]);
}

// Swallowing must also work among one-by-one listeners when no all-at-once listener is registered.
TEST_F(EventDispatcherTest, SwallowingWithoutAllAtOnceStopsLaterOneByOne)
{
    veved2d::Scene* scene = runScene();
    Node* node = addNode(scene);
    // Runs last in spite of being registered first: the order is -5, then the node, then 5.
    dispatcher->addEventListenerWithFixedPriority(touchListener("late", true, false), 5);
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener("swallower", true, true), node);
    dispatcher->addEventListenerWithFixedPriority(touchListener("early", true, false), -5);

    Touch touch;
    sendTouches(EventTouch::EventCode::BEGAN, {&touch});
    sendTouches(EventTouch::EventCode::ENDED, {&touch});
    // "early" claims without swallowing, so the touch goes on to "swallower", which stops it
    // before "late". The ended call then goes to the two that claimed it.
    EXPECT_EQ((std::vector<std::string>{"early began", "swallower began", "early ended", "swallower ended"}), calls);
}

// Node listeners get touches only if the director runs a scene and some camera sees the node.
// Fixed listeners and keyboard events need neither.
TEST_F(EventDispatcherTest, SceneGraphTouchesNeedARunningSceneAndASeeingCamera)
{
    veved2d::Scene* scene = veved2d::Scene::create();
    // Entered by hand, so the node is running and its listeners are not paused, yet the director
    // has no running scene. That leaves the missing scene as the only reason for the missing
    // touch.
    scene->onEnter();
    Node* node = addNode(scene);
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener("node", false, false), node);
    dispatcher->addEventListenerWithFixedPriority(touchListener("fixed", false, false), 1);
    auto* keys = veved2d::EventListenerKeyboard::create();
    keys->onKeyPressed = [&](veved2d::EventKeyboard::KeyCode, veved2d::Event*) { calls.push_back("key"); };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, node);

    Touch touch;
    sendTouches(EventTouch::EventCode::BEGAN, {&touch});
    EXPECT_EQ(std::vector<std::string>{"fixed began"}, calls);

    // Undoes the manual enter before the director takes the scene over and enters it itself.
    scene->onExit();
    director->pushScene(scene);
    director->setNextScene();
    calls.clear();
    sendTouches(EventTouch::EventCode::BEGAN, {&touch});
    EXPECT_EQ((std::vector<std::string>{"node began", "fixed began"}), calls);

    // Seen by no camera: no touches, but keys still arrive.
    node->setCameraMask(2);
    calls.clear();
    sendTouches(EventTouch::EventCode::BEGAN, {&touch});
    veved2d::EventKeyboard key(veved2d::EventKeyboard::KeyCode::KEY_A, true);
    dispatcher->dispatchEvent(&key);
    EXPECT_EQ((std::vector<std::string>{"fixed began", "key"}), calls);

    // A camera with that flag sees it, and is the visiting camera meanwhile.
    Camera* camera = Camera::createOrthographic(100, 100, -1, 1);
    camera->setCameraFlag(2);
    scene->addChild(camera);
    const Camera* visiting = nullptr;
    auto* probe = EventListenerTouchOneByOne::create();
    // Reads the visiting camera during the callback, since it is null again once the dispatch is
    // over. It writes nothing to calls and claims nothing, so the expected list stays the same.
    probe->onTouchBegan = [&](Touch*, veved2d::Event*) {
        visiting = Camera::getVisitingCamera();
        return false;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(probe, node);
    calls.clear();
    sendTouches(EventTouch::EventCode::BEGAN, {&touch});
    EXPECT_EQ((std::vector<std::string>{"node began", "fixed began"}), calls);
    EXPECT_EQ(camera, visiting);
    EXPECT_EQ(nullptr, Camera::getVisitingCamera());

    // A hidden camera does not count, so the node goes back to getting no touches while the fixed
    // listener still does.
    camera->setVisible(false);
    calls.clear();
    sendTouches(EventTouch::EventCode::BEGAN, {&touch});
    EXPECT_EQ(std::vector<std::string>{"fixed began"}, calls);
}

// Mouse events to node listeners depend on cameras just as touches do. Of the two dispatches only
// the first is heard, because no camera in the scene matches mask 4.
TEST_F(EventDispatcherTest, MouseEventsWalkTheCameras)
{
    veved2d::Scene* scene = runScene();
    Node* node = addNode(scene);
    auto* mouse = veved2d::EventListenerMouse::create();
    mouse->onMouseDown = [&](veved2d::EventMouse*) { calls.push_back("down"); };
    dispatcher->addEventListenerWithSceneGraphPriority(mouse, node);

    veved2d::EventMouse event(veved2d::EventMouse::MouseEventType::MOUSE_DOWN);
    dispatcher->dispatchEvent(&event);
    node->setCameraMask(4);
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(std::vector<std::string>{"down"}, calls);
}

} // namespace dispatchtest

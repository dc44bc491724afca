/*
 * Keeps a control's flags and state, connects it to touch input and delivers control events to
 * registered targets. init sets the flags and adds a touch listener, but the touch handlers here
 * accept nothing, so a derived class overrides them and calls sendActionsForControlEvents. That
 * method walks a table of Invocation lists, each keyed by a single event bit, and each Invocation
 * calls one target.
 */
#include "engine/extensions/GUI/Control.h"

#include "engine/base/script/ScriptSupport.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/base/events/Touch.h"
#include "engine/extensions/GUI/ControlShared.h"

#include <vector>

namespace veved2d {
namespace extension {

Control::Control() = default;

// The lists are plain heap objects made by dispatchListForEvent, and the table owns them.
Control::~Control()
{
    for (auto& entry : _dispatchTable)
        delete entry.second;
    _dispatchTable.clear();
}

Control* Control::create()
{
    auto* control = new Control();
    if (control->init()) {
        control->autorelease();
        return control;
    }
    delete control;
    return nullptr;
}

bool Control::init()
{
    if (!Layer::init())
        return false;
    // The setters are virtual, so a derived class's versions run here, before the rest of its own
    // init. ControlButton's needsLayout returns early until _parentInited is set for this reason.
    _state = State::NORMAL;
    setEnabled(true);
    setSelected(false);
    setHighlighted(false);

    auto* listener = EventListenerTouchOneByOne::create();
    // A touch that handleTouchBegan accepts is kept from the listeners after this one.
    listener->setSwallowTouches(true);
    routeTouches(listener, this);
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void Control::setEnabled(bool enabled)
{
    _enabled = enabled;
    _state = enabled ? State::NORMAL : State::DISABLED;
    needsLayout();
}

void Control::setSelected(bool selected)
{
    _selected = selected;
    needsLayout();
}

void Control::setHighlighted(bool highlighted)
{
    _highlighted = highlighted;
    needsLayout();
}

void Control::sendActionsForControlEvents(EventType controlEvents)
{
    // TOUCH_DOWN with DRAG_EXIT is 1 | 16 = 17, so the lists of bits 0 and 4 run. A mask without
    // any of the nine known bits calls nothing and sends no script event.
    const int mask = static_cast<int>(controlEvents);
    // An action may drop the last other reference to this control, which is still needed up to the
    // script call.
    retain();
    bool any = false;
    for (int i = 0; i < kEventCount; ++i) {
        if (!(mask & (1 << i)))
            continue;
        any = true;
        // A copy: an action may add or remove registrations.
        const Vector<Invocation*> invocations = dispatchListForEvent(static_cast<EventType>(1 << i));
        for (Invocation* invocation : invocations)
            invocation->invoke(this);
    }
    // The script host runs the handler of every set bit of the one event.
    if (any && _scriptType == kScriptKindLua) {
        if (ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine()) {
            int events = mask;
            BasicScriptData data{this, &events};
            ScriptEvent event(kScriptControlEvent, &data);
            engine->sendScriptEvent(&event);
        }
    }
    release();
}

void Control::addTargetForEvents(Ref* target, Handler action, EventType controlEvents)
{
    const int mask = static_cast<int>(controlEvents);
    for (int i = 0; i < kEventCount; ++i) {
        if (mask & (1 << i))
            addTargetForEvent(target, action, static_cast<EventType>(1 << i));
    }
}

// Registrations are not compared, so the same pair added twice is called twice.
void Control::addTargetForEvent(Ref* target, Handler action, EventType controlEvent)
{
    dispatchListForEvent(controlEvent).pushBack(Invocation::create(target, action, controlEvent));
}

void Control::removeTargetForEvents(Ref* target, Handler action, EventType controlEvents)
{
    const int mask = static_cast<int>(controlEvents);
    for (int i = 0; i < kEventCount; ++i) {
        if (mask & (1 << i))
            removeTargetForEvent(target, action, static_cast<EventType>(1 << i));
    }
}

void Control::removeTargetForEvent(Ref* target, Handler action, EventType controlEvent)
{
    Vector<Invocation*>& list = dispatchListForEvent(controlEvent);
    if (!target && !action) {
        list.clear();
        return;
    }
    // Matches are gathered first because erasing would upset the walk over the list. Each
    // registration is an object of its own, so a pair added twice is removed twice.
    std::vector<Invocation*> matching;
    for (Invocation* invocation : list) {
        if ((!target || target == invocation->getTarget()) && (!action || action == invocation->getAction()))
            matching.push_back(invocation);
    }
    for (Invocation* invocation : matching)
        list.eraseObject(invocation);
}

Vector<Invocation*>& Control::dispatchListForEvent(EventType controlEvent)
{
    // A new map entry starts as a null pointer, which marks first use. Sending or removing also
    // comes through here and leaves an empty list behind.
    Vector<Invocation*>*& list = _dispatchTable[static_cast<int>(controlEvent)];
    if (!list)
        list = new Vector<Invocation*>();
    return *list;
}

void Control::setOpacityModifyRGB(bool opacityModifyRGB)
{
    _isOpacityModifyRGB = opacityModifyRGB;
    for (Node* child : _children)
        child->setOpacityModifyRGB(opacityModifyRGB);
}

Vec2 Control::getTouchLocation(Touch* touch)
{
    return convertToNodeSpace(touch->getLocation());
}

bool Control::isTouchInside(Touch* touch)
{
    if (!_parent || !touch)
        return false;
    // The bounding box is in the parent's space, so the touch is converted there and not with
    // getTouchLocation, which gives the control's own space.
    const Vec2 location = _parent->convertToNodeSpace(touch->getLocation());
    return getBoundingBox().containsPoint(location);
}

// Looks at the ancestors only; the caller tests the control's own visibility.
bool Control::hasVisibleParents() const
{
    for (const Node* parent = getParent(); parent; parent = parent->getParent()) {
        if (!parent->isVisible())
            return false;
    }
    return true;
}

// Declining the touch here means that the other handlers get no calls for it.
bool Control::handleTouchBegan(Touch*, Event*)
{
    return false;
}

void Control::handleTouchMoved(Touch*, Event*) {}
void Control::handleTouchEnded(Touch*, Event*) {}
void Control::handleTouchCancelled(Touch*, Event*) {}

Invocation* Invocation::create(Ref* target, Control::Handler action, Control::EventType controlEvent)
{
    auto* invocation = new Invocation(target, action, controlEvent);
    invocation->autorelease();
    return invocation;
}

Invocation::Invocation(Ref* target, Control::Handler action, Control::EventType controlEvent)
    : _action(action)
    , _target(target)
    , _controlEvent(controlEvent)
{
}

void Invocation::invoke(Ref* sender)
{
    // The weak target reads as null once it is gone. The action receives the single registered
    // bit, not the whole mask that was sent.
    Ref* target = _target;
    if (target && _action)
        (target->*_action)(sender, _controlEvent);
}

} // namespace extension
} // namespace veved2d

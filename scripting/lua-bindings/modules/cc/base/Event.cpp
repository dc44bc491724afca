// cc.Event and its subclasses, cc.EventDispatcher and the listener
// classes: the rows in their registration order. Listener callbacks come
// only through the hand-written create/registerScriptHandler.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/base/Controller.h"
#include "engine/base/events/Event.h"
#include "engine/base/events/EventController.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventFocus.h"
#include "engine/base/events/EventKeyboard.h"
#include "engine/base/events/EventListener.h"
#include "engine/base/events/EventListenerAcceleration.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/base/events/EventListenerFocus.h"
#include "engine/base/events/EventListenerKeyboard.h"
#include "engine/base/events/EventListenerMouse.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/base/events/EventMouse.h"
#include "engine/base/events/EventTouch.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/ui/widget/Widget.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"

namespace veved2d {

namespace luacc_events {
using namespace binder;

using E = Event;
// The base rows for the event classes, whose tables name cc.Event as parent. new takes the event
// type as a number, and there is no row to change it afterwards.
const Row kEventRows[] = {
    constructor<E, New<EnumArg<E::Type>>>(),
    method<E, Member<&E::isStopped>>("isStopped"),
    method<E, Member<&E::getType>>("getType"),
    method<E, Member<&E::getCurrentTarget>>("getCurrentTarget"),
    method<E, Member<&E::stopPropagation>>("stopPropagation"),
};

using EC = EventController;
using ControllerType = EnumArg<EC::ControllerEventType>;
// C++ converts freely between bool and int, so the two constructors cannot be told apart by value;
// the Lua type of the third argument has to decide. new(type, controller, true) sets a connection
// state, while new(type, controller, 1) sets key code 1. Either part can be changed later through
// setConnectStatus or setKeyCode.
const Row kEventControllerRows[] = {
    // a boolean (or nil) third argument: the connection form; a number: the key code form
    constructor<EC, New<ControllerType, Obj<Controller>, Bool>, New<ControllerType, Obj<Controller>, Int>>(),
    method<EC, Member<&EC::getControllerEventType>>("getControllerEventType"),
    method<EC, Member<&EC::setConnectStatus, Bool>>("setConnectStatus"),
    method<EC, Member<&EC::isConnected>>("isConnected"),
    method<EC, Member<&EC::setKeyCode, Int>>("setKeyCode"),
    method<EC, Member<&EC::getController>>("getController"),
    method<EC, Member<&EC::getKeyCode>>("getKeyCode"),
};

using ECu = EventCustom;
// The name is given to new and can only be read afterwards, as no row sets it. This is the same
// kind of string that dispatchCustomEvent and removeCustomEventListeners take on the dispatcher.
const Row kEventCustomRows[] = {
    constructor<ECu, New<Str>>(),
    method<ECu, Member<&ECu::getEventName>>("getEventName"),
};

using ED = EventDispatcher;
// A listener is added in one of two ways: tied to a node, or with an integer priority, which
// setPriority also takes. The pause, resume and remove calls for a target have an optional flag
// that counts as false when left out, so pauseEventListenersForTarget(node) equals
// pauseEventListenersForTarget(node, false). Listeners can be removed one at a time, by node, by
// type, by custom event name, or all together.
const Row kEventDispatcherRows[] = {
    constructor<ED, New<>>(),
    method<ED, Member<&ED::pauseEventListenersForTarget, Obj<Node>, Opt<Bool, false>>>(
        "pauseEventListenersForTarget"),
    method<ED, Member<&ED::addEventListenerWithSceneGraphPriority, Obj<EventListener>, Obj<Node>>>(
        "addEventListenerWithSceneGraphPriority"),
    method<ED, Member<&ED::setEnabled, Bool>>("setEnabled"),
    method<ED, Member<&ED::addEventListenerWithFixedPriority, Obj<EventListener>, Int>>(
        "addEventListenerWithFixedPriority"),
    method<ED, Member<&ED::removeEventListener, Obj<EventListener>>>("removeEventListener"),
    // the user data has no Lua form: a second argument never converts
    method<ED, Member<&ED::dispatchCustomEvent, Str, Opt<VoidPtr, nullptr>>>("dispatchCustomEvent"),
    method<ED, Member<&ED::resumeEventListenersForTarget, Obj<Node>, Opt<Bool, false>>>(
        "resumeEventListenersForTarget"),
    method<ED, Member<&ED::removeEventListenersForTarget, Obj<Node>, Opt<Bool, false>>>(
        "removeEventListenersForTarget"),
    method<ED, Member<&ED::setPriority, Obj<EventListener>, Int>>("setPriority"),
    method<ED, Member<&ED::dispatchEvent, Obj<Event>>>("dispatchEvent"),
    method<ED, Member<&ED::hasEventListener, Str>>("hasEventListener"),
    method<ED, Member<&ED::removeAllEventListeners>>("removeAllEventListeners"),
    method<ED, Member<&ED::removeCustomEventListeners, Str>>("removeCustomEventListeners"),
    method<ED, Member<&ED::isEnabled>>("isEnabled"),
    method<ED, Member<&ED::removeEventListenersForType, EnumArg<EventListener::Type>>>(
        "removeEventListenersForType"),
};

// Both widgets are required, and no row reads them back; a script has just the rows of cc.Event to
// query such an event.
const Row kEventFocusRows[] = {
    constructor<EventFocus, New<Obj<ui::Widget>, Obj<ui::Widget>>>(),
};

// Takes the key code as a number and then a boolean. Neither has a getter row here.
const Row kEventKeyboardRows[] = {
    constructor<EventKeyboard, New<EnumArg<EventKeyboard::KeyCode>, Bool>>(),
};

using EM = EventMouse;
// new takes only the kind of mouse event, so a script that builds one fills in the rest with
// setCursorPosition, setScrollData and setMouseButton before passing it to dispatchEvent. The
// first two take both values in one call, though they are read back singly, as with getCursorX and
// getCursorY. The location rows are read-only.
const Row kEventMouseRows[] = {
    constructor<EM, New<EnumArg<EM::MouseEventType>>>(),
    method<EM, Member<&EM::getPreviousLocationInView>>("getPreviousLocationInView"),
    method<EM, Member<&EM::getLocation>>("getLocation"),
    method<EM, Member<&EM::getMouseButton>>("getMouseButton"),
    method<EM, Member<&EM::getPreviousLocation>>("getPreviousLocation"),
    method<EM, Member<&EM::getDelta>>("getDelta"),
    method<EM, Member<&EM::setScrollData, Float, Float>>("setScrollData"),
    method<EM, Member<&EM::getStartLocationInView>>("getStartLocationInView"),
    method<EM, Member<&EM::getStartLocation>>("getStartLocation"),
    method<EM, Member<&EM::setMouseButton, Int>>("setMouseButton"),
    method<EM, Member<&EM::getLocationInView>>("getLocationInView"),
    method<EM, Member<&EM::getScrollY>>("getScrollY"),
    method<EM, Member<&EM::getScrollX>>("getScrollX"),
    method<EM, Member<&EM::getCursorX>>("getCursorX"),
    method<EM, Member<&EM::getCursorY>>("getCursorY"),
    method<EM, Member<&EM::setCursorPosition, Float, Float>>("setCursorPosition"),
};

using ET = EventTouch;
// new takes no arguments, so the event code has to be given separately through setEventCode before
// the event is dispatched. The touches themselves have no row.
const Row kEventTouchRows[] = {
    constructor<ET, New<>>(),
    method<ET, Member<&ET::getEventCode>>("getEventCode"),
    method<ET, Member<&ET::setEventCode, EnumArg<ET::EventCode>>>("setEventCode"),
};

using EL = EventListener;
// No constructor row: a script cannot make a bare listener, only one of the classes below that
// name cc.EventListener as parent. The dispatcher's rows accept any of these, since they ask for
// an EventListener object.
const Row kEventListenerRows[] = {
    method<EL, Member<&EL::setEnabled, Bool>>("setEnabled"),
    method<EL, Member<&EL::isEnabled>>("isEnabled"),
    method<EL, Member<&EL::clone>>("clone"),
    method<EL, Member<&EL::checkAvailable>>("checkAvailable"),
};

using ELA = EventListenerAcceleration;
// Its init takes a callback argument, so it cannot use the shared PlainListenerRows.
const Row kEventListenerAccelerationRows[] = {
    constructor<ELA, New<>>(),
    method<ELA, Member<&ELA::init, Callback<ELA::ccAccelerationCallback>>>("init"),
};

// Only new is offered here; init is left out.
const Row kEventListenerCustomRows[] = {
    constructor<EventListenerCustom, New<>>(),
};

// new and init of the listeners whose initialiser takes nothing.
template <class L>
struct PlainListenerRows {
    // Each listener type gets its own copy of this array, built from its own constructor and init.
    // &L::init must name a single function that can be bound without arguments, so a listener
    // whose init needs a value has to have its own array. A static constexpr member is implicitly
    // inline from C++17 on, so it needs no definition outside the class.
    static constexpr Row rows[] = {
        constructor<L, New<>>(),
        method<L, Member<&L::init>>("init"),
    };
};

using ELT = EventListenerTouchOneByOne;
// The swallow flag adds two rows to new and init, so this class has its own array instead of the
// shared template.
const Row kEventListenerTouchOneByOneRows[] = {
    constructor<ELT, New<>>(),
    method<ELT, Member<&ELT::isSwallowTouches>>("isSwallowTouches"),
    method<ELT, Member<&ELT::setSwallowTouches, Bool>>("setSwallowTouches"),
    method<ELT, Member<&ELT::init>>("init"),
};
} // namespace luacc_events

using namespace luacc_events;
// The first argument of each table below is the Lua name of the parent class, so it must match the
// name that parent is registered under. The events hang under cc.Event and the listeners under
// cc.EventListener, while those two bases and the dispatcher hang under cc.Ref.
const binder::ClassTable kCc_Event = binder::classTable<Event>("cc.Ref", kEventRows);
const binder::ClassTable kCc_EventController = binder::classTable<EventController>("cc.Event", kEventControllerRows);
const binder::ClassTable kCc_EventCustom = binder::classTable<EventCustom>("cc.Event", kEventCustomRows);
const binder::ClassTable kCc_EventDispatcher = binder::classTable<EventDispatcher>("cc.Ref", kEventDispatcherRows);
const binder::ClassTable kCc_EventFocus = binder::classTable<EventFocus>("cc.Event", kEventFocusRows);
const binder::ClassTable kCc_EventKeyboard = binder::classTable<EventKeyboard>("cc.Event", kEventKeyboardRows);
const binder::ClassTable kCc_EventMouse = binder::classTable<EventMouse>("cc.Event", kEventMouseRows);
const binder::ClassTable kCc_EventTouch = binder::classTable<EventTouch>("cc.Event", kEventTouchRows);
const binder::ClassTable kCc_EventListener = binder::classTable<EventListener>("cc.Ref", kEventListenerRows);
const binder::ClassTable kCc_EventListenerAcceleration =
    binder::classTable<EventListenerAcceleration>("cc.EventListener", kEventListenerAccelerationRows);
const binder::ClassTable kCc_EventListenerCustom =
    binder::classTable<EventListenerCustom>("cc.EventListener", kEventListenerCustomRows);
// Naming the template here is what creates the row array for this type; the keyboard, mouse and
// all-at-once touch listeners below do the same.
const binder::ClassTable kCc_EventListenerFocus =
    binder::classTable<EventListenerFocus>("cc.EventListener", PlainListenerRows<EventListenerFocus>::rows);
const binder::ClassTable kCc_EventListenerKeyboard =
    binder::classTable<EventListenerKeyboard>("cc.EventListener", PlainListenerRows<EventListenerKeyboard>::rows);
const binder::ClassTable kCc_EventListenerMouse =
    binder::classTable<EventListenerMouse>("cc.EventListener", PlainListenerRows<EventListenerMouse>::rows);
const binder::ClassTable kCc_EventListenerTouchAllAtOnce = binder::classTable<EventListenerTouchAllAtOnce>(
    "cc.EventListener", PlainListenerRows<EventListenerTouchAllAtOnce>::rows);
const binder::ClassTable kCc_EventListenerTouchOneByOne =
    binder::classTable<EventListenerTouchOneByOne>("cc.EventListener", kEventListenerTouchOneByOneRows);

} // namespace veved2d

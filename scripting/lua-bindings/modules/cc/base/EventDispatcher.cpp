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

using ED = EventDispatcher;
// Each row ties a Lua method name to an EventDispatcher member and to one descriptor per
// parameter, in the member's own order. The compiler checks the descriptors against nothing in the
// name string, so a renamed or swapped string still builds and only Lua callers notice. Opt marks
// a trailing argument that may be left out and carries its default:
// pauseEventListenersForTarget(node) passes false as the second argument, the same as writing it
// out. The two add rows both take the listener first and differ in the second slot, a Node in one
// and a number in the other.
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

} // namespace luacc_events

using namespace luacc_events;

// The string is the parent's Lua class, here cc.Ref, as the dispatcher is not an event and does
// not sit under cc.Event. The row array stands above in the same file, so it is initialised before
// this table refers to it. A const at namespace scope is local to its file unless an earlier
// declaration says extern.
const binder::ClassTable kCc_EventDispatcher = binder::classTable<EventDispatcher>("cc.Ref", kEventDispatcherRows);

} // namespace veved2d

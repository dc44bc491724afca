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

using EC = EventController;
using ControllerType = EnumArg<EC::ControllerEventType>;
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

} // namespace luacc_events

using namespace luacc_events;

const binder::ClassTable kCc_EventController = binder::classTable<EventController>("cc.Event", kEventControllerRows);

} // namespace veved2d

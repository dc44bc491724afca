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

// The constructor is the one row, so Lua code gets nothing from this table beyond making the event
// and what the parent class offers. Both arguments use the same widget descriptor, so two widgets
// passed in the wrong order still convert; the order is that of the C++ constructor.
const Row kEventFocusRows[] = {
    constructor<EventFocus, New<Obj<ui::Widget>, Obj<ui::Widget>>>(),
};

} // namespace luacc_events

using namespace luacc_events;

// Naming cc.Event as the parent makes this a subclass on the Lua side too. The using directive
// above is what lets the table, declared in veved2d, reach the rows in luacc_events.
const binder::ClassTable kCc_EventFocus = binder::classTable<EventFocus>("cc.Event", kEventFocusRows);

} // namespace veved2d

// cc.EventListenerKeyboard, Mouse, TouchOneByOne, TouchAllAtOnce,
// Acceleration and Custom: Lua handlers bound through the handler manager.

#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/modules/cc/CcManual.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"

#include "engine/base/events/EventAcceleration.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventKeyboard.h"
#include "engine/base/events/EventListenerAcceleration.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/base/events/EventListenerKeyboard.h"
#include "engine/base/events/EventListenerMouse.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/base/events/EventMouse.h"
#include "engine/base/events/Touch.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"

#include <vector>

namespace veved2d {

namespace {

using ListenerHandler = ScriptHandlerMgr::HandlerType;

// The common way from a C++ callback into Lua. The listener and type given here must be the pair
// the handler was registered under, since they are all that identifies it.
int dispatchToListenerHandler(void* listener, int type, void* value)
{
    // The record lives on this stack frame and holds bare pointers, so it and the value behind it
    // are valid only until the dispatch returns.
    HandlerEventRecord record{listener, value};
    return LuaEngine::getInstance()->dispatchHandlerData(type, &record);
}

// Binds the listener's callback for one of its types to the bridge.
void bindKeyboardBridge(EventListenerKeyboard* listener, int type)
{
    // The lambda is stored in the listener's own member and holds a plain pointer back to it.
    // Retaining the listener here would form a cycle and keep it alive for good.
    auto bridge = [listener, type](EventKeyboard::KeyCode code, Event* event) {
        LuaEventKeyboardData data{static_cast<int>(code), event};
        dispatchToListenerHandler(listener, type, &data);
    };
    // The else branch takes any type other than KEY_PRESSED, so callers must pass only types from
    // the keyboard kind; isTypeOf sees to that on registration. Assigning replaces an earlier
    // bridge for the same callback.
    if (type == static_cast<int>(ListenerHandler::KEY_PRESSED))
        listener->onKeyPressed = bridge;
    else
        listener->onKeyReleased = bridge;
}

// All four mouse callbacks share one signature, so one bridge serves whichever of them the type
// selects.
void bindMouseBridge(EventListenerMouse* listener, int type)
{
    auto bridge = [listener, type](EventMouse* event) {
        LuaEventMouseData data{event};
        dispatchToListenerHandler(listener, type, &data);
    };
    // The default case stands for the fourth mouse type, not for an error. A type added to
    // kMouseKind without its own case here would overwrite the scroll callback.
    switch (static_cast<ListenerHandler>(type)) {
    case ListenerHandler::MOUSE_DOWN: listener->onMouseDown = bridge; break;
    case ListenerHandler::MOUSE_UP: listener->onMouseUp = bridge; break;
    case ListenerHandler::MOUSE_MOVE: listener->onMouseMove = bridge; break;
    default: listener->onMouseScroll = bridge; break;
    }
}

// Binds one of the four single-touch callbacks. The began callback is split off because it returns
// a bool, while the other three return nothing and can share a bridge.
void bindTouchOneByOneBridge(EventListenerTouchOneByOne* listener, int type)
{
    if (type == static_cast<int>(ListenerHandler::TOUCH_BEGAN)) {
        listener->onTouchBegan = [listener, type](Touch* touch, Event* event) {
            LuaEventTouchData data{touch, event};
            // The Lua handler's integer result becomes the callback's answer: 0 gives false, any
            // other number gives true. This is the one bridge that uses the dispatch result.
            return dispatchToListenerHandler(listener, type, &data) != 0;
        };
        return;
    }
    auto bridge = [listener, type](Touch* touch, Event* event) {
        LuaEventTouchData data{touch, event};
        dispatchToListenerHandler(listener, type, &data);
    };
    // The began type has already returned above, so the last else is left with the cancelled type
    // alone, provided the type came from the kind's list.
    if (type == static_cast<int>(ListenerHandler::TOUCH_MOVED))
        listener->onTouchMoved = bridge;
    else if (type == static_cast<int>(ListenerHandler::TOUCH_ENDED))
        listener->onTouchEnded = bridge;
    else
        listener->onTouchCancelled = bridge;
}

void bindTouchAllAtOnceBridge(EventListenerTouchAllAtOnce* listener, int type)
{
    // The lambda takes the touches by reference, as the callback signature asks, so the list still
    // belongs to the caller.
    auto bridge = [listener, type](const std::vector<Touch*>& touches, Event* event) {
        // The handler works on its own list of pointers, so a change to the caller's vector while
        // Lua runs does not disturb it. The Touch objects themselves are not copied. The copy must
        // outlive the dispatch below, which is given its address.
        const std::vector<Touch*> copy = touches;
        LuaEventTouchesData data{&copy, event};
        dispatchToListenerHandler(listener, type, &data);
    };
    switch (static_cast<ListenerHandler>(type)) {
    case ListenerHandler::TOUCHES_BEGAN: listener->onTouchesBegan = bridge; break;
    case ListenerHandler::TOUCHES_MOVED: listener->onTouchesMoved = bridge; break;
    case ListenerHandler::TOUCHES_ENDED: listener->onTouchesEnded = bridge; break;
    default: listener->onTouchesCancelled = bridge; break;
    }
}

// What the three handler-bound listener kinds have in common: their Lua
// class, their handler types in clone order, and how a type is bound.
template <class Listener>
struct ListenerKind {
    // Used both to check self and to push new objects, so what create returns is accepted by
    // registerScriptHandler and clone.
    const char* luaClass;
    // This name and the two after it go into the argument count errors; registerName is also given
    // to the number check on the type.
    const char* createName;
    const char* registerName;
    const char* cloneName;
    // Slots past typeCount are zero-filled by the aggregate initialiser and are not types.
    int types[4];
    // Bounds each loop over types. For the keyboard, with {38, 39}, a count of 4 would make type 0
    // pass as valid.
    int typeCount;
    // Points the listener's callback for the given type at Lua. It does not check the type and
    // does not register a handler; both are done before it is called.
    void (*bind)(Listener*, int);
};

// The kinds are constants with static storage because the entry templates below take them by
// reference as template arguments.
const ListenerKind<EventListenerKeyboard> kKeyboardKind = {
    "cc.EventListenerKeyboard", "cc.EventListenerKeyboard:create",
    "cc.EventListenerKeyboard:registerScriptHandler", "cc.EventListenerKeyboard:clone",
    {38, 39}, 2, bindKeyboardBridge};
// The numbers must match the enumerators that bindMouseBridge switches on, as one list serves the
// check, the handler manager and the clone. Their order matters only to the clone loop.
const ListenerKind<EventListenerMouse> kMouseKind = {
    "cc.EventListenerMouse", "cc.EventListenerMouse:create", "cc.EventListenerMouse:registerScriptHandler",
    "cc.EventListenerMouse:clone", {48, 50, 51, 49}, 4, bindMouseBridge};
const ListenerKind<EventListenerTouchOneByOne> kTouchOneByOneKind = {
    "cc.EventListenerTouchOneByOne", "cc.EventListenerTouchOneByOne:create",
    "cc.EventListenerTouchOneByOne:registerScriptHandler", "cc.EventListenerTouchOneByOne:clone",
    {40, 41, 42, 43}, 4, bindTouchOneByOneBridge};
const ListenerKind<EventListenerTouchAllAtOnce> kTouchAllAtOnceKind = {
    "cc.EventListenerTouchAllAtOnce", "cc.EventListenerTouchAllAtOnce:create",
    "cc.EventListenerTouchAllAtOnce:registerScriptHandler", "cc.EventListenerTouchAllAtOnce:clone",
    {44, 45, 46, 47}, 4, bindTouchAllAtOnceBridge};

// Guards the bind functions, whose final branch accepts whatever reaches it.
template <class Listener>
bool isTypeOf(const ListenerKind<Listener>& kind, int type)
{
    for (int i = 0; i < kind.typeCount; ++i) {
        if (kind.types[i] == type)
            return true;
    }
    return false;
}

template <class Listener>
int createListener(lua_State* L, const ListenerKind<Listener>& kind)
{
    // Slot 1 is the class table from the colon call, so it is not counted:
    // cc.EventListenerMouse:create() has a top of 1 and an argc of 0.
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return luaerr_count(L, LuaErrorText::CountNewline, kind.createName, argc, 0);
    Listener* listener = Listener::create();
    if (!listener)
        return 0;
    luaManualPushObject(L, listener, kind.luaClass);
    return 1;
}

// Called from Lua as listener:registerScriptHandler(handler, type), which puts the handler in slot
// 2 and the type in slot 3.
template <class Listener>
int registerListenerHandler(lua_State* L, const ListenerKind<Listener>& kind)
{
    auto* listener = luaManualSelf<Listener>(L, kind.luaClass);
    if (!listener)
        return luaerr_invalid_self(L, "registerScriptHandler");
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return luaerr_count(L, LuaErrorText::CountNewline, kind.registerName, argc, 2);
    // A number that does not fit becomes -1, and lua_tonumber gives 0 for a value that is no
    // number. Neither is in a kind's list, so both end at the check below without an error.
    const int type = checked::refuse<int32_t>(lua_tonumber(L, 3), kind.registerName).value_or(-1);
    // A type the listener does not have binds nothing and takes no id.
    if (!isTypeOf(kind, type))
        return 0;
    // The handler is filed under the same listener and type that the bridge bound next will
    // dispatch with.
    luaManualRegisterHandler(L, 2, listener, static_cast<ListenerHandler>(type));
    kind.bind(listener, type);
    return 0;
}

template <class Listener>
void copyScriptHandlerToClone(const ListenerKind<Listener>& kind, Listener* source, Listener* clone, int type)
{
    // The bridge is bound only if a handler was really copied, so a type without one leaves the
    // clone's callback as create made it. Binding passes the clone, not the source; otherwise the
    // clone's events would run under the original's handlers.
    if (source && clone && luaManualCopyHandler(source, clone, static_cast<ListenerHandler>(type)))
        kind.bind(clone, type);
}

template <class Listener>
int cloneListener(lua_State* L, const ListenerKind<Listener>& kind)
{
    auto* listener = luaManualSelf<Listener>(L, kind.luaClass);
    if (!listener)
        return luaerr_invalid_self(L, "clone");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return luaerr_count(L, LuaErrorText::CountNewline, kind.cloneName, argc, 0);
    // The clone starts as a newly created listener and receives only the script handlers. Other
    // state of the original has to be carried over separately, as cloneTouchOneByOne does for its
    // flag.
    Listener* clone = Listener::create();
    if (!clone)
        return 0;
    for (int i = 0; i < kind.typeCount; ++i)
        copyScriptHandlerToClone(kind, listener, clone, kind.types[i]);
    luaManualPushObject(L, clone, kind.luaClass);
    return 1;
}

// The entries of a kind: its create, registerScriptHandler and clone.
template <class Listener, const ListenerKind<Listener>& Kind>
int createEntry(lua_State* L)
{
    // The kind is a template argument, so each instance is a plain lua_CFunction that needs no
    // upvalue to know its class.
    return createListener(L, Kind);
}
template <class Listener, const ListenerKind<Listener>& Kind>
int registerEntry(lua_State* L)
{
    return registerListenerHandler(L, Kind);
}
template <class Listener, const ListenerKind<Listener>& Kind>
int cloneEntry(lua_State* L)
{
    return cloneListener(L, Kind);
}

// A clone that also swallows touches as the original does.
int cloneTouchOneByOne(lua_State* L)
{
    auto* listener = luaManualSelf<EventListenerTouchOneByOne>(L, kTouchOneByOneKind.luaClass);
    const int results = cloneListener(L, kTouchOneByOneKind);
    // After a successful clone the new object lies on top of the stack, so index -1 reads it back
    // and leaves it there as the result.
    if (results == 1) {
        auto* clone = static_cast<EventListenerTouchOneByOne*>(luaManualObject(L, -1));
        if (clone)
            clone->setSwallowTouches(listener->isSwallowTouches());
    }
    return results;
}

} // namespace

// Listeners whose one callback holds only the listener (its type is fixed).
EventListenerAcceleration* createScriptAccelerationListener()
{
    // The object is allocated before init because the callback must capture its address, which a
    // callback passed to a one-step create could not know.
    auto* listener = new EventListenerAcceleration();
    if (!listener->init([listener](Acceleration* acc, Event* event) {
            LuaEventAccelerationData data{acc, event};
            dispatchToListenerHandler(listener, static_cast<int>(ListenerHandler::ACCELERATION_LISTENER), &data);
        })) {
        delete listener;
        return nullptr;
    }
    // The reference from new is handed to the autorelease pool, so a caller that keeps the
    // listener must retain it. On the failure path above it was never pooled and is deleted
    // directly.
    listener->autorelease();
    return listener;
}

EventListenerCustom* createScriptCustomListener(const std::string& eventName)
{
    auto* listener = new EventListenerCustom();
    if (!listener->init(eventName, [listener](EventCustom* event) {
            // The event itself is the value here, with no data struct around it, unlike in the
            // other bridges.
            dispatchToListenerHandler(listener, static_cast<int>(ListenerHandler::CUSTOM_EVENT_LISTENER), event);
        })) {
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

namespace {

int lua_veved2er_EventListenerAcceleration_create(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return luaerr_count(L, LuaErrorText::CountNewline, "cc.EventListenerAcceleration:create", argc, 1);
    // The callback is already in place; the handler from slot 2 is registered only if a listener
    // was made.
    EventListenerAcceleration* listener = createScriptAccelerationListener();
    if (listener)
        luaManualRegisterHandler(L, 2, listener, ListenerHandler::ACCELERATION_LISTENER);
    luaManualPushObject(L, listener, "cc.EventListenerAcceleration");
    return 1;
}

int lua_veved2er_EventListenerCustom_create(lua_State* L)
{
    // For create(name, handler) the top is 3 and argc is 2: the event name is in slot 2, the
    // handler in slot 3.
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return luaerr_count(L, LuaErrorText::CountNewline, "cc.EventListenerCustom:create", argc, 2);
    EventListenerCustom* listener = createScriptCustomListener(luaManualToString(L, 2));
    if (listener)
        luaManualRegisterHandler(L, 3, listener, ListenerHandler::CUSTOM_EVENT_LISTENER);
    luaManualPushObject(L, listener, "cc.EventListenerCustom");
    return 1;
}

} // namespace

// The null pair ends the list and must stay last; an entry placed after it would not be reached.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualListenerKeyboardFunctions) = {
    {"create", createEntry<EventListenerKeyboard, kKeyboardKind>},
    {"registerScriptHandler", registerEntry<EventListenerKeyboard, kKeyboardKind>},
    {"clone", cloneEntry<EventListenerKeyboard, kKeyboardKind>},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualListenerMouseFunctions) = {
    {"create", createEntry<EventListenerMouse, kMouseKind>},
    {"registerScriptHandler", registerEntry<EventListenerMouse, kMouseKind>},
    {"clone", cloneEntry<EventListenerMouse, kMouseKind>},
    {nullptr, nullptr},
};
// clone goes to cloneTouchOneByOne instead of the shared cloneEntry, which would lose the swallow
// setting.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualListenerTouchOneByOneFunctions) = {
    {"create", createEntry<EventListenerTouchOneByOne, kTouchOneByOneKind>},
    {"registerScriptHandler", registerEntry<EventListenerTouchOneByOne, kTouchOneByOneKind>},
    {"clone", cloneTouchOneByOne},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualListenerTouchAllAtOnceFunctions) = {
    {"create", createEntry<EventListenerTouchAllAtOnce, kTouchAllAtOnceKind>},
    {"registerScriptHandler", registerEntry<EventListenerTouchAllAtOnce, kTouchAllAtOnceKind>},
    {"clone", cloneEntry<EventListenerTouchAllAtOnce, kTouchAllAtOnceKind>},
    {nullptr, nullptr},
};
// There is no registerScriptHandler here or for the custom listener: the single handler is given
// to create, and its type is fixed.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualListenerAccelerationFunctions) = {
    {"create", lua_veved2er_EventListenerAcceleration_create},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualListenerCustomFunctions) = {
    {"create", lua_veved2er_EventListenerCustom_create},
    {nullptr, nullptr},
};

} // namespace veved2d

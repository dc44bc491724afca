/*
 * Gives scripts the cc.utils functions for screen capture and child searches, and a dispatcher
 * method that lets a Lua function listen to custom events. lua_register_core_utils builds the
 * cc.utils table first and then extends the cc.EventDispatcher class, which has to be registered
 * by then. A custom listener holds its function through a registry reference that it owns, while a
 * screen capture holds its function through a handler id released after the callback. Both kinds
 * of callback run later on the main Lua state, whichever coroutine set them up.
 */
#include "scripting/lua-bindings/modules/cc/base/UtilsManual.h"

#include "engine/base/Utils.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/scene2d/nodes/Node.h"
#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/LuaCallHold.h"
#include "scripting/lua-engine/LuaClassRegistry.h"

#include <tolua++.h>

#include <functional>
#include <string>
#include <utility>

LuaCustomEventListener::LuaCustomEventListener(lua_State* L, int slot)
{
    // This raises a Lua error for anything but a function, and it comes before a reference is
    // taken, so nothing has to be released on that path.
    luaL_checktype(L, slot, LUA_TFUNCTION);
    // luaL_ref pops the value it stores, so a copy is pushed and the caller's slot stays as it
    // was.
    lua_pushvalue(L, slot);
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
    // the registry is shared: keep the main state, L may be a coroutine
    state = veved2d::LuaEngine::getInstance()->getLuaStack()->getLuaState();
}

// Each copy needs its own registry slot because each destructor releases one. With a shared number
// the second release could free a slot that Lua has since given to another value. An empty source
// leaves this object with its null state and kNoRef.
LuaCustomEventListener::LuaCustomEventListener(const LuaCustomEventListener& other)
{
    if (other.state && other.ref != kNoRef && other.ref != LUA_REFNIL) {
        state = other.state;
        lua_rawgeti(state, LUA_REGISTRYINDEX, other.ref);
        ref = luaL_ref(state, LUA_REGISTRYINDEX);
    }
}

LuaCustomEventListener::LuaCustomEventListener(LuaCustomEventListener&& other) noexcept
    : state(other.state), ref(other.ref)
{
    // The source has to look empty afterwards, or its destructor would release the reference that
    // now belongs to this object.
    other.state = nullptr;
    other.ref = kNoRef;
}

// The parameter is already a copy or a moved value, so swapping is enough: the old reference
// leaves with the parameter and is released by its destructor. Self-assignment works for the same
// reason.
LuaCustomEventListener& LuaCustomEventListener::operator=(LuaCustomEventListener other) noexcept
{
    std::swap(state, other.state);
    std::swap(ref, other.ref);
    return *this;
}

LuaCustomEventListener::~LuaCustomEventListener()
{
    if (state && ref != kNoRef && ref != LUA_REFNIL)
        luaL_unref(state, LUA_REGISTRYINDEX, ref);
}

void LuaCustomEventListener::operator()(veved2d::EventCustom* event) const
{
    if (!state || ref == kNoRef)
        return;
    // through the main state: a coroutine that made the listener may be gone
    veved2d::LuaStack* stack = veved2d::LuaEngine::getInstance()->getLuaStack();
    lua_State* L = stack->getLuaState();
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    // The function is already on the stack and its one argument goes above it, as a Lua call
    // requires. A null event is passed as nil, so the count of 1 given to callFunction holds on
    // both paths.
    if (event)
        toluafixPushRefObject(L, static_cast<int>(event->_ID), &event->_luaID, event, "cc.EventCustom");
    else
        lua_pushnil(L);
    stack->callFunction(1);
}

namespace veved2d {

namespace {

// The node in the slot, or null for anything that is no cc.Node.
Node* utilsNodeAt(lua_State* L, int slot)
{
    tolua_Error err;
    // The class is tested before the cast because dynamic_cast may only be applied to a pointer to
    // a real object of a related type.
    if (!tolua_isusertype(L, slot, "cc.Node", 0, &err))
        return nullptr;
    return dynamic_cast<Node*>(luaManualObject(L, slot));
}

int utilsCaptureScreen(lua_State* L)
{
    // The lambda captures only the handler id, so copying the callback takes no further Lua
    // reference.
    const int handler = toluafixRegisterFunction(L, 2);
    utils::captureScreen(
        [handler](bool succeed, const std::string& path) {
            LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
            lua_State* main = stack->getLuaState();
            lua_pushboolean(main, succeed);
            // The length is passed along, so the path does not depend on a terminating zero.
            lua_pushlstring(main, path.data(), path.size());
            stack->callHandler(handler, 2);
            // The id serves a single capture and is given back after the call; otherwise the
            // registered function would stay referenced.
            LuaEngine::getInstance()->releaseScriptHandler(handler);
        },
        luaManualToString(L, 3));
    return 0;
}

int utilsFindChildren(lua_State* L)
{
    Node* node = utilsNodeAt(L, 2);
    // The table is pushed before the node is tested, so a first argument that is no node gives an
    // empty table and not nil.
    lua_newtable(L);
    if (!node)
        return 1;
    int index = 1;
    for (Node* child : utils::findChildren(*node, luaManualToString(L, 3))) {
        // Null entries are skipped before the index moves on, which keeps the array free of holes:
        // child, null, child is stored at 1 and 2.
        if (!child)
            continue;
        luaManualPushObject(L, child, "cc.Node");
        lua_rawseti(L, -2, index++);
    }
    return 1;
}

int utilsFindChild(lua_State* L)
{
    Node* node = utilsNodeAt(L, 1);
    luaManualPushObject(L, node ? utils::findChild(node, luaManualToString(L, 2)) : nullptr, "cc.Node");
    return 1;
}

int lua_veved2er_EventDispatcher_addCustomEventListener(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    auto* dispatcher = luaManualSelf<EventDispatcher>(L, "cc.EventDispatcher");
    if (!dispatcher)
        return luaerr_invalid_self(L, "addCustomEventListener");
    if (argc != 2)
        return luaerr_count(L, LuaErrorText::CountMethod, "cc.EventDispatcher:addCustomEventListener", argc, 2);
    // the function first: its standard error leaves no string behind
    luahold_check_type(L, 3, LUA_TFUNCTION);
    // The result is carried out of the inner block so that the string and the callback are
    // destroyed before the error is reported. A Lua error that leaves by a long jump would skip
    // their destructors.
    bool named = false;
    {
        std::string name;
        named = luaconv_to_std_string(L, 2, &name, "");
        if (named) {
            // The listener is a temporary, so its registry reference moves into the std::function,
            // and from there the callback is moved on to the dispatcher.
            std::function<void(EventCustom*)> callback = LuaCustomEventListener(L, 3);
            luaManualPushObject(L, dispatcher->addCustomEventListener(name, std::move(callback)),
                                "cc.EventListenerCustom");
        }
    }
    if (!named)
        return luaerr_invalid_arguments(L, "lua_veved2er_EventDispatcher_addCustomEventListener");
    return 1;
}

// The class table of a registered Lua class gets the function.
void utilsStoreInClass(lua_State* L, const char* luaClass, const char* name, lua_CFunction fn)
{
    if (luaclass_extend(L, luaClass, name, fn))
        luaManualNoteFile(luaClass, __FILE__);
}

} // namespace

int lua_register_core_utils(lua_State* L)
{
    if (!L)
        return 0;
    tolua_open(L);
    // tolua_module and tolua_beginmodule work on the table at the top of the stack, so the globals
    // table goes there first. The two begins are matched by two ends, and the final pop removes
    // the globals table, leaving the stack level.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    tolua_module(L, "utils", 0);
    tolua_beginmodule(L, "utils");
    luahold_set_function(L, "captureScreen", utilsCaptureScreen);
    luahold_set_function(L, "findChildren", utilsFindChildren);
    luahold_set_function(L, "findChild", utilsFindChild);
    tolua_endmodule(L);
    tolua_endmodule(L);
    lua_pop(L, 1);
    utilsStoreInClass(L, "cc.EventDispatcher", "addCustomEventListener",
                      lua_veved2er_EventDispatcher_addCustomEventListener);
    return 0;
}

} // namespace veved2d

// Lua functions handed to nodes, menu items, the scheduler, call-func actions and the
// texture cache.

#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "engine/base/CheckedNumbers.h"
#include "scripting/lua-bindings/modules/cc/CcManual.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"

#include "engine/base/Scheduler.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/nodes/Node.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaCallFunc.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"

#include <cstdint>
#include <memory>
#include <string>

namespace veved2d {

namespace {

// The stack of the Lua engine when it still exists (a timer or a load may
// outlive the engine).
LuaStack* liveLuaStack()
{
    // Callers ask again each time they run and do not keep the pointer, because the engine may go
    // between two calls. They must test the result for null before using it.
    LuaEngine* engine = LuaEngine::peekInstance();
    return engine ? engine->getLuaStack() : nullptr;
}

// (receiver, Lua function): the function's id stored under the receiver's
// handler type, replacing an earlier one.
int registerOwnHandler(lua_State* L, const char* luaClass, const char* method, const char* context,
                       ScriptHandlerMgr::HandlerType type)
{
    // The owner is taken as a plain Ref, so nodes and menu items share this code. luaClass sets
    // which receivers are accepted; method and context only name the call in error texts.
    Ref* owner = luaManualReceiver(L, luaClass);
    if (!owner)
        return luaerr_invalid_self(L, method);
    // The receiver fills slot 1, so it is taken off the count.
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return luaerr_count(L, LuaErrorText::CountNewline, context, argc, 1);
    // The function is registered only after both checks, so a refused call leaves no function id
    // behind.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(owner, toluafixRegisterFunction(L, 2), type);
    return 0;
}

int unregisterOwnHandler(lua_State* L, const char* luaClass, const char* method, const char* context,
                         ScriptHandlerMgr::HandlerType type)
{
    Ref* owner = luaManualReceiver(L, luaClass);
    if (!owner)
        return luaerr_invalid_self(L, method);
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return luaerr_count(L, LuaErrorText::CountNewline, context, argc, 0);
    // The owner and type are enough to find the handler, so the script need not pass its function
    // again.
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(owner, type);
    return 0;
}

int lua_veved2er_Node_registerScriptHandler(lua_State* L)
{
    return registerOwnHandler(L, "cc.Node", "registerScriptHandler", "cc.Node:registerScriptHandler",
                              ScriptHandlerMgr::HandlerType::NODE_EVENT);
}

int lua_veved2er_Node_unregisterScriptHandler(lua_State* L)
{
    return unregisterOwnHandler(L, "cc.Node", "unregisterScriptHandler", "cc.Node:unregisterScriptHandler",
                                ScriptHandlerMgr::HandlerType::NODE_EVENT);
}

int lua_veved2er_MenuItem_registerScriptTapHandler(lua_State* L)
{
    // A menu item is also a cc.Node. Since the tap handler has its own type, it can stand beside a
    // NODE_EVENT handler on the same item without replacing it.
    return registerOwnHandler(L, "cc.MenuItem", "registerScriptTapHandler", "cc.MenuItem:registerScriptTapHandler",
                              ScriptHandlerMgr::HandlerType::MENU_ITEM_TAP);
}

int lua_veved2er_MenuItem_unregisterScriptTapHandler(lua_State* L)
{
    return unregisterOwnHandler(L, "cc.MenuItem", "unregisterScriptTapHandler",
                                "cc.MenuItem:unregisterScriptTapHandler", ScriptHandlerMgr::HandlerType::MENU_ITEM_TAP);
}

int lua_veved2er_Node_scheduleUpdateWithPriorityLua(lua_State* L)
{
    auto* node = luaManualSelf<Node>(L, "cc.Node");
    if (!node)
        return luaerr_invalid_self(L, "scheduleUpdateWithPriorityLua");
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return luaerr_count(L, LuaErrorText::CountNewline, "cc.Node:scheduleUpdateWithPriorityLua", argc, 2);
    // The priority is converted before the function is registered, so a bad priority returns
    // without taking a function id.
    int priority = 0;
    if (!luaconv_to_int32(L, 3, &priority, "cc.Node:scheduleUpdateWithPriorityLua"))
        return 0;
    node->scheduleUpdateWithPriorityLua(toluafixRegisterFunction(L, 2), priority);
    return 0;
}

// A keyed timer's callable: the handler with dt. Its id is never released.
void callTimerHandler(int handler, float dt)
{
    LuaStack* stack = liveLuaStack();
    if (!stack)
        return;
    // The argument is pushed first, and the 1 passed to callHandler counts it.
    stack->pushFloatValue(dt);
    stack->callHandler(handler, 1);
}

int lua_veved2er_Node_schedule(lua_State* L)
{
    auto* node = luaManualSelf<Node>(L, "cc.Node");
    if (!node)
        return luaerr_invalid_self(L, "schedule");
    const int argc = lua_gettop(L) - 1;
    if (argc != 3)
        return luaerr_count(L, LuaErrorText::CountNewline, "cc.Node:tolua_Veved2d_Node_schedule", argc, 3);
    // The interval is read as a 32-bit integer and only then cast to float, so the timer gets a
    // whole number.
    int interval = 0;
    std::string key;
    if (!luaconv_to_int32(L, 3, &interval, "cc.Node:schedule") || !luaconv_to_std_string(L, 4, &key, "cc.Node:schedule"))
        return 0;
    // Both conversions have passed by now. The callable keeps only the integer id, not the Lua
    // state, and so can outlive the engine: callTimerHandler then finds no stack and returns.
    const int handler = toluafixRegisterFunction(L, 2);
    node->schedule([handler](float dt) { callTimerHandler(handler, dt); }, static_cast<float>(interval), key);
    return 0;
}

int lua_veved2er_Node_unschedule(lua_State* L)
{
    auto* node = luaManualSelf<Node>(L, "cc.Node");
    if (!node)
        return luaerr_invalid_self(L, "unschedule");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return luaerr_count(L, LuaErrorText::CountNewline, "cc.Node:tolua_Veved2d_Node_unschedule", argc, 1);
    // The key must be the string given to schedule; the Lua function plays no part in the lookup.
    // If it cannot be converted, no timer is touched.
    std::string key;
    if (luaconv_to_std_string(L, 2, &key, "cc.Node:unschedule"))
        node->unschedule(key);
    return 0;
}

int lua_veved2er_Node_unscheduleAllCallbacks(lua_State* L)
{
    auto* node = luaManualSelf<Node>(L, "cc.Node");
    if (!node)
        return luaerr_invalid_self(L, "unscheduleAllCallbacks");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return luaerr_count(L, LuaErrorText::CountNewline, "cc.Node:tolua_Veved2d_Node_unscheduleAllCallbacks", argc, 0);
    node->unscheduleAllCallbacks();
    return 0;
}

int lua_veved2er_Node_unscheduleUpdate(lua_State* L)
{
    auto* node = luaManualSelf<Node>(L, "cc.Node");
    if (!node)
        return luaerr_invalid_self(L, "unscheduleUpdate");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return luaerr_count(L, LuaErrorText::CountNewline, "cc.Node:unscheduleUpdate", argc, 0);
    node->unscheduleUpdate();
    return 0;
}

int lua_veved2er_Node_enumerateChildren(lua_State* L)
{
    auto* node = luaManualSelf<Node>(L, "cc.Node");
    if (!node)
        return luaerr_invalid_self(L, "enumerateChildren");
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return luaerr_count(L, LuaErrorText::CountMethod, "enumerateChildren", argc, 2);
    {
        const std::string name = luaManualToString(L, 2);
        const int handler = toluafixRegisterFunction(L, 3);
        // With no stack the callback answers true, the same as for a nonzero handler result. A
        // handler result of zero gives false.
        node->enumerateChildren(name, [handler](Node* child) {
            LuaStack* stack = liveLuaStack();
            if (!stack)
                return true;
            stack->pushRefObject(child, "cc.Node");
            return stack->callHandler(handler, 1) != 0;
        });
        // The id can be released here because the callback is used only while enumerateChildren
        // runs. If the callback were ever stored for later, this line would free the function too
        // early.
        LuaEngine::getInstance()->releaseScriptHandler(handler);
    }
    // The receiver: the handler calls leave this function's slots as they were.
    lua_settop(L, 1);
    // Returning the receiver lets a script chain another call on the node.
    return 1;
}

int lua_veved2er_Scheduler_scheduleScriptFunc(lua_State* L)
{
    auto* scheduler = luaManualSelf<Scheduler>(L, "cc.Scheduler");
    if (!scheduler)
        return luaerr_invalid_self(L, "scheduleScriptFunc");
    const int argc = lua_gettop(L) - 1;
    if (argc != 3)
        return luaerr_count(L, LuaErrorText::CountNewline, "cc.Scheduler:scheduleScriptFunc", argc, 3);
    // lua_tonumber gives 0 for a value that is not a number, so such an interval becomes 0 and
    // raises no error. For the paused flag, Lua counts only nil and false as false, so a 0 there
    // means paused.
    const float interval = veved2d::checked::toFloat(lua_tonumber(L, 3));
    const bool paused = lua_toboolean(L, 4) != 0;
    const int handler = toluafixRegisterFunction(L, 2);
    // The script must keep this number, as unscheduleScriptEntry takes it to stop the timer.
    lua_pushnumber(L, scheduler->scheduleScriptFunc(handler, interval, paused));
    return 1;
}

int lua_veved2er_Scheduler_unscheduleScriptEntry(lua_State* L)
{
    auto* scheduler = luaManualSelf<Scheduler>(L, "cc.Scheduler");
    if (!scheduler)
        return luaerr_invalid_self(L, "unscheduleScriptEntry");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return luaerr_count(L, LuaErrorText::CountNewline, "cc.Scheduler:unscheduleScriptEntry", argc, 1);
    // the low 32 bits of the 64-bit truncation, as the binder's unsigned int
    scheduler->unscheduleScriptEntry(veved2d::checked::lowBits<unsigned int>(lua_tonumber(L, 2)));
    return 0;
}

// The parameter of a call-func action: a registry reference handed to the
// first run only, dropped then or with the action (in the state it was
// taken in, while that state lives).
class CallFuncParameter {
public:
    // Takes over the registry reference: from here on this object alone releases it.
    CallFuncParameter(lua_State* L, int ref)
        : _state(L)
        , _ref(ref)
    {
    }
    ~CallFuncParameter() { drop(); }
    // Two copies would release the same registry slot twice, and the second release could hit a
    // slot already reused for another value.
    CallFuncParameter(const CallFuncParameter&) = delete;
    CallFuncParameter& operator=(const CallFuncParameter&) = delete;

    bool held() const { return _ref != LUA_NOREF; }
    // A reference is only meaningful in the registry it came from. If a new engine has replaced
    // the old one, the same number may stand for an unrelated value there.
    bool heldIn(lua_State* L) const { return held() && _state == L; }
    int ref() const { return _ref; }
    // May be called more than once: after the first call the reference is LUA_NOREF and nothing
    // more is released. The destructor relies on this after a run has already dropped it.
    void drop()
    {
        LuaStack* stack = liveLuaStack();
        // The state is touched only while the live engine still owns it, since luaL_unref on a
        // closed state would use freed memory.
        if (held() && stack && stack->getLuaState() == _state)
            luaL_unref(_state, LUA_REGISTRYINDEX, _ref);
        _ref = LUA_NOREF;
    }

private:
    lua_State* _state;
    int _ref;
};

void runLuaCallFunc(void* action, Node* target, CallFuncParameter* parameter)
{
    // The handler is looked up at each run under the action's pointer, the key that create
    // registers it with. A result of 0 means there is none, and the run does nothing.
    const int handler =
        ScriptHandlerMgr::getInstance()->getScriptHandler(action, ScriptHandlerMgr::HandlerType::CALL_FUNC);
    LuaStack* stack = liveLuaStack();
    if (!handler || !stack)
        return;
    lua_State* L = stack->getLuaState();
    // Back to this top at the end: the action may step inside a binding.
    const int top = lua_gettop(L);
    if (target)
        stack->pushRefObject(target, "cc.Node");
    else
        lua_pushnil(L);
    // The target, or nil in its place, is always the first argument, so the count starts at 1.
    int argc = 1;
    const bool hadParameter = parameter && parameter->heldIn(L);
    if (hadParameter) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, parameter->ref());
        // Only a table is passed on. With a table the handler gets (target, table) and argc is 2;
        // with a string such as "x" the value is popped again and argc stays 1, so the stack
        // matches the count.
        if (lua_istable(L, -1))
            argc = 2;
        else
            lua_pop(L, 1);
    }
    stack->callHandler(handler, argc);
    // Dropped after the first run even if it was not a table. A later run of the same action finds
    // nothing held and passes the target alone.
    if (hadParameter)
        parameter->drop();
    lua_settop(L, top);
}

int lua_veved2er_CallFunc_create(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 1 && argc != 2)
        return luaerr_count(L, LuaErrorText::CountNewline, "cc.CallFunc:create", argc, 1);
    const int handler = toluafixRegisterFunction(L, 2);
    std::shared_ptr<CallFuncParameter> parameter;
    if (argc == 2) {
        // Kept with the engine's main state: L may be a coroutine, which
        // shares its registry.
        LuaStack* stack = liveLuaStack();
        // luaL_ref pops the value it stores, so a copy is pushed first and the argument slots stay
        // in place.
        lua_pushvalue(L, 3);
        parameter = std::make_shared<CallFuncParameter>(stack ? stack->getLuaState() : L,
                                                        luaL_ref(L, LUA_REGISTRYINDEX));
    }
    auto* action = new LuaCallFunc();
    // The callback owns the parameter through the shared pointer, so an action that is destroyed
    // without running still releases the reference.
    action->initWithLuaCallback(
        [parameter](void* self, Node* target) { runLuaCallFunc(self, target, parameter.get()); });
    action->autorelease();
    // Registered under the action's pointer, so this has to wait until the action exists.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(action, handler, ScriptHandlerMgr::HandlerType::CALL_FUNC);
    luaManualPushObject(L, action, "cc.CallFunc");
    return 1;
}

int lua_veved2er_TextureCache_addImageAsync(lua_State* L)
{
    auto* cache = luaManualSelf<TextureCache>(L, "cc.TextureCache");
    if (!cache)
        return luaerr_invalid_self(L, "addImageAsync");
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return luaerr_count_format(L, luaerr_text::kCountTextureCache, "cc.TextureCache:addImageAsync", argc, 2);
    const std::string path = luaManualToString(L, 2);
    const int handler = toluafixRegisterFunction(L, 3);
    // The callback holds only the function id and may run after this call has returned.
    cache->addImageAsync(path, [handler](Texture2D* texture) {
        LuaStack* stack = liveLuaStack();
        if (!stack)
            return;
        // A null texture reaches the script as nil, so the handler is called in that case too and
        // can test its argument.
        if (texture)
            stack->pushRefObject(texture, "cc.Texture2D");
        else
            stack->pushNilValue();
        stack->callHandler(handler, 1);
        // The handler serves one load, so its id is released, but only after the call that needs
        // it.
        stack->releaseHandler(handler);
    });
    return 0;
}

} // namespace

// The pair of null pointers ends the list, so new entries go before it. These add to the kNodeRows
// functions of cc.Node.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualNodeFunctions) = {
    {"registerScriptHandler", lua_veved2er_Node_registerScriptHandler},
    {"unregisterScriptHandler", lua_veved2er_Node_unregisterScriptHandler},
    {"scheduleUpdateWithPriorityLua", lua_veved2er_Node_scheduleUpdateWithPriorityLua},
    {"schedule", lua_veved2er_Node_schedule},
    {"unschedule", lua_veved2er_Node_unschedule},
    {"unscheduleAllCallbacks", lua_veved2er_Node_unscheduleAllCallbacks},
    {"unscheduleUpdate", lua_veved2er_Node_unscheduleUpdate},
    {"enumerateChildren", lua_veved2er_Node_enumerateChildren},
    {"getPosition", lua_veved2er_Node_getPosition},
    {"setAnchorPoint", lua_veved2er_Node_setAnchorPoint},
    {"setContentSize", lua_veved2er_Node_setContentSize},
    {"setAdditionalTransform", lua_veved2er_Node_setAdditionalTransform},
    {"setRotationQuat", lua_veved2er_Node_setRotationQuat},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualMenuItemFunctions) = {
    {"registerScriptTapHandler", lua_veved2er_MenuItem_registerScriptTapHandler},
    {"unregisterScriptTapHandler", lua_veved2er_MenuItem_unregisterScriptTapHandler},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualSchedulerFunctions) = {
    {"scheduleScriptFunc", lua_veved2er_Scheduler_scheduleScriptFunc},
    {"unscheduleScriptEntry", lua_veved2er_Scheduler_unscheduleScriptEntry},
    {nullptr, nullptr},
};
// create is called on the class itself, which takes slot 1 as a receiver would; the function is
// therefore in slot 2 and the optional parameter in slot 3.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualCallFuncFunctions) = {
    {"create", lua_veved2er_CallFunc_create},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualTextureCacheFunctions) = {
    {"addImageAsync", lua_veved2er_TextureCache_addImageAsync},
    {nullptr, nullptr},
};

} // namespace veved2d

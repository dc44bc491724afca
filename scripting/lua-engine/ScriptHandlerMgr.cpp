/*
 * Keeps a list of (type, handler id) pairs for each object address and offers part of that
 * registry to Lua. Ids that are replaced or removed are released through the LuaEngine. The map
 * neither retains objects nor notices their end, so removeObjectAllHandlers has to run before an
 * address is reused, or the next object there inherits the old handlers. The Lua functions check
 * their arguments, fetch the manager and forward to the methods.
 */
#include "scripting/lua-engine/ScriptHandlerMgr.h"

#include "scripting/lua-engine/LuaClassRegistry.h"

#include "engine/base/Ref.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <tolua++.h>

namespace veved2d {

namespace {

ScriptHandlerMgr* s_scriptHandlerMgr = nullptr;

void releaseHandlerId(int handler)
{
    // With no engine instance the release is skipped, and the manager just forgets the id.
    if (LuaEngine* engine = LuaEngine::peekInstance())
        engine->releaseScriptHandler(handler);
}

} // namespace

ScriptHandlerMgr* ScriptHandlerMgr::getInstance()
{
    if (!s_scriptHandlerMgr)
        s_scriptHandlerMgr = new ScriptHandlerMgr();
    return s_scriptHandlerMgr;
}

ScriptHandlerMgr::~ScriptHandlerMgr() = default;

// A replaced type moves to the end of the list: with types 7 and 8 stored, registering 7 again
// leaves 8, 7. The order matters to registerCustomScriptHandler, which reads the last pair, and to
// the release order in removeObjectAllHandlers.
void ScriptHandlerMgr::registerScriptHandler(void* object, int handler, HandlerType type)
{
    if (!object)
        return;
    HandlerPairs& pairs = _mapObjectHandlers[object];
    for (auto it = pairs.begin(); it != pairs.end(); ++it) {
        if (it->first == type) {
            const int old = it->second;
            pairs.erase(it);
            releaseHandlerId(old);
            break;
        }
    }
    pairs.emplace_back(type, handler);
}

void ScriptHandlerMgr::registerControlEventHandlers(void* control, int handler, int mask)
{
    const int first = static_cast<int>(HandlerType::CONTROL_EVENT_FIRST);
    // 15 - 7 + 1 gives 9 kinds, bits 0 to 8. A mask of 5 (bits 0 and 2) therefore registers types
    // 7 and 9, the first with handler itself and the second with a renewed id.
    const int kinds = static_cast<int>(HandlerType::CONTROL_EVENT_LAST) - first + 1;
    bool stored = false;
    for (int i = 0; i < kinds; ++i) {
        if (!(mask & (1 << i)))
            continue;
        int id = handler;
        if (stored) {
            // Replacing or removing one type must not release another's id.
            LuaEngine* engine = LuaEngine::peekInstance();
            id = engine ? engine->renewScriptHandler(handler) : -1;
            // When no new id can be had, the type is skipped and whatever handler it had before
            // stays registered.
            if (id <= 0)
                continue;
        }
        stored = true;
        registerScriptHandler(control, id, static_cast<HandlerType>(first + i));
    }
}

ScriptHandlerMgr::HandlerType ScriptHandlerMgr::registerCustomScriptHandler(void* object, int handler)
{
    HandlerType type = HandlerType::EVENT_CUSTOM_BEGAN;
    if (!object)
        return type;
    HandlerPairs& pairs = _mapObjectHandlers[object];
    // The first custom handler of an object without pairs gets 10000, and a second one right after
    // it gets 10001. The caller needs the returned type to look the handler up or remove it later.
    if (!pairs.empty())
        type = static_cast<HandlerType>(static_cast<int>(pairs.back().first) + 1);
    pairs.emplace_back(type, handler);
    return type;
}

int ScriptHandlerMgr::getScriptHandler(void* object, HandlerType type) const
{
    if (!object)
        return 0;
    // Uses find rather than operator[], so asking about an unknown object adds no empty list to
    // the map.
    auto entry = _mapObjectHandlers.find(object);
    if (entry == _mapObjectHandlers.end())
        return 0;
    for (const auto& pair : entry->second)
        if (pair.first == type)
            return pair.second;
    return 0;
}

void ScriptHandlerMgr::unregisterScriptHandler(void* object, HandlerType type)
{
    auto entry = _mapObjectHandlers.find(object);
    if (entry == _mapObjectHandlers.end())
        return;
    HandlerPairs& pairs = entry->second;
    for (auto it = pairs.begin(); it != pairs.end(); ++it) {
        if (it->first == type) {
            // The id is read before erase invalidates the iterator, and the return below keeps the
            // loop from using it again. The object's entry stays in the map even when its list
            // becomes empty.
            const int handler = it->second;
            pairs.erase(it);
            releaseHandlerId(handler);
            return;
        }
    }
}

void ScriptHandlerMgr::removeObjectAllHandlers(void* object)
{
    auto entry = _mapObjectHandlers.find(object);
    if (entry == _mapObjectHandlers.end())
        return;
    // Releasing may reach back into the manager; work on a detached list.
    HandlerPairs pairs = std::move(entry->second);
    // With the entry gone before the first release, a lookup made during the loop finds nothing,
    // and a handler registered for the same object meanwhile goes into a new list that this call
    // leaves alone.
    _mapObjectHandlers.erase(entry);
    for (const auto& pair : pairs)
        releaseHandlerId(pair.second);
}

namespace {

// The argument checks, the pushed instance and the class registration all use this name; if they
// differed, the checks would reject the manager.
const char* const kMgrType = "ScriptHandlerMgr";

// The receiver of a method; a null manager raises the binding's error.
ScriptHandlerMgr* receiver(lua_State* L, const char* binding)
{
    auto* mgr = static_cast<ScriptHandlerMgr*>(tolua_tousertype(L, 1, nullptr));
    if (!mgr) {
        lua_pushfstring(L, "invalid 'scriptHanlderMgr' in function '%s'\n", binding);
        // lua_error does not return, so callers can use the result without a null test.
        lua_error(L);
    }
    return mgr;
}

int luaMgrGetInstance(lua_State* L)
{
    tolua_Error err;
    // Expects the class table itself as the only argument, as in ScriptHandlerMgr:getInstance().
    if (!tolua_isusertable(L, 1, kMgrType, 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'getInstance'.", &err);
        return 0;
    }
    tolua_pushusertype(L, ScriptHandlerMgr::getInstance(), kMgrType);
    return 1;
}

int luaMgrRegisterScriptHandler(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, kMgrType, 0, &err) || !tolua_isusertype(L, 2, "cc.Ref", 0, &err)
        || !toluafixCheckFunction(L, 3, "LUA_FUNCTION", 0, &err) || !tolua_isnumber(L, 4, 0, &err)
        || !tolua_isnoobj(L, 5, &err)) {
        tolua_error(L, "#ferror in function 'registerScriptHandler'.", &err);
        return 0;
    }
    ScriptHandlerMgr* mgr = receiver(L, "tolua_Veved2d_ScriptHandlerMgr_registerScriptHandler00");
    // The registry key is the exact pointer held by the Lua object, so C++ code that looks the
    // handler up must pass the same address.
    auto* object = static_cast<Ref*>(tolua_tousertype(L, 2, nullptr));
    // Turns the Lua function at index 3 into the integer id that the registry stores.
    const int handler = toluafixRegisterFunction(L, 3);
    int type = 0;
    luaconv_to_int32(L, 4, &type);
    if (object)
        mgr->registerScriptHandler(object, handler, static_cast<ScriptHandlerMgr::HandlerType>(type));
    return 1;
}

int luaMgrUnregisterScriptHandler(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, kMgrType, 0, &err) || !tolua_isusertype(L, 2, "cc.Ref", 0, &err)
        || !tolua_isnumber(L, 3, 0, &err) || !tolua_isnoobj(L, 4, &err)) {
        tolua_error(L, "#ferror in function 'unregisterScriptHandler'.", &err);
        return 0;
    }
    ScriptHandlerMgr* mgr = receiver(L, "tolua_Veved2d_ScriptHandlerMgr_unregisterScriptHandler00");
    auto* object = static_cast<Ref*>(tolua_tousertype(L, 2, nullptr));
    int type = 0;
    luaconv_to_int32(L, 3, &type);
    // A nil object passes the tolua check and arrives as null, which matches no entry because
    // neither register method stores one. The type number is cast without a range check, so custom
    // types from 10000 up can be passed too.
    mgr->unregisterScriptHandler(object, static_cast<ScriptHandlerMgr::HandlerType>(type));
    return 1;
}

int luaMgrRemoveObjectAllHandlers(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, kMgrType, 0, &err) || !tolua_isusertype(L, 2, "cc.Ref", 0, &err)
        || !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'removeObjectAllHandlers'.", &err);
        return 0;
    }
    ScriptHandlerMgr* mgr = receiver(L, "tolua_Veved2d_ScriptHandlerMgr_removeObjectAllHandlers00");
    mgr->removeObjectAllHandlers(tolua_tousertype(L, 2, nullptr));
    // Nothing is pushed, so the one result the script receives is the value on top of the stack,
    // its own object argument.
    return 1;
}

} // namespace

int lua_register_script_handler_mgr(lua_State* L)
{
    tolua_open(L);
    tolua_usertype(L, "cc.Ref");
    tolua_usertype(L, kMgrType);
    tolua_usertype(L, "ScheduleHandlerDelegate");
    static const luaL_Reg kFunctions[] = {
        {"getInstance", luaMgrGetInstance},
        {"registerScriptHandler", luaMgrRegisterScriptHandler},
        {"unregisterScriptHandler", luaMgrUnregisterScriptHandler},
        {"removeObjectAllHandlers", luaMgrRemoveObjectAllHandlers},
    };
    // The globals table is the target of the registration and is popped again afterwards.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    luaclass_register(L, nullptr, kMgrType, kMgrType, "", kFunctions, sizeof kFunctions / sizeof kFunctions[0]);
    lua_pop(L, 1);
    return 0;
}

} // namespace veved2d

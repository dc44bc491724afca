#include "client-kernel/LuaKernelClasses.h"

#include "engine/base/script/ScriptSupport.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaEngine.h"

#include <tolua++.h>

namespace veved2d {

void luaRegisterKernelClass(lua_State* L, const char* className, const char* luaType, const char* baseType,
                            const luaL_Reg* functions, size_t count)
{
    // Objects that die must clear their userdata: the Lua engine has to be
    // the script engine.
    if (LuaEngine* engine = LuaEngine::peekInstance()) {
        ScriptEngineRegistry* registry = ScriptEngineRegistry::getInstance();
        if (registry->getScriptEngine() != engine)
            registry->setScriptEngine(engine);
    }
    tolua_usertype(L, baseType);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    luaclass_open_module(L, "cc");
    luaclass_register(L, nullptr, className, luaType, baseType, functions, count);
    luaclass_close(L);
    lua_pop(L, 1);
}

} // namespace veved2d

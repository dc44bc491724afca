#include "client-kernel/LuaKernelClasses.h"

#include "engine/base/ScriptSupport.h"
#include "scripting/lua-engine/LuaEngine.h"

#include <tolua++.h>

namespace veved2d {

void luaRegisterKernelClass(lua_State* L, const char* className, const char* luaType, const luaL_Reg* functions,
                            size_t count)
{
    // Objects that die must clear their userdata: the Lua engine has to be
    // the script engine.
    if (LuaEngine* engine = LuaEngine::peekInstance()) {
        ScriptEngineRegistry* registry = ScriptEngineRegistry::getInstance();
        if (registry->getScriptEngine() != engine)
            registry->setScriptEngine(engine);
    }
    tolua_usertype(L, "cc.Node");
    tolua_usertype(L, luaType);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    tolua_cclass(L, className, luaType, "cc.Node", nullptr);
    tolua_beginmodule(L, className);
    for (size_t i = 0; i < count; ++i)
        tolua_function(L, functions[i].name, functions[i].func);
    tolua_endmodule(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
}

} // namespace veved2d

/*
 * Makes the kernel's modules and classes available to a Lua state. The modules are only placed in
 * package.preload, so an opener runs when a script first requires it, while the classes are
 * registered at once.
 */
#include "client-kernel/KernelModules.h"

#include "client-kernel/ClientSocket.h"
#include "client-kernel/DevInfo.h"
#include "client-kernel/LuaKernelClasses.h"
#include "client-kernel/Md5Module.h"
#include "client-kernel/OoModule.h"
#include "client-kernel/Protocal.h"
#include "scripting/lua-engine/LuaCallHold.h"

namespace veved2d {

int lua_register_kernel_modules(lua_State* L)
{
    static const luaL_Reg modules[] = {
        {"devinfo", luaopen_devinfo},
        {"md5", luaopen_md5},
        {"oo", luaopen_oo},
        {"protocal", luaopen_protocal},
    };
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return 0;
    }
    lua_getfield(L, -1, "preload");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 2);
        return 0;
    }
    // The function is on top and preload just below it, hence index -2.
    for (const luaL_Reg& module : modules) {
        luahold_push_function(L, module.func);
        lua_setfield(L, -2, module.name);
    }
    lua_pop(L, 2);
    return 1;
}

void lua_register_client_kernel(lua_State* L)
{
    lua_getglobal(L, "_G");
    lua_register_kernel_modules(L);
    // Removes the _G pushed above; this relies on the module registration leaving the stack
    // unchanged.
    lua_pop(L, 1);

    lua_register_CCmd_Data(L);
    lua_register_Integer64(L);
    lua_register_CClientSocket(L);
}

} // namespace veved2d

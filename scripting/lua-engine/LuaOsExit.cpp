#include "scripting/lua-engine/LuaOsExit.h"

#include "engine/network/WebSocket.h"
#include "scripting/lua-engine/LuaCallHold.h"
#include "engine/base/process/ProcessEnd.h"

#include <cstdlib>

namespace veved2d {

namespace {

int luaOsExit(lua_State* L)
{
    const int status = luaL_optint(L, 1, EXIT_SUCCESS);
    ProcessEnd::exit(status);
}

} // namespace

int lua_register_os_exit(lua_State* L)
{
    lua_getglobal(L, "os");
    if (lua_istable(L, -1)) {
        luahold_push_function(L, luaOsExit);
        lua_setfield(L, -2, "exit");
    }
    lua_pop(L, 1);
    return 0;
}

} // namespace veved2d

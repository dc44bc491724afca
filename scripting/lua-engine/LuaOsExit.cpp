#include "scripting/lua-engine/LuaOsExit.h"

#include "engine/network/WebSocket.h"
#include "scripting/lua-engine/LuaCallHold.h"
#include "engine/base/CheckedNumbers.h"
#include "engine/base/process/ProcessEnd.h"

#include <cstdlib>

namespace veved2d {

namespace {

int luaOsExit(lua_State* L)
{
    // the binder's int: past int's range (or NaN) the smallest int
    const int status = checked::orDefault<int32_t>(luaL_optnumber(L, 1, EXIT_SUCCESS), INT32_MIN);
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

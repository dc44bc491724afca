#pragma once

#include "client-kernel/LuaKernelClasses.h"
#include "engine/base/AutoreleasePool.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <tolua++.h>

#include <string>

namespace veved2d {
namespace kernel_test {

// A raw Lua state with the kernel classes registered. The pool outlives the
// state, so every object a script made stays alive while Lua holds it.
class KernelLua : public ::testing::Test {
protected:
    KernelLua()
        : L(luaL_newstate())
    {
        luaL_openlibs(L);
        tolua_open(L);
        toluafixOpen(L);
        lua_register_CCmd_Data(L);
        lua_register_Integer64(L);
    }

    ~KernelLua() override { lua_close(L); }

    // Runs a chunk; "" on success, else the error text.
    std::string run(const std::string& code)
    {
        if (luaL_dostring(L, code.c_str()) == 0)
            return "";
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        return message;
    }

    // The first value of a Lua expression as text (tostring), "none" when
    // it gives no value, or "error: ...".
    std::string eval(const std::string& expression)
    {
        const std::string error = run("__result = (function(...) if select('#', ...) == 0 then return 'none' end "
                                      "return tostring((...)) end)(" + expression + ")");
        if (!error.empty())
            return "error: " + error;
        lua_getglobal(L, "__result");
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }

    AutoreleasePool pool;
    lua_State* L;
};

} // namespace kernel_test
} // namespace veved2d

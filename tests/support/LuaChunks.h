#pragma once

// Lua text run from a test: a chunk's error, an expression's text.

#include <lua.hpp>

#include <string>

namespace testsupport {

// Runs the chunk: "" when it ran, else its error message.
inline std::string runLua(lua_State* L, const std::string& code)
{
    std::string message;
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
    }
    return message;
}

// tostring() of the expression, or "<error: ...>".
inline std::string evalLua(lua_State* L, const std::string& expression)
{
    std::string result;
    if (luaL_loadstring(L, ("return tostring(" + expression + ")").c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0)
        result = std::string("<error: ") + lua_tostring(L, -1) + ">";
    else
        result = lua_tostring(L, -1);
    lua_pop(L, 1);
    return result;
}

} // namespace testsupport

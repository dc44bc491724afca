#pragma once

// The OpenGL surfaces of the Lua host: cc.GLNode, cc.DrawPrimitives and the
// "gl" module of 128 functions.

#include <lua.hpp>

#include <cstddef>

namespace veved2d {

// cc.GLNode (create, setShaderProgram), cc.DrawPrimitives and gl; called
// with the cc module registered. Stack unchanged. Returns 1.
int lua_register_opengl_modules(lua_State* L);
// Adds registerScriptDrawHandler and unregisterScriptDrawHandler to
// cc.GLNode. 0 for a null state, else 1.
int lua_register_glnode_draw_handler_methods(lua_State* L);

// One gl function: its Lua name, the name its argument errors give, and
// the binding (the name is the closure's upvalue 1).
struct LuaGlFunction {
    const char* luaName;
    const char* errorName;
    lua_CFunction fn;
};
// The gl functions, in module order.
extern const LuaGlFunction kLuaGlFunctions[];
extern const size_t kLuaGlFunctionCount;
// The cc.DrawPrimitives functions.
extern const luaL_Reg kLuaDrawPrimitivesFunctions[];
extern const size_t kLuaDrawPrimitivesFunctionCount;

// Pushes the GL_EXTENSIONS text split into names at spaces and commas (the
// character after a separator always starts the next name).
void luaGlPushExtensionNames(lua_State* L, const char* extensions);

} // namespace veved2d

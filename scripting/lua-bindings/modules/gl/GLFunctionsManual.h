/*
 * Declares Lua C functions of the shape that LuaGlFunction::fn holds: each takes the Lua state,
 * with its arguments on the stack, and returns the number of results it leaves there. The table
 * loop in lua_register_opengl_modules wraps each binding it lists in a closure whose upvalue 1 is
 * the name used in argument errors. A binding that reads that upvalue therefore has to be
 * installed through the table, as a bare lua_pushcfunction would leave the upvalue absent. An
 * added declaration becomes callable from Lua only once a registration names it.
 */
#pragma once

// The gl functions with an algorithm of their own (arrays, getters, the
// extension list, element draws); the plain forwards are in GLForwardManual.h.

#include <lua.hpp>

namespace veved2d {
namespace lua_gl {

int getSupportedExtensions(lua_State* L);
int bufferData(lua_State* L);
int bufferSubData(lua_State* L);
int compressedTexImage2D(lua_State* L);
int compressedTexSubImage2D(lua_State* L);
int createBuffer(lua_State* L);
int createTexture(lua_State* L);
int createFramebuffer(lua_State* L);
int createRenderbuffer(lua_State* L);
int deleteBuffer(lua_State* L);
int deleteFramebuffer(lua_State* L);
int deleteRenderbuffer(lua_State* L);
int deleteTexture(lua_State* L);
int drawArrays(lua_State* L);
int drawElements(lua_State* L);
int getActiveAttrib(lua_State* L);
int getActiveUniform(lua_State* L);
int getAttachedShaders(lua_State* L);
int getProgramInfoLog(lua_State* L);
int getShaderInfoLog(lua_State* L);
int getShaderSource(lua_State* L);
int getProgramParameter(lua_State* L);
int getShaderParameter(lua_State* L);
int getTexParameter(lua_State* L);
int getUniform(lua_State* L);
int readPixels(lua_State* L);
int shaderSource(lua_State* L);
int texImage2D(lua_State* L);
int texSubImage2D(lua_State* L);
int uniform1fv(lua_State* L);
int uniform2fv(lua_State* L);
int uniform3fv(lua_State* L);
int uniform4fv(lua_State* L);
int uniform1iv(lua_State* L);
int uniform2iv(lua_State* L);
int uniform3iv(lua_State* L);
int uniform4iv(lua_State* L);
int uniformMatrix2fv(lua_State* L);
int uniformMatrix3fv(lua_State* L);
int uniformMatrix4fv(lua_State* L);
int vertexAttrib1fv(lua_State* L);
int vertexAttrib2fv(lua_State* L);
int vertexAttrib3fv(lua_State* L);
int vertexAttrib4fv(lua_State* L);
int vertexAttribPointer(lua_State* L);
int enableVertexAttribs(lua_State* L);
int clearDepthf(lua_State* L);
int depthRangef(lua_State* L);
int releaseShaderCompiler(lua_State* L);

} // namespace lua_gl
} // namespace veved2d

/*
 * Exposes the scripted GL node, the primitive drawing functions and the gl functions to Lua.
 * lua_register_opengl_modules builds the tables, and lua_register_glnode_draw_handler_methods
 * later adds two methods to the node class it declared, so it has to run second. The node methods
 * check their arguments before they touch an object and report a mismatch through the error record
 * that tolua::entry supplies. A handler registered here is kept by ScriptHandlerMgr under
 * GLNODE_DRAW, which is where GLNode looks it up when it is drawn.
 */
#include "scripting/lua-bindings/modules/gl/OpenGLManual.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"

#include "engine/renderer/shaders/GLProgram.h"
#include "scripting/lua-bindings/binder/BinderTolua.h"
#include "scripting/lua-bindings/modules/gl/GLNode.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "scripting/lua-engine/LuaCallHold.h"

namespace veved2d {

namespace lua_opengl {

using namespace tolua;

constexpr const char kGLNodeType[] = "cc.GLNode";

int glNodeCreate(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "create", {classTable(kGLNodeType)}))
        return 0;
    auto* node = new (std::nothrow) GLNode();
    if (!node)
        return 0;
    node->autorelease();
    toluafixPushRefObject(L, static_cast<int>(node->_ID), &node->_luaID, node, kGLNodeType);
    return 1;
}

// Casts down from Ref by way of Node, so the compiler can adjust the address at each step. A null
// self stays null through the casts, which is why the callers test the result.
GLNode* glNodeSelf(lua_State* L, LuaErrorRecord& err, const char* function)
{
    return static_cast<GLNode*>(static_cast<Node*>(static_cast<Ref*>(self(L, err, function))));
}

int glNodeSetShaderProgram(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "setShaderProgram", {object(kGLNodeType), object("cc.GLProgram")}))
        return 0;
    GLNode* node = glNodeSelf(L, err, "setShaderProgram");
    if (node)
        node->setGLProgram(static_cast<GLProgram*>(luaManualObject(L, 2)));
    return 0;
}

int glNodeRegisterDrawHandler(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "registerScriptDrawHandler", {object(kGLNodeType), function()}))
        return 0;
    GLNode* node = glNodeSelf(L, err, "registerScriptDrawHandler");
    if (!node)
        return 0;
    // Reached only with a checked function and a live node, so a refused call leaves no registered
    // function behind.
    const int handler = toluafixRegisterFunction(L, 2);
    ScriptHandlerMgr::getInstance()->registerScriptHandler(node, handler, ScriptHandlerMgr::HandlerType::GLNODE_DRAW);
    return 0;
}

int glNodeUnregisterDrawHandler(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "unregisterScriptDrawHandler", {object(kGLNodeType)}))
        return 0;
    GLNode* node = glNodeSelf(L, err, "unregisterScriptDrawHandler");
    if (node)
        ScriptHandlerMgr::getInstance()->unregisterScriptHandler(node, ScriptHandlerMgr::HandlerType::GLNODE_DRAW);
    return 0;
}

// Runs only for userdata Lua owns, which tolua.takeownership refuses to
// grant; were it to run, a parent may still hold the node, so it releases
// rather than deletes.
int glNodeCollect(lua_State* L)
{
    if (auto* node = luaManualObject(L, 1))
        node->release();
    return 0;
}

} // namespace lua_opengl

using namespace lua_opengl;

// Nesting decides where each table ends up: DrawPrimitives is made while cc is still open and
// becomes cc.DrawPrimitives, whereas gl is made after the last luaclass_close, with the globals on
// top, and becomes a global. The final lua_pop removes the globals pushed at the start.
int lua_register_opengl_modules(lua_State* L)
{
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    luaclass_open_module(L, "cc");
    luaclass_declare(L, "GLNode", kGLNodeType, "cc.Node", glNodeCollect);
    luaclass_begin(L, "GLNode");
    luaclass_function(L, "create", tolua::entry<glNodeCreate>);
    luaclass_function(L, "setShaderProgram", tolua::entry<glNodeSetShaderProgram>);
    luaclass_close(L);

    tolua_module(L, "DrawPrimitives", 0);
    tolua_beginmodule(L, "DrawPrimitives");
    for (size_t i = 0; i < kLuaDrawPrimitivesFunctionCount; ++i)
        luahold_set_function(L, kLuaDrawPrimitivesFunctions[i].name, kLuaDrawPrimitivesFunctions[i].func);
    tolua_endmodule(L);
    luaclass_close(L);

    tolua_module(L, "gl", 0);
    tolua_beginmodule(L, "gl");
    for (size_t i = 0; i < kLuaGlFunctionCount; ++i) {
        lua_pushstring(L, kLuaGlFunctions[i].luaName);
        // A light userdata keeps only the address, so errorName must point at text that outlives
        // the Lua state. The closure takes this value off the stack as its upvalue 1, leaving the
        // key and the closure for lua_rawset.
        lua_pushlightuserdata(L, const_cast<char*>(kLuaGlFunctions[i].errorName));
        luahold_push_closure(L, kLuaGlFunctions[i].fn, 1);
        lua_rawset(L, -3);
    }
    tolua_endmodule(L);
    lua_pop(L, 1);
    return 1;
}

int lua_register_glnode_draw_handler_methods(lua_State* L)
{
    if (!L)
        return 0;
    // The class table is found in the registry under its type name. If cc.GLNode is not declared
    // yet, the lookup gives nil, nothing is added and the result is still 1.
    lua_pushstring(L, kGLNodeType);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "registerScriptDrawHandler");
        luahold_push_function(L, tolua::entry<glNodeRegisterDrawHandler>);
        lua_rawset(L, -3);
        lua_pushstring(L, "unregisterScriptDrawHandler");
        luahold_push_function(L, tolua::entry<glNodeUnregisterDrawHandler>);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    return 1;
}

} // namespace veved2d

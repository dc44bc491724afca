/*
 * Splits the drawing of a scripted node into two steps. draw stores the transform and flags and
 * queues the node's one command; when the renderer runs that command, its callback passes the
 * stored values to the Lua handler. The command is queued by address, so the node must stay alive
 * until the renderer has run it.
 */
#include "scripting/lua-bindings/modules/gl/GLNode.h"

#include "engine/renderer/Renderer.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"

using namespace veved2d;

GLNode::GLNode()
{
    // set once: a capture of this alone needs no allocation per frame
    drawCommand.func = [this] { runDrawHandler(_transform, _flags); };
}

void GLNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    drawCommand.init(getGlobalZOrder());
    _transform = transform;
    _flags = flags;
    renderer->addCommand(&drawCommand);
}

void GLNode::runDrawHandler(const Mat4& transform, std::uint32_t flags)
{
    // Looked up at run time, so a handler changed after draw still takes effect in the same pass;
    // 0 means none is registered.
    const int handler = ScriptHandlerMgr::getInstance()->getScriptHandler(
        this, ScriptHandlerMgr::HandlerType::GLNODE_DRAW);
    if (!handler)
        return;
    LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
    lua_State* L = stack->getLuaState();
    lua_newtable(L);
    // Lua arrays start at 1: m[0] lands at index 1 and m[15] at index 16.
    for (int i = 0; i < 16; ++i) {
        stack->pushFloatValue(transform.m[i]);
        lua_rawseti(L, -2, i + 1);
    }
    stack->pushInteger(static_cast<int>(flags));
    stack->callHandler(handler, 2);
}

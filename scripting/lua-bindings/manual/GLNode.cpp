/*
 * Lets a Lua function draw a node: draw queues a command, and running that command calls the
 * node's handler with the transform and the flags.
 */
#include "scripting/lua-bindings/manual/GLNode.h"

#include "engine/renderer/Renderer.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"

using namespace veved2d;

void GLNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    drawCommand.init(getGlobalZOrder());
    // Transform and flags are captured by value, since the command runs after draw has returned.
    drawCommand.func = [this, transform, flags] { runDrawHandler(transform, flags); };
    renderer->addCommand(&drawCommand);
}

void GLNode::runDrawHandler(const Mat4& transform, std::uint32_t flags)
{
    const int handler = ScriptHandlerMgr::getInstance()->getScriptHandler(
        this, ScriptHandlerMgr::HandlerType::GLNODE_DRAW);
    if (!handler)
        return;
    LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
    lua_State* L = stack->getLuaState();
    lua_newtable(L);
    for (int i = 0; i < 16; ++i) {
        stack->pushFloatValue(transform.m[i]);
        // Lua arrays start at 1, so m[0] lands at index 1 and m[15] at 16.
        lua_rawseti(L, -2, i + 1);
    }
    stack->pushInteger(static_cast<int>(flags));
    stack->callHandler(handler, 2);
    stack->clearStack();
}

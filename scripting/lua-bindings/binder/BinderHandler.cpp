/*
 * Looks up the installed Lua engine afresh for each release and argument-less call, and compares
 * its state with the one recorded at construction before releasing an id.
 */
#include "scripting/lua-bindings/binder/BinderHandler.h"

#include "engine/base/script/ScriptSupport.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/LuaStack.h"

namespace veved2d {
namespace binder {

namespace {
// Null without a Lua engine; a holder built then matches no later live state, so its destructor
// releases nothing.
lua_State* installedState()
{
    LuaStack* stack = SharedHandler::installedStack();
    return stack ? stack->getLuaState() : nullptr;
}
} // namespace

SharedHandler::SharedHandler(int handler) : _handler(handler), _state(installedState()) {}

SharedHandler::~SharedHandler()
{
    // An id of a state that is gone names nothing (or another function).
    if (LuaStack* stack = installedStack())
        if (stack->getLuaState() == _state)
            stack->releaseHandler(_handler);
}

LuaStack* SharedHandler::installedStack()
{
    ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine();
    // The kind check must come before the static_cast below, which verifies nothing at run time.
    if (!engine || engine->getScriptKind() != kScriptKindLua)
        return nullptr;
    return static_cast<LuaEngine*>(engine)->getLuaStack();
}

int SharedHandler::call(LuaStack* stack, int numArgs) const
{
    // call() passes installedStack() on unchecked, so null is handled here; the 0 looks the same
    // as a handler's own result of 0.
    if (!stack)
        return 0;
    return stack->callHandler(_handler, numArgs);
}

int SharedHandler::call() const
{
    return call(installedStack(), 0);
}

HandlerRef shareHandler(int handler)
{
    if (handler == 0)
        return nullptr;
    return std::make_shared<const SharedHandler>(handler);
}

} // namespace binder
} // namespace veved2d

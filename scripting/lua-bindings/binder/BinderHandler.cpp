#include "scripting/lua-bindings/binder/BinderHandler.h"

#include "engine/base/ScriptSupport.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/LuaStack.h"

namespace veved2d {
namespace binder {

SharedHandler::~SharedHandler()
{
    if (ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine())
        engine->releaseScriptHandler(_handler);
}

LuaStack* SharedHandler::installedStack()
{
    ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine();
    if (!engine || engine->getScriptKind() != kScriptKindLua)
        return nullptr;
    return static_cast<LuaEngine*>(engine)->getLuaStack();
}

int SharedHandler::call(LuaStack* stack, int numArgs) const
{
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

/*
 * Runs a stored callback as an instant action and keeps the action's handler id in step with its
 * life, from cloning to destruction.
 */
#include "scripting/lua-engine/LuaCallFunc.h"

#include "engine/base/script/ScriptSupport.h"
#include "engine/scene2d/nodes/Node.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"

namespace veved2d {

bool LuaCallFunc::initWithLuaCallback(const LuaCallback& callback)
{
    _functionLua = callback;
    return true;
}

LuaCallFunc::~LuaCallFunc()
{
    ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(this);
}

void LuaCallFunc::execute()
{
    // A set callback replaces the base class's call; the two never both run.
    if (_functionLua)
        _functionLua(this, _target);
    else
        CallFuncN::execute();
}

LuaCallFunc* LuaCallFunc::clone() const
{
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::getInstance();
    const int handler =
        handlers->getScriptHandler(const_cast<LuaCallFunc*>(this), ScriptHandlerMgr::HandlerType::CALL_FUNC);
    // Tested before allocating, so returning null leaves no copy behind.
    if (handler == 0)
        return nullptr;
    auto* copy = new LuaCallFunc();
    if (_functionLua)
        copy->initWithLuaCallback(_functionLua);
    copy->autorelease();
    ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine();
    // The copy gets its own id because each action's destructor removes its handlers; with no
    // engine this is 0 and the copy stays unregistered.
    const int renewed = engine ? engine->renewScriptHandler(handler) : 0;
    if (renewed > 0)
        handlers->registerScriptHandler(copy, renewed, ScriptHandlerMgr::HandlerType::CALL_FUNC);
    return copy;
}

} // namespace veved2d

#include "scripting/lua-engine/LuaCallFunc.h"

namespace veved2d {

bool LuaCallFunc::initWithLuaCallback(const LuaCallback& callback)
{
    _functionLua = callback;
    return true;
}

void LuaCallFunc::execute()
{
    if (_functionLua)
        _functionLua(this, _target);
    else
        CallFuncN::execute();
}

} // namespace veved2d

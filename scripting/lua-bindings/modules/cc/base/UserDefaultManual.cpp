// cc.UserDefault:getInstance.

#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"
#include "scripting/lua-bindings/modules/cc/CcManual.h"

#include "engine/base/settings/UserDefault.h"

#include <tolua++.h>

namespace veved2d {

namespace {

// The shared store as a plain userdata (nil when there is none).
int lua_veved2er_UserDefault_getInstance(lua_State* L)
{
    // Slot 1 is the class table from the colon call and is not counted:
    // cc.UserDefault:getInstance() has a top of 1 and so 0 arguments. A call with a dot and no
    // arguments gives -1 and is refused.
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return luaerr_count(L, LuaErrorText::CountNewline, "cc.UserDefault:getInstance", argc, 0);
    // The userdata does not own the store, so collecting it in Lua leaves the C++ object alone.
    if (UserDefault* shared = UserDefault::getInstance())
        tolua_pushusertype(L, shared, "cc.UserDefault");
    else
        lua_pushnil(L);
    return 1;
}

} // namespace

VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualUserDefaultFunctions) = {
    {"getInstance", lua_veved2er_UserDefault_getInstance},
    {nullptr, nullptr},
};

} // namespace veved2d

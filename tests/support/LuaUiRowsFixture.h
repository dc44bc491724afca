#pragma once

// A window with a running scene, the generated ccui module and, in Lua, the
// path a of a 16 x 16 image written into a temporary directory.

#include "scripting/lua-bindings/modules/ccui/UiModule.h"
#include "support/GreyImageDir.h"
#include "support/LuaSceneFixture.h"

#include <string>

namespace testsupport {

class LuaUiRowsFixture : public LuaSceneFixture<>, protected GreyImageDir {
protected:
    void SetUp() override
    {
        LuaSceneFixture::SetUp();
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        veved2d::lua_register_ccui(L);
        lua_pop(L, 1);
        lua_pushstring(L, png("a.png", 16, 16).c_str());
        lua_setglobal(L, "a");
    }
};

} // namespace testsupport

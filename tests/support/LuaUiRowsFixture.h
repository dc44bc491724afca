#pragma once

// A window with a running scene, the generated ccui module and, in Lua, the
// path a of a 16 x 16 image written into a temporary directory.

#include "engine/platform/ImageTestSupport.h"
#include "scripting/lua-bindings/generated/LuaUiModule.h"
#include "support/LuaSceneFixture.h"
#include "support/TempDir.h"

#include <string>

namespace testsupport {

class LuaUiRowsFixture : public LuaSceneFixture<> {
protected:
    void SetUp() override
    {
        LuaSceneFixture::SetUp();
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        veved2d::lua_register_ccui(L);
        lua_pop(L, 1);
        const imagetest::Bytes rgba(16 * 16 * 4, 200);
        const imagetest::Bytes bytes = imagetest::encodeRGBAPNG(16, 16, rgba);
        const std::string path = dir.write("a.png", std::string(bytes.begin(), bytes.end()));
        lua_pushstring(L, path.c_str());
        lua_setglobal(L, "a");
    }

    TempDir dir;
};

} // namespace testsupport

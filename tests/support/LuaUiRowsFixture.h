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
        lua_pushstring(L, png("a.png", 16, 16).c_str());
        lua_setglobal(L, "a");
    }

    // A w x h image of one grey written into the directory; its path.
    std::string png(const std::string& name, int w, int h)
    {
        const imagetest::Bytes rgba(static_cast<size_t>(w) * h * 4, 200);
        const imagetest::Bytes bytes = imagetest::encodeRGBAPNG(w, h, rgba);
        return dir.write(name, std::string(bytes.begin(), bytes.end()));
    }

    TempDir dir;
};

} // namespace testsupport

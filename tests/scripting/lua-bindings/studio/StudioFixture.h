#pragma once

// A window with the Lua engine and every module registered as at launch.

#include "engine/editor-support/studio/CSLoader.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "support/LuaSceneFixture.h"

namespace studiotest {

class StudioFixture : public testsupport::LuaSceneFixture<testsupport::ResourceRootGLFixture> {
protected:
    void SetUp() override
    {
        LuaSceneFixture::SetUp();
        veved2d::lua_register_all_modules(L);
    }
    void TearDown() override
    {
        veved2d::CSLoader::destroyInstance();
        LuaSceneFixture::TearDown();
    }
};

} // namespace studiotest

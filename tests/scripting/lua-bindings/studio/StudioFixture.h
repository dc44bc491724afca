#pragma once

// A window with the Lua engine and every module registered as at launch.

#include "engine/editor-support/studio/actions/ActionManagerEx.h"
#include "engine/editor-support/studio/loader/CSLoader.h"
#include "engine/editor-support/studio/older/GUIReader.h"
#include "engine/editor-support/studio/older/SceneReader.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/LuaPlainObjects.h"
#include "support/LuaSceneFixture.h"

namespace studiotest {

class StudioFixture : public testsupport::LuaSceneFixture<testsupport::ResourceRootGLFixture> {
protected:
    void SetUp() override
    {
        LuaSceneFixture::SetUp();
        veved2d::lua_register_all_modules(L);
    }
    // The singletons scripts reached go with the Lua state, so that the
    // next state never meets one that an earlier state knew.
    void TearDown() override
    {
        veved2d::CSLoader::destroyInstance();
        vevedstudio::GUIReader::destroyInstance();
        vevedstudio::ActionManagerEx::destroyInstance();
        luaconv_forget_plain_object(L, vevedstudio::SceneReader::getInstance());
        vevedstudio::SceneReader::destroyInstance();
        LuaSceneFixture::TearDown();
    }
};

} // namespace studiotest

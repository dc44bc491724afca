#pragma once

// The studio module registered in a Lua engine over a running scene, with
// armature files and their sprite sheet in the resource root.

#include "engine/base/process/AsyncTaskPool.h"
#include "engine/editor-support/studio/armature/ArmatureDataManager.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/platform/ImageTestSupport.h"
#include "scripting/lua-bindings/binder/Binder.h"
#include "scripting/lua-bindings/modules/ccs/ArmatureClasses.h"
#include "scripting/lua-bindings/modules/ccs/StudioModules.h"
#include "scripting/lua-bindings/modules/ccs/StudioManual.h"
#include "scripting/lua-bindings/modules/ccs/StudioModuleManual.h"
#include "scripting/lua-engine/ToluaFix.h"

#include "tests/scripting/lua-bindings/tables/ModuleCatalogue.h"
#include "support/ExportJsonWriter.h"
#include "support/LuaSceneFixture.h"
#include "support/LuaFunctionIds.h"

#include <string>

namespace armaturelua_test {

class ArmatureLua : public testsupport::LuaSceneFixture<testsupport::ResourceRootGLFixture> {
protected:
    void SetUp() override
    {
        vevedstudio::ArmatureDataManager::destroyInstance();
        LuaSceneFixture::SetUp();
        registerArmatureClasses();
    }
    void TearDown() override
    {
        // the loader's workers are joined before anything they use goes
        veved2d::AsyncTaskPool::destroyInstance();
        vevedstudio::ArmatureDataManager::destroyInstance();
        LuaSceneFixture::TearDown();
        veved2d::SpriteFrameCache::destroyInstance();
    }

    // The host's studio step: the "ccs" classes, then the extras.
    void registerArmatureClasses() { veved2d::lua_register_vevedstudio_module(L); }

    // "<name>.ExportJson" with a sheet "<name>.plist"/"<name>.png" holding
    // the bones' display frames; its path.
    std::string armatureFile(const std::string& name, int bones = 3)
    {
        std::string frames;
        for (int b = 0; b < bones; ++b)
            frames += "<key>" + exportjson::boneName(b) +
                      ".png</key><dict><key>frame</key><string>{{0,0},{2,2}}</string><key>offset</key>"
                      "<string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{2,2}</string>"
                      "</dict>";
        root->tmp.write(name + ".plist",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key>"
                        "<dict>" +
                            frames + "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                                     "<key>textureFileName</key><string>" +
                            name + ".png</string><key>size</key><string>{4,4}</string></dict></dict></plist>");
        const imagetest::Bytes png = imagetest::encodeRGBAPNG(4, 4, imagetest::Bytes(64, 200));
        root->tmp.write(name + ".png", std::string(png.begin(), png.end()));
        exportjson::Shape shape;
        shape.name = name;
        shape.bones = bones;
        shape.sheets = {name + ".png"};
        return root->tmp.write(name + ".ExportJson", exportjson::write(shape));
    }

    // Whether the function of the global is still kept under some handler id.
    bool functionKept(const char* global)
    {
        return testsupport::idsOfGlobalFunction(L, global) > 0;
    }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }
};

} // namespace armaturelua_test

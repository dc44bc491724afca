#pragma once

// Lua extension tests: the Lua widget fixture with the extension module
// registered (classes, then extras).

#include "engine/platform/files/FileUtils.h"
#include "scripting/lua-bindings/extension/ExtensionHost.h"
#include "support/LuaWidgetFixture.h"

namespace extensiontest {

class ExtensionFixture : public testsupport::LuaWidgetFixture {
protected:
    void SetUp() override
    {
        LuaWidgetFixture::SetUp();
        // Managers take relative storage paths below the writable path.
        veved2d::FileUtils::getInstance()->setWritablePath(dir.path() + "writable/");
        extensionhost::registerModule(L);
        run("f = function() end");
    }
};

} // namespace extensiontest

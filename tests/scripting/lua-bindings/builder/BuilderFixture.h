#pragma once

// Lua builder tests: the Lua widget fixture with every module registered as
// at launch, builder documents written into its temporary directory and a
// proxy as the Lua global "proxy".

#include "scripting/lua-engine/LuaEngine.h"
#include "support/CcbiWriter.h"
#include "support/LuaWidgetFixture.h"

#include <string>

namespace buildertest {

namespace ccbi = testsupport::ccbi;
using testsupport::CcbiDocument;
using testsupport::CcbiNode;
using testsupport::CcbiSequence;

class BuilderFixture : public testsupport::LuaWidgetFixture {
protected:
    void SetUp() override
    {
        LuaWidgetFixture::SetUp();
        veved2d::lua_register_all_modules(L);
        run("proxy = cc.CCBProxy:create()");
    }

    // The document written under the name; its path as a Lua string literal.
    std::string save(const std::string& name, const std::string& bytes)
    {
        return "'" + dir.write(name, bytes) + "'";
    }
};

} // namespace buildertest

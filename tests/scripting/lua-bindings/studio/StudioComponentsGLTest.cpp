// The studio components and the older readers from Lua: row texts, trial
// orders and defaults.

#include "StudioFixture.h"

#include "engine/editor-support/studio/GUIReader.h"
#include "support/LuaBindingTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace studiotest {

using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::staticCount;

using StudioComponents = StudioFixture;

TEST_F(StudioComponents, ExtensionDataAndGUIReaderRows)
{
    run("e = ccs.ComExtensionData:create() g = ccs.GUIReader:getInstance()");
    check({
        {"tolua.type(ccs.ComExtensionData:createInstance())", "ccs.ComExtensionData"},
        {"tolua.type(ccs.ComExtensionData:new())", "ccs.ComExtensionData"},
        {"ccs.ComExtensionData:new(1)", methodCount("ccs.ComExtensionData:ComExtensionData", 1, 0)},
        {"ccs.ComExtensionData.create()", staticCount("ccs.ComExtensionData:create", -1, 0)},
        {"ccs.ComExtensionData:createInstance(1)", staticCount("ccs.ComExtensionData:createInstance", 1, 0)},
        // a new component has no action tag until one is set
        {"ccs.ComExtensionData:new():getActionTag()", "0"},
        {"ccs.ComExtensionData:new():setActionTag(12):getActionTag()", "12"},
        {"e:setActionTag('x')", invalidArgs("studio_ComExtensionData_setActionTag")},
        {"e:setCustomProperty('{\"a\":1}'):getCustomProperty()", "{\"a\":1}"},
        {"e:getName()", "ComExtensionData"},
        {"g == ccs.GUIReader:getInstance()", "true"},
        {"g:getVersionInteger('1.6.0.0')", "1600"},
        {"g:getVersionInteger('1.6')", "0"},
        {"g:getVersionInteger()", methodCount("ccs.GUIReader:getVersionInteger", 0, 1)},
        {"g:getVersionInteger({})", invalidArgs("studio_GUIReader_getVersionInteger")},
        // the stored path, zero bytes included
        {"g:setFilePath('a\\0b/'):getFilePath() == 'a\\0b/'", "true"},
        {"#g:getFilePath()", "4"},
        {"g:widgetFromJsonFile('missing.json')", "nil"},
        {"g:widgetFromBinaryFile('missing.csb')", "nil"},
        {"g:widgetFromJsonFile('a\\0b.json')", "nil"},
        {"ccs.GUIReader.getInstance()", staticCount("ccs.GUIReader:getInstance", -1, 0)},
        {"ccs.GUIReader.destroyInstance()", staticCount("ccs.GUIReader:destroyInstance", -1, 0)},
    });
    // a reader kept across its destruction is refused; a new one comes
    run("old = g ccs.GUIReader:destroyInstance() g = ccs.GUIReader:getInstance()");
    check({{"old == g", "false"},
           {"old:getFilePath()", "<error: invalid 'self' in function 'lua_veved2er_studio_GUIReader_getFilePath'>"},
           {"g:getFilePath()", ""}});
}

} // namespace studiotest

#include "scripting/lua-bindings/modules/cc/CcModule.h"
#include "scripting/lua-bindings/modules/ccui/UiModule.h"
#include "support/LuaTestHost.h"

#include <gtest/gtest.h>

namespace uinilrows_test {

class UiNilRows : public testsupport::LuaTestHost {
protected:
    void SetUp() override
    {
        LuaTestHost::SetUp();
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        veved2d::lua_register_cc_module(L);
        veved2d::lua_register_ccui(L);
        lua_pop(L, 1);
    }
};

// Rows whose engine call would use a null object unchecked: nil reaches no
// engine code and the row gives its neutral result (runs in the sanitizer
// build). The objects are not initialised (that needs a window), which
// any engine call taking the null object would show.
TEST_F(UiNilRows, NilObjectsReachNoEngineCode)
{
    ASSERT_EQ(0, run("p = ccui.LinearLayoutParameter:create():setGravity(2)\n"
                     "lv = ccui.ListView:new(); pv = ccui.PageView:new()\n"
                     "s9 = ccui.Scale9Sprite:new()"));
    const struct {
        const char* expression;
        const char* expected;
    } kCases[] = {
        {"p:copyProperties(nil) == p and p:getGravity()", "2"},
        {"lv:pushBackCustomItem(nil) == lv and lv:insertCustomItem(nil, 0) == lv and #lv:getItems()", "0"},
        {"pv:addPage(nil) == pv and pv:insertPage(nil, 0) == pv and #pv:getItems()", "0"},
        {"ccui.Scale9Sprite:createWithSpriteFrame(nil)", "nil"},
        {"ccui.Scale9Sprite:createWithSpriteFrame(nil, {})", "nil"},
        {"s9:init(nil, {}, false, {})", "false"},
        {"s9:init(nil, {}, {})", "false"},
        {"s9:init(nil, {}, false, {}, {}, {})", "false"},
        {"s9:updateWithSprite(nil, {}, false, {})", "false"},
        {"s9:updateWithSprite(nil, {}, false, {}, {}, {})", "false"},
        {"s9:initWithSpriteFrame(nil, {})", "false"},
        {"s9:setSpriteFrame(nil, {}) == s9 and s9:copyTo(nil) == s9", "true"},
        // the engine's own guards
        {"lv:setItemModel(nil) == lv and lv:getIndex(nil)", "-1"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.expected, eval(c.expression)) << c.expression;
}

} // namespace uinilrows_test

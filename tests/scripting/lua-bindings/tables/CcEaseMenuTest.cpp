/*
 * Checks ease actions and menu items from Lua, from construction to actual motion and taps. The
 * ease tests wrap the global move, so newMove has to run before their Lua code. They compare
 * class, rate and period, or run an ease made in Lua beside its C++ twin on a second node. The
 * menu tests build items in Lua, read back children, fonts, images and selection, and then
 * activate items to see which callbacks run. Expected errors are caught with pcall inside the
 * expression, so they share a table with the successful rows.
 */
#include "support/ManualBindingsHost.h"

#include "engine/base/Director.h"
#include "engine/scene2d/nodes/Layer.h"
#include "engine/scene2d/menus/Menu.h"
#include "engine/scene2d/menus/MenuItem.h"
#include "engine/scene2d/actions/ActionEase.h"
#include "engine/scene2d/actions/ActionManager.h"
#include "engine/scene2d/actions/IntervalActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ccease_test {

using namespace veved2d;

// One row: a Lua expression and the text it must give. Code that needs several statements is
// wrapped in a function that is called on the spot.
struct Case {
    const char* code;
    const char* expected;
};

// The host with a few running nodes and a fresh inner action at hand.
class CcEaseMenu : public manualtest::ManualBindingsHost {
protected:
    // A move by (100, 0) over 1 s as the Lua global "move".
    void newMove() { setGlobal("move", MoveBy::create(1.0f, Vec2(100, 0)), "cc.MoveBy"); }

    // Taking the array by reference keeps its length N in the type, which the loop needs; a plain
    // pointer would lose it.
    template <size_t N>
    void expectCases(const Case (&cases)[N])
    {
        for (const Case& c : cases)
            EXPECT_EQ(c.expected, eval(c.code)) << c.code;
    }
};

// Every concrete ease: `new` and `create` under its own class, the class
// of its base, and the count its `create` expects.
TEST_F(CcEaseMenu, EveryEaseCreatesItsOwnClass)
{
    newMove();
    // The chunk collects the names of failing classes in bad instead of stopping at the first. For
    // 'BackIn' it calls cc.EaseBackIn:create(move) and new(); both must have the type
    // 'cc.EaseBackIn', and the created one must return move as its inner action. The classes in
    // param get 1.5 as an extra argument. bad is global because the next check reads it from
    // another chunk.
    ASSERT_EQ(0, run("plain = {'BackIn', 'BackOut', 'BackInOut', 'BounceIn', 'BounceOut', 'BounceInOut',\n"
                     "  'CircleActionIn', 'CircleActionOut', 'CircleActionInOut', 'CubicActionIn', 'CubicActionOut',\n"
                     "  'CubicActionInOut', 'ExponentialIn', 'ExponentialOut', 'ExponentialInOut',\n"
                     "  'QuadraticActionIn', 'QuadraticActionOut', 'QuadraticActionInOut', 'QuarticActionIn',\n"
                     "  'QuarticActionOut', 'QuarticActionInOut', 'QuinticActionIn', 'QuinticActionOut',\n"
                     "  'QuinticActionInOut', 'SineIn', 'SineOut', 'SineInOut', 'BezierAction'}\n"
                     "param = {In = 2, Out = 2, InOut = 2, ElasticIn = 1, ElasticOut = 1, ElasticInOut = 1}\n"
                     "bad = {}\n"
                     "local function check(name, ...)\n"
                     "  local cls = cc['Ease' .. name]\n"
                     "  local made, fresh = cls:create(move, ...), cls:new()\n"
                     "  if tolua.type(made) ~= 'cc.Ease' .. name or tolua.type(fresh) ~= 'cc.Ease' .. name\n"
                     "     or made:getInnerAction() ~= move then bad[#bad + 1] = name end\n"
                     "end\n"
                     "for _, name in ipairs(plain) do check(name) end\n"
                     "for name, n in pairs(param) do check(name, 1.5) end"));
    // When the count is not 0, the joined names say which classes failed.
    EXPECT_EQ("0", eval("#bad")) << eval("table.concat(bad, ' ')");

    // pcall returns false and the message, and select(2, ...) keeps the message. Because pcall
    // takes the bare function, the class has to be passed by hand as self. The elastic eases
    // accept one or two arguments, but the count error names only 1; a string as period is an
    // argument error instead.
    const Case cases[] = {
        {"select(2, pcall(cc.EaseIn.create, cc.EaseIn, move))",
         "cc.EaseIn:create has wrong number of arguments: 1, was expecting 2\n "},
        {"select(2, pcall(cc.EaseSineIn.create, cc.EaseSineIn, move, 1))",
         "cc.EaseSineIn:create has wrong number of arguments: 2, was expecting 1\n "},
        {"select(2, pcall(cc.EaseBounceOut.create, cc.EaseBounceOut, 'x'))",
         "invalid arguments in function 'lua_veved2er_EaseBounceOut_create'"},
        {"select(2, pcall(cc.EaseElasticInOut.create, cc.EaseElasticInOut))",
         "cc.EaseElasticInOut:create has wrong number of arguments: 0, was expecting 1\n "},
        {"select(2, pcall(cc.EaseElasticInOut.create, cc.EaseElasticInOut, move, 1, 2))",
         "cc.EaseElasticInOut:create has wrong number of arguments: 3, was expecting 1\n "},
        {"select(2, pcall(cc.EaseElasticInOut.create, cc.EaseElasticInOut, move, 'p'))",
         "invalid arguments in function 'lua_veved2er_EaseElasticInOut_create'"},
        {"select(2, pcall(cc.EaseRateAction.create, cc.EaseRateAction, move))",
         "cc.EaseRateAction:create has wrong number of arguments: 1, was expecting 2\n "},
        // a plain ease has no rate, an ease no constructor of its own: the base's
        {"cc.EaseSineIn.getRate", "nil"},
        {"tolua.type(cc.EaseRateAction.new)", "nil"},
    };
    expectCases(cases);
}

TEST_F(CcEaseMenu, RateAndPeriodReachTheEngine)
{
    newMove();
    // Values such as 0.5, 0.75 and 2.5 are exact in binary and print unchanged even after passing
    // through a float. 0.3 is not, so its rows format it, compare two periods, or only ask for
    // more than 0.29.
    const Case cases[] = {
        // the elastic period: 0.3 when omitted, as with an explicit 0.3
        {"string.format('%.4f', cc.EaseElasticOut:create(move):getPeriod())", "0.3000"},
        {"cc.EaseElasticOut:create(move):getPeriod() == cc.EaseElasticOut:create(move, 0.3):getPeriod()", "true"},
        {"cc.EaseElasticIn:create(move, 0.5):getPeriod()", "0.5"},
        {"(function() local e = cc.EaseElasticIn:new() e:initWithAction(move) return e:getPeriod() end)() > 0.29",
         "true"},
        {"(function() local e = cc.EaseElasticIn:new() e:initWithAction(move, 2) return e:getPeriod() end)()", "2"},
        {"cc.EaseIn:create(move, 2.5):getRate()", "2.5"},
        {"(function() local e = cc.EaseIn:create(move, 2) return e:setRate(4) == e and e:getRate() end)()", "4"},
        {"(function() local e = cc.EaseElasticIn:create(move) return e:setPeriod(0.75) == e and e:getPeriod() end)()",
         "0.75"},
        {"(function() local e = cc.EaseBezierAction:create(move) return e:setBezierParamer(0, 1, 2, 3) == e end)()",
         "true"},
        {"cc.EaseRateAction:create(move, 3):getRate()", "3"},
        {"tolua.type(cc.EaseRateAction:create(move, 3))", "cc.EaseRateAction"},
        {"cc.EaseSineIn:new():initWithAction(move)", "true"},
    };
    expectCases(cases);
}

// An ease made from Lua moves a node as the same ease made in C++ does.
TEST_F(CcEaseMenu, EasesRunLikeTheirEngineCounterparts)
{
    // Only the first node gets a Lua name. The second is driven from C++ and serves as the
    // reference.
    Node* luaNode = runningNode("node");
    Node* cppNode = runningNode();
    newMove();
    ASSERT_EQ(0, run("node:runAction(cc.EaseIn:create(move, 3))"));
    // The twin gets a move of its own, with the same duration and distance, because an action
    // instance keeps the state of its run.
    cppNode->runAction(EaseIn::create(MoveBy::create(1.0f, Vec2(100, 0)), 3.0f));
    // The frame of zero length comes first so that the half second after it counts in full. The
    // ease is then at 0.5, and with rate 3 that gives 0.5 * 0.5 * 0.5 * 100 = 12.5.
    frame(0.0f);
    frame(0.5f);
    EXPECT_NEAR(cppNode->getPositionX(), luaNode->getPositionX(), 1e-4f);
    EXPECT_NEAR(12.5f, luaNode->getPositionX(), 1e-3f) << "0.5 cubed of 100";

    // The previous move already belongs to the running ease, so the second ease needs a fresh one.
    newMove();
    ASSERT_EQ(0, run("node:runAction(cc.EaseBounceOut:create(move))"));
    cppNode->runAction(EaseBounceOut::create(MoveBy::create(1.0f, Vec2(100, 0))));
    frame(0.0f);
    // Only half of the first ease's second has passed, so both actions run together on each node.
    // The nodes carry the same pair, so their positions must still agree; no fixed number is
    // expected here.
    frame(0.3f);
    EXPECT_NEAR(cppNode->getPositionX(), luaNode->getPositionX(), 1e-4f);
}

TEST_F(CcEaseMenu, MenuRowsAndStatics)
{
    // The font size and name are class-wide and would carry over into other tests. They are saved
    // here and put back at the end.
    const uint32_t fontSize = MenuItemFont::getFontSize();
    const std::string fontName = MenuItemFont::getFontName();
    // The array mixes two menu items with a string and a plain node to see what the menu keeps.
    // The toggle starts with c as its only item; d is added by a later row.
    ASSERT_EQ(0, run("node = cc.Node:create()\n"
                     "a = cc.MenuItemImage:create() b = cc.MenuItemImage:create()\n"
                     "menu = cc.Menu:new() menu:initWithArray({a, 'x', node, b})\n"
                     "font = cc.MenuItemFont:new()\n"
                     "sprite = cc.MenuItemSprite:new()\n"
                     "c = cc.MenuItemImage:create() d = cc.MenuItemImage:create()\n"
                     "toggle = cc.MenuItemToggle:new() toggle:initWithItem(c)"));
    // Rows run in order. The toggle starts at index 0 with c, then setSubItems installs c and d,
    // and index 1 selects d. Font size 31.9 reads back as 31, so the fraction is dropped. Trailing
    // nils count as arguments: initWithNormalSprite succeeds with three of them after the node,
    // but fails when only three arguments are given.
    const Case cases[] = {
        // the array skips what is no menu item
        {"menu:getChildrenCount()", "2"},
        {"menu:setEnabled(false) == menu and menu:isEnabled()", "false"},
        {"menu:setEnabled(true) == menu and menu:isEnabled()", "true"},
        {"menu:alignItemsHorizontallyWithPadding(5) == menu", "true"},
        // class-wide font settings return the class table
        {"cc.MenuItemFont:setFontSize(20) == cc.MenuItemFont and cc.MenuItemFont:getFontSize()", "20"},
        {"cc.MenuItemFont:setFontName('Serif') == cc.MenuItemFont and cc.MenuItemFont:getFontName()", "Serif"},
        {"font:setFontSizeObj(31.9) == font and font:getFontSizeObj()", "31"},
        {"font:setFontNameObj('Mono') == font and font:getFontNameObj()", "Mono"},
        {"sprite:initWithNormalSprite(node, nil, nil, nil) and sprite:getNormalImage() == node", "true"},
        {"sprite:getSelectedImage()", "nil"},
        {"sprite:getDisabledImage()", "nil"},
        {"toggle:getSelectedItem() == c and toggle:getSelectedIndex()", "0"},
        {"toggle:setSubItems({'x', c, d}) == toggle and toggle:setSelectedIndex(1) == toggle", "true"},
        {"toggle:getSelectedItem() == d", "true"},
        {"tolua.type(toggle:getSelectedItem())", "cc.MenuItemImage"},
        {"cc.MenuItemLabel:new():getLabel()", "nil"},
        {"(function() local r = a:rect() return r.width .. ' ' .. r.height end)()", "0 0"},
        {"select(2, pcall(font.initWithString, font, 'x'))",
         "cc.MenuItemFont:initWithString has wrong number of arguments: 1, was expecting 2 \n"},
        {"select(2, pcall(sprite.initWithNormalSprite, sprite, node, node, node))",
         "cc.MenuItemSprite:initWithNormalSprite has wrong number of arguments: 3, was expecting 4 \n"},
        {"select(2, pcall(cc.MenuItemAtlasFont.initWithString, cc.MenuItemAtlasFont:new(), 'a', 'b', 1, 2))",
         "cc.MenuItemAtlasFont:initWithString has wrong number of arguments: 4, was expecting 6 \n"},
        {"select(2, pcall(cc.MenuItemImage.initWithNormalImage, cc.MenuItemImage:new(), 'a', 'b', 'c'))",
         "cc.MenuItemImage:initWithNormalImage has wrong number of arguments: 3, was expecting 4 \n"},
        {"select(2, pcall(menu.initWithArray, menu, 5))",
         "invalid arguments in function 'lua_veved2er_Menu_initWithArray'"},
        {"select(2, pcall(cc.MenuItemFont.setFontSize, cc.MenuItemFont))",
         "cc.MenuItemFont:setFontSize has wrong number of arguments: 0, was expecting 1\n "},
    };
    expectCases(cases);
    auto* toggle = global<MenuItemToggle>("toggle");
    // Two rather than three, because the string in the list passed to setSubItems is left out.
    EXPECT_EQ(2u, toggle->getSubItems().size());
    // The rows above use EXPECT_EQ, which does not leave the test, so the restore is reached even
    // after a mismatch. An ASSERT added between the rows and this line could skip it.
    MenuItemFont::setFontSize(fontSize);
    MenuItemFont::setFontName(fontName);
}

// A tap handler receives the tag and the item on activate, never while the
// item is disabled.
TEST_F(CcEaseMenu, ActivateCallsTheTapHandler)
{
    // The handler appends the tag and the item it receives to taps, so the length of taps is the
    // number of calls and each entry holds the arguments of one call.
    ASSERT_EQ(0, run("taps = {}\n"
                     "item = cc.MenuItemLabel:create(cc.Node:create())\n"
                     "item:setTag(7)\n"
                     "item:registerScriptTapHandler(function(tag, it) taps[#taps + 1] = {tag, it} end)"));
    EXPECT_EQ("true", eval("item:activate() == item"));
    EXPECT_EQ("1", eval("#taps"));
    EXPECT_EQ("7", eval("taps[1][1]"));
    // The handler must be given the same item that the script registered it on, not merely one of
    // the same class.
    EXPECT_EQ("true", eval("taps[1][2] == item"));
    EXPECT_EQ("true", eval("item:setEnabled(false) == item and not item:isEnabled()"));
    // The item was disabled just before, so this call must leave taps at one entry.
    ASSERT_EQ(0, run("item:activate()"));
    EXPECT_EQ("1", eval("#taps"));
    // an item initialised with a function as callback never calls it
    ASSERT_EQ(0, run("called = false\n"
                     "lab = cc.MenuItemLabel:new() lab:initWithLabel(cc.Node:create(), function() called = true end)\n"
                     "lab:activate()"));
    // The chunk sets called to false before activating, so "false" means the function did not run;
    // a global that was never set would read as "nil".
    EXPECT_EQ("false", eval("called"));
}

} // namespace ccease_test

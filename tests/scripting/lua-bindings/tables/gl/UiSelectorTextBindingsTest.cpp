/*
 * Runs Lua calls against the ccui bindings of radio buttons and their groups, tab controls and
 * headers, atlas and bitmap font texts, and relative layout, and compares what each call yields
 * with an expected text. The fixture builds the shared objects as Lua globals, and the tests feed
 * tables of rows to check(), where a row pairs a Lua expression with its result or with an error
 * text made by the testsupport helpers. Two tests cover refused calls, one by argument count and
 * one by argument type; the others cover values and placement. Rows of one test work on the same
 * objects, so a later row sees what an earlier one changed, and their order matters.
 */
#include "support/LuaBindingTexts.h"
#include "support/LuaUiRowsFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace uiselectortext_test {

using namespace veved2d;
using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::overloadedCount;
using testsupport::staticCount;

// A window with a running scene and the ccui module; in Lua the image path
// a (16 x 16), g (a radio group holding r1 and r2), tc (a tab control with
// the headers h1, h2 and the containers c1, c2), p (a relative parameter).
class UiSelectorTextBindings : public testsupport::LuaUiRowsFixture {
protected:
    // Runs before each test, so selections, tabs and names changed by one test do not reach the
    // next. After it, r1 and r2 have the indexes 0 and 1 in g, and the tabs h1/c1 and h2/c2 have 0
    // and 1 in tc; the rows below count on these numbers.
    void SetUp() override
    {
        // Must come first: the script below already uses a and scene, which it does not define
        // itself.
        LuaUiRowsFixture::SetUp();
        // No name here is local, since the rows run later as separate pieces of Lua and can reach
        // only globals. Each radio button is added twice, by addChild as a node of the tree and by
        // addRadioButton as a member of the group. p is attached to no widget, so its rows test
        // the parameter alone.
        run("g = ccui.RadioButtonGroup:create()\n"
            "r1 = ccui.RadioButton:create(a, a); r2 = ccui.RadioButton:create(a, a)\n"
            "g:addChild(r1); g:addChild(r2); g:addRadioButton(r1); g:addRadioButton(r2)\n"
            "tc = ccui.TabControl:create()\n"
            "h1 = ccui.TabHeader:create('one', a, a); h2 = ccui.TabHeader:create('two', a, a)\n"
            "c1 = ccui.VBox:create(); c2 = ccui.VBox:create()\n"
            "tc:insertTab(0, h1, c1); tc:insertTab(1, h2, c2)\n"
            "p = ccui.RelativeLayoutParameter:create()\n"
            "scene:addChild(g); scene:addChild(tc)");
    }
};

// Every row must fail with a count error. The helpers take the function name, the count given and
// the count the message names; the object or class before the colon is not counted, so create(a)
// gives 1. A constructor called through new is reported under the class name twice, as in
// ccui.RadioButton:RadioButton.
TEST_F(UiSelectorTextBindings, WrongCountsNameTheirForms)
{
    // In overloaded functions a value of the wrong type also ends in the count error, because
    // every form is tried and none fits. RadioButton:create(a, a, 'x') has an accepted count, as
    // create(a, a, 0) works in a later test, but 'x' is no number, so the text says 3 given and 2
    // expected. The expected number stays the same for one function whatever was given:
    // TabHeader:create names 6 for 5, 1 and 3 arguments. A row such as setSelectTab('x') therefore
    // reads 1 given, 1 expected.
    check({
        // trial orders: the last candidate's count
        {"ccui.RadioButton:create(a)", overloadedCount("ccui.RadioButton:create", 1, 2)},
        {"ccui.RadioButton:create(a, a, a, a)", overloadedCount("ccui.RadioButton:create", 4, 2)},
        {"ccui.RadioButton:create(a, a, 'x')", overloadedCount("ccui.RadioButton:create", 3, 2)},
        {"ccui.RadioButton:create(a, a, a, a, {})", overloadedCount("ccui.RadioButton:create", 5, 2)},
        {"ccui.TabHeader:create('t', a, a, a, a)", overloadedCount("ccui.TabHeader:create", 5, 6)},
        {"ccui.TabHeader:create('t')", overloadedCount("ccui.TabHeader:create", 1, 6)},
        {"ccui.TabHeader:create('t', a, {})", overloadedCount("ccui.TabHeader:create", 3, 6)},
        {"ccui.TextAtlas:create('1', a, 8, 8)", overloadedCount("ccui.TextAtlas:create", 4, 0)},
        {"ccui.TextAtlas:create('1', a, 'w', 8, '0')", overloadedCount("ccui.TextAtlas:create", 5, 0)},
        {"ccui.TextBMFont:create('x')", overloadedCount("ccui.TextBMFont:create", 1, 0)},
        {"ccui.TextBMFont:create('x', {})", overloadedCount("ccui.TextBMFont:create", 2, 0)},
        {"ccui.RelativeBox:create('x')", overloadedCount("ccui.RelativeBox:create", 1, 0)},
        // object before index: neither gives the count error naming 1
        {"g:setSelectedButton('x')", methodCount("ccui.RadioButtonGroup:setSelectedButton", 1, 1)},
        {"g:setSelectedButton()", methodCount("ccui.RadioButtonGroup:setSelectedButton", 0, 1)},
        {"g:setSelectedButtonWithoutEvent(tc)",
         methodCount("ccui.RadioButtonGroup:setSelectedButtonWithoutEvent", 1, 1)},
        {"tc:setSelectTab('x')", methodCount("ccui.TabControl:setSelectTab", 1, 1)},
        {"tc:setSelectTab(1, 2)", methodCount("ccui.TabControl:setSelectTab", 2, 1)},
        {"tc:insertTab(2, h1)", methodCount("ccui.TabControl:insertTab", 2, 3)},
        {"tc:getTabCount(1)", methodCount("ccui.TabControl:getTabCount", 1, 0)},
        {"h1:getTitleText(1)", methodCount("ccui.TabHeader:getTitleText", 1, 0)},
        {"ccui.TextAtlas:create():setProperty('1', a, 8, 8)", methodCount("ccui.TextAtlas:setProperty", 4, 5)},
        {"ccui.TextBMFont:create():setFntFile()", methodCount("ccui.TextBMFont:setFntFile", 0, 1)},
        {"p:getAlign(1)", methodCount("ccui.RelativeLayoutParameter:getAlign", 1, 0)},
        {"ccui.RelativeBox:create():initWithSize()", methodCount("ccui.RelativeBox:initWithSize", 0, 1)},
        {"ccui.RadioButton:new(1)", methodCount("ccui.RadioButton:RadioButton", 1, 0)},
        {"ccui.RadioButtonGroup:new(1)", methodCount("ccui.RadioButtonGroup:RadioButtonGroup", 1, 0)},
        {"ccui.TextAtlas:new(1)", methodCount("ccui.TextAtlas:TextAtlas", 1, 0)},
        {"ccui.TextBMFont:new(1)", methodCount("ccui.TextBMFont:TextBMFont", 1, 0)},
        {"ccui.RelativeBox:new(1)", methodCount("ccui.RelativeBox:RelativeBox", 1, 0)},
        {"ccui.RelativeLayoutParameter:new(1)",
         methodCount("ccui.RelativeLayoutParameter:RelativeLayoutParameter", 1, 0)},
        {"ccui.RadioButtonGroup:create(1)", staticCount("ccui.RadioButtonGroup:create", 1, 0)},
        {"ccui.TabControl:create(1)", staticCount("ccui.TabControl:create", 1, 0)},
        {"ccui.RelativeLayoutParameter:create(1)", staticCount("ccui.RelativeLayoutParameter:create", 1, 0)},
        {"ccui.TextAtlas:createInstance(1)", staticCount("ccui.TextAtlas:createInstance", 1, 0)},
        {"ccui.RadioButton:createInstance(1)", staticCount("ccui.RadioButton:createInstance", 1, 0)},
    });
}

// Here the count is right and the function has a single form, so a value that does not convert
// gives the invalid arguments error. That text carries the binding's name, built as ui_, class and
// method, instead of the ccui name used by the count errors.
TEST_F(UiSelectorTextBindings, FailedConversions)
{
    // An object of another class is refused like a plain wrong type: h1 is a widget but no radio
    // button, and c1 is no tab header. The two insertTab rows fail on different arguments and
    // still expect the same text, so the message does not tell which one was wrong. Strings fail
    // as numbers only when they do not read as one: 'x' fails here, while '41.5' passes as a
    // header width in the next test.
    check({
        {"g:addRadioButton(h1)", invalidArgs("ui_RadioButtonGroup_addRadioButton")},
        {"g:removeRadioButton(1)", invalidArgs("ui_RadioButtonGroup_removeRadioButton")},
        {"g:getRadioButtonByIndex('x')", invalidArgs("ui_RadioButtonGroup_getRadioButtonByIndex")},
        {"g:setAllowedNoSelection(1)", invalidArgs("ui_RadioButtonGroup_setAllowedNoSelection")},
        {"tc:insertTab('x', h1, c1)", invalidArgs("ui_TabControl_insertTab")},
        {"tc:insertTab(2, c1, c1)", invalidArgs("ui_TabControl_insertTab")},
        {"tc:indexOfTabHeader(c1)", invalidArgs("ui_TabControl_indexOfTabHeader")},
        {"tc:setHeaderHeight({})", invalidArgs("ui_TabControl_setHeaderHeight")},
        {"h1:setTitleColor('red')", invalidArgs("ui_TabHeader_setTitleColor")},
        {"ccui.TextAtlas:create():setProperty('1', a, 8, 'h', '0')", invalidArgs("ui_TextAtlas_setProperty")},
        {"ccui.TextBMFont:create():setString({})", invalidArgs("ui_TextBMFont_setString")},
        {"p:setAlign('x')", invalidArgs("ui_RelativeLayoutParameter_setAlign")},
        {"ccui.RelativeBox:create():initWithSize(5)", invalidArgs("ui_RelativeBox_initWithSize")},
    });
}

// Selects through the three kinds of argument that the overloaded setters take: the object, its
// index and nil. The rows form one sequence for g and one for tc, each starting from the state
// left by SetUp, so moving or removing a row changes what later rows must expect.
TEST_F(UiSelectorTextBindings, SelectionByObjectIndexAndNil)
{
    // The index of g goes 1, 0, 1, 0 and stays 0 for the index 5; nil then selects nothing and
    // gives -1. For tc, nil leaves 0, which was already selected. Rows of the form 'x == g and
    // value' yield the value only if the setter returned its receiver, otherwise false, so they
    // test both. Header sizes lose their fraction: 30.9 reads back as 30, '41.5' as 41. The last
    // row uses rawget to skip metatables, so a new inherited from a parent class would not count
    // as the class's own.
    check({
        {"g:getNumberOfRadioButtons()", "2"},
        {"g:setSelectedButton(r2) == g and g:getSelectedButtonIndex()", "1"},
        {"g:setSelectedButton(0):getSelectedButtonIndex()", "0"},
        {"g:setSelectedButton('1'):getSelectedButtonIndex()", "1"},
        {"r2:isSelected() and not r1:isSelected()", "true"},
        {"g:setSelectedButtonWithoutEvent(r1):getSelectedButtonIndex()", "0"},
        // an index outside the buttons keeps the selection
        {"g:setSelectedButton(5):getSelectedButtonIndex()", "0"},
        {"rawequal(g:getRadioButtonByIndex(1), r2)", "true"},
        {"g:getRadioButtonByIndex(g:getNumberOfRadioButtons())", "nil"},
        {"g:setAllowedNoSelection(true):isAllowedNoSelection()", "true"},
        {"g:setSelectedButton(nil):getSelectedButtonIndex()", "-1"},
        {"g:removeRadioButton(r1):getNumberOfRadioButtons()", "1"},
        {"g:addRadioButton(nil):removeAllRadioButtons():getNumberOfRadioButtons()", "0"},
        {"tolua.type(ccui.RadioButtonGroup:new())", "ccui.RadioButtonGroup"},
        {"tolua.type(ccui.RadioButton:createInstance())", "ccui.RadioButton"},
        {"ccui.RadioButton:create(a, a, a, a, a):getBackDisabledFile().file == a", "true"},
        {"ccui.RadioButton:create(a, a, a, a, a, '0'):getCrossDisabledFile().resourceType", "0"},
        {"ccui.RadioButton:create(a, a, 0):getCrossNormalFile().file == a", "true"},
        {"ccui.RadioButton:create(a, a):getBackPressedFile().file", ""},

        {"tc:getTabCount() .. ',' .. tc:getSelectedTabIndex()", "2,0"},
        {"tc:setSelectTab(1):getSelectedTabIndex()", "1"},
        {"c2:isVisible() and not c1:isVisible()", "true"},
        {"tc:setSelectTab(h1):getSelectedTabIndex()", "0"},
        {"tc:setSelectTab(nil):getSelectedTabIndex()", "0"},
        {"tc:indexOfTabHeader(h2) .. ',' .. h2:getIndexInTabControl()", "1,1"},
        {"rawequal(tc:getTabHeader(1), h2) and rawequal(tc:getTabContainer(0), c1)", "true"},
        {"tc:getTabHeader(2)", "nil"},
        {"tc:getTabContainer(-1)", "nil"},
        // nil header or container: the receiver, no tab
        {"tc:insertTab(2, nil, c1) == tc and tc:insertTab(2, h1, nil):getTabCount()", "2"},
        {"tc:setSelectTab(1):getSelectedTabIndex()", "1"},
        {"tc:removeTab(0):getTabCount()", "1"},
        {"tc:setHeaderHeight(30.9):getHeaderHeight()", "30"},
        {"tc:setHeaderWidth('41.5'):getHeaderWidth()", "41"},
        {"tc:setHeaderDockPlace(2):getHeaderDockPlace()", "2"},
        {"tc:setHeaderSelectedZoom(0.25):getHeaderSelectedZoom()", "0.25"},
        {"tc:ignoreHeadersTextureSize(true):isIgnoreHeadersTextureSize()", "true"},
        {"rawget(debug.getregistry()['ccui.TabControl'], 'new') == nil and rawget(debug.getregistry()['ccui.TabHeader'], 'new') == nil", "true"},
    });
}

// Covers the values that headers, atlas and bitmap font texts and the relative parameter give
// back. Most rows create their own object inside the expression; those on h1 and p change the
// shared ones, so the row expecting p's empty names and alignment 0 has to come before its
// setters.
TEST_F(UiSelectorTextBindings, HeadersTextsAndRelativeNames)
{
    // Several fields are joined into one text to compare them at once: the colour {r = 9} gives 9,
    // 0 and 255, hence '90255', and '0true' is resource type 0, a matching file and an empty
    // plist. In 'a\\0b' C++ passes \0 on to Lua, which makes a zero byte, so the length 3 proves
    // that the name is not cut there. initWithSize accepts a size table without a height.
    check({
        {"h1:getTitleText()", "one"},
        {"tolua.type(h1:getTitleRenderer())", "cc.Label"},
        {"h1:setTitleText('uno'):getTitleRenderer():getString()", "uno"},
        {"h1:setTitleFontSize('14'):getTitleFontSize()", "14"},
        {"h1:setTitleFontName('Mono'):getTitleFontName()", "Mono"},
        // any table is a Color4B, alpha 255 when missing
        {"(function() local c = h1:setTitleColor({r = 9}):getTitleColor() return c.r .. c.g .. c.a end)()", "90255"},
        {"tolua.type(ccui.TabHeader:create())", "ccui.TabHeader"},
        {"ccui.TabHeader:create('t', a, a, a, a, a):getBackDisabledFile().file == a", "true"},
        {"ccui.TabHeader:create('t', a, a, a, a, a, 0):getTitleText()", "t"},
        {"ccui.TabHeader:create('t', a, a, '0'):getCrossNormalFile().file == a", "true"},
        {"ccui.TabHeader:create():getIndexInTabControl()", "-1"},

        {"ccui.TextAtlas:create('12', a, 8, 8, '0'):getString()", "12"},
        {"(function() local r = ccui.TextAtlas:create('1', a, 8, 8, '0'):getRenderFile() "
         "return r.resourceType .. tostring(r.file == a) .. r.plist end)()",
         "0true"},
        {"ccui.TextAtlas:create():getRenderFile().file", ""},
        {"ccui.TextAtlas:create():setString('345'):getStringLength()", "3"},
        {"ccui.TextAtlas:create():adaptRenderers() ~= nil", "true"},
        {"tolua.type(ccui.TextAtlas:createInstance())", "ccui.TextAtlas"},
        {"tolua.type(ccui.TextBMFont:createInstance())", "ccui.TextBMFont"},
        {"ccui.TextBMFont:create():getRenderFile().resourceType", "0"},
        {"ccui.TextBMFont:create():setString('abc'):getString()", "abc"},
        // a widget made by new() has no renderer: its text calls do nothing
        {"ccui.TextBMFont:new():setString('abc'):setFntFile('x.fnt'):getStringLength()", "0"},
        {"ccui.TextAtlas:new():setProperty('1', a, 8, 8, '0'):setString('2'):getString()", ""},
        {"ccui.TextAtlas:new():adaptRenderers():getStringLength()", "0"},
        {"ccui.TextBMFont:create():resetRender() ~= nil", "true"},

        {"p:getRelativeName() .. '|' .. p:getRelativeToWidgetName() .. '|' .. p:getAlign()", "||0"},
        {"#p:setRelativeName('a\\0b'):getRelativeName()", "3"},
        {"p:setRelativeToWidgetName('x\\0y'):getRelativeToWidgetName() == 'x\\0y'", "true"},
        {"p:setAlign(5):getAlign()", "5"},
        {"tolua.type(ccui.RelativeLayoutParameter:new())", "ccui.RelativeLayoutParameter"},
        {"ccui.RelativeBox:create({width = 100, height = 50}):getContentSize().height", "50"},
        {"ccui.RelativeBox:new():initWithSize({width = 7})", "true"},
    });
}

// Checks that a relative box finds the sibling by the name stored in its layout parameter. The
// 'first' in setRelativeToWidgetName matches the setRelativeName of p1, not the Lua variable that
// happens to be spelled the same.
TEST_F(UiSelectorTextBindings, RelativeBoxPlacesChildrenByName)
{
    // box, first and second are global because the rows below read them, while p1 and p2 are
    // needed only inside this script and can be local.
    run("box = ccui.RelativeBox:create({width = 100, height = 100})\n"
        "first = ccui.Widget:create(); first:setContentSize({width = 10, height = 10})\n"
        "second = ccui.Widget:create(); second:setContentSize({width = 10, height = 10})\n"
        "local p1 = ccui.RelativeLayoutParameter:create()\n"
        "p1:setRelativeName('first'); p1:setAlign(1)\n" // top left of the parent
        "first:setLayoutParameter(p1)\n"
        "local p2 = ccui.RelativeLayoutParameter:create()\n"
        "p2:setRelativeToWidgetName('first'); p2:setAlign(16)\n" // right of the named sibling, top aligned
        "second:setLayoutParameter(p2)\n"
        "box:addChild(first); box:addChild(second); scene:addChild(box)");
    // The script sets sizes and parameters but no position. Running a frame lets the box place its
    // children before the positions are read.
    frame();
    // Positions are those of the widgets' centres, with y growing upwards. The first 10 x 10 child
    // in the top left corner of the 100 x 100 box has its centre at x = 5 and y = 100 - 5 = 95.
    // The second begins where the first ends, at x = 10, so its centre is at 15, and the shared
    // top edge gives 95 again.
    check({
        {"first:getPositionX() .. ',' .. first:getPositionY()", "5,95"},
        {"second:getPositionX() .. ',' .. second:getPositionY()", "15,95"},
    });
}

} // namespace uiselectortext_test

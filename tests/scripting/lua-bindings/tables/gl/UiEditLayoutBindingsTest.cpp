/*
 * Each row pairs a Lua expression with the text it must give, either a value or an error message,
 * and check compares them. The first two tests cover rejected calls: a count error names the Lua
 * method with the given and expected counts, while a failed conversion names the binding function.
 * The other two cover accepted calls, mostly by chaining a setter into its getter, which works
 * because the setters return their object. Rows of one test share b, n and lc, so what a row sets
 * stays set for the rows after it, while SetUp makes fresh objects for the next test.
 */
#include "support/LuaBindingTexts.h"
#include "support/LuaUiRowsFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace uieditlayout_test {

using namespace veved2d;
using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::overloadedCount;
using testsupport::staticCount;

// A window with a running scene and the ccui module; in Lua the image path
// a (16 x 16), the size sz, an edit box b and a layout component lc bound
// to the node n.
class UiEditLayoutBindings : public testsupport::LuaUiRowsFixture {
protected:
    // The base SetUp has to come first, because the script already uses scene and a. Keeping the
    // first component in lc lets a later test compare it with the result of binding n again.
    void SetUp() override
    {
        LuaUiRowsFixture::SetUp();
        run("sz = {width = 60, height = 20}\n"
            "b = ccui.EditBox:create(sz, a); scene:addChild(b)\n"
            "n = cc.Node:create(); scene:addChild(n)\n"
            "lc = ccui.LayoutComponent:bindLayoutComponent(n)");
    }
};

TEST_F(UiEditLayoutBindings, WrongCountsNameTheirForms)
{
    // The first number is the count given, the second the count the message asks for. Where a
    // method has several forms, an argument that fits none of them also ends as a count error, so
    // create(sz, {}) reports 2 given and 2 expected. In the same way
    // initWithSizeAndBackgroundSprite(sz, a, a) fails because a path is no number in third place,
    // whereas '0' is accepted there by EditBoxFormsAndValues.
    check({
        {"ccui.EditBox:create(sz)", overloadedCount("ccui.EditBox:create", 1, 2)},
        {"ccui.EditBox:create(sz, a, a, a, 0, 1)", overloadedCount("ccui.EditBox:create", 6, 2)},
        {"ccui.EditBox:create(sz, {})", overloadedCount("ccui.EditBox:create", 2, 2)},
        {"ccui.EditBox:create(sz, a, a, a, 'x')", overloadedCount("ccui.EditBox:create", 5, 2)},
        {"b:initWithSizeAndBackgroundSprite(sz, a, a, a, 0)",
         methodCount("ccui.EditBox:initWithSizeAndBackgroundSprite", 5, 4)},
        {"b:initWithSizeAndBackgroundSprite(sz, a, a)",
         methodCount("ccui.EditBox:initWithSizeAndBackgroundSprite", 3, 4)},
        {"b:setFontColor('red')", methodCount("ccui.EditBox:setFontColor", 1, 1)},
        {"b:setPlaceholderFontColor()", methodCount("ccui.EditBox:setPlaceholderFontColor", 0, 1)},
        {"b:initWithSizeAndTexture(sz)", methodCount("ccui.EditBox:initWithSizeAndTexture", 1, 2)},
        {"b:loadTextures(a)", methodCount("ccui.EditBox:loadTextures", 1, 2)},
        {"b:loadTextureNormal()", methodCount("ccui.EditBox:loadTextureNormal", 0, 1)},
        {"b:keyboardDidShow()", methodCount("ccui.EditBox:keyboardDidShow", 0, 1)},
        {"b:setFont('x')", methodCount("ccui.EditBox:setFont", 1, 2)},
        {"b:getText(1)", methodCount("ccui.EditBox:getText", 1, 0)},
        {"ccui.EditBox:new(1)", methodCount("ccui.EditBox:EditBox", 1, 0)},
        {"ccui.LayoutComponent:new(1)", methodCount("ccui.LayoutComponent:LayoutComponent", 1, 0)},
        {"ccui.LayoutComponent:create(1)", staticCount("ccui.LayoutComponent:create", 1, 0)},
        {"ccui.LayoutComponent:bindLayoutComponent()",
         staticCount("ccui.LayoutComponent:bindLayoutComponent", 0, 1)},
        {"lc:setPercentWidth()", methodCount("ccui.LayoutComponent:setPercentWidth", 0, 1)},
        {"lc:getSize(1)", methodCount("ccui.LayoutComponent:getSize", 1, 0)},
        {"lc:refreshLayout(1)", methodCount("ccui.LayoutComponent:refreshLayout", 1, 0)},
    });
}

TEST_F(UiEditLayoutBindings, FailedConversions)
{
    // The counts fit in these rows, so the message comes from the conversion instead. Strings that
    // read as numbers do convert: setMaxLength('x') fails here, while setMaxLength('7') stores 7
    // in EditBoxFormsAndValues, and setPercentWidth('abc') fails where '0.5' is taken.
    check({
        {"b:setText({})", invalidArgs("ui_EditBox_setText")},
        {"b:setMaxLength('x')", invalidArgs("ui_EditBox_setMaxLength")},
        {"b:initWithSizeAndTexture(sz, a, {})", invalidArgs("ui_EditBox_initWithSizeAndTexture")},
        {"b:loadTextures(a, a, a, 'x')", invalidArgs("ui_EditBox_loadTextures")},
        // no Lua form of the keyboard notice
        {"b:keyboardWillShow({})", invalidArgs("ui_EditBox_keyboardWillShow")},
        {"b:keyboardDidHide(nil)", invalidArgs("ui_EditBox_keyboardDidHide")},
        {"ccui.LayoutComponent:bindLayoutComponent(1)", invalidArgs("ui_LayoutComponent_bindLayoutComponent")},
        {"lc:setPercentWidth('abc')", invalidArgs("ui_LayoutComponent_setPercentWidth")},
        {"lc:setSize(3)", invalidArgs("ui_LayoutComponent_setSize")},
    });
}

TEST_F(UiEditLayoutBindings, EditBoxFormsAndValues)
{
    run("s1, s2 = ccui.Scale9Sprite:create(), ccui.Scale9Sprite:create()");
    // Several rows join two results into one text, so the digits belong to different getters:
    // input mode 6 and input flag 1 read as 61, return type 2 and alignment 1 as 21. The font row
    // also compares the setter's result with b, which proves that the call returns the same edit
    // box before the name and size are read.
    check({
        {"tolua.type(b) .. ',' .. tolua.type(ccui.EditBox:new())", "ccui.EditBox,ccui.EditBox"},
        {"tolua.type(ccui.EditBox:create(sz, a, '1'))", "ccui.EditBox"},
        {"tolua.type(ccui.EditBox:create(sz, a, a, a, 1))", "ccui.EditBox"},
        {"ccui.EditBox:create(sz, a, a):getContentSize().width", "60"},
        // a nil sprite still selects the sprite form; nothing is built
        {"tolua.type(ccui.EditBox:create(sz, s1, s2))", "ccui.EditBox"},
        {"ccui.EditBox:create(sz, nil)", "nil"},
        {"ccui.EditBox:create(sz, nil, s2)", "nil"},
        {"ccui.EditBox:new():initWithSizeAndBackgroundSprite(sz, nil)", "nil"},
        {"ccui.EditBox:new():initWithSizeAndBackgroundSprite(sz, s1)", "true"},
        {"ccui.EditBox:new():initWithSizeAndBackgroundSprite(sz, a, '0')", "true"},
        {"ccui.EditBox:new():initWithSizeAndTexture(sz, a)", "true"},
        // any table is a Color4B, alpha 255 when missing
        {"(function() local c = b:setFontColor({r = 1, g = 2, b = 3}):getFontColor() "
         "return c.r .. c.g .. c.b .. ',' .. c.a end)()",
         "123,255"},
        {"b:setPlaceholderFontColor({r = 9, a = 7}):getPlaceholderFontColor().a", "7"},
        {"b:setFont('Mono', 14) == b and b:getFontName() .. b:getFontSize()", "Mono14"},
        {"b:setPlaceholderFont('Sans', 9):getPlaceholderFontName() .. b:getPlaceholderFontSize()", "Sans9"},
        {"b:setText('hello'):getText()", "hello"},
        {"b:setPlaceHolder('type'):getPlaceHolder()", "type"},
        {"b:setMaxLength('7'):getMaxLength()", "7"},
        {"b:setInputMode(6):getInputMode() .. b:setInputFlag(1):getInputFlag()", "61"},
        {"b:setReturnType(2):getReturnType() .. b:setTextHorizontalAlignment(1):getTextHorizontalAlignment()", "21"},
        {"b:setCapInsetsNormalRenderer({x = 1, y = 2, width = 3, height = 4}):getCapInsetsNormalRenderer().height",
         "4"},
        {"b:getScriptEditBoxHandler()", "0"},
        {"b:loadTextures(a, a) == b and b:loadTextureDisabled(a, 0) == b", "true"},
    });
}

TEST_F(UiEditLayoutBindings, LayoutComponentBoundOnceAndRefreshed)
{
    // rawequal skips metamethods, so the first row holds only if binding n again returns the very
    // same Lua object. Edges are cut toward zero before they are checked: 2.7 becomes 2, -1.9
    // becomes -1 and is refused, and -0.9 becomes 0, which is accepted. The position row changes
    // the returned table to x = 99 and reads again, showing that the getter hands out a copy while
    // the real values come from the node.
    check({
        {"rawequal(ccui.LayoutComponent:bindLayoutComponent(n), lc)", "true"},
        {"tolua.type(lc) .. ',' .. tolua.type(ccui.LayoutComponent:create())",
         "ccui.LayoutComponent,ccui.LayoutComponent"},
        {"tolua.type(ccui.LayoutComponent:new())", "ccui.LayoutComponent"},
        {"ccui.LayoutComponent:bindLayoutComponent(nil)", "nil"},
        {"lc:setHorizontalEdge(2.7):getHorizontalEdge()", "2"},
        // -1 names no edge: refused, the edge kept
        {"lc:setVerticalEdge(2):setVerticalEdge(-1.9):getVerticalEdge()", "2"},
        {"lc:setVerticalEdge(-0.9):getVerticalEdge()", "0"},
        {"lc:setPercentWidth('0.5'):getPercentWidth()", "0.5"},
        {"lc:setLeftMargin(3):getLeftMargin() .. lc:setTopMargin(4):getTopMargin()", "34"},
        {"(function() n:setPosition(3, 4) local p = lc:getPosition() p.x = 99 "
         "return p.x .. ',' .. lc:getPosition().x .. ',' .. lc:getPosition().y end)()",
         "99,3,4"},
        {"(function() n:setContentSize({width = 8, height = 6}) local s = lc:getSize() "
         "return s.width .. ',' .. s.height end)()",
         "8,6"},
        {"lc:setStretchWidthEnabled(true):isStretchWidthEnabled()", "true"},
        {"lc:setUsingPercentContentSize(true):getUsingPercentContentSize()", "true"},
    });
    // percent width follows the parent after a resize
    run("p = cc.Node:create(); p:setContentSize({width = 100, height = 100}); scene:addChild(p)\n"
        "c = cc.Node:create(); p:addChild(c)\n"
        "k = ccui.LayoutComponent:bindLayoutComponent(c)\n"
        "k:setPercentWidthEnabled(true); k:setPercentWidth(0.5); k:refreshLayout()");
    // Half of the parent's width: 0.5 * 100 = 50.
    check({{"c:getContentSize().width", "50"}});
    // The percentage is what the component keeps, so the refresh after the resize works from the
    // new parent width: 0.5 * 300 = 150. A component that had stored the computed width would
    // still give 50.
    run("p:setContentSize({width = 300, height = 100}); k:refreshLayout()");
    check({{"c:getContentSize().width", "150"}});
}

} // namespace uieditlayout_test

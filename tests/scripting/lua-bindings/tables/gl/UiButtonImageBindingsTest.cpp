/*
 * Checks the Lua bindings of the button, check box, image view, loading bar and widget helper by
 * evaluating Lua expressions and comparing the result, or the error message, with an expected
 * text. SetUp puts the images, a sprite frame and one object of each control into Lua, and the
 * tests hand tables of rows to check. Rows of one table share those globals, so a setter in one
 * row is seen by the rows after it and the row order matters. The tests go from wrong argument
 * counts and failed conversions to overload choice, results and the helper's treatment of nil.
 */
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/ui/controls/Button.h"
#include "engine/ui/controls/CheckBox.h"
#include "engine/ui/widget/Helper.h"
#include "engine/ui/controls/LoadingBar.h"
#include "support/LuaBindingTexts.h"
#include "support/LuaUiRowsFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace uibuttonimage_test {

using namespace veved2d;
using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::overloadedCount;
using testsupport::staticCount;

// A window with a running scene and the ccui module; in Lua the image
// paths a, b, c (16 x 16), the sprite frame "bar.frame", and b1 (a button),
// cb (a check box), iv (an image view), lb (a loading bar).
class UiButtonImageBindings : public testsupport::LuaUiRowsFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first: the Lua state used below and the global a, which nothing
        // here sets, have to exist before the script at the end of SetUp runs.
        LuaUiRowsFixture::SetUp();
        for (const char* name : {"b", "c"}) {
            const std::string path = png(std::string(name) + ".png", 16, 16);
            // lua_pushstring copies the text into the Lua state, so the local path may end with
            // each pass of the loop. lua_setglobal then pops the value, which leaves the stack as
            // it was.
            lua_pushstring(L, path.c_str());
            lua_setglobal(L, name);
        }
        // The frame covers the whole 40 x 8 image. Rows that pass texture type 1 use the name
        // bar.frame, so it has to be in the cache before they run.
        SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create(png("bar.png", 40, 8), Rect(0, 0, 40, 8)),
                                                        "bar.frame");
        // The button gets a normal image only, the check box a background and a cross. Later rows
        // rely on the slots not given here being empty.
        run("b1 = ccui.Button:create(a)\n"
            "cb = ccui.CheckBox:create(a, b)\n"
            "iv = ccui.ImageView:create(a)\n"
            "lb = ccui.LoadingBar:create(a)\n"
            "scene:addChild(b1); scene:addChild(cb); scene:addChild(iv); scene:addChild(lb)");
    }
    void TearDown() override
    {
        // SpriteFrameCache is a singleton, so the frame would outlive this test if it stayed in.
        // It goes before the base teardown, in the reverse order of SetUp.
        SpriteFrameCache::getInstance()->removeSpriteFrameByName("bar.frame");
        LuaUiRowsFixture::TearDown();
    }
};

// The text helpers take the qualified name, the number of arguments passed and the number the
// message gives as expected. The object before the colon is not counted, so ccui.Button:create(a,
// b, c, 'x') counts as 4. The two numbers can be equal: ccui.LoadingBar:create(a, 'b') reports 2
// and 2, because the count fits a form but 'b' does not convert to a number.
TEST_F(UiButtonImageBindings, WrongCountsNameTheirForms)
{
    // In an overloaded function a bad value ends in a count message, since a failed conversion
    // moves on to the next form: setTitleAlignment(1, 'x') drops out of the two-argument form, and
    // the one-argument form then reports 2 against 1. Methods the check box inherits are reported
    // under ccui.AbstractCheckButton. In the last row the dot call puts true in the place of the
    // table, which leaves 0 counted arguments.
    check({
        // declared expected counts of the overloaded factories
        {"ccui.Button:create(a, b, c, 'x')", overloadedCount("ccui.Button:create", 4, 0)},
        {"ccui.Button:create(a, b, c, 0, 1)", overloadedCount("ccui.Button:create", 5, 0)},
        {"ccui.Button:create({})", overloadedCount("ccui.Button:create", 1, 0)},
        {"ccui.CheckBox:create(a, b, c, a)", overloadedCount("ccui.CheckBox:create", 4, 2)},
        {"ccui.CheckBox:create(a)", overloadedCount("ccui.CheckBox:create", 1, 2)},
        {"ccui.CheckBox:create(a, b, 'x')", overloadedCount("ccui.CheckBox:create", 3, 2)},
        {"ccui.LoadingBar:create(a, 'b')", overloadedCount("ccui.LoadingBar:create", 2, 2)},
        {"ccui.LoadingBar:create(a, 1, 2, 3)", overloadedCount("ccui.LoadingBar:create", 4, 2)},
        {"ccui.LoadingBar:create({})", overloadedCount("ccui.LoadingBar:create", 1, 2)},
        {"ccui.ImageView:create(a, 'x')", overloadedCount("ccui.ImageView:create", 2, 0)},
        {"ccui.ImageView:create(a, 0, 1)", overloadedCount("ccui.ImageView:create", 3, 0)},
        // two alignments before one
        {"b1:setTitleAlignment('x')", methodCount("ccui.Button:setTitleAlignment", 1, 1)},
        {"b1:setTitleAlignment()", methodCount("ccui.Button:setTitleAlignment", 0, 1)},
        {"b1:setTitleAlignment(1, 'x')", methodCount("ccui.Button:setTitleAlignment", 2, 1)},
        // trailing defaults name their minimum
        {"cb:init(a, b, c, a)", methodCount("ccui.AbstractCheckButton:init", 4, 5)},
        {"cb:loadTextures(a, b, c, a, b, 0, 1)", methodCount("ccui.AbstractCheckButton:loadTextures", 7, 5)},
        {"cb:loadTextureFrontCross()", methodCount("ccui.AbstractCheckButton:loadTextureFrontCross", 0, 1)},
        {"b1:init()", methodCount("ccui.Button:init", 0, 1)},
        {"b1:init(a, b, c, 0, 1)", methodCount("ccui.Button:init", 5, 1)},
        {"b1:loadTextures(a)", methodCount("ccui.Button:loadTextures", 1, 2)},
        {"b1:loadTextureNormal(a, 0, 1)", methodCount("ccui.Button:loadTextureNormal", 3, 1)},
        {"iv:init()", methodCount("ccui.ImageView:init", 0, 1)},
        {"lb:loadTexture()", methodCount("ccui.LoadingBar:loadTexture", 0, 1)},
        {"lb:setPercent()", methodCount("ccui.LoadingBar:setPercent", 0, 1)},
        {"b1:getNormalFile(1)", methodCount("ccui.Button:getNormalFile", 1, 0)},
        {"cb:isSelected(1)", methodCount("ccui.AbstractCheckButton:isSelected", 1, 0)},
        {"ccui.Button:new(1)", methodCount("ccui.Button:Button", 1, 0)},
        {"ccui.CheckBox:new(1)", methodCount("ccui.CheckBox:CheckBox", 1, 0)},
        {"ccui.ImageView:new(1)", methodCount("ccui.ImageView:ImageView", 1, 0)},
        {"ccui.LoadingBar:new(1)", methodCount("ccui.LoadingBar:LoadingBar", 1, 0)},
        {"ccui.Button:createInstance(1)", staticCount("ccui.Button:createInstance", 1, 0)},
        {"ccui.LoadingBar:createInstance(1)", staticCount("ccui.LoadingBar:createInstance", 1, 0)},
        {"ccui.Helper:seekWidgetByName(b1)", staticCount("ccui.Helper:seekWidgetByName", 1, 2)},
        {"ccui.Helper:doLayout()", staticCount("ccui.Helper:doLayout", 0, 1)},
        {"ccui.Helper.changeLayoutSystemActiveState(true)",
         staticCount("ccui.Helper:changeLayoutSystemActiveState", 0, 1)},
    });
}

// Here the count is accepted and a value fails to convert, so the message names the binding
// function and no counts. cb:init shows the difference: four arguments are a count error in the
// test above, while six with 'x' as the texture type end here.
TEST_F(UiButtonImageBindings, FailedConversions)
{
    // A boolean must be a boolean: setSelected refuses 1. Numbers are looser: setPercent refuses
    // 'x', while the numeric string '42.5' is accepted in a later test. Objects are checked by
    // class, so a plain cc.Node is neither a label for setTitleLabel nor a widget for
    // seekWidgetByTag.
    check({
        {"b1:loadTextures(a, b, c, 'x')", invalidArgs("ui_Button_loadTextures")},
        {"b1:init({})", invalidArgs("ui_Button_init")},
        {"b1:setTitleColor('red')", invalidArgs("ui_Button_setTitleColor")},
        {"b1:setTitleLabel(cc.Node:create())", invalidArgs("ui_Button_setTitleLabel")},
        {"b1:setCapInsets(1)", invalidArgs("ui_Button_setCapInsets")},
        {"cb:init(a, b, c, a, b, 'x')", invalidArgs("ui_AbstractCheckButton_init")},
        {"cb:setSelected(1)", invalidArgs("ui_AbstractCheckButton_setSelected")},
        {"iv:loadTexture(a, 'x')", invalidArgs("ui_ImageView_loadTexture")},
        {"iv:setBlendFunc(1)", invalidArgs("ui_ImageView_setBlendFunc")},
        {"lb:loadTexture({})", invalidArgs("ui_LoadingBar_loadTexture")},
        {"lb:setPercent('x')", invalidArgs("ui_LoadingBar_setPercent")},
        {"ccui.Helper:getSubStringOfUTF8String('a', 'x', 1)", invalidArgs("ui_Helper_getSubStringOfUTF8String")},
        {"ccui.Helper:seekWidgetByTag(cc.Node:create(), 1)", invalidArgs("ui_Helper_seekWidgetByTag")},
        {"ccui.Helper:restrictCapInsetRect({}, 5)", invalidArgs("ui_Helper_restrictCapInsetRect")},
    });
}

// The values read back show which form was taken: with (a, 1) the percentage is 1 and the type
// stays 0, with ('bar.frame', 1, 50) the type is 1, and with ('bar.frame', '1', 50) the percentage
// is 50.
TEST_F(UiButtonImageBindings, TrialOrderTiesAndDefaultsReachTheEngine)
{
    // Rows that expect empty pressed and disabled names must come before loadTextures(b, c) and
    // loadTextureBackGroundSelected(c), which fill such slots. Lua's "and" yields its second
    // operand when the first is true, so one text can cover two checks: in the getNormalFile row a
    // wrong file would give false instead of 0.
    check({
        // (name, n): n is the percentage; a third argument makes the second a texture type
        {"ccui.LoadingBar:create(a, 1):getPercent()", "1"},
        {"ccui.LoadingBar:create(a, 1):getRenderFile().resourceType", "0"},
        {"ccui.LoadingBar:create(a, '1'):getPercent()", "1"},
        {"ccui.LoadingBar:create('bar.frame', 1, 50):getRenderFile().resourceType", "1"},
        {"ccui.LoadingBar:create('bar.frame', '1', 50):getPercent()", "50"},
        {"ccui.LoadingBar:create():getPercent()", "100"},
        // a numeric string takes the texture-type form
        {"ccui.ImageView:create('bar.frame', '1'):getRenderFile().resourceType", "1"},
        {"ccui.ImageView:create(a):getRenderFile().file == a", "true"},
        {"ccui.Button:create('bar.frame', 'bar.frame', 'bar.frame', '1'):getDisabledFile().resourceType", "1"},
        // missing names are empty, the texture type 0
        {"b1:getPressedFile().file .. '|' .. b1:getDisabledFile().file", "|"},
        {"b1:getNormalFile().file == a and b1:getNormalFile().resourceType", "0"},
        {"b1:loadTextures(b, c):getDisabledFile().file", ""},
        {"b1:getPressedFile().file == c", "true"},
        {"ccui.Button:new():init(a)", "true"},
        {"cb:getBackNormalFile().file == a and cb:getCrossNormalFile().file == b", "true"},
        {"cb:getBackPressedFile().file .. cb:getCrossDisabledFile().file", ""},
        {"ccui.CheckBox:create(a, b, c, a, b):getBackDisabledFile().file == a", "true"},
        {"ccui.CheckBox:create(a, b, c, a, b, 0):getCrossDisabledFile().resourceType", "0"},
        {"ccui.CheckBox:create('bar.frame', 'bar.frame', 1):getBackNormalFile().resourceType", "1"},
        {"cb:loadTextureBackGroundSelected(c):getBackPressedFile().file == c", "true"},
        {"ccui.CheckBox:new():init(a, b, c, a, b)", "true"},
        {"iv:loadTexture(b):getRenderFile().file == b", "true"},
        {"lb:loadTexture('bar.frame', 1):getRenderFile().resourceType", "1"},
        // no texture: type 0 and empty names in a new table each call
        {"ccui.ImageView:create():getRenderFile().resourceType", "0"},
        {"ccui.ImageView:create():getRenderFile().file .. ccui.ImageView:create():getRenderFile().plist", ""},
        {"rawequal(iv:getRenderFile(), iv:getRenderFile())", "false"},
        {"ccui.Button:new():getNormalFile().plist", ""},
    });
}

// The setters in these rows return their object, so one expression can set a value and read it
// back. Renderers are checked by their Lua class through tolua.type; on objects made with new,
// which have no images yet, they are nil.
TEST_F(UiButtonImageBindings, ResultsAndRenderers)
{
    // The title rows build on each other: the renderer is nil until setTitleText makes the label,
    // and the alignment rows then read that label. Table fields left out become 0, so {r = 9}
    // joins to 90, a 9 for red and a 0 for green. setTitleAlignment(2, 1) sets horizontal 2 and
    // vertical 1; the one-argument call then changes horizontal to 1 and keeps vertical. Fractions
    // such as 0.25 and 42.5 are exact in binary, so their text does not depend on rounding.
    check({
        {"tolua.type(cb:getRendererBackground())", "cc.Sprite"},
        {"tolua.type(cb:getRendererFrontCrossDisabled())", "cc.Sprite"},
        {"tolua.type(b1:getRendererNormal())", "ccui.Scale9Sprite"},
        {"tolua.type(b1:getRendererClicked())", "ccui.Scale9Sprite"},
        {"ccui.Button:new():getRendererDisabled()", "nil"},
        {"ccui.CheckBox:new():getRendererFrontCross()", "nil"},
        {"b1:getTitleRenderer()", "nil"},
        {"b1:setTitleLabel(nil) == b1", "true"},
        {"tolua.type(b1:setTitleText('go'):getTitleRenderer())", "cc.Label"},
        {"rawequal(b1:getTitleLabel(), b1:getTitleRenderer())", "true"},
        {"b1:getTitleText()", "go"},
        {"b1:setTitleFontSize('14'):getTitleFontSize()", "14"},
        {"b1:setTitleColor({r = 9}):getTitleColor().r .. b1:getTitleColor().g", "90"},
        {"b1:setTitleFontName('Mono'):getTitleFontName()", "Mono"},
        {"b1:setTitleAlignment(2, 1):getTitleRenderer():getVerticalAlignment()", "1"},
        {"b1:getTitleRenderer():getHorizontalAlignment()", "2"},
        {"b1:setTitleAlignment(1):getTitleRenderer():getHorizontalAlignment()", "1"},
        {"b1:getTitleRenderer():getVerticalAlignment()", "1"},
        {"b1:getNormalTextureSize().width", "16"},
        {"b1:setScale9Enabled(true):isScale9Enabled()", "true"},
        {"b1:setCapInsetsNormalRenderer({x = 2, y = 3, width = 4}):getCapInsetsNormalRenderer().x", "2"},
        {"b1:getCapInsetsNormalRenderer().height", "0"},
        {"b1:setZoomScale(0.25):getZoomScale()", "0.25"},
        {"b1:setPressedActionEnabled(true) == b1", "true"},
        {"cb:isSelected()", "false"},
        {"cb:setSelected(true):isSelected()", "true"},
        {"cb:setZoomScale('0.5'):getZoomScale()", "0.5"},
        {"tolua.type(ccui.CheckBox:createInstance())", "ccui.CheckBox"},
        {"tolua.type(ccui.Button:createInstance())", "ccui.Button"},
        {"tolua.type(ccui.LoadingBar:new())", "ccui.LoadingBar"},
        // a clamped percentage
        {"lb:setPercent(150):getPercent()", "100"},
        {"lb:setPercent(-5):getPercent()", "0"},
        {"lb:setPercent('42.5'):getPercent()", "42.5"},
        {"lb:setDirection(1):getDirection()", "1"},
        {"lb:setCapInsets({width = 2}):getCapInsets().width", "2"},
        {"iv:setBlendFunc({src = 1, dst = 771}):getBlendFunc().dst", "771"},
        {"iv:setScale9Enabled(true):setCapInsets({x = 1, width = 3}):getCapInsets().width", "3"},
        {"iv:setTextureRect({width = 4}) == iv", "true"},
    });
}

// A search hands back the very Lua object that was put into the tree, which rawequal proves.
// Functions without a result of their own return ccui.Helper. The layout switch is turned off and
// then on again, so the table ends with it on.
TEST_F(UiButtonImageBindings, HelperFunctionsAndNilRoots)
{
    // The button leaves the scene before it joins root, because a node can have just one parent.
    // Tag 7 and action tag 9 differ, so a search by the wrong key would miss it.
    run("root = ccui.Widget:create()\n"
        "b1:removeFromParent()\n"
        "root:addChild(b1:setName('ok'):setTag(7))\n"
        "b1:setActionTag(9)");
    // Substrings count characters, not bytes: the bytes 195 169 are one character, so start 1 and
    // length 2 give three bytes. -4294967295 has the low 32 bits 1, hence bc; -1 becomes
    // 4294967295, past the end, hence an empty text. The inset of width 100 exceeds the size 10,
    // so x becomes 5, half of 10, and the width 1, while the height 2 fits and stays.
    check({
        {"tolua.type(ccui.Helper:seekWidgetByName(root, 'ok'))", "ccui.Button"},
        {"ccui.Helper:seekWidgetByName(root, 'none')", "nil"},
        {"rawequal(ccui.Helper:seekWidgetByTag(root, '7'), b1)", "true"},
        {"rawequal(ccui.Helper:seekActionWidgetByActionTag(root, 9), b1)", "true"},
        // nil where the engine would read the object: no call, the neutral result
        {"ccui.Helper:seekWidgetByTag(nil, 7)", "nil"},
        {"ccui.Helper:seekWidgetByName(nil, 'ok')", "nil"},
        {"ccui.Helper:seekActionWidgetByActionTag(nil, 9)", "nil"},
        {"ccui.Helper:doLayout(nil) == ccui.Helper", "true"},
        {"ccui.Helper:doLayout(root) == ccui.Helper", "true"},
        {"(function() local r = ccui.Helper:convertBoundingBoxToScreen(nil) return r.x + r.y + r.width + r.height end)()",
         "0"},
        {"ccui.Helper:convertBoundingBoxToScreen(b1:setPosition(100, 100)).width", "16"},
        {"ccui.Helper:changeLayoutSystemActiveState(false) == ccui.Helper", "true"},
        {"ccui.Helper:changeLayoutSystemActiveState(true) == ccui.Helper", "true"},
        {"ccui.Helper:getSubStringOfUTF8String('h\\195\\169llo', 1, 2) == '\\195\\169l'", "true"},
        // a negative start: its low 32 bits
        {"ccui.Helper:getSubStringOfUTF8String('abc', -4294967295, 2)", "bc"},
        {"ccui.Helper:getSubStringOfUTF8String('abc', -1, 2)", ""},
        {"(function() local r = ccui.Helper:restrictCapInsetRect({x = 1, width = 100, height = 2}, "
         "{width = 10, height = 10}) return r.x .. ',' .. r.width .. ',' .. r.height end)()",
         "5,1,2"},
    });
}

} // namespace uibuttonimage_test

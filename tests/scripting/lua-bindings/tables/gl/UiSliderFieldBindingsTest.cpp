/*
 * Runs Lua calls on ccui.Slider and ccui.TextField and compares their results or error texts with
 * expected strings. SetUp makes one slider and one text field as Lua globals, and each test passes
 * check() a table of expressions with the text each must yield. One test covers refused calls, the
 * other two the values that setters store and getters return. The rows of a test share the two
 * objects, so their order is part of the expectations.
 */
#include "support/LuaBindingTexts.h"
#include "support/LuaUiRowsFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace uisliderfield_test {

using namespace veved2d;
using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::overloadedCount;
using testsupport::staticCount;

// A window with a running scene and the ccui module; in Lua the image path
// a (16 x 16), s (a slider of it) and tf (a text field).
class UiSliderFieldBindings : public testsupport::LuaUiRowsFixture {
protected:
    // Gives each test a new slider and a new text field, so percentages, textures and colours set
    // by one test are gone in the next.
    void SetUp() override
    {
        // Has to run before the script, which uses a and scene without defining them.
        LuaUiRowsFixture::SetUp();
        // The arguments return as expected values later: the slider starts with a as bar and ball
        // texture but without a progress texture, and the text field with 'hint', 'Arial' and 20.
        run("s = ccui.Slider:create(a, a)\n"
            "tf = ccui.TextField:create('hint', 'Arial', 20)\n"
            "scene:addChild(s); scene:addChild(tf)");
    }
};

// Shows which of two errors a bad call gives. Overloaded functions answer a wrong type with the
// count error, as no form fits; functions with one form, including those with default arguments,
// report invalid arguments once the count is accepted.
TEST_F(UiSliderFieldBindings, CountsAndFailedConversions)
{
    // Slider:create(a, a, {}) fails on the type of its third argument and so reads 3 given, 0
    // expected, whereas loadBarTexture(a, 'x') fails the same way but gives invalid arguments.
    // With defaults the message names the smallest count even when too many were passed:
    // loadProgressBarTexture(a, 0, 0) reads 3 given, 1 expected, although a second argument is
    // allowed. The camera of setCursorFromPoint has no default, so leaving it out is a count
    // error, while passing nil is accepted in the last test.
    check({
        // create: a failed conversion is the count error naming 0
        {"ccui.Slider:create(a)", overloadedCount("ccui.Slider:create", 1, 0)},
        {"ccui.Slider:create(a, a, {})", overloadedCount("ccui.Slider:create", 3, 0)},
        {"ccui.Slider:create(a, a, 0, 1)", overloadedCount("ccui.Slider:create", 4, 0)},
        {"ccui.TextField:create('p', {}, 10)", overloadedCount("ccui.TextField:create", 3, 0)},
        {"ccui.TextField:create('p')", overloadedCount("ccui.TextField:create", 1, 0)},
        // trailing defaults: the minimum is the expected count
        {"s:loadBarTexture()", methodCount("ccui.Slider:loadBarTexture", 0, 1)},
        {"s:loadProgressBarTexture(a, 0, 0)", methodCount("ccui.Slider:loadProgressBarTexture", 3, 1)},
        {"s:loadSlidBallTextures()", methodCount("ccui.Slider:loadSlidBallTextures", 0, 1)},
        {"s:loadSlidBallTextures(a, a, a, 0, 0)", methodCount("ccui.Slider:loadSlidBallTextures", 5, 1)},
        {"s:getPercent(1)", methodCount("ccui.Slider:getPercent", 1, 0)},
        {"s:setCapInsetProgressBarRenderer()", methodCount("ccui.Slider:setCapInsetProgressBarRenderer", 0, 1)},
        {"ccui.Slider:new(1)", methodCount("ccui.Slider:Slider", 1, 0)},
        {"ccui.Slider:createInstance(1)", staticCount("ccui.Slider:createInstance", 1, 0)},
        // both colour forms failing: the count error naming 1
        {"tf:setPlaceHolderColor(5)", methodCount("ccui.TextField:setPlaceHolderColor", 1, 1)},
        {"tf:setPlaceHolderColor()", methodCount("ccui.TextField:setPlaceHolderColor", 0, 1)},
        {"tf:setCursorFromPoint({x = 1, y = 1})", methodCount("ccui.TextField:setCursorFromPoint", 1, 2)},
        {"tf:getString(1)", methodCount("ccui.TextField:getString", 1, 0)},
        {"ccui.TextField:new(1)", methodCount("ccui.TextField:TextField", 1, 0)},
        {"ccui.TextField:createInstance(1)", staticCount("ccui.TextField:createInstance", 1, 0)},

        {"s:loadBarTexture(a, 'x')", invalidArgs("ui_Slider_loadBarTexture")},
        {"s:loadSlidBallTextures(a, {}, a)", invalidArgs("ui_Slider_loadSlidBallTextures")},
        {"s:setPercent({})", invalidArgs("ui_Slider_setPercent")},
        {"s:setCapInsets(3)", invalidArgs("ui_Slider_setCapInsets")},
        {"tf:setFontSize('x')", invalidArgs("ui_TextField_setFontSize")},
        {"tf:setCursorFromPoint({x = 1, y = 1}, tf)", invalidArgs("ui_TextField_setCursorFromPoint")},
        {"tf:setTouchSize(1)", invalidArgs("ui_TextField_setTouchSize")},
    });
}

// Reads back the slider's percentages, cap insets and renderers and the records kept for its
// textures. The rows about the initial textures come first, because later ones load others into
// the same slider.
TEST_F(UiSliderFieldBindings, SliderValuesAndResourceRecords)
{
    // '0||' joins resource type 0, an empty plist and the empty file of the progress bar, which
    // SetUp never loaded. The row with one path expects '|', two empty files, and the next ones
    // fill pressed and disabled in turn. The maximum is raised to 200 before the percentage is set
    // to 50, which reads back unchanged. The setter setCapInsetProgressBarRenderer has no s after
    // Inset, but its getter getCapInsetsProgressBarRenderer does; a wrong spelling would call a
    // missing method.
    check({
        {"s:getBackFile().file == a and s:getBallNormalFile().file == a", "true"},
        {"s:getBackFile().resourceType .. '|' .. s:getBackFile().plist .. '|' .. s:getProgressBarFile().file", "0||"},
        // one path: empty pressed and disabled, image files
        {"s:loadSlidBallTextures(a) == s and s:getBallPressedFile().file .. '|' .. s:getBallDisabledFile().file", "|"},
        {"s:loadSlidBallTextures(a, a):getBallPressedFile().file == a", "true"},
        {"s:loadSlidBallTextureDisabled(a, '0'):getBallDisabledFile().file == a", "true"},
        {"s:loadProgressBarTexture(a):getProgressBarFile().file == a", "true"},
        {"ccui.Slider:create():getBackFile().file", ""},
        {"ccui.Slider:create(a, a, 0):getBallNormalFile().file == a", "true"},
        {"s:setMaxPercent(200):getMaxPercent()", "200"},
        {"s:setPercent(50):getPercent()", "50"},
        {"s:setZoomScale(0.25):getZoomScale()", "0.25"},
        {"s:setScale9Enabled(true):isScale9Enabled()", "true"},
        {"s:setCapInsetsBarRenderer({x = 1, y = 2, width = 3, height = 4}):getCapInsetsBarRenderer().y", "2"},
        {"s:setCapInsetProgressBarRenderer({x = 1, y = 2, width = 3, height = 4}):"
         "getCapInsetsProgressBarRenderer().width",
         "3"},
        {"s:updateVisualSlider() == s", "true"},
        {"tolua.type(s:getSlidBallRenderer())", "cc.Node"},
        {"tolua.type(s:getSlidBallNormalRenderer()) .. tolua.type(s:getSlidBallDisabledRenderer())",
         "cc.Spritecc.Sprite"},
        {"tolua.type(ccui.Slider:createInstance())", "ccui.Slider"},
        {"tolua.type(ccui.Slider:new())", "ccui.Slider"},
        // not initialised: no renderers
        {"ccui.Slider:new():getSlidBallPressedRenderer()", "nil"},
    });
}

// Checks the text field's getters after its setters. The first row reads the values from SetUp and
// has to stay ahead of the row that replaces the placeholder.
TEST_F(UiSliderFieldBindings, TextFieldValues)
{
    // Strings holding a zero byte are treated in two ways: setString and setPlaceHolder keep all
    // three bytes, but the password style text ends at the zero, so '#\\0x' reads back as '#'.
    // Rows that end in '== tf' prove only that the call was accepted and returned its receiver. In
    // a chain such as setDetachWithIME, setInsertText, setDeleteBackward only the last flag is
    // read back.
    check({
        {"tf:getPlaceHolder() .. '|' .. tf:getFontName() .. '|' .. tf:getFontSize()", "hint|Arial|20"},
        {"tolua.type(ccui.TextField:create())", "ccui.TextField"},
        {"tolua.type(ccui.TextField:createInstance())", "ccui.TextField"},
        // any table is a Color4B, alpha 255 when missing
        {"(function() local c = tf:setPlaceHolderColor({r = 10, g = 20, b = 30}):getPlaceHolderColor() "
         "return c.r .. ',' .. c.g .. ',' .. c.b .. ',' .. c.a end)()",
         "10,20,30,255"},
        {"tf:setTextColor({g = 7}):getTextColor().a", "255"},
        {"#tf:setString('a\\0b'):getString()", "3"},
        {"tf:setPlaceHolder('p\\0q'):getPlaceHolder() == 'p\\0q'", "true"},
        {"tf:setPasswordStyleText('#\\0x'):getPasswordStyleText()", "#"},
        {"tf:setMaxLength(3):setMaxLengthEnabled(true):isMaxLengthEnabled() and tf:getMaxLength()", "3"},
        {"tf:setPasswordEnabled(true):isPasswordEnabled()", "true"},
        {"tf:setTextHorizontalAlignment(1):getTextHorizontalAlignment()", "1"},
        {"tf:setTextVerticalAlignment(2):getTextVerticalAlignment()", "2"},
        {"tf:setAttachWithIME(true):getAttachWithIME()", "true"},
        {"tf:setDetachWithIME(true):setInsertText(true):setDeleteBackward(true):getDeleteBackward()", "true"},
        {"tf:setTouchAreaEnabled(true):setTouchSize({width = 5, height = 6}):getTouchSize().height", "6"},
        {"tf:setTextAreaSize({width = 80, height = 20}) == tf", "true"},
        {"tf:setCursorEnabled(true):setCursorChar(124):setCursorPosition(1) == tf", "true"},
        // a nil camera reaches the engine, which tests it
        {"tf:setCursorFromPoint({x = 1, y = 1}, nil) == tf", "true"},
        {"tf:attachWithIME():didNotSelectSelf() == tf", "true"},
        {"tf:getAutoRenderSize().width >= 0", "true"},
        {"tolua.type(ccui.TextField:new())", "ccui.TextField"},
    });
}

} // namespace uisliderfield_test

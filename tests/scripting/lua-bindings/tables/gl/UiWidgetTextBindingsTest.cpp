/*
 * Runs Lua calls on ccui.Widget, ccui.Text and ccui.VBox and compares their results or error texts
 * with expected strings. SetUp registers the ccui module itself and makes one object of each class
 * as a Lua global. The tests then pass check() rows of an expression and its expected text, and in
 * places look at the same objects from C++ to confirm that a call reached the engine or left it
 * alone. Rows of a test share the objects and run as a sequence. The focused widget is held
 * outside any single object, so a test that sets the focus must clear it again.
 */
#include "engine/ui/controls/Button.h"
#include "engine/ui/layout/LayoutParameter.h"
#include "engine/ui/text/Text.h"
#include "engine/ui/widget/Widget.h"
#include "scripting/lua-bindings/modules/ccui/UiModule.h"
#include "support/LuaBindingTexts.h"
#include "support/LuaSceneFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace uiwidgettext_test {

using namespace veved2d;
using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::overloadedCount;
using testsupport::staticCount;

// Builds the text expected when a method is called on something that is not an object of its
// class. The caller passes class and method only: 'Widget_setEnabled' becomes
// 'lua_veved2er_ui_Widget_setEnabled' inside the message. This differs from invalidArgs, whose
// callers write the ui_ themselves.
std::string invalidSelf(const std::string& cName)
{
    return "<error: invalid 'self' in function 'lua_veved2er_ui_" + cName + "'>";
}

// A window with a running scene, the Lua engine with the ccui module, and
// the globals w (a widget), t (a text in a system font) and box (a VBox).
class UiWidgetTextBindings : public testsupport::LuaSceneFixture<> {
protected:
    // Prepares a new Lua state of objects for each test. Unlike the fixture of the row tests for
    // other controls, the base here does not bring the ccui module, so it is registered before the
    // script uses it.
    void SetUp() override
    {
        LuaSceneFixture::SetUp();
        // The globals table is put on top of the stack for the registration call, and popped again
        // afterwards.
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        lua_register_ccui(L);
        lua_pop(L, 1);
        // The focused widget is static and could survive from an earlier test, which would spoil
        // the rows that expect nil. A failed ASSERT in SetUp also keeps the test body from
        // running.
        ASSERT_EQ(nullptr, ui::Widget::getCurrentFocusedWidget());
        // red is a full colour table for rows that need a valid first argument, so that a later
        // argument is the one that fails.
        run("w = ccui.Widget:create()\n"
            "t = ccui.Text:create('hi', 'Sans', 20)\n"
            "box = ccui.VBox:create()\n"
            "red = {r = 255, g = 0, b = 0, a = 255}\n"
            "scene:addChild(w); scene:addChild(t); scene:addChild(box)");
    }
};

// Each row expects a count error, with the count given followed by the count named in the message.
// The class or object before the colon is taken off the number of arguments, which explains the
// values for calls written with a dot.
TEST_F(UiWidgetTextBindings, WrongCountsNameTheirForms)
{
    // ccui.Widget.create() passes nothing at all, and taking off the missing class gives -1. In
    // ccui.Widget.enableDpadNavigation(true) the true stands in the place of the class, so 0
    // arguments are counted and 1 is expected. Too many arguments for a method with defaults name
    // the minimum: enableShadow can be called with none, so four arguments read 4 given, 0
    // expected.
    check({
        {"w:setEnabled()", methodCount("ccui.Widget:setEnabled", 0, 1)},
        {"w:isEnabled(1)", methodCount("ccui.Widget:isEnabled", 1, 0)},
        {"w:hitTest({x = 0})", methodCount("ccui.Widget:hitTest", 1, 3)},
        {"w:findNextFocusedWidget(0)", methodCount("ccui.Widget:findNextFocusedWidget", 1, 2)},
        {"w:onFocusChange(w, w, w)", methodCount("ccui.Widget:onFocusChange", 3, 2)},
        {"w:propagateTouchEvent(0, w)", methodCount("ccui.Widget:propagateTouchEvent", 2, 3)},
        // overloads: a failed conversion also gives the count error, naming the last candidate's 0
        {"w:updateSizeAndPosition('x')", methodCount("ccui.Widget:updateSizeAndPosition", 1, 0)},
        {"w:updateSizeAndPosition({}, {})", methodCount("ccui.Widget:updateSizeAndPosition", 2, 0)},
        {"ccui.Widget:new(1)", methodCount("ccui.Widget:Widget", 1, 0)},
        {"ccui.Widget:create(1)", staticCount("ccui.Widget:create", 1, 0)},
        {"ccui.Widget.create()", staticCount("ccui.Widget:create", -1, 0)},
        {"ccui.Widget:getCurrentFocusedWidget(1)", staticCount("ccui.Widget:getCurrentFocusedWidget", 1, 0)},
        {"ccui.Widget:enableDpadNavigation()", staticCount("ccui.Widget:enableDpadNavigation", 0, 1)},
        {"ccui.Widget.enableDpadNavigation(true)", staticCount("ccui.Widget:enableDpadNavigation", 0, 1)},

        {"ccui.Text:create(1)", overloadedCount("ccui.Text:create", 1, 0)},
        {"ccui.Text:create('a', 'b')", overloadedCount("ccui.Text:create", 2, 0)},
        {"ccui.Text:create('a', 'b', {})", overloadedCount("ccui.Text:create", 3, 0)},
        {"ccui.Text.create()", overloadedCount("ccui.Text:create", -1, 0)},
        {"ccui.Text:createInstance(1)", staticCount("ccui.Text:createInstance", 1, 0)},
        {"ccui.Text:new(1)", methodCount("ccui.Text:Text", 1, 0)},
        {"t:init('a')", methodCount("ccui.Text:init", 1, 3)},
        {"t:disableEffect('x')", methodCount("ccui.Text:disableEffect", 1, 0)},
        {"t:disableEffect(1, 2)", methodCount("ccui.Text:disableEffect", 2, 0)},
        {"t:enableOutline()", methodCount("ccui.Text:enableOutline", 0, 1)},
        {"t:enableOutline(red, 1, 2)", methodCount("ccui.Text:enableOutline", 3, 1)},
        {"t:enableShadow(red, {}, 0, 1)", methodCount("ccui.Text:enableShadow", 4, 0)},
        {"t:getString(1)", methodCount("ccui.Text:getString", 1, 0)},
        {"t:setString()", methodCount("ccui.Text:setString", 0, 1)},

        {"ccui.VBox:create('x')", overloadedCount("ccui.VBox:create", 1, 0)},
        {"ccui.VBox:create({}, {})", overloadedCount("ccui.VBox:create", 2, 0)},
        {"ccui.VBox:new(1)", methodCount("ccui.VBox:VBox", 1, 0)},
        {"box:initWithSize()", methodCount("ccui.VBox:initWithSize", 0, 1)},
    });
}

// Covers values that do not convert, which give the invalid arguments error, and receivers that do
// not fit, which give the invalid self error. The receiver rows call with a dot, because only then
// can the first argument be chosen freely.
TEST_F(UiWidgetTextBindings, FailedConversionsAndRefusedReceivers)
{
    // Booleans are strict: 1 is refused by setEnabled, though the next test shows nil accepted as
    // false. In hitTest a nil camera passes, so the first of the two rows fails on its third
    // argument {} and the second on w, which is no camera. Classes are checked in one direction:
    // the text t is accepted by a Widget method, but the plain widget w is refused by Text and
    // VBox methods. A table with the object under '.c_instance' counts as that object.
    check({
        {"w:setEnabled('x')", invalidArgs("ui_Widget_setEnabled")},
        {"w:setEnabled(1)", invalidArgs("ui_Widget_setEnabled")},
        {"w:setActionTag('x')", invalidArgs("ui_Widget_setActionTag")},
        {"w:setPositionPercent(1)", invalidArgs("ui_Widget_setPositionPercent")},
        {"w:setCallbackName({})", invalidArgs("ui_Widget_setCallbackName")},
        {"w:hitTest({x = 0}, nil, {})", invalidArgs("ui_Widget_hitTest")},
        {"w:hitTest({x = 0}, w, nil)", invalidArgs("ui_Widget_hitTest")},
        {"w:setLayoutParameter(cc.Node:create())", invalidArgs("ui_Widget_setLayoutParameter")},
        {"w:interceptTouchEvent(0, w, w)", invalidArgs("ui_Widget_interceptTouchEvent")},
        {"w:dispatchFocusEvent(scene, nil)", invalidArgs("ui_Widget_dispatchFocusEvent")},
        {"w:findNextFocusedWidget('left', w)", invalidArgs("ui_Widget_findNextFocusedWidget")},
        {"ccui.Widget:enableDpadNavigation(1)", invalidArgs("ui_Widget_enableDpadNavigation")},
        {"t:setFontSize('big')", invalidArgs("ui_Text_setFontSize")},
        {"t:setString({})", invalidArgs("ui_Text_setString")},
        {"t:setTextColor('red')", invalidArgs("ui_Text_setTextColor")},
        {"t:setBlendFunc(1)", invalidArgs("ui_Text_setBlendFunc")},
        {"t:enableOutline('x')", invalidArgs("ui_Text_enableOutline")},
        {"t:enableOutline(red, 'x')", invalidArgs("ui_Text_enableOutline")},
        {"t:enableShadow('x')", invalidArgs("ui_Text_enableShadow")},
        {"t:enableShadow(red, 2)", invalidArgs("ui_Text_enableShadow")},
        {"t:init(1, 2, {})", invalidArgs("ui_Text_init")},
        {"t:getLetter('x')", invalidArgs("ui_Text_getLetter")},
        {"box:initWithSize(1)", invalidArgs("ui_VBox_initWithSize")},

        // the receiver: a live object of the class or a derived one, or a table holding one
        {"ccui.Widget.setEnabled(5, true)", invalidSelf("Widget_setEnabled")},
        {"ccui.Widget.isEnabled({})", invalidSelf("Widget_isEnabled")},
        {"ccui.Widget.isEnabled(nil)", invalidSelf("Widget_isEnabled")},
        {"ccui.Text.setString(cc.Node:create(), 'x')", invalidSelf("Text_setString")},
        {"ccui.Text.getString(w)", invalidSelf("Text_getString")},
        {"ccui.VBox.initWithSize(w, {})", invalidSelf("VBox_initWithSize")},
        {"ccui.Widget.isEnabled({['.c_instance'] = t})", "true"},
        {"ccui.Widget.setBright(t, false) == t", "true"},
    });
    // The refused setEnabled calls above must not have changed w, which is still enabled as it was
    // created.
    EXPECT_TRUE(take<ui::Widget>("w")->isEnabled());
}

// Follows values from Lua into the engine and back, to show how numbers, strings, nil and
// incomplete tables convert, and that setters return their receiver so that calls can be chained.
TEST_F(UiWidgetTextBindings, ConversionsChainingAndResults)
{
    // The chain works only if each setter returns w2. The nil becomes false, and the tag 3.9 loses
    // its fraction and is stored as 3.
    run("w2 = ccui.Widget:create()\n"
        "chained = w2:setEnabled(nil):setBright(false):setActionTag(3.9)");
    // Integers are cut towards zero, so -3.9 gives -3 and not -4. Font sizes are kept in single
    // precision: 12.25 is exact and returns unchanged, but 0.1 is rounded and no longer equals
    // Lua's double 0.1. A field missing from a table reads as 0, as for y, height and dst, except
    // the alpha of a colour, which becomes 255. The rows without a setter, such as getLayoutSize
    // and getTextAreaSize().width, read what a row above them stored.
    check({
        {"rawequal(chained, w2)", "true"},
        {"w2:isEnabled()", "false"},
        {"w2:isBright()", "false"},
        {"w2:getActionTag()", "3"},
        {"w:setActionTag(-3.9):getActionTag()", "-3"},
        {"w:setActionTag('7'):getActionTag()", "7"},
        {"w:setActionTag(-2147483648):getActionTag()", "-2147483648"},
        {"w:setPositionPercent({x = 0.5}):getPositionPercent().y", "0"},
        {"w:setSizeType('1'):getSizeType()", "1"},
        {"w:setCallbackName(5):getCallbackName()", "5"},
        {"w:setCallbackType(nil):getCallbackType()", ""},
        {"#w:setCallbackType('a\\0b'):getCallbackType()", "3"},
        {"w:setContentSize({width = 10, height = 4}):getCustomSize().width", "10"},
        {"w:setPosition(30, 40):getWorldPosition().x", "30"},
        {"w:getWorldPosition().y", "40"},
        {"w:getLayoutSize().height", "4"},
        {"w:updateSizeAndPosition() == w", "true"},
        {"w:updateSizeAndPosition({width = 100}) == w", "true"},
        {"w:getLayoutParameter()", "nil"},
        {"w:setLayoutParameter(nil) == w", "true"},
        {"w:getVirtualRenderer() == w", "true"},
        {"w:interceptTouchEvent(0, w, nil) == w", "true"},
        {"w:isClippingParentContainsPoint({x = 1, y = 1})", "true"},
        {"w:hitTest({x = 80, y = 60}, nil, nil)", "false"},

        {"t:setString(12):getString()", "12"},
        {"t:setString(nil):getString()", ""},
        {"#t:setString('a\\0b'):getString()", "3"},
        {"t:setFontSize('24'):getFontSize()", "24"},
        {"t:setFontSize(12.25):getFontSize()", "12.25"},
        {"t:setFontSize(0.1):getFontSize() ~= 0.1", "true"},
        {"t:setFontSize(20):getFontSize()", "20"},
        {"t:setFontName('Mono'):getFontName()", "Mono"},
        {"t:getType()", "0"},
        {"t:setTextColor({r = 1}):getTextColor().a", "255"},
        {"t:getTextColor().g", "0"},
        {"t:setTextAreaSize({width = 50}):getTextAreaSize().height", "0"},
        {"t:getTextAreaSize().width", "50"},
        {"t:setTextHorizontalAlignment(2):getTextHorizontalAlignment()", "2"},
        {"t:setTextVerticalAlignment(1.7):getTextVerticalAlignment()", "1"},
        {"t:setTouchScaleChangeEnabled(true):isTouchScaleChangeEnabled()", "true"},
        {"t:setBlendFunc({src = 770}):getBlendFunc().src", "770"},
        {"t:getBlendFunc().dst", "0"},
        {"tolua.type(t:getVirtualRenderer())", "cc.Label"},
        {"t:getLetter(99)", "nil"},
        {"t:getAutoRenderSize().width > 0", "true"},
        {"t:setString('abc'):getStringLength()", "3"},
    });
    // Reads the last callback type from the C++ object, to confirm that the zero byte arrived
    // there too. The length 3 is needed, since a std::string made from the literal alone would
    // stop after 'a'.
    EXPECT_EQ(std::string("a\0b", 3), take<ui::Widget>("w")->getCallbackType());
}

// Switches outline, shadow and glow of one text on and off and reads the values used for arguments
// that were left out. The rows depend on each other: the shadow rows begin with the shadow still
// off, and the glow row needs the outline removed before it to see effect type 0.
TEST_F(UiWidgetTextBindings, TextEffectsAndTheirDefaults)
{
    // A table passed for the offset replaces the default as a whole: with {width = 3} the height
    // is 0, not the -2 that applies when no offset is given. disableEffect(1) removes the outline,
    // whose effect type read 1 two rows before, and disableEffect() without an argument also ends
    // the shadow. The text t uses a system font, so enableGlow is accepted but leaves the effect
    // type at 0.
    check({
        // outline: size 1 unless given
        {"t:enableOutline({r = 9, g = 8, b = 7}) == t", "true"},
        {"t:getOutlineSize()", "1"},
        {"t:getLabelEffectType()", "1"},
        {"t:getEffectColor().r .. ',' .. t:getEffectColor().a", "9,255"},
        {"t:enableOutline(red, 3):getOutlineSize()", "3"},
        {"t:disableEffect(1):getLabelEffectType()", "0"},
        // shadow: black, opaque, (2, -2), blur 0
        {"t:isShadowEnabled()", "false"},
        {"t:enableShadow() == t", "true"},
        {"t:isShadowEnabled()", "true"},
        {"t:getShadowOffset().width .. ',' .. t:getShadowOffset().height", "2,-2"},
        {"t:getShadowColor().r + t:getShadowColor().g + t:getShadowColor().b", "0"},
        {"t:getShadowColor().a", "255"},
        {"t:getShadowBlurRadius()", "0"},
        {"t:enableShadow({r = 10}, {width = 3}):getShadowOffset().height", "0"},
        {"t:getShadowColor().r .. ',' .. t:getShadowColor().a", "10,255"},
        {"t:enableShadow(red, {width = 1, height = 1}, 4):getShadowOffset().width", "1"},
        {"t:disableEffect():isShadowEnabled()", "false"},
        // glow only for TrueType fonts
        {"t:enableGlow(red):getLabelEffectType()", "0"},
    });
}

// Compares the ways to make an object: new, create with its different arguments, and
// createInstance must each give an object of the named class. Static functions without a result of
// their own, such as enableDpadNavigation, return the class table, so they can be chained as well.
TEST_F(UiWidgetTextBindings, ConstructorsAndFactories)
{
    // Text:create(5, nil, 10) shows that a number serves as text and nil as font name, and the
    // font size may be a numeric string such as '18'. A VBox size without a height gets 0 for it.
    check({
        {"tolua.type(ccui.Widget:new())", "ccui.Widget"},
        {"ccui.Widget:new():isTouchEnabled()", "false"},
        {"tolua.type(ccui.Text:new())", "ccui.Text"},
        {"tolua.type(ccui.VBox:new())", "ccui.VBox"},
        {"tolua.type(ccui.Text:create())", "ccui.Text"},
        {"ccui.Text:create():getString()", ""},
        {"ccui.Text:create('hi', 'Sans', '18'):getFontSize()", "18"},
        {"ccui.Text:create(5, nil, 10):getString()", "5"},
        {"tolua.type(ccui.Text:createInstance())", "ccui.Text"},
        {"tolua.type(ccui.Widget:create())", "ccui.Widget"},
        {"tolua.type(ccui.VBox:create())", "ccui.VBox"},
        {"ccui.VBox:create({width = 100}):getContentSize().width", "100"},
        {"ccui.VBox:create({width = 100}):getContentSize().height", "0"},
        {"ccui.VBox:new():initWithSize({width = 5, height = 6})", "true"},
        {"ccui.Widget:enableDpadNavigation(false) == ccui.Widget", "true"},
        {"ccui.Widget:getCurrentFocusedWidget()", "nil"},
    });
    // new leaves the text without content, font or size, which init supplies. Its result goes into
    // the global ok, since eval below runs separately and could not see a local.
    run("nt = ccui.Text:new()\nok = nt:init('yo', 'Sans', 16)");
    EXPECT_EQ("true", eval("ok"));
    EXPECT_EQ("yo 16", eval("nt:getString() .. ' ' .. nt:getFontSize()"));
}

// An object must reach Lua as the class it really has, even when the function returning it is
// declared for a base class. Without that, a button fetched as a widget would lack its own methods
// in Lua.
TEST_F(UiWidgetTextBindings, ObjectsArriveUnderTheirOwnClass)
{
    // The button is made in C++ and then published as a Lua global, so both sides act on the same
    // object and each can check what the other did.
    ui::Button* button = keep(ui::Button::create());
    global("button", button);
    // A derived parameter is attached, so that getLayoutParameter has something more exact to
    // report than its base class.
    ui::LinearLayoutParameter* parameter = ui::LinearLayoutParameter::create();
    button->setLayoutParameter(parameter);
    // Needed before the rows below, which ask for the focused widget and expect this button.
    button->setFocused(true);
    // rawequal ignores metamethods, so it holds only if the focused widget arrives as the very
    // same Lua value as the global button, not as a second wrapper. Calling Widget's own clone
    // with a dot tests that the copy is still reported as a button when the base class entry is
    // used.
    check({
        {"tolua.type(ccui.Widget:getCurrentFocusedWidget())", "ccui.Button"},
        {"rawequal(ccui.Widget:getCurrentFocusedWidget(), button)", "true"},
        {"tolua.type(button:clone())", "ccui.Button"},
        {"tolua.type(ccui.Widget.clone(button))", "ccui.Button"},
        {"tolua.type(button:getLayoutParameter())", "ccui.LinearLayoutParameter"},
        {"button:setEnabled(false) == button", "true"},
        {"button:isEnabled()", "false"},
        {"tolua.type(ccui.Text:createInstance())", "ccui.Text"},
        {"tolua.type(w:findNextFocusedWidget(1, w))", "ccui.Widget"},
    });
    // setEnabled(false) came from Lua in a row above; the C++ object has to show it.
    EXPECT_FALSE(button->isEnabled());
    // focus moves through the bindings
    run("w:onFocusChange(button, w)");
    // The first argument of onFocusChange loses the focus and the second gains it, so w is now
    // focused and the button is not.
    EXPECT_TRUE(take<ui::Widget>("w")->isFocused());
    EXPECT_FALSE(button->isFocused());
    EXPECT_EQ("true", eval("rawequal(ccui.Widget:getCurrentFocusedWidget(), w)"));
    run("w:setFocused(false)\nbutton:setFocused(true)");
    // The script has just handed the focus back from w to the button, and the engine must agree
    // with it.
    EXPECT_EQ(button, ui::Widget::getCurrentFocusedWidget());
    // Leaves no widget focused: SetUp of the next test in the same process requires the current
    // one to be null.
    button->setFocused(false);
    run("w:removeFromParent()");
}

// Tests hitTest with a real camera passed from Lua; the nil that follows it is accepted for the
// third argument.
TEST_F(UiWidgetTextBindings, HitTestThroughTheDefaultCamera)
{
    // With the anchor at the lower left corner and the position 0, 0 the widget covers x from 0 to
    // 160 and y from 0 to 120. A centred anchor would shift it to -80 to 80, and the tested point
    // would lie on its edge.
    run("w:setAnchorPoint({x = 0, y = 0}):setPosition(0, 0):setContentSize({width = 160, height = 120})");
    // The point (80, 60) is the middle of the 160 x 120 area and hits. After shrinking to 10 x 10
    // from the same corner the area ends at 10, so the same point misses, which shows that the
    // current size is used.
    check({
        {"w:hitTest({x = 80, y = 60}, cc.Camera:getDefaultCamera(), nil)", "true"},
        {"w:setContentSize({width = 10, height = 10}):hitTest({x = 80, y = 60}, cc.Camera:getDefaultCamera(), nil)",
         "false"},
    });
}

} // namespace uiwidgettext_test

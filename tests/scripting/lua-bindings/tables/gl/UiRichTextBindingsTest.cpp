/*
 * Rich text elements and the widget that holds them are built in Lua and checked from two sides.
 * Rows passed to check compare Lua results and error messages, while take fetches the native
 * object behind a Lua global so that its fields can be read directly. The first test covers
 * rejected calls, the second the values elements get when arguments are left out, the third the
 * widget's element list and its text settings. Statements within a test build on one another,
 * since elements and settings stay on the same objects.
 */
#include "engine/ui/text/RichText.h"
#include "support/LuaBindingTexts.h"
#include "support/LuaUiRowsFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace uirichtext_test {

using namespace veved2d;
using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::staticCount;

// A window with a running scene and the ccui module; in Lua w (white), rt
// (a rich text on the scene) and t (a text element of six arguments).
class UiRichTextBindings : public testsupport::LuaUiRowsFixture {
protected:
    // The base SetUp comes first because the script needs scene. t is made with the six required
    // arguments and nothing more, which lets ElementDefaultsReadBack see what the optional ones
    // fall back to.
    void SetUp() override
    {
        LuaUiRowsFixture::SetUp();
        run("w = {r = 255, g = 255, b = 255}\n"
            "rt = ccui.RichText:create(); scene:addChild(rt)\n"
            "t = ccui.RichElementText:create(1, w, 255, 'hi', 'Mono', 12)");
    }
};

TEST_F(UiRichTextBindings, CountsAndFailedConversions)
{
    // Lua source for the six required arguments, pasted into longer calls below; it relies on the
    // global w.
    const std::string six = "1, w, 255, 't', 'f', 12";
    // The text form of create takes 6 to 14 arguments, yet its count error names 6 both for 5 and
    // for 15 given. init has no seven-argument form: six plus a flags value is refused and the
    // message asks for 8. In the second half the counts fit and one argument has the wrong type,
    // as in the 14-argument create whose last colour is 'red'.
    check({
        {"ccui.RichElementText:create(1, w, 255, 't', 'f')", staticCount("ccui.RichElementText:create", 5, 6)},
        {"ccui.RichElementText:create(" + six + ", 0, '', w, 1, w, {}, 0, w, 9)",
         staticCount("ccui.RichElementText:create", 15, 6)},
        {"t:init(" + six + ", 0)", methodCount("ccui.RichElementText:init", 7, 8)},
        {"ccui.RichElementImage:create(1, w, 255)", staticCount("ccui.RichElementImage:create", 3, 4)},
        {"ccui.RichElementImage:new():init(1, w, 255, 'a', '', 0, 0)", methodCount("ccui.RichElementImage:init", 7, 4)},
        {"ccui.RichElementCustomNode:create(1, w, 255)", staticCount("ccui.RichElementCustomNode:create", 3, 4)},
        {"ccui.RichElementNewLine:create(1, w, 255, 1)", staticCount("ccui.RichElementNewLine:create", 4, 3)},
        {"ccui.RichElement:new(1)", methodCount("ccui.RichElement:RichElement", 1, 0)},
        {"t:equalType()", methodCount("ccui.RichElement:equalType", 0, 1)},
        {"ccui.RichText:create(1)", staticCount("ccui.RichText:create", 1, 0)},
        // element first, then index: a failed conversion is the count error
        {"rt:removeElement('x')", methodCount("ccui.RichText:removeElement", 1, 1)},
        {"rt:removeElement()", methodCount("ccui.RichText:removeElement", 0, 1)},
        {"rt:setAnchorTextOutline()", methodCount("ccui.RichText:setAnchorTextOutline", 0, 1)},
        {"rt:setAnchorTextShadow(true, w, {}, 0, 1)", methodCount("ccui.RichText:setAnchorTextShadow", 5, 1)},
        {"rt:setAnchorTextGlow(true, w, 1)", methodCount("ccui.RichText:setAnchorTextGlow", 3, 1)},

        {"ccui.RichElementText:create(1, w, 255, 't', 'f', 'x')", invalidArgs("ui_RichElementText_create")},
        {"ccui.RichElementText:create(" + six + ", 0, '', w, -1, w, {}, 0, 'red')",
         invalidArgs("ui_RichElementText_create")},
        {"t:init(" + six + ", 0, {})", invalidArgs("ui_RichElementText_init")},
        {"ccui.RichElementImage:create(1, w, 255, 'a', '', {})", invalidArgs("ui_RichElementImage_create")},
        {"ccui.RichElementCustomNode:create(1, w, 255, t)", invalidArgs("ui_RichElementCustomNode_create")},
        {"t:setColor('red')", invalidArgs("ui_RichElement_setColor")},
        {"rt:pushBackElement(scene)", invalidArgs("ui_RichText_pushBackElement")},
        {"rt:insertElement(t, 'x')", invalidArgs("ui_RichText_insertElement")},
        {"rt:setDefaults('x')", invalidArgs("ui_RichText_setDefaults")},
        {"rt:setWrapMode('x')", invalidArgs("ui_RichText_setWrapMode")},
        {"ccui.RichText:stringWithColor3B('x')", invalidArgs("ui_RichText_stringWithColor3B")},
    });
}

TEST_F(UiRichTextBindings, ElementDefaultsReadBack)
{
    // full passes all fourteen arguments, with distinct values for the two sizes and the colours
    // so that swapped arguments would show. frame gives its texture type as the string '1' to
    // exercise the number conversion.
    run("img = ccui.RichElementImage:create(2, w, 257, 'a.png')\n"
        "frame = ccui.RichElementImage:create(3, w, 255, 'f', 'u', '1')\n"
        "full = ccui.RichElementText:create(4, w, 255, 't', 'f', 8, 3, 'url', {r = 1, g = 2, b = 3}, 2,"
        " {r = 4, g = 5, b = 6}, {width = 1, height = 1}, 7, {r = 0, g = 0, b = 9})");
    // The null checks are ASSERTs because the lines after them read through the pointer.
    auto* text = take<ui::RichElementText>("t");
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("hi", text->_text);
    EXPECT_EQ(12.0f, text->_fontSize);
    // SetUp passed none of the values from here to the glow colour, so these are the defaults
    // filled in by the six-argument form.
    EXPECT_EQ(0u, text->_flags);
    EXPECT_EQ("", text->_url);
    EXPECT_EQ(Color3B(255, 255, 255), text->_outlineColor);
    EXPECT_EQ(-1, text->_outlineSize);
    EXPECT_EQ(Color3B(0, 0, 0), text->_shadowColor);
    EXPECT_EQ(Size(2.0f, -2.0f), text->_shadowOffset);
    EXPECT_EQ(0, text->_shadowBlurRadius);
    EXPECT_EQ(Color3B(255, 255, 255), text->_glowColor);

    auto* full = take<ui::RichElementText>("full");
    ASSERT_NE(nullptr, full);
    EXPECT_EQ(3u, full->_flags);
    EXPECT_EQ("url", full->_url);
    EXPECT_EQ(2, full->_outlineSize);
    EXPECT_EQ(Color3B(4, 5, 6), full->_shadowColor);
    EXPECT_EQ(7, full->_shadowBlurRadius);
    EXPECT_EQ(Color3B(0, 0, 9), full->_glowColor);

    auto* img = take<ui::RichElementImage>("img");
    ASSERT_NE(nullptr, img);
    EXPECT_EQ("", img->_url);
    EXPECT_EQ(ui::Widget::TextureResType::LOCAL, img->_textureType);
    // 257 is 256 + 1, so 1 is left.
    EXPECT_EQ(1, img->_opacity); // the low 8 bits
    auto* frame = take<ui::RichElementImage>("frame");
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ("u", frame->_url);
    EXPECT_EQ(ui::Widget::TextureResType::PLIST, frame->_textureType);

    // The rows fix the type numbers: 0 text, 1 image, 2 custom node, 3 new line. The negated test
    // on img makes sure that equalType does not simply answer true.
    check({
        {"tolua.type(t) .. ' ' .. tolua.type(img)", "ccui.RichElementText ccui.RichElementImage"},
        {"t:equalType(0) and img:equalType(1) and not img:equalType(0)", "true"},
        {"ccui.RichElementNewLine:create(1, w, 255):equalType(3)", "true"},
        {"ccui.RichElementCustomNode:create(1, w, 255, cc.Node:create()):equalType(2)", "true"},
        {"ccui.RichElementText:new():init(1, w, 255, 't', 'f', 9, 0, '')", "true"},
        {"tolua.type(ccui.RichElement:new()) .. ' ' .. tolua.type(ccui.RichElementNewLine:new())",
         "ccui.RichElement ccui.RichElementNewLine"},
        {"img:setWidth(5):setHeight(6):setUrl('v') == img", "true"},
        // a nil node makes no element
        {"ccui.RichElementCustomNode:create(1, w, 255, nil)", "nil"},
        {"ccui.RichElementCustomNode:new():init(1, w, 255, nil)", "nil"},
    });
    // img was fetched before the Lua setters ran, so finding their values here shows that they
    // wrote to that same native element.
    EXPECT_EQ(5, img->_width);
    EXPECT_EQ("v", img->_url);
}

TEST_F(UiRichTextBindings, WidgetRowsDefaultsAndColours)
{
    run("nl = ccui.RichElementNewLine:create(2, w, 255)\n"
        "img = ccui.RichElementImage:create(3, w, 255, 'a.png')");
    // Inserting at index 1 puts the image between the other two, giving t, img, nl. The nil row
    // has to leave that list as it is.
    check({
        {"rt:pushBackElement(t):pushBackElement(nl):insertElement(img, 1) == rt", "true"},
        // nil elements reach no engine code
        {"rt:pushBackElement(nil):insertElement(nil, 0):removeElement(nil) == rt", "true"},
    });
    auto* rt = take<ui::RichText>("rt");
    ASSERT_NE(nullptr, rt);
    // Still three elements, so the nil calls added and removed nothing.
    ASSERT_EQ(3u, rt->getElements().size());
    // An index also goes through the element form first and reaches the index form when that
    // fails. Index 2 is the last element, nl, and the next line removes t by the element itself.
    EXPECT_EQ("true", eval("rt:removeElement(2) == rt"));
    EXPECT_EQ("true", eval("rt:removeElement(t) == rt"));
    ASSERT_EQ(1u, rt->getElements().size());
    // Type 1 is the image, so the two removals took the right elements and not just the right
    // number of them.
    EXPECT_TRUE(rt->getElements().at(0)->equalType(1));
    EXPECT_EQ("true", eval("rt:formatText() == rt"));

    // These rows run in order on one rt. The shadow row reads back the defaults used when just
    // true is passed: offset 2,-2, blur 0, black. In the outline row -1255 is size -1 followed by
    // green 255. The short colour '#f00' doubles its digits, so f becomes ff, 255. In the other
    // direction 16 is written as 10, giving #ff0010, and the form with alpha has length 9: the #
    // and eight hex digits.
    check({
        // a defaults table reaching the widget and coming back
        {"rt:setDefaults({KEY_FONT_SIZE = 20, KEY_FONT_FACE = 'Mono', KEY_ANCHOR_TEXT_BOLD = true}) == rt", "true"},
        {"rt:getFontSize() .. rt:getFontFace() .. tostring(rt:isAnchorTextBoldEnabled())", "20Monotrue"},
        {"(function() local d = rt:getDefaults() return d.KEY_FONT_SIZE .. d.KEY_FONT_FACE end)()", "20Mono"},
        {"type(ccui.RichText:new():getDefaults())", "table"},

        {"rt:setAnchorTextShadow(true):isAnchorTextShadowEnabled()", "true"},
        {"(function() local o = rt:getAnchorTextShadowOffset() local c = rt:getAnchorTextShadowColor3B()"
         " return o.width .. ',' .. o.height .. ',' .. rt:getAnchorTextShadowBlurRadius() .. ',' .. c.r end)()",
         "2,-2,0,0"},
        {"rt:setAnchorTextOutline(true):getAnchorTextOutlineSize() .. rt:getAnchorTextOutlineColor3B().g", "-1255"},
        {"rt:setAnchorTextOutline(true, {r = 1, g = 2, b = 3}, 4):getAnchorTextOutlineSize()", "4"},
        {"rt:setAnchorTextGlow(true):isAnchorTextGlowEnabled() and rt:getAnchorTextGlowColor3B().b", "255"},
        {"rt:setAnchorTextItalic(true):isAnchorTextItalicEnabled()", "true"},
        {"rt:setAnchorTextUnderline(true):isAnchorTextUnderlineEnabled()", "true"},
        {"rt:setAnchorTextDel(false):isAnchorTextDelEnabled()", "false"},
        {"rt:setWrapMode(1):getWrapMode() .. rt:setHorizontalAlignment(2):getHorizontalAlignment()", "12"},
        {"rt:setFontColor('#00ff00'):getFontColor3B().g", "255"},
        {"rt:setAnchorFontColor('#0000ff'):getAnchorFontColor3B().b", "255"},
        {"rt:setVerticalSpace(3) == rt", "true"},

        {"(function() local c = ccui.RichText:color3BWithString('#f00') return c.r .. ',' .. c.g .. ',' .. c.b end)()",
         "255,0,0"},
        {"ccui.RichText:stringWithColor3B({r = 255, g = 0, b = 16})", "#ff0010"},
        {"#ccui.RichText:stringWithColor4B({r = 255, g = 0, b = 16, a = 1})", "9"},
    });
}

} // namespace uirichtext_test

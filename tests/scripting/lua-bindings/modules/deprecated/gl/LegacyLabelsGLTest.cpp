/*
 * Checks the Lua bindings of the two older label classes, LabelBMFont and LabelTTF, on a real
 * engine with GL. Setup puts the font paths and two helpers into Lua globals; each test then
 * creates one label and runs a table of cases against it. A case pairs an expression with the text
 * of its value, and the cases of a table run in order on the same label, so setters affect what
 * later getters give. Both tables cover the ways to create a label, its setters and getters,
 * values that cannot be converted, and wrong argument counts.
 */
#include "engine/scene2d/text/gl/LabelSupport.h"
#include "support/LuaSceneFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace legacylabels {

using namespace veved2d;
using testsupport::LuaCase;

// The engine's labels with the bitmap font "fnt" and the TrueType font
// "sans"; err(f, ...) gives an error's first line or "ok".
class LegacyLabels : public testsupport::LuaEngineFixture<labeltest::LabelGLFixture> {
protected:
    void SetUp() override
    {
        // Runs first because the bitmap font and run() need the engine and its Lua state.
        LuaEngineFixture::SetUp();
        // Newlines in an error become '|', so the whole message fits on one line and an ending of
        // " |" means a space and a line break. results() counts the values a call returns, which
        // tells "nothing" (0) from a single nil (1). The paths go between single quotes, so they
        // must not contain any quote or backslash.
        run("fnt = '" + bmfont() + "'\nsans = '" + labeltest::kSans + "'\n" + R"(
            function err(f, ...)
              local ok, e = pcall(f, ...)
              if ok then return 'ok' end
              return (tostring(e):gsub('\n', '|'))
            end
            function results(...) return select('#', ...) end
        )");
    }
};

TEST_F(LegacyLabels, BitmapFontLabelForms)
{
    run("b = cc.LabelBMFont:create('ab', fnt)");
    // The text becomes 'ba' early on and is still 'ba' after setString({}): a value that cannot be
    // converted changes nothing and returns nothing. Letter 10 of a two-letter text is nil, not an
    // error. setBlendFunc() is stricter and raises an error for a number. When create() gets a
    // table as the text, it falls through to the count error, which then reads 2 against 2.
    const std::vector<LuaCase> cases = {
        {"tolua.type(b)", "cc.LabelBMFont"},
        {"tolua.type(cc.LabelBMFont:new())", "cc.LabelBMFont"},
        {"tolua.type(cc.LabelBMFont:create())", "cc.LabelBMFont"},
        {"b:getString()", "ab"},
        {"b:getFntFile() == fnt", "true"},
        {"results(b:setString('ba'))", "0"},
        {"b:getString()", "ba"},
        {"tolua.type(cc.LabelBMFont:create('a', fnt, 100, 1, {x = 0, y = 0}))", "cc.LabelBMFont"},
        {"cc.LabelBMFont:new():initWithString('a', fnt)", "true"},
        {"cc.LabelBMFont:new():initWithString('a', fnt, 50, 2)", "true"},
        {"results(b:setWidth('wide'))", "0"},
        {"results(b:setAlignment(1))", "0"},
        {"results(b:setFntFile(fnt))", "0"},
        {"tolua.type(b:getLetter(0))", "cc.Sprite"},
        {"tostring(b:getLetter(10))", "nil"},
        {"(function() b:setBlendFunc({src = 1, dst = 771}) local f = b:getBlendFunc() return f.src .. ' ' .. f.dst end)()",
         "1 771"},
        {"(function() b:setOpacityModifyRGB(false) return b:isOpacityModifyRGB() end)()", "false"},
        // A failed conversion: no value, no error.
        {"results(b:setString({}))", "0"},
        {"b:getString()", "ba"},
        {"err(b.setBlendFunc, b, 5)", "invalid arguments in function 'lua_veved2er_LabelBMFont_setBlendFunc'"},
        {"err(cc.LabelBMFont.create, cc.LabelBMFont, 'a')",
         "cc.LabelBMFont:create has wrong number of arguments: 1, was expecting 2"},
        {"err(cc.LabelBMFont.create, cc.LabelBMFont, {}, fnt)",
         "cc.LabelBMFont:create has wrong number of arguments: 2, was expecting 2"},
        {"err(b.initWithString, b, 'a')", "cc.LabelBMFont:initWithString has wrong number of arguments: 1, was "
                                          "expecting 2 |"},
        {"err(b.setFntFile, b)", "cc.LabelBMFont:setFntFile has wrong number of arguments: 0, was expecting 1 |"},
        {"err(cc.LabelBMFont.new, cc.LabelBMFont, 1)",
         "cc.LabelBMFont:new has wrong number of arguments: 1, was expecting 0 |"},
    };
    // The whole list runs in a single Lua state, so moving a case can change what the ones after
    // it see.
    check(cases);
}

TEST_F(LegacyLabels, TrueTypeLabelFormsAndDefaults)
{
    // Everything below marked t is this one label. Cases that need fresh defaults make their own n
    // instead.
    run("t = cc.LabelTTF:create('Hi', sans, 20)");
    // The font size shows how the cases chain: 20 at creation, 30 after setFontSize(), and 12 once
    // a changed definition is written back. The 'big' that follows cannot be converted, so 12
    // remains. The alignment pairs are horizontal, then vertical; the long form of create() takes
    // them after the size, giving "2 1 50" with the width. "22" is two alignments of 2 joined
    // without a space, not a number.
    const std::vector<LuaCase> cases = {
        {"tolua.type(t)", "cc.LabelTTF"},
        // create centres by default, initWithString does not.
        {"t:getHorizontalAlignment() .. ' ' .. t:getVerticalAlignment()", "1 0"},
        {"(function() local n = cc.LabelTTF:new() n:initWithString('Hi', sans, 20) "
         "return n:getHorizontalAlignment() .. ' ' .. n:getVerticalAlignment() end)()",
         "0 0"},
        {"(function() local n = cc.LabelTTF:create('Hi', sans, 20, {width = 50, height = 20}, 2, 1) "
         "return n:getHorizontalAlignment() .. ' ' .. n:getVerticalAlignment() .. ' ' .. n:getDimensions().width end)()",
         "2 1 50"},
        {"t:getString() .. ' ' .. t:getFontSize()", "Hi 20"},
        {"t:getFontName() == sans", "true"},
        {"results(t:setString('Yo'))", "0"},
        {"(function() t:setFontSize(30) t:setFontName(sans) return t:getFontSize() end)()", "30"},
        {"(function() t:setDimensions({width = 40, height = 10}) return t:getDimensions().height end)()", "10"},
        {"(function() t:setHorizontalAlignment(2) t:setVerticalAlignment(2) return t:getHorizontalAlignment() .. "
         "t:getVerticalAlignment() end)()",
         "22"},
        {"results(t:enableShadow({width = 2, height = -2}, 0.5, 1))", "0"},
        {"results(t:enableShadow({width = 2, height = -2}, 0.5, 1, false))", "0"},
        {"results(t:disableShadow())", "0"},
        {"results(t:enableStroke({r = 255, g = 0, b = 0}, 2))", "0"},
        {"results(t:disableStroke(true))", "0"},
        {"results(t:setFontFillColor({r = 0, g = 255, b = 0}))", "0"},
        {"results(t:setFlippedX(true))", "0"},
        {"results(t:setFlippedY(false))", "0"},
        {"t:getTextDefinition().fontSize", "30"},
        {"(function() local d = t:getTextDefinition() d.fontSize = 12 t:setTextDefinition(d) return t:getFontSize() end)()",
         "12"},
        {"cc.LabelTTF:createWithFontDefinition('Z', t:getTextDefinition()):getString()", "Z"},
        {"cc.LabelTTF:new():initWithStringAndTextDefinition('Q', t:getTextDefinition())", "true"},
        {"results(t:setFontSize('big'))", "0"},
        {"t:getFontSize()", "12"},
        {"err(t.setBlendFunc, t, 'x')", "invalid arguments in function 'lua_veved2er_LabelTTF_setBlendFunc'"},
        {"err(cc.LabelTTF.create, cc.LabelTTF, 'a', sans)",
         "cc.LabelTTF:create has wrong number of arguments: 2, was expecting 3"},
        {"err(cc.LabelTTF.createWithFontDefinition, cc.LabelTTF, 'a')",
         "cc.LabelTTF:createWithFontDefinition has wrong number of arguments: 1, was expecting 2| "},
        {"err(t.enableShadow, t, {})", "cc.LabelTTF:enableShadow has wrong number of arguments: 1, was expecting 3 |"},
        {"err(t.disableShadow, t, true, 1)",
         "cc.LabelTTF:disableShadow has wrong number of arguments: 2, was expecting 0 |"},
        {"err(t.initWithString, t, 'a')", "cc.LabelTTF:initWithString has wrong number of arguments: 1, was expecting 3 |"},
        {"tolua.type(tolua.cast(t, 'LabelTTF'))", "cc.LabelTTF"},
    };
    // The shadow, stroke, colour and flip cases check only that the call is accepted and returns
    // nothing; what gets drawn is not compared here.
    check(cases);
}

} // namespace legacylabels

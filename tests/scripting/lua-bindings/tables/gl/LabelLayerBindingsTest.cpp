/*
 * Drives the Lua bindings of labels and layers through scripts and compares the text of Lua
 * expressions with fixed strings. Each test first runs a script that builds objects and leaves
 * them, or values read from them, in Lua globals. It then hands a list of expression and expected
 * text pairs to check, so the C++ side never touches the engine objects itself. The tests cover
 * the error texts for wrong calls, the create forms with their defaults, refused numbers, and
 * getters after their setters. Expressions run after the whole script, so a state that a later
 * call overwrites has to be saved in a global first.
 */
#include "engine/scene2d/text/gl/LabelSupport.h"
#include "support/LuaSceneFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace labellayerbind {

using namespace veved2d;
using testsupport::LuaCase;

// A window with a running scene, the Lua engine, and as globals the
// bitmap font "fnt", the 10 x 16 digit map "digits" and the TrueType font "sans".
class LabelLayerBindings : public testsupport::LuaEngineFixture<labeltest::LabelGLFixture> {
protected:
    void SetUp() override
    {
        // The base fixture comes first: run needs the Lua engine that it sets up.
        LuaEngineFixture::SetUp();
        // Each test starts with these globals. The two colours differ on purpose: red has no alpha
        // and blue has 10, so the tests can tell an alpha taken from the table from one filled in
        // as 255.
        run("fnt = '" + bmfont() + "'\ndigits = '" + charmapImage() + "'\nsans = '" + labeltest::kSans
            + "'\nred = {r = 255, g = 0, b = 0}\nblue = {r = 0, g = 0, b = 255, a = 10}");
    }
};

// Pins the exact error text, trailing spaces and line feeds included, because the bindings end
// their messages in different ways. A change to a message or to an accepted argument count shows
// up here.
TEST_F(LabelLayerBindings, WrongCallsNameTheirExpectedCounts)
{
    // The instance methods below need a real receiver. These objects are built with the shortest
    // form each class offers, since the calls under test are meant to fail on their arguments
    // before doing any work.
    run("label = cc.Label:createWithSystemFont('x', 'Sans', 12)\n"
        "atlas = cc.LabelAtlas:_create()\n"
        "lc = cc.LayerColor:create()\n"
        "lg = cc.LayerGradient:create()\n"
        "mux = cc.LayerMultiplex:new()\n"
        "layer = cc.Layer:create()");
    // Each row calls through pcall and takes its second result, the error message. The method is
    // passed as a plain function with its receiver written out, and the receiver isn't counted:
    // disableEffect with label and 'x' reports 1. Static functions end their text at the number,
    // instance methods add a space and a line feed, and the layer input methods add a line feed
    // alone. LabelAtlas._create reports itself as create.
    const std::vector<LuaCase> cases = {
        {"select(2, pcall(cc.Label.createWithCharMap, cc.Label))",
         "cc.Label:createWithCharMap has wrong number of arguments: 0, was expecting 1"},
        {"select(2, pcall(label.setCharMap, label))",
         "cc.Label:setCharMap has wrong number of arguments: 0, was expecting 1 \n"},
        {"select(2, pcall(label.setAlignment, label))",
         "cc.Label:setAlignment has wrong number of arguments: 0, was expecting 1 \n"},
        {"select(2, pcall(label.disableEffect, label, 'x'))",
         "cc.Label:disableEffect has wrong number of arguments: 1, was expecting 0 \n"},
        {"select(2, pcall(label.initWithTTF, label, 'a'))",
         "cc.Label:initWithTTF has wrong number of arguments: 1, was expecting 3 \n"},
        {"select(2, pcall(cc.LabelAtlas._create, cc.LabelAtlas, 'a'))",
         "cc.LabelAtlas:create has wrong number of arguments: 1, was expecting 2"},
        {"select(2, pcall(atlas.initWithString, atlas, 'a'))",
         "cc.LabelAtlas:initWithString has wrong number of arguments: 1, was expecting 5 \n"},
        {"select(2, pcall(cc.LayerColor.create, cc.LayerColor, 1, 2))",
         "cc.LayerColor:create has wrong number of arguments: 2, was expecting 1"},
        {"select(2, pcall(lc.initWithColor, lc))",
         "cc.LayerColor:initWithColor has wrong number of arguments: 0, was expecting 3 \n"},
        {"select(2, pcall(cc.LayerGradient.create, cc.LayerGradient, red))",
         "cc.LayerGradient:create has wrong number of arguments: 1, was expecting 3"},
        {"select(2, pcall(lg.initWithColor, lg, red))",
         "cc.LayerGradient:initWithColor has wrong number of arguments: 1, was expecting 2 \n"},
        {"select(2, pcall(cc.LayerRadialGradient.create, cc.LayerRadialGradient, red))",
         "cc.LayerRadialGradient:create has wrong number of arguments: 1, was expecting 5"},
        {"select(2, pcall(mux.switchTo, mux))",
         "cc.LayerMultiplex:switchTo has wrong number of arguments: 0, was expecting 1 \n"},
        // invalid arguments
        {"select(2, pcall(label.setString, label, {}))", "invalid arguments in function 'lua_veved2er_Label_setString'"},
        {"select(2, pcall(cc.Label.createWithBMFont, cc.Label, fnt, 'a', 0, 0, 5))",
         "invalid arguments in function 'lua_veved2er_Label_createWithBMFont'"},
        // the layer input methods: the line-feed count family
        {"select(2, pcall(layer.setTouchEnabled, layer))",
         "cc.Layer:setTouchEnabled has wrong number of arguments: 0, was expecting 1\n"},
        {"select(2, pcall(layer.registerScriptTouchHandler, layer, print, true, 1, true, 5))",
         "cc.Layer:registerScriptTouchHandler has wrong number of arguments: 5, was expecting 1\n"},
        {"select(2, pcall(layer.isTouchEnabled, layer, 1))",
         "cc.Layer:isTouchEnabled has wrong number of arguments: 1, was expecting 0\n"},
        // names looked up on the bases
        {"cc.Label.new == cc.Node.new", "true"},
        {"cc.LabelAtlas.create == cc.AtlasNode.create", "true"},
    };
    check(cases);
}

// Checks which overload each argument list picks and what the shorter forms leave as defaults.
// Getters are used as the witness, for example alignment 0 and line width 0 for a bitmap font
// label made with two arguments.
TEST_F(LabelLayerBindings, LabelFormsAndDefaults)
{
    // The createWithCharMap call with nil sits in a pcall so that both the success flag and the
    // result can be kept; the expected pair is true and nil, a refusal without an error. The table
    // form of initWithTTF passes alignment 1 and line width 30, while the text form passes a font
    // size only. enableShadow and enableOutline are called with their optional arguments left out.
    run("bm = cc.Label:createWithBMFont(fnt, 'ab')\n"
        "bm5 = cc.Label:createWithBMFont(fnt, 'ab', 2, 50, {x = 1, y = 2})\n"
        "sys = cc.Label:createWithSystemFont('hi', 'Sans', 20)\n"
        "map = cc.Label:createWithCharMap(digits, 10, 16, 48)\n"
        "ok, none = pcall(cc.Label.createWithCharMap, cc.Label, nil, 10, 10, 32)\n"
        "byTable = cc.Label:create()\n"
        "tableOk = byTable:initWithTTF({fontFilePath = sans, fontSize = 12.7}, 'ab', 1, 30)\n"
        "byText = cc.Label:create()\n"
        "textOk = byText:initWithTTF('ab', sans, 18)\n"
        "byText:enableShadow()\n"
        "byTable:enableOutline(red)");
    // Some rows show a conversion as well as a default. The table's fontSize 12.7 comes back as
    // 12, and glyphs, which the table omits, reads 1. A shadow without arguments has offset 2, -2,
    // blur 0 and alpha 1. The outline enabled without a size leaves both the effect type and the
    // outline size at 0.
    const std::vector<LuaCase> cases = {
        {"bm:getHorizontalAlignment() .. ' ' .. bm:getMaxLineWidth() .. ' ' .. tostring(bm:getBMFontFilePath() == fnt)",
         "0 0 true"},
        {"bm5:getHorizontalAlignment() .. ' ' .. bm5:getMaxLineWidth()", "2 50"},
        {"sys:getDimensions().width .. ' ' .. sys:getDimensions().height", "0 0"},
        {"sys:getHorizontalAlignment() .. ' ' .. sys:getVerticalAlignment() .. ' ' .. sys:getSystemFontSize()",
         "0 0 20"},
        {"sys:getSystemFontName()", "Sans"},
        {"tolua.type(map) .. ' ' .. map:getLabelType()", "cc.Label 2"},
        // nil takes the texture form; the engine refuses a null texture
        {"tostring(ok) .. ' ' .. tostring(none)", "true nil"},
        {"tostring(tableOk) .. ' ' .. byTable:getTTFConfig().fontSize .. ' ' .. byTable:getTTFConfig().glyphs",
         "true 12 1"},
        {"byTable:getMaxLineWidth()", "30"},
        {"tostring(textOk) .. ' ' .. byText:getTTFConfig().fontSize .. ' ' .. byText:getHorizontalAlignment()",
         "true 18 0"},
        {"tostring(byText:isShadowEnabled()) .. ' ' .. byText:getShadowOffset().width .. ' ' .. "
         "byText:getShadowOffset().height .. ' ' .. byText:getShadowBlurRadius()",
         "true 2 -2 0"},
        {"byText:getShadowColor().r .. ' ' .. byText:getShadowColor().a", "0 1"},
        {"byTable:getLabelEffectType() .. ' ' .. byTable:getOutlineSize()", "0 0"},
        {"type(byText:getFontAtlas())", "nil"},
        {"tolua.type(cc.LabelAtlas:_create())", "cc.LabelAtlas"},
        {"cc.LabelAtlas:_create('12', digits, 10, 16, 48):getString()", "12"},
    };
    check(cases);
}

// Numbers past what the engine holds are refused; nothing is written
// past an atlas.
TEST_F(LabelLayerBindings, RefusedSizesAndLengths)
{
    // The atlas starts with a valid '12' so that a refused string is visible as the old text. The
    // refused one has 1048577 characters, one more than 2 to the power 20. The time scale is
    // likewise set to 0.5 first, so that the NaN from 0/0 and the -1 after it must both leave 0.5
    // in place.
    run("atlas = cc.LabelAtlas:_create('12', digits, 10, 16, 48)\n"
        "atlas:setString(string.rep('1', 1048577))\n"
        "scheduler = cc.Director:getInstance():getScheduler()\n"
        "scheduler:setTimeScale(0.5)\n"
        "scheduler:setTimeScale(0/0)\n"
        "scheduler:setTimeScale(-1)");
    // The size 20 row is the counterpart to the three nil rows: it shows that the same font and
    // text do give a label, so the nil results come from the sizes.
    const std::vector<LuaCase> cases = {
        {"atlas:getString()", "12"},
        {"tostring(cc.Label:createWithTTF('W', sans, 1e30))", "nil"},
        {"tostring(cc.Label:createWithTTF('W', sans, 0/0))", "nil"},
        {"tostring(cc.Label:createWithTTF('W', sans, -1))", "nil"},
        {"tolua.type(cc.Label:createWithTTF('W', sans, 20))", "cc.Label"},
        {"scheduler:getTimeScale()", "0.5"},
    };
    check(cases);
    // The scheduler belongs to the shared Director, so the scale of 0.5 is put back to 1 before
    // the test ends.
    run("scheduler:setTimeScale(1)");
}

TEST_F(LabelLayerBindings, LabelGettersFollowTheirSetters)
{
    // The results go into a1, a2, a3, d1 and d2 as the script proceeds, since each later setter
    // overwrites what they record. Vertical alignment is set to 1 before setAlignment(2), which
    // shows that the one-argument form changes the horizontal part alone and gives "2 1";
    // setAlignment(0, 2) then changes both. Similarly setHeight(40) after setDimensions(100, 50)
    // keeps the width, giving 100 40, and setWidth(80) keeps the height.
    run("l = cc.Label:createWithSystemFont('x', 'Sans', 12)\n"
        "l:setVerticalAlignment(1)\n"
        "l:setAlignment(2)\n"
        "a1 = l:getHorizontalAlignment() .. ' ' .. l:getVerticalAlignment()\n"
        "l:setHorizontalAlignment(1)\n"
        "a2 = l:getTextAlignment() .. ' ' .. l:getVerticalAlignment()\n"
        "l:setAlignment(0, 2)\n"
        "a3 = l:getHorizontalAlignment() .. ' ' .. l:getVerticalAlignment()\n"
        "l:setDimensions(100, 50)\n"
        "l:setHeight(40)\n"
        "d1 = l:getWidth() .. ' ' .. l:getHeight()\n"
        "l:setWidth(80)\n"
        "d2 = l:getDimensions().width .. ' ' .. l:getDimensions().height\n"
        "l:setString('hello')\n"
        "l:setTextColor({r = 1, g = 2, b = 3})\n"
        "l:setBlendFunc({src = 1, dst = 0})\n"
        "l:enableGlow(red)");
    // The text colour was given without an alpha and reads back 255. disableEffect returns its
    // receiver, which keeps calls chainable.
    const std::vector<LuaCase> cases = {
        {"a1", "2 1"},
        {"a2", "1 1"},
        {"a3", "0 2"},
        {"d1", "100 40"},
        {"d2", "80 40"},
        {"l:getString() .. ' ' .. l:getStringLength()", "hello 5"},
        {"l:getTextColor().b .. ' ' .. l:getTextColor().a", "3 255"},
        {"l:getBlendFunc().src .. ' ' .. l:getBlendFunc().dst", "1 0"},
        {"l:disableEffect() == l", "true"},
    };
    check(cases);
}

TEST_F(LabelLayerBindings, LayerCreateFormsOpacitiesAndMultiplex)
{
    // The array for the multiplex mixes a number and a string with one real layer. Only the layer
    // is kept, at index 0, so the layer added next has index 1 and switchTo(1) picks it. The
    // parents are compared into first at that point, because switchTo(0, false) then swaps the two
    // layers again.
    run("solid = cc.LayerColor:create(red)\n"
        "sized = cc.LayerColor:create(red, 30, 40)\n"
        "g = cc.LayerGradient:create(blue, red)\n"
        "gv = cc.LayerGradient:create(blue, red, {x = 0, y = 1})\n"
        "g:setStartOpacity(300)\n"
        "g:setEndOpacity(256)\n"
        "r = cc.LayerRadialGradient:create()\n"
        "r:setEndColor({r = 1, g = 2, b = 3})\n"
        "r:setStartOpacity(300)\n"
        "r5 = cc.LayerRadialGradient:create(red, blue, 7, {x = 1, y = 2}, 0.5)\n"
        "one, two = cc.Layer:create(), cc.LayerColor:create()\n"
        "mux = cc.LayerMultiplex:new()\n"
        "arrayOk = mux:initWithArray({1, 'x', one})\n"
        "mux:addLayer(two)\n"
        "mux:switchTo(1)\n"
        "first = (two:getParent() == mux) and (one:getParent() == nil)\n"
        "mux:switchTo(0, false)");
    // Opacities keep their low 8 bits: 300 - 256 gives 44, and 256 gives 0. The radial gradient r5
    // takes its end opacity of 10 from blue's alpha, while r's end colour without an alpha gets
    // 255. The last row shows the multiplex parenting one layer at a time.
    const std::vector<LuaCase> cases = {
        {"solid:getColor().r .. ' ' .. solid:getOpacity()", "255 255"},
        {"sized:getContentSize().width .. ' ' .. sized:getContentSize().height", "30 40"},
        {"tolua.type(cc.LayerColor:create()) .. ' ' .. tolua.type(cc.LayerGradient:create())",
         "cc.LayerColor cc.LayerGradient"},
        {"g:getStartOpacity() .. ' ' .. g:getEndOpacity() .. ' ' .. g:getStartColor().b", "44 0 255"},
        {"gv:getVector().y .. ' ' .. gv:getEndColor().r", "1 255"},
        {"r:getEndColor().a .. ' ' .. r:getEndColor3B().g .. ' ' .. r:getStartOpacity()", "255 2 44"},
        {"r5:getRadius() .. ' ' .. r5:getExpand() .. ' ' .. r5:getCenter().y .. ' ' .. r5:getEndOpacity()",
         "7 0.5 2 10"},
        {"tostring(arrayOk) .. ' ' .. tostring(first)", "true true"},
        {"tostring(one:getParent() == mux) .. ' ' .. tostring(two:getParent())", "true nil"},
    };
    check(cases);
}

} // namespace labellayerbind

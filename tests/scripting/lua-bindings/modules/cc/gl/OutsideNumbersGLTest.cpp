#include "support/LuaSceneFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace outsidenumbers_test {

using testsupport::LuaCase;

// Numbers a script passes where the hand-written rows make integers of
// them: NaN, infinities and values past the range convert without an
// undefined cast, and fields that cannot fit are refused.
class OutsideNumbers : public testsupport::LuaSceneFixture<> {
protected:
    void SetUp() override
    {
        LuaSceneFixture::SetUp();
        run("sans = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'\n"
            "function ttf(fields) fields.fontFilePath = sans fields.fontSize = 20 return fields end\n"
            "function err(f, ...)\n"
            "  local ok, e = pcall(f, ...)\n"
            "  if ok then return 'ok' end\n"
            "  return (tostring(e):gsub('\\n', '|'))\n"
            "end");
    }
};

TEST_F(OutsideNumbers, LabelAlignmentsAndTrueTypeFields)
{
    check({
        // alignments and line width read as the 32-bit truncation
        {"tolua.type(cc.Label:createWithTTF('W', sans, 20, {width = 0, height = 0}, 0/0, 1e30))", "cc.Label"},
        {"tolua.type(cc.Label:createWithTTF('W', sans, 20, nil, -1/0, -1e30))", "cc.Label"},
        {"tolua.type(cc.Label:createWithTTF(ttf({}), 'W', 1e30, 0/0))", "cc.Label"},
        // glyphs and outlineSize must fit 32 bits: no result, never their low bits
        {"select('#', cc.Label:createWithTTF(ttf({glyphs = 0/0}), 'W'))", "0"},
        {"select('#', cc.Label:createWithTTF(ttf({glyphs = 2^32 + 1}), 'W'))", "0"},
        {"select('#', cc.Label:createWithTTF(ttf({glyphs = -1e30}), 'W'))", "0"},
        {"select('#', cc.Label:createWithTTF(ttf({outlineSize = 1/0}), 'W'))", "0"},
        {"select('#', cc.Label:createWithTTF(ttf({outlineSize = 2^32 + 1}), 'W'))", "0"},
        {"tolua.type(cc.Label:createWithTTF(ttf({glyphs = 2, outlineSize = 1}), 'W'))", "cc.Label"},
        {"tolua.type(cc.Label:createWithTTF(ttf({glyphs = -1, outlineSize = -1}), 'W'))", "cc.Label"},
    });
}

TEST_F(OutsideNumbers, LayerTilesAndLayerSize)
{
    run("l = cc.TMXLayer:new() l:setLayerSize({width = 3, height = 1})");
    check({
        // GIDs: the 64-bit truncation's low 32 bits (NaN and infinities 0)
        {"l:setTiles({0/0, 1/0, -1, 1e30, -1e30}) == l", "true"},
        // a layer size no allocation can hold: refused, the tiles kept
        {"(function() l:setLayerSize({width = 1e30, height = 1e30}) return err(l.setTiles, l, {1}) end)()",
         "Allocate uint32_t array in the lua_veved2er_TMXLayer_setTiles failed!"},
        {"(function() l:setLayerSize({width = 0/0, height = 2}) return err(l.setTiles, l, {1}) end)()",
         "Allocate uint32_t array in the lua_veved2er_TMXLayer_setTiles failed!"},
        {"(function() l:setLayerSize({width = 65536, height = 65536}) return err(l.setTiles, l, {1}) end)()",
         "Allocate uint32_t array in the lua_veved2er_TMXLayer_setTiles failed!"},
        {"(function() l:setLayerSize({width = 3, height = 1}) return l:setTiles({-1}) == l end)()", "true"},
    });
}

} // namespace outsidenumbers_test

/*
 * Checks the Lua bindings of scene transitions and tile maps: creation, argument forms, error
 * texts, conversion between Lua tables and C++ values, and drawing. The tile map tests write their
 * own sheet and map files into the fixture's temporary directory, load them from Lua and compare
 * results as text; two of them also draw and compare window pixels with the known colours of the
 * sheet. Rows passed to check run in order on shared Lua globals, so a setter in one row decides
 * what later rows see.
 */
#include "engine/base/Director.h"
#include "engine/scene2d/nodes/Scene.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "support/LuaSceneFixture.h"
#include "support/TempDir.h"
#include "support/TmxFixtures.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <array>
#include <string>
#include <vector>

namespace transitiontilemapbindings_test {

using namespace veved2d;
using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::overloadedCount;
using testsupport::staticCount;

class TransitionTileMapBindings : public testsupport::LuaEngineFixture<> {
protected:
    // Each test runs on its own fixture object and so gets its own directory, and files of the
    // same name in different tests do not meet.
    testsupport::TempDir dir;
};

// The 36 transition classes with a constructor: name, Lua base.
const char* const kTransitions[][2] = {
    {"TransitionScene", "cc.Scene"},
    {"TransitionSceneOriented", "cc.TransitionScene"},
    {"TransitionFade", "cc.TransitionScene"},
    {"TransitionPageTurn", "cc.TransitionScene"},
    {"TransitionFadeTR", "cc.TransitionScene"},
    {"TransitionMoveInL", "cc.TransitionScene"},
    {"TransitionSlideInL", "cc.TransitionScene"},
    {"TransitionSplitCols", "cc.TransitionScene"},
    {"TransitionShrinkGrow", "cc.TransitionScene"},
    {"TransitionTurnOffTiles", "cc.TransitionScene"},
    {"TransitionRotoZoom", "cc.TransitionScene"},
    {"TransitionJumpZoom", "cc.TransitionScene"},
    {"TransitionCrossFade", "cc.TransitionScene"},
    {"TransitionProgress", "cc.TransitionScene"},
    {"TransitionMoveInB", "cc.TransitionMoveInL"},
    {"TransitionMoveInT", "cc.TransitionMoveInL"},
    {"TransitionMoveInR", "cc.TransitionMoveInL"},
    {"TransitionSlideInT", "cc.TransitionSlideInL"},
    {"TransitionSlideInR", "cc.TransitionSlideInL"},
    {"TransitionSlideInB", "cc.TransitionSlideInL"},
    {"TransitionSplitRows", "cc.TransitionSplitCols"},
    {"TransitionFadeBL", "cc.TransitionFadeTR"},
    {"TransitionFadeUp", "cc.TransitionFadeTR"},
    {"TransitionFadeDown", "cc.TransitionFadeTR"},
    {"TransitionProgressVertical", "cc.TransitionProgress"},
    {"TransitionProgressHorizontal", "cc.TransitionProgress"},
    {"TransitionProgressRadialCCW", "cc.TransitionProgress"},
    {"TransitionProgressRadialCW", "cc.TransitionProgress"},
    {"TransitionProgressInOut", "cc.TransitionProgress"},
    {"TransitionProgressOutIn", "cc.TransitionProgress"},
    {"TransitionFlipX", "cc.TransitionSceneOriented"},
    {"TransitionFlipY", "cc.TransitionSceneOriented"},
    {"TransitionFlipAngular", "cc.TransitionSceneOriented"},
    {"TransitionZoomFlipX", "cc.TransitionSceneOriented"},
    {"TransitionZoomFlipY", "cc.TransitionSceneOriented"},
    {"TransitionZoomFlipAngular", "cc.TransitionSceneOriented"},
};

TEST_F(TransitionTileMapBindings, EveryTransitionCreatesAndNews)
{
    // One scene serves as the incoming scene for every class in the loop.
    run("s = cc.Scene:create()");
    for (const auto& t : kTransitions) {
        const std::string cls = std::string("cc.") + t[0];
        std::string create = cls + ":create(0.5, s)";
        // These two classes have no two-argument form, so the general call would raise a count
        // error. The third value is an orientation for the first and a direction flag for the
        // second.
        if (std::string(t[0]) == "TransitionSceneOriented")
            create = cls + ":create(0.5, s, 1)";
        else if (std::string(t[0]) == "TransitionPageTurn")
            create = cls + ":create(0.5, s, false)";
        // The create text is pasted into several rows, and each row makes a new transition. A
        // duration of 0.5 is exact in binary, so it prints without rounding digits. An object from
        // new has no incoming scene yet, hence nil.
        check({
            {"tolua.type(" + create + ")", cls},
            {"(" + create + "):getDuration()", "0.5"},
            {"(" + create + "):getInScene() == s", "true"},
            {"tolua.type(" + cls + ":new())", cls},
            {"" + cls + ":new():getInScene()", "nil"},
            {"getmetatable(debug.getregistry()['" + cls + "']).__index ~= nil", "true"},
        });
        // Compares the registered inheritance with the second column of the table, which is what
        // lets a subclass find its base's methods from Lua.
        EXPECT_TRUE(luaclass_derives(L, cls.c_str(), t[1])) << cls;
    }
}

TEST_F(TransitionTileMapBindings, TransitionForms)
{
    // a is an action and no scene; it stands in for an object of the wrong class below.
    run("s = cc.Scene:create()\n"
        "a = cc.MoveBy:create(1, {x = 1, y = 0})");
    // The helpers build the error text from the name, the number of arguments given and the number
    // expected. A pair like 3, 3 means the count matched a form but a type did not. Classes with a
    // single create form report through staticCount, those with several through overloadedCount,
    // and instance methods through methodCount. A nil scene passes the argument check, while an
    // object of another class does not.
    check({
        // oriented: two forms, then the overloaded count error
        {"tolua.type(cc.TransitionFlipX:create(1, s))", "cc.TransitionFlipX"},
        {"tolua.type(cc.TransitionFlipX:create(1, s, 1))", "cc.TransitionFlipX"},
        {"cc.TransitionFlipX:create(1, s, 'x')", overloadedCount("cc.TransitionFlipX:create", 3, 3)},
        {"cc.TransitionFlipX:create(1)", overloadedCount("cc.TransitionFlipX:create", 1, 3)},
        {"cc.TransitionSceneOriented:create(1, s)", staticCount("cc.TransitionSceneOriented:create", 2, 3)},
        {"cc.TransitionSceneOriented:new():initWithDuration(1, s, 0)", "true"},
        // fade with and without a colour
        {"tolua.type(cc.TransitionFade:create(1, s, {r = 255, g = 0, b = 0}))", "cc.TransitionFade"},
        {"tolua.type(cc.TransitionFade:create(1, s))", "cc.TransitionFade"},
        {"cc.TransitionFade:create(1, s, 5)", overloadedCount("cc.TransitionFade:create", 3, 3)},
        {"cc.TransitionFade:new():initWithDuration(1, s, {r = 0, g = 0, b = 0})", "true"},
        {"cc.TransitionFade:new():initWithDuration(1)", methodCount("cc.TransitionFade:initWithDuration", 1, 3)},
        // page turn
        {"cc.TransitionPageTurn:create(1, s)", staticCount("cc.TransitionPageTurn:create", 2, 3)},
        {"cc.TransitionPageTurn:new():initWithDuration(1, s, {})", invalidArgs("TransitionPageTurn_initWithDuration")},
        {"tolua.type(cc.TransitionPageTurn:create(1, s, true):actionWithSize({width = 4, height = 4}))",
         "cc.ActionInterval"},
        {"tolua.type(cc.TransitionFadeTR:create(1, s):actionWithSize({width = 4, height = 4}))", "cc.FadeOutTRTiles"},
        // a nil scene is no error: the engine refuses it, the factory gives nil
        {"cc.TransitionCrossFade:create(1, nil)", "nil"},
        {"cc.TransitionScene:create(1, a)", invalidArgs("TransitionScene_create")},
        {"cc.TransitionScene:new():initWithDuration(2, s)", "true"},
        {"tolua.type(cc.TransitionMoveInL:create(1, s):action())", "cc.MoveTo"},
        {"tolua.type(cc.TransitionSplitCols:create(1, s):action())", "cc.SplitCols"},
    });
}

TEST_F(TransitionTileMapBindings, EaseEntries)
{
    // r belongs to a subclass that inherits the ease method, l to a class that is itself a base,
    // so both paths to the method are covered.
    run("s = cc.Scene:create()\n"
        "a = cc.MoveBy:create(1, {x = 1, y = 0})\n"
        "r = cc.TransitionMoveInR:create(1, s)\n"
        "l = cc.TransitionSlideInL:create(1, s)");
    // Called with a dot, the first value is the receiver and is not counted, so passing l alone
    // reports 0 arguments. Whether a receiver fits depends on the object itself:
    // TransitionShrinkGrow is accepted and TransitionFade refused, although both have
    // cc.TransitionScene as their Lua base.
    check({
        // a subclass reaches its base's entry; the receiver's class eases
        {"tolua.type(r:easeActionWithAction(a))", "cc.EaseOut"},
        {"cc.TransitionMoveInR.easeActionWithAction == cc.TransitionMoveInL.easeActionWithAction", "true"},
        {"tolua.type(cc.TransitionEaseScene.easeActionWithAction(l, a)) == tolua.type(l:easeActionWithAction(a))",
         "true"},
        {"tolua.type(l:easeActionWithAction(a))", "cc.EaseOut"},
        {"tolua.type(cc.TransitionEaseScene.easeActionWithAction(cc.TransitionShrinkGrow:create(1, s), a))",
         "cc.EaseOut"},
        {"r:easeActionWithAction(nil)", "nil"},
        {"cc.TransitionEaseScene.easeActionWithAction(l, nil)", "nil"},
        // a transition without the interface, or no transition at all
        {"cc.TransitionEaseScene.easeActionWithAction(cc.TransitionFade:create(1, s), a)",
         "<error: invalid 'self' in function 'lua_veved2er_TransitionEaseScene_easeActionWithAction'>"},
        {"cc.TransitionEaseScene.easeActionWithAction(a, a)",
         "<error: invalid 'self' in function 'lua_veved2er_TransitionEaseScene_easeActionWithAction'>"},
        {"cc.TransitionEaseScene.easeActionWithAction(l, s)",
         invalidArgs("TransitionEaseScene_easeActionWithAction")},
        {"cc.TransitionEaseScene.easeActionWithAction(l)",
         methodCount("cc.TransitionEaseScene:easeActionWithAction", 0, 1)},
    });
}

// A transition run from Lua to its end: the incoming scene then runs.
TEST_F(TransitionTileMapBindings, TransitionRunsToItsEnd)
{
    // Held by the test, so the scene stays valid while the director replaces it.
    Scene* first = keep(Scene::create());
    director->runWithScene(first);
    // The first scene has to be running before it can be replaced with a transition.
    frame();
    run("incoming = cc.Scene:create()\n"
        "cc.Director:getInstance():replaceScene(cc.TransitionCrossFade:create(0.1, incoming))");
    // The director swaps scenes at a frame, so the transition becomes the running scene only after
    // this call.
    frame();
    EXPECT_EQ("cc.TransitionCrossFade", eval("tolua.type(cc.Director:getInstance():getRunningScene())"));
    // The 20 frames together have to last longer than the transition's 0.1 seconds, which means
    // more than 5 ms each on average.
    for (int i = 0; i < 20; ++i)
        frame();
    // The transition has handed over: the running scene is the very object Lua created, not a
    // wrapper or a copy.
    EXPECT_EQ("true", eval("cc.Director:getInstance():getRunningScene() == incoming"));
}

// A 4 x 3 orthogonal map of 8 x 8 tiles over a 2 x 2 sheet, with map,
// layer and tile properties and an object group of two objects.
std::string writeMap(const testsupport::TempDir& dir)
{
    // Two by two tiles of 8x8 pixels make a 16x16 image, the size the tileset below declares.
    testsupport::writeTileSheetPNG(dir.path() + "/sheet.png", 2, 2, 8, 8);
    // The first GID is 1, so a tile's GID is its id plus one: the property on tile id 1 is found
    // under GID 2, and the sheet covers GIDs 1 to 4.
    const std::string tileset = testsupport::tmxTileset(
        1, "sheet", 8, 8, "sheet.png", 16, 16, "",
        " <tile id=\"1\"><properties><property name=\"kind\" value=\"wall\"/></properties></tile>\n");
    // The GIDs run row by row from the top, four to a row. Cell (1, 0) therefore holds 2, cell (0,
    // 1) holds 4, and the whole last row holds 1; the layer tests rely on these values.
    const std::string layer = testsupport::tmxLayer(
        "ground", 4, 3,
        "<properties><property name=\"depth\" value=\"2\"/></properties>\n"
            + testsupport::tmxData({1, 2, 3, 4, 4, 3, 2, 1, 1, 1, 1, 1}, testsupport::TmxEncoding::Csv, 4));
    // Only the box has a size. The order matters too, as a test expects the ball to be the second
    // object.
    const std::string objects = "<objectgroup name=\"things\">\n"
                                " <object name=\"box\" x=\"8\" y=\"8\" width=\"8\" height=\"8\"/>\n"
                                " <object name=\"ball\" x=\"16\" y=\"0\"/>\n"
                                "</objectgroup>\n";
    const std::string props = "<properties><property name=\"title\" value=\"demo\"/></properties>\n";
    // write returns the full path, which the tests paste into their Lua source and compare with
    // getResourceFile.
    return dir.write("map.tmx", testsupport::tmxMap("orthogonal", 4, 3, 8, 8, props + tileset + layer + objects));
}

TEST_F(TransitionTileMapBindings, TiledMapRows)
{
    const std::string path = writeMap(dir);
    // g is taken before the rows replace the map's list of groups, so it can be put back into a
    // new list below.
    run("m = cc.TMXTiledMap:create('" + path + "')\n"
        "g = m:getObjectGroup('things')");
    // Getters return fresh tables, so two calls to getProperties never compare as equal. A missing
    // group or layer is nil, but a missing object is an empty table, which next shows as nil.
    // Table keys become text, so [2] is read back as '2'. setObjectGroups skips the node and keeps
    // both mentions of g, giving 2. The XML sits in long brackets because it contains quotes.
    check({
        {"tolua.type(m)", "cc.TMXTiledMap"},
        {"m:getLayerNum()", "1"},
        {"tolua.type(m:getLayer('ground'))", "cc.TMXLayer"},
        {"m:getLayer('none')", "nil"},
        {"m:getMapSize().width .. 'x' .. m:getMapSize().height", "4x3"},
        {"m:getTileSize().width", "8"},
        {"m:getProperty('title')", "demo"},
        {"m:getProperty('none')", "nil"},
        {"m:getProperties().title", "demo"},
        {"m:getProperties() ~= m:getProperties()", "true"},
        {"m:getResourceFile() == '" + path + "'", "true"},
        {"m:getMapOrientation()", "0"},
        {"m:setMapOrientation(1) == m and m:getMapOrientation()", "1"},
        {"m:setTileSize({width = 16, height = 16}) == m and m:getTileSize().height", "16"},
        // objects and groups
        {"tolua.type(g)", "cc.TMXObjectGroup"},
        {"m:getObjectGroup('none')", "nil"},
        {"m:getObjectGroups()[1] == g and #m:getObjectGroups()", "1"},
        {"g:getGroupName()", "things"},
        {"g:getObject('box').name", "box"},
        {"next(g:getObject('none'))", "nil"},
        {"#g:getObjects()", "2"},
        {"g:getObjects()[2].name", "ball"},
        // tile properties by GID
        {"m:getPropertiesForGID(2).kind", "wall"},
        {"m:getPropertiesForGID(3)", "nil"},
        {"m:getPropertiesForGID()", methodCount("cc.TMXTiledMap:getPropertiesForGID", 0, 1)},
        // setters replace the whole map or list
        {"m:setProperties({a = 1, [2] = 'two'}) == m and m:getProperties()['2']", "two"},
        {"m:getProperties().title", "nil"},
        {"m:getProperties().a", "1"},
        {"m:setProperties(5)", invalidArgs("TMXTiledMap_setProperties")},
        {"m:setObjectGroups({g, cc.Node:create(), g}) == m and #m:getObjectGroups()", "2"},
        {"m:setObjectGroups({}) == m and #m:getObjectGroups()", "0"},
        {"m:setObjectGroups(5)", invalidArgs("TMXTiledMap_setObjectGroups")},
        {"m:getLayer()", methodCount("cc.TMXTiledMap:getLayer", 0, 1)},
        {"cc.TMXTiledMap:create('" + dir.path() + "/missing.tmx')", "nil"},
        {"tolua.type(cc.TMXTiledMap:createWithXML([[" + testsupport::tmxMap("orthogonal", 1, 1, 8, 8, "") + "]], ''))",
         "cc.TMXTiledMap"},
    });
}

TEST_F(TransitionTileMapBindings, LayerRowsGidsAndFlags)
{
    const std::string path = writeMap(dir);
    // The rows below change the cells of this layer, so their order matters.
    run("m = cc.TMXTiledMap:create('" + path + "')\n"
        "l = m:getLayer('ground')");
    // getTileGIDAt returns two values, the GID and the flags; the braces collect both, while an
    // expression with "and" keeps only the first. A second argument is accepted without changing
    // the result. Bit 31 is 2147483648 and would turn negative in a signed 32-bit integer. After
    // setTiles({4, 3}) the first two cells hold 4 and 3, and cell (3, 2), number 2 * 4 + 3 = 11,
    // falls back from 1 to 0.
    check({
        {"select('#', l:getTileGIDAt({x = 1, y = 0}))", "2"},
        {"table.concat({l:getTileGIDAt({x = 1, y = 0})}, ' ')", "2 0"},
        {"table.concat({l:getTileGIDAt({x = 0, y = 1}, 7)}, ' ')", "4 0"},
        {"l:getTileGIDAt()", methodCount("cc.TMXLayer:getTileGIDAt", 0, 1)},
        // the GID and the flags as uint: bit 31 alone is 2147483648
        {"l:setTileGID(2, {x = 0, y = 0}, 2147483648) == l", "true"},
        {"table.concat({l:getTileGIDAt({x = 0, y = 0}, 0)}, ' ')", "2 2147483648"},
        {"l:setTileGID(3, {x = 2, y = 2}) == l and l:getTileGIDAt({x = 2, y = 2})", "3"},
        {"l:setTileGID(1)", methodCount("cc.TMXLayer:setTileGID", 1, 2)},
        {"l:setTileGID(1, {x = 0, y = 0}, 'x')", methodCount("cc.TMXLayer:setTileGID", 3, 2)},
        {"tolua.type(l:getTileAt({x = 3, y = 2}))", "cc.Sprite"},
        {"l:getPositionAt({x = 1, y = 0}).x", "8"},
        {"l:getLayerName()", "ground"},
        {"l:setLayerName('floor') == l and l:getLayerName()", "floor"},
        {"l:getLayerSize().width", "4"},
        {"l:getMapTileSize().width", "8"},
        {"l:getProperty('depth')", "2"},
        {"l:getProperties().depth", "2"},
        {"tolua.type(l:getTileSet())", "cc.TMXTilesetInfo"},
        {"l:getTileSet():getRectForGID(2).x", "8"},
        {"l:getLayerOrientation()", "0"},
        // setTiles
        {"l:setTiles({})", "<error: Table's len equal 0>"},
        {"l:setTiles()", methodCount("cc.TMXLayer:setTiles", 0, 1)},
        {"l:setTiles({4, 3}) == l", "true"},
        {"table.concat({l:getTileGIDAt({x = 0, y = 0})}, ' ')", "4 0"},
        {"l:getTileGIDAt({x = 1, y = 0})", "3"},
        // fewer numbers than cells: the rest is 0
        {"l:getTileGIDAt({x = 3, y = 2})", "0"},
        {"tolua.type(cc.TMXLayer:new())", "cc.TMXLayer"},
        {"cc.TMXLayer:create(nil, nil, nil)", "nil"},
    });
}

TEST_F(TransitionTileMapBindings, MapInfoAndRecords)
{
    const std::string path = writeMap(dir);
    // Reads the map file into its records only; no nodes are made and nothing is drawn.
    run("mi = cc.TMXMapInfo:create('" + path + "')");
    // Tile properties are keyed by text, so ['2'] finds the wall tile and [2] does not. On the way
    // back a key that is no number, such as x, is stored under 0. The setter replaces the whole
    // map, so '2' is gone afterwards. setLayers skips mi, which is no layer record, and keeps 1
    // entry. The text nb13 joins the group name n, the object name b, x = 1 and the offset's y =
    // 3.
    check({
        {"tolua.type(mi)", "cc.TMXMapInfo"},
        {"mi.retain", "nil"},
        {"#mi:getLayers() .. ' ' .. tolua.type(mi:getLayers()[1])", "1 cc.TMXLayerInfo"},
        {"#mi:getTilesets() .. ' ' .. tolua.type(mi:getTilesets()[1])", "1 cc.TMXTilesetInfo"},
        {"#mi:getObjectGroups()", "1"},
        {"mi:getLayers()[1]:getProperties().depth", "2"},
        // tile properties keyed by decimal text, in both directions
        {"mi:getTileProperties()['2'].kind", "wall"},
        {"mi:getTileProperties()[2]", "nil"},
        {"mi:setTileProperties(mi:getTileProperties()) == mi and mi:getTileProperties()['2'].kind", "wall"},
        {"mi:setTileProperties({['7'] = {a = 1}, x = {b = 2}}) == mi and mi:getTileProperties()['7'].a", "1"},
        {"mi:getTileProperties()['0'].b", "2"},
        {"mi:getTileProperties()['2']", "nil"},
        {"mi:setTileProperties(5)", invalidArgs("TMXMapInfo_setTileProperties")},
        {"mi:getOrientation()", "0"},
        {"mi:setStaggerAxis(1) == mi and mi:getStaggerAxis()", "1"},
        {"mi:setStoringCharacters(true) == mi and mi:isStoringCharacters()", "true"},
        {"mi:setCurrentString('abc') == mi and mi:getCurrentString()", "abc"},
        {"mi:getMapSize().width", "4"},
        {"mi:setLayers({mi:getLayers()[1], mi}) == mi and #mi:getLayers()", "1"},
        {"mi:getExternalTilesetFileName()", ""},
        {"cc.TMXMapInfo:create()", staticCount("cc.TMXMapInfo:create", 0, 1)},
        // records made from Lua
        {"(function() local li = cc.TMXLayerInfo:new(); li:setProperties({k = 'v'}); return li:getProperties().k end)()",
         "v"},
        {"(function() local og = cc.TMXObjectGroup:new(); og:setGroupName('n'); "
         "og:setObjects({{name = 'a', x = 1}, {name = 'b'}}); og:setPositionOffset({x = 2, y = 3}); "
         "return og:getGroupName() .. og:getObject('b').name .. og:getObjects()[1].x .. og:getPositionOffset().y "
         "end)()",
         "nb13"},
        {"cc.TMXObjectGroup:new():setObjects('x')", invalidArgs("TMXObjectGroup_setObjects")},
        {"cc.TMXObjectGroup:new():getProperty('none')", "nil"},
        {"tolua.type(cc.TileMapAtlas:new())", "cc.TileMapAtlas"},
    });
}

// A map drawn in a window: tiles, then a GID changed from Lua.
TEST_F(TransitionTileMapBindings, MapDrawsAndRedrawsAChangedTile)
{
    const std::string path = writeMap(dir);
    Scene* scene = keep(Scene::create());
    director->runWithScene(scene);
    global("scene", scene);
    run("m = cc.TMXTiledMap:create('" + path + "')\n"
        "scene:addChild(m)");
    // The first frame draws the tiles from the file, so the change made later has to reach a layer
    // that has already been drawn.
    frame();
    // tile (0, 0) is the top left one: GID 1, sheet tile 0
    auto colour = [](int n) {
        // The colour is packed as 0xRRGGBBAA; the shifts pick red, green and blue, and alpha is
        // left out. The type is unsigned, so a red above 127 does not turn negative in the shift
        // by 24.
        const uint32_t c = testsupport::tileSheetColour(n);
        return std::array<int, 3>{int(c >> 24), int((c >> 16) & 0xff), int((c >> 8) & 0xff)};
    };
    // Allows a difference of 2 per channel for rounding in drawing, and names the position and the
    // tile when a check fails.
    auto expectTile = [&](int x, int y, int n) {
        const auto c = colour(n);
        EXPECT_TRUE(near(pixel(x, y), c[0], c[1], c[2], 2)) << x << "," << y << " tile " << n;
    };
    // Pixels are counted from the bottom left. Three rows of 8 pixels make the map 24 high, so its
    // top row covers y 16 to 23 and the point (4, 20) is the middle of cell (0, 0).
    expectTile(4, 20, 0);
    // The next cell to the right starts at x = 8 and holds GID 2, which is sheet tile 1.
    expectTile(12, 20, 1);
    // GID 4 is sheet tile 3, as the first GID is 1.
    run("m:getLayer('ground'):setTileGID(4, {x = 0, y = 0})");
    frame();
    expectTile(4, 20, 3);
}

// A tile map atlas over a TGA written here: cells read and rewritten from
// Lua, drawn in the window over an 8 x 2 sheet of 8 x 8 tiles.
TEST_F(TransitionTileMapBindings, TileMapAtlasOverATGA)
{
    const std::string sheet = dir.path() + "/sheet.png";
    // The sheet has 8 * 2 = 16 tiles, numbered 0 to 15, so the value 15 in the map is its last
    // tile.
    ASSERT_TRUE(testsupport::writeTileSheetPNG(sheet, 8, 2, 8, 8));
    // 3 x 2 cells, bottom row first: red picks the tile, 0 is empty
    const std::string map = dir.write(
        "map.tga", testsupport::tgaBytes(3, 2, 24, {1, 0, 100, 0, 1, 101, 9, 2, 102, 4, 3, 103, 15, 4, 104, 0, 5, 105}));
    Scene* scene = keep(Scene::create());
    director->runWithScene(scene);
    global("scene", scene);
    // The Lua names sheet and map are reused by the rows below. The position (40, 20) is the
    // origin for the pixel checks at the end.
    run("sheet, map = '" + sheet + "', '" + map + "'\n"
        "a = cc.TileMapAtlas:create(sheet, map, 8, 8)\n"
        "a:setPosition(40, 20)\n"
        "scene:addChild(a)");
    // Cell (2, 0) is the third triple of the file, 9 2 102, and (1.9, 1.5) is cut to cell (1, 1),
    // the fifth triple with red 15. Two rows also prepare the drawing: cell (2, 0) changes from
    // tile 9 to tile 6, and the attempt to fill the empty cell (1, 0) has no effect.
    check({
        {"tolua.type(a)", "cc.TileMapAtlas"},
        {"(function() local c = a:getTileAt({x = 2, y = 0}) return c.r .. ' ' .. c.g .. ' ' .. c.b end)()", "9 2 102"},
        // fractions truncated
        {"a:getTileAt({x = 1.9, y = 1.5}).r", "15"},
        {"a:getTileAt({x = 2, y = 0}) ~= a:getTileAt({x = 2, y = 0})", "true"},
        {"a:setTile({r = 6, g = 0, b = 0}, {x = 2, y = 0}) == a and a:getTileAt({x = 2, y = 0}).r", "6"},
        // an empty cell stays empty
        {"a:setTile({r = 3, g = 3, b = 3}, {x = 1, y = 0}) == a and a:getTileAt({x = 1, y = 0}).r", "0"},
        {"a:getTileAt()", methodCount("cc.TileMapAtlas:getTileAt", 0, 1)},
        {"a:getTileAt(5)", invalidArgs("TileMapAtlas_getTileAt")},
        {"a:setTile({r = 1})", methodCount("cc.TileMapAtlas:setTile", 1, 2)},
        {"cc.TileMapAtlas:create(sheet, map, 8)", staticCount("cc.TileMapAtlas:create", 3, 4)},
        {"cc.TileMapAtlas:create(sheet, sheet .. '.none', 8, 8)", "nil"},
        {"cc.TileMapAtlas:new():initWithTileFile(sheet, map, 8, 8)", "true"},
    });
    // The atlas is drawn for the first time here, after the rows above have changed its cells.
    frame();
    // Tells whether a pixel has the colour of the given sheet tile, again with a tolerance of 2
    // per channel.
    auto shows = [&](int x, int y, int tile) {
        const uint32_t c = testsupport::tileSheetColour(tile);
        return near(pixel(x, y), int(c >> 24), int((c >> 16) & 0xff), int((c >> 8) & 0xff), 2);
    };
    // cell (x, y) covers 40 + 8x and 20 + 8y from the bottom left
    EXPECT_TRUE(shows(44, 24, 1));
    // x = 40 + 8 + 4 = 52 is the middle of the empty cell (1, 0), where the black background shows
    // through.
    EXPECT_TRUE(near(pixel(52, 24), 0, 0, 0));
    // x = 40 + 16 + 4 = 60 is the middle of cell (2, 0). It shows the tile 6 set from Lua, not the
    // 9 from the file.
    EXPECT_TRUE(shows(60, 24, 6));
    // y = 20 + 8 + 4 = 32 is the middle of the second row, whose first two cells hold tiles 4 and
    // 15.
    EXPECT_TRUE(shows(44, 32, 4));
    EXPECT_TRUE(shows(52, 32, 15));
    // released: the cells are gone, the quads keep drawing
    check({{"a:releaseMap() == a and a:getTileAt({x = 0, y = 0}).r", "0"}});
    frame();
    // The cell data now reads as 0, yet tile 6 is still on screen, because drawing uses the quads
    // built earlier and not the map.
    EXPECT_TRUE(shows(60, 24, 6));
}

} // namespace transitiontilemapbindings_test

// The "ccexp" module from Lua: the fast map and layer classes and names,
// their binding texts, "getTileGIDAt", and a fast map from a TMX file drawn
// and edited in a running scene.

#include "scripting/lua-bindings/modules/ccexp/ExperimentalModule.h"
#include "scripting/lua-bindings/modules/ccexp/ExperimentalManual.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaRegistrars.h"
#include "support/LuaSceneFixture.h"
#include "support/TempDir.h"
#include "support/TmxFixtures.h"

#include "tests/scripting/lua-bindings/tables/ModuleCatalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace experimentaltilemap_test {

using namespace veved2d;
using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::staticCount;

// The two top bits of a 32-bit GID mark a flipped tile and the lower bits hold the tile number, so
// 2 with both flags is still tile 2.
constexpr uint32_t kFlipX = 0x80000000u;
constexpr uint32_t kFlipY = 0x40000000u;

// Joins the running Lua scene with a directory for map files. Tests that load a map call writeMap
// themselves before any chunk that uses mapPath; the others work without files.
class ExperimentalTileMap : public testsupport::LuaSceneFixture<> {
protected:
    // A 4 x 4 map of 16 x 16 tiles from a sheet of four solid tiles; its
    // path as the global mapPath. Row 0 is the top.
    void writeMap()
    {
        // The sheet goes into the same directory as the map because the tileset refers to it by
        // bare file name. Four tiles of 16 x 16 in one row make it 64 x 16.
        ASSERT_TRUE(testsupport::writeTileSheetPNG(dir / "tiles.png", 4, 1, 16, 16));
        // The first GID is 1, so tile id 0 in the file is GID 1 in the map. That is why only GID 1
        // has the property kind.
        const std::string tileset = testsupport::tmxTileset(
            1, "tiles", 16, 16, "tiles.png", 64, 16, "",
            "<tile id=\"0\"><properties><property name=\"kind\" value=\"grass\"/></properties></tile>\n");
        // One source line per map row. The flipped tile is at x = 1, y = 2, the bottom row is all
        // GID 1, and the second row starts with 2, 3, 4, 1; later tests depend on these values.
        const std::vector<uint32_t> gids = {1, 2, 3, 4, //
                                            2, 3, 4, 1, //
                                            3, 2 | kFlipX | kFlipY, 1, 2, //
                                            1, 1, 1, 1};
        const std::string layer = testsupport::tmxLayer(
            "ground", 4, 4,
            "<properties><property name=\"depth\" value=\"3\"/></properties>\n" +
                testsupport::tmxData(gids, testsupport::TmxEncoding::Csv, 4));
        // Two groups with different names let a test see both which groups are kept and in what
        // order.
        const std::string groups = "<objectgroup name=\"things\"><object name=\"a\" x=\"1\" y=\"2\"/></objectgroup>\n"
                                   "<objectgroup name=\"more\"></objectgroup>\n";
        const std::string body = "<properties><property name=\"title\" value=\"meadow\"/></properties>\n" + tileset +
                                 layer + groups;
        // The path reaches Lua as a global, so that each chunk can load the map afresh.
        const std::string path = dir.write("meadow.tmx", testsupport::tmxMap("orthogonal", 4, 4, 16, 16, body));
        run("mapPath = '" + path + "'");
    }
    // Belongs to the fixture, so the files are there for the whole test, through repeated loads of
    // the map.
    testsupport::TempDir dir;
};

// The expected function names of one class: name is the class without its module prefix, names the
// words in registration order, split by single spaces.
struct ClassNames {
    const char* name;
    const char* names;
};
// The order of the entries has to match the module's class array, since both are walked with the
// same index, and the order of the words has to match the rows.
const ClassNames kClasses[] = {
    {"TMXTiledMap",
     "setObjectGroups getProperty setMapSize getObjectGroup getObjectGroups getTileSize getMapSize getProperties "
     "getPropertiesForGID setTileSize setProperties getLayer getMapOrientation setMapOrientation create "
     "createWithXML"},
    {"TMXLayer",
     "new getPositionAt setLayerOrientation getLayerSize setMapTileSize getLayerOrientation setProperties "
     "setLayerName removeTileAt getProperties setupTiles setupTileSprite setTileGID getMapTileSize getProperty "
     "setLayerSize getLayerName setTileSet getTileSet getTileAt create"},
};

// Compares the module table with what the Lua state really holds. It is run before and after a
// second registration, so it must give the same answer both times.
void expectNames(lua_State* L)
{
    // An assertion and not an expectation, because the loop indexes two classes.
    ASSERT_EQ(2u, kExperimentalModule.count);
    EXPECT_STREQ("ccexp", kExperimentalModule.luaName);
    EXPECT_STREQ("lua_veved2er_experimental_", kExperimentalModule.cPrefix);
    for (size_t i = 0; i < 2; ++i) {
        const ClassNames& c = kClasses[i];
        const std::string luaType = std::string("ccexp.") + c.name;
        // The static table gives the expected registration, and the lookups below check that the
        // Lua side and the conversion maps agree with it.
        const binder::ClassTable& cls = *kExperimentalModule.classes[i];
        EXPECT_EQ(luaType, cls.luaType);
        EXPECT_STREQ("cc.Node", cls.luaBase);
        EXPECT_TRUE(luaclass_derives(L, luaType.c_str(), "cc.Node")) << c.name;
        EXPECT_EQ(luaType, luaconv_typeid_to_lua_type[cls.typeName()]);
        EXPECT_EQ(luaType, luaconv_class_to_lua_type[c.name]) << "the short name maps to the ccexp class";
        std::string rows;
        // Each name is followed by a space, the last one too, which is why the expected text gets
        // one appended.
        for (size_t r = 0; r < cls.rowCount; ++r)
            rows += std::string(cls.rows[r].name) + " ";
        EXPECT_EQ(std::string(c.names) + " ", rows) << "in the registration order";
        // The class table has no order, so this comparison uses sets. It is exact in both
        // directions: a missing function and an unexpected one both fail.
        std::set<std::string> own = modulecatalogue::words(c.names);
        // Each class has one function that is not in its row table: new on the map and
        // getTileGIDAt on the layer.
        if (i == 0)
            own.insert("new"); // the guard that keeps cc.Node:new from making a plain node
        else
            own.insert("getTileGIDAt");
        EXPECT_EQ(own, modulecatalogue::ownFunctionNames(L, luaType)) << c.name;
    }
}

// Registering the module twice must change nothing, and the map class must not be constructible
// through new.
TEST_F(ExperimentalTileMap, ClassesAndNames)
{
    // Finds both registrars by name in the engine's list and compares the function pointers, so
    // the order of the list is free.
    for (size_t i = 0; i < kLuaStackRegistrarCount; ++i) {
        if (std::strcmp(kLuaStackRegistrars[i].name, "lua_register_ccexp_generated") == 0) {
            EXPECT_EQ(&lua_register_ccexp_generated, kLuaStackRegistrars[i].registrar);
        }
        if (std::strcmp(kLuaStackRegistrars[i].name, "lua_register_ccexp_manual") == 0) {
            EXPECT_EQ(&lua_register_experimental_manual, kLuaStackRegistrars[i].registrar);
        }
    }
    expectNames(L);
    // Counted after the first registration; the same number after the second shows that no type
    // was entered twice under another key.
    const size_t types = luaconv_typeid_to_lua_type.size();
    lua_register_ccexp_generated(L);
    lua_register_experimental_manual(L);
    // Both registrars have to leave the Lua stack as they found it, here empty.
    EXPECT_EQ(0, lua_gettop(L));
    EXPECT_EQ(types, luaconv_typeid_to_lua_type.size());
    expectNames(L);
    // A null state is answered with 0 and not used.
    EXPECT_EQ(0, lua_register_experimental_manual(nullptr));
    // The map's new returns no value at all: select('#') gives 0, where a returned nil would give
    // 1. The layer's new makes a real object.
    check({{"select('#', ccexp.TMXTiledMap:new())", "0"},
           {"ccexp.TMXTiledMap.new ~= cc.Node.new", "true"},
           {"tolua.type(ccexp.TMXLayer:new())", "ccexp.TMXLayer"}});
}

// Goes through the rows of both classes on one loaded map, good calls and refused ones mixed.
TEST_F(ExperimentalTileMap, TextsAndResults)
{
    // Has to run first, as the chunk below reads mapPath.
    writeMap();
    run("map = ccexp.TMXTiledMap:create(mapPath) layer = map:getLayer('ground')\n"
        "g1 = map:getObjectGroup('things') g2 = map:getObjectGroup('more')");
    // The GID edits persist from row to row: (0, 0) reads 1 until it is set to 3 and then 4. Flags
    // come back only when a number is passed as second argument, whatever its value, and as a
    // signed 32-bit number: both flips give -1073741824 and the x flip alone -2147483648. Row 0 is
    // the top, so tile (1, 0) is at x = 16, y = (4 - 1) * 16 = 48. Of the list {g2, 5, sprite, g1}
    // the two groups stay in their order, which gives "morethings".
    check({
        {"tolua.type(map) .. ' ' .. tolua.type(layer)", "ccexp.TMXTiledMap ccexp.TMXLayer"},
        {"ccexp.TMXTiledMap:create()", staticCount("ccexp.TMXTiledMap:create", 0, 1)},
        {"ccexp.TMXTiledMap:create('missing.tmx')", "nil"},
        {"ccexp.TMXTiledMap:createWithXML('<map/>')", staticCount("ccexp.TMXTiledMap:createWithXML", 1, 2)},
        {"ccexp.TMXLayer:create(1, 2, 3)", invalidArgs("experimental_TMXLayer_create")},
        {"ccexp.TMXLayer:create(nil, nil, nil)", "nil"},
        {"ccexp.TMXLayer:new(1)", methodCount("ccexp.TMXLayer:TMXLayer", 1, 0)},
        {"layer:getLayerName() .. ' ' .. layer:getLayerSize().width .. ' ' .. layer:getMapTileSize().height", "ground 4 16"},
        {"layer:getProperty('depth') .. ' ' .. map:getProperty('title')", "3 meadow"},
        {"layer:getProperty('none') == nil and map:getProperty('none') == nil", "true"},
        {"select('#', layer:getProperty('none'))", "1"},
        {"map:getPropertiesForGID(1).kind", "grass"},
        {"map:getPropertiesForGID(3) == nil", "true"},
        {"map:getMapSize().width .. ' ' .. map:getTileSize().width .. ' ' .. map:getMapOrientation()", "4 16 0"},
        {"layer:getProperty()", methodCount("ccexp.TMXLayer:getProperty", 0, 1)},
        {"layer:setLayerName({})", invalidArgs("experimental_TMXLayer_setLayerName")},
        // getTileGIDAt: flips in the second value; a failed read returns nothing
        {"select('#', layer:getTileGIDAt({x = 1, y = 2}))", "2"},
        {"table.concat({layer:getTileGIDAt({x = 1, y = 2})}, ' ')", "2 0"},
        {"table.concat({layer:getTileGIDAt({x = 1, y = 2}, 0)}, ' ')", "2 " + std::to_string(int32_t(kFlipX | kFlipY))},
        {"table.concat({layer:getTileGIDAt({x = 0, y = 0}, 77)}, ' ')", "1 0"},
        {"select('#', layer:getTileGIDAt('x'))", "0"},
        {"select('#', layer:getTileGIDAt({x = 0, y = 0}, 'flags'))", "0"},
        {"layer:getTileGIDAt()", methodCount("ccexp.TMXLayer:getTileGIDAt", 0, 1)},
        {"layer:getTileGIDAt({}, 0, 0)", methodCount("ccexp.TMXLayer:getTileGIDAt", 3, 1)},
        // setTileGID: three arguments, then two
        {"layer:setTileGID(3, {x = 0, y = 0}) == layer and layer:getTileGIDAt({x = 0, y = 0})", "3"},
        {"select(2, layer:setTileGID(4, {x = 0, y = 0}, " + std::to_string(kFlipX) + "):getTileGIDAt({x = 0, y = 0}, 0))",
         std::to_string(int32_t(kFlipX))},
        {"layer:setTileGID(3)", methodCount("ccexp.TMXLayer:setTileGID", 1, 2)},
        {"layer:setTileGID('a', 'b')", methodCount("ccexp.TMXLayer:setTileGID", 2, 2)},
        {"tolua.type(layer:getTileAt({x = 2, y = 0}))", "cc.Sprite"},
        {"layer:getPositionAt({x = 1, y = 0}).x .. ' ' .. layer:getPositionAt({x = 1, y = 0}).y", "16 48"},
        {"tolua.type(layer:getTileSet())", "cc.TMXTilesetInfo"},
        // object groups: only groups are kept
        {"#map:getObjectGroups()", "2"},
        {"map:setObjectGroups({g2, 5, cc.Sprite:create(), g1}) == map and #map:getObjectGroups()", "2"},
        {"map:getObjectGroups()[1]:getGroupName() .. map:getObjectGroups()[2]:getGroupName()", "morethings"},
        {"map:setObjectGroups(5)", invalidArgs("experimental_TMXTiledMap_setObjectGroups")},
        {"map:setObjectGroups(nil)", invalidArgs("experimental_TMXTiledMap_setObjectGroups")},
        {"map:setObjectGroups({}) == map and #map:getObjectGroups()", "0"},
    });
}

// A layer made by new, used through every row before any init and added
// to the running scene: empty answers, ignored edits, nothing drawn.
TEST_F(ExperimentalTileMap, ALayerFromNew)
{
    // On a black background any drawn pixel can be told by a channel above 0.
    renderer()->setClearColor(Color4F(0, 0, 0, 1));
    // Edits come before the sizes are set, and no call here gives the layer tiles, so each edit
    // has to cope with a layer that has nothing to change.
    run("l = ccexp.TMXLayer:new() scene:addChild(l)\n"
        "l:setupTiles() l:setTileGID(2, {x = 0, y = 0}) l:setTileGID(2, {x = 0, y = 0}, 0)\n"
        "l:removeTileAt({x = 0, y = 0}) l:setupTileSprite(nil, {x = 0, y = 0}, 1)\n"
        "l:setupTileSprite(cc.Sprite:create(), {x = 0, y = 0}, 1)\n"
        "l:setLayerSize({width = 4, height = 4}) l:setMapTileSize({width = 16, height = 16})\n"
        "l:setTileSet(nil) l:setProperties({a = 1}) l:setLayerName('n') l:setLayerOrientation(1)\n");
    frame();
    frame();
    // The plain values are stored and read back as "1", "n" and "1". The size of 4 x 4 creates no
    // tiles, so (1, 1) still reads GID 0 with flags 0.
    check({{"l:getTileAt({x = 1, y = 1})", "nil"},
           {"table.concat({l:getTileGIDAt({x = 1, y = 1}, 0)}, ' ')", "0 0"},
           {"l:getTileSet()", "nil"},
           {"type(l:getPositionAt({x = 1, y = 1}).x)", "number"},
           {"l:getProperty('a') .. l:getLayerName() .. l:getLayerOrientation()", "1n1"}});
    // Counts lit pixels over the whole window, as a stray tile could appear anywhere.
    int lit = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Color4B p = pixel(x, y);
            // The comparison binds looser than the sums, so this adds 1 for each pixel that is not
            // black; alpha is left out.
            lit += p.r + p.g + p.b > 0;
        }
    EXPECT_EQ(0, lit);
}

// A fast map from a TMX file drawn in the running scene; a GID changed from
// Lua is drawn at the next frame.
TEST_F(ExperimentalTileMap, AMapDrawnAndEdited)
{
    // Writes the map file before the chunk that loads it.
    writeMap();
    renderer()->setClearColor(Color4F(0, 0, 0, 1));
    run("map = ccexp.TMXTiledMap:create(mapPath) scene:addChild(map) layer = map:getLayer('ground')");
    frame();
    // The sheet colour is packed with red in the top byte, then green and blue; the tile is solid,
    // so alpha is fixed at 255. The argument is the tile id, one less than the GID.
    auto colour = [](int n) {
        const uint32_t c = testsupport::tileSheetColour(n);
        return Color4B(c >> 24, (c >> 16) & 0xff, (c >> 8) & 0xff, 0xff);
    };
    // row 3 (the bottom) holds GID 1; row 0's second tile GID 2
    const Color4B a = colour(0);
    // Pixel y counts from the bottom, so (8, 8) is the centre of the first tile in map row 3.
    EXPECT_TRUE(near(pixel(8, 8), a.r, a.g, a.b, 2));
    const Color4B b = colour(1);
    // x = 24 is the middle of the second column and y = 56 the middle of the top row, which spans
    // 48 to 64.
    EXPECT_TRUE(near(pixel(24, 56), b.r, b.g, b.b, 2));
    // GID 4 is tile id 3, so the same pixel must take the colour of the fourth tile after one
    // frame.
    run("layer:setTileGID(4, {x = 0, y = 3})");
    frame();
    const Color4B d = colour(3);
    EXPECT_TRUE(near(pixel(8, 8), d.r, d.g, d.b, 2));
    run("layer:removeTileAt({x = 0, y = 3})");
    frame();
    // With the tile removed, the black background shows through.
    EXPECT_TRUE(near(pixel(8, 8), 0, 0, 0, 2));
}

// The tiles keep the width and height they were read with: setLayerSize
// changes what getLayerSize returns, not which coordinates hold a tile.
// Both layer classes, each size followed by every tile row inside and
// outside the tiles and a drawn frame.
TEST_F(ExperimentalTileMap, ALayerSizeChangedBeforeEditsAndDraws)
{
    // One file serves all the rounds, because each round loads a new map from it.
    writeMap();
    renderer()->setClearColor(Color4F(0, 0, 0, 1));
    // rows reads a coordinate, sets a flipped GID 2, removes it and sets GID 3, so a coordinate
    // that holds a tile ends at 3 and one outside must stay without effect. The list has cells
    // inside the 4 x 4 tiles, cells just past their edges, a negative one, and the far corners of
    // the larger sizes: (63, 63) for 64 and (999, 999) for 1000.
    run("function rows(x, y)\n"
        "  local p = {x = x, y = y}\n"
        "  layer:getTileGIDAt(p) layer:getTileGIDAt(p, 0) layer:getTileAt(p) layer:getPositionAt(p)\n"
        "  layer:setTileGID(2, p, " + std::to_string(kFlipX) + ") layer:removeTileAt(p) layer:setTileGID(3, p)\n"
        "end\n"
        "coordinates = {{0, 0}, {1, 0}, {3, 3}, {4, 0}, {0, 4}, {3, 4}, {63, 63}, {500, 500}, {999, 999}, {-1, 0}}");
    // Sizes larger and smaller than the real 4 x 4, zero, negative, and one so large that width
    // times height does not fit in 32 bits.
    const char* const sizes[] = {"{width = 64, height = 64}", "{width = 2, height = 1}", "{width = 0, height = 0}",
                                 "{width = 1e9, height = 1e9}", "{width = 1000, height = 1000}",
                                 "{width = -5, height = -5}"};
    // The fast and the core layer have to follow the same rule.
    for (const char* module : {"ccexp", "cc"}) {
        for (const char* size : sizes) {
            const std::string where = std::string(module) + " " + size;
            // The size is changed before the first edit, so every edit of the round runs with a
            // size that does not match the tiles.
            run(std::string("map = ") + module + ".TMXTiledMap:create(mapPath) scene:addChild(map)\n"
                "layer = map:getLayer('ground') size = " + size + " layer:setLayerSize(size)\n"
                "for _, c in ipairs(coordinates) do rows(c[1], c[2]) end");
            frame();
            // (0, 1) is the telling cell: with a stored width of 4 it has index 4, the same as (4,
            // 0). Had the edit at (4, 0) been let through, this cell would read 3 and not its 2
            // from the file. The outer parentheses cut the two returned values to the GID.
            check({{"layer:getLayerSize().width == size.width", "true"},
                   {"(layer:getTileGIDAt({x = 3, y = 3}))", "3"},
                   {"(layer:getTileGIDAt({x = 1, y = 0}))", "3"},
                   {"(layer:getTileGIDAt({x = 4, y = 0}))", "0"},
                   {"(layer:getTileGIDAt({x = 0, y = 1}))", "2"}});
            // Names the module and size in the output, since the rows above do not. A failure
            // sticks for the rest of the test, so the first such message points to the round that
            // failed.
            EXPECT_FALSE(HasFailure()) << where;
            // Takes the map out of the scene, so the next round draws only its own.
            run("map:removeFromParent()");
        }
    }
    // A core layer's new tiles take the layer size of the call.
    run("map = cc.TMXTiledMap:create(mapPath) scene:addChild(map) layer = map:getLayer('ground')\n"
        "layer:setLayerSize({width = 8, height = 8}) layer:setTiles({1, 2, 3})\n"
        "layer:setLayerSize({width = 2, height = 2})\n"
        "for _, c in ipairs(coordinates) do rows(c[1], c[2]) end rows(7, 7)");
    frame();
    // The tiles were set while the size was 8 x 8, so (7, 7) is the last cell and takes the edit
    // even though the size is 2 x 2 by then. (2, 0) still has the third number of the list, and x
    // = 8 is outside.
    check({{"(layer:getTileGIDAt({x = 7, y = 7}))", "3"},
           {"(layer:getTileGIDAt({x = 2, y = 0}))", "3"},
           {"(layer:getTileGIDAt({x = 8, y = 0}))", "0"}});
}

// A table counts as quads when its first element is a table with vertices, colors and texCoords;
// the check must leave the Lua stack untouched.
TEST_F(ExperimentalTileMap, QuadTables)
{
    // The refused cases are a missing texCoords, an element that is no table, an empty array and a
    // value that is no table.
    const struct {
        const char* value;
        bool quad;
    } cases[] = {
        {"{{vertices = {}, colors = {}, texCoords = {}}}", true},
        {"{{vertices = {}, colors = {}}}", false},
        {"{1}", false},
        {"{}", false},
        {"'x'", false},
    };
    for (const auto& c : cases) {
        run(std::string("q = ") + c.value);
        // A number below the table puts it in slot 2. A check that lost track of its index while
        // pushing values could then land on the number.
        lua_pushnumber(L, 7);
        lua_getglobal(L, "q");
        // The same value is tested through the relative index -1 and then the absolute index 2.
        // The relative one is the harder case, because -1 means another slot as soon as something
        // is pushed.
        EXPECT_EQ(c.quad, luaconv_is_quad_table(L, -1)) << c.value;
        EXPECT_EQ(2, lua_gettop(L)) << c.value;
        EXPECT_EQ(c.quad, luaconv_is_quad_table(L, 2)) << c.value;
        EXPECT_EQ(2, lua_gettop(L)) << c.value;
        // Empties the stack, so that slot 2 is the table again in the next case.
        lua_settop(L, 0);
    }
    // A null state answers false, without any stack to look at.
    EXPECT_FALSE(luaconv_is_quad_table(nullptr, 1));
}

} // namespace experimentaltilemap_test

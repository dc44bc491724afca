/*
 * Checks the Lua bindings of grids, grid actions and font menu items, mostly through tables that
 * pair a Lua expression with the text its result must have. The fixture provides a window and a
 * Lua engine, and the tests prepare their objects as Lua globals before the table is checked. Rows
 * share those globals and some change them, so their order matters. Where a deformed grid is
 * needed, runAt applies an action directly at a chosen time, without the director's loop.
 */
#include "engine/scene2d/menus/MenuItem.h"
#include "engine/scene2d/grid/NodeGrid.h"
#include "engine/scene2d/grid/GridActions.h"
#include "engine/scene2d/grid/GridBase.h"
#include "engine/scene2d/grid/TileGridEffects.h"
#include "engine/scene2d/grid/VertexGridEffects.h"
#include "support/LuaSceneFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gridbind {

using namespace veved2d;
using testsupport::LuaCase;

// A window, the Lua engine, and the globals "size" (a 4 x 3 grid size) and
// "rect" (the 40 x 30 rectangle it covers).
class GridBindings : public testsupport::LuaEngineFixture<> {
protected:
    void SetUp() override
    {
        LuaEngineFixture::SetUp();
        run("size = {width = 4, height = 3}\nrect = {x = 0, y = 0, width = 40, height = 30}");
    }

    // Starts the action on a fresh node grid and runs it to the time.
    NodeGrid* runAt(GridAction* action, float time)
    {
        // A new node for each call keeps the results of several actions apart, and keep holds it
        // beyond this function because callers go on to read its grid.
        NodeGrid* grid = keep(NodeGrid::create(Rect(0, 0, 40, 30)));
        // Has to precede update: starting the action is what gives the new node a grid to deform.
        action->startWithTarget(grid);
        action->update(time);
        return grid;
    }
};

// Overloaded grid constructors: the count picks the form, every failure is
// the count error.
TEST_F(GridBindings, GridConstructorsByCount)
{
    // Errors are caught with pcall, and select(2, ...) picks out the message, which must match to
    // the last character. A wrong type also gives the count error, so GridBase:create with a
    // string for the texture reports 3 arguments while expecting 3. Grid3D inherits initWithSize,
    // hence the cc.GridBase in its message. The reuse count is an integer: 2.7 is stored as 2.
    const std::vector<LuaCase> cases = {
        {"tolua.type(cc.Grid3D:create(size))", "cc.Grid3D"},
        {"(function() local g = cc.Grid3D:create(size, rect) local r = g:getGridRect() return r.width end)()", "40"},
        {"cc.Grid3D:create(size):getGridSize().height", "3"},
        {"tolua.type(cc.GridBase:create(size))", "cc.GridBase"},
        {"select(2, pcall(cc.Grid3D.create, cc.Grid3D, size, 'x'))",
         "cc.Grid3D:create has wrong number of arguments: 2, was expecting 4"},
        {"select(2, pcall(cc.Grid3D.create, cc.Grid3D))", "cc.Grid3D:create has wrong number of arguments: 0, was expecting 4"},
        {"select(2, pcall(cc.GridBase.create, cc.GridBase, size, rect))",
         "cc.GridBase:create has wrong number of arguments: 2, was expecting 3"},
        {"select(2, pcall(cc.GridBase.create, cc.GridBase, size, 'tex', true))",
         "cc.GridBase:create has wrong number of arguments: 3, was expecting 3"},
        {"(function() local g = cc.Grid3D:create(size) return g:initWithSize(size, rect) end)()", "true"},
        {"select(2, pcall(function() local g = cc.Grid3D:create(size) return g:initWithSize(5) end))",
         "cc.GridBase:initWithSize has wrong number of arguments: 1, was expecting 4 \n"},
        // accessors
        {"(function() local g = cc.Grid3D:new() return g:setNeedDepthTestForBlit(true) == g and "
         "g:getNeedDepthTestForBlit() end)()",
         "true"},
        {"(function() local g = cc.Grid3D:create(size) g:setReuseGrid(2.7) return g:getReuseGrid() end)()", "2"},
        {"(function() local g = cc.Grid3D:create(size) g:setStep({x = 3, y = 4}) return g:getStep().y end)()", "4"},
        {"(function() local g = cc.Grid3D:create(size) return g:setActive(true) == g and g:isActive() end)()", "true"},
        {"(function() local g = cc.Grid3D:create(size) g:setTextureFlipped(true) return g:isTextureFlipped() end)()",
         "true"},
    };
    check(cases);
}

TEST_F(GridBindings, GridActionRows)
{
    // These globals outlive the snippet, so the table can set a value in one row and read it in
    // another.
    run("flip = cc.FlipX3D:create(1)\n"
        "lens = cc.Lens3D:create(1, size, {x = 20, y = 15}, 10)\n"
        "liquid = cc.Liquid:create(1, size, 2, 5)\n"
        "jump = cc.JumpTiles3D:create(1, size, 3, 7)\n"
        "fade = cc.FadeOutTRTiles:create(1, size)");
    // Setters return their object, so a row such as "set == object and get" tests chaining and the
    // stored value at once; it would yield false if the setter returned something else. The rate
    // of liquid is read as 1 before a later row sets it to 0.5, so those rows cannot be swapped.
    // Wrong counts and wrong types have separate messages here: Lens3D.create with 'c' as its
    // centre has the right four arguments and reports invalid ones. Count errors end in a space
    // and newline for instance methods, and in a newline and space for static ones.
    const std::vector<LuaCase> cases = {
        {"tolua.type(flip)", "cc.FlipX3D"},
        {"tolua.type(cc.FlipY3D:create(2))", "cc.FlipY3D"},
        {"tolua.type(cc.FadeOutBLTiles:create(1, size))", "cc.FadeOutBLTiles"},
        {"tolua.type(cc.FadeOutUpTiles:create(1, size))", "cc.FadeOutUpTiles"},
        {"tolua.type(cc.FadeOutDownTiles:create(1, size))", "cc.FadeOutDownTiles"},
        {"tolua.type(cc.FadeOutDownTiles:new())", "cc.FadeOutDownTiles"},
        {"cc.FlipX3D:new():initWithSize({width = 1, height = 1}, 2)", "true"},
        {"cc.FlipX3D:new():initWithDuration(2)", "true"},
        {"lens:getPosition().x", "20"},
        {"lens:setPosition({x = 5, y = 6}) == lens and lens:getPosition().y", "6"},
        {"lens:setLensEffect(0.25) == lens and lens:getLensEffect()", "0.25"},
        {"lens:setConcave(true) == lens", "true"},
        {"liquid:getAmplitude()", "5"},
        // their own amplitude rate, starting at 1
        {"liquid:getAmplitudeRate()", "1"},
        {"liquid:setAmplitudeRate(0.5) == liquid and liquid:getAmplitudeRate()", "0.5"},
        {"jump:setAmplitudeRate(0.25) == jump and jump:getAmplitudeRate()", "0.25"},
        // without rows of its own an action has the base's rate: always 0
        {"lens:setAmplitudeRate(5) == lens and lens:getAmplitudeRate()", "0"},
        {"cc.ActionInterval.getAmplitudeRate(liquid)", "0"},
        {"jump:setAmplitude(2) == jump and jump:getAmplitude()", "2"},
        {"cc.Liquid:new():initWithDuration(1, size, 1, 1)", "true"},
        {"type(fade:testFunc({width = 1, height = 1}, 0.5))", "number"},
        {"fade:turnOffTile({x = 0, y = 0}) == fade and fade:turnOnTile({x = 0, y = 0}) == fade", "true"},
        {"tolua.type(cc.Grid3DAction.getGridRect(flip))", "table"},
        {"cc.GridAction.getGrid(flip) ~= nil", "true"},
        {"tolua.type(cc.GridAction.getGrid(flip))", "cc.Grid3D"},
        {"tolua.type(cc.GridAction.getGrid(fade))", "cc.TiledGrid3D"},
        // the reverse under the grid action class
        {"tolua.type(flip:reverse())", "cc.GridAction"},
        {"select(2, pcall(flip.reverse, flip, 1))", "cc.GridAction:reverse has wrong number of arguments: 1, was expecting 0 \n"},
        {"select(2, pcall(cc.Liquid.create, cc.Liquid, 1, size, 2))",
         "cc.Liquid:create has wrong number of arguments: 3, was expecting 4\n "},
        {"select(2, pcall(cc.Lens3D.create, cc.Lens3D, 1, size, 'c', 1))",
         "invalid arguments in function 'lua_veved2er_Lens3D_create'"},
    };
    check(cases);
}

// The wave count reaches the engine truncated: 2.9 waves deform the grid
// as 2 do, not as 3.
TEST_F(GridBindings, WaveCountsTruncate)
{
    run("liquid = cc.Liquid:create(1, {width = 4, height = 3}, 2.9, 5)");
    auto* fromLua = peek<Liquid>("liquid");
    ASSERT_NE(nullptr, fromLua);
    // The reference actions come from C++ with whole counts and the same duration, grid size and
    // amplitude, so the wave count is the one input that differs.
    auto* two = Liquid::create(1.0f, Size(4, 3), 2, 5.0f);
    auto* three = Liquid::create(1.0f, Size(4, 3), 3, 5.0f);
    // The cast yields null if the action installed another kind of grid, or none, and the
    // assertion below then stops the test before the vertices are read.
    auto* luaGrid = dynamic_cast<Grid3D*>(runAt(fromLua, 0.3f)->getGrid());
    auto* twoGrid = dynamic_cast<Grid3D*>(runAt(two, 0.3f)->getGrid());
    auto* threeGrid = dynamic_cast<Grid3D*>(runAt(three, 0.3f)->getGrid());
    ASSERT_TRUE(luaGrid && twoGrid && threeGrid);
    bool differsFromThree = false;
    // Vertices sit on the corners of the cells, one more than the cells in each direction: a 4 x 3
    // grid has 5 x 4 of them, so both upper bounds are inclusive.
    for (int x = 0; x <= 4; ++x)
        for (int y = 0; y <= 3; ++y) {
            const Vec3 v = luaGrid->getVertex(Vec2(x, y));
            // Exact equality is fair here because both sides run the same calculation on the same
            // numbers once 2.9 has become 2.
            EXPECT_EQ(twoGrid->getVertex(Vec2(x, y)), v) << x << ", " << y;
            // One differing vertex is enough, since some may coincide for both counts.
            differsFromThree = differsFromThree || !(threeGrid->getVertex(Vec2(x, y)) == v);
        }
    EXPECT_TRUE(differsFromThree);
}

// Font items need the window for their labels.
TEST_F(GridBindings, MenuItemFontLabels)
{
    // The flag is set to false before the item is activated, so the row that reads it later sees
    // the effect of activate and not an undefined global. One item is made by create and the other
    // by new followed by initWithString, which covers both ways to build it.
    run("called = false\n"
        "font = cc.MenuItemFont:create('go')\n"
        "other = cc.MenuItemFont:new()\n"
        "ok = other:initWithString('stop', function() called = true end)\n"
        "other:activate()");
    // The first text is read before setString replaces it. The row starting with ok yields the
    // string only if initWithString returned true.
    const std::vector<LuaCase> cases = {
        {"tolua.type(font)", "cc.MenuItemFont"},
        {"font:getString()", "go"},
        {"font:setString('went') == font and font:getString()", "went"},
        {"ok and other:getString()", "stop"},
        {"tolua.type(other:getLabel())", "cc.Label"},
        // the function given as callback is never called
        {"called", "false"},
        {"font:getFontSizeObj() == cc.MenuItemFont:getFontSize()", "true"},
    };
    check(cases);
}

} // namespace gridbind

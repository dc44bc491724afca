/*
 * Checks the Lua bindings of the grid effects against a live node grid, comparing what a script
 * does with the state of the engine objects behind it. Actions are driven in two ways: some tests
 * call startWithTarget and update from Lua to reach an exact time, while another lets the
 * director's frames advance the action manager. The fixture hands the node grid and its size to
 * the scripts as globals, so the snippets rely on its setup having run. The constructor test needs
 * no action, just the size and a small texture.
 */
#include "engine/scene2d/grid/gl/GridTestSupport.h"

#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/nodes/Scene.h"
#include "support/LuaSceneFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace grideffectbindings_test {

using namespace veved2d;

// A window with a running scene holding the node grid "ng" (4 x 3 cells of
// 10 points), and the Lua engine; "size" is that grid size.
class GridEffectBindings : public testsupport::LuaSceneFixture<gridtest::GridFixture> {
protected:
    void SetUp() override
    {
        LuaSceneFixture::SetUp();
        scene->addChild(nodeGrid);
        frame();
        global("ng", nodeGrid);
        run("size = {width = 4, height = 3} am = cc.Director:getInstance():getActionManager()");
    }

    void TearDown() override
    {
        // Has to come before the base teardown: an action started with runAction belongs to the
        // director's manager, and one left behind by a failed assertion would still target the
        // node grid while the scene is taken down.
        run("cc.Director:getInstance():getActionManager():removeAllActions()");
        LuaSceneFixture::TearDown();
    }

    // Frames of the director's loop for about the seconds.
    void frames(float seconds)
    {
        // Counts frames instead of measuring time: 0.25 gives about fifteen frames, and zero gives
        // none.
        for (float t = 0; t < seconds; t += 1.0f / 60)
            frame();
    }
};

// The wave count is an unsigned integer: 1.9 waves are one wave.
TEST_F(GridEffectBindings, WaveCountsReachTheEngineTruncated)
{
    // An action deforms the grid of its own target, so three nodes keep the three results side by
    // side.
    NodeGrid* grids[3] = {keep(NodeGrid::create(Rect(0, 0, 40, 30))), keep(NodeGrid::create(Rect(0, 0, 40, 30))),
                          keep(NodeGrid::create(Rect(0, 0, 40, 30)))};
    global("g1", grids[0]);
    global("g2", grids[1]);
    global("g3", grids[2]);
    ASSERT_NO_FATAL_FAILURE(run("a1 = cc.Waves3D:create(1, size, 1.9, 10) a1:startWithTarget(g1) a1:update(0.25)\n"
        "a2 = cc.Waves3D:create(1, size, 1, 10) a2:startWithTarget(g2) a2:update(0.25)\n"
        "a3 = cc.Waves3D:create(1, size, 2, 10) a3:startWithTarget(g3) a3:update(0.25)"));
    const Vec2 at(1, 1);
    const Vec3 one = peek<Grid3DAction>("a1")->getVertex(at);
    // If 1.9 were rounded up to 2, the first action would match the third instead of the second.
    EXPECT_TRUE(gridtest::vec3Near(peek<Grid3DAction>("a2")->getVertex(at), one));
    EXPECT_FALSE(gridtest::vec3Near(peek<Grid3DAction>("a3")->getVertex(at), one));
    // Shows that the vertex really moved, so the match above is not between two undeformed grids.
    EXPECT_NE(0.0f, one.z);
}

// Run by the director's action manager: the grid is set with the size
// given and stays on after the action until a StopGrid.
TEST_F(GridEffectBindings, GridActionsRunOnTheNodeGrid)
{
    // The split effects take a count in place of a grid size, which is why their expected sizes
    // differ: 5.9 columns truncate to a grid of 5 x 1, and 2 rows give 1 x 2.
    const struct {
        const char* create;
        bool tiled;
        Size gridSize;
    } cases[] = {
        {"cc.Waves:create(0.5, size, 2, 5, true, true)", false, Size(4, 3)},
        {"cc.Waves3D:create(0.5, size, 2, 5)", false, Size(4, 3)},
        {"cc.Ripple3D:create(0.5, size, {x = 20, y = 15}, 30, 2, 5)", false, Size(4, 3)},
        {"cc.Twirl:create(0.5, size, {x = 20, y = 15}, 1, 2)", false, Size(4, 3)},
        {"cc.Shaky3D:create(0.5, size, 3, true)", false, Size(4, 3)},
        {"cc.PageTurn3D:create(0.5, size)", false, Size(4, 3)},
        {"cc.WavesTiles3D:create(0.5, size, 2, 5)", true, Size(4, 3)},
        {"cc.ShakyTiles3D:create(0.5, size, 3, false)", true, Size(4, 3)},
        {"cc.ShatteredTiles3D:create(0.5, size, 3, false)", true, Size(4, 3)},
        {"cc.ShuffleTiles:create(0.5, size, 7)", true, Size(4, 3)},
        {"cc.TurnOffTiles:create(0.5, size)", true, Size(4, 3)},
        {"cc.TurnOffTiles:create(0.5, size, 3.5)", true, Size(4, 3)},
        {"cc.SplitCols:create(0.5, 5.9)", true, Size(5, 1)},
        {"cc.SplitRows:create(0.5, 2)", true, Size(1, 2)},
    };
    for (const auto& c : cases) {
        ASSERT_EQ("", testsupport::runLua(L, std::string("a = ") + c.create + " ng:runAction(a)")) << c.create;
        // About half of the 0.5 second duration, so the action is still under way for the checks
        // that follow.
        frames(0.25f);
        GridBase* grid = nodeGrid->getGrid();
        // Fatal, because the checks below dereference the grid.
        ASSERT_NE(nullptr, grid) << c.create;
        EXPECT_EQ(c.tiled, dynamic_cast<TiledGrid3D*>(grid) != nullptr) << c.create;
        EXPECT_EQ(c.gridSize, grid->getGridSize()) << c.create;
        EXPECT_TRUE(grid->isActive()) << c.create;
        // Brings the total to about 0.75 seconds, past the end of the action, so the manager
        // should have dropped it.
        frames(0.5f);
        EXPECT_EQ("0", eval("am:getNumberOfRunningActionsInTarget(ng)")) << c.create;
        EXPECT_TRUE(grid->isActive()) << c.create;
        run("ng:runAction(cc.StopGrid:create())");
        frame();
        EXPECT_FALSE(grid->isActive()) << c.create;
        // Takes the old grid away so that the next case has to install its own; the local pointer
        // is not used after this.
        nodeGrid->setGrid(nullptr);
    }
}

TEST_F(GridEffectBindings, TilesTurnedOffAndOnFromLua)
{
    run("a = cc.TurnOffTiles:create(1, size, 7) a:startWithTarget(ng) a:update(0)");
    auto* action = peek<TiledGrid3DAction>("a");
    ASSERT_NE(nullptr, action);
    EXPECT_EQ("true", eval("a:turnOffTile({x = 1, y = 2}) == a"));
    // In a 4 x 3 grid, y = 2 is the last valid row. Turning the tile off collapses it to zeros,
    // and turning it on again must bring back its flat position.
    EXPECT_TRUE(gridtest::isZeroQuad(action->getTile(Vec2(1, 2))));
    EXPECT_EQ("true", eval("a:turnOnTile({x = 1, y = 2}) == a"));
    EXPECT_TRUE(gridtest::quadNear(action->getTile(Vec2(1, 2)), gridtest::flatTile(1, 2)));
    EXPECT_EQ("true", eval("cc.TurnOffTiles:new():initWithDuration(1, size, 2)"));

    run("s = cc.ShuffleTiles:create(1, size, 7) s:startWithTarget(ng) d = s:getDelta({width = 1, "
        "height = 1})");
    // Checks the types but not the values, so the test does not depend on the shuffled order.
    EXPECT_EQ("true", eval("type(d.width) == 'number' and type(d.height) == 'number'"));
    EXPECT_EQ("true", eval("cc.ShuffleTiles:new():initWithDuration(1, size, 2)"));
}

TEST_F(GridEffectBindings, TiledGridFormsByCountThenType)
{
    global("tex", keep(new Texture2D()));
    Texture2D* texture = peek<Texture2D>("tex");
    // Four bytes for each of the 2 x 2 pixels make 16.
    const uint8_t pixels[16] = {};
    ASSERT_TRUE(texture->initWithData(pixels, sizeof(pixels), Texture2D::PixelFormat::RGBA8888, 2, 2, Size(2, 2)));
    // Gives up the reference that came from new. The scripts below still use the texture through
    // its global, so another holder has to keep it alive.
    texture->release();
    // One to four arguments each have a form. A count that fits with a type that does not, such as
    // 'x' where a rectangle belongs, ends in the count error, which names 4 whatever was passed.
    // An explicit nil still counts as an argument, so the null texture selects the three-argument
    // form.
    check({
        {"tolua.type(cc.TiledGrid3D:create(size))", "cc.TiledGrid3D"},
        {"cc.TiledGrid3D:create(size, {x = 0, y = 0, width = 40, height = 30}) ~= nil", "true"},
        {"cc.TiledGrid3D:create(size, tex, true) ~= nil", "true"},
        {"cc.TiledGrid3D:create(size, tex, false, {x = 0, y = 0, width = 40, height = 30}) ~= nil", "true"},
        // the texture form with a null texture
        {"cc.TiledGrid3D:create(size, nil, false)", "nil"},
        {"select(2, pcall(cc.TiledGrid3D.create, cc.TiledGrid3D, size, 'x'))",
         "cc.TiledGrid3D:create has wrong number of arguments: 2, was expecting 4"},
        {"tolua.type(cc.TiledGrid3D:new())", "cc.TiledGrid3D"},
    });
}

} // namespace grideffectbindings_test

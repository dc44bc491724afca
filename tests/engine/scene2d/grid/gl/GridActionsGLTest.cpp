/*
 * Starts grid actions on a node grid and checks which grid it then holds, whether that grid is
 * active, and where its vertices or tiles lie. An action either installs a new grid or takes over
 * the present one, depending on the reuse count, the active state and the grid size. The tests
 * drive the actions by hand with update() and count log lines to prove that a misuse is reported
 * once and not on each tick.
 */
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/actions/ActionManager.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/grid/TileGridEffects.h"
#include "engine/scene2d/grid/VertexGridEffects.h"

#include "engine/scene2d/grid/gl/GridTestSupport.h"

namespace {

using gridtest::LogLines;
using veved2d::Grid3D;
using veved2d::GridBase;
using veved2d::ReuseGrid;
using veved2d::Size;
using veved2d::StopGrid;
using veved2d::Vec2;
using veved2d::Vec3;
using veved2d::Waves3D;

class GridActionsGL : public gridtest::GridFixture {};

TEST_F(GridActionsGL, StartInstallsAnActiveGridOfTheActionsKindSizeAndRectangle)
{
    started(Waves3D::create(1, Size(4, 3), 1, 5));
    Grid3D* grid = grid3D();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isActive());
    EXPECT_TRUE(grid->getGridSize().equals(Size(4, 3)));
    EXPECT_TRUE(grid->getGridRect().equals(veved2d::Rect(0, 0, kRectWidth, kRectHeight)));
    EXPECT_FALSE(grid->getNeedDepthTestForBlit());

    // Starting the next action without a reuse count swaps the grid, even for one of another kind.
    started(veved2d::FadeOutTRTiles::create(1, Size(4, 3)));
    ASSERT_NE(tiledGrid(), nullptr);
    EXPECT_TRUE(tiledGrid()->isActive());

    started(veved2d::PageTurn3D::create(1, Size(4, 3)));
    ASSERT_NE(grid3D(), nullptr);
    EXPECT_TRUE(grid3D()->getNeedDepthTestForBlit());
}

TEST_F(GridActionsGL, ASecondActionWithoutReuseReplacesTheGrid)
{
    started(Waves3D::create(1, Size(4, 3), 1, 5));
    GridBase* first = nodeGrid->getGrid();
    // The node grid lets go of the old grid when it is replaced. This reference keeps it alive so
    // that its inactive state can still be read.
    first->retain();
    started(Waves3D::create(1, Size(4, 3), 1, 5));
    EXPECT_NE(nodeGrid->getGrid(), first);
    EXPECT_FALSE(first->isActive());
    EXPECT_TRUE(nodeGrid->getGrid()->isActive());
    first->release();
}

TEST_F(GridActionsGL, ReuseGridKeepsTheDeformationForTheNextActionOfTheSameSize)
{
    Waves3D* waves = started(Waves3D::create(1, Size(4, 3), 1, 5));
    waves->update(0.5f);
    Grid3D* grid = grid3D();
    const Vec3 deformed = grid->getVertex(Vec2(2, 1));
    // The vertex has to be moved by now; with a flat grid the comparisons at the end would hold
    // even if nothing were reused.
    ASSERT_NE(deformed.z, 0.0f);

    started(ReuseGrid::create(1))->update(1);
    EXPECT_EQ(grid->getReuseGrid(), 1);

    // Amplitude 0: the vertices stay at the base, which reuse made the
    // deformed picture.
    started(Waves3D::create(1, Size(4, 3), 1, 0))->update(0.3f);
    EXPECT_EQ(nodeGrid->getGrid(), grid);
    // The takeover has used up the count of 1, so the next action would install a grid of its own.
    EXPECT_EQ(grid->getReuseGrid(), 0);
    EXPECT_TRUE(gridtest::vec3Near(grid->getBaseVertex(Vec2(2, 1)), deformed));
    EXPECT_TRUE(gridtest::vec3Near(grid->getVertex(Vec2(2, 1)), deformed));
}

TEST_F(GridActionsGL, ReuseCountOnAnInactiveGridOrAnotherSizeLeavesTheGridAlone)
{
    started(Waves3D::create(1, Size(4, 3), 1, 5))->update(0.5f);
    Grid3D* grid = grid3D();
    const Vec3 base = grid->getBaseVertex(Vec2(2, 1));

    // ReuseGrid on an inactive grid changes nothing.
    started(StopGrid::create());
    started(ReuseGrid::create(2));
    EXPECT_EQ(grid->getReuseGrid(), 0);

    // A positive count set on an inactive grid: kept, not reused.
    grid->setReuseGrid(1);
    started(Waves3D::create(1, Size(4, 3), 1, 5));
    EXPECT_EQ(nodeGrid->getGrid(), grid);
    EXPECT_FALSE(grid->isActive());
    EXPECT_EQ(grid->getReuseGrid(), 1);
    EXPECT_TRUE(gridtest::vec3Near(grid->getBaseVertex(Vec2(2, 1)), base));

    // Another kind (reused: same size) or another size (not reused): the
    // grid stays, one log line each, the ticks leave it.
    grid->setActive(true);
    grid->setReuseGrid(2);
    // This is the deformed position. The tile action's reuse makes it the base, as the base check
    // further down confirms.
    const Vec3 current = grid->getVertex(Vec2(2, 1));
    LogLines log;
    auto* tiles = started(veved2d::ShakyTiles3D::create(1, Size(4, 3), 4, true));
    // The count falls from 2 to 1 with the tile action, whose size fits, and stays at 1 here,
    // because 8 x 6 does not match the grid's 4 x 3.
    Waves3D* larger = started(Waves3D::create(1, Size(8, 6), 1, 5));
    EXPECT_EQ(log.count("the reused grid is not of this action's kind"), 2);
    EXPECT_TRUE(gridtest::vec3Near(grid->getBaseVertex(Vec2(2, 1)), current));
    larger->update(0.7f);
    tiles->update(0.7f);
    EXPECT_EQ(nodeGrid->getGrid(), grid);
    EXPECT_EQ(grid->getReuseGrid(), 1);
    EXPECT_TRUE(gridtest::vec3Near(grid->getVertex(Vec2(2, 1)), current));
    // The two updates have added no lines to the two written at the start.
    EXPECT_EQ(log.gridLines(), 2u);
}

TEST_F(GridActionsGL, StopGridSwitchesTheGridOffAndKeepsIt)
{
    // With no grid there is nothing to switch off, and the action must not create one.
    started(StopGrid::create());
    EXPECT_EQ(nodeGrid->getGrid(), nullptr);

    started(Waves3D::create(1, Size(4, 3), 1, 5));
    GridBase* grid = nodeGrid->getGrid();
    started(StopGrid::create());
    EXPECT_EQ(nodeGrid->getGrid(), grid);
    EXPECT_FALSE(grid->isActive());
}

TEST_F(GridActionsGL, OtherTargetsLogOnceAndRunTheirTimeUnchanged)
{
    veved2d::Node* plain = veved2d::Node::create();
    plain->retain();
    // The node is in no scene, so the test enters it by hand and pairs this with onExit below.
    plain->onEnter();
    LogLines log;
    plain->runAction(Waves3D::create(0.1f, Size(4, 3), 1, 5));
    plain->runAction(StopGrid::create());
    plain->runAction(ReuseGrid::create(1));
    auto* manager = director->getActionManager();
    // Twelve ticks of 0.02 make 0.24 seconds, well past the 0.1 of the longest action, so all
    // three have to be finished and removed.
    for (int i = 0; i < 12; ++i)
        manager->update(0.02f);
    EXPECT_EQ(log.count("is not a NodeGrid"), 3);
    EXPECT_EQ(log.gridLines(), 3u);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(plain), 0);
    plain->onExit();
    plain->release();
}

TEST_F(GridActionsGL, ReversePlaysTheEffectBackwards)
{
    Waves3D* waves = Waves3D::create(1, Size(4, 3), 2, 5);
    auto* reversed = waves->reverse();
    ASSERT_NE(dynamic_cast<veved2d::ReverseTime*>(reversed), nullptr);
    EXPECT_FLOAT_EQ(reversed->getDuration(), 1.0f);
    // A quarter of the way through the reversed action is the same moment as three quarters
    // through the original.
    started(reversed)->update(0.25f);
    const Vec3 backwards = grid3D()->getVertex(Vec2(3, 2));
    started(waves)->update(0.75f);
    EXPECT_TRUE(gridtest::vec3Near(grid3D()->getVertex(Vec2(3, 2)), backwards));

    EXPECT_NE(dynamic_cast<StopGrid*>(StopGrid::create()->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<ReuseGrid*>(ReuseGrid::create(3)->reverse()), nullptr);
}

TEST_F(GridActionsGL, ActionAccessorsCheckTheGridAndThePosition)
{
    Waves3D* waves = Waves3D::create(1, Size(4, 3), 1, 5);
    LogLines log;
    // The action has not started and so has no grid: the getter logs this and returns a zero
    // vertex.
    EXPECT_TRUE(waves->getVertex(Vec2(0, 0)).isZero());
    EXPECT_EQ(log.count("has no Grid3D"), 1);

    started(waves);
    waves->setVertex(Vec2(1, 1), Vec3(1, 2, 3));
    EXPECT_TRUE(gridtest::vec3Near(waves->getVertex(Vec2(1, 1)), Vec3(1, 2, 3)));
    // Moving a vertex leaves its base alone. The base of (1, 1) is (10, 10), so a cell is 10
    // points wide and high.
    EXPECT_TRUE(gridtest::vec3Near(waves->getBaseVertex(Vec2(1, 1)), Vec3(10, 10, 0)));
    // Four columns have vertices 0 to 4, so x 5 is outside: a second log line and a zero result.
    EXPECT_TRUE(waves->getVertex(Vec2(5, 0)).isZero());
    EXPECT_TRUE(waves->getGridRect().equals(veved2d::Rect(0, 0, kRectWidth, kRectHeight)));
    EXPECT_EQ(log.gridLines(), 2u);

    auto* tiles = veved2d::FadeOutTRTiles::create(1, Size(4, 3));
    tiles->setTile(Vec2(0, 0), gridtest::flatTile(5, 5));
    EXPECT_EQ(log.count("has no TiledGrid3D"), 1);
    started(tiles);
    // (3, 2) is the last tile of a 4 x 3 grid, as tiles count from 0. Column 4 would still be a
    // valid vertex but is no tile.
    tiles->setTile(Vec2(3, 2), gridtest::flatTile(5, 5));
    EXPECT_TRUE(gridtest::quadNear(tiles->getTile(Vec2(3, 2)), gridtest::flatTile(5, 5)));
    EXPECT_TRUE(gridtest::quadNear(tiles->getBaseTile(Vec2(3, 2)), gridtest::flatTile(3, 2)));
    EXPECT_TRUE(gridtest::isZeroQuad(tiles->getBaseTile(Vec2(4, 2))));
    // Two lines come from the wave action above, one from setting a tile before the start and one
    // from the tile outside the grid.
    EXPECT_EQ(log.gridLines(), 4u);
}

} // namespace

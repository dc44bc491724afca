/*
 * Gives a node grid the mesh that an effect deforms, and lets the effect read and write that mesh.
 * GridAction::startWithTarget first records the node, then keeps the present grid or installs the
 * one that the virtual getGrid() makes. Later access asks the node for its grid again instead of
 * storing a pointer, so a grid swapped during the action is noticed. ReuseGrid and StopGrid act at
 * once on the installed active grid; a ReuseGrid has to start before the grid action that is meant
 * to keep the mesh, because the count is read in that action's start.
 */
#include "engine/scene2d/grid/GridActions.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Log.h"
#include "engine/scene2d/grid/NodeGrid.h"
#include "engine/scene2d/actions/CompositeActions.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <type_traits>

namespace veved2d {

namespace {

// The target as a node grid; null after a log line for any other node.
NodeGrid* gridNodeOf(Node* target, const char* action)
{
    // A null target ends here too, since a dynamic_cast of null gives null.
    auto* gridNode = dynamic_cast<NodeGrid*>(target);
    if (!gridNode)
        log("%s::startWithTarget error: the target is not a NodeGrid; the action changes nothing", action);
    return gridNode;
}

// The node's grid as the kind G; null otherwise, after a log line when a
// caller is named.
template <class G>
G* gridOfKind(NodeGrid* gridNode, const char* caller = nullptr)
{
    // No node, no grid and a grid of another kind all come out as null.
    auto* grid = dynamic_cast<G*>(gridNode ? gridNode->getGrid() : nullptr);
    // targetGrid() names no caller, so a lookup on each tick does not fill the log.
    if (!grid && caller)
        log("%s error: the target has no %s", caller, std::is_same<G, Grid3D>::value ? "Grid3D" : "TiledGrid3D");
    return grid;
}

} // namespace

// GridAction

bool GridAction::initWithDuration(float duration, const Size& gridSize)
{
    // Every loop over the grid counts its sides in int.
    if (!checked::fits<int>(gridSize.width) || !checked::fits<int>(gridSize.height) || gridSize.width < 0
        || gridSize.height < 0) {
        log("GridAction: a grid size of %g x %g is refused", static_cast<double>(gridSize.width),
            static_cast<double>(gridSize.height));
        return false;
    }
    if (!ActionInterval::initWithDuration(duration))
        return false;
    // Stored after the base has accepted the duration, so a refused init leaves the old size in
    // place.
    _gridSize = gridSize;
    return true;
}

GridBase* GridAction::getGrid()
{
    return nullptr;
}

// clone() keeps the effect's own type, so a derived effect is reversed correctly without an
// override.
ActionInterval* GridAction::reverse() const
{
    return ReverseTime::create(clone());
}

// The plain action has no kind of its own, so a kept grid is not reported as unfit.
bool GridAction::fitsGrid(const GridBase*) const
{
    return true;
}

// getGrid() passes this on, so the node must be recorded before it runs. A zero rectangle makes
// the new grid cover its whole texture.
Rect GridAction::nodeGridRect() const
{
    return _gridNodeTarget ? _gridNodeTarget->getGridRect() : Rect::ZERO;
}

// The grid must not be null; callers test that first.
bool GridAction::sameGridSize(const GridBase* grid) const
{
    return grid->getGridSize().width == _gridSize.width && grid->getGridSize().height == _gridSize.height;
}

float GridAction::randomOffset(int range)
{
    // The modulo below would divide by zero.
    if (range == 0)
        return 0.0f;
    // Doubled in long long, as twice a large int range would overflow. Range 3 gives a span of 6,
    // a remainder from 0 to 5 and so an offset from -3 to 2.
    const long long span = 2LL * range;
    return static_cast<float>(std::rand() % span - range);
}

void GridAction::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _gridNodeTarget = gridNodeOf(target, "GridAction");
    if (!_gridNodeTarget)
        return;

    GridBase* grid = _gridNodeTarget->getGrid();
    if (grid && grid->getReuseGrid() > 0) {
        // reuse() makes the present shape the new base and uses up one count. A grid of another
        // size keeps both as they are.
        if (grid->isActive() && sameGridSize(grid))
            grid->reuse();
        if (!fitsGrid(grid))
            log("GridAction::startWithTarget: the reused grid is not of this action's kind and size %g x %g; the "
                "action changes nothing",
                static_cast<double>(_gridSize.width), static_cast<double>(_gridSize.height));
        return;
    }

    // The old grid is switched off before it is replaced, so that setActive() can set the
    // director's projection again.
    if (grid && grid->isActive())
        grid->setActive(false);
    _gridNodeTarget->setGrid(getGrid());
    // The node is asked again because getGrid() may have returned null, in which case there is
    // nothing to switch on.
    if (GridBase* installed = _gridNodeTarget->getGrid())
        installed->setActive(true);
}

// Grid3DAction

GridBase* Grid3DAction::getGrid()
{
    return Grid3D::create(_gridSize, nodeGridRect());
}

bool Grid3DAction::fitsGrid(const GridBase* grid) const
{
    return dynamic_cast<const Grid3D*>(grid) && sameGridSize(grid);
}

// Checks kind and size on each call, so that an effect looping over _gridSize does not write to a
// mesh of other dimensions. It stays silent on a mismatch.
Grid3D* Grid3DAction::targetGrid() const
{
    Grid3D* grid = gridOfKind<Grid3D>(_gridNodeTarget);
    return grid && sameGridSize(grid) ? grid : nullptr;
}

// Unlike targetGrid(), it accepts a grid of another size, because the grid checks each position
// against its own bounds.
Grid3D* Grid3DAction::accessorGrid(const char* caller) const
{
    return gridOfKind<Grid3D>(_gridNodeTarget, caller);
}

Vec3 Grid3DAction::getVertex(const Vec2& position) const
{
    Grid3D* grid = accessorGrid("Grid3DAction::getVertex");
    return grid ? grid->getVertex(position) : Vec3();
}

Vec3 Grid3DAction::getBaseVertex(const Vec2& position) const
{
    Grid3D* grid = accessorGrid("Grid3DAction::getBaseVertex");
    return grid ? grid->getBaseVertex(position) : Vec3();
}

void Grid3DAction::setVertex(const Vec2& position, const Vec3& vertex)
{
    if (Grid3D* grid = accessorGrid("Grid3DAction::setVertex"))
        grid->setVertex(position, vertex);
}

// Reads the installed grid of whatever kind, whereas nodeGridRect() reads the node.
Rect Grid3DAction::getGridRect() const
{
    const GridBase* grid = _gridNodeTarget ? _gridNodeTarget->getGrid() : nullptr;
    return grid ? grid->getGridRect() : Rect::ZERO;
}

// TiledGrid3DAction

GridBase* TiledGrid3DAction::getGrid()
{
    return TiledGrid3D::create(_gridSize, nodeGridRect());
}

bool TiledGrid3DAction::fitsGrid(const GridBase* grid) const
{
    return dynamic_cast<const TiledGrid3D*>(grid) && sameGridSize(grid);
}

TiledGrid3D* TiledGrid3DAction::targetGrid() const
{
    TiledGrid3D* grid = gridOfKind<TiledGrid3D>(_gridNodeTarget);
    return grid && sameGridSize(grid) ? grid : nullptr;
}

TiledGrid3D* TiledGrid3DAction::accessorGrid(const char* caller) const
{
    return gridOfKind<TiledGrid3D>(_gridNodeTarget, caller);
}

Quad3 TiledGrid3DAction::getTile(const Vec2& position) const
{
    TiledGrid3D* grid = accessorGrid("TiledGrid3DAction::getTile");
    return grid ? grid->getTile(position) : Quad3();
}

// The base is the shape from the mesh build or the last reuse(). Computing from it keeps offsets
// from adding up over the ticks.
Quad3 TiledGrid3DAction::getBaseTile(const Vec2& position) const
{
    TiledGrid3D* grid = accessorGrid("TiledGrid3DAction::getBaseTile");
    return grid ? grid->getBaseTile(position) : Quad3();
}

void TiledGrid3DAction::setTile(const Vec2& position, const Quad3& coords)
{
    if (TiledGrid3D* grid = accessorGrid("TiledGrid3DAction::setTile"))
        grid->setTile(position, coords);
}

// StopGrid

StopGrid* StopGrid::create()
{
    auto* action = new StopGrid();
    action->autorelease();
    return action;
}

void StopGrid::startWithTarget(Node* target)
{
    ActionInstant::startWithTarget(target);
    _gridNodeTarget = gridNodeOf(target, "StopGrid");
    GridBase* grid = _gridNodeTarget ? _gridNodeTarget->getGrid() : nullptr;
    // An inactive grid is skipped, since switching it off once more would set the projection again
    // for nothing.
    if (grid && grid->isActive())
        grid->setActive(false);
}

StopGrid* StopGrid::clone() const
{
    return create();
}

// Switching off has no inverse here, so the reverse does the same thing.
StopGrid* StopGrid::reverse() const
{
    return clone();
}

// ReuseGrid

ReuseGrid* ReuseGrid::create(int times)
{
    return initAutoreleased(new ReuseGrid(), [&](ReuseGrid* action) { return action->initWithTimes(times); });
}

bool ReuseGrid::initWithTimes(int times)
{
    _times = times;
    return true;
}

void ReuseGrid::startWithTarget(Node* target)
{
    ActionInstant::startWithTarget(target);
    _gridNodeTarget = gridNodeOf(target, "ReuseGrid");
    GridBase* grid = _gridNodeTarget ? _gridNodeTarget->getGrid() : nullptr;
    if (grid && grid->isActive()) {
        // Added in long long and clamped, so a count of 2147483647 raised by 1 stays there instead
        // of overflowing. A count of 2 lets the next two grid actions of the same size keep the
        // mesh.
        const long long count = static_cast<long long>(grid->getReuseGrid()) + _times;
        grid->setReuseGrid(static_cast<int>(std::min<long long>(std::max<long long>(count, INT_MIN), INT_MAX)));
    }
}

ReuseGrid* ReuseGrid::clone() const
{
    return create(_times);
}

ReuseGrid* ReuseGrid::reverse() const
{
    return clone();
}

} // namespace veved2d

#include "engine/scene2d/grid/NodeGrid.h"

#include "engine/base/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/nodes/TreeWalks.h"
#include "engine/scene2d/grid/GridBase.h"

namespace veved2d {

NodeGrid* NodeGrid::create()
{
    auto* node = new NodeGrid();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

NodeGrid* NodeGrid::create(const Rect& rect)
{
    NodeGrid* node = create();
    if (node)
        node->setGridRect(rect);
    return node;
}

NodeGrid::NodeGrid()
{
    _gridBeginCommand.func = [this] { onGridBeginDraw(); };
    _gridEndCommand.func = [this] { onGridEndDraw(); };
}

NodeGrid::~NodeGrid()
{
}

void NodeGrid::setGrid(GridBase* grid)
{
    _nodeGrid = grid;
}

namespace nodegrid_detail {

bool s_reportedCycle = false;

} // namespace nodegrid_detail

// The target is a link that the grid visits: it refuses the grid itself and
// any node that leads back to it through children and links (see
// shared/design/ARCHITECTURE.md, "Handlers that change what called them"),
// and a target that leads back to the grid (the grid was put under it
// later) is not visited again from there.
void NodeGrid::setTarget(Node* target)
{
    if (node_links::refuses(this, target, "NodeGrid::setTarget"))
        return;
    // Stored before the old one goes: its last release may free this grid.
    _gridTarget = target;
}

void NodeGrid::onGridBeginDraw()
{
    if (_nodeGrid && _nodeGrid->isActive())
        _nodeGrid->beforeDraw();
}

void NodeGrid::onGridEndDraw()
{
    if (_nodeGrid && _nodeGrid->isActive())
        _nodeGrid->afterDraw(this);
}

void NodeGrid::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible || node_links::reachedAgain(this, nodegrid_detail::s_reportedCycle, "NodeGrid::visit"))
        return;

    const bool dirty = (parentFlags & 1u) || _transformUpdated;
    if (dirty)
        _modelViewTransform = computeModelViewTransform(parentTransform);
    _transformUpdated = false;
    const std::uint32_t flags = dirty ? 1u : 0u;

    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _director->pushMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    Director::Projection beforeProjection = Director::Projection::DEFAULT;
    const bool gridProjection = _nodeGrid && _nodeGrid->isActive();
    if (gridProjection) {
        beforeProjection = _director->getProjection();
        _nodeGrid->set2DProjection();
    }

    _gridBeginCommand.init(_globalZOrder);
    renderer->addCommand(&_gridBeginCommand);

    node_links::walkLink(this, _gridTarget.get(),
                         [&](Node* target) { target->visit(renderer, _modelViewTransform, flags); });

    visitChildrenAndDraw(renderer, flags);

    if (gridProjection)
        _director->setProjection(beforeProjection);

    _gridEndCommand.init(_globalZOrder);
    renderer->addCommand(&_gridEndCommand);

    renderer->popGroup();
    _director->popMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

} // namespace veved2d

#pragma once

#include "engine/base/Retained.h"
#include "engine/base/math/Geometry.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/commands/GroupCommand.h"
#include "engine/scene2d/nodes/Node.h"

namespace veved2d {

namespace binder {
template <class T>
struct Construct;
}

class GridBase;

// Draws its subtree, after an optional target node that is not its child,
// through its grid while the grid is active, all inside one render group.
class NodeGrid : public Node {
public:
    static NodeGrid* create();
    // Stores the rectangle for the grid actions.
    static NodeGrid* create(const Rect& rect);

    GridBase* getGrid() { return _nodeGrid.get(); }
    const GridBase* getGrid() const { return _nodeGrid.get(); }
    // Retained; the previous one is released.
    void setGrid(GridBase* grid);
    // Retained; visited before the children.
    void setTarget(Node* target);
    const Node* linkedNode() const override { return _gridTarget.get(); }
    const Rect& getGridRect() const { return _gridRect; }
    void setGridRect(const Rect& gridRect) { _gridRect = gridRect; }

    // Only the transform-dirty bit reaches the target and the children.
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;

protected:
    template <class>
    friend struct binder::Construct;
    NodeGrid();
    ~NodeGrid() override;

    // Both read the grid's active state when the renderer runs them.
    void onGridBeginDraw();
    void onGridEndDraw();

    Retained<Node> _gridTarget;
    Retained<GridBase> _nodeGrid;
    GroupCommand _groupCommand;
    CustomCommand _gridBeginCommand;
    CustomCommand _gridEndCommand;
    Rect _gridRect;
};

} // namespace veved2d

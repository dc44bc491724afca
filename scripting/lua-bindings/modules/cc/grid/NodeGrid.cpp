/*
 * Describes NodeGrid to the Lua binder. The rows pair each Lua name with a C++ function and the
 * kinds its arguments convert through, and the class table at the end ties them to the parent
 * cc.Node.
 */
#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/base/Log.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/scene2d/sprites/AtlasNode.h"
#include "engine/scene2d/sprites/AutoPolygon.h"
#include "engine/scene2d/drawing/ClippingNode.h"
#include "engine/scene2d/drawing/ClippingRectangleNode.h"
#include "engine/scene2d/drawing/MotionStreak.h"
#include "engine/scene2d/grid/NodeGrid.h"
#include "engine/scene2d/grid/GridBase.h"
#include "engine/scene3d/nodes/MotionStreak3D.h"

namespace veved2d {

namespace lua_cc_streaks {
using namespace binder;

using NG = NodeGrid;

// getGrid and create are overloaded in C++, so overload<> spells out the signature whose address
// is taken. create offers both forms under one Lua name, one with a rect and one without
// arguments.
const Row kNodeGridRows[] = {
    constructor<NG, New<>>(),
    method<NG, Member<&NG::setGridRect, RectT>>("setGridRect"),
    method<NG, Member<&NG::setTarget, Obj<Node>>>("setTarget"),
    method<NG, Member<&NG::setGrid, Obj<GridBase>>>("setGrid"),
    method<NG, Member<overload<GridBase*()>(&NG::getGrid)>>("getGrid"),
    method<NG, Member<&NG::getGridRect>>("getGridRect"),
    function<NG, Static<overload<NG*(const Rect&)>(&NG::create), RectT>, Static<overload<NG*()>(&NG::create)>>(
        "create"),
};

} // namespace lua_cc_streaks

const binder::ClassTable kCc_NodeGrid = binder::classTable<NodeGrid>("cc.Node", lua_cc_streaks::kNodeGridRows);

} // namespace veved2d

/*
 * Exposes ClippingRectangleNode to Lua, giving scripts its clipping region and the switch that
 * turns clipping on or off. The calls go directly to the engine, and this code keeps no state of
 * its own.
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

using CR = ClippingRectangleNode;

// create() calls the C++ form without arguments, and create(rect) the one that takes a region. The
// two share a C++ name, so overload<> must spell out each signature. The region and the enabled
// flag have separate setters; neither row touches the other value.
const Row kClippingRectangleNodeRows[] = {
    method<CR, Member<&CR::isClippingEnabled>>("isClippingEnabled"),
    method<CR, Member<&CR::setClippingEnabled, Bool>>("setClippingEnabled"),
    method<CR, Member<&CR::getClippingRegion>>("getClippingRegion"),
    method<CR, Member<&CR::setClippingRegion, RectT>>("setClippingRegion"),
    function<CR, Static<overload<CR*()>(&CR::create)>, Static<overload<CR*(const Rect&)>(&CR::create), RectT>>(
        "create"),
};

} // namespace lua_cc_streaks

const binder::ClassTable kCc_ClippingRectangleNode =
    binder::classTable<ClippingRectangleNode>("cc.Node", lua_cc_streaks::kClippingRectangleNodeRows);

} // namespace veved2d

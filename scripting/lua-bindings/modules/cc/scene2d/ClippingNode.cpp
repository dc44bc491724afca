/*
 * Exposes ClippingNode to Lua: its stencil, alpha threshold and inverted flag, and the ways to
 * make or initialize one. Arguments are converted and passed straight to the engine, with no
 * wrapper in between.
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

using CN = ClippingNode;

// init needs overload<> to name the form that takes a stencil node. create offers a form with a
// stencil and one without, so create() and create(stencil) both work. setStencil has no null test,
// so nil goes to the engine as a null node.
const Row kClippingNodeRows[] = {
    method<CN, Member<&CN::hasContent>>("hasContent"),
    method<CN, Member<&CN::setInverted, Bool>>("setInverted"),
    method<CN, Member<&CN::setStencil, Obj<Node>>>("setStencil"),
    method<CN, Member<&CN::getAlphaThreshold>>("getAlphaThreshold"),
    method<CN, Member<overload<bool(Node*)>(&CN::init), Obj<Node>>>("init"),
    method<CN, Member<&CN::getStencil>>("getStencil"),
    method<CN, Member<&CN::setAlphaThreshold, Float>>("setAlphaThreshold"),
    method<CN, Member<&CN::isInverted>>("isInverted"),
    function<CN, Static<overload<CN*(Node*)>(&CN::create), Obj<Node>>, Static<overload<CN*()>(&CN::create)>>(
        "create"),
};

} // namespace lua_cc_streaks

const binder::ClassTable kCc_ClippingNode =
    binder::classTable<ClippingNode>("cc.Node", lua_cc_streaks::kClippingNodeRows);

} // namespace veved2d

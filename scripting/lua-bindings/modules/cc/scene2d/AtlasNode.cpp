/*
 * Exposes AtlasNode to Lua, with rows that convert the arguments and call the engine member
 * directly. The exception is setTextureAtlas, which is routed to a function that logs and leaves
 * the node alone. The namespace is shared with the AutoPolygon and clipping node bindings, so a
 * new non-static function here needs a name and signature not used in those.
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

// No cc.TextureAtlas class reaches Lua: only nil converts, and it is refused.
void refuseTextureAtlas(AtlasNode*, TextureAtlas*)
{
    // Neither parameter is used, hence no names: the node keeps the atlas it had.
    log("AtlasNode: setTextureAtlas is refused: there is no cc.TextureAtlas class");
}

using AN = AtlasNode;

// create and initWithTileFile take the same string and three integers, but create is static while
// the init form works on an existing node. initWithTexture has a texture in place of the string.
const Row kAtlasNodeRows[] = {
    constructor<AN, New<>>(),
    method<AN, Member<&AN::updateAtlasValues>>("updateAtlasValues"),
    method<AN, Member<&AN::initWithTileFile, Str, Int, Int, Int>>("initWithTileFile"),
    method<AN, Member<&AN::getTexture>>("getTexture"),
    method<AN, Func<&refuseTextureAtlas, Obj<TextureAtlas>>>("setTextureAtlas"),
    method<AN, Member<&AN::setBlendFunc, BlendFuncT>>("setBlendFunc"),
    method<AN, Member<&AN::getTextureAtlas>>("getTextureAtlas"),
    method<AN, Member<&AN::getBlendFunc>>("getBlendFunc"),
    method<AN, Member<&AN::getQuadsToDraw>>("getQuadsToDraw"),
    method<AN, Member<&AN::setTexture, Obj<Texture2D>>>("setTexture"),
    method<AN, Member<&AN::initWithTexture, Obj<Texture2D>, Int, Int, Int>>("initWithTexture"),
    method<AN, Member<&AN::setQuadsToDraw, SSize>>("setQuadsToDraw"),
    function<AN, Static<&AN::create, Str, Int, Int, Int>>("create"),
};

} // namespace lua_cc_streaks

const binder::ClassTable kCc_AtlasNode = binder::classTable<AtlasNode>("cc.Node", lua_cc_streaks::kAtlasNodeRows);

} // namespace veved2d

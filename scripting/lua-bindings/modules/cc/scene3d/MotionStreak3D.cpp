/*
 * Binds MotionStreak3D to Lua, so that scripts can create a streak and adjust its texture, blend
 * function, stroke and sweep axis. The calls pass straight from the rows to the engine, with
 * converters turning Lua values into colors, vectors and objects on the way. The class table at
 * the end sets the rows under cc.Node.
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

using M3 = MotionStreak3D;

// Both entries of initWithFade and of create take five arguments: three floats, a color and then
// either a Texture2D or a string. The count cannot tell them apart, so the type of the fifth
// argument has to. The casts spell out const Color3B& and const std::string& because they must
// match the C++ signatures exactly, or no overload is found.
const Row kMotionStreak3DRows[] = {
    constructor<M3, New<>>(),
    method<M3, Member<&M3::reset>>("reset"),
    method<M3, Member<&M3::setTexture, Obj<Texture2D>>>("setTexture"),
    method<M3, Member<&M3::getTexture>>("getTexture"),
    method<M3, Member<&M3::tintWithColor, Color3BT>>("tintWithColor"),
    method<M3, Member<&M3::getSweepAxis>>("getSweepAxis"),
    method<M3, Member<&M3::setBlendFunc, BlendFuncT>>("setBlendFunc"),
    method<M3, Member<&M3::setStartingPositionInitialized, Bool>>("setStartingPositionInitialized"),
    method<M3, Member<&M3::getBlendFunc>>("getBlendFunc"),
    method<M3, Member<&M3::isStartingPositionInitialized>>("isStartingPositionInitialized"),
    method<M3, Member<&M3::getStroke>>("getStroke"),
    method<M3,
           Member<overload<bool(float, float, float, const Color3B&, Texture2D*)>(&M3::initWithFade), Float, Float,
                  Float, Color3BT, Obj<Texture2D>>,
           Member<overload<bool(float, float, float, const Color3B&, const std::string&)>(&M3::initWithFade), Float,
                  Float, Float, Color3BT, Str>>("initWithFade"),
    method<M3, Member<&M3::setSweepAxis, Vec3T>>("setSweepAxis"),
    method<M3, Member<&M3::setStroke, Float>>("setStroke"),
    function<M3,
             Static<overload<M3*(float, float, float, const Color3B&, Texture2D*)>(&M3::create), Float, Float, Float,
                    Color3BT, Obj<Texture2D>>,
             Static<overload<M3*(float, float, float, const Color3B&, const std::string&)>(&M3::create), Float,
                    Float, Float, Color3BT, Str>>("create"),
};

} // namespace lua_cc_streaks

// With cc.Node as its base, a streak is placed and moved through the node's own members; the rows
// above include none that sets a position.
const binder::ClassTable kCc_MotionStreak3D =
    binder::classTable<MotionStreak3D>("cc.Node", lua_cc_streaks::kMotionStreak3DRows);

} // namespace veved2d

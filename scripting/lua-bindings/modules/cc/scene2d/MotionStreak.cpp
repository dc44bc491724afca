/*
 * Binds the fading streak node to Lua. The rows map each Lua name to a MotionStreak member, and
 * the class table places them under cc.Node. Creation and initialisation each have two C++
 * overloads behind one Lua name, told apart by the last argument.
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

// The texture form is tried first: nil converts to it.
using MS = MotionStreak;

// Both forms of initWithFade and create take five arguments: three floats, a colour, and then a
// texture or a string. The fifth argument alone decides: with a texture object the first form
// fits, while a string fails there and goes on to the second. The overload casts are needed
// because the bare member name is ambiguous in C++. Swapping the two forms would change which one
// gets first claim on nil.
const Row kMotionStreakRows[] = {
    constructor<MS, New<>>(),
    method<MS, Member<&MS::reset>>("reset"),
    method<MS, Member<&MS::setTexture, Obj<Texture2D>>>("setTexture"),
    method<MS, Member<&MS::getTexture>>("getTexture"),
    method<MS, Member<&MS::tintWithColor, Color3BT>>("tintWithColor"),
    method<MS, Member<&MS::setBlendFunc, BlendFuncT>>("setBlendFunc"),
    method<MS, Member<&MS::setStartingPositionInitialized, Bool>>("setStartingPositionInitialized"),
    method<MS, Member<&MS::getBlendFunc>>("getBlendFunc"),
    method<MS, Member<&MS::isStartingPositionInitialized>>("isStartingPositionInitialized"),
    method<MS, Member<&MS::isFastMode>>("isFastMode"),
    method<MS, Member<&MS::getStroke>>("getStroke"),
    method<MS,
           Member<overload<bool(float, float, float, const Color3B&, Texture2D*)>(&MS::initWithFade), Float, Float,
                  Float, Color3BT, Obj<Texture2D>>,
           Member<overload<bool(float, float, float, const Color3B&, const std::string&)>(&MS::initWithFade), Float,
                  Float, Float, Color3BT, Str>>("initWithFade"),
    method<MS, Member<&MS::setFastMode, Bool>>("setFastMode"),
    method<MS, Member<&MS::setStroke, Float>>("setStroke"),
    function<MS,
             Static<overload<MS*(float, float, float, const Color3B&, Texture2D*)>(&MS::create), Float, Float, Float,
                    Color3BT, Obj<Texture2D>>,
             Static<overload<MS*(float, float, float, const Color3B&, const std::string&)>(&MS::create), Float,
                    Float, Float, Color3BT, Str>>("create"),
};

} // namespace lua_cc_streaks

// Position, visibility and the other node functions come from the cc.Node parent, so the rows hold
// only streak functions.
const binder::ClassTable kCc_MotionStreak =
    binder::classTable<MotionStreak>("cc.Node", lua_cc_streaks::kMotionStreakRows);

} // namespace veved2d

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
    log("AtlasNode: setTextureAtlas is refused: there is no cc.TextureAtlas class");
}

using AN = AtlasNode;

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

const Row kAutoPolygonRows[] = {
    constructor<AutoPolygon, New<Str>>(),
};

using CN = ClippingNode;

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

using CR = ClippingRectangleNode;

const Row kClippingRectangleNodeRows[] = {
    method<CR, Member<&CR::isClippingEnabled>>("isClippingEnabled"),
    method<CR, Member<&CR::setClippingEnabled, Bool>>("setClippingEnabled"),
    method<CR, Member<&CR::getClippingRegion>>("getClippingRegion"),
    method<CR, Member<&CR::setClippingRegion, RectT>>("setClippingRegion"),
    function<CR, Static<overload<CR*()>(&CR::create)>, Static<overload<CR*(const Rect&)>(&CR::create), RectT>>(
        "create"),
};

using NG = NodeGrid;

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

// The texture form is tried first: nil converts to it.
using MS = MotionStreak;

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

using M3 = MotionStreak3D;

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

const binder::ClassTable kCc_AtlasNode = binder::classTable<AtlasNode>("cc.Node", lua_cc_streaks::kAtlasNodeRows);
const binder::ClassTable kCc_AutoPolygon = binder::classTable<AutoPolygon>("", lua_cc_streaks::kAutoPolygonRows);
const binder::ClassTable kCc_ClippingNode =
    binder::classTable<ClippingNode>("cc.Node", lua_cc_streaks::kClippingNodeRows);
const binder::ClassTable kCc_ClippingRectangleNode =
    binder::classTable<ClippingRectangleNode>("cc.Node", lua_cc_streaks::kClippingRectangleNodeRows);
const binder::ClassTable kCc_NodeGrid = binder::classTable<NodeGrid>("cc.Node", lua_cc_streaks::kNodeGridRows);
const binder::ClassTable kCc_MotionStreak =
    binder::classTable<MotionStreak>("cc.Node", lua_cc_streaks::kMotionStreakRows);
const binder::ClassTable kCc_MotionStreak3D =
    binder::classTable<MotionStreak3D>("cc.Node", lua_cc_streaks::kMotionStreak3DRows);

} // namespace veved2d

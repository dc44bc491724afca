#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/grid/GridActions.h"
#include "engine/scene2d/grid/GridBase.h"
#include "engine/scene2d/grid/TileGridEffects.h"
#include "engine/scene2d/grid/VertexGridEffects.h"
#include "engine/scene2d/actions/Action.h"
#include "engine/scene2d/actions/CameraActions.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/actions/InstantActions.h"
#include "engine/scene2d/actions/IntervalActions.h"
#include "engine/scene2d/actions/ProgressActions.h"

namespace veved2d {

namespace lua_cc_grid_actions {

using namespace binder;
using Tex = Obj<Texture2D>;

using GA = GridAction;
const Row kGridActionRows[] = {
    method<GA, Member<&GA::getGrid>>("getGrid"),
    method<GA, Member<&GA::initWithDuration, Float, SizeT>>("initWithDuration"),
};

const Row kGrid3DActionRows[] = {
    method<Grid3DAction, Member<&Grid3DAction::getGridRect>>("getGridRect"),
};

const Row kFlipX3DRows[] = {
    constructor<FlipX3D, New<>>(),
    method<FlipX3D, Member<&FlipX3D::initWithSize, SizeT, Float>>("initWithSize"),
    method<FlipX3D, Member<&FlipX3D::initWithDuration, Float>>("initWithDuration"),
    function<FlipX3D, Static<&FlipX3D::create, Float>>("create"),
};

const Row kFlipY3DRows[] = {
    constructor<FlipY3D, New<>>(),
    function<FlipY3D, Static<&FlipY3D::create, Float>>("create"),
};

const Row kLens3DRows[] = {
    constructor<Lens3D, New<>>(),
    method<Lens3D, Member<&Lens3D::setConcave, Bool>>("setConcave"),
    method<Lens3D, Member<&Lens3D::initWithDuration, Float, SizeT, Vec2T, Float>>("initWithDuration"),
    method<Lens3D, Member<&Lens3D::setLensEffect, Float>>("setLensEffect"),
    method<Lens3D, Member<&Lens3D::getLensEffect>>("getLensEffect"),
    method<Lens3D, Member<&Lens3D::setPosition, Vec2T>>("setPosition"),
    method<Lens3D, Member<&Lens3D::getPosition>>("getPosition"),
    function<Lens3D, Static<&Lens3D::create, Float, SizeT, Vec2T, Float>>("create"),
};

// Liquid and JumpTiles3D: their own amplitude rate, shadowing the base rows.
template <class T>
const Row kAmplitudeRows[7] = {
    constructor<T, New<>>(),
    method<T, Member<&T::setAmplitudeRate, Float>>("setAmplitudeRate"),
    method<T, Member<&T::initWithDuration, Float, SizeT, UInt, Float>>("initWithDuration"),
    method<T, Member<&T::getAmplitude>>("getAmplitude"),
    method<T, Member<&T::getAmplitudeRate>>("getAmplitudeRate"),
    method<T, Member<&T::setAmplitude, Float>>("setAmplitude"),
    function<T, Static<&T::create, Float, SizeT, UInt, Float>>("create"),
};

using FT = FadeOutTRTiles;
const Row kFadeOutTRTilesRows[] = {
    constructor<FT, New<>>(),
    method<FT, Member<&FT::turnOnTile, Vec2T>>("turnOnTile"),
    method<FT, Member<&FT::turnOffTile, Vec2T>>("turnOffTile"),
    method<FT, Member<&FT::transformTile, Vec2T, Float>>("transformTile"),
    method<FT, Member<&FT::testFunc, SizeT, Float>>("testFunc"),
    function<FT, Static<&FT::create, Float, SizeT>>("create"),
};

template <class T>
const Row kFadeOutRows[2] = {
    constructor<T, New<>>(),
    function<T, Static<&T::create, Float, SizeT>>("create"),
};

using GB = GridBase;
const Row kGridBaseRows[] = {
    method<GB, Member<&GB::setGridSize, SizeT>>("setGridSize"),
    method<GB, Member<&GB::setGridRect, RectT>>("setGridRect"),
    method<GB, Member<&GB::afterBlit>>("afterBlit"),
    method<GB, Member<&GB::getGridRect>>("getGridRect"),
    method<GB, Member<&GB::afterDraw, Obj<Node>>>("afterDraw"),
    method<GB, Member<&GB::beforeDraw>>("beforeDraw"),
    method<GB, Member<&GB::calculateVertexPoints>>("calculateVertexPoints"),
    method<GB, Member<&GB::isTextureFlipped>>("isTextureFlipped"),
    method<GB, Member<&GB::getGridSize>>("getGridSize"),
    method<GB, Member<&GB::getStep>>("getStep"),
    method<GB, Member<&GB::set2DProjection>>("set2DProjection"),
    method<GB, Member<&GB::setStep, Vec2T>>("setStep"),
    method<GB, Member<&GB::setTextureFlipped, Bool>>("setTextureFlipped"),
    method<GB, Member<&GB::blit>>("blit"),
    method<GB, Member<&GB::setActive, Bool>>("setActive"),
    method<GB, Member<&GB::getReuseGrid>>("getReuseGrid"),
    method<GB,
           Member<overload<bool(const Size&, const Rect&)>(&GB::initWithSize), SizeT, RectT>,
           Member<overload<bool(const Size&)>(&GB::initWithSize), SizeT>,
           Member<overload<bool(const Size&, Texture2D*, bool)>(&GB::initWithSize), SizeT, Tex, Bool>,
           Member<overload<bool(const Size&, Texture2D*, bool, const Rect&)>(&GB::initWithSize), SizeT, Tex, Bool,
                  RectT>>("initWithSize"),
    method<GB, Member<&GB::beforeBlit>>("beforeBlit"),
    method<GB, Member<&GB::setReuseGrid, Int>>("setReuseGrid"),
    method<GB, Member<&GB::isActive>>("isActive"),
    method<GB, Member<&GB::reuse>>("reuse"),
    function<GB, Static<overload<GB*(const Size&)>(&GB::create), SizeT>,
             Static<overload<GB*(const Size&, Texture2D*, bool)>(&GB::create), SizeT, Tex, Bool>>("create"),
};

using G3 = Grid3D;
const Row kGrid3DRows[] = {
    constructor<G3, New<>>(),
    method<G3, Member<&G3::getNeedDepthTestForBlit>>("getNeedDepthTestForBlit"),
    method<G3, Member<&G3::setNeedDepthTestForBlit, Bool>>("setNeedDepthTestForBlit"),
    function<G3, Static<overload<G3*(const Size&, const Rect&)>(&G3::create), SizeT, RectT>,
             Static<overload<G3*(const Size&)>(&G3::create), SizeT>,
             Static<overload<G3*(const Size&, Texture2D*, bool)>(&G3::create), SizeT, Tex, Bool>,
             Static<overload<G3*(const Size&, Texture2D*, bool, const Rect&)>(&G3::create), SizeT, Tex, Bool,
                    RectT>>("create"),
};

} // namespace lua_cc_grid_actions

const binder::ClassTable kCc_GridAction = binder::classTable<GridAction>("cc.ActionInterval", lua_cc_grid_actions::kGridActionRows);
const binder::ClassTable kCc_Grid3DAction = binder::classTable<Grid3DAction>("cc.GridAction", lua_cc_grid_actions::kGrid3DActionRows);
const binder::ClassTable kCc_FlipX3D = binder::classTable<FlipX3D>("cc.Grid3DAction", lua_cc_grid_actions::kFlipX3DRows);
const binder::ClassTable kCc_FlipY3D = binder::classTable<FlipY3D>("cc.FlipX3D", lua_cc_grid_actions::kFlipY3DRows);
const binder::ClassTable kCc_Lens3D = binder::classTable<Lens3D>("cc.Grid3DAction", lua_cc_grid_actions::kLens3DRows);
const binder::ClassTable kCc_Liquid = binder::classTable<Liquid>("cc.Grid3DAction", lua_cc_grid_actions::kAmplitudeRows<Liquid>);
const binder::ClassTable kCc_JumpTiles3D =
    binder::classTable<JumpTiles3D>("cc.TiledGrid3DAction", lua_cc_grid_actions::kAmplitudeRows<JumpTiles3D>);
const binder::ClassTable kCc_FadeOutTRTiles =
    binder::classTable<FadeOutTRTiles>("cc.TiledGrid3DAction", lua_cc_grid_actions::kFadeOutTRTilesRows);
const binder::ClassTable kCc_FadeOutBLTiles =
    binder::classTable<FadeOutBLTiles>("cc.FadeOutTRTiles", lua_cc_grid_actions::kFadeOutRows<FadeOutBLTiles>);
const binder::ClassTable kCc_FadeOutUpTiles =
    binder::classTable<FadeOutUpTiles>("cc.FadeOutTRTiles", lua_cc_grid_actions::kFadeOutRows<FadeOutUpTiles>);
const binder::ClassTable kCc_FadeOutDownTiles =
    binder::classTable<FadeOutDownTiles>("cc.FadeOutUpTiles", lua_cc_grid_actions::kFadeOutRows<FadeOutDownTiles>);
const binder::ClassTable kCc_GridBase = binder::classTable<GridBase>("cc.Ref", lua_cc_grid_actions::kGridBaseRows);
const binder::ClassTable kCc_Grid3D = binder::classTable<Grid3D>("cc.GridBase", lua_cc_grid_actions::kGrid3DRows);

namespace lua_cc_actions {
using namespace binder;

const Row kReuseGridRows[] = {
    constructor<ReuseGrid, New<>>(),
    function<ReuseGrid, Static<&ReuseGrid::create, Int>>("create"),
    method<ReuseGrid, Member<&ReuseGrid::initWithTimes, Int>>("initWithTimes"),
};

const Row kStopGridRows[] = {
    constructor<StopGrid, New<>>(),
    function<StopGrid, Static<&StopGrid::create>>("create"),
};

} // namespace lua_cc_actions

namespace lua_cc_ac = lua_cc_actions;

const binder::ClassTable kCc_ReuseGrid = binder::classTable<ReuseGrid>("cc.ActionInstant", lua_cc_ac::kReuseGridRows);
const binder::ClassTable kCc_StopGrid =
    binder::classTable<StopGrid>("cc.ActionInstant", lua_cc_ac::kStopGridRows);

} // namespace veved2d

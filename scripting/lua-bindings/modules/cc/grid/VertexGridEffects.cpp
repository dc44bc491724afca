/*
 * Binds the vertex-based grid actions for Lua. Actions with a signature of their own have their
 * rows written out here, while Liquid, Waves3D and Shaky3D instantiate the shared row templates.
 * The class tables at the end join each row array to its C++ type and to the Lua name of its
 * parent, which is cc.Grid3DAction except for FlipY3D.
 */
#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "scripting/lua-bindings/modules/cc/grid/GridEffectRows.h"

#include "engine/scene2d/grid/GridActions.h"
#include "engine/scene2d/grid/GridBase.h"
#include "engine/scene2d/grid/VertexGridEffects.h"

namespace veved2d {

namespace lua_cc_grid_actions {

using namespace binder;

// initWithSize takes the size before the float, the reverse of the other rows here that take both,
// so the kinds cannot be copied from a neighbour.
const Row kFlipX3DRows[] = {
    constructor<FlipX3D, New<>>(),
    method<FlipX3D, Member<&FlipX3D::initWithSize, SizeT, Float>>("initWithSize"),
    method<FlipX3D, Member<&FlipX3D::initWithDuration, Float>>("initWithDuration"),
    function<FlipX3D, Static<&FlipX3D::create, Float>>("create"),
};

// Only what must be bound to FlipY3D itself is listed; its table names cc.FlipX3D as the parent,
// where the init rows are.
const Row kFlipY3DRows[] = {
    constructor<FlipY3D, New<>>(),
    function<FlipY3D, Static<&FlipY3D::create, Float>>("create"),
};

// create and initWithDuration share the argument order (Float, SizeT, Vec2T, Float).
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

} // namespace lua_cc_grid_actions

namespace lua_cc_grid_effects {

// There is no constructor row, so create is the one way to make the action that these rows offer.
const Row kPageTurn3DRows[] = {
    function<PageTurn3D, Static<&PageTurn3D::create, Float, SizeT>>("create"),
};

using RippleArgs = Member<&Ripple3D::initWithDuration, Float, SizeT, Vec2T, Float, UInt, Float>;

// amplitudeRow maps 0 to getAmplitude, 1 to getAmplitudeRate, 2 to setAmplitude and 3, through its
// default case, to setAmplitudeRate. All four indices are needed for the full set.
const Row kRipple3DRows[] = {
    constructor<Ripple3D, New<>>(),
    function<Ripple3D, Static<&Ripple3D::create, Float, SizeT, Vec2T, Float, UInt, Float>>("create"),
    method<Ripple3D, RippleArgs>("initWithDuration"),
    method<Ripple3D, Member<&Ripple3D::getPosition>>("getPosition"),
    method<Ripple3D, Member<&Ripple3D::setPosition, Vec2T>>("setPosition"),
    amplitudeRow<Ripple3D>(0),
    amplitudeRow<Ripple3D>(1),
    amplitudeRow<Ripple3D>(2),
    amplitudeRow<Ripple3D>(3),
};

// The arguments are those of Ripple3D without the Float between the Vec2T and the UInt: five kinds
// instead of six.
const Row kTwirlRows[] = {
    constructor<Twirl, New<>>(),
    function<Twirl, Static<&Twirl::create, Float, SizeT, Vec2T, UInt, Float>>("create"),
    method<Twirl, Member<&Twirl::initWithDuration, Float, SizeT, Vec2T, UInt, Float>>("initWithDuration"),
    method<Twirl, Member<&Twirl::getPosition>>("getPosition"),
    method<Twirl, Member<&Twirl::setPosition, Vec2T>>("setPosition"),
    amplitudeRow<Twirl>(0),
    amplitudeRow<Twirl>(1),
    amplitudeRow<Twirl>(2),
    amplitudeRow<Twirl>(3),
};

// The two trailing Bools keep Waves from using the wavesRows template that serves Waves3D.
const Row kWavesRows[] = {
    constructor<Waves, New<>>(),
    function<Waves, Static<&Waves::create, Float, SizeT, UInt, Float, Bool, Bool>>("create"),
    method<Waves, Member<&Waves::initWithDuration, Float, SizeT, UInt, Float, Bool, Bool>>("initWithDuration"),
    amplitudeRow<Waves>(0),
    amplitudeRow<Waves>(1),
    amplitudeRow<Waves>(2),
    amplitudeRow<Waves>(3),
};

} // namespace lua_cc_grid_effects

namespace lua_cc_ge = lua_cc_grid_effects;

const binder::ClassTable kCc_FlipX3D = binder::classTable<FlipX3D>("cc.Grid3DAction", lua_cc_grid_actions::kFlipX3DRows);
const binder::ClassTable kCc_FlipY3D = binder::classTable<FlipY3D>("cc.FlipX3D", lua_cc_grid_actions::kFlipY3DRows);
const binder::ClassTable kCc_Lens3D = binder::classTable<Lens3D>("cc.Grid3DAction", lua_cc_grid_actions::kLens3DRows);
// Liquid shares its rows with JumpTiles3D, so an edit to that template changes both classes.
const binder::ClassTable kCc_Liquid = binder::classTable<Liquid>("cc.Grid3DAction", lua_cc_ge::kAmplitudeRows<Liquid>);
const binder::ClassTable kCc_PageTurn3D = binder::classTable<PageTurn3D>("cc.Grid3DAction", lua_cc_ge::kPageTurn3DRows);
const binder::ClassTable kCc_Ripple3D = binder::classTable<Ripple3D>("cc.Grid3DAction", lua_cc_ge::kRipple3DRows);
const binder::ClassTable kCc_Twirl = binder::classTable<Twirl>("cc.Grid3DAction", lua_cc_ge::kTwirlRows);
const binder::ClassTable kCc_Waves3D = binder::classTable<Waves3D>("cc.Grid3DAction", lua_cc_ge::wavesRows<Waves3D>);
const binder::ClassTable kCc_Waves = binder::classTable<Waves>("cc.Grid3DAction", lua_cc_ge::kWavesRows);
const binder::ClassTable kCc_Shaky3D = binder::classTable<Shaky3D>("cc.Grid3DAction", lua_cc_ge::shakyRows<Shaky3D>);

} // namespace veved2d

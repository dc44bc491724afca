/*
 * Describes the four spline actions to the Lua binder. The class tables form a small tree:
 * CardinalSplineTo hangs under cc.ActionInterval, CardinalSplineBy and CatmullRomTo under
 * cc.CardinalSplineTo, and CatmullRomBy under cc.CardinalSplineBy. Each row array therefore lists
 * just what its own class adds or replaces.
 */
#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/scene2d/actions/Animate.h"
#include "engine/scene2d/actions/Animation.h"
#include "engine/scene2d/actions/InstantActions.h"
#include "engine/scene2d/actions/IntervalActions.h"
#include "engine/scene2d/actions/SplineActions.h"

namespace veved2d {

namespace lua_cc_interval_actions {
using namespace binder;

using CST = CardinalSplineTo;

// The PointArray argument is an engine object, not a plain Lua table of points.
const Row kCardinalSplineToRows[] = {
    constructor<CST, New<>>(),
    method<CST, Member<&CST::getPoints>>("getPoints"),
    method<CST, Member<&CST::updatePosition, Vec2T>>("updatePosition"),
    method<CST, Member<&CST::initWithDuration, Float, Obj<PointArray>, Float>>("initWithDuration"),
};

const Row kCardinalSplineByRows[] = {
    constructor<CardinalSplineBy, New<>>(),
};

// Neither Catmull-Rom array has a constructor row. Their initWithDuration takes no second float,
// unlike the row in CardinalSplineTo, so each class needs its own row.
const Row kCatmullRomByRows[] = {
    method<CatmullRomBy, Member<&CatmullRomBy::initWithDuration, Float, Obj<PointArray>>>("initWithDuration"),
};

const Row kCatmullRomToRows[] = {
    method<CatmullRomTo, Member<&CatmullRomTo::initWithDuration, Float, Obj<PointArray>>>("initWithDuration"),
};

} // namespace lua_cc_interval_actions

namespace lua_cc_ia = lua_cc_interval_actions;

const binder::ClassTable kCc_CardinalSplineTo =
    binder::classTable<CardinalSplineTo>("cc.ActionInterval", lua_cc_ia::kCardinalSplineToRows);
const binder::ClassTable kCc_CardinalSplineBy =
    binder::classTable<CardinalSplineBy>("cc.CardinalSplineTo", lua_cc_ia::kCardinalSplineByRows);
const binder::ClassTable kCc_CatmullRomTo =
    binder::classTable<CatmullRomTo>("cc.CardinalSplineTo", lua_cc_ia::kCatmullRomToRows);
const binder::ClassTable kCc_CatmullRomBy =
    binder::classTable<CatmullRomBy>("cc.CardinalSplineBy", lua_cc_ia::kCatmullRomByRows);

} // namespace veved2d

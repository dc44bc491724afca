/*
 * Describes to the Lua binder the actions that run over a duration: moving, jumping, rotating,
 * scaling, skewing, tinting, fading, blinking, Bezier paths and a float callback. Where the engine
 * has several overloads, one row lists them as candidates, told apart by argument count or by the
 * kind of value. Small helpers fill in arguments for short forms that have no engine overload for
 * init. The parent names link related classes, so that ScaleBy for instance stands under
 * cc.ScaleTo and finds its init there.
 */
#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/scene2d/actions/Animate.h"
#include "engine/scene2d/actions/Animation.h"
#include "engine/scene2d/actions/InstantActions.h"
#include "engine/scene2d/actions/IntervalActions.h"
#include "engine/scene2d/actions/SplineActions.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/actions/Action.h"
#include "engine/scene2d/actions/CameraActions.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/grid/GridActions.h"
#include "engine/scene2d/actions/ProgressActions.h"
#include "engine/scene2d/actions/ActionManager.h"
#include "engine/scene2d/actions/ActionTween.h"

namespace veved2d {

namespace lua_cc_interval_actions {
using namespace binder;

// The configuration has no Lua form: these rows refuse every call.
using BezierArg = NoLuaForm<const BezierConfig&>;

// The constructor row works, but the object cannot be set up from Lua through initWithDuration.
// Scripts use the create in ActionMenuManual.cpp, which builds the config from a list of points.
const Row kBezierByRows[] = {
    constructor<BezierBy, New<>>(),
    method<BezierBy, Member<&BezierBy::initWithDuration, Float, BezierArg>>("initWithDuration"),
};

// Same limits as BezierBy, with create likewise supplied by hand.
const Row kBezierToRows[] = {
    constructor<BezierTo, New<>>(),
    method<BezierTo, Member<&BezierTo::initWithDuration, Float, BezierArg>>("initWithDuration"),
};

const Row kBlinkRows[] = {
    constructor<Blink, New<>>(),
    method<Blink, Member<&Blink::initWithDuration, Float, Int>>("initWithDuration"),
    function<Blink, Static<&Blink::create, Float, Int>>("create"),
};

// setReverseAction takes a FadeTo, the parent class of both fades, so a FadeIn or a FadeOut fits
// as well. The initWithDuration row stands on FadeTo and is not repeated here.
const Row kFadeInRows[] = {
    constructor<FadeIn, New<>>(),
    method<FadeIn, Member<&FadeIn::setReverseAction, Obj<FadeTo>>>("setReverseAction"),
    function<FadeIn, Static<&FadeIn::create, Float>>("create"),
};

const Row kFadeOutRows[] = {
    constructor<FadeOut, New<>>(),
    method<FadeOut, Member<&FadeOut::setReverseAction, Obj<FadeTo>>>("setReverseAction"),
    function<FadeOut, Static<&FadeOut::create, Float>>("create"),
};

// The second argument is read as UByte, whose range is 0 to 255.
const Row kFadeToRows[] = {
    constructor<FadeTo, New<>>(),
    method<FadeTo, Member<&FadeTo::initWithDuration, Float, UByte>>("initWithDuration"),
    function<FadeTo, Static<&FadeTo::create, Float, UByte>>("create"),
};

// The vector stands between two floats, followed by an integer; JumpTo takes the same order, so a
// change to this signature concerns both lists.
const Row kJumpByRows[] = {
    constructor<JumpBy, New<>>(),
    method<JumpBy, Member<&JumpBy::initWithDuration, Float, Vec2T, Float, Int>>("initWithDuration"),
    function<JumpBy, Static<&JumpBy::create, Float, Vec2T, Float, Int>>("create"),
};

const Row kJumpToRows[] = {
    constructor<JumpTo, New<>>(),
    method<JumpTo, Member<&JumpTo::initWithDuration, Float, Vec2T, Float, Int>>("initWithDuration"),
    function<JumpTo, Static<&JumpTo::create, Float, Vec2T, Float, Int>>("create"),
};

// Every table reads as a Vec3 (a missing z is 0), so the Vec2 form is
// reached only when the Vec3 reading fails.
template <class M>
constexpr Row moveRows[] = {
    constructor<M, New<>>(),
    method<M, Member<overload<bool(float, const Vec3&)>(&M::initWithDuration), Float, Vec3T>,
           Member<overload<bool(float, const Vec2&)>(&M::initWithDuration), Float, Vec2T>>("initWithDuration"),
    function<M, Static<overload<M*(float, const Vec3&)>(&M::create), Float, Vec3T>,
             Static<overload<M*(float, const Vec2&)>(&M::create), Float, Vec2T>>("create"),
};

} // namespace lua_cc_interval_actions

namespace lua_cc_ia = lua_cc_interval_actions;

const binder::ClassTable kCc_BezierBy = binder::classTable<BezierBy>("cc.ActionInterval", lua_cc_ia::kBezierByRows);
// The parent is cc.BezierBy and not cc.ActionInterval; the To class builds on the By class here,
// as with Jump and Move below. Fade, Scale and Skew go the other way or have no such pair.
const binder::ClassTable kCc_BezierTo = binder::classTable<BezierTo>("cc.BezierBy", lua_cc_ia::kBezierToRows);
const binder::ClassTable kCc_Blink = binder::classTable<Blink>("cc.ActionInterval", lua_cc_ia::kBlinkRows);
const binder::ClassTable kCc_FadeTo = binder::classTable<FadeTo>("cc.ActionInterval", lua_cc_ia::kFadeToRows);
const binder::ClassTable kCc_FadeIn = binder::classTable<FadeIn>("cc.FadeTo", lua_cc_ia::kFadeInRows);
const binder::ClassTable kCc_FadeOut = binder::classTable<FadeOut>("cc.FadeTo", lua_cc_ia::kFadeOutRows);
const binder::ClassTable kCc_JumpBy = binder::classTable<JumpBy>("cc.ActionInterval", lua_cc_ia::kJumpByRows);
const binder::ClassTable kCc_JumpTo = binder::classTable<JumpTo>("cc.JumpBy", lua_cc_ia::kJumpToRows);
// moveRows names each overload by a cast on M, so MoveBy and MoveTo must both offer the Vec2 and
// Vec3 forms of create and initWithDuration.
const binder::ClassTable kCc_MoveBy = binder::classTable<MoveBy>("cc.ActionInterval", lua_cc_ia::moveRows<MoveBy>);
const binder::ClassTable kCc_MoveTo = binder::classTable<MoveTo>("cc.MoveBy", lua_cc_ia::moveRows<MoveTo>);

namespace lua_cc_actions {
using namespace binder;

// One angle for both axes, as the engine's one-angle create.
bool rotateByInitOneAngle(RotateBy* a, float duration, float angle)
{
    // The one angle is passed twice: (2, 90) becomes (2, 90, 90).
    return a->initWithDuration(duration, angle, angle);
}

// Two of the forms take two arguments, so the count does not settle the choice: create(1, 90) fits
// the number form and create(1, {x = 0, y = 90, z = 0}) the vector form. Three numbers give one
// angle for each of two axes. RotateBy and RotateTo both use this row.
template <class T>
constexpr auto rotateCreate = function<T, Static<overload<T*(float, float, float)>(&T::create), Float, Float, Float>,
                                       Static<overload<T*(float, float)>(&T::create), Float, Float>,
                                       Static<overload<T*(float, const Vec3&)>(&T::create), Float, Vec3T>>("create")
                                  .expecting(2);

// The one-angle init goes through the helper as a Func, while the other two forms are engine
// overloads picked by a cast.
const Row kRotateByRows[] = {
    constructor<RotateBy, New<>>(),
    rotateCreate<RotateBy>,
    method<RotateBy, Member<overload<bool(float, float, float)>(&RotateBy::initWithDuration), Float, Float, Float>,
           Func<&rotateByInitOneAngle, Float, Float>,
           Member<overload<bool(float, const Vec3&)>(&RotateBy::initWithDuration), Float, Vec3T>>("initWithDuration")
        .expecting(2),
};

// Unlike RotateBy, init has no one-angle form here: with two arguments the second has to read as a
// vector. create does accept a single angle.
const Row kRotateToRows[] = {
    constructor<RotateTo, New<>>(),
    rotateCreate<RotateTo>,
    method<RotateTo, Member<overload<bool(float, const Vec3&)>(&RotateTo::initWithDuration), Float, Vec3T>,
           Member<overload<bool(float, float, float)>(&RotateTo::initWithDuration), Float, Float, Float>>(
        "initWithDuration")
        .expecting(3),
};

// The engine's scale overloads: one scale for all axes, or z scale 1.
bool scaleInitOne(ScaleTo* a, float duration, float s)
{
    // One factor serves all three axes: (2, 0.5) becomes (2, 0.5, 0.5, 0.5).
    return a->initWithDuration(duration, s, s, s);
}
bool scaleInitXY(ScaleTo* a, float duration, float sx, float sy)
{
    // The z scale is set to 1 and not left as it is: (2, 0.5, 3) becomes (2, 0.5, 3, 1).
    return a->initWithDuration(duration, sx, sy, 1.0f);
}

// The three forms take three, two and four numbers, so the argument count alone picks one and
// their order in the list does not matter.
template <class T>
constexpr auto scaleCreate =
    function<T, Static<overload<T*(float, float, float)>(&T::create), Float, Float, Float>,
             Static<overload<T*(float, float)>(&T::create), Float, Float>,
             Static<overload<T*(float, float, float, float)>(&T::create), Float, Float, Float, Float>>("create")
        .expecting(4);

// The four-number form is bound by its bare address, which compiles only while ScaleTo has a
// single initWithDuration. An overload added to the engine class would need a cast here, and could
// replace one of the two helpers.
const Row kScaleToRows[] = {
    constructor<ScaleTo, New<>>(),
    scaleCreate<ScaleTo>,
    method<ScaleTo, Func<&scaleInitXY, Float, Float, Float>, Func<&scaleInitOne, Float, Float>,
           Member<&ScaleTo::initWithDuration, Float, Float, Float, Float>>("initWithDuration")
        .expecting(4),
};

// create is bound anew so that it makes a ScaleBy; without this row the parent's create would make
// a ScaleTo.
const Row kScaleByRows[] = {
    constructor<ScaleBy, New<>>(),
    scaleCreate<ScaleBy>,
};

const Row kSkewToRows[] = {
    constructor<SkewTo, New<>>(),
    function<SkewTo, Static<&SkewTo::create, Float, Float, Float>>("create"),
    method<SkewTo, Member<&SkewTo::initWithDuration, Float, Float, Float>>("initWithDuration"),
};

// Repeats both rows of SkewTo, bound to the functions of SkewBy, although cc.SkewTo is the parent.
const Row kSkewByRows[] = {
    constructor<SkewBy, New<>>(),
    function<SkewBy, Static<&SkewBy::create, Float, Float, Float>>("create"),
    method<SkewBy, Member<&SkewBy::initWithDuration, Float, Float, Float>>("initWithDuration"),
};

// The three channels are read as Int, so they can be negative: a change of -50 is possible here,
// while TintTo reads bytes from 0 to 255.
const Row kTintByRows[] = {
    constructor<TintBy, New<>>(),
    function<TintBy, Static<&TintBy::create, Float, Int, Int, Int>>("create"),
    method<TintBy, Member<&TintBy::initWithDuration, Float, Int, Int, Int>>("initWithDuration"),
};

// create takes a color table or three channels, which makes two or four arguments with the
// duration. initWithDuration has the channel form alone.
const Row kTintToRows[] = {
    constructor<TintTo, New<>>(),
    function<TintTo, Static<overload<TintTo*(float, const Color3B&)>(&TintTo::create), Float, Color3BT>,
             Static<overload<TintTo*(float, uint8_t, uint8_t, uint8_t)>(&TintTo::create), Float, UByte, UByte,
                    UByte>>("create"),
    method<TintTo, Member<&TintTo::initWithDuration, Float, UByte, UByte, UByte>>("initWithDuration"),
};

} // namespace lua_cc_actions

namespace lua_cc_ac = lua_cc_actions;

const binder::ClassTable kCc_RotateBy = binder::classTable<RotateBy>("cc.ActionInterval", lua_cc_ac::kRotateByRows);
const binder::ClassTable kCc_RotateTo = binder::classTable<RotateTo>("cc.ActionInterval", lua_cc_ac::kRotateToRows);
const binder::ClassTable kCc_ScaleTo = binder::classTable<ScaleTo>("cc.ActionInterval", lua_cc_ac::kScaleToRows);
const binder::ClassTable kCc_ScaleBy = binder::classTable<ScaleBy>("cc.ScaleTo", lua_cc_ac::kScaleByRows);
const binder::ClassTable kCc_SkewTo = binder::classTable<SkewTo>("cc.ActionInterval", lua_cc_ac::kSkewToRows);
const binder::ClassTable kCc_SkewBy = binder::classTable<SkewBy>("cc.SkewTo", lua_cc_ac::kSkewByRows);
const binder::ClassTable kCc_TintBy = binder::classTable<TintBy>("cc.ActionInterval", lua_cc_ac::kTintByRows);
const binder::ClassTable kCc_TintTo = binder::classTable<TintTo>("cc.ActionInterval", lua_cc_ac::kTintToRows);

namespace lua_cc_action_base {
using namespace binder;

using AF = ActionFloat;
using FloatCallback = Callback<AF::ActionFloatCallback>;

// The callback is the last argument and has no default, so both rows need four arguments. Its type
// is taken from ActionFloat itself, so the row follows the engine if that signature changes.
const Row kActionFloatRows[] = {
    constructor<AF, New<>>(),
    method<AF, Member<&AF::initWithDuration, Float, Float, Float, FloatCallback>>("initWithDuration"),
    function<AF, Static<&AF::create, Float, Float, Float, FloatCallback>>("create"),
};

} // namespace lua_cc_action_base

const binder::ClassTable kCc_ActionFloat =
    binder::classTable<ActionFloat>("cc.ActionInterval", lua_cc_action_base::kActionFloatRows);

} // namespace veved2d

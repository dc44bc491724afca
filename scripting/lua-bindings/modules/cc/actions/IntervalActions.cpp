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
using AN = Animate;

const Row kAnimateRows[] = {
    constructor<AN, New<>>(),
    method<AN, Member<&AN::initWithAnimation, Obj<Animation>>>("initWithAnimation"),
    method<AN, Member<&AN::getAnimation>>("getAnimation"),
    method<AN, Member<&AN::getCurrentFrameIndex>>("getCurrentFrameIndex"),
    method<AN, Member<&AN::setAnimation, Obj<Animation>>>("setAnimation"),
    function<AN, Static<&AN::create, Obj<Animation>>>("create"),
};

// The configuration has no Lua form: these rows refuse every call.
using BezierArg = NoLuaForm<const BezierConfig&>;

const Row kBezierByRows[] = {
    constructor<BezierBy, New<>>(),
    method<BezierBy, Member<&BezierBy::initWithDuration, Float, BezierArg>>("initWithDuration"),
};

const Row kBezierToRows[] = {
    constructor<BezierTo, New<>>(),
    method<BezierTo, Member<&BezierTo::initWithDuration, Float, BezierArg>>("initWithDuration"),
};

const Row kBlinkRows[] = {
    constructor<Blink, New<>>(),
    method<Blink, Member<&Blink::initWithDuration, Float, Int>>("initWithDuration"),
    function<Blink, Static<&Blink::create, Float, Int>>("create"),
};

using CST = CardinalSplineTo;

const Row kCardinalSplineToRows[] = {
    constructor<CST, New<>>(),
    method<CST, Member<&CST::getPoints>>("getPoints"),
    method<CST, Member<&CST::updatePosition, Vec2T>>("updatePosition"),
    method<CST, Member<&CST::initWithDuration, Float, Obj<PointArray>, Float>>("initWithDuration"),
};

const Row kCardinalSplineByRows[] = {
    constructor<CardinalSplineBy, New<>>(),
};

const Row kCatmullRomByRows[] = {
    method<CatmullRomBy, Member<&CatmullRomBy::initWithDuration, Float, Obj<PointArray>>>("initWithDuration"),
};

const Row kCatmullRomToRows[] = {
    method<CatmullRomTo, Member<&CatmullRomTo::initWithDuration, Float, Obj<PointArray>>>("initWithDuration"),
};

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

const Row kFadeToRows[] = {
    constructor<FadeTo, New<>>(),
    method<FadeTo, Member<&FadeTo::initWithDuration, Float, UByte>>("initWithDuration"),
    function<FadeTo, Static<&FadeTo::create, Float, UByte>>("create"),
};

const Row kFlipXRows[] = {
    constructor<FlipX, New<>>(),
    method<FlipX, Member<&FlipX::initWithFlipX, Bool>>("initWithFlipX"),
    function<FlipX, Static<&FlipX::create, Bool>>("create"),
};

const Row kFlipYRows[] = {
    constructor<FlipY, New<>>(),
    method<FlipY, Member<&FlipY::initWithFlipY, Bool>>("initWithFlipY"),
    function<FlipY, Static<&FlipY::create, Bool>>("create"),
};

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

const binder::ClassTable kCc_Animate = binder::classTable<Animate>("cc.ActionInterval", lua_cc_ia::kAnimateRows);
const binder::ClassTable kCc_BezierBy = binder::classTable<BezierBy>("cc.ActionInterval", lua_cc_ia::kBezierByRows);
const binder::ClassTable kCc_BezierTo = binder::classTable<BezierTo>("cc.BezierBy", lua_cc_ia::kBezierToRows);
const binder::ClassTable kCc_Blink = binder::classTable<Blink>("cc.ActionInterval", lua_cc_ia::kBlinkRows);
const binder::ClassTable kCc_CardinalSplineTo =
    binder::classTable<CardinalSplineTo>("cc.ActionInterval", lua_cc_ia::kCardinalSplineToRows);
const binder::ClassTable kCc_CardinalSplineBy =
    binder::classTable<CardinalSplineBy>("cc.CardinalSplineTo", lua_cc_ia::kCardinalSplineByRows);
const binder::ClassTable kCc_CatmullRomTo =
    binder::classTable<CatmullRomTo>("cc.CardinalSplineTo", lua_cc_ia::kCatmullRomToRows);
const binder::ClassTable kCc_CatmullRomBy =
    binder::classTable<CatmullRomBy>("cc.CardinalSplineBy", lua_cc_ia::kCatmullRomByRows);
const binder::ClassTable kCc_FadeTo = binder::classTable<FadeTo>("cc.ActionInterval", lua_cc_ia::kFadeToRows);
const binder::ClassTable kCc_FadeIn = binder::classTable<FadeIn>("cc.FadeTo", lua_cc_ia::kFadeInRows);
const binder::ClassTable kCc_FadeOut = binder::classTable<FadeOut>("cc.FadeTo", lua_cc_ia::kFadeOutRows);
const binder::ClassTable kCc_FlipX = binder::classTable<FlipX>("cc.ActionInstant", lua_cc_ia::kFlipXRows);
const binder::ClassTable kCc_FlipY = binder::classTable<FlipY>("cc.ActionInstant", lua_cc_ia::kFlipYRows);
const binder::ClassTable kCc_JumpBy = binder::classTable<JumpBy>("cc.ActionInterval", lua_cc_ia::kJumpByRows);
const binder::ClassTable kCc_JumpTo = binder::classTable<JumpTo>("cc.JumpBy", lua_cc_ia::kJumpToRows);
const binder::ClassTable kCc_MoveBy = binder::classTable<MoveBy>("cc.ActionInterval", lua_cc_ia::moveRows<MoveBy>);
const binder::ClassTable kCc_MoveTo = binder::classTable<MoveTo>("cc.MoveBy", lua_cc_ia::moveRows<MoveTo>);

} // namespace veved2d

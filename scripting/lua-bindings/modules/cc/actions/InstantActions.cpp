#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/actions/Action.h"
#include "engine/scene2d/actions/CameraActions.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/grid/GridActions.h"
#include "engine/scene2d/actions/InstantActions.h"
#include "engine/scene2d/actions/IntervalActions.h"
#include "engine/scene2d/actions/ProgressActions.h"

namespace veved2d {

namespace lua_cc_actions {

using namespace binder;
using OC = OrbitCamera;

const Row kOrbitCameraRows[] = {
    constructor<OC, New<>>(),
    function<OC, Static<&OC::create, Float, Float, Float, Float, Float, Float, Float>>("create"),
    method<OC, Member<&OC::initWithDuration, Float, Float, Float, Float, Float, Float, Float>>("initWithDuration"),
};

const Row kPlaceRows[] = {
    constructor<Place, New<>>(),
    function<Place, Static<&Place::create, Vec2T>>("create"),
    method<Place, Member<&Place::initWithPosition, Vec2T>>("initWithPosition"),
};

const Row kRemoveSelfRows[] = {
    constructor<RemoveSelf, New<>>(),
    function<RemoveSelf, Static<&RemoveSelf::create, Opt<Bool, true>>>("create"),
    method<RemoveSelf, Member<&RemoveSelf::init, Bool>>("init"),
};

const Row kReuseGridRows[] = {
    constructor<ReuseGrid, New<>>(),
    function<ReuseGrid, Static<&ReuseGrid::create, Int>>("create"),
    method<ReuseGrid, Member<&ReuseGrid::initWithTimes, Int>>("initWithTimes"),
};

// new and a plain create
template <class T>
constexpr Row instantRows[] = {
    constructor<T, New<>>(),
    function<T, Static<&T::create>>("create"),
};

const Row kProgressFromToRows[] = {
    constructor<ProgressFromTo, New<>>(),
    function<ProgressFromTo, Static<&ProgressFromTo::create, Float, Float, Float>>("create"),
    method<ProgressFromTo, Member<&ProgressFromTo::initWithDuration, Float, Float, Float>>("initWithDuration"),
};

const Row kProgressToRows[] = {
    constructor<ProgressTo, New<>>(),
    function<ProgressTo, Static<&ProgressTo::create, Float, Float>>("create"),
    method<ProgressTo, Member<&ProgressTo::initWithDuration, Float, Float>>("initWithDuration"),
};

// One angle for both axes, as the engine's one-angle create.
bool rotateByInitOneAngle(RotateBy* a, float duration, float angle)
{
    return a->initWithDuration(duration, angle, angle);
}

template <class T>
constexpr auto rotateCreate = function<T, Static<overload<T*(float, float, float)>(&T::create), Float, Float, Float>,
                                       Static<overload<T*(float, float)>(&T::create), Float, Float>,
                                       Static<overload<T*(float, const Vec3&)>(&T::create), Float, Vec3T>>("create")
                                  .expecting(2);

const Row kRotateByRows[] = {
    constructor<RotateBy, New<>>(),
    rotateCreate<RotateBy>,
    method<RotateBy, Member<overload<bool(float, float, float)>(&RotateBy::initWithDuration), Float, Float, Float>,
           Func<&rotateByInitOneAngle, Float, Float>,
           Member<overload<bool(float, const Vec3&)>(&RotateBy::initWithDuration), Float, Vec3T>>("initWithDuration")
        .expecting(2),
};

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
    return a->initWithDuration(duration, s, s, s);
}
bool scaleInitXY(ScaleTo* a, float duration, float sx, float sy)
{
    return a->initWithDuration(duration, sx, sy, 1.0f);
}

template <class T>
constexpr auto scaleCreate =
    function<T, Static<overload<T*(float, float, float)>(&T::create), Float, Float, Float>,
             Static<overload<T*(float, float)>(&T::create), Float, Float>,
             Static<overload<T*(float, float, float, float)>(&T::create), Float, Float, Float, Float>>("create")
        .expecting(4);

const Row kScaleToRows[] = {
    constructor<ScaleTo, New<>>(),
    scaleCreate<ScaleTo>,
    method<ScaleTo, Func<&scaleInitXY, Float, Float, Float>, Func<&scaleInitOne, Float, Float>,
           Member<&ScaleTo::initWithDuration, Float, Float, Float, Float>>("initWithDuration")
        .expecting(4),
};

const Row kScaleByRows[] = {
    constructor<ScaleBy, New<>>(),
    scaleCreate<ScaleBy>,
};

const Row kSkewToRows[] = {
    constructor<SkewTo, New<>>(),
    function<SkewTo, Static<&SkewTo::create, Float, Float, Float>>("create"),
    method<SkewTo, Member<&SkewTo::initWithDuration, Float, Float, Float>>("initWithDuration"),
};

const Row kSkewByRows[] = {
    constructor<SkewBy, New<>>(),
    function<SkewBy, Static<&SkewBy::create, Float, Float, Float>>("create"),
    method<SkewBy, Member<&SkewBy::initWithDuration, Float, Float, Float>>("initWithDuration"),
};

const Row kTintByRows[] = {
    constructor<TintBy, New<>>(),
    function<TintBy, Static<&TintBy::create, Float, Int, Int, Int>>("create"),
    method<TintBy, Member<&TintBy::initWithDuration, Float, Int, Int, Int>>("initWithDuration"),
};

const Row kTintToRows[] = {
    constructor<TintTo, New<>>(),
    function<TintTo, Static<overload<TintTo*(float, const Color3B&)>(&TintTo::create), Float, Color3BT>,
             Static<overload<TintTo*(float, uint8_t, uint8_t, uint8_t)>(&TintTo::create), Float, UByte, UByte,
                    UByte>>("create"),
    method<TintTo, Member<&TintTo::initWithDuration, Float, UByte, UByte, UByte>>("initWithDuration"),
};

using TA = TargetedAction;

const Row kTargetedActionRows[] = {
    constructor<TA, New<>>(),
    function<TA, Static<&TA::create, Obj<Node>, Obj<FiniteTimeAction>>>("create"),
    method<TA, Member<&TA::initWithTarget, Obj<Node>, Obj<FiniteTimeAction>>>("initWithTarget"),
    method<TA, Member<&TA::getForcedTarget>>("getForcedTarget"),
    method<TA, Member<&TA::setForcedTarget, Obj<Node>>>("setForcedTarget"),
};

const Row kRepeatRows[] = {
    constructor<Repeat, New<>>(),
    function<Repeat, Static<&Repeat::create, Obj<FiniteTimeAction>, UInt>>("create"),
    method<Repeat, Member<&Repeat::initWithAction, Obj<FiniteTimeAction>, UInt>>("initWithAction"),
    method<Repeat, Member<&Repeat::getInnerAction>>("getInnerAction"),
    method<Repeat, Member<&Repeat::setInnerAction, Obj<FiniteTimeAction>>>("setInnerAction"),
};

using RF = RepeatForever;

const Row kRepeatForeverRows[] = {
    constructor<RF, New<>>(),
    function<RF, Static<&RF::create, Obj<ActionInterval>>>("create"),
    method<RF, Member<&RF::initWithAction, Obj<ActionInterval>>>("initWithAction"),
    method<RF, Member<&RF::getInnerAction>>("getInnerAction"),
    method<RF, Member<&RF::setInnerAction, Obj<ActionInterval>>>("setInnerAction"),
};

const Row kSpeedRows[] = {
    constructor<Speed, New<>>(),
    function<Speed, Static<&Speed::create, Obj<ActionInterval>, Float>>("create"),
    method<Speed, Member<&Speed::initWithAction, Obj<ActionInterval>, Float>>("initWithAction"),
    method<Speed, Member<&Speed::getInnerAction>>("getInnerAction"),
    method<Speed, Member<&Speed::setInnerAction, Obj<ActionInterval>>>("setInnerAction"),
    method<Speed, Member<&Speed::getSpeed>>("getSpeed"),
    method<Speed, Member<&Speed::setSpeed, Float>>("setSpeed"),
};

// init from an array (skipping what is no action) and from two actions
template <class T>
constexpr Row listRows[] = {
    constructor<T, New<>>(),
    method<T, Member<&T::init, Objs<FiniteTimeAction>>>("init"),
    method<T, Member<&T::initWithTwoActions, Obj<FiniteTimeAction>, Obj<FiniteTimeAction>>>("initWithTwoActions"),
};

} // namespace lua_cc_actions

namespace lua_cc_ac = lua_cc_actions;

const binder::ClassTable kCc_OrbitCamera =
    binder::classTable<OrbitCamera>("cc.ActionCamera", lua_cc_ac::kOrbitCameraRows);
const binder::ClassTable kCc_Place = binder::classTable<Place>("cc.ActionInstant", lua_cc_ac::kPlaceRows);
const binder::ClassTable kCc_RemoveSelf =
    binder::classTable<RemoveSelf>("cc.ActionInstant", lua_cc_ac::kRemoveSelfRows);
const binder::ClassTable kCc_ReuseGrid = binder::classTable<ReuseGrid>("cc.ActionInstant", lua_cc_ac::kReuseGridRows);
const binder::ClassTable kCc_Show = binder::classTable<Show>("cc.ActionInstant", lua_cc_ac::instantRows<Show>);
const binder::ClassTable kCc_StopGrid =
    binder::classTable<StopGrid>("cc.ActionInstant", lua_cc_ac::instantRows<StopGrid>);
const binder::ClassTable kCc_ToggleVisibility =
    binder::classTable<ToggleVisibility>("cc.ActionInstant", lua_cc_ac::instantRows<ToggleVisibility>);
const binder::ClassTable kCc_ProgressFromTo =
    binder::classTable<ProgressFromTo>("cc.ActionInterval", lua_cc_ac::kProgressFromToRows);
const binder::ClassTable kCc_ProgressTo =
    binder::classTable<ProgressTo>("cc.ActionInterval", lua_cc_ac::kProgressToRows);
const binder::ClassTable kCc_RotateBy = binder::classTable<RotateBy>("cc.ActionInterval", lua_cc_ac::kRotateByRows);
const binder::ClassTable kCc_RotateTo = binder::classTable<RotateTo>("cc.ActionInterval", lua_cc_ac::kRotateToRows);
const binder::ClassTable kCc_ScaleTo = binder::classTable<ScaleTo>("cc.ActionInterval", lua_cc_ac::kScaleToRows);
const binder::ClassTable kCc_ScaleBy = binder::classTable<ScaleBy>("cc.ScaleTo", lua_cc_ac::kScaleByRows);
const binder::ClassTable kCc_SkewTo = binder::classTable<SkewTo>("cc.ActionInterval", lua_cc_ac::kSkewToRows);
const binder::ClassTable kCc_SkewBy = binder::classTable<SkewBy>("cc.SkewTo", lua_cc_ac::kSkewByRows);
const binder::ClassTable kCc_TintBy = binder::classTable<TintBy>("cc.ActionInterval", lua_cc_ac::kTintByRows);
const binder::ClassTable kCc_TintTo = binder::classTable<TintTo>("cc.ActionInterval", lua_cc_ac::kTintToRows);
const binder::ClassTable kCc_TargetedAction =
    binder::classTable<TargetedAction>("cc.ActionInterval", lua_cc_ac::kTargetedActionRows);
const binder::ClassTable kCc_Repeat = binder::classTable<Repeat>("cc.ActionInterval", lua_cc_ac::kRepeatRows);
const binder::ClassTable kCc_RepeatForever =
    binder::classTable<RepeatForever>("cc.ActionInterval", lua_cc_ac::kRepeatForeverRows);
const binder::ClassTable kCc_Speed = binder::classTable<Speed>("cc.Action", lua_cc_ac::kSpeedRows);
const binder::ClassTable kCc_Sequence =
    binder::classTable<Sequence>("cc.ActionInterval", lua_cc_ac::listRows<Sequence>);
const binder::ClassTable kCc_Spawn = binder::classTable<Spawn>("cc.ActionInterval", lua_cc_ac::listRows<Spawn>);

} // namespace veved2d

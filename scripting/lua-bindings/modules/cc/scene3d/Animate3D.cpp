/*
 * Binds Animate3D to Lua. Rows lead to the engine's members except where a small function adapts a
 * call: one supplies a default argument, one filters the transition time and one turns the quality
 * into a number.
 */
#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DRows.h"

namespace veved2d {

namespace lua3d {

// Default for the last argument of createWithFrames: (animation, 0, 10) arrives as (animation, 0,
// 10, 30). Before C++20 a floating value cannot be a template argument, so Opt gets the address of
// a function instead.
double thirty()
{
    return 30.0;
}

// ---- Animate3D ----

using A3 = Animate3D;

// Negative times leave the class-wide transition time as it is.
void setTransitionTime(float t)
{
    // Zero passes and is set; NaN compares false and is dropped. The A3 qualifier below is needed,
    // as the bare name would call this function again without end.
    if (t >= 0)
        A3::setTransitionTime(t);
}
// Hands the enum to scripts as its plain integer value.
int quality(A3* a)
{
    return static_cast<int>(a->getQuality());
}
const Row kAnimate3DRows[] = {
    constructor<A3, New<>>(),
    method<A3, Member<&A3::setKeyFrameUserInfo, Int, ValueMapT>>("setKeyFrameUserInfo"),
    method<A3, Member<&A3::getSpeed>>("getSpeed"),
    method<A3, Member<&A3::setQuality, EnumOf<Animate3DQuality>>>("setQuality"),
    method<A3, Member<&A3::setWeight, Float>>("setWeight"),
    method<A3, Member<&A3::removeFromMap>>("removeFromMap"),
    method<A3, Member<&A3::initWithFrames, Obj<An>, Int, Int, Float>>("initWithFrames"),
    method<A3, Member<&A3::getOriginInterval>>("getOriginInterval"),
    method<A3, Member<&A3::setSpeed, Float>>("setSpeed"),
    method<A3, Member<overload<bool(An*)>(&A3::init), Obj<An>>,
               Member<overload<bool(An*, float, float)>(&A3::init), Obj<An>, Float, Float>>("init")
            .expecting(1),
    method<A3, Member<&A3::setOriginInterval, Float>>("setOriginInterval"),
    method<A3, Member<&A3::getWeight>>("getWeight"),
    method<A3, Func<&quality>>("getQuality"),
    function<A3, Static<overload<A3*(An*)>(&A3::create), Obj<An>>,
                 Static<overload<A3*(An*, float, float)>(&A3::create), Obj<An>, Float, Float>>("create")
            .expecting(1),
    function<A3, Static<&A3::getTransitionTime>>("getTransitionTime"),
    function<A3, Static<&A3::createWithFrames, Obj<An>, Int, Int, Opt<Float, &thirty>>>("createWithFrames"),
    function<A3, Func<&setTransitionTime, Float>>("setTransitionTime"),
};

const ClassTable kCc_Animate3D = classTable<A3>("cc.ActionInterval", kAnimate3DRows);

} // namespace lua3d

} // namespace veved2d

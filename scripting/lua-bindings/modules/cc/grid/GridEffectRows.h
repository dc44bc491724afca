#pragma once

// The rows the vertex and tile grid effects share.

#include "scripting/lua-bindings/binder/Binder.h"

#include "engine/scene2d/grid/GridActions.h"

namespace veved2d {
namespace lua_cc_grid_effects {

using namespace binder;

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

// The amplitude rows of the wave, ripple and twirl actions (their own rate).
template <class T>
constexpr Row amplitudeRow(int which)
{
    switch (which) {
    case 0:
        return method<T, Member<&T::getAmplitude>>("getAmplitude");
    case 1:
        return method<T, Member<&T::getAmplitudeRate>>("getAmplitudeRate");
    case 2:
        return method<T, Member<&T::setAmplitude, Float>>("setAmplitude");
    default:
        return method<T, Member<&T::setAmplitudeRate, Float>>("setAmplitudeRate");
    }
}

// Waves3D and WavesTiles3D: (duration, grid size, waves, amplitude).
template <class T>
constexpr Row wavesRows[] = {
    constructor<T, New<>>(),
    function<T, Static<&T::create, Float, SizeT, UInt, Float>>("create"),
    method<T, Member<&T::initWithDuration, Float, SizeT, UInt, Float>>("initWithDuration"),
    amplitudeRow<T>(0),
    amplitudeRow<T>(1),
    amplitudeRow<T>(2),
    amplitudeRow<T>(3),
};

// Shaky3D, ShakyTiles3D, ShatteredTiles3D: (duration, grid size, range, z flag).
template <class T>
constexpr Row shakyRows[] = {
    constructor<T, New<>>(),
    function<T, Static<&T::create, Float, SizeT, Int, Bool>>("create"),
    method<T, Member<&T::initWithDuration, Float, SizeT, Int, Bool>>("initWithDuration"),
};

} // namespace lua_cc_grid_effects
} // namespace veved2d

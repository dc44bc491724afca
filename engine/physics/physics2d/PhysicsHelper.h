#pragma once

// Conversions between the engine's and the physics library's types, and
// the check of values handed to the library.

#include "engine/base/Log.h"
#include "engine/base/math/Vec2.h"

#include <chipmunk/chipmunk.h>

#include <cfloat>
#include <cmath>

namespace veved2d {

class PhysicsShape;

namespace physics_detail {

// The engine shape a library shape belongs to (its user data).
inline PhysicsShape* physicsShapeOf(cpShape* shape)
{
    return static_cast<PhysicsShape*>(cpShapeGetUserData(shape));
}

inline cpVect toCp(const Vec2& v)
{
    return cpv(v.x, v.y);
}

inline Vec2 toVec2(const cpVect& v)
{
    return Vec2(static_cast<float>(v.x), static_cast<float>(v.y));
}

// True for a finite value; false otherwise, with the log line
// "<owner>::<what>: a value that is not finite is ignored".
inline bool finiteOrLog(float value, const char* owner, const char* what)
{
    if (std::isfinite(value))
        return true;
    log("%s::%s: a value that is not finite is ignored", owner, what);
    return false;
}

inline bool finiteOrLog(const Vec2& value, const char* owner, const char* what)
{
    return finiteOrLog(value.x, owner, what) && finiteOrLog(value.y, owner, what);
}

// An infinite mass, moment or density as it is kept and written: the
// largest float, whose inverse the library does not take as 0.
inline float asPhysicsInfinity(float value)
{
    if (std::isinf(value))
        return value > 0.0f ? FLT_MAX : -FLT_MAX;
    return value;
}

} // namespace physics_detail
} // namespace veved2d

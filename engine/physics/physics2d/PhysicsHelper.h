#pragma once

// Conversions between the engine's and the physics library's types.

#include "engine/base/math/Vec2.h"

#include <chipmunk/chipmunk.h>

namespace veved2d {
namespace physics_detail {

inline cpVect toCp(const Vec2& v)
{
    return cpv(v.x, v.y);
}

inline Vec2 toVec2(const cpVect& v)
{
    return Vec2(static_cast<float>(v.x), static_cast<float>(v.y));
}

} // namespace physics_detail
} // namespace veved2d

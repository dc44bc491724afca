#pragma once

#include "engine/base/math/Vec2.h"

namespace veved2d {

class PhysicsShape;

// One hit of a ray cast: the shape, the ray, where and how it was hit.
struct PhysicsRayCastInfo {
    PhysicsShape* shape = nullptr;
    Vec2 start;
    Vec2 end;
    Vec2 contact;
    Vec2 normal;
    float fraction = 0.0f;
    void* data = nullptr;
};

} // namespace veved2d

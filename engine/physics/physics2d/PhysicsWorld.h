#pragma once

#include "engine/base/math/Vec2.h"

namespace veved2d {

class PhysicsShape;

// The 2D physics world of one scene, owned and deleted by the scene. The
// physics subsystem gives it its space, bodies and stepping.
class PhysicsWorld {
public:
    virtual ~PhysicsWorld() = default;

protected:
    PhysicsWorld() = default;
};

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

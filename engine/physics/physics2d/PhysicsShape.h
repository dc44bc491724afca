#pragma once

#include "engine/base/Ref.h"

namespace veved2d {

// The material a physics shape or body takes and gives.
struct PhysicsMaterial {
    float density = 0.0f;
    float restitution = 0.0f;
    float friction = 0.0f;

    PhysicsMaterial() = default;
    PhysicsMaterial(float aDensity, float aRestitution, float aFriction)
        : density(aDensity), restitution(aRestitution), friction(aFriction)
    {
    }
};

// A collision shape of a physics body.
class PhysicsShape : public Ref {
public:
    PhysicsShape() = default;
    ~PhysicsShape() override = default;
};

} // namespace veved2d

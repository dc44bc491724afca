#pragma once

#include "engine/base/math/Vec3.h"

namespace veved2d {

enum class PointSide { IN_PLANE = 0, FRONT_PLANE = 1, BEHIND_PLANE = 2 };

// The points p with normal · p = dist; p is in front when normal · p - dist > 0.
class Plane {
public:
    Vec3 normal{0.0f, 0.0f, 1.0f};
    float dist = 0.0f;

    Plane() = default;
    // Through three points.
    Plane(const Vec3& p1, const Vec3& p2, const Vec3& p3);
    // Normal and distance, both divided by the normal's length.
    Plane(const Vec3& planeNormal, float distance);
    // Through a point, with the normal normalised.
    Plane(const Vec3& planeNormal, const Vec3& point);

    void initPlane(const Vec3& p1, const Vec3& p2, const Vec3& p3);
    void initPlane(const Vec3& planeNormal, float distance);
    void initPlane(const Vec3& planeNormal, const Vec3& point);

    float dist2Plane(const Vec3& p) const;
    PointSide getSide(const Vec3& point) const;
};

} // namespace veved2d

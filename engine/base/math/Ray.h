#pragma once

#include "engine/base/math/Vec3.h"

namespace veved2d {

class AABB;
class Mat4;
class OBB;
class Plane;

// A ray: an origin and a direction that every constructor and setter
// normalises.
class Ray {
public:
    Vec3 _origin;
    Vec3 _direction{0.0f, 0.0f, 1.0f};

    Ray() = default;
    Ray(const Vec3& origin, const Vec3& direction);
    Ray(const Ray& ray);
    Ray& operator=(const Ray& ray) = default;

    void set(const Vec3& origin, const Vec3& direction);

    // An origin strictly inside the box hits without writing the distance;
    // otherwise the nearest face in front of the origin is taken and its
    // distance (0 for a miss) written when asked for.
    bool intersects(const AABB& aabb, float* distance = nullptr) const;
    // The same test in the box's own frame; the distance is measured there.
    // A box whose frame cannot be inverted is missed.
    bool intersects(const OBB& obb, float* distance = nullptr) const;

    // Distance along the ray to the plane; 0 when parallel to it.
    float dist(const Plane& plane) const;
    // The point where the ray meets the plane.
    Vec3 intersects(const Plane& plane) const;

    void transform(const Mat4& matrix);
};

} // namespace veved2d

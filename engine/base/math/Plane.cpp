/*
 * Sets up a plane as a unit normal and a distance along it, and classifies points by their signed
 * distance. The constructors defer to the matching initPlane.
 */
#include "engine/base/math/Plane.h"

namespace veved2d {

Plane::Plane(const Vec3& p1, const Vec3& p2, const Vec3& p3)
{
    initPlane(p1, p2, p3);
}

Plane::Plane(const Vec3& planeNormal, float distance)
{
    initPlane(planeNormal, distance);
}

Plane::Plane(const Vec3& planeNormal, const Vec3& point)
{
    initPlane(planeNormal, point);
}

void Plane::initPlane(const Vec3& p1, const Vec3& p2, const Vec3& p3)
{
    // The normal faces the side from which the points run counter-clockwise: (0,0,0), (1,0,0),
    // (1,1,0) give (0,0,1).
    Vec3::cross(p2 - p1, p3 - p2, &normal);
    normal.normalize();
    dist = normal.dot(p1);
}

void Plane::initPlane(const Vec3& planeNormal, float distance)
{
    // Normal (0,0,2) with distance 6 becomes (0,0,1) with 3, the same plane. The length must not
    // be zero.
    const float length = planeNormal.length();
    normal = planeNormal / length;
    dist = distance / length;
}

void Plane::initPlane(const Vec3& planeNormal, const Vec3& point)
{
    normal = planeNormal;
    normal.normalize();
    dist = normal.dot(point);
}

float Plane::dist2Plane(const Vec3& p) const
{
    return normal.dot(p) - dist;
}

PointSide Plane::getSide(const Vec3& point) const
{
    // No tolerance is applied.
    const float d = dist2Plane(point);
    if (d > 0)
        return PointSide::FRONT_PLANE;
    if (d < 0)
        return PointSide::BEHIND_PLANE;
    return PointSide::IN_PLANE;
}

} // namespace veved2d

/*
 * Tests rays against axis-aligned boxes, oriented boxes and planes. The oriented test moves a copy
 * of the ray into the box's frame and reuses the axis-aligned test there. Distances are in units
 * of the direction's length, so set and transform renormalise the direction whenever they change
 * it.
 */
#include "engine/base/math/Ray.h"

#include "engine/base/math/AABB.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/OBB.h"
#include "engine/base/math/Plane.h"

namespace veved2d {

Ray::Ray(const Vec3& origin, const Vec3& direction)
{
    set(origin, direction);
}

// Goes through set, so a directly assigned _direction is renormalised in the copy; the defaulted
// assignment copies it as it is.
Ray::Ray(const Ray& ray)
{
    set(ray._origin, ray._direction);
}

void Ray::set(const Vec3& origin, const Vec3& direction)
{
    _origin = origin;
    _direction = direction;
    _direction.normalize();
}

bool Ray::intersects(const AABB& box, float* distance) const
{
    const Vec3& o = _origin;
    const Vec3& d = _direction;
    if (o.x > box._min.x && o.y > box._min.y && o.z > box._min.z && o.x < box._max.x && o.y < box._max.y
        && o.z < box._max.z)
        return true;

    const float origin[3] = {o.x, o.y, o.z};
    const float dir[3] = {d.x, d.y, d.z};
    const float lo[3] = {box._min.x, box._min.y, box._min.z};
    const float hi[3] = {box._max.x, box._max.y, box._max.z};
    bool hit = false;
    float best = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            const bool minFace = side == 0;
            // A face counts only when the origin is on its outer side and the direction runs
            // towards it, which also keeps dir[axis] from being zero in the division below.
            if (minFace ? !(origin[axis] <= lo[axis] && dir[axis] > 0) : !(origin[axis] >= hi[axis] && dir[axis] < 0))
                continue;
            // From x = -3 along +x, the face at x = -1 gives t = (-1 + 3) / 1 = 2.
            const float t = ((minFace ? lo[axis] : hi[axis]) - origin[axis]) / dir[axis];
            if (!(t >= 0))
                continue;
            bool within = true;
            for (int other = 0; other < 3 && within; ++other) {
                if (other == axis)
                    continue;
                const float p = origin[other] + dir[other] * t;
                within = p >= lo[other] && p <= hi[other];
            }
            if (within && (!hit || t < best)) {
                best = t;
                hit = true;
            }
        }
    }
    if (distance)
        *distance = best;
    return hit;
}

bool Ray::intersects(const OBB& obb, float* distance) const
{
    // Axes and centre fill the columns of a box-to-world matrix; its inverse takes the ray to
    // where the box spans -extents to +extents.
    Mat4 frame;
    frame.m[0] = obb._xAxis.x;
    frame.m[1] = obb._xAxis.y;
    frame.m[2] = obb._xAxis.z;
    frame.m[4] = obb._yAxis.x;
    frame.m[5] = obb._yAxis.y;
    frame.m[6] = obb._yAxis.z;
    frame.m[8] = obb._zAxis.x;
    frame.m[9] = obb._zAxis.y;
    frame.m[10] = obb._zAxis.z;
    frame.m[12] = obb._center.x;
    frame.m[13] = obb._center.y;
    frame.m[14] = obb._center.z;
    if (!frame.inverse()) {
        if (distance)
            *distance = 0.0f;
        return false;
    }
    Ray local(*this);
    local.transform(frame);
    return local.intersects(AABB(-obb._extents, obb._extents), distance);
}

// Signed: with normal (0, 1, 0), dist 5 and origin y = 2, direction +y gives 3, and -y gives -3
// because the plane lies behind.
float Ray::dist(const Plane& plane) const
{
    const float along = plane.normal.dot(_direction);
    if (along == 0.0f)
        return 0.0f;
    return (plane.dist - plane.normal.dot(_origin)) / along;
}

Vec3 Ray::intersects(const Plane& plane) const
{
    // A parallel ray yields its own origin, since dist returns 0.
    return _origin + _direction * dist(plane);
}

void Ray::transform(const Mat4& matrix)
{
    matrix.transformPoint(&_origin);
    matrix.transformVector(&_direction);
    _direction.normalize();
}

} // namespace veved2d

/*
 * Implements a box held as its minimum and maximum corners. The empty state is stored inverted,
 * minimum above maximum, so widening by points or by another box needs no special first case, and
 * isEmpty tests for the same inversion. Transforming combines the other steps: take the corners,
 * reset, then widen around the moved corners.
 */
#include "engine/base/math/AABB.h"

#include "engine/base/math/Mat4.h"

#include <algorithm>

namespace veved2d {

namespace aabbempty {
constexpr float kExtent = 99999.0f;
}

AABB::AABB()
{
    reset();
}

AABB::AABB(const Vec3& min, const Vec3& max)
{
    set(min, max);
}

Vec3 AABB::getCenter() const
{
    return (_min + _max) * 0.5f;
}

// dst must have room for eight vectors. Corners 0 to 3 lie on the maximum z face and 4 to 7 on the
// minimum z face.
void AABB::getCorners(Vec3* dst) const
{
    dst[0].set(_min.x, _max.y, _max.z);
    dst[1].set(_min.x, _min.y, _max.z);
    dst[2].set(_max.x, _min.y, _max.z);
    dst[3].set(_max.x, _max.y, _max.z);
    dst[4].set(_max.x, _max.y, _min.z);
    dst[5].set(_max.x, _min.y, _min.z);
    dst[6].set(_min.x, _min.y, _min.z);
    dst[7].set(_min.x, _max.y, _min.z);
}

bool AABB::intersects(const AABB& aabb) const
{
    // Two ranges overlap when the start of one lies within the other: 0 to 2 and 2 to 5 do, at 2.
    // The boxes meet only if this holds on all three axes.
    const auto overlap = [](float minA, float maxA, float minB, float maxB) {
        return (minA >= minB && minA <= maxB) || (minB >= minA && minB <= maxA);
    };
    return overlap(_min.x, _max.x, aabb._min.x, aabb._max.x) && overlap(_min.y, _max.y, aabb._min.y, aabb._max.y)
           && overlap(_min.z, _max.z, aabb._min.z, aabb._max.z);
}

bool AABB::containPoint(const Vec3& point) const
{
    return point.x >= _min.x && point.y >= _min.y && point.z >= _min.z && point.x <= _max.x
           && point.y <= _max.y && point.z <= _max.z;
}

void AABB::merge(const AABB& box)
{
    _min.set(std::min(_min.x, box._min.x), std::min(_min.y, box._min.y), std::min(_min.z, box._min.z));
    _max.set(std::max(_max.x, box._max.x), std::max(_max.y, box._max.y), std::max(_max.z, box._max.z));
}

void AABB::set(const Vec3& min, const Vec3& max)
{
    _min = min;
    _max = max;
}

void AABB::reset()
{
    _min.set(aabbempty::kExtent, aabbempty::kExtent, aabbempty::kExtent);
    _max.set(-aabbempty::kExtent, -aabbempty::kExtent, -aabbempty::kExtent);
}

bool AABB::isEmpty() const
{
    return _min.x > _max.x || _min.y > _max.y || _min.z > _max.z;
}

void AABB::updateMinMax(const Vec3* points, int count)
{
    for (int i = 0; i < count; ++i) {
        const Vec3& p = points[i];
        if (p.x < _min.x)
            _min.x = p.x;
        if (p.y < _min.y)
            _min.y = p.y;
        if (p.z < _min.z)
            _min.z = p.z;
        // Not an else branch, because the first point after a reset has to move both bounds: x = 5
        // is below 99999 and above -99999.
        if (p.x > _max.x)
            _max.x = p.x;
        if (p.y > _max.y)
            _max.y = p.y;
        if (p.z > _max.z)
            _max.z = p.z;
    }
}

void AABB::transform(const Mat4& mat)
{
    Vec3 corners[8];
    getCorners(corners);
    for (Vec3& corner : corners)
        mat.transformPoint(&corner);
    // The corners must be taken before this, as reset overwrites the bounds they come from. The
    // new box can be larger than the turned shape: a square from -1 to 1 turned by 45 degrees
    // about z reaches about 1.414 on x and y, so repeated turning keeps growing it.
    reset();
    updateMinMax(corners, 8);
}

} // namespace veved2d

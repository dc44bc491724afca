/*
 * Extracts six clipping planes from a camera's view-projection matrix and tests boxes against
 * them. initFrustum has to succeed first; until then both tests report that nothing is outside.
 * Each test picks the box corner lying deepest on the inner side of a plane, and if even that
 * corner is in front of the plane, the whole box is outside.
 */
#include "engine/base/math/Frustum.h"

#include "engine/base/Log.h"
#include "engine/base/math/AABB.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/OBB.h"
#include "engine/scene2d/nodes/Camera.h"

namespace veved2d {

bool Frustum::initFrustum(const Camera* camera)
{
    if (!camera) {
        log("Frustum::initFrustum: no camera");
        return false;
    }
    const float* m = camera->getViewProjectionMatrix().m;
    // Each plane combines the matrix's w row (3, 7, 11, 15) with its x, y or z row. A point is
    // inside the left plane when w + x >= 0; negating the normal but not the distance turns this
    // into normal · p <= distance, with the normal pointing out.
    _plane[0].initPlane(-Vec3(m[3] + m[0], m[7] + m[4], m[11] + m[8]), m[15] + m[12]);  // left
    _plane[1].initPlane(-Vec3(m[3] - m[0], m[7] - m[4], m[11] - m[8]), m[15] - m[12]);  // right
    _plane[2].initPlane(-Vec3(m[3] + m[1], m[7] + m[5], m[11] + m[9]), m[15] + m[13]);  // bottom
    _plane[3].initPlane(-Vec3(m[3] - m[1], m[7] - m[5], m[11] - m[9]), m[15] - m[13]);  // top
    _plane[4].initPlane(-Vec3(m[3] + m[2], m[7] + m[6], m[11] + m[10]), m[15] + m[14]); // near
    _plane[5].initPlane(-Vec3(m[3] - m[2], m[7] - m[6], m[11] - m[10]), m[15] - m[14]); // far
    _initialized = true;
    return true;
}

bool Frustum::isOutOfFrustum(const AABB& aabb) const
{
    if (!_initialized)
        return false;

    // Near and far sit at indices 4 and 5, so stopping at 4 leaves them out; the plane order must
    // stay as it is.
    const int planeCount = _clipZ ? 6 : 4;
    for (int i = 0; i < planeCount; ++i) {
        const Vec3& normal = _plane[i].normal;
        // The corner farthest toward the inside.
        const Vec3 point(normal.x < 0 ? aabb._max.x : aabb._min.x, normal.y < 0 ? aabb._max.y : aabb._min.y,
                         normal.z < 0 ? aabb._max.z : aabb._min.z);
        if (_plane[i].getSide(point) == PointSide::FRONT_PLANE)
            return true;
    }
    return false;
}

bool Frustum::isOutOfFrustum(const OBB& obb) const
{
    if (!_initialized)
        return false;

    const int planeCount = _clipZ ? 6 : 4;
    const Vec3* axes[3] = {&obb._xAxis, &obb._yAxis, &obb._zAxis};
    const Vec3* extents[3] = {&obb._extentX, &obb._extentY, &obb._extentZ};
    for (int i = 0; i < planeCount; ++i) {
        const Vec3& normal = _plane[i].normal;
        // From the centre, each extent is stepped against the normal. This relies on every extent
        // pointing the same way as its axis.
        Vec3 point = obb._center;
        for (int k = 0; k < 3; ++k) {
            if (normal.dot(*axes[k]) > 0)
                point -= *extents[k];
            else
                point += *extents[k];
        }
        if (_plane[i].getSide(point) == PointSide::FRONT_PLANE)
            return true;
    }
    return false;
}

} // namespace veved2d

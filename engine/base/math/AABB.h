#pragma once

#include "engine/base/math/Vec3.h"

namespace veved2d {

class Mat4;

// An axis-aligned box. It is empty when _min exceeds _max on any axis.
//
// Corner order of getCorners (left/right = min/max x, bottom/top = min/max y,
// back/front = min/max z): 0 left-top-front, 1 left-bottom-front,
// 2 right-bottom-front, 3 right-top-front, 4 right-top-back,
// 5 right-bottom-back, 6 left-bottom-back, 7 left-top-back.
class AABB {
public:
    Vec3 _min;
    Vec3 _max;

    // The empty box: any point merged into it becomes both corners.
    AABB();
    AABB(const Vec3& min, const Vec3& max);

    Vec3 getCenter() const;
    void getCorners(Vec3* dst) const;

    // Boxes that only share a face intersect.
    bool intersects(const AABB& aabb) const;
    // Bounds inclusive.
    bool containPoint(const Vec3& point) const;
    void merge(const AABB& box);

    void set(const Vec3& min, const Vec3& max);
    void reset();
    bool isEmpty() const;

    // Widens the box to hold the points; it is not reset first.
    void updateMinMax(const Vec3* points, int count);
    // The box around the eight transformed corners.
    void transform(const Mat4& mat);
};

} // namespace veved2d

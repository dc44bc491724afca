#pragma once

#include "engine/base/math/Vec3.h"

namespace veved2d {

class AABB;
class Mat4;

// An oriented box: centre, three unit axes, and half sizes along them. The
// scaled axes _extentX/Y/Z are always the unit axes times _extents; every
// change of axes or extents recomputes them.
//
// Corners (getCorners), with extX/Y/Z the scaled axes: 0 c-extX+extY+extZ,
// 1 c-extX-extY+extZ, 2 c+extX-extY+extZ, 3 c+extX+extY+extZ,
// 4 c+extX+extY-extZ, 5 c+extX-extY-extZ, 6 c-extX-extY-extZ, 7 c-extX+extY-extZ.
class OBB {
public:
    Vec3 _center;
    Vec3 _xAxis;
    Vec3 _yAxis;
    Vec3 _zAxis;
    Vec3 _extentX;
    Vec3 _extentY;
    Vec3 _extentZ;
    Vec3 _extents;

    // All fields zero.
    OBB() = default;
    // The same box with identity axes.
    explicit OBB(const AABB& aabb);
    // A box fitted to the points along their principal axes; all zero for
    // no points.
    OBB(const Vec3* points, int count);

    // Inside when within the half size along each axis (bounds inclusive).
    bool containPoint(const Vec3& point) const;

    void set(const Vec3& center, const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis, const Vec3& extents);
    void reset();

    void getCorners(Vec3* dst) const;

    // Separating-axis test.
    bool intersects(const OBB& box) const;

    void transform(const Mat4& mat);

    // Index 0, 1 or 2; any other index gives the zero vector.
    Vec3 getFaceDirection(int index) const;
    Vec3 getEdgeDirection(int index) const;
    // The projection of box's corners onto axis.
    void getInterval(const OBB& box, const Vec3& axis, float& min, float& max) const;
    float projectPoint(const Vec3& point, const Vec3& axis) const;

    // Scaled axes from the unit axes and _extents; call after writing them directly.
    void computeExtentAxes();
};

} // namespace veved2d

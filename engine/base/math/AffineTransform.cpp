/*
 * Works with 2D affine transforms of six floats, where x' = a * x + c * y + tx and y' = b * x + d
 * * y + ty, and converts them to and from Mat4. Each function returns a new value and leaves its
 * arguments alone. Translate, rotate and scale put the new step before t, whereas
 * concatAffineTransforms runs t1 first and t2 after it. Rectangles of both transform kinds share
 * one bounds template that takes the matching point function.
 */
#include "engine/base/math/AffineTransform.h"

#include "engine/base/math/Mat4.h"

#include <algorithm>
#include <cmath>

namespace veved2d {

AffineTransform makeAffineTransform(float a, float b, float c, float d, float tx, float ty)
{
    return AffineTransform{a, b, c, d, tx, ty};
}

AffineTransform makeIdentityAffineTransform()
{
    return makeAffineTransform(1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
}

Vec2 applyAffineTransformToPoint(const Vec2& point, const AffineTransform& t)
{
    // The products are summed in double and narrowed once at the end, which limits rounding error.
    return Vec2(static_cast<float>(static_cast<double>(t.a) * point.x + static_cast<double>(t.c) * point.y + t.tx),
                static_cast<float>(static_cast<double>(t.b) * point.x + static_cast<double>(t.d) * point.y + t.ty));
}

// tx and ty are left out because a size has no position. The sums can be negative: a quarter turn
// (a = 0, b = 1, c = -1, d = 0) takes 2 by 3 to -3 by 2.
Size applyAffineTransformToSize(const Size& size, const AffineTransform& t)
{
    return Size(static_cast<float>(static_cast<double>(t.a) * size.width + static_cast<double>(t.c) * size.height),
                static_cast<float>(static_cast<double>(t.b) * size.width + static_cast<double>(t.d) * size.height));
}

namespace affinebounds {

// The axis-aligned bounds of the rectangle's four corners carried through apply.
template <class Transform>
Rect transformedBounds(const Rect& rect, Vec2 (*apply)(const Vec2&, const Transform&), const Transform& t)
{
    const float left = rect.getMinX(), right = rect.getMaxX();
    const float bottom = rect.getMinY(), top = rect.getMaxY();
    // All four corners are needed, since a rotation can make any of them the extreme one. The same
    // quarter turn takes a 2 by 3 rectangle at the origin to x from -3 to 0 and y from 0 to 2.
    const Vec2 corners[4] = {apply(Vec2(left, bottom), t), apply(Vec2(right, bottom), t), apply(Vec2(left, top), t),
                             apply(Vec2(right, top), t)};
    // Starting from a real corner rather than 0 keeps the origin out of the bounds.
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace affinebounds

Rect applyAffineTransformToRect(const Rect& rect, const AffineTransform& t)
{
    return affinebounds::transformedBounds(rect, &applyAffineTransformToPoint, t);
}

// Order matters: scaling by 2 as t1 and moving x by 10 as t2 sends x = 1 to 12, and the swapped
// order gives 22.
AffineTransform concatAffineTransforms(const AffineTransform& t1, const AffineTransform& t2)
{
    return makeAffineTransform(t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,
                               t1.c * t2.a + t1.d * t2.c, t1.c * t2.b + t1.d * t2.d,
                               t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty);
}

// The comparison is exact, so transforms reached by different calculations can differ through
// rounding alone.
bool affineTransformsEqual(const AffineTransform& t1, const AffineTransform& t2)
{
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}

// The offset passes through the linear part of t: under a scale of 2, moving x by 5 adds 10 to tx.
AffineTransform translateAffineTransform(const AffineTransform& t, float x, float y)
{
    return makeAffineTransform(t.a, t.b, t.c, t.d, t.a * x + t.c * y + t.tx, t.b * x + t.d * y + t.ty);
}

// The angle is in radians. tx and ty stay because the rotation happens about the origin before t
// is applied.
AffineTransform rotateAffineTransform(const AffineTransform& t, float angle)
{
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    return makeAffineTransform(t.a * c + t.c * s, t.b * c + t.d * s, t.c * c - t.a * s, t.d * c - t.b * s, t.tx,
                               t.ty);
}

AffineTransform scaleAffineTransform(const AffineTransform& t, float sx, float sy)
{
    return makeAffineTransform(t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty);
}

AffineTransform invertAffineTransform(const AffineTransform& t)
{
    // The determinant a * d - b * c must not be 0. For a scale of 2 with tx = 10, k is 0.25, which
    // gives a = 0.5 and tx = -5, so 12 goes back to 1.
    const float k = 1.0f / (t.a * t.d - t.b * t.c);
    return makeAffineTransform(k * t.d, -k * t.b, -k * t.c, k * t.a, k * (t.c * t.ty - t.d * t.tx),
                               k * (t.b * t.tx - t.a * t.ty));
}

// The point lies at z = 0 with w = 1, so the translation counts. The resulting z and w are dropped
// without a division.
Vec2 applyTransformToPoint(const Vec2& point, const Mat4& transform)
{
    Vec4 v(point.x, point.y, 0.0f, 1.0f);
    transform.transformVector(&v);
    return Vec2(v.x, v.y);
}

Rect applyTransformToRect(const Rect& rect, const Mat4& transform)
{
    return affinebounds::transformedBounds(rect, &applyTransformToPoint, transform);
}

AffineTransform mat4ToAffineTransform(const Mat4& transform)
{
    const float* m = transform.m;
    // Mat4 is stored column by column, so the translation sits at 12 and 13. The remaining
    // entries, such as those for z, are lost.
    return makeAffineTransform(m[0], m[1], m[4], m[5], m[12], m[13]);
}

Mat4 affineTransformToMat4(const AffineTransform& t)
{
    Mat4 result;
    // Clears whatever the constructor left, since the entries not set below must be 0.
    std::fill(result.m, result.m + 16, 0.0f);
    result.m[0] = t.a;
    result.m[1] = t.b;
    result.m[4] = t.c;
    result.m[5] = t.d;
    result.m[12] = t.tx;
    result.m[13] = t.ty;
    // The ones at 10 and 15 let z and w pass through unchanged.
    result.m[10] = 1.0f;
    result.m[15] = 1.0f;
    return result;
}

// Here m2 acts on a column vector first, the reverse of concatAffineTransforms, where the first
// argument does.
Mat4 concatTransforms(const Mat4& m1, const Mat4& m2)
{
    return m1 * m2;
}

} // namespace veved2d

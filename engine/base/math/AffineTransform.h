#pragma once

#include "engine/base/math/Geometry.h"
#include "engine/base/math/Vec2.h"

namespace veved2d {

class Mat4;

// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
struct AffineTransform {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
    float tx = 0.0f;
    float ty = 0.0f;
};

AffineTransform makeAffineTransform(float a, float b, float c, float d, float tx, float ty);
AffineTransform makeIdentityAffineTransform();

Vec2 applyAffineTransformToPoint(const Vec2& point, const AffineTransform& t);
Size applyAffineTransformToSize(const Size& size, const AffineTransform& t);
// The bounding rectangle of the transformed corners.
Rect applyAffineTransformToRect(const Rect& rect, const AffineTransform& t);

// t1 first, then t2.
AffineTransform concatAffineTransforms(const AffineTransform& t1, const AffineTransform& t2);
bool affineTransformsEqual(const AffineTransform& t1, const AffineTransform& t2);

// Each of these applies its operation before t.
AffineTransform translateAffineTransform(const AffineTransform& t, float x, float y);
AffineTransform rotateAffineTransform(const AffineTransform& t, float angle);
AffineTransform scaleAffineTransform(const AffineTransform& t, float sx, float sy);

// No guard against a zero determinant.
AffineTransform invertAffineTransform(const AffineTransform& t);

// (x, y, 0, 1) through the matrix; x and y of the result.
Vec2 applyTransformToPoint(const Vec2& point, const Mat4& transform);
// The x/y bounding rectangle of the transformed corners.
Rect applyTransformToRect(const Rect& rect, const Mat4& transform);
// a, b, c, d, tx, ty from elements 0, 1, 4, 5, 12, 13.
AffineTransform mat4ToAffineTransform(const Mat4& transform);
// The inverse mapping; elements 10 and 15 are 1, the others 0.
Mat4 affineTransformToMat4(const AffineTransform& t);

// m1 · m2.
Mat4 concatTransforms(const Mat4& m1, const Mat4& m2);

} // namespace veved2d

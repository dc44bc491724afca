/*
 * Quaternion arithmetic for rotations: conversion from and to axis and angle, products, inverses
 * and several interpolations. Constructors and set overloads funnel into the createFrom functions
 * or the four-value set, and the get forms work on a copy. slerp approximates with polynomials and
 * takes the shorter arc, while squad is built from three calls of a trigonometric version that
 * keeps signs as given. The interpolations on the sphere expect unit inputs.
 */
#include "engine/base/math/Quaternion.h"

#include "engine/base/math/Mat4.h"
#include "engine/base/math/MathUtil.h"

#include <cmath>

namespace veved2d {

Quaternion::Quaternion(const float* array)
{
    set(array);
}

Quaternion::Quaternion(const Mat4& m) : Quaternion()
{
    set(m);
}

Quaternion::Quaternion(const Vec3& axis, float angle)
{
    set(axis, angle);
}

const Quaternion& Quaternion::identity()
{
    // Built on the first call, so it is also usable from the initialisers of other static objects.
    static const Quaternion value(0.0f, 0.0f, 0.0f, 1.0f);
    return value;
}

const Quaternion& Quaternion::zero()
{
    static const Quaternion value(0.0f, 0.0f, 0.0f, 0.0f);
    return value;
}

void Quaternion::createFromRotationMatrix(const Mat4& m, Quaternion* dst)
{
    m.getRotation(dst);
}

void Quaternion::createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst)
{
    // Angles are in radians. The axis is normalised in a copy, so its length doesn't matter:
    // (0,0,2) with pi gives about (0,0,1,0).
    const float halfAngle = angle * 0.5f;
    const float sinHalfAngle = std::sin(halfAngle);

    Vec3 normal(axis);
    normal.normalize();
    dst->x = normal.x * sinHalfAngle;
    dst->y = normal.y * sinHalfAngle;
    dst->z = normal.z * sinHalfAngle;
    dst->w = std::cos(halfAngle);
}

void Quaternion::conjugate()
{
    x = -x;
    y = -y;
    z = -z;
}

Quaternion Quaternion::getConjugated() const
{
    Quaternion q(*this);
    q.conjugate();
    return q;
}

bool Quaternion::inverse()
{
    // n is the squared length, so the cutoff below refuses lengths under about 0.001 and leaves
    // the value unchanged. For (0,0,0,2), n is 4 and w becomes 0.5.
    float n = x * x + y * y + z * z + w * w;
    if (n == 1.0f) {
        conjugate();
        return true;
    }
    if (n < MATH_EPSILON)
        return false;
    x = -x / n;
    y = -y / n;
    z = -z / n;
    w = w / n;
    return true;
}

Quaternion Quaternion::getInversed() const
{
    Quaternion q(*this);
    q.inverse();
    return q;
}

void Quaternion::multiply(const Quaternion& q)
{
    multiply(*this, q, this);
}

// The product q1 * q2, which as a rotation applies q2 first. Locals hold the result because dst
// may be an operand, as in the one-argument form.
void Quaternion::multiply(const Quaternion& q1, const Quaternion& q2, Quaternion* dst)
{
    const float x = q1.w * q2.x + q1.x * q2.w + q1.y * q2.z - q1.z * q2.y;
    const float y = q1.w * q2.y - q1.x * q2.z + q1.y * q2.w + q1.z * q2.x;
    const float z = q1.w * q2.z + q1.x * q2.y - q1.y * q2.x + q1.z * q2.w;
    const float w = q1.w * q2.w - q1.x * q2.x - q1.y * q2.y - q1.z * q2.z;
    dst->set(x, y, z, w);
}

void Quaternion::normalize()
{
    float n = x * x + y * y + z * z + w * w;
    if (n == 1.0f)
        return;
    n = std::sqrt(n);
    // Tested after the square root, so this limit is on the length itself, unlike in inverse.
    if (n < MATH_EPSILON)
        return;
    n = 1.0f / n;
    x *= n;
    y *= n;
    z *= n;
    w *= n;
}

Quaternion Quaternion::getNormalized() const
{
    Quaternion q(*this);
    q.normalize();
    return q;
}

void Quaternion::set(float xx, float yy, float zz, float ww)
{
    x = xx;
    y = yy;
    z = zz;
    w = ww;
}

void Quaternion::set(const float* array)
{
    set(array[0], array[1], array[2], array[3]);
}

void Quaternion::set(const Mat4& m)
{
    createFromRotationMatrix(m, this);
}

void Quaternion::set(const Vec3& axis, float angle)
{
    createFromAxisAngle(axis, angle, this);
}

void Quaternion::set(const Quaternion& q)
{
    *this = q;
}

void Quaternion::setIdentity()
{
    set(0.0f, 0.0f, 0.0f, 1.0f);
}

float Quaternion::toAxisAngle(Vec3* axis) const
{
    // acos needs w within -1 to 1, hence the normalised copy. (0,0,1,0) gives axis z and 2 *
    // acos(0) = pi.
    const Quaternion q = getNormalized();
    axis->set(q.x, q.y, q.z);
    axis->normalize();
    return 2.0f * std::acos(q.w);
}

void Quaternion::lerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst)
{
    if (t == 0.0f) {
        *dst = q1;
        return;
    }
    if (t == 1.0f) {
        *dst = q2;
        return;
    }
    const float t1 = 1.0f - t;
    // Blends the components without normalising: halfway from (0,0,0,1) to (1,0,0,0) is
    // (0.5,0,0,0.5), of length about 0.707.
    dst->set(t1 * q1.x + t * q2.x, t1 * q1.y + t * q2.y, t1 * q1.z + t * q2.z, t1 * q1.w + t * q2.w);
}

namespace quatslerp {

float dot(const Quaternion& a, const Quaternion& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// 1 + ((((s - 16)·k - 1/630)·(s - 9)·v + 1/30)·(s - 4)·v - 1/3)·(s - 1)·v
float series(float s, float v, float k)
{
    // With s = f * f and v = 1 - cos(angle), f times this approximates sin(f * angle) /
    // sin(angle). It is exactly 1 at s = 1.
    return 1.0f + ((((s - 16.0f) * k - 0.0015873016f) * (s - 9.0f) * v + 0.033333335f) * (s - 4.0f) * v
                   - 0.33333334f)
                      * (s - 1.0f) * v;
}

} // namespace quatslerp

void Quaternion::slerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst)
{
    if (t == 0.0f || q1 == q2) {
        *dst = q1;
        return;
    }
    if (t == 1.0f) {
        *dst = q2;
        return;
    }

    // Polynomial approximation of the spherical interpolation (no trigonometry).
    const float c = quatslerp::dot(q1, q2);
    // q and -q are the same rotation; a negative dot product flips q1's weight so the path takes
    // the shorter arc.
    const float alpha = c >= 0 ? 1.0f : -1.0f;
    const float halfY = 1.0f + alpha * c;

    // Splits the path at its midpoint and blends that with the nearer end. For t = 0.25: f1 = 0.5
    // for the midpoint, f2a = 0.5 for q1 and f2b = 0 for q2.
    float f2b = t - 0.5f;
    float u = f2b >= 0 ? f2b : -f2b;
    float f2a = u - f2b;
    f2b += u;
    u += u;
    float f1 = 1.0f - u;

    // A quadratic estimate refined by one Newton step toward 1 / sqrt(2 * halfY), the factor that
    // normalises the midpoint. halfY * h is then the cosine of half the angle between the inputs.
    float h = 1.09f - (0.476537f - 0.0903321f * halfY) * halfY;
    h *= 1.5f - halfY * h * h;
    const float v = 1.0f - halfY * h;

    const float k = 4.409171e-5f * v;
    const float r1 = quatslerp::series(f1 * f1, v, k);
    const float r2 = quatslerp::series(u * u, v, k);

    f1 *= r1 * h;
    f2a *= r2;
    f2b *= r2;
    const float a = alpha * (f1 + f2a);
    const float b = f1 + f2b;

    const Quaternion q(a * q1.x + b * q2.x, a * q1.y + b * q2.y, a * q1.z + b * q2.z, a * q1.w + b * q2.w);
    // One Newton step toward 1 / length, accurate because q is already close to unit length.
    const float n = 1.5f - 0.5f * quatslerp::dot(q, q);
    dst->set(q.x * n, q.y * n, q.z * n, q.w * n);
}

void Quaternion::squad(const Quaternion& q1, const Quaternion& q2, const Quaternion& s1, const Quaternion& s2,
                       float t, Quaternion* dst)
{
    Quaternion a, b;
    slerpForSquad(q1, q2, t, &a);
    slerpForSquad(s1, s2, t, &b);
    // The weight is 0 at both ends and 0.5 in the middle, so s1 and s2 bend the curve while it
    // still starts at q1 and ends at q2.
    slerpForSquad(a, b, 2.0f * t * (1.0f - t), dst);
}

void Quaternion::slerpForSquad(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst)
{
    const float c = quatslerp::dot(q1, q2);
    // Here acos would leave its domain or the sine would be zero, so q1 is returned whatever t is.
    if (std::fabs(c) >= 1.0f) {
        *dst = q1;
        return;
    }
    const float omega = std::acos(c);
    const float s = std::sqrt(1.0f - c * c);
    if (std::fabs(s) <= 0.00001f) {
        *dst = q1;
        return;
    }
    const float r1 = std::sin((1 - t) * omega) / s;
    const float r2 = std::sin(t * omega) / s;
    dst->set(q1.x * r1 + q2.x * r2, q1.y * r1 + q2.y * r2, q1.z * r1 + q2.z * r2, q1.w * r1 + q2.w * r2);
}

} // namespace veved2d

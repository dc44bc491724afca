/*
 * Carries out 3D vector arithmetic, with the in-place cross and clamp calling the static forms
 * with this as both input and dst. The cross product is delegated to a MathUtil kernel, and angle
 * builds on it. Normalising starts from the squared length, so a unit vector returns before the
 * square root.
 */
#include "engine/base/math/Vec3.h"

#include "engine/base/math/MathUtil.h"

#include <cmath>

namespace veved2d {

Vec3::Vec3(const float* array)
{
    set(array);
}

Vec3::Vec3(const Vec3& p1, const Vec3& p2)
{
    set(p1, p2);
}

void Vec3::set(float xx, float yy, float zz)
{
    x = xx;
    y = yy;
    z = zz;
}

void Vec3::set(const float* array)
{
    x = array[0];
    y = array[1];
    z = array[2];
}

void Vec3::set(const Vec3& p1, const Vec3& p2)
{
    x = p2.x - p1.x;
    y = p2.y - p1.y;
    z = p2.z - p1.z;
}

Vec3 Vec3::fromColor(unsigned int color)
{
    // Bits above the low 24 are masked away; 0xFF8000 gives (1, 128 / 255, 0).
    return Vec3(((color >> 16) & 255) / 255.0f, ((color >> 8) & 255) / 255.0f, (color & 255) / 255.0f);
}

void Vec3::add(const Vec3& v1, const Vec3& v2, Vec3* dst)
{
    dst->set(v1.x + v2.x, v1.y + v2.y, v1.z + v2.z);
}

void Vec3::subtract(const Vec3& v1, const Vec3& v2, Vec3* dst)
{
    dst->set(v1.x - v2.x, v1.y - v2.y, v1.z - v2.z);
}

void Vec3::cross(const Vec3& v)
{
    cross(*this, v, this);
}

void Vec3::cross(const Vec3& v1, const Vec3& v2, Vec3* dst)
{
    MathUtil::crossVec3(&v1.x, &v2.x, &dst->x);
}

float Vec3::length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

float Vec3::distance(const Vec3& v) const
{
    return std::sqrt(distanceSquared(v));
}

float Vec3::distanceSquared(const Vec3& v) const
{
    const float dx = v.x - x;
    const float dy = v.y - y;
    const float dz = v.z - z;
    return dx * dx + dy * dy + dz * dz;
}

void Vec3::normalize()
{
    float n = x * x + y * y + z * z;
    if (n == 1.0f)
        return;
    n = std::sqrt(n);
    // Tested before the reciprocal, so a zero vector stays zero instead of dividing by zero.
    if (n < MATH_TOLERANCE)
        return;
    n = 1.0f / n;
    x *= n;
    y *= n;
    z *= n;
}

Vec3 Vec3::getNormalized() const
{
    Vec3 v(*this);
    v.normalize();
    return v;
}

float Vec3::angle(const Vec3& v1, const Vec3& v2)
{
    Vec3 c;
    cross(v1, v2, &c);
    // The cross length supplies the sine part and the dot product the cosine part; the addend
    // makes a zero vector give pi / 2.
    return std::atan2(c.length() + 1e-37f, v1.dot(v2));
}

void Vec3::clamp(const Vec3& min, const Vec3& max)
{
    clamp(*this, min, max, this);
}

void Vec3::clamp(const Vec3& v, const Vec3& min, const Vec3& max, Vec3* dst)
{
    // All of v is read before dst is written, so dst may be v itself.
    const float lo[3] = {v.x < min.x ? min.x : v.x, v.y < min.y ? min.y : v.y, v.z < min.z ? min.z : v.z};
    dst->x = lo[0] > max.x ? max.x : lo[0];
    dst->y = lo[1] > max.y ? max.y : lo[1];
    dst->z = lo[2] > max.z ? max.z : lo[2];
}

void Vec3::smooth(const Vec3& target, float elapsedTime, float responseTime)
{
    // With elapsed 1 and response 3 the step is a quarter of the gap; a response of 0 covers all
    // of it.
    if (elapsedTime > 0)
        *this += (target - *this) * elapsedTime / (elapsedTime + responseTime);
}

} // namespace veved2d

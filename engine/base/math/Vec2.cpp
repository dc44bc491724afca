/*
 * Implements 2D vector arithmetic, angles and rotation, plus tests on lines and segments given by
 * their end points. The line tests share one path: a pair with coinciding end points is rejected,
 * then compute yields a denominator and two numerators whose zeros tell crossing, parallel and
 * coincident lines apart. The segment tests build on these by limiting the parameters to 0..1 or
 * by intersecting coordinate ranges. The zero comparisons are exact, with no tolerance.
 */
#include "engine/base/math/Vec2.h"

#include "engine/base/math/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace veved2d {

void Vec2::add(const Vec2& v1, const Vec2& v2, Vec2* dst)
{
    dst->x = v1.x + v2.x;
    dst->y = v1.y + v2.y;
}

void Vec2::subtract(const Vec2& v1, const Vec2& v2, Vec2* dst)
{
    dst->x = v1.x - v2.x;
    dst->y = v1.y - v2.y;
}

float Vec2::dot(const Vec2& v1, const Vec2& v2)
{
    return v1.x * v2.x + v1.y * v2.y;
}

float Vec2::length() const
{
    return std::sqrt(x * x + y * y);
}

float Vec2::distance(const Vec2& other) const
{
    const float dx = other.x - x;
    const float dy = other.y - y;
    return std::sqrt(dx * dx + dy * dy);
}

bool Vec2::equals(const Vec2& other) const
{
    return std::fabs(x - other.x) < MATH_FLOAT_EPSILON && std::fabs(y - other.y) < MATH_FLOAT_EPSILON;
}

bool Vec2::fuzzyEquals(const Vec2& other, float variance) const
{
    return x - variance <= other.x && other.x <= x + variance && y - variance <= other.y
           && other.y <= y + variance;
}

void Vec2::normalize()
{
    // Still the squared length here, so a unit vector skips the square root. (3, 4) gives 25, then
    // 5, and is scaled by 0.2 to (0.6, 0.8).
    float n = x * x + y * y;
    if (n == 1.0f)
        return;
    n = std::sqrt(n);
    if (n < MATH_TOLERANCE)
        return;
    n = 1.0f / n;
    x *= n;
    y *= n;
}

Vec2 Vec2::getNormalized() const
{
    Vec2 v(*this);
    v.normalize();
    return v;
}

void Vec2::clamp(const Vec2& min, const Vec2& max)
{
    clamp(*this, min, max, this);
}

void Vec2::clamp(const Vec2& v, const Vec2& min, const Vec2& max, Vec2* dst)
{
    float cx = v.x < min.x ? min.x : v.x;
    float cy = v.y < min.y ? min.y : v.y;
    // Applied last, so max wins if min exceeds it.
    dst->x = cx > max.x ? max.x : cx;
    dst->y = cy > max.y ? max.y : cy;
}

Vec2 Vec2::forAngle(float a)
{
    return Vec2(std::cos(a), std::sin(a));
}

float Vec2::angle(const Vec2& v1, const Vec2& v2)
{
    const float cross = v1.x * v2.y - v2.x * v1.y;
    // The tiny addend keeps the first argument above zero, so a zero vector gives pi / 2 rather
    // than atan2(0, 0).
    return std::atan2(std::fabs(cross) + 1e-37f, dot(v1, v2));
}

float Vec2::getAngle(const Vec2& other) const
{
    const Vec2 a = getNormalized();
    const Vec2 b = other.getNormalized();
    // Positive when other lies counter-clockwise: from (1, 0) to (0, 1) the cross term is 1 and
    // the dot product 0, giving pi / 2.
    const float result = std::atan2(a.x * b.y - a.y * b.x, dot(a, b));
    if (std::fabs(result) < MATH_FLOAT_EPSILON)
        return 0.0f;
    return result;
}

void Vec2::rotate(const Vec2& point, float angle)
{
    const float sinAngle = std::sin(angle);
    const float cosAngle = std::cos(angle);
    if (point.isZero()) {
        // The line for y still needs the old x, so the new one waits in tempX.
        const float tempX = x * cosAngle - y * sinAngle;
        y = y * cosAngle + x * sinAngle;
        x = tempX;
    } else {
        const float tempX = x - point.x;
        const float tempY = y - point.y;
        x = tempX * cosAngle - tempY * sinAngle + point.x;
        y = tempY * cosAngle + tempX * sinAngle + point.y;
    }
}

Vec2 Vec2::rotateByAngle(const Vec2& pivot, float angle) const
{
    Vec2 v(*this);
    v.rotate(pivot, angle);
    return v;
}

namespace vec2lines {

struct Terms {
    float denom;
    float sNumerator;
    float tNumerator;
};

// Solves A + s(B - A) = C + t(D - C) without dividing. A zero denom means parallel directions;
// sNumerator is then zero when A lies on line C-D, and tNumerator when C lies on line A-B.
Terms compute(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D)
{
    Terms r;
    r.denom = (B.x - A.x) * (D.y - C.y) - (D.x - C.x) * (B.y - A.y);
    r.sNumerator = (A.y - C.y) * (D.x - C.x) - (A.x - C.x) * (D.y - C.y);
    r.tNumerator = (A.y - C.y) * (B.x - A.x) - (A.x - C.x) * (B.y - A.y);
    return r;
}

bool undefined(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D)
{
    return A == B || C == D;
}

} // namespace vec2lines

bool Vec2::isLineIntersect(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D, float* S, float* T)
{
    if (vec2lines::undefined(A, B, C, D))
        return false;
    const vec2lines::Terms terms = vec2lines::compute(A, B, C, D);
    if (terms.denom == 0.0f)
        return false;
    // For A (0, 0), B (4, 0), C (1, -1), D (1, 1) the terms are 8, 2 and 4, so S = 0.25 and T =
    // 0.5.
    if (S)
        *S = terms.sNumerator / terms.denom;
    if (T)
        *T = terms.tNumerator / terms.denom;
    return true;
}

bool Vec2::isLineOverlap(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D)
{
    if (vec2lines::undefined(A, B, C, D))
        return false;
    const vec2lines::Terms terms = vec2lines::compute(A, B, C, D);
    return terms.denom == 0.0f && (terms.sNumerator == 0.0f || terms.tNumerator == 0.0f);
}

// Coincident lines do not count as parallel here; isLineOverlap reports those.
bool Vec2::isLineParallel(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D)
{
    if (vec2lines::undefined(A, B, C, D))
        return false;
    const vec2lines::Terms terms = vec2lines::compute(A, B, C, D);
    return terms.denom == 0.0f && terms.sNumerator != 0.0f && terms.tNumerator != 0.0f;
}

// End points are included. Collinear segments return false even when they overlap, because their
// denom is zero.
bool Vec2::isSegmentIntersect(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D)
{
    float s = 0, t = 0;
    return isLineIntersect(A, B, C, D, &s, &t) && s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f;
}

bool Vec2::isOneDimensionSegmentOverlap(float A, float B, float C, float D, float* S, float* E)
{
    const float abMin = std::min(A, B);
    const float abMax = std::max(A, B);
    const float cdMin = std::min(C, D);
    const float cdMax = std::max(C, D);

    // Strict comparisons let ranges that merely touch count as overlapping. Horizontal and
    // vertical segments depend on this, as their range on one axis is a single value.
    if (abMax < cdMin || cdMax < abMin)
        return false;

    // AB 2..6 with CD 0..4 gives 2..4; 0..3 with 2..5 gives 2..3; 0..10 around 3..5 gives 3..5.
    if (abMin >= cdMin && abMin <= cdMax) {
        *S = abMin;
        *E = std::min(abMax, cdMax);
    } else if (abMax >= cdMin && abMax <= cdMax) {
        *S = cdMin;
        *E = abMax;
    } else {
        *S = cdMin;
        *E = cdMax;
    }
    return true;
}

bool Vec2::isSegmentOverlap(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D, Vec2* S, Vec2* E)
{
    if (!isLineOverlap(A, B, C, D))
        return false;
    // Held locally so that S and E stay unwritten unless both axes overlap.
    Vec2 start, end;
    if (!isOneDimensionSegmentOverlap(A.x, B.x, C.x, D.x, &start.x, &end.x)
        || !isOneDimensionSegmentOverlap(A.y, B.y, C.y, D.y, &start.y, &end.y))
        return false;
    if (S)
        *S = start;
    if (E)
        *E = end;
    return true;
}

Vec2 Vec2::getIntersectPoint(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D)
{
    float s = 0, t = 0;
    if (isLineIntersect(A, B, C, D, &s, &t))
        return Vec2(A.x + s * (B.x - A.x), A.y + s * (B.y - A.y));
    return Vec2::ZERO;
}

} // namespace veved2d

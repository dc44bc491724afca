/*
 * Keeps a list of control points and evaluates a smooth curve through them by cubic Hermite
 * interpolation. While _autoCalc is on, adding or updating a point rebuilds the tangents that
 * interpolation reads. The overload taking only t gives every segment an equal share of 0 to 1,
 * whatever its length, and passes the segment and remainder to the indexed overload.
 */
#include "engine/scene3d/particles/system/PUSpline.h"

#include "engine/base/Log.h"

#include <cmath>

namespace veved2d {

namespace {

// Each group of four weighs p1, p2, t1 and t2 for one power of t, from the cube down to 1.
const float kHermite[16] = {2, -2, 1, 1, -3, 3, -2, -1, 0, 0, 1, 0, 1, 0, 0, 0};
const Vec3 kZero(0.0f, 0.0f, 0.0f);

} // namespace

PUSpline::PUSpline()
    : _autoCalc(true)
    , _coeffs(kHermite)
{
}

void PUSpline::addControlPoint(const Vec3& p)
{
    if (_points.size() >= MAX_POINTS) {
        if (!_fullLogged)
            log("PUSpline: a path holds at most %zu points; further points are refused", MAX_POINTS);
        // clearControlPoints leaves this set, so refilling the path does not log again.
        _fullLogged = true;
        return;
    }
    _points.push_back(p);
    if (_autoCalc)
        recalculateTangents();
}

void PUSpline::updateControlPoint(unsigned short index, const Vec3& value)
{
    if (index >= _points.size())
        return;
    _points[index] = value;
    if (_autoCalc)
        recalculateTangents();
}

const Vec3& PUSpline::getControlPoint(unsigned short index) const
{
    return index < _points.size() ? _points[index] : kZero;
}

unsigned short PUSpline::getNumControlPoints() const
{
    return static_cast<unsigned short>(_points.size());
}

void PUSpline::clearControlPoints()
{
    _points.clear();
    _tangents.clear();
}

void PUSpline::recalculateTangents()
{
    const size_t n = _points.size();
    if (n < 2)
        return;
    const Vec3& first = _points[0];
    const Vec3& last = _points[n - 1];
    // A closed path repeats its first point exactly at the end: for A, B, C, A both end tangents
    // are (B - C) / 2.
    const bool closed = first.x == last.x && first.y == last.y && first.z == last.z;
    _tangents.resize(n);
    for (size_t i = 0; i < n; ++i) {
        if (i == 0)
            _tangents[i] = closed ? (_points[1] - _points[n - 2]) * 0.5f : (_points[1] - _points[0]) * 0.5f;
        else if (i == n - 1)
            _tangents[i] = closed ? _tangents[0] : (_points[i] - _points[i - 1]) * 0.5f;
        else
            _tangents[i] = (_points[i + 1] - _points[i - 1]) * 0.5f;
    }
}

Vec3 PUSpline::interpolate(float t) const
{
    if (_points.empty())
        return kZero;
    // The negated test also turns NaN into 0 before the cast below.
    if (!(t > 0.0f))
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    // With five points, t = 0.625 gives 2.5: segment 2 at 0.5.
    const float fSeg = t * static_cast<float>(_points.size() - 1);
    const auto segIdx = static_cast<unsigned int>(fSeg);
    return interpolate(segIdx, fSeg - static_cast<float>(segIdx));
}

Vec3 PUSpline::interpolate(unsigned int fromIndex, float t) const
{
    const size_t n = _points.size();
    if (n == 0)
        return kZero;
    if (fromIndex >= n)
        return _points[n - 1];
    // Also keeps fromIndex + 1 in range below. t is not clamped here, so values outside 0 to 1
    // extrapolate.
    if (fromIndex + 1 == n || t == 0.0f)
        return _points[fromIndex];
    if (t == 1.0f)
        return _points[fromIndex + 1];

    // Tangents missing (automatic calculation off) count as zero.
    const Vec3& t1 = fromIndex < _tangents.size() ? _tangents[fromIndex] : kZero;
    const Vec3& t2 = fromIndex + 1 < _tangents.size() ? _tangents[fromIndex + 1] : kZero;
    const Vec3& p1 = _points[fromIndex];
    const Vec3& p2 = _points[fromIndex + 1];
    const float g[16] = {p1.x, p1.y, p1.z, 1, p2.x, p2.y, p2.z, 1, t1.x, t1.y, t1.z, 1, t2.x, t2.y, t2.z, 1};
    Mat4 pt;
    Mat4::multiply(Mat4(g), _coeffs, &pt);
    Vec3 result;
    pt.transformVector(t * t * t, t * t, t, 1.0f, &result);
    return result;
}

} // namespace veved2d

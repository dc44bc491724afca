#pragma once

#include "engine/base/math/Mat4.h"
#include "engine/base/math/Vec3.h"

#include <cstddef>
#include <vector>

namespace veved2d {

// A cubic Hermite curve through 3D control points with Catmull-Rom tangents.
class PUSpline {
public:
    PUSpline();

    // At most MAX_POINTS points (their index is 16 bits): a further one is
    // refused with one log line.
    static constexpr size_t MAX_POINTS = 65535;
    void addControlPoint(const Vec3& p);
    // Out of range: nothing happens.
    void updateControlPoint(unsigned short index, const Vec3& value);
    // Out of range: (0, 0, 0).
    const Vec3& getControlPoint(unsigned short index) const;
    unsigned short getNumControlPoints() const;
    void clearControlPoints();
    void setAutoCalculate(bool autoCalc) { _autoCalc = autoCalc; }
    void recalculateTangents();

    // t over the whole curve, clamped to 0..1 (NaN taken as 0); (0, 0, 0)
    // for a curve without points.
    Vec3 interpolate(float t) const;
    // t within one segment; a segment past the last point gives that point.
    Vec3 interpolate(unsigned int fromIndex, float t) const;

private:
    bool _autoCalc;
    bool _fullLogged = false;
    std::vector<Vec3> _points;
    std::vector<Vec3> _tangents;
    Mat4 _coeffs;
};

} // namespace veved2d

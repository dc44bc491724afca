/*
 * Builds oriented boxes, moves them and tests them against points and each other. Fitting to
 * points takes the eigenvectors of their covariance as axes, then measures the points in that
 * frame to get centre and half sizes. The overlap test takes its directions from the corners,
 * projects both boxes onto them and looks for a gap. Corners come from the scaled axes, so each
 * path that changes axes or half sizes ends in computeExtentAxes.
 */
#include "engine/base/math/OBB.h"

#include "engine/base/math/AABB.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/MathUtil.h"

#include <cmath>

namespace veved2d {

namespace obbfit {

// Covariance of the points; the rest of the 4x4 matrix is the identity's.
Mat4 covariance(const Vec3* points, int count)
{
    // Sums are kept in double because entry subtracts two values that can be large and nearly
    // equal when the points lie far from the origin.
    double sx = 0, sy = 0, sz = 0, sxx = 0, syy = 0, szz = 0, sxy = 0, sxz = 0, syz = 0;
    for (int i = 0; i < count; ++i) {
        const double x = points[i].x, y = points[i].y, z = points[i].z;
        sx += x;
        sy += y;
        sz += z;
        sxx += x * x;
        syy += y * y;
        szz += z * z;
        sxy += x * y;
        sxz += x * z;
        syz += y * z;
    }
    const double n = count;
    // Mean product minus product of means. For x values 0 and 2: products 4, sums 2, so (4 - 2 * 2
    // / 2) / 2 = 1. A count of zero would divide by zero; the fitting constructor returns before
    // that.
    const auto entry = [n, count](double products, double s1, double s2) {
        return static_cast<float>(products - s1 * s2 / n) / count;
    };
    Mat4 cov;
    cov.setZero();
    cov.m[0] = entry(sxx, sx, sx);
    cov.m[5] = entry(syy, sy, sy);
    cov.m[10] = entry(szz, sz, sz);
    cov.m[1] = cov.m[4] = entry(sxy, sx, sy);
    cov.m[6] = cov.m[9] = entry(syz, sy, sz);
    cov.m[2] = cov.m[8] = entry(sxz, sx, sz);
    cov.m[15] = 1.0f;
    return cov;
}

// Cyclic Jacobi eigenvalue method on the symmetric 3x3 part of a; the
// eigenvectors end up as the first three columns of the result.
Mat4 eigenVectors(Mat4 a)
{
    // The parameter a is a by-value working copy, and only its diagonal and the entries above it
    // are read or changed.
    const auto at = [&a](int row, int col) -> float& { return a.m[col * 4 + row]; };
    Mat4 v;
    const auto vat = [&v](int row, int col) -> float& { return v.m[col * 4 + row]; };

    // d holds the current diagonal, b its value at the start of the sweep and z the changes
    // gathered during the sweep.
    double b[3], d[3], z[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        b[i] = d[i] = at(i, i);

    // Equivalent to g' = c * g - s * h and h' = s * g + c * h, with tau = s / (1 + c); written as
    // corrections to the old values, which limits rounding error.
    const auto rotate = [](float& g, float& h, double s, double tau) {
        const double gg = g, hh = h;
        g = static_cast<float>(gg - s * (hh + gg * tau));
        h = static_cast<float>(hh + s * (gg - hh * tau));
    };

    for (int sweep = 0; sweep < 50; ++sweep) {
        double sum = 0;
        for (int p = 0; p < 2; ++p)
            for (int q = p + 1; q < 3; ++q)
                sum += std::fabs(at(p, q));
        // Off-diagonal entries that are already negligible end the loop. If that happens in the
        // first sweep, v is still the identity.
        if (sum < MATH_FLOAT_EPSILON)
            break;

        // The first three sweeps rotate away only the larger entries; later ones take any nonzero
        // entry. An entry of zero never passes the comparison, so the divisions by apq below are
        // not reached with it.
        const double threshold = sweep < 3 ? 0.2 * sum / 9.0 : 0.0;
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                const double apq = at(p, q);
                const double g = 100.0 * std::fabs(apq);
                // After four sweeps, an entry too small to alter either diagonal value even when
                // multiplied by 100 is simply cleared.
                if (sweep > 3 && std::fabs(d[p]) + g == std::fabs(d[p]) && std::fabs(d[q]) + g == std::fabs(d[q])) {
                    at(p, q) = 0.0f;
                } else if (std::fabs(apq) > threshold) {
                    double h = d[q] - d[p];
                    double t;
                    // For a tiny apq, t = apq / h is accurate enough and avoids squaring a huge
                    // theta.
                    if (std::fabs(h) + g == std::fabs(h)) {
                        t = apq / h;
                    } else {
                        // t is the smaller root of t * t + 2 * theta * t - 1 = 0, which keeps the
                        // rotation within 45 degrees. With equal diagonals of 1 and apq = 1, theta
                        // is 0 and t is 1, and the diagonal becomes 0 and 2.
                        const double theta = 0.5 * h / apq;
                        t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
                        if (theta < 0.0)
                            t = -t;
                    }
                    const double c = 1.0 / std::sqrt(1.0 + t * t);
                    const double s = t * c;
                    const double tau = s / (1.0 + c);
                    h = t * apq;
                    z[p] -= h;
                    z[q] += h;
                    d[p] -= h;
                    d[q] += h;
                    at(p, q) = 0.0f;
                    // Three ranges of j cover the remaining entries of rows and columns p and q
                    // while staying above the diagonal. The last loop applies the same rotation to
                    // v, accumulating the eigenvectors.
                    for (int j = 0; j < p; ++j)
                        rotate(at(j, p), at(j, q), s, tau);
                    for (int j = p + 1; j < q; ++j)
                        rotate(at(p, j), at(j, q), s, tau);
                    for (int j = q + 1; j < 3; ++j)
                        rotate(at(p, j), at(q, j), s, tau);
                    for (int j = 0; j < 3; ++j)
                        rotate(vat(j, p), vat(j, q), s, tau);
                }
            }
        }
        // Rebuilding d from the sweep's summed changes keeps rounding errors of the single updates
        // from piling up.
        for (int i = 0; i < 3; ++i) {
            b[i] += z[i];
            d[i] = b[i];
            z[i] = 0;
        }
    }
    return v;
}

} // namespace obbfit

OBB::OBB(const AABB& aabb)
{
    _center = (aabb._min + aabb._max) * 0.5f;
    _xAxis.set(1.0f, 0.0f, 0.0f);
    _yAxis.set(0.0f, 1.0f, 0.0f);
    _zAxis.set(0.0f, 0.0f, 1.0f);
    _extents = (aabb._max - aabb._min) * 0.5f;
    computeExtentAxes();
}

OBB::OBB(const Vec3* points, int count)
{
    // Returning here leaves the fields at their zero defaults.
    if (!points || count < 1)
        return;

    // A single point has zero covariance, so the axes stay those of the identity and the box has
    // zero half sizes.
    const Mat4 orientation = obbfit::eigenVectors(obbfit::covariance(points, count));
    // The eigenvector matrix is a rotation, so its transpose is its inverse and takes points into
    // the box's frame.
    const Mat4 transposed = orientation.getTransposed();

    Vec3 minimum, maximum;
    transposed.transformVector(points[0], &minimum);
    maximum = minimum;
    for (int i = 1; i < count; ++i) {
        Vec3 p;
        transposed.transformVector(points[i], &p);
        minimum.set(std::fmin(minimum.x, p.x), std::fmin(minimum.y, p.y), std::fmin(minimum.z, p.z));
        maximum.set(std::fmax(maximum.x, p.x), std::fmax(maximum.y, p.y), std::fmax(maximum.z, p.z));
    }

    _xAxis.set(orientation.m[0], orientation.m[1], orientation.m[2]);
    _yAxis.set(orientation.m[4], orientation.m[5], orientation.m[6]);
    _zAxis.set(orientation.m[8], orientation.m[9], orientation.m[10]);
    _xAxis.normalize();
    _yAxis.normalize();
    _zAxis.normalize();

    // The midpoint was measured in the box's frame; orientation brings it back to the frame of the
    // input points.
    orientation.transformVector((maximum + minimum) * 0.5f, &_center);
    _extents = (maximum - minimum) * 0.5f;
    computeExtentAxes();
}

bool OBB::containPoint(const Vec3& point) const
{
    // The dot products are distances along the axes only while those are of unit length.
    const Vec3 d = point - _center;
    return std::fabs(d.dot(_xAxis)) <= _extents.x && std::fabs(d.dot(_yAxis)) <= _extents.y
           && std::fabs(d.dot(_zAxis)) <= _extents.z;
}

// Axes are stored as given, without normalising, so the caller must pass unit, mutually
// perpendicular ones.
void OBB::set(const Vec3& center, const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis, const Vec3& extents)
{
    _center = center;
    _xAxis = xAxis;
    _yAxis = yAxis;
    _zAxis = zAxis;
    _extents = extents;
    computeExtentAxes();
}

void OBB::reset()
{
    *this = OBB();
}

// dst must have room for eight vectors. getFaceDirection and getEdgeDirection pick corners by
// number, so the order can't change alone.
void OBB::getCorners(Vec3* dst) const
{
    dst[0] = _center - _extentX + _extentY + _extentZ;
    dst[1] = _center - _extentX - _extentY + _extentZ;
    dst[2] = _center + _extentX - _extentY + _extentZ;
    dst[3] = _center + _extentX + _extentY + _extentZ;
    dst[4] = _center + _extentX + _extentY - _extentZ;
    dst[5] = _center + _extentX - _extentY - _extentZ;
    dst[6] = _center - _extentX - _extentY - _extentZ;
    dst[7] = _center - _extentX + _extentY - _extentZ;
}

float OBB::projectPoint(const Vec3& point, const Vec3& axis) const
{
    // A signed distance for a unit axis. Other lengths scale the value by the length squared,
    // equally for both boxes in intersects, so the comparison there still holds.
    return point.dot(axis) * axis.length();
}

void OBB::getInterval(const OBB& box, const Vec3& axis, float& min, float& max) const
{
    Vec3 corners[8];
    box.getCorners(corners);
    min = max = projectPoint(corners[0], axis);
    for (int i = 1; i < 8; ++i) {
        const float value = projectPoint(corners[i], axis);
        min = std::fmin(min, value);
        max = std::fmax(max, value);
    }
}

// For right-handed axes the results are +z, +x and -y for 0, 1 and 2. The sign doesn't matter to a
// separation test.
Vec3 OBB::getFaceDirection(int index) const
{
    Vec3 corners[8];
    getCorners(corners);
    Vec3 face;
    switch (index) {
    case 0:
        Vec3::cross(corners[2] - corners[1], corners[0] - corners[1], &face);
        break;
    case 1:
        Vec3::cross(corners[5] - corners[2], corners[3] - corners[2], &face);
        break;
    case 2:
        Vec3::cross(corners[1] - corners[2], corners[5] - corners[2], &face);
        break;
    default:
        return Vec3();
    }
    face.normalize();
    return face;
}

// Corner 6 is the one at the negative end of all three axes, so the edges leaving it point along
// +x, +y and +z.
Vec3 OBB::getEdgeDirection(int index) const
{
    Vec3 corners[8];
    getCorners(corners);
    Vec3 edge;
    switch (index) {
    case 0:
        edge = corners[5] - corners[6];
        break;
    case 1:
        edge = corners[7] - corners[6];
        break;
    case 2:
        edge = corners[1] - corners[6];
        break;
    default:
        return Vec3();
    }
    edge.normalize();
    return edge;
}

bool OBB::intersects(const OBB& box) const
{
    const auto separates = [this, &box](const Vec3& axis) {
        float min1, max1, min2, max2;
        getInterval(*this, axis, min1, max1);
        getInterval(box, axis, min2, max2);
        // Strict comparisons, so boxes that merely touch count as intersecting.
        return min2 > max1 || min1 > max2;
    };

    for (int i = 0; i < 3; ++i)
        if (separates(getFaceDirection(i)))
            return false;
    for (int i = 0; i < 3; ++i)
        if (separates(box.getFaceDirection(i)))
            return false;
    // Faces alone can miss a gap between two crossing edges, hence the nine edge pairs. Parallel
    // edges give a zero cross product; on a zero axis all projections are 0, which never
    // separates.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            Vec3 axis;
            Vec3::cross(getEdgeDirection(i), box.getEdgeDirection(j), &axis);
            if (separates(axis))
                return false;
        }
    }
    return true;
}

void OBB::transform(const Mat4& mat)
{
    mat.transformPoint(&_center);

    // Transformed as directions, so translation has no effect. Normalising removes the scale from
    // the axes, and the half sizes take it up below: a uniform scale of 2 turns (1, 2, 3) into (2,
    // 4, 6).
    mat.transformVector(&_xAxis);
    mat.transformVector(&_yAxis);
    mat.transformVector(&_zAxis);
    _xAxis.normalize();
    _yAxis.normalize();
    _zAxis.normalize();

    Vec3 scale;
    mat.decompose(&scale, nullptr, nullptr);
    _extents.x *= scale.x;
    _extents.y *= scale.y;
    _extents.z *= scale.z;

    computeExtentAxes();
}

void OBB::computeExtentAxes()
{
    _extentX = _xAxis * _extents.x;
    _extentY = _yAxis * _extents.y;
    _extentZ = _zAxis * _extents.z;
}

} // namespace veved2d

/*
 * Tolerance comparisons for vectors, quaternions and matrices, made to be wrapped in GoogleTest's
 * EXPECT_TRUE. The helpers compare component by component through near() and return an
 * AssertionResult, so a failed check prints the actual and expected numbers instead of a bare
 * false. The tolerance is an absolute bound per component, not a distance between the two values,
 * so it does not grow with large inputs.
 */
#pragma once

#include "engine/base/math/Mat4.h"
#include "engine/base/math/Quaternion.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mathtest {

inline constexpr float kPi = 3.14159265358979f;

// The bound is inclusive. A NaN on either side makes the comparison false, so a NaN result fails a
// check. Two equal infinities fail as well, because their difference is NaN.
inline bool near(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

inline ::testing::AssertionResult vec2Near(const veved2d::Vec2& actual, const veved2d::Vec2& expected,
                                           float tolerance = 1e-5f)
{
    if (near(actual.x, expected.x, tolerance) && near(actual.y, expected.y, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") != (" << expected.x << ", "
                                         << expected.y << ")";
}

inline ::testing::AssertionResult vec3Near(const veved2d::Vec3& actual, const veved2d::Vec3& expected,
                                           float tolerance = 1e-5f)
{
    if (near(actual.x, expected.x, tolerance) && near(actual.y, expected.y, tolerance)
        && near(actual.z, expected.z, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") != ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Signs count: q and -q are the same rotation but compare as different here. Where either may come
// back, compare the absolute dot product with 1 instead.
inline ::testing::AssertionResult quatNear(const veved2d::Quaternion& actual, const veved2d::Quaternion& expected,
                                           float tolerance = 1e-6f)
{
    if (near(actual.x, expected.x, tolerance) && near(actual.y, expected.y, tolerance)
        && near(actual.z, expected.z, tolerance) && near(actual.w, expected.w, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", "
                                         << actual.w << ") != (" << expected.x << ", " << expected.y << ", "
                                         << expected.z << ", " << expected.w << ")";
}

// Stops at the first element out of tolerance and reports its index in the storage order of m.
inline ::testing::AssertionResult matNear(const veved2d::Mat4& actual, const veved2d::Mat4& expected,
                                          float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i) {
        if (!near(actual.m[i], expected.m[i], tolerance))
            return ::testing::AssertionFailure() << "element " << i << ": " << actual.m[i]
                                                 << " != " << expected.m[i];
    }
    return ::testing::AssertionSuccess();
}

} // namespace mathtest

#pragma once

namespace veved2d {

// Tolerances shared by the math types.
inline constexpr float MATH_FLOAT_EPSILON = 1.1920929e-7f; // approximate equality
inline constexpr float MATH_TOLERANCE = 2e-37f;            // no normalising or inverting below this
inline constexpr float MATH_EPSILON = 0.000001f;           // axis, quaternion and projection guards

// Float-array kernels behind the matrix and vector types. Matrices are 16
// column-major floats; every destination may be the same array as a source.
class MathUtil {
public:
    static void addMatrix(const float* m, float scalar, float* dst);
    static void addMatrix(const float* m1, const float* m2, float* dst);
    static void subtractMatrix(const float* m1, const float* m2, float* dst);
    static void multiplyMatrix(const float* m, float scalar, float* dst);
    static void multiplyMatrix(const float* m1, const float* m2, float* dst);
    static void negateMatrix(const float* m, float* dst);
    static void transposeMatrix(const float* m, float* dst);

    // m · (x, y, z, w); only x, y, z of the result are written.
    static void transformVec4(const float* m, float x, float y, float z, float w, float* dst);
    // m · v for a four-float vector.
    static void transformVec4(const float* m, const float* v, float* dst);

    static void crossVec3(const float* v1, const float* v2, float* dst);

    static float lerp(float from, float to, float alpha);

    // x moves toward target by elapsed / (elapsed + response); nothing when elapsed <= 0.
    static void smooth(float* x, float target, float elapsedTime, float responseTime);
    // As above with riseTime while rising (target > x), fallTime otherwise.
    static void smooth(float* x, float target, float elapsedTime, float riseTime, float fallTime);
};

} // namespace veved2d

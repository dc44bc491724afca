/*
 * Holds four floats with arithmetic that treats w like the other components, so subtracting two
 * points (w = 1) gives a direction (w = 0), and a point plus a direction stays a point.
 */
#pragma once

namespace veved2d {

// A 4D vector: homogeneous points (w = 1) and directions (w = 0); read as
// four consecutive floats by the matrix kernels.
class Vec4 {
public:
    float x;
    float y;
    float z;
    float w;

    // With w at 0, a default Vec4 is a direction, not a point.
    constexpr Vec4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr Vec4(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
    explicit Vec4(const float* array);

    void set(float xx, float yy, float zz, float ww);
    void set(const float* array);

    Vec4 operator+(const Vec4& v) const { return Vec4(x + v.x, y + v.y, z + v.z, w + v.w); }
    Vec4 operator-(const Vec4& v) const { return Vec4(x - v.x, y - v.y, z - v.z, w - v.w); }
    Vec4 operator-() const { return Vec4(-x, -y, -z, -w); }
    // Scales w too: a point times 2 ends with w = 2.
    Vec4 operator*(float s) const { return Vec4(x * s, y * s, z * s, w * s); }
    Vec4 operator/(float s) const { return Vec4(x / s, y / s, z / s, w / s); }
    // The sum is complete before it is assigned, so v += v doubles every component.
    Vec4& operator+=(const Vec4& v) { return *this = *this + v; }
    Vec4& operator-=(const Vec4& v) { return *this = *this - v; }
    Vec4& operator*=(float s) { return *this = *this * s; }
    Vec4& operator/=(float s) { return *this = *this / s; }
    bool operator==(const Vec4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vec4& v) const { return !(*this == v); }
};

inline Vec4 operator*(float s, const Vec4& v) { return v * s; }

} // namespace veved2d

#pragma once

namespace veved2d {

// A 3D vector; read as three consecutive floats by the matrix kernels.
class Vec3 {
public:
    float x;
    float y;
    float z;

    constexpr Vec3() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}
    explicit Vec3(const float* array);
    // The vector from p1 to p2.
    Vec3(const Vec3& p1, const Vec3& p2);

    void set(float xx, float yy, float zz);
    void set(const float* array);
    void set(const Vec3& p1, const Vec3& p2);

    // 0xRRGGBB to channels in 0..1.
    static Vec3 fromColor(unsigned int color);

    static void add(const Vec3& v1, const Vec3& v2, Vec3* dst);
    static void subtract(const Vec3& v1, const Vec3& v2, Vec3* dst);

    float dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
    static float dot(const Vec3& v1, const Vec3& v2) { return v1.dot(v2); }
    void cross(const Vec3& v);
    static void cross(const Vec3& v1, const Vec3& v2, Vec3* dst);

    bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }
    float length() const;
    float lengthSquared() const { return x * x + y * y + z * z; }
    float distance(const Vec3& v) const;
    float distanceSquared(const Vec3& v) const;

    // Leaves unit vectors and vectors shorter than 2e-37 unchanged.
    void normalize();
    Vec3 getNormalized() const;

    // Unsigned angle between two vectors.
    static float angle(const Vec3& v1, const Vec3& v2);

    // Per component: raised to min, then lowered to max.
    void clamp(const Vec3& min, const Vec3& max);
    static void clamp(const Vec3& v, const Vec3& min, const Vec3& max, Vec3* dst);

    // Moves toward target by elapsed / (elapsed + response); nothing when elapsed <= 0.
    void smooth(const Vec3& target, float elapsedTime, float responseTime);

    Vec3 operator+(const Vec3& v) const { return Vec3(x + v.x, y + v.y, z + v.z); }
    Vec3 operator-(const Vec3& v) const { return Vec3(x - v.x, y - v.y, z - v.z); }
    Vec3 operator-() const { return Vec3(-x, -y, -z); }
    Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }
    Vec3 operator/(float s) const { return Vec3(x / s, y / s, z / s); }
    Vec3& operator+=(const Vec3& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vec3& operator-=(const Vec3& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vec3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vec3& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    bool operator==(const Vec3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vec3& v) const { return !(*this == v); }
};

inline Vec3 operator*(float s, const Vec3& v) { return v * s; }

} // namespace veved2d

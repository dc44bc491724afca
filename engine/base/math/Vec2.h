#pragma once

namespace veved2d {

// A 2D vector; also used for points, anchor points and offsets.
class Vec2 {
public:
    float x;
    float y;

    constexpr Vec2() : x(0.0f), y(0.0f) {}
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

    void set(float xx, float yy)
    {
        x = xx;
        y = yy;
    }

    static void add(const Vec2& v1, const Vec2& v2, Vec2* dst);
    static void subtract(const Vec2& v1, const Vec2& v2, Vec2* dst);
    static float dot(const Vec2& v1, const Vec2& v2);

    bool isZero() const { return x == 0.0f && y == 0.0f; }
    float length() const;
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& other) const;

    // Both coordinates within the float epsilon of the other's.
    bool equals(const Vec2& other) const;
    // Both coordinates within [other - variance, other + variance].
    bool fuzzyEquals(const Vec2& other, float variance) const;

    // Leaves unit vectors and vectors shorter than 2e-37 unchanged.
    void normalize();
    Vec2 getNormalized() const;

    // Per coordinate: raised to min, then lowered to max.
    void clamp(const Vec2& min, const Vec2& max);
    static void clamp(const Vec2& v, const Vec2& min, const Vec2& max, Vec2* dst);

    static Vec2 forAngle(float a);
    // Unsigned angle between two vectors, in 0..pi.
    static float angle(const Vec2& v1, const Vec2& v2);
    // Signed angle from this vector to other; 0 below the float epsilon.
    float getAngle(const Vec2& other) const;

    // Counter-clockwise about a pivot, in place.
    void rotate(const Vec2& point, float angle);
    Vec2 rotateByAngle(const Vec2& pivot, float angle) const;

    // Lines A-B and C-D. S and T (optional) receive the parameters on each line.
    static bool isLineIntersect(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D,
                                float* S = nullptr, float* T = nullptr);
    static bool isLineOverlap(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D);
    static bool isLineParallel(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D);
    static bool isSegmentIntersect(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D);
    // S and E (optional) receive the start and end of the overlap.
    static bool isSegmentOverlap(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D,
                                 Vec2* S = nullptr, Vec2* E = nullptr);
    // The intersection of the two lines, or the zero vector.
    static Vec2 getIntersectPoint(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D);

    Vec2 operator+(const Vec2& v) const { return Vec2(x + v.x, y + v.y); }
    Vec2 operator-(const Vec2& v) const { return Vec2(x - v.x, y - v.y); }
    Vec2 operator-() const { return Vec2(-x, -y); }
    Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    Vec2 operator/(float s) const { return Vec2(x / s, y / s); }
    Vec2& operator+=(const Vec2& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vec2& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    Vec2& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    bool operator==(const Vec2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vec2& v) const { return !(*this == v); }

    static const Vec2 ZERO;            // (0, 0)
    static const Vec2 ANCHOR_MIDDLE;   // (0.5, 0.5)
    static const Vec2 ANCHOR_TOP_LEFT; // (0, 1)

private:
    static bool isOneDimensionSegmentOverlap(float A, float B, float C, float D, float* S, float* E);
};

inline Vec2 operator*(float s, const Vec2& v) { return v * s; }

inline constexpr Vec2 Vec2::ZERO{0.0f, 0.0f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_TOP_LEFT{0.0f, 1.0f};

} // namespace veved2d

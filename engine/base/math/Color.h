/*
 * Defines three plain colour values: bytes without alpha, bytes with alpha and floats with alpha.
 * Conversions between them are explicit, since narrowing loses precision and dropping alpha loses
 * a channel, while mixed comparisons have their own overloads and need no cast. Each != is the
 * negation of the matching ==, so a change to an equality rule carries over by itself. Arithmetic
 * exists for the float type alone.
 */
#pragma once

#include <cstdint>

namespace veved2d {

// Color3B names both types before they are defined, so its members that read their fields can only
// be declared here and are defined in the source file.
struct Color4B;
struct Color4F;

// Float channels convert to bytes as channel · 255 truncated toward zero,
// keeping the low 8 bits; bytes convert to floats as byte / 255.

struct Color3B {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue) {}
    explicit Color3B(const Color4B& color);
    explicit Color3B(const Color4F& color);

    bool operator==(const Color3B& right) const;
    bool operator==(const Color4B& right) const; // also needs right's alpha 255
    bool operator==(const Color4F& right) const; // also needs right's alpha exactly 1
    bool operator!=(const Color3B& right) const { return !(*this == right); }
    bool operator!=(const Color4B& right) const { return !(*this == right); }
    bool operator!=(const Color4F& right) const { return !(*this == right); }
};

struct Color4B {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    // A default colour has alpha 0, so it is black and fully transparent, not opaque.
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
        : r(red), g(green), b(blue), a(alpha)
    {
    }
    // Can be constexpr and inline because Color3B is complete by now. Without an alpha argument
    // the result is opaque.
    explicit constexpr Color4B(const Color3B& color, uint8_t alpha = 255)
        : r(color.r), g(color.g), b(color.b), a(alpha)
    {
    }
    explicit Color4B(const Color4F& color);

    bool operator==(const Color4B& right) const;
    bool operator==(const Color3B& right) const; // also needs this alpha 255
    bool operator==(const Color4F& right) const;
    bool operator!=(const Color4B& right) const { return !(*this == right); }
    bool operator!=(const Color3B& right) const { return !(*this == right); }
    bool operator!=(const Color4F& right) const { return !(*this == right); }
};

struct Color4F {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color4F() = default;
    constexpr Color4F(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
    explicit Color4F(const Color3B& color, float alpha = 1.0f);
    explicit Color4F(const Color4B& color);

    bool operator==(const Color4F& right) const;
    bool operator==(const Color3B& right) const; // also needs this alpha exactly 1
    bool operator==(const Color4B& right) const;
    bool operator!=(const Color4F& right) const { return !(*this == right); }
    bool operator!=(const Color3B& right) const { return !(*this == right); }
    bool operator!=(const Color4B& right) const { return !(*this == right); }

    // Channel by channel; division does not guard against zero.
    Color4F operator+(const Color4F& right) const;
    // Results are not clamped to 0..1. A sum of 0.75 and 0.5 stays 1.25, and turned into a byte it
    // wraps: 318.75 is cut to 318, which leaves 62.
    Color4F operator-(const Color4F& right) const;
    Color4F operator*(const Color4F& right) const;
    Color4F operator/(const Color4F& right) const;
    Color4F operator*(float value) const;
    Color4F operator/(float value) const;
    Color4F& operator+=(const Color4F& right);
    Color4F& operator-=(const Color4F& right);
    Color4F& operator*=(const Color4F& right);
    Color4F& operator/=(const Color4F& right);
    Color4F& operator*=(float value);
    Color4F& operator/=(float value);
};

} // namespace veved2d

/*
 * Converts colours between byte and float channels, compares them across types and does channel
 * arithmetic on the float type. Float to byte goes through checked::lowBits and byte to float
 * through colorconv::toFloat, both with a factor of 255. A comparison between a byte and a float
 * colour first brings one side to the other's type, then reuses that type's own operator==. The
 * compound operators are built on the binary ones in the same way.
 */
#include "engine/base/math/Color.h"

#include "engine/base/CheckedNumbers.h"

namespace veved2d {

namespace colorconv {

// The ends of the range are exact: 0 gives 0 and 255 gives 1, so an opaque byte alpha passes the
// tests against 1.0f below.
float toFloat(uint8_t value)
{
    return value / 255.0f;
}

} // namespace colorconv

Color3B::Color3B(const Color4B& color) : r(color.r), g(color.g), b(color.b) {}

// A float channel as a byte: value · 255 truncated, the low 8 bits kept
// (past int's range and NaN: 0).
Color3B::Color3B(const Color4F& color)
    : r(checked::lowBits<uint8_t, int32_t>(color.r * 255.0f))
    , g(checked::lowBits<uint8_t, int32_t>(color.g * 255.0f))
    , b(checked::lowBits<uint8_t, int32_t>(color.b * 255.0f))
{
}

bool Color3B::operator==(const Color3B& right) const
{
    return r == right.r && g == right.g && b == right.b;
}

bool Color3B::operator==(const Color4B& right) const
{
    return r == right.r && g == right.g && b == right.b && right.a == 255;
}

bool Color3B::operator==(const Color4F& right) const
{
    // The widened copy gets alpha 1 by default, so once right's alpha is known to be 1 only red,
    // green and blue decide.
    return right.a == 1.0f && Color4F(*this) == right;
}

// Values above 1 wrap instead of clamping: 1.5 gives 382.5, truncated to 382, whose low 8 bits are
// 126.
Color4B::Color4B(const Color4F& color)
    : r(checked::lowBits<uint8_t, int32_t>(color.r * 255.0f))
    , g(checked::lowBits<uint8_t, int32_t>(color.g * 255.0f))
    , b(checked::lowBits<uint8_t, int32_t>(color.b * 255.0f))
    , a(checked::lowBits<uint8_t, int32_t>(color.a * 255.0f))
{
}

bool Color4B::operator==(const Color4B& right) const
{
    return r == right.r && g == right.g && b == right.b && a == right.a;
}

bool Color4B::operator==(const Color3B& right) const
{
    return r == right.r && g == right.g && b == right.b && a == 255;
}

bool Color4B::operator==(const Color4F& right) const
{
    // The float side is narrowed, so a channel of 0.5 (127.5, truncated to 127) equals a byte of
    // 127.
    return *this == Color4B(right);
}

Color4F::Color4F(const Color3B& color, float alpha)
    : r(colorconv::toFloat(color.r)), g(colorconv::toFloat(color.g)), b(colorconv::toFloat(color.b)), a(alpha)
{
}

Color4F::Color4F(const Color4B& color)
    : r(colorconv::toFloat(color.r))
    , g(colorconv::toFloat(color.g))
    , b(colorconv::toFloat(color.b))
    , a(colorconv::toFloat(color.a))
{
}

bool Color4F::operator==(const Color4F& right) const
{
    return r == right.r && g == right.g && b == right.b && a == right.a;
}

bool Color4F::operator==(const Color3B& right) const
{
    return a == 1.0f && Color3B(*this) == right;
}

bool Color4F::operator==(const Color4B& right) const
{
    // The byte side is widened and compared exactly: 127 becomes about 0.498, which does not equal
    // 0.5.
    return *this == Color4F(right);
}

Color4F Color4F::operator+(const Color4F& right) const
{
    return Color4F(r + right.r, g + right.g, b + right.b, a + right.a);
}

Color4F Color4F::operator-(const Color4F& right) const
{
    return Color4F(r - right.r, g - right.g, b - right.b, a - right.a);
}

Color4F Color4F::operator*(const Color4F& right) const
{
    return Color4F(r * right.r, g * right.g, b * right.b, a * right.a);
}

Color4F Color4F::operator/(const Color4F& right) const
{
    return Color4F(r / right.r, g / right.g, b / right.b, a / right.a);
}

Color4F Color4F::operator*(float value) const
{
    return Color4F(r * value, g * value, b * value, a * value);
}

Color4F Color4F::operator/(float value) const
{
    return Color4F(r / value, g / value, b / value, a / value);
}

Color4F& Color4F::operator+=(const Color4F& right)
{
    return *this = *this + right;
}

Color4F& Color4F::operator-=(const Color4F& right)
{
    return *this = *this - right;
}

Color4F& Color4F::operator*=(const Color4F& right)
{
    return *this = *this * right;
}

Color4F& Color4F::operator/=(const Color4F& right)
{
    // The quotient is complete before it is assigned, so right may be this same object.
    return *this = *this / right;
}

Color4F& Color4F::operator*=(float value)
{
    return *this = *this * value;
}

Color4F& Color4F::operator/=(float value)
{
    return *this = *this / value;
}

} // namespace veved2d

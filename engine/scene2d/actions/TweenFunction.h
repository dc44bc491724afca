#pragma once

// The easing curves: pure functions from a time t (0 at the start, 1 at the
// end) to an eased progress. Single precision throughout; powers, roots,
// sines and cosines are taken in double and rounded to float before use.
// Nothing is clamped: inputs outside 0..1 go through the same formulas.
// Stateless, callable from any thread.

#include <cmath>

namespace veved2d {
namespace tweenfunc {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kOvershoot = 1.70158f;
constexpr float kInOutOvershoot = kOvershoot * 1.525f; // 2.5949094
constexpr float kDefaultPeriod = 0.3f;
constexpr float kInOutZeroPeriod = kDefaultPeriod * 1.5f; // 0.45000002
constexpr float kBounce = 7.5625f;

// Each evaluated in double and rounded to float.
namespace detail {

inline float sinD(float x)
{
    return static_cast<float>(std::sin(static_cast<double>(x)));
}
inline float cosD(float x)
{
    return static_cast<float>(std::cos(static_cast<double>(x)));
}
inline float sqrtD(float x)
{
    return static_cast<float>(std::sqrt(static_cast<double>(x)));
}
inline float powD(float x, float y)
{
    return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y)));
}
inline float exp2D(float x)
{
    return powD(2.0f, x);
}

} // namespace detail

// u = 2t; u < 1: 0.5 u^r, otherwise 1 - 0.5 (2 - u)^r. The same values as
// 0.5 ((u - 2)^r + 2) for odd and -0.5 ((u - 2)^r - 2) for even powers.
inline float powerEaseInOut(float t, float rate)
{
    const float u = t * 2.0f;
    if (u < 1.0f)
        return 0.5f * detail::powD(u, rate);
    return 1.0f - 0.5f * detail::powD(2.0f - u, rate);
}

inline float sinusoidalEaseIn(float t)
{
    return 1.0f - detail::cosD(t * kHalfPi);
}
inline float sinusoidalEaseOut(float t)
{
    return detail::sinD(t * kHalfPi);
}
inline float sinusoidalEaseInOut(float t)
{
    return -0.5f * (detail::cosD(kPi * t) - 1.0f);
}

inline float quadraticEaseIn(float t)
{
    return detail::powD(t, 2.0f);
}
inline float quadraticEaseOut(float t)
{
    return -t * (t - 2.0f);
}
inline float quadraticEaseInOut(float t)
{
    const float u = t * 2.0f;
    if (u < 1.0f)
        return 0.5f * detail::powD(u, 2.0f);
    const float v = u - 1.0f;
    return -0.5f * (v * (v - 2.0f) - 1.0f);
}

inline float cubedEaseIn(float t)
{
    return detail::powD(t, 3.0f);
}
inline float cubedEaseOut(float t)
{
    return detail::powD(t - 1.0f, 3.0f) + 1.0f;
}
inline float cubedEaseInOut(float t)
{
    return powerEaseInOut(t, 3.0f);
}

inline float quarticEaseIn(float t)
{
    return detail::powD(t, 4.0f);
}
inline float quarticEaseOut(float t)
{
    return -(detail::powD(t - 1.0f, 4.0f) - 1.0f);
}
inline float quarticEaseInOut(float t)
{
    return powerEaseInOut(t, 4.0f);
}

inline float quinticEaseIn(float t)
{
    return detail::powD(t, 5.0f);
}
inline float quinticEaseOut(float t)
{
    return detail::powD(t - 1.0f, 5.0f) + 1.0f;
}
inline float quinticEaseInOut(float t)
{
    return powerEaseInOut(t, 5.0f);
}

inline float exponentialEaseIn(float t)
{
    return t == 0.0f ? 0.0f : detail::exp2D(10.0f * (t - 1.0f)) - 0.001f;
}
inline float exponentialEaseOut(float t)
{
    return t == 1.0f ? 1.0f : 1.0f - detail::exp2D(-10.0f * t);
}
inline float exponentialEaseInOut(float t)
{
    if (t == 0.0f || t == 1.0f)
        return t;
    const float x = 10.0f * (t * 2.0f - 1.0f);
    if (t < 0.5f)
        return 0.5f * detail::exp2D(x);
    return 0.5f * (2.0f - detail::exp2D(-x));
}

inline float circularEaseIn(float t)
{
    return -(detail::sqrtD(1.0f - t * t) - 1.0f);
}
inline float circularEaseOut(float t)
{
    const float v = t - 1.0f;
    return detail::sqrtD(1.0f - v * v);
}
inline float circularEaseInOut(float t)
{
    const float u = t * 2.0f;
    if (u < 1.0f)
        return -0.5f * (detail::sqrtD(1.0f - u * u) - 1.0f);
    const float v = u - 2.0f;
    return 0.5f * (detail::sqrtD(1.0f - v * v) + 1.0f);
}

// The elastic curves return 0 and 1 unchanged.
inline float springEaseIn(float t, float period)
{
    if (t == 0.0f || t == 1.0f)
        return t;
    const float u = t - 1.0f;
    const float s = period / 4.0f;
    return -detail::exp2D(10.0f * u) * detail::sinD((u - s) * 2.0f * kPi / period);
}
inline float springEaseOut(float t, float period)
{
    if (t == 0.0f || t == 1.0f)
        return t;
    const float s = period / 4.0f;
    return detail::exp2D(-10.0f * t) * detail::sinD((t - s) * 2.0f * kPi / period) + 1.0f;
}
// Only this one replaces a period of 0.
inline float springEaseInOut(float t, float period)
{
    if (t == 0.0f || t == 1.0f)
        return t;
    if (period == 0.0f)
        period = kInOutZeroPeriod;
    const float u = t * 2.0f - 1.0f;
    const float s = period / 4.0f;
    const float a = (u - s) * 2.0f * kPi / period;
    if (u < 0.0f)
        return -0.5f * detail::exp2D(10.0f * u) * detail::sinD(a);
    return detail::exp2D(-10.0f * u) * detail::sinD(a) * 0.5f + 1.0f;
}

inline float overshootEaseIn(float t)
{
    return t * t * ((kOvershoot + 1.0f) * t - kOvershoot);
}
inline float overshootEaseOut(float t)
{
    const float v = t - 1.0f;
    return v * v * ((kOvershoot + 1.0f) * v + kOvershoot) + 1.0f;
}
inline float overshootEaseInOut(float t)
{
    const float u = t * 2.0f;
    if (u < 1.0f)
        return 0.5f * u * u * ((kInOutOvershoot + 1.0f) * u - kInOutOvershoot);
    const float v = u - 2.0f;
    return 0.5f * v * v * ((kInOutOvershoot + 1.0f) * v + kInOutOvershoot) + 1.0f;
}

// Four parabolic arcs.
inline float bouncingEaseOut(float t)
{
    if (t < 1.0f / 2.75f)
        return kBounce * t * t;
    if (t < 2.0f / 2.75f) {
        const float v = t - 1.5f / 2.75f;
        return kBounce * v * v + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        const float v = t - 2.25f / 2.75f;
        return kBounce * v * v + 0.9375f;
    }
    const float v = t - 2.625f / 2.75f;
    return kBounce * v * v + 0.984375f;
}
inline float bouncingEaseIn(float t)
{
    return 1.0f - bouncingEaseOut(1.0f - t);
}
inline float bouncingEaseInOut(float t)
{
    if (t < 0.5f)
        return 0.5f * (1.0f - bouncingEaseOut(1.0f - t * 2.0f));
    return 0.5f * bouncingEaseOut(t * 2.0f - 1.0f) + 0.5f;
}

inline float powerEaseIn(float t, float rate)
{
    return detail::powD(t, rate);
}
inline float powerEaseOut(float t, float rate)
{
    return detail::powD(t, 1.0f / rate);
}
inline float cubicBezierValue(float a, float b, float c, float d, float t)
{
    const float r = 1.0f - t;
    return detail::powD(r, 3.0f) * a + 3.0f * t * detail::powD(r, 2.0f) * b + 3.0f * detail::powD(t, 2.0f) * r * c
        + detail::powD(t, 3.0f) * d;
}

// The Bezier of the y values (entries 1, 3, 5 and 7) of four control
// points; t itself without a list.
inline float customBezierEase(float t, const float* easingParam)
{
    if (!easingParam)
        return t;
    return cubicBezierValue(easingParam[1], easingParam[3], easingParam[5], easingParam[7], t);
}

// The curve of a tween type: -1 custom, 0 linear, then sine, quadratic,
// cubic, quartic, quintic, exponential, circular, elastic, back and bounce,
// each in, out, in-out (1 to 30). Any other type is the sine in-out curve.
// The elastic types take their period from entry 0 of the list (0.3
// without one); the custom type reads the list as customBezierEase does.
inline float tweenByType(float t, int type, const float* easingParam)
{
    const auto period = [easingParam] { return easingParam ? easingParam[0] : kDefaultPeriod; };
    switch (type) {
    case -1: return customBezierEase(t, easingParam);
    case 0: return t;
    case 1: return sinusoidalEaseIn(t);
    case 2: return sinusoidalEaseOut(t);
    case 4: return quadraticEaseIn(t);
    case 5: return quadraticEaseOut(t);
    case 6: return quadraticEaseInOut(t);
    case 7: return cubedEaseIn(t);
    case 8: return cubedEaseOut(t);
    case 9: return cubedEaseInOut(t);
    case 10: return quarticEaseIn(t);
    case 11: return quarticEaseOut(t);
    case 12: return quarticEaseInOut(t);
    case 13: return quinticEaseIn(t);
    case 14: return quinticEaseOut(t);
    case 15: return quinticEaseInOut(t);
    case 16: return exponentialEaseIn(t);
    case 17: return exponentialEaseOut(t);
    case 18: return exponentialEaseInOut(t);
    case 19: return circularEaseIn(t);
    case 20: return circularEaseOut(t);
    case 21: return circularEaseInOut(t);
    case 22: return springEaseIn(t, period());
    case 23: return springEaseOut(t, period());
    case 24: return springEaseInOut(t, period());
    case 25: return overshootEaseIn(t);
    case 26: return overshootEaseOut(t);
    case 27: return overshootEaseInOut(t);
    case 28: return bouncingEaseIn(t);
    case 29: return bouncingEaseOut(t);
    case 30: return bouncingEaseInOut(t);
    default: return sinusoidalEaseInOut(t); // 3 and every unknown type
    }
}

} // namespace tweenfunc
} // namespace veved2d

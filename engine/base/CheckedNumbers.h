#pragma once

// Conversions of numbers that came from outside (a script, a file, a peer,
// or a size computed from them) into integer and narrower types. A plain
// cast of NaN, an infinity or a value past the target's range is undefined,
// and a negative value cast to an unsigned type wraps; these never do.
//
// The caller picks the outcome by name (shared/design/ARCHITECTURE.md,
// "Numbers and sizes from outside"):
//   checked::refuse<T>(v)             no value when v does not fit T
//   checked::inRange<T>(v, lo, hi)    no value outside [lo, hi]
//   checked::clamp<T>(v, lo, hi)      clamped to [lo, hi]; NaN gives no value
//   checked::orDefault<T>(v, def)     def when v does not fit T
// A refusal keeps the caller's old state and logs one line naming the row or
// the file field. Floating values truncate toward zero, as a cast does.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

namespace veved2d {
namespace checked {

namespace detail {

template <typename T>
constexpr bool isNumber = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

// 2^digits: one past the largest value of an integer type, exact in a double.
template <typename Int>
inline double onePastMax()
{
    return std::ldexp(1.0, std::numeric_limits<Int>::digits);
}

template <typename Int>
inline double lowest()
{
    return std::is_signed_v<Int> ? -onePastMax<Int>() : 0.0;
}

template <typename To, typename From>
constexpr bool integerFits(From v)
{
    if constexpr (std::is_signed_v<From> == std::is_signed_v<To>) {
        return v >= static_cast<From>(std::numeric_limits<To>::lowest())
            && v <= static_cast<From>(std::numeric_limits<To>::max());
    } else if constexpr (std::is_signed_v<From>) {
        // signed into unsigned
        return v >= 0 && static_cast<std::make_unsigned_t<From>>(v) <= std::numeric_limits<To>::max();
    } else {
        // unsigned into signed
        return v <= static_cast<std::make_unsigned_t<To>>(std::numeric_limits<To>::max());
    }
}

} // namespace detail

// True when v converts to T without leaving T's range: finite, and after
// truncation toward zero between T's lowest and largest value. For a
// floating T: not NaN, and an infinity only where the source was one.
template <typename T, typename From>
inline bool fits(From v)
{
    static_assert(detail::isNumber<T> && detail::isNumber<From>, "numbers only");
    if constexpr (std::is_floating_point_v<T>) {
        if constexpr (std::is_floating_point_v<From>) {
            if (std::isnan(v))
                return false;
            if (std::isinf(v))
                return true;
            return std::fabs(static_cast<long double>(v)) <= static_cast<long double>(std::numeric_limits<T>::max());
        } else {
            return true;
        }
    } else if constexpr (std::is_floating_point_v<From>) {
        if (!std::isfinite(v))
            return false;
        const double t = std::trunc(static_cast<double>(v));
        return t >= detail::lowest<T>() && t < detail::onePastMax<T>();
    } else {
        return detail::integerFits<T>(v);
    }
}

// v as T, or no value when it does not fit (NaN, an infinity, past T's range).
template <typename T, typename From>
inline std::optional<T> refuse(From v)
{
    if (!fits<T>(v))
        return std::nullopt;
    return static_cast<T>(v);
}

// v as T when it lies within [lo, hi] after truncation, else no value.
template <typename T, typename From>
inline std::optional<T> inRange(From v, T lo, T hi)
{
    std::optional<T> r = refuse<T>(v);
    if (!r || *r < lo || *r > hi)
        return std::nullopt;
    return r;
}

// v as T clamped to [lo, hi]; infinities go to the nearer end. NaN is never
// clamped: it gives no value.
template <typename T, typename From>
inline std::optional<T> clamp(From v, T lo, T hi)
{
    if constexpr (std::is_floating_point_v<From>) {
        if (std::isnan(v))
            return std::nullopt;
        if (!(static_cast<long double>(v) > static_cast<long double>(lo)))
            return lo;
        if (!(static_cast<long double>(v) < static_cast<long double>(hi)))
            return hi;
        return static_cast<T>(v);
    } else {
        if (detail::integerFits<T>(v)) {
            const T t = static_cast<T>(v);
            return t < lo ? lo : (t > hi ? hi : t);
        }
        // past T's range altogether: below zero or above T's largest value
        if constexpr (std::is_signed_v<From>) {
            if (v < 0)
                return lo;
        }
        return hi;
    }
}

// v as T, or def when it does not fit.
template <typename T, typename From>
inline T orDefault(From v, T def)
{
    std::optional<T> r = refuse<T>(v);
    return r ? *r : def;
}

// v as T within [lo, hi], or def outside it.
template <typename T, typename From>
inline T inRangeOr(From v, T lo, T hi, T def)
{
    std::optional<T> r = inRange<T>(v, lo, hi);
    return r ? *r : def;
}

// A finite number: refuses NaN and both infinities.
template <typename F>
inline std::optional<F> finite(F v)
{
    static_assert(std::is_floating_point_v<F>, "floating values only");
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

// A double narrowed to float: NaN stays NaN, a value past float's range
// becomes the infinity of its sign (never undefined behaviour).
inline float toFloat(double v)
{
    if (std::isnan(v))
        return std::numeric_limits<float>::quiet_NaN();
    constexpr double kMax = static_cast<double>(std::numeric_limits<float>::max());
    if (v > kMax)
        return std::numeric_limits<float>::infinity();
    if (v < -kMax)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

} // namespace checked
} // namespace veved2d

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
//   checked::add<T>(a, b), mul<T>     a sum or product of integers, no value
//                                     past T's range
//   checked::parse<T>(text)           the number a text begins with (after
//                                     blanks, as strtoll/strtod read it); no
//                                     value for no number or one past T
//   checked::parseClamped<T>(text)    the same integer held to T's range
//   checked::toFloat(d)               a double as float; past float's range
//                                     the infinity of its sign
// refuse, inRange, add, mul and parse take an optional last argument naming
// the row or the file field: a refusal then logs that one line, and the
// caller keeps its old state. checked::logRefused(where, v) writes that line
// for a value the caller's own rule refused (an enumeration value that names
// no enumerator).
//
// Outcomes that a binding or a format fixes for numbers past the range, by
// name, so the rule is read at the call:
//   checked::orDefault<int32_t>(v, INT32_MIN)   luaconv_to_int32, the
//                                     integers of records and the kernel's
//                                     readers: the smallest int for NaN and
//                                     for numbers past int's range (the binder's
//                                     Int and SSize kinds refuse them)
//   checked::lowBits<T>(v)            truncated to a 64-bit int (its smallest
//                                     value when past it), then T's low bits:
//                                     the binder's unsigned int and unsigned
//                                     short, GL integer parameters and table
//                                     elements, blend-function enums
//   checked::lowBits<uint8_t, int32_t>(v)  truncated to a 32-bit int (its
//                                     smallest value when past it), low 8
//                                     bits: opacities and colour bytes, 256
//                                     reads 0, -1 reads 255
//   checked::lowBits<T>(integer)      an integer's low bits: the kernel's
//                                     byte and word writers, Value's byte
// Floating values truncate toward zero, as a cast does.

#include "engine/base/Log.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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

inline void logRefusedText(const char* where, const char* text)
{
    if (where)
        veved2d::log("%s: \"%s\" is out of range, ignored", where, text);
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

// The one line of a refusal: where, then the value refused. Nothing without
// a name. For callers whose own rule refused the value (an enumeration
// value that names no enumerator).
template <typename V>
inline void logRefused(const char* where, V v)
{
    if (!where)
        return;
    if constexpr (std::is_floating_point_v<V>)
        veved2d::log("%s: %.15g is out of range, ignored", where, static_cast<double>(v));
    else if constexpr (std::is_signed_v<V>)
        veved2d::log("%s: %lld is out of range, ignored", where, static_cast<long long>(v));
    else
        veved2d::log("%s: %llu is out of range, ignored", where, static_cast<unsigned long long>(v));
}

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
// With a name: a refusal logs one line naming it.
template <typename T, typename From>
inline std::optional<T> refuse(From v, const char* where = nullptr)
{
    if (!fits<T>(v)) {
        logRefused(where, v);
        return std::nullopt;
    }
    return static_cast<T>(v);
}

// v as T when it lies within [lo, hi] after truncation, else no value.
template <typename T, typename From>
inline std::optional<T> inRange(From v, T lo, T hi, const char* where = nullptr)
{
    std::optional<T> r = refuse<T>(v);
    if (!r || *r < lo || *r > hi) {
        logRefused(where, v);
        return std::nullopt;
    }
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

// v truncated toward zero to Via (Via's smallest value when v does not fit
// it), of which T keeps the low bits. An integer v keeps its low bits.
template <typename T, typename Via = int64_t, typename From>
inline T lowBits(From v)
{
    static_assert(std::is_integral_v<T> && std::is_integral_v<Via>, "integer targets only");
    if constexpr (std::is_floating_point_v<From>) {
        const Via via = orDefault<Via>(v, std::numeric_limits<Via>::lowest());
        return static_cast<T>(static_cast<std::make_unsigned_t<Via>>(via));
    } else {
        static_assert(detail::isNumber<From>, "numbers only");
        return static_cast<T>(static_cast<std::make_unsigned_t<From>>(v));
    }
}

namespace detail {

template <typename T, typename A, typename B>
inline std::optional<T> exact(bool overflowed, T r, const char* where, A a, const char* op, B b)
{
    static_assert(std::is_integral_v<T> && std::is_integral_v<A> && std::is_integral_v<B>, "integers only");
    if (!overflowed)
        return r;
    if (where)
        veved2d::log("%s: %lld %s %lld is out of range, ignored", where, static_cast<long long>(a), op,
                     static_cast<long long>(b));
    return std::nullopt;
}

} // namespace detail

// a + b as T, or no value when the exact sum does not fit T.
template <typename T, typename A, typename B>
inline std::optional<T> add(A a, B b, const char* where = nullptr)
{
    T r{};
    const bool overflowed = __builtin_add_overflow(a, b, &r);
    return detail::exact(overflowed, r, where, a, "+", b);
}

// a * b as T, or no value when the exact product does not fit T.
template <typename T, typename A, typename B>
inline std::optional<T> mul(A a, B b, const char* where = nullptr)
{
    T r{};
    const bool overflowed = __builtin_mul_overflow(a, b, &r);
    return detail::exact(overflowed, r, where, a, "*", b);
}

// The number a text begins with, after leading blanks: a decimal integer for
// an integer T (a sign, then digits; what follows is ignored), a floating
// number as strtod reads it for a floating T. No value when the text does not
// begin with a number; with a name, a number past T's range is refused with
// one line.
template <typename T>
inline std::optional<T> parse(const char* text, const char* where = nullptr)
{
    static_assert(detail::isNumber<T>, "numbers only");
    if (!text)
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    if constexpr (std::is_floating_point_v<T>) {
        const double d = std::strtod(text, &end);
        if (end == text)
            return std::nullopt;
        if ((errno == ERANGE && std::isinf(d)) || (std::isfinite(d) && !fits<T>(d))) {
            detail::logRefusedText(where, text);
            return std::nullopt;
        }
        return static_cast<T>(d);
    } else {
        const long long n = std::strtoll(text, &end, 10);
        if (end == text)
            return std::nullopt;
        if (errno == ERANGE) {
            // past long long: an unsigned 64-bit value may still hold it
            if constexpr (std::is_same_v<T, unsigned long long> || std::is_same_v<T, unsigned long>) {
                if (n > 0) {
                    errno = 0;
                    const unsigned long long u = std::strtoull(text, &end, 10);
                    if (errno == 0)
                        return refuse<T>(u, where);
                }
            }
            detail::logRefusedText(where, text);
            return std::nullopt;
        }
        return refuse<T>(n, where);
    }
}

// The integer a text begins with, as parse reads it, held to T's range; no
// value when the text does not begin with a number.
template <typename T>
inline std::optional<T> parseClamped(const char* text)
{
    static_assert(std::is_integral_v<T> && std::is_signed_v<T>, "signed integers only");
    if (!text)
        return std::nullopt;
    char* end = nullptr;
    const long long n = std::strtoll(text, &end, 10); // past long long: its nearer end
    if (end == text)
        return std::nullopt;
    return clamp<T>(n, std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max());
}

} // namespace checked
} // namespace veved2d

/*
 * Holds the 64-bit arithmetic and text conversion for script integers. The sums and products are
 * done on uint64_t, where overflow wraps by definition, and are cast back; div and pow reuse neg
 * and mul to wrap the same way.
 */
#include "client-kernel/Integer64.h"

#include "engine/base/CheckedNumbers.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace veved2d {

Integer64::Integer64(int64_t value)
    : _value(value)
{
}

namespace int64ops {

int64_t add(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

int64_t sub(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

int64_t mul(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

int64_t neg(int64_t a)
{
    return static_cast<int64_t>(0 - static_cast<uint64_t>(a));
}

int64_t div(int64_t a, int64_t b)
{
    // The minimum divided by -1 does not fit in 64 bits and can trap the processor, so neg wraps
    // it instead.
    if (b == -1)
        return neg(a);
    return a / b;
}

int64_t mod(int64_t a, int64_t b)
{
    if (b == -1)
        return 0;
    return a % b;
}

int64_t pow(int64_t a, int64_t b)
{
    int64_t result = 1;
    int64_t base = a;
    // For 3 to the power 5 (binary 101), result becomes 3, base goes 9 then 81, and result ends at
    // 243. A negative b skips the loop and gives 1.
    while (b > 0) {
        if (b & 1)
            result = mul(result, base);
        b >>= 1;
        if (b > 0)
            base = mul(base, base);
    }
    return result;
}

std::string toDecimal(int64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    return text;
}

bool toText(int64_t value, int base, std::string& out)
{
    if (base == 0 || base == 10) {
        out = toDecimal(value);
        return true;
    }
    int bits;
    int digits;
    switch (base) {
    case 2: bits = 1; digits = 64; break;
    // 64 bits need 22 octal digits, the first holding a single bit.
    case 8: bits = 3; digits = 22; break;
    case 16: bits = 4; digits = 16; break;
    default: return false;
    }
    static const char kDigits[] = "0123456789ABCDEF";
    const uint64_t pattern = static_cast<uint64_t>(value);
    out.assign(static_cast<size_t>(digits), '0');
    for (int i = 0; i < digits; ++i)
        out[static_cast<size_t>(digits - 1 - i)] = kDigits[(pattern >> (i * bits)) & static_cast<uint64_t>(base - 1)];
    return true;
}

} // namespace int64ops

} // namespace veved2d

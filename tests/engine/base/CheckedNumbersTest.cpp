/*
 * Checks the numeric conversions of the checked namespace against tables of inputs and expected
 * outcomes, most of them sitting on or one step past a type's limit. Doubles, integers and texts
 * go in; what comes back is an optional that is empty on refusal, a caller's default, a clamped
 * value or the low bits. Table tests hold one input per row with a column per call, and a loop
 * runs the calls under a trace of that input. The cases are independent of each other; the last
 * one looks at the log instead of the returned values.
 */
#include "engine/base/CheckedNumbers.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

using namespace veved2d;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One row: a double, and what refuse<T> gives for each integer type
// (nullopt: refused). Written as long double to hold every integer exactly.
struct RefuseRow {
    double in;
    // long long holds the limits of these seven types. uint64_t needs the unsigned field below,
    // since 9223372036854775808 and up do not fit here.
    std::optional<long long> i8, u8, i16, u16, i32, u32, i64;
    std::optional<unsigned long long> u64;
};

// Brings results of different integer types to one type, so that signed and unsigned columns
// compare by value. A refusal stays nullopt and does not turn into a number, which keeps it
// distinct from a converted 0.
template <typename T>
std::optional<long double> asLong(std::optional<T> v)
{
    if (!v)
        return std::nullopt;
    return static_cast<long double>(*v);
}

} // namespace

// The fraction is dropped toward zero before the range is judged: -0.5 becomes 0 and even the
// unsigned types take it, while -1.0 is refused by them. Likewise 2147483647.9 still fits int32_t,
// and 2147483648.0 does not.
TEST(CheckedNumbers, RefuseGivesAValueOnlyWhereTheTypeHoldsIt)
{
    const std::nullopt_t no = std::nullopt;
    // The rows go in pairs around each limit, such as 127 and 128 for int8_t. The 64-bit limits
    // need care: the largest int64_t has no exact double and rounds up to 9223372036854775808.0,
    // so a plain "not above the maximum" test made in double would let that value through. The row
    // for 18446744073709551616.0 guards the same trap for uint64_t.
    const RefuseRow rows[] = {
        // in        i8    u8    i16     u16    i32          u32          i64   u64
        { 0.0, 0, 0, 0, 0, 0, 0, 0, 0ull },
        { -0.0, 0, 0, 0, 0, 0, 0, 0, 0ull },
        { 1.9, 1, 1, 1, 1, 1, 1, 1, 1ull },
        { -1.9, -1, no, -1, no, -1, no, -1, no },
        { -0.5, 0, 0, 0, 0, 0, 0, 0, 0ull },
        { -1.0, -1, no, -1, no, -1, no, -1, no },
        { 127.0, 127, 127, 127, 127, 127, 127, 127, 127ull },
        { 128.0, no, 128, 128, 128, 128, 128, 128, 128ull },
        { 255.0, no, 255, 255, 255, 255, 255, 255, 255ull },
        { 256.0, no, no, 256, 256, 256, 256, 256, 256ull },
        { -128.0, -128, no, -128, no, -128, no, -128, no },
        { -129.0, no, no, -129, no, -129, no, -129, no },
        { 65535.0, no, no, no, 65535, 65535, 65535, 65535, 65535ull },
        { 65536.0, no, no, no, no, 65536, 65536, 65536, 65536ull },
        { 2147483647.0, no, no, no, no, 2147483647, 2147483647, 2147483647, 2147483647ull },
        { 2147483647.9, no, no, no, no, 2147483647, 2147483647, 2147483647, 2147483647ull },
        { 2147483648.0, no, no, no, no, no, 2147483648LL, 2147483648LL, 2147483648ull },
        { -2147483648.0, no, no, no, no, -2147483648LL, no, -2147483648LL, no },
        { -2147483649.0, no, no, no, no, no, no, -2147483649LL, no },
        { 4294967295.0, no, no, no, no, no, 4294967295LL, 4294967295LL, 4294967295ull },
        { 4294967296.0, no, no, no, no, no, no, 4294967296LL, 4294967296ull },
        { 9223372036854775808.0, no, no, no, no, no, no, no, 9223372036854775808ull },
        { -9223372036854775808.0, no, no, no, no, no, no, std::numeric_limits<long long>::min(), no },
        { 18446744073709551616.0, no, no, no, no, no, no, no, no },
        { 1e30, no, no, no, no, no, no, no, no },
        { -1e30, no, no, no, no, no, no, no, no },
        { 1e300, no, no, no, no, no, no, no, no },
        { kInf, no, no, no, no, no, no, no, no },
        { -kInf, no, no, no, no, no, no, no, no },
        { kNaN, no, no, no, no, no, no, no, no },
    };
    for (const RefuseRow& r : rows) {
        // Names the input in a failure message; without it a failing line would not tell which row
        // it was on.
        SCOPED_TRACE(r.in);
        EXPECT_EQ(asLong(checked::refuse<int8_t>(r.in)), asLong(r.i8));
        EXPECT_EQ(asLong(checked::refuse<uint8_t>(r.in)), asLong(r.u8));
        EXPECT_EQ(asLong(checked::refuse<int16_t>(r.in)), asLong(r.i16));
        EXPECT_EQ(asLong(checked::refuse<uint16_t>(r.in)), asLong(r.u16));
        EXPECT_EQ(asLong(checked::refuse<int32_t>(r.in)), asLong(r.i32));
        EXPECT_EQ(asLong(checked::refuse<uint32_t>(r.in)), asLong(r.u32));
        EXPECT_EQ(asLong(checked::refuse<int64_t>(r.in)), asLong(r.i64));
        EXPECT_EQ(checked::refuse<uint64_t>(r.in), r.u64);
        // a float source converts as its double does
        if (std::isnan(r.in) || std::fabs(r.in) < 1e38) {
            // The guard keeps this cast defined, as a finite double past the float range must not
            // be cast; NaN has to be let in by name because it fails the comparison. Both sides
            // start from f, not r.in, since rounding can change the outcome: 2147483647.0 becomes
            // 2147483648.0f, which int32_t refuses.
            const float f = static_cast<float>(r.in);
            EXPECT_EQ(checked::refuse<int32_t>(f), checked::refuse<int32_t>(static_cast<double>(f)));
        }
    }
}

// Three answers to the same out-of-range input: the nearest bound, no value, or the caller's
// default.
TEST(CheckedNumbers, ClampRangeDefaultAndNaN)
{
    struct Row {
        double in;
        std::optional<int> clamped; // clamp to [-5, 10]
        std::optional<int> ranged;  // inRange [-5, 10]
        int defaulted;              // inRangeOr [-5, 10], default 3
    };
    // Truncation comes before the bounds here too: -5.9 becomes -5 and is in range, -6.0 is not.
    // Infinity clamps to the bound on its side, but NaN has no side, so even clamp gives no value
    // for it.
    const Row rows[] = {
        { 0.0, 0, 0, 0 },
        { -5.0, -5, -5, -5 },
        { -5.9, -5, -5, -5 },
        { -6.0, -5, std::nullopt, 3 },
        { 10.0, 10, 10, 10 },
        { 10.5, 10, 10, 10 },
        { 11.0, 10, std::nullopt, 3 },
        { 1e30, 10, std::nullopt, 3 },
        { -1e30, -5, std::nullopt, 3 },
        { kInf, 10, std::nullopt, 3 },
        { -kInf, -5, std::nullopt, 3 },
        { kNaN, std::nullopt, std::nullopt, 3 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(checked::clamp<int>(r.in, -5, 10), r.clamped);
        EXPECT_EQ(checked::inRange<int>(r.in, -5, 10), r.ranged);
        EXPECT_EQ(checked::inRangeOr<int>(r.in, -5, 10, 3), r.defaulted);
    }
    // The only limits here are those of the type: -8.0 does not fit uint32_t and yields the
    // default, 8.0 does and leaves the default unused.
    EXPECT_EQ(checked::orDefault<uint32_t>(-8.0, 7u), 7u);
    EXPECT_EQ(checked::orDefault<uint32_t>(8.0, 7u), 8u);
    EXPECT_EQ(checked::orDefault<int>(kNaN, -1), -1);
}

// Integer sources must be compared by value before they are narrowed. A cast first would turn 256
// into 0 and -1 into 255, both of which look valid as uint8_t.
TEST(CheckedNumbers, IntegersNarrowWithoutTruncatingTheirBits)
{
    EXPECT_EQ(checked::refuse<uint8_t>(255), std::optional<uint8_t>(255));
    EXPECT_EQ(checked::refuse<uint8_t>(256), std::nullopt);
    EXPECT_EQ(checked::refuse<uint8_t>(-1), std::nullopt);
    EXPECT_EQ(checked::refuse<int8_t>(-128), std::optional<int8_t>(-128));
    EXPECT_EQ(checked::refuse<uint32_t>(-1LL), std::nullopt);
    EXPECT_EQ(checked::refuse<int32_t>(4294967295u), std::nullopt);
    EXPECT_EQ(checked::refuse<int64_t>(std::numeric_limits<uint64_t>::max()), std::nullopt);
    // Must come through exactly; a detour through double would round it up to 9223372036854775808.
    EXPECT_EQ(checked::refuse<uint64_t>(std::numeric_limits<int64_t>::max()),
        std::optional<uint64_t>(std::numeric_limits<int64_t>::max()));
    EXPECT_EQ(checked::inRange<uint8_t>(16, uint8_t(0), uint8_t(15)), std::nullopt);
    // Narrowing first would make 44 of 300, which lies inside 0 to 200 and would pass unclamped.
    EXPECT_EQ(checked::clamp<uint8_t>(300, uint8_t(0), uint8_t(200)), std::optional<uint8_t>(200));
    // As a byte -3 would be 253 and end at the upper bound instead of the lower one.
    EXPECT_EQ(checked::clamp<uint8_t>(-3, uint8_t(1), uint8_t(200)), std::optional<uint8_t>(1));
    // The low eight bits of this value are all zero, so a cut before the comparison would give 0,
    // not 200.
    EXPECT_EQ(checked::clamp<uint8_t>(1LL << 40, uint8_t(0), uint8_t(200)), std::optional<uint8_t>(200));
}

TEST(CheckedNumbers, FloatNarrowingAndFiniteChecks)
{
    EXPECT_EQ(checked::toFloat(1.5), 1.5f);
    // Too large for float gives infinity of the same sign, not a refusal.
    EXPECT_EQ(checked::toFloat(1e300), std::numeric_limits<float>::infinity());
    EXPECT_EQ(checked::toFloat(-1e300), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(checked::toFloat(kNaN)));
    EXPECT_FALSE(checked::fits<float>(1e300));
    // Infinity exists in float and so fits, whereas the finite 1e300 would change its value.
    // Callers that cannot take infinity need finite instead.
    EXPECT_TRUE(checked::fits<float>(kInf));
    EXPECT_FALSE(checked::fits<float>(kNaN));
    EXPECT_EQ(checked::finite(2.0), std::optional<double>(2.0));
    EXPECT_EQ(checked::finite(kInf), std::nullopt);
    EXPECT_EQ(checked::finite(std::numeric_limits<float>::quiet_NaN()), std::nullopt);
}

// The outcomes that bindings and formats fix for numbers past the range.
TEST(CheckedNumbers, NamedOutcomesForEveryHostileInput)
{
    struct Row {
        double in;
        // INT32_MIN doubles as the out-of-range mark, so the result alone cannot tell
        // -2147483648.0 from 1e30.
        int32_t int32;   // orDefault<int32_t>(v, INT32_MIN)
        uint32_t u32;    // lowBits<uint32_t>
        uint16_t u16;    // lowBits<uint16_t>
        uint8_t byte;    // lowBits<uint8_t, int32_t>
        float f;         // toFloat
    };
    const float inf = std::numeric_limits<float>::infinity();
    // lowBits drops the fraction and wraps: -3.9 becomes -3, which is 4294967293, 65533 or 253 by
    // width, and 300 leaves 44 in a byte. The byte column goes through int32_t first, so
    // -2147483649.0 gives 0 there, although its own low byte is 255. The float column shows
    // rounding as well: 2147483647.0 has no exact float and becomes 2147483648.0f.
    const Row rows[] = {
        { 3.9, 3, 3u, 3, 3, 3.9f },
        { -3.9, -3, 4294967293u, 65533, 253, -3.9f },
        { -1.0, -1, 4294967295u, 65535, 255, -1.0f },
        { 256.0, 256, 256u, 256, 0, 256.0f },
        { 300.0, 300, 300u, 300, 44, 300.0f },
        { 65537.0, 65537, 65537u, 1, 1, 65537.0f },
        { 2147483647.0, INT32_MAX, 2147483647u, 65535, 255, 2147483648.0f },
        { 2147483648.0, INT32_MIN, 2147483648u, 0, 0, 2147483648.0f },
        { -2147483648.0, INT32_MIN, 2147483648u, 0, 0, -2147483648.0f },
        { -2147483649.0, INT32_MIN, 2147483647u, 65535, 0, -2147483648.0f },
        { 4294967296.0, INT32_MIN, 0u, 0, 0, 4294967296.0f },
        { 1e30, INT32_MIN, 0u, 0, 0, 1e30f },
        { -1e30, INT32_MIN, 0u, 0, 0, -1e30f },
        { 1e300, INT32_MIN, 0u, 0, 0, inf },
        { -1e300, INT32_MIN, 0u, 0, 0, -inf },
        { kInf, INT32_MIN, 0u, 0, 0, inf },
        { -kInf, INT32_MIN, 0u, 0, 0, -inf },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(checked::orDefault<int32_t>(r.in, INT32_MIN), r.int32);
        EXPECT_EQ(checked::lowBits<uint32_t>(r.in), r.u32);
        EXPECT_EQ(checked::lowBits<uint16_t>(r.in), r.u16);
        EXPECT_EQ((checked::lowBits<uint8_t, int32_t>(r.in)), r.byte);
        EXPECT_EQ(checked::toFloat(r.in), r.f);
    }
    // NaN stands outside the table because its float result would be NaN, which EXPECT_EQ finds
    // unequal to itself.
    EXPECT_EQ(checked::orDefault<int32_t>(kNaN, INT32_MIN), INT32_MIN);
    EXPECT_EQ(checked::lowBits<uint32_t>(kNaN), 0u);
    EXPECT_EQ((checked::lowBits<uint8_t, int32_t>(kNaN)), 0);
    // integers keep their low bits
    EXPECT_EQ(checked::lowBits<uint8_t>(300), 44);
    EXPECT_EQ(checked::lowBits<uint8_t>(-1), 255);
    EXPECT_EQ(checked::lowBits<uint16_t>(-2LL), 65534);
    EXPECT_EQ(checked::lowBits<uint32_t>(int64_t(1) << 32 | 5), 5u);
    // A signed target reads the kept bits as two's complement: 40000 - 65536 = -25536.
    EXPECT_EQ(checked::lowBits<int16_t>(40000), -25536);
}

// The result is judged by its mathematical value in the named type, whatever the operand types
// are: 5 and -6 make -1, which uint32_t refuses instead of wrapping to 4294967295.
TEST(CheckedNumbers, SumsAndProductsPastTheRangeGiveNoValue)
{
    EXPECT_EQ(checked::add<int>(2147483647, 1), std::nullopt);
    EXPECT_EQ(checked::add<int>(2147483646, 1), std::optional<int>(2147483647));
    EXPECT_EQ(checked::add<int>(-2147483647 - 1, -1), std::nullopt);
    EXPECT_EQ(checked::add<uint32_t>(4294967295u, 1), std::nullopt);
    EXPECT_EQ(checked::add<uint32_t>(5, -6), std::nullopt);
    // Both operands are int, so adding them as int would overflow before the wider result type
    // could help.
    EXPECT_EQ(checked::add<int64_t>(2147483647, 1), std::optional<int64_t>(2147483648LL));
    EXPECT_EQ(checked::mul<size_t>(size_t(1) << 32, size_t(1) << 32), std::nullopt);
    EXPECT_EQ(checked::mul<int>(65536, 32768), std::nullopt);
    // The negative side reaches one further: -2147483648 fits int, while the same product without
    // the sign is refused above.
    EXPECT_EQ(checked::mul<int>(-65536, 32768), std::optional<int>(-2147483647 - 1));
    EXPECT_EQ(checked::mul<uint32_t>(-1, 1), std::nullopt);
}

TEST(CheckedNumbers, TextsParseWithARangeCheck)
{
    struct Row {
        const char* text;
        std::optional<int> i;
        std::optional<unsigned int> u;
        std::optional<uint8_t> byte;
        std::optional<int64_t> i64;
        std::optional<double> d;
    };
    const std::nullopt_t no = std::nullopt;
    // Leading blanks are skipped and reading stops at the first character that does not belong to
    // the number. Integers therefore take 2 from "2.9" and 1 from "1e400", while double reads the
    // whole exponent and refuses the overflow. A text without leading digits gives no value, not
    // 0, and "-1" does not wrap for the unsigned types.
    const Row rows[] = {
        { "12", 12, 12u, uint8_t(12), 12, 12.0 },
        { " 12abc", 12, 12u, uint8_t(12), 12, 12.0 },
        { "-1", -1, no, no, -1, -1.0 },
        { "300", 300, 300u, no, 300, 300.0 },
        { "2147483647", 2147483647, 2147483647u, no, 2147483647, 2147483647.0 },
        { "2147483648", no, 2147483648u, no, 2147483648LL, 2147483648.0 },
        { "-2147483649", no, no, no, -2147483649LL, -2147483649.0 },
        { "4294967296", no, no, no, 4294967296LL, 4294967296.0 },
        { "10000000000", no, no, no, 10000000000LL, 1e10 },
        { "99999999999999999999", no, no, no, no, 1e20 },
        { "2.9", 2, 2u, uint8_t(2), 2, 2.9 },
        { "1e400", 1, 1u, uint8_t(1), 1, no },
        { "abc", no, no, no, no, no },
        { "", no, no, no, no, no },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(checked::parse<int>(r.text), r.i);
        EXPECT_EQ(checked::parse<unsigned int>(r.text), r.u);
        EXPECT_EQ(checked::parse<uint8_t>(r.text), r.byte);
        EXPECT_EQ(checked::parse<int64_t>(r.text), r.i64);
        EXPECT_EQ(checked::parse<double>(r.text), r.d);
    }
    // Exact to the last digit: as doubles this text and the next one would be the same number.
    EXPECT_EQ(checked::parse<uint64_t>("18446744073709551615"), std::optional<uint64_t>(UINT64_MAX));
    EXPECT_EQ(checked::parse<uint64_t>("18446744073709551616"), std::nullopt);
    // Unlike toFloat, parse refuses what float cannot hold instead of giving infinity.
    EXPECT_EQ(checked::parse<float>("1e39"), std::nullopt);
    EXPECT_EQ(checked::parse<int>(nullptr), std::nullopt);
}

// The optional last argument names the value and is what turns logging on. The lambdas check the
// result too, so a call that logs but still returns a number fails here.
TEST(CheckedNumbers, ANamedRefusalLogsOneLine)
{
    std::string text = testsupport::logOf([] { EXPECT_EQ(checked::refuse<int>(1e30, "tile gid"), std::nullopt); });
    EXPECT_EQ(testsupport::lineCount(text), 1);
    EXPECT_NE(text.find("tile gid"), std::string::npos) << text;
    text = testsupport::logOf([] { EXPECT_EQ(checked::inRange<int>(kNaN, 0, 5, "row"), std::nullopt); });
    EXPECT_EQ(testsupport::lineCount(text), 1);
    text = testsupport::logOf([] { EXPECT_EQ(checked::add<int>(2147483647, 1, "firstgid"), std::nullopt); });
    // For a sum the line shows both operands, not just the name, so the message can be traced to
    // its input.
    EXPECT_NE(text.find("firstgid: 2147483647 + 1"), std::string::npos) << text;
    text = testsupport::logOf([] { EXPECT_EQ(checked::parse<int>("10000000000", "width"), std::nullopt); });
    EXPECT_NE(text.find("width: 10000000000"), std::string::npos) << text;
    // unnamed calls, values that fit and texts that are no number stay quiet
    text = testsupport::logOf([] {
        // Each call stays quiet for its own reason: refused but unnamed, named but fitting, named
        // but no number at all, and an unnamed product of 4294967296 that overflows int.
        checked::refuse<int>(1e30);
        checked::refuse<int>(5.0, "row");
        checked::parse<int>("abc", "width");
        checked::mul<int>(65536, 65536);
    });
    EXPECT_EQ(text, "");
}

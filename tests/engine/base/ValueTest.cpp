/*
 * Pins down how a Value holding one of several types behaves when read as another type, compared,
 * copied, moved, reset or printed. The conversion tests list a held value beside the result
 * expected from each accessor, since the accessors treat out-of-range input differently. The later
 * tests cover ownership: a copy has its own nested containers, a move empties its source, and
 * asking for a container the value does not hold leaves it unchanged.
 */
#include "engine/base/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using veved2d::Value;
using veved2d::ValueMap;
using veved2d::ValueMapIntKey;
using veved2d::ValueVector;

TEST(Value, ScalarConversions)
{
    Value f(1.5f);
    // Floats print with seven decimals, doubles with sixteen.
    EXPECT_EQ(f.asString(), "1.5000000");
    EXPECT_EQ(f.asInt(), 1);
    EXPECT_EQ(Value(0.1).asString(), "0.1000000000000000");
    // Conversion cuts toward zero; rounding down would give -3.
    EXPECT_EQ(Value(-2.7).asInt(), -2);

    Value b(static_cast<unsigned char>(65));
    EXPECT_EQ(b.asString(), "A");
    EXPECT_EQ(b.asInt(), 65);

    // A byte keeps the low 8 bits: 300 - 256 = 44.
    EXPECT_EQ(Value(300).asByte(), 44);
    // Between the two integer types the 32-bit pattern is kept, so -1 and 4294967295 turn into
    // each other. Floating-point values are clamped instead, as the next test shows.
    EXPECT_EQ(Value(-1).asUnsignedInt(), 4294967295u);
    EXPECT_EQ(Value(4294967295u).asInt(), -1);
    EXPECT_EQ(Value(true).asString(), "true");
    EXPECT_EQ(Value(false).asInt(), 0);
    // NaN does not equal zero, so it counts as true.
    EXPECT_TRUE(Value(std::numeric_limits<float>::quiet_NaN()).asBool());
    EXPECT_FALSE(Value(0.0).asBool());
}

TEST(Value, OutOfRangeNumbersAreHeldToTheIntegerRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The int and unsigned columns are clamped to their own ranges, and NaN becomes 0. The byte
    // for 3e9 is 0, the low 8 bits of 3000000000; taking it from the clamped int would give 255.
    // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
    struct Case {
        Value value;
        int asInt;
        unsigned asUnsigned;
        unsigned char asByte;
    } cases[] = {
        {Value(1e300), 2147483647, 4294967295u, 255},
        {Value(-1e300), -2147483647 - 1, 0u, 0},
        {Value(inf), 2147483647, 4294967295u, 255},
        {Value(-inf), -2147483647 - 1, 0u, 0},
        {Value(nan), 0, 0u, 0},
        {Value(3e9), 2147483647, 3000000000u, 0},
        {Value(std::numeric_limits<float>::infinity()), 2147483647, 4294967295u, 255},
        {Value(std::numeric_limits<float>::quiet_NaN()), 0, 0u, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.asDouble());
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_EQ(c.value.asUnsignedInt(), c.asUnsigned);
        EXPECT_EQ(c.value.asByte(), c.asByte);
    }
}

TEST(Value, StringConversions)
{
    struct Case {
        const char* text;
        // Only the exact texts "false" and "0" are false. Even the empty string and "0.0" are
        // true.
        bool asBool;
    } cases[] = {{"false", false}, {"0", false}, {"FALSE", true}, {"no", true}, {"0.0", true}, {"", true}};
    for (const auto& c : cases)
        EXPECT_EQ(Value(c.text).asBool(), c.asBool) << '"' << c.text << '"';

    EXPECT_DOUBLE_EQ(Value("3.14159265").asDouble(), 3.1415926);
    EXPECT_FLOAT_EQ(Value("2.5").asFloat(), 2.5f);
    EXPECT_EQ(Value("12abc").asInt(), 12);
    EXPECT_EQ(Value("-1").asUnsignedInt(), 4294967295u);
    // The cast gives the null pointer the type const char*, which selects the text constructor;
    // the result is an empty string.
    EXPECT_EQ(Value(static_cast<const char*>(nullptr)).asString(), "");
}

// Texts read the integer they begin with, held to the type's range like a
// number is; a byte keeps its low 8 bits, a float past its range is infinite.
TEST(Value, TextsConvertWithARangeCheck)
{
    const float inf = std::numeric_limits<float>::infinity();
    // For texts the int is clamped but the unsigned value wraps: 10000000000 - 2 * 4294967296 =
    // 1410065408. The row of twenty nines is beyond 64 bits and gives the largest unsigned value,
    // its negative 0. "1e300" reads as integer 1 because the digits stop at the "e", while the
    // float reading takes the exponent and overflows to infinity.
    struct Case {
        const char* text;
        int asInt;
        unsigned asUnsigned;
        unsigned char asByte;
        float asFloat;
    } cases[] = {
        {"12", 12, 12u, 12, 12.0f},
        {" 12abc", 12, 12u, 12, 12.0f},
        {"-1", -1, 4294967295u, 255, -1.0f},
        {"300", 300, 300u, 44, 300.0f},
        {"2147483647", 2147483647, 2147483647u, 255, 2147483648.0f},
        {"2147483648", 2147483647, 2147483648u, 0, 2147483648.0f},
        {"-2147483649", -2147483647 - 1, 2147483647u, 255, -2147483648.0f},
        {"10000000000", 2147483647, 1410065408u, 0, 1e10f},
        {"-10000000000", -2147483647 - 1, 2884901888u, 0, -1e10f},
        {"99999999999999999999", 2147483647, 4294967295u, 255, 1e20f},
        {"-99999999999999999999", -2147483647 - 1, 0u, 0, -1e20f},
        {"1e300", 1, 1u, 1, inf},
        {"-1e300", -1, 4294967295u, 255, -inf},
        {"abc", 0, 0u, 0, 0.0f},
        {"", 0, 0u, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Value v(c.text);
        EXPECT_EQ(v.asInt(), c.asInt);
        EXPECT_EQ(v.asUnsignedInt(), c.asUnsigned);
        EXPECT_EQ(v.asByte(), c.asByte);
        EXPECT_EQ(v.asFloat(), c.asFloat);
    }
    EXPECT_EQ(Value(1e300).asFloat(), inf);
    EXPECT_EQ(Value(-1e300).asFloat(), -inf);
    // NaN compares unequal even to itself, so isnan has to do the check.
    EXPECT_TRUE(std::isnan(Value(std::nan("")).asFloat()));
}

TEST(Value, ContainersAndNoneConvertToZero)
{
    ValueVector vec{Value(1)};
    // The containers each hold an entry, so this also shows that a filled container is still false
    // and prints as empty text.
    for (const Value& v : {Value(), Value(vec), Value(ValueMap{{"a", Value(1)}}), Value(ValueMapIntKey{{1, Value(2)}})}) {
        EXPECT_EQ(v.asInt(), 0);
        EXPECT_EQ(v.asUnsignedInt(), 0u);
        EXPECT_EQ(v.asByte(), 0);
        EXPECT_EQ(v.asFloat(), 0.f);
        EXPECT_EQ(v.asDouble(), 0.0);
        EXPECT_FALSE(v.asBool());
        EXPECT_EQ(v.asString(), "");
    }
}

TEST(Value, Equality)
{
    // Floats compare with a small tolerance: a difference near 1e-7 is ignored, 0.001 is not.
    EXPECT_EQ(Value(1.0f), Value(1.0000001f));
    EXPECT_NE(Value(1.0f), Value(1.001f));
    // Values of different types are unequal even when the numbers match.
    EXPECT_NE(Value(1), Value(1u));
    EXPECT_NE(Value(1.0f), Value(1.0));
    EXPECT_EQ(Value(), Value());
    EXPECT_EQ(Value("abc"), Value(std::string("abc")));
    EXPECT_NE(Value(ValueVector{Value(1), Value(2)}), Value(ValueVector{Value(1)}));
    EXPECT_EQ(Value(ValueVector{Value(1), Value("x")}), Value(ValueVector{Value(1), Value("x")}));

    // Map equality is symmetric: a map with fewer entries is not equal.
    Value small(ValueMap{{"a", Value(1)}});
    Value big(ValueMap{{"a", Value(1)}, {"b", Value(2)}});
    EXPECT_NE(small, big);
    // Both orders are needed: a comparison that only looked up the left side's entries would call
    // small equal to big.
    EXPECT_NE(big, small);
    EXPECT_EQ(big, Value(ValueMap{{"b", Value(2)}, {"a", Value(1)}}));
    EXPECT_NE(Value(ValueMapIntKey{{1, Value(1)}}), Value(ValueMapIntKey{{1, Value(2)}}));
}

TEST(Value, AssignmentKeepsOrReleasesPayload)
{
    Value v("first");
    v = "second";
    EXPECT_EQ(v.getType(), Value::Type::STRING);
    EXPECT_EQ(v.asString(), "second");
    v = 7;
    EXPECT_EQ(v.getType(), Value::Type::INTEGER);
    EXPECT_EQ(v.asInt(), 7);

    Value nested(ValueVector{Value(ValueMap{{"k", Value("v")}})});
    Value copy(nested);
    // Changes the copy two levels down; the original must still read "v", so copying has to
    // duplicate nested containers too.
    copy.asValueVector()[0].asValueMap()["k"] = "changed";
    EXPECT_EQ(nested.asValueVector()[0].asValueMap().at("k").asString(), "v");

    Value moved(std::move(copy));
    // Reading the source after the move is intended: it must be left holding nothing.
    EXPECT_TRUE(copy.isNull());
    EXPECT_EQ(moved.asValueVector().size(), 1u);

    // The value holds an integer here, so this reset switches it to an empty map. The second reset
    // names the type already held and must keep the entry.
    v.reset(Value::Type::MAP);
    v.asValueMap()["x"] = Value(1);
    v.reset(Value::Type::MAP);
    EXPECT_EQ(v.asValueMap().size(), 1u);
    v.clear();
    EXPECT_TRUE(v.isNull());
}

TEST(Value, WrongContainerAccessIsSafe)
{
    const Value constInt(5);
    EXPECT_TRUE(constInt.asValueVector().empty());
    EXPECT_TRUE(constInt.asValueMap().empty());
    EXPECT_TRUE(constInt.asIntKeyMap().empty());

    Value str("text");
    // The non-const accessor still returns something writable on a mismatch, but what is pushed
    // there is not stored: the next read is empty and the text survives.
    str.asValueVector().push_back(Value(1));
    EXPECT_TRUE(str.asValueVector().empty());
    str.asValueMap()["a"] = Value(1);
    EXPECT_TRUE(str.asValueMap().empty());
    EXPECT_EQ(str.asString(), "text");
}

TEST(Value, Description)
{
    EXPECT_EQ(Value(5).getDescription(), "\n5\n");
    EXPECT_EQ(Value(ValueVector{Value(1), Value("a")}).getDescription(), "\n[\n\t0: 1\n\t1: a\n]\n");
    // Each nested level adds one tab and opens its bracket on a new line after the key.
    EXPECT_EQ(Value(ValueVector{Value(ValueVector{Value(2)})}).getDescription(),
              "\n[\n\t0: \n\t[\n\t\t0: 2\n\t]\n]\n");
    // One entry per map keeps the expected text independent of iteration order.
    EXPECT_EQ(Value(ValueMap{{"k", Value(true)}}).getDescription(), "\n{\n\tk: true\n}\n");
    EXPECT_EQ(Value(ValueMapIntKey{{3, Value(ValueMap{{"x", Value(1)}})}}).getDescription(),
              "\n{\n\t3: \n\t{\n\t\tx: 1\n\t}\n}\n");
}

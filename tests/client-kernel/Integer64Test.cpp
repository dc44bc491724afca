/*
 * Pins down 64-bit integer arithmetic twice: directly through int64ops, then through the Lua class
 * cc.Integer64 built on top of it. The direct tests cover wrapping, truncating division and the
 * text forms. The Lua tests add what the binding decides: how doubles are converted, which
 * arguments are refused, and which errors are raised. Lua numbers here are doubles, exact only up
 * to 2^53, so large results are mostly compared as text.
 */
#include "KernelLuaFixture.h"

#include "client-kernel/Integer64.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace veved2d {
namespace {

TEST(Integer64Test, ArithmeticWrapsAndNeverTraps)
{
    using namespace int64ops;
    // Results are taken modulo 2^64: one past the largest value is the smallest, and 2^40 times
    // 2^30 is 2^70, whose low 64 bits are all zero.
    EXPECT_EQ(INT64_MIN, add(INT64_MAX, 1));
    EXPECT_EQ(INT64_MAX, sub(INT64_MIN, 1));
    EXPECT_EQ(0, mul(int64_t{1} << 40, int64_t{1} << 30));
    EXPECT_EQ(INT64_MIN, neg(INT64_MIN));
    // Division truncates toward zero and the remainder takes the sign of the dividend: -7 is 2 *
    // -3 - 1, and 7 is -2 * -3 + 1.
    EXPECT_EQ(-3, div(-7, 2));
    EXPECT_EQ(-1, mod(-7, 2));
    EXPECT_EQ(1, mod(7, -2));
    // The true quotient, 2^63, does not fit. The plain C++ division would be undefined and traps
    // on common processors, so this pair needs its own handling in both div and mod.
    EXPECT_EQ(INT64_MIN, div(INT64_MIN, -1));
    EXPECT_EQ(0, mod(INT64_MIN, -1));
    EXPECT_EQ(1, pow(0, 0));
    EXPECT_EQ(1, pow(INT64_MIN, 0));
    EXPECT_EQ(INT64_MIN, pow(2, 63));
    EXPECT_EQ(0, pow(2, 64));
    EXPECT_EQ(-2187, pow(-3, 7));
    // One multiplication per unit of the exponent would take 10^12 steps here; the power has to be
    // built in far fewer.
    EXPECT_EQ(1, pow(-1, 1000000000000LL));
    EXPECT_EQ(-6289078614652622815LL, pow(3, 40)); // 3^40 wraps modulo 2^64
}

TEST(Integer64Test, TextForms)
{
    struct Case {
        int64_t value;
        int base;
        const char* text;
    };
    // Bases 2, 8 and 16 show the raw two's complement bits, padded to 64, 22 and 16 digits. In
    // octal, 64 bits are one bit and 21 groups of three, so -1 is a 1 followed by 21 sevens.
    // Decimal is signed and unpadded, and base 0 gives decimal too.
    const Case cases[] = {
        {-1, 16, "FFFFFFFFFFFFFFFF"},
        {8, 8, "0000000000000000000010"},
        {-1, 8, "1777777777777777777777"},
        {5, 2, "0000000000000000000000000000000000000000000000000000000000000101"},
        {INT64_MIN, 2, "1000000000000000000000000000000000000000000000000000000000000000"},
        {0xABCDEF, 16, "0000000000ABCDEF"},
        {INT64_MIN, 10, "-9223372036854775808"},
        {INT64_MIN, 0, "-9223372036854775808"},
        {INT64_MAX, 10, "9223372036854775807"},
        {-42, 10, "-42"},
    };
    for (const Case& c : cases) {
        std::string text;
        ASSERT_TRUE(int64ops::toText(c.value, c.base, text)) << c.base;
        EXPECT_EQ(c.text, text) << c.value << " base " << c.base;
    }
    std::string text = "kept";
    EXPECT_FALSE(int64ops::toText(1, 3, text));
    EXPECT_FALSE(int64ops::toText(1, -16, text));
}

using Integer64LuaTest = kernel_test::KernelLua;

TEST_F(Integer64LuaTest, OperatorsAndMethods)
{
    ASSERT_EQ("", run("I = cc.Integer64.new"));
    struct Case {
        const char* expression;
        const char* result;
    };
    // Text is the result after tostring: "none" stands for no return value, "nil" for a returned
    // nil. Near 2^53 the objects stay exact where doubles do not: I(2^53) + 1 differs from
    // I(2^53), but getvalue rounds it back to 2^53. The literal 9007199254740993 is already
    // rounded by Lua before new sees it. An operand that is no number, such as 'x' or {}, counts
    // as 0.
    const Case cases[] = {
        {"I(2^40) * I(2^30)", "0"},
        {"I(2^62) + I(2^62)", "-9223372036854775808"},
        {"I(-7) / 2", "-3"},
        {"I(-7) % 2", "-1"},
        {"-7 % I(2)", "-1"},
        {"I(-2^63) / -1", "-9223372036854775808"},
        {"I(-2^63) % I(-1)", "0"},
        {"I(0) ^ 0", "1"},
        {"I(2) ^ 63", "-9223372036854775808"},
        {"I(3) ^ I(4)", "81"},
        {"-I(5)", "-5"},
        {"10 - I(3)", "7"},
        {"I(5) + 'x'", "5"},
        {"I(5) + {}", "5"},
        {"I()", "0"},
        {"I(-1.9)", "-1"},
        {"I(2^53 + 2):getvalue() == 2^53 + 2", "true"},
        {"I(2^53) + 1 == I(2^53 + 2) - 1", "true"},
        {"I(2^53) + 1 ~= I(2^53)", "true"},
        {"(I(2^53) + 1):getvalue() == 2^53", "true"},
        {"I(1) < I(2)", "true"},
        {"I(-1) <= I(-1)", "true"},
        {"I(3) > I(2)", "true"},
        {"I(6):more(5)", "true"},
        {"I(6):more(6)", "false"},
        {"I(6):lessex(6)", "true"},
        {"I(6):less(I(7))", "true"},
        {"I(6):moreex(7)", "false"},
        {"I(-1):getstring(16)", "FFFFFFFFFFFFFFFF"},
        {"I(8):getstring(8)", "0000000000000000000010"},
        {"I(-2^63):getstring()", "-9223372036854775808"},
        {"I(255):getstring(16.7)", "00000000000000FF"},
        {"select('#', I(1, 2))", "0"},
        {"select('#', I(1).getvalue(5))", "0"},
        {"select('#', I(1):getvalue(5))", "0"},
        {"select('#', I(1):more())", "0"},
        // numbers truncate toward zero; past 64 bits (and NaN) they are
        // refused: no value, or nil through an operator
        {"I(-7.9)", "-7"},
        {"I(0.99)", "0"},
        {"I(9007199254740993)", "9007199254740992"},
        {"I(2^62)", "4611686018427387904"},
        {"I(-2^63)", "-9223372036854775808"},
        {"I(2147483648)", "2147483648"},
        {"I(-2147483649)", "-2147483649"},
        {"I(2^63)", "none"},
        {"I(2^64)", "none"},
        {"I(0/0)", "none"},
        {"I(1/0)", "none"},
        {"I(-1/0)", "none"},
        {"I(5) + 2^63", "nil"},
        {"2^63 - I(5)", "nil"},
        {"I(5) * (0/0)", "nil"},
        {"I(5) / 2^70", "nil"},
        {"I(2) ^ 2^64", "nil"},
        {"I(5):more(2^63)", "none"},
        {"I(5):lessex(0/0)", "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, eval(c.expression)) << c.expression;
}

TEST_F(Integer64LuaTest, InPlaceMethodsChangeTheReceiver)
{
    // Both names refer to one object, so y shows the changes made through x: 10 + 5 - 2 is 13, and
    // 'n' adds nothing. A setvalue without a value, or with 5 as its receiver, leaves x at -3, and
    // so do the refused 2^63, NaN and minus infinity.
    ASSERT_EQ("", run("x = cc.Integer64.new(10)\n"
                      "y = x\n"
                      "x:add(5); x:sub(cc.Integer64.new(2)); x:add('n')\n"
                      "a = tostring(y)\n"
                      "x:setvalue(2^40); b = x:getstring()\n"
                      "x:setvalue(cc.Integer64.new(-3)); c = tostring(x)\n"
                      "x:setvalue(); x.setvalue(5, 6); d = tostring(x)\n"
                      "x:setvalue(2^63); x:add(0/0); x:sub(-1/0); e = tostring(x)"));
    // The chunk stored each result as a string at that moment, so later changes to x do not reach
    // a to e.
    for (const auto& [name, value] : {std::pair<const char*, const char*>{"a", "13"},
                                      {"b", "1099511627776"},
                                      {"c", "-3"},
                                      {"d", "-3"},
                                      {"e", "-3"}}) {
        lua_getglobal(L, name);
        EXPECT_STREQ(value, lua_tostring(L, -1)) << name;
        lua_pop(L, 1);
    }
}

TEST_F(Integer64LuaTest, ErrorsOfTheArithmetic)
{
    struct Case {
        const char* code;
        const char* message;
    };
    // The divisor 0.5 is truncated to 0 before the check, hence the same error as a plain 0. The
    // power message prints only the low 32 bits of the exponent: -2^32 - 3 appears as -3.
    const Case cases[] = {
        {"return cc.Integer64.new(1) / 0", "div by zero"},
        {"return cc.Integer64.new(1) / cc.Integer64.new(0.5)", "div by zero"},
        {"return cc.Integer64.new(1) % 0", "mod by zero"},
        {"return cc.Integer64.new(2) ^ -1", "pow by nagtive number -1"},
        {"return cc.Integer64.new(2) ^ cc.Integer64.new(-2^32 - 3)", "pow by nagtive number -3"},
        {"return cc.Integer64.new(2):getstring(3)", "Unsupport base 3"},
    };
    for (const Case& c : cases) {
        const std::string error = run(c.code);
        // Searched rather than compared, since Lua puts the chunk name and line in front of the
        // message.
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.code << ": " << error;
    }
}

} // namespace
} // namespace veved2d

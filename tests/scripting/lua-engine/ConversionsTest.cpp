/*
 * Checks the luaconv functions from both sides: the readers, which turn a Lua stack slot into a
 * C++ value and return a bool, and the pushers, which put a C++ value on the stack. Reader tests
 * mostly go through readExpr, which evaluates a Lua expression, runs the reader on its slot,
 * checks that the stack is level and pops the value. Pusher tests look at the result from Lua with
 * describeTop or read it back with the matching reader. Each test gets its own Lua state, but
 * luaconv_typeid_to_lua_type is shared by the whole process, so the test that fills it also erases
 * its entries.
 */
#include "scripting/lua-engine/LuaBasicConversions.h"

#include "engine/base/Ref.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace luaconv_test {

// A raw Lua state; eval() leaves one value of a Lua expression on the stack.
class LuaConversions : public ::testing::Test {
protected:
    // GoogleTest calls this before each test, so globals such as the t set by describeTop do not
    // carry over. The standard libraries are needed because the expressions call setmetatable,
    // tostring, print, next and string.format.
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
    }

    // Closing the state frees whatever a test left on its stack, so tests may leave values there.
    void TearDown() override { lua_close(L); }

    // Pushes the value of the expression; returns its absolute index.
    int eval(const std::string& expr)
    {
        std::string chunk = "return " + expr;
        // Loading leaves either the chunk or an error message, and the call replaces the chunk
        // with one result or one message. One slot is added in each case.
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            ADD_FAILURE() << expr << ": " << lua_tostring(L, -1);
        }
        // The new value is on top, so the top is its absolute index. It stays valid while a reader
        // pushes more values above it, which a negative index would not. After a failure the slot
        // holds the error text, and the caller's pop still balances.
        return lua_gettop(L);
    }

    // Runs the reader and checks that it left the stack top where it was.
    bool read(const std::function<bool()>& reader)
    {
        int top = lua_gettop(L);
        bool ok = reader();
        // A non-fatal expectation, so the reader's result still reaches the caller after a stack
        // mismatch is reported.
        EXPECT_EQ(top, lua_gettop(L)) << "reader moved the stack top";
        return ok;
    }

    // Evaluates a Lua expression over the value at the top, bound to t.
    std::string describeTop(const std::string& expr)
    {
        // lua_setglobal pops what it stores, so a copy is pushed first and the original stays on
        // top for further checks.
        lua_pushvalue(L, -1);
        lua_setglobal(L, "t");
        // tostring lets an expression yield nil or a boolean and still come back as text, for
        // example "nil" for next(t) on an empty table.
        std::string chunk = "return tostring(" + expr + ")";
        luaL_loadstring(L, chunk.c_str());
        lua_pcall(L, 0, 1, 0);
        // The text is copied before the pop, because Lua may collect the string once it is off the
        // stack.
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }

    // Pushes the expression's value, runs the reader on its index, checks the
    // stack top and pops the value again.
    bool readExpr(const std::string& expr, const std::function<bool(int)>& reader)
    {
        int lo = eval(expr);
        bool ok = read([&] { return reader(lo); });
        lua_pop(L, 1);
        return ok;
    }

    lua_State* L = nullptr;
};

// The same number goes through six readers, and none of them fails on a fraction, a numeric
// string, an out-of-range value or NaN.
TEST_F(LuaConversions, IntegerReadersTruncateTowardZeroWithTheirRangeRules)
{
    // One expression with the result expected from each reader. The int32 column also serves the
    // long and ssize_t readers.
    struct Case {
        const char* expr;
        int int32;
        unsigned int uint32;
        unsigned short ushort;
        // Read with luaconv_to_uint16, yet the expected values stay within eight bits: 300 gives
        // 300 - 256 = 44.
        uint16_t byte;
    };
    // Two rules meet in these rows. int32 gives INT_MIN for what it cannot hold, while uint32
    // wraps modulo 2^32 and ushort keeps the low 16 bits of that. For -2147483649, uint32 is 2^32
    // - 2147483649 = 2147483647 and ushort is 65535. The byte column follows the int32 result
    // instead: INT_MIN has zero low bits, so it is 0 and not 255.
    const Case cases[] = {
        {"3.9", 3, 3u, 3, 3},
        {"-3.9", -3, 4294967293u, 65533, 253},
        {"'12'", 12, 12u, 12, 12},
        {"2147483648", INT_MIN, 2147483648u, 0, 0},
        {"-2147483649", INT_MIN, 2147483647u, 65535, 0},
        {"-1", -1, 4294967295u, 65535, 255},
        {"65537", 65537, 65537u, 1, 1},
        {"300", 300, 300u, 300, 44},
        {"0/0", INT_MIN, 0u, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        int lo = eval(c.expr);
        // The value 7 occurs in no expected column, so a reader that returns true without writing
        // its output is caught.
        int i32 = 7;
        unsigned int u32 = 7;
        unsigned short u16 = 7;
        uint16_t byte = 7;
        long l = 7;
        ssize_t ss = 7;
        EXPECT_TRUE(read([&] { return luaconv_to_int32(L, lo, &i32, "t"); }));
        EXPECT_TRUE(read([&] { return luaconv_to_uint32(L, lo, &u32, "t"); }));
        EXPECT_TRUE(read([&] { return luaconv_to_ushort(L, lo, &u16, "t"); }));
        EXPECT_TRUE(read([&] { return luaconv_to_uint16(L, lo, &byte, "t"); }));
        EXPECT_TRUE(read([&] { return luaconv_to_long(L, lo, &l, "t"); }));
        EXPECT_TRUE(read([&] { return luaconv_to_ssize(L, lo, &ss, "t"); }));
        EXPECT_EQ(c.int32, i32);
        EXPECT_EQ(c.uint32, u32);
        EXPECT_EQ(c.ushort, u16);
        EXPECT_EQ(c.byte, byte);
        // long and ssize_t share the int32 limits even where the type is wider: 2147483648 is
        // expected as INT_MIN here too.
        EXPECT_EQ(c.int32, l);
        EXPECT_EQ(c.int32, ss);
        lua_pop(L, 1);
    }
}

// A refused read must leave the output as it was, so callers can preset a default.
TEST_F(LuaConversions, ScalarReadersRefuseOtherKindsAndNullOutputs)
{
    // The string 'x' is refused because it does not parse as a number, whereas '12' is accepted in
    // the integer test.
    for (const char* expr : {"'x'", "true", "{}", "nil"}) {
        SCOPED_TRACE(expr);
        int lo = eval(expr);
        int i32 = 7;
        double d = 7;
        EXPECT_FALSE(read([&] { return luaconv_to_int32(L, lo, &i32, "t"); }));
        EXPECT_FALSE(read([&] { return luaconv_to_number(L, lo, &d, "t"); }));
        EXPECT_EQ(7, i32);
        EXPECT_EQ(7.0, d);
        lua_pop(L, 1);
    }
    // The slot holds a valid number, so the two refusals below can come only from the null output
    // and the null state.
    int lo = eval("1");
    EXPECT_FALSE(luaconv_to_int32(L, lo, nullptr, "t"));
    int out = 0;
    EXPECT_FALSE(luaconv_to_int32(nullptr, lo, &out, "t"));
}

TEST_F(LuaConversions, BooleanAcceptsNilAsFalseButNoNumber)
{
    // Starts as true so that the false written for nil is visible.
    bool out = true;
    EXPECT_TRUE(readExpr("nil", [&](int lo) { return luaconv_to_boolean(L, lo, &out, "t"); }));
    EXPECT_FALSE(out);
    EXPECT_TRUE(readExpr("true", [&](int lo) { return luaconv_to_boolean(L, lo, &out, "t"); }));
    EXPECT_TRUE(out);
    // Numbers are refused outright and not judged by Lua truth, under which 0 would count as true.
    EXPECT_FALSE(readExpr("0", [&](int lo) { return luaconv_to_boolean(L, lo, &out, "t"); }));
    EXPECT_TRUE(out);
}

TEST_F(LuaConversions, StdStringReadsStringsNumbersAndNil)
{
    std::string out = "old";
    // The number stays on the stack after the read because its type is checked afterwards.
    // lua_tolstring turns a number slot into a string in place, so a reader has to convert a copy;
    // changing a key in place would upset a lua_next walk.
    int number = eval("1.5");
    EXPECT_TRUE(read([&] { return luaconv_to_std_string(L, number, &out, "t"); }));
    EXPECT_EQ("1.5", out);
    EXPECT_EQ(LUA_TNUMBER, lua_type(L, number)) << "the slot itself stays a number";

    // Nil counts as success and overwrites the old text with an empty string, unlike the table
    // below, which is refused and leaves the text alone.
    EXPECT_TRUE(readExpr("nil", [&](int lo) { return luaconv_to_std_string(L, lo, &out, "t"); }));
    EXPECT_EQ("", out);

    // The doubled backslash hands Lua the escape for a zero byte, giving a three-byte string. The
    // reader must use Lua's length, since stopping at the zero would yield just "a".
    EXPECT_TRUE(readExpr("'a\\0b'", [&](int lo) { return luaconv_to_std_string(L, lo, &out, "t"); }));
    EXPECT_EQ(std::string("a\0b", 3), out);

    out = "kept";
    EXPECT_FALSE(readExpr("{}", [&](int lo) { return luaconv_to_std_string(L, lo, &out, "t"); }));
    EXPECT_EQ("kept", out);
}

TEST_F(LuaConversions, VectorRecordsReadFieldsAsFloatsWithMissingZero)
{
    // The nines show that a missing field is written as zero and not left at its previous value.
    veved2d::Vec2 v(9, 9);
    EXPECT_TRUE(readExpr("{x = 1}", [&](int lo) { return luaconv_to_vec2(L, lo, &v, "t"); }));
    EXPECT_EQ(veved2d::Vec2(1, 0), v);
    // A numeric string is converted, and text that is no number reads as 0 without failing the
    // record.
    EXPECT_TRUE(readExpr("{x = '2.5', y = 'abc'}", [&](int lo) { return luaconv_to_vec2(L, lo, &v, "t"); }));
    EXPECT_EQ(veved2d::Vec2(2.5f, 0), v);
    // Fields go through __index.
    EXPECT_TRUE(readExpr("setmetatable({}, {__index = {x = 3, y = 4}})",
                         [&](int lo) { return luaconv_to_vec2(L, lo, &v); }));
    EXPECT_EQ(veved2d::Vec2(3, 4), v);
    // A slot that is not a table is the failing case, and the vector keeps the 3 and 4 from the
    // read before.
    EXPECT_FALSE(readExpr("5", [&](int lo) { return luaconv_to_vec2(L, lo, &v, "t"); }));
    EXPECT_EQ(veved2d::Vec2(3, 4), v);

    veved2d::Rect r;
    EXPECT_TRUE(readExpr("{x = 1, y = 2, width = 3, height = 4}", [&](int lo) { return luaconv_to_rect(L, lo, &r); }));
    EXPECT_EQ(veved2d::Rect(1, 2, 3, 4), r);
    veved2d::Quaternion q;
    EXPECT_TRUE(readExpr("{w = 1}", [&](int lo) { return luaconv_to_quaternion(L, lo, &q); }));
    EXPECT_EQ(0.0f, q.x);
    EXPECT_EQ(1.0f, q.w);
}

// The two alpha defaults differ: a missing a is 255 in Color4B but 0 in Color4F.
TEST_F(LuaConversions, ColourReadersWrapBytesAndDefaultAlpha)
{
    veved2d::Color4B c4b;
    EXPECT_TRUE(readExpr("{r = 255}", [&](int lo) { return luaconv_to_color4b(L, lo, &c4b); }));
    EXPECT_EQ(veved2d::Color4B(255, 0, 0, 255), c4b);
    veved2d::Color4F c4f(9, 9, 9, 9);
    EXPECT_TRUE(readExpr("{r = 1}", [&](int lo) { return luaconv_to_color4f(L, lo, &c4f); }));
    EXPECT_EQ(veved2d::Color4F(1, 0, 0, 0), c4f);
    veved2d::Color3B c3b;
    // Each channel is truncated and then wrapped to eight bits: 300 becomes 44, -1 becomes 255 and
    // 12.7 becomes 12.
    EXPECT_TRUE(readExpr("{r = 300, g = -1, b = 12.7}", [&](int lo) { return luaconv_to_color3b(L, lo, &c3b); }));
    EXPECT_EQ(veved2d::Color3B(44, 255, 12), c3b);

    veved2d::BlendFunc blend{1, 1};
    // Blend factors are unsigned 32-bit values, so -1 wraps to 2^32 - 1.
    EXPECT_TRUE(readExpr("{src = 770, dst = -1}", [&](int lo) { return luaconv_to_blend_func(L, lo, &blend); }));
    EXPECT_EQ(770u, blend.src);
    EXPECT_EQ(4294967295u, blend.dst);
}

TEST_F(LuaConversions, Mat4NeedsExactlySixteenElements)
{
    veved2d::Mat4 m;
    const veved2d::Mat4 identity;
    // Fifteen elements are refused before anything is written, so m still matches a
    // default-constructed matrix byte for byte.
    EXPECT_FALSE(readExpr("{1,2,3,4,5,6,7,8,9,10,11,12,13,14,15}", [&](int lo) { return luaconv_to_mat4(L, lo, &m); }));
    EXPECT_EQ(0, std::memcmp(identity.m, m.m, sizeof(m.m)));

    // The length decides acceptance and not the element kinds: 'x' in Lua position 5 becomes 0 at
    // m[4], and the other entries hold i + 1.
    EXPECT_TRUE(readExpr("{1,2,3,4,'x',6,7,8,9,10,11,12,13,14,15,16}",
                         [&](int lo) { return luaconv_to_mat4(L, lo, &m); }));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i == 4 ? 0.0f : static_cast<float>(i + 1), m.m[i]) << i;
}

TEST_F(LuaConversions, AffineTransformStopsAtTheFirstMissingField)
{
    veved2d::AffineTransform t{9, 9, 9, 9, 9, 9};
    // Fields are stored one by one as they are read, so a failed read can leave a half-filled
    // transform. Here a to tx are already written when ty turns out to be missing.
    EXPECT_FALSE(readExpr("{a = 1, b = 2, c = 3, d = 4, tx = 5}",
                          [&](int lo) { return luaconv_to_affine_transform(L, lo, &t); }));
    EXPECT_EQ(1, t.a);
    EXPECT_EQ(5, t.tx);
    EXPECT_EQ(9, t.ty);

    veved2d::AffineTransform u{9, 9, 9, 9, 9, 9};
    // With a missing, the read ends at once and b keeps its 9 although the table has one.
    EXPECT_FALSE(readExpr("{b = 2, c = 3, d = 4, tx = 5, ty = 6}",
                          [&](int lo) { return luaconv_to_affine_transform(L, lo, &u); }));
    EXPECT_EQ(9, u.b);

    // Only an absent field fails. A field that is present but not numeric, such as ty = 'x', reads
    // as 0.
    EXPECT_TRUE(readExpr("{a=1, b=2, c=3, d=4, tx=5, ty='x'}",
                         [&](int lo) { return luaconv_to_affine_transform(L, lo, &u); }));
    EXPECT_EQ(4, u.d);
    EXPECT_EQ(0, u.ty);
}

TEST_F(LuaConversions, PointArraysAllocateOnlyOnSuccess)
{
    // An empty table succeeds without touching either output, so a caller must set both beforehand
    // to recognise that case.
    veved2d::Vec2* points = nullptr;
    int count = -1;
    EXPECT_TRUE(readExpr("{}", [&](int lo) { return luaconv_to_vec2_array(L, lo, &points, &count); }));
    EXPECT_EQ(nullptr, points);
    EXPECT_EQ(-1, count);

    // The second element is no table, so the whole read fails and the pointer stays null with
    // nothing to free.
    EXPECT_FALSE(readExpr("{{x = 1}, 5}", [&](int lo) { return luaconv_to_vec2_array(L, lo, &points, &count); }));
    EXPECT_EQ(nullptr, points);

    EXPECT_TRUE(readExpr("{{x = 1}, {}}", [&](int lo) { return luaconv_to_vec2_array(L, lo, &points, &count); }));
    ASSERT_EQ(2, count);
    EXPECT_EQ(veved2d::Vec2(1, 0), points[0]);
    EXPECT_EQ(veved2d::Vec2(0, 0), points[1]);
    // A successful read hands the array to the caller, who releases it with delete[].
    delete[] points;

    // This reader appends and skips elements that are not tables: one vector already present plus
    // two of the three elements gives 3, with the first new one at index 1.
    std::vector<veved2d::Vec3> vecs{veved2d::Vec3(7, 7, 7)};
    EXPECT_TRUE(readExpr("{{x = 1, y = 2, z = 3}, 5, {}}",
                         [&](int lo) { return luaconv_to_vec3_vector(L, lo, &vecs); }));
    ASSERT_EQ(3u, vecs.size());
    EXPECT_EQ(veved2d::Vec3(1, 2, 3), vecs[1]);
    EXPECT_EQ(veved2d::Vec3(0, 0, 0), vecs[2]);
    // One past the top is a slot with no value, which is refused like a wrong type.
    EXPECT_FALSE(luaconv_to_vec3_vector(L, lua_gettop(L) + 1, &vecs));
}

TEST_F(LuaConversions, RecordPushersMakePlainTablesThatReadBack)
{
    // Pushed values are left in place from here on, so the total can be compared with the eight
    // pusher calls at the end. describeTop removes its own text and does not affect the count.
    int top = lua_gettop(L);
    luaconv_push_rect(L, veved2d::Rect(1, 2, 3, 4));
    EXPECT_EQ("1 2 3 4 nil", describeTop("t.x..' '..t.y..' '..t.width..' '..t.height..' '..tostring(getmetatable(t))"));
    veved2d::Rect r;
    EXPECT_TRUE(luaconv_to_rect(L, lua_gettop(L), &r));
    EXPECT_EQ(veved2d::Rect(1, 2, 3, 4), r);

    luaconv_push_color4b(L, veved2d::Color4B(1, 2, 3, 255));
    veved2d::Color4B c;
    EXPECT_TRUE(luaconv_to_color4b(L, lua_gettop(L), &c));
    EXPECT_EQ(veved2d::Color4B(1, 2, 3, 255), c);

    luaconv_push_blend_func(L, veved2d::BlendFunc{770, 4294967295u});
    EXPECT_EQ("770 4294967295", describeTop("t.src..' '..string.format('%d', t.dst)"));

    veved2d::Mat4 m;
    // Index 12 counts from zero and appears in Lua as t[13].
    m.m[12] = 5;
    luaconv_push_mat4(L, m);
    EXPECT_EQ("16 5", describeTop("#t..' '..t[13]"));

    veved2d::AffineTransform t{1, 2, 3, 4, 5, 6};
    luaconv_push_affine_transform(L, t);
    veved2d::AffineTransform back;
    EXPECT_TRUE(luaconv_to_affine_transform(L, lua_gettop(L), &back));
    EXPECT_EQ(6, back.ty);

    const veved2d::Vec2 points[] = {{1, 2}, {3, 4}};
    luaconv_push_vec2_array(L, points, 2);
    EXPECT_EQ("2 3", describeTop("#t..' '..t[2].x"));
    // A count of zero still pushes an empty table, which keeps the rule of one value per call.
    luaconv_push_vec2_array(L, points, 0);
    EXPECT_EQ("nil", describeTop("next(t)"));
    luaconv_push_vec3_vector(L, {veved2d::Vec3(1, 2, 3)});
    EXPECT_EQ("3", describeTop("t[1].z"));

    EXPECT_EQ(top + 8, lua_gettop(L)) << "one value per pusher";
    // Has no expectation: the call just has to return without using the null state.
    luaconv_push_vec2(nullptr, veved2d::Vec2());
}

TEST_F(LuaConversions, UsertypeCheckFollowsInheritanceAndOptionalArguments)
{
    tolua_open(L);
    tolua_usertype(L, "test.Base");
    tolua_usertype(L, "test.Derived");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, "Base", "test.Base", "", nullptr);
    // Naming test.Base as the parent is what lets a Derived object pass the Base check below.
    tolua_cclass(L, "Derived", "test.Derived", "test.Base", nullptr);
    tolua_endmodule(L);

    // The test uses just the addresses. Two distinct ones give two separate userdata, each with
    // its own type.
    static int objectA;
    static int objectB;
    tolua_pushusertype(L, &objectA, "test.Derived");
    int derived = lua_gettop(L);
    tolua_pushusertype(L, &objectB, "test.Base");
    int base = lua_gettop(L);

    EXPECT_TRUE(luaconv_is_usertype(L, derived, "test.Base"));
    EXPECT_TRUE(luaconv_is_usertype(L, derived, "test.Derived"));
    EXPECT_FALSE(luaconv_is_usertype(L, base, "test.Derived"));
    EXPECT_FALSE(luaconv_is_usertype(L, eval("5"), "test.Base"));
    // Nil passes for a usertype, so a script can hand over nil where an object is expected.
    EXPECT_TRUE(luaconv_is_usertype(L, eval("nil"), "test.Base"));

    // A table whose .c_instance holds the userdata stands for it.
    lua_newtable(L);
    lua_pushstring(L, ".c_instance");
    lua_pushvalue(L, derived);
    // lua_rawset takes the key and the value off the top, which puts the table at -3 and leaves it
    // on top afterwards.
    lua_rawset(L, -3);
    EXPECT_TRUE(luaconv_is_usertype(L, lua_gettop(L), "test.Base"));

    // Computed after the last push so that the index really lies past the top. The final argument
    // then decides whether an absent value is accepted.
    int beyond = lua_gettop(L) + 1;
    EXPECT_TRUE(luaconv_is_usertype(L, beyond, "test.Base", 1));
    EXPECT_FALSE(luaconv_is_usertype(L, beyond, "test.Base", 0));
}

// ---- dynamic values and containers ----

TEST_F(LuaConversions, ValueReaderPicksVectorOrMapByElementOne)
{
    veved2d::Value v(42);
    // With no element one, an empty table becomes an empty map and not an empty vector.
    EXPECT_TRUE(readExpr("{}", [&](int lo) { return luaconv_to_value(L, lo, &v); }));
    EXPECT_EQ(veved2d::Value(veved2d::ValueMap()), v);

    EXPECT_TRUE(readExpr("{5, 6}", [&](int lo) { return luaconv_to_value(L, lo, &v); }));
    EXPECT_EQ(veved2d::Value(veved2d::ValueVector{veved2d::Value(5.0), veved2d::Value(6.0)}), v);

    // The 2 is a key without a t[1] beside it, so this is a map, and the number key is stored as
    // the text "2".
    EXPECT_TRUE(readExpr("{a = 1, [2] = 3}", [&](int lo) { return luaconv_to_value(L, lo, &v); }));
    EXPECT_EQ(veved2d::Value(veved2d::ValueMap{{"a", veved2d::Value(1.0)}, {"2", veved2d::Value(3.0)}}), v);

    EXPECT_TRUE(readExpr("{list = {'x', true}, sub = {k = 'v'}}", [&](int lo) { return luaconv_to_value(L, lo, &v); }));
    const veved2d::ValueMap& nested = v.asValueMap();
    EXPECT_EQ(veved2d::Value(veved2d::ValueVector{veved2d::Value("x"), veved2d::Value(true)}), nested.at("list"));
    EXPECT_EQ(veved2d::Value(veved2d::ValueMap{{"k", veved2d::Value("v")}}), nested.at("sub"));

    struct Case {
        const char* expr;
        veved2d::Value expected;
    };
    const Case scalars[] = {
        {"'s'", veved2d::Value("s")},
        {"true", veved2d::Value(true)},
        {"2.5", veved2d::Value(2.5)},
    };
    for (const Case& c : scalars) {
        EXPECT_TRUE(readExpr(c.expr, [&](int lo) { return luaconv_to_value(L, lo, &v); }));
        EXPECT_EQ(c.expected, v) << c.expr;
    }
    // Nil and functions are reported as success yet leave the value unchanged, so a true result
    // does not prove that something was written.
    for (const char* untouched : {"nil", "print"}) {
        v = veved2d::Value(7);
        EXPECT_TRUE(readExpr(untouched, [&](int lo) { return luaconv_to_value(L, lo, &v); }));
        EXPECT_EQ(veved2d::Value(7), v) << untouched;
    }
    EXPECT_FALSE(luaconv_to_value(L, 1, nullptr));
}

TEST_F(LuaConversions, ValueReaderSurvivesCyclicAndDeepTables)
{
    veved2d::Value v;
    // A table inside itself is left out where it recurs.
    EXPECT_TRUE(readExpr("(function() local t = {1}; t[2] = t; t[3] = {t}; return t end)()",
                         [&](int lo) { return luaconv_to_value(L, lo, &v); }));
    EXPECT_EQ(veved2d::Value(veved2d::ValueVector{veved2d::Value(1.0), veved2d::Value(veved2d::ValueVector())}), v);
    EXPECT_TRUE(readExpr("(function() local t = {a = 'x'}; t.self = t; return t end)()",
                         [&](int lo) { return luaconv_to_value(L, lo, &v); }));
    EXPECT_EQ(veved2d::Value(veved2d::ValueMap{{"a", veved2d::Value("x")}}), v);

    // A table shared by two branches is no cycle.
    EXPECT_TRUE(readExpr("(function() local s = {k = 1}; return {a = s, b = s} end)()",
                         [&](int lo) { return luaconv_to_value(L, lo, &v); }));
    EXPECT_EQ(2u, v.asValueMap().size());

    // The 300 levels go far beyond the 20 stack slots Lua guarantees a C function, so a reader
    // that keeps values on the stack while descending must ask for more room. The innermost table
    // has no element one, so it is a map and ends the walk below.
    EXPECT_TRUE(readExpr("(function() local t = {leaf = true}; for i = 1, 300 do t = {t} end; return t end)()",
                         [&](int lo) { return luaconv_to_value(L, lo, &v); }));
    int depth = 0;
    const veved2d::Value* level = &v;
    while (level->getType() == veved2d::Value::Type::VECTOR) {
        level = &level->asValueVector().at(0);
        ++depth;
    }
    EXPECT_EQ(300, depth);
    EXPECT_EQ(veved2d::Value(true), level->asValueMap().at("leaf"));
}

TEST_F(LuaConversions, ValueMapReadersSkipUnreadableValuesAndConvertKeys)
{
    // The reader merges into the map it is given: s is replaced and kept survives. The function
    // value and the boolean key are skipped, which leaves n, s, b and kept.
    veved2d::ValueMap map{{"s", veved2d::Value("old")}, {"kept", veved2d::Value(1)}};
    EXPECT_TRUE(readExpr("{n = 1, s = 'x', b = true, f = print, [true] = 1}",
                         [&](int lo) { return luaconv_to_value_map(L, lo, &map); }));
    EXPECT_EQ(4u, map.size());
    EXPECT_EQ(veved2d::Value(1.0), map.at("n"));
    EXPECT_EQ(veved2d::Value("x"), map.at("s"));
    EXPECT_EQ(veved2d::Value(true), map.at("b"));
    EXPECT_EQ(veved2d::Value(1), map.at("kept"));

    // Number keys become text here, and doing that in the slot lua_next uses would break the
    // iteration. Finding three entries shows that the walk reached its end.
    veved2d::ValueMap numbered;
    EXPECT_TRUE(readExpr("{[1] = 'a', [2] = 'b', [3] = 'c'}",
                         [&](int lo) { return luaconv_to_value_map(L, lo, &numbered); }));
    EXPECT_EQ(3u, numbered.size()) << "number keys must not break the walk";
    EXPECT_EQ(veved2d::Value("b"), numbered.at("2"));

    veved2d::ValueMapIntKey intMap;
    EXPECT_TRUE(readExpr("{['12'] = 1, x = 2, [3] = 3}",
                         [&](int lo) { return luaconv_to_value_map_int_key(L, lo, &intMap); }));
    EXPECT_EQ(veved2d::Value(1.0), intMap.at(12));
    // The key 'x' holds no number and lands on 0.
    EXPECT_EQ(veved2d::Value(2.0), intMap.at(0));
    EXPECT_EQ(veved2d::Value(3.0), intMap.at(3));

    EXPECT_FALSE(readExpr("'x'", [&](int lo) { return luaconv_to_value_map(L, lo, &map); }));
}

// Pushing a single value may add nothing to the stack, so callers cannot count on one slot per
// call.
TEST_F(LuaConversions, ValuePushersLeaveOutKindsWithoutALuaForm)
{
    int top = lua_gettop(L);
    luaconv_push_value(L, veved2d::Value(3u));
    luaconv_push_value(L, veved2d::Value(static_cast<unsigned char>(1)));
    luaconv_push_value(L, veved2d::Value());
    EXPECT_EQ(top, lua_gettop(L));

    // A skipped element leaves no hole: 7 and "s" end up at positions 1 and 2.
    luaconv_push_value_vector(L, veved2d::ValueVector{veved2d::Value(7), veved2d::Value(static_cast<unsigned char>(1)),
                                                      veved2d::Value("s")});
    EXPECT_EQ("2 7 s", describeTop("#t..' '..t[1]..' '..t[2]"));

    // The unsigned entry is missing from the table, and the text with a zero byte arrives cut at
    // that byte, with length 1.
    luaconv_push_value_map(L, veved2d::ValueMap{{"u", veved2d::Value(1u)}, {"f", veved2d::Value(0.5f)},
                                                {"cut", veved2d::Value(std::string("a\0b", 3))}});
    EXPECT_EQ("nil 0.5 1", describeTop("tostring(t.u)..' '..t.f..' '..#t.cut"));

    // Integer keys are pushed as strings, so t['5'] finds the entry and t[5] is nil. The
    // integer-key reader turns them back into numbers.
    luaconv_push_value_map_int_key(L, veved2d::ValueMapIntKey{{5, veved2d::Value("five")}, {-2, veved2d::Value(true)}});
    EXPECT_EQ("five true nil", describeTop("t['5']..' '..tostring(t['-2'])..' '..tostring(t[5])"));
    veved2d::ValueMapIntKey back;
    EXPECT_TRUE(luaconv_to_value_map_int_key(L, lua_gettop(L), &back));
    EXPECT_EQ(veved2d::Value("five"), back.at(5));

    veved2d::ValueMap nested{{"v", veved2d::Value(veved2d::ValueVector{veved2d::Value(1), veved2d::Value(2)})}};
    luaconv_push_value(L, veved2d::Value(nested));
    EXPECT_EQ("2", describeTop("t.v[2]"));

    luaconv_push_float_vector(L, {0.5f, 2});
    EXPECT_EQ("0.5 2", describeTop("t[1]..' '..t[2]"));
    luaconv_push_string_vector(L, {"a", "b"});
    EXPECT_EQ("ab", describeTop("t[1]..t[2]"));
}

TEST_F(LuaConversions, ListAndStringMapReadersKeepOnlyTheirElementKinds)
{
    std::vector<float> floats;
    // Elements that do not convert are dropped and the rest close up, so positions in the result
    // need not match those in Lua.
    EXPECT_TRUE(readExpr("{1, '2', 'x', true}", [&](int lo) { return luaconv_to_float_vector(L, lo, &floats); }));
    EXPECT_EQ((std::vector<float>{1, 2}), floats);

    std::vector<int> ints;
    // Integers follow the same truncation and range rule as luaconv_to_int32: 2^31 becomes
    // INT_MIN.
    EXPECT_TRUE(readExpr("{3.9, -3.9, 2^31, {}}", [&](int lo) { return luaconv_to_int_vector(L, lo, &ints); }));
    EXPECT_EQ((std::vector<int>{3, -3, INT_MIN}), ints);

    std::vector<std::string> strings;
    // A number counts as a string here, so 2 is kept as "2" while the boolean is dropped.
    EXPECT_TRUE(readExpr("{'a', 2, true}", [&](int lo) { return luaconv_to_string_vector(L, lo, &strings); }));
    EXPECT_EQ((std::vector<std::string>{"a", "2"}), strings);

    std::map<std::string, std::string> texts{{"a", "old"}};
    EXPECT_TRUE(readExpr("{a = '1', b = 2, c = true, [3] = 'x'}",
                         [&](int lo) { return luaconv_to_string_map(L, lo, &texts); }));
    EXPECT_EQ((std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}, {"3", "x"}}), texts);

    int beyond = lua_gettop(L) + 1;
    EXPECT_FALSE(luaconv_to_float_vector(L, beyond, &floats));
    EXPECT_FALSE(luaconv_to_string_map(L, beyond, &texts));
    EXPECT_FALSE(readExpr("1", [&](int lo) { return luaconv_to_int_vector(L, lo, &ints); }));
}

TEST_F(LuaConversions, VariadicArgumentsFromSlotTwo)
{
    // The stack of a fresh state is empty, so this fills slot 1 and the arguments take slots 2 to
    // 5.
    lua_pushnil(L); // the receiver
    eval("1");
    eval("'a'");
    eval("{1, 2}");
    eval("print");
    veved2d::ValueVector values;
    // The 4 counts the arguments without the receiver. The function in slot 5 has no Value form,
    // so three values come out.
    EXPECT_TRUE(luaconv_variadic_to_value_vector(L, 4, &values));
    ASSERT_EQ(3u, values.size());
    EXPECT_EQ(veved2d::Value(1.0), values[0]);
    EXPECT_EQ(veved2d::Value("a"), values[1]);
    EXPECT_EQ(veved2d::Value::Type::VECTOR, values[2].getType());
    // A count of zero is refused even though the stack still holds values.
    EXPECT_FALSE(luaconv_variadic_to_value_vector(L, 0, &values));
}

// ---- type-name maps and object lists ----

class ConvTestBase : public veved2d::Ref {};
class ConvTestDerived : public ConvTestBase {};
// Has no entry in the type-name map, which exercises the fallback of the name lookup and the
// skipping in the list pusher.
class ConvTestUnregistered : public ConvTestBase {};

TEST_F(LuaConversions, ObjectsPushAsTheirMostDerivedRegisteredClass)
{
    tolua_open(L);
    toluafixOpen(L);
    tolua_usertype(L, "test.Base");
    tolua_usertype(L, "test.Derived");
    // The key is the runtime type name of the C++ class and the value is the Lua type it is pushed
    // as.
    luaconv_typeid_to_lua_type[typeid(ConvTestBase).name()] = "test.Base";
    luaconv_typeid_to_lua_type[typeid(ConvTestDerived).name()] = "test.Derived";

    auto* base = new ConvTestBase();
    auto* derived = new ConvTestDerived();
    auto* unregistered = new ConvTestUnregistered();
    EXPECT_EQ(nullptr, lua_type_name_of<veved2d::Ref>(nullptr, "test.Base"));
    // Although the static type is Ref, the lookup uses the object's dynamic type. The given name
    // is returned for the unregistered class below, and a null object yields null.
    EXPECT_STREQ("test.Derived", lua_type_name_of<veved2d::Ref>(derived, "test.Base"));
    EXPECT_STREQ("test.Base", lua_type_name_of<veved2d::Ref>(unregistered, "test.Base"));

    veved2d::Vector<ConvTestBase*> objects;
    objects.pushBack(base);
    objects.pushBack(unregistered);
    objects.pushBack(derived);
    // The unregistered object in the middle is left out, so three objects give a list of two with
    // the derived one at index 2.
    luaconv_push_object_vector(L, objects);
    int list = lua_gettop(L);
    EXPECT_EQ(2u, lua_objlen(L, list));
    lua_rawgeti(L, list, 2);
    EXPECT_STREQ("test.Derived", tolua_typename(L, -1));
    // Removes the fetched element and the list.
    lua_pop(L, 2);

    objects.clear();
    for (veved2d::Ref* object : {static_cast<veved2d::Ref*>(base), static_cast<veved2d::Ref*>(derived),
                                 static_cast<veved2d::Ref*>(unregistered)}) {
        // The Lua-side entry is removed and the id cleared while the object is still alive,
        // because the release that follows may destroy it.
        toluafixRemoveObjectByRefid(L, object->_luaID);
        object->_luaID = 0;
        object->release();
    }
    // The map outlives this test, so its entries are taken out again to keep later tests
    // independent of it.
    luaconv_typeid_to_lua_type.erase(typeid(ConvTestBase).name());
    luaconv_typeid_to_lua_type.erase(typeid(ConvTestDerived).name());
}

} // namespace luaconv_test

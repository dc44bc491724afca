/*
 * Compares the math functions registered as Lua globals with the engine's own matrix and vector
 * results. SetUp opens a fresh Lua state, registers the functions and leaves a sample matrix and
 * small formatting helpers in globals. The tests compute the expected value in C++, evaluate the
 * Lua call, and compare both as text with four decimals, which hides the difference between C++
 * floats and Lua doubles. Calls with unusable arguments are checked by counting their results.
 */
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Quaternion.h"
#include "engine/base/math/Vec2.h"
#include "scripting/lua-bindings/modules/cc/base/UtilsManual.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "support/LuaChunks.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <cmath>
#include <string>

namespace mathfunctions_test {

using namespace veved2d;

class MathFunctions : public ::testing::Test {
protected:
    // Builds the state anew for each test, so a test may overwrite globals such as expected
    // without affecting another.
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        EXPECT_EQ(0, lua_register_math_functions(L));
        // m: a rotation about z by 0.5, scaled by (2, 3, 4), moved to (5, 6, 7)
        Mat4 r, s, t;
        Mat4::createRotationZ(0.5f, &r);
        Mat4::createTranslation(5, 6, 7, &t);
        s = Mat4::IDENTITY;
        // Elements 0, 5 and 10 are the diagonal of the 4x4 matrix, which holds the scale for x, y
        // and z.
        s.m[0] = 2;
        s.m[5] = 3;
        s.m[10] = 4;
        // The rightmost factor acts first: scale, then rotate, then move. With the scale
        // innermost, decompose can give back exactly 2, 3 and 4; scaling unevenly after the
        // rotation would skew the axes.
        m = t * r * s;
        luaconv_push_mat4(L, m);
        lua_setglobal(L, "m");
        // The table bad has 15 numbers, one short of a matrix. The helper v prints a missing
        // component as 0, so one format serves vectors of every size and quaternions. The helper n
        // counts results, which tells a call that returns nothing from one that returns nil.
        ASSERT_EQ("", testsupport::runLua(L, "bad = {} for i = 1, 15 do bad[i] = 1 end\n"
                                             "function join(t) local s = {} for i = 1, #t do s[i] = string.format('%.4f', t[i]) end "
                                             "return table.concat(s, ' ') end\n"
                                             "function v(t) return string.format('%.4f %.4f %.4f %.4f', t.x or 0, t.y or 0, "
                                             "t.z or 0, t.w or 0) end\n"
                                             "function n(...) return select('#', ...) end"));
    }
    void TearDown() override { lua_close(L); }

    std::string eval(const std::string& e) { return testsupport::evalLua(L, e); }
    // Sends the C++ matrix through Lua and the same join helper, so both sides of a comparison are
    // formatted by the same code.
    std::string mat(const Mat4& x)
    {
        luaconv_push_mat4(L, x);
        lua_setglobal(L, "expected");
        return eval("join(expected)");
    }
    // Must keep the same format as the Lua helper v. The default w of 0 matches what v prints for
    // a missing w.
    static std::string vec(float x, float y, float z, float w = 0)
    {
        char b[128];
        std::snprintf(b, sizeof b, "%.4f %.4f %.4f %.4f", x, y, z, w);
        return b;
    }

    lua_State* L = nullptr;
    Mat4 m;
};

TEST_F(MathFunctions, MatrixFunctionsMatchTheEngine)
{
    Mat4 zero;
    for (float& f : zero.m)
        f = 0;
    Mat4 translated = m;
    translated.translate(Vec3(1, 2, 3));
    Mat4 rz, tr, rq, ra;
    Mat4::createRotationZ(0.25f, &rz);
    Mat4::createTranslation(1, 2, 3, &tr);
    // A unit quaternion, since 0.25 + 0.75 = 1. Its half angle has sine 0.5, so it turns by 60
    // degrees about z.
    Mat4::createRotation(Quaternion(0, 0, 0.5f, 0.8660254f), &rq);
    Mat4::createRotation(Vec3(0, 1, 0), 0.75f, &ra);
    Vec4 v4;
    m.transformVector(Vec4(1, 2, 3, 1), &v4);
    Vec3 v3;
    m.transformVector(1, 2, 3, 1, &v3);

    EXPECT_EQ(mat(m.getInversed()), eval("join(mat4_getInversed(m))"));
    // An all-zero matrix has no inverse, yet it is a well-formed argument, so the call returns a
    // matrix of zeros and not an empty result.
    EXPECT_EQ(mat(zero), eval("join(mat4_getInversed({0,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,0,0}))"));
    // Also shows that mat4_setIdentity returns a new table: had it changed m in place, the second
    // factor would be the identity too and the product would not equal m.
    EXPECT_EQ(mat(m), eval("join(mat4_multiply(mat4_setIdentity(m), m))"));
    EXPECT_EQ(mat(m * m), eval("join(mat4_multiply(m, m))"));
    EXPECT_EQ(mat(translated), eval("join(mat4_translate(m, {x = 1, y = 2, z = 3}))"));
    EXPECT_EQ(mat(rz), eval("join(mat4_createRotationZ(m, 0.25))"));
    EXPECT_EQ(mat(Mat4::IDENTITY), eval("join(mat4_setIdentity(m))"));
    EXPECT_EQ(mat(tr), eval("join(mat4_createTranslation(1, 2, 3))"));
    EXPECT_EQ(mat(tr), eval("join(mat4_createTranslation({x = 1, y = 2, z = 3}))"));
    EXPECT_EQ(mat(rq), eval("join(mat4_createRotation({x = 0, y = 0, z = 0.5, w = 0.8660254}))"));
    EXPECT_EQ(mat(ra), eval("join(mat4_createRotation({x = 0, y = 1, z = 0}, 0.75))"));
    // both transform forms
    EXPECT_EQ(vec(v4.x, v4.y, v4.z, v4.w), eval("v(mat4_transformVector(m, {x = 1, y = 2, z = 3, w = 1}))"));
    // An extra argument after the vector table does not change the result or select the form that
    // takes four numbers.
    EXPECT_EQ(vec(v4.x, v4.y, v4.z, v4.w), eval("v(mat4_transformVector(m, {x = 1, y = 2, z = 3, w = 1}, 0))"));
    EXPECT_EQ(vec(v3.x, v3.y, v3.z), eval("v(mat4_transformVector(m, 1, 2, 3, 1))"));
    // Needs its own check because v prints 0 for a missing w and so cannot tell a missing
    // component from a zero one.
    EXPECT_EQ("nil", eval("mat4_transformVector(m, 1, 2, 3, 1).w"));
    EXPECT_EQ("0", eval("n(mat4_transformVector(m, 1, 2, 3))"));
}

TEST_F(MathFunctions, WrongCallsGiveNothing)
{
    // Besides malformed matrices, the list covers too few arguments, too many, and arguments of
    // the wrong type. A decompose with all three slots nil asks for no part, so it returns nothing
    // as well.
    const char* calls[] = {
        "mat4_getInversed(bad)", "mat4_transformVector(bad, {})", "mat4_transformVector(bad, 1, 2, 3, 4)",
        "mat4_decompose(bad, {}, {}, {})", "mat4_multiply(bad, m)", "mat4_multiply(m, bad)",
        "mat4_translate(bad, {})", "mat4_translate(m)", "mat4_createRotationZ(bad, 1)", "mat4_setIdentity(bad)",
        "mat4_setIdentity(m, 1)", "mat4_createTranslation(1, 2)", "mat4_createTranslation(5)",
        "mat4_createRotation()", "mat4_createRotation(1, 2)", "vec3_cross({}, 1)", "vec3_cross({}, {}, 1)",
        "vec3_cross({})", "vec2_isLineIntersect({}, {}, 3, {})", "mat4_decompose(m, nil, nil, nil)",
        "mat4_decompose(m, nil, 5, nil)",
    };
    for (const char* call : calls)
        EXPECT_EQ("0", eval(std::string("n(") + call + ")")) << call;
}

TEST_F(MathFunctions, DecomposeGivesExactlyTheWantedParts)
{
    Vec3 scale, translation;
    Quaternion rotation;
    m.decompose(&scale, &rotation, &translation);
    const std::string s = vec(scale.x, scale.y, scale.z), t = vec(translation.x, translation.y, translation.z),
                      r = vec(rotation.x, rotation.y, rotation.z, rotation.w);
    // Confirms the engine's own decomposition first, so that later mismatches point at the Lua
    // function.
    ASSERT_EQ(vec(2, 3, 4), s);
    const char* slots[] = {"nil", "{}"};
    // Bits 1, 2 and 4 ask for scale, rotation and translation. Mask 5, for example, becomes
    // mat4_decompose(m, {}, nil, {}) and must return scale and translation but no rotation. Mask 0
    // is left to the test of wrong calls.
    for (int mask = 1; mask < 8; ++mask) {
        const bool ws = mask & 1, wr = mask & 2, wt = mask & 4;
        const std::string call = std::string("mat4_decompose(m, ") + slots[ws] + ", " + slots[wr] + ", " + slots[wt] + ")";
        EXPECT_EQ(ws ? s : "none", eval("(function(d) return d.scale and v(d.scale) or 'none' end)(" + call + ")")) << call;
        EXPECT_EQ(wr ? r : "none", eval("(function(d) return d.rotation and v(d.rotation) or 'none' end)(" + call + ")"))
            << call;
        EXPECT_EQ(wt ? t : "none",
                  eval("(function(d) return d.translation and v(d.translation) or 'none' end)(" + call + ")"))
            << call;
    }
    // a slot beyond the arguments is wanted and does not convert
    EXPECT_EQ("0", eval("n(mat4_decompose(m, {}))"));
}

TEST_F(MathFunctions, CrossIntersectionAndRandom)
{
    EXPECT_EQ(vec(0, 0, 1), eval("v(vec3_cross({x = 1, y = 0, z = 0}, {x = 0, y = 1, z = 0}))"));
    EXPECT_EQ(vec(0, 0, 1), eval("v(vec3_cross({x = 1, y = 0, z = 0}, {x = 0, y = 1, z = 0}, {}))"));
    float s = 0, t = 0;
    // The diagonals of a 4 by 4 square cross at (2, 2), half way along each, so s and t are both
    // 0.5.
    const bool hit = Vec2::isLineIntersect(Vec2(0, 0), Vec2(4, 4), Vec2(0, 4), Vec2(4, 0), &s, &t);
    ASSERT_TRUE(hit);
    // std::to_string gives 0.500000, and its first three characters match the 0.5 that Lua prints.
    EXPECT_EQ("true " + std::to_string(s).substr(0, 3) + " " + std::to_string(t).substr(0, 3),
              eval("(function(h, s, t) return tostring(h) .. ' ' .. s .. ' ' .. t end)(vec2_isLineIntersect("
                   "{x = 0, y = 0}, {x = 4, y = 4}, {x = 0, y = 4}, {x = 4, y = 0}))"));
    // With only two of the four points the call still returns its three values, as a miss with
    // zero parameters.
    EXPECT_EQ("false 0 0", eval("(function(h, s, t) return tostring(h) .. ' ' .. s .. ' ' .. t end)("
                                "vec2_isLineIntersect({x = 0, y = 0}, {x = 1, y = 1}))"));
    // These segments are parallel, so they never meet. The outer parentheses keep only the first
    // of the returned values.
    EXPECT_EQ("false", eval("(vec2_isLineIntersect({x = 0, y = 0}, {x = 1, y = 0}, {x = 0, y = 1}, {x = 1, y = 1}))"));
    // The second bound is not a number, and each of the 2000 draws must still lie between 0 and 1
    // inclusive.
    EXPECT_EQ("true", eval("(function() for i = 1, 2000 do local r = cc_mathutils_random(1, 'x') "
                           "if r < 0 or r > 1 then return false end end return true end)()"));
}

} // namespace mathfunctions_test

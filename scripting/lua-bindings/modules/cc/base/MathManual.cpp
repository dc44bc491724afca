/*
 * Gives Lua a set of global functions for matrix and vector arithmetic. Each one copies its Lua
 * arguments into engine math values, lets the engine compute, and pushes a new Lua value, so the
 * tables passed in are not changed and the caller must use the result. They are plain functions
 * without self, so slot 1 is the first argument and lua_gettop is the argument count. The
 * functions share no state; lua_register_math_functions at the end puts them into the globals
 * table and has to run before scripts call them.
 */
#include "scripting/lua-bindings/modules/cc/base/UtilsManual.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Quaternion.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaCallHold.h"

#include <tolua++.h>

#include <cstdlib>

namespace veved2d {

namespace {

// Every function converts its slots in order and gives no result at the
// first that does not convert.

int mathGetInversed(lua_State* L)
{
    Mat4 m;
    if (!luaconv_to_mat4(L, 1, &m))
        return 0;
    luaconv_push_mat4(L, m.getInversed());
    return 1;
}

// Two forms, told apart by argument count: matrix and vec4 with 2 or 3, matrix and four numbers
// with 5 or 6. The extra last argument is accepted but not read. The first form returns a vec4,
// the second a vec3; with 4 arguments nothing is returned.
int mathTransformVector(lua_State* L)
{
    const int argc = lua_gettop(L);
    Mat4 m;
    if (argc == 2 || argc == 3) {
        Vec4 v, out;
        if (!luaconv_to_mat4(L, 1, &m) || !luaconv_to_vec4(L, 2, &v))
            return 0;
        m.transformVector(v, &out);
        luaconv_push_vec4(L, out);
        return 1;
    }
    if (argc == 5 || argc == 6) {
        if (!luaconv_to_mat4(L, 1, &m))
            return 0;
        Vec3 out;
        m.transformVector(checked::toFloat(lua_tonumber(L, 2)), checked::toFloat(lua_tonumber(L, 3)),
                          checked::toFloat(lua_tonumber(L, 4)), checked::toFloat(lua_tonumber(L, 5)), &out);
        luaconv_push_vec3(L, out);
        return 1;
    }
    return 0;
}

int mathDecompose(lua_State* L)
{
    Mat4 m;
    if (!luaconv_to_mat4(L, 1, &m))
        return 0;
    // a slot beyond the arguments is present and fails to convert
    const bool wantScale = !(lua_gettop(L) >= 2 && lua_isnil(L, 2));
    // Only an explicit nil drops a part. decompose(m, s, nil, nil) yields the scale alone, while
    // decompose(m, s) still wants rotation and translation and gives no result.
    const bool wantRotation = !(lua_gettop(L) >= 3 && lua_isnil(L, 3));
    const bool wantTranslation = !(lua_gettop(L) >= 4 && lua_isnil(L, 4));
    if (!wantScale && !wantRotation && !wantTranslation)
        return 0;
    Vec3 scale, translation;
    Quaternion rotation;
    // The passed values only have to convert; they are placeholders for the parts wanted.
    if ((wantScale && !luaconv_to_vec3(L, 2, &scale)) || (wantRotation && !luaconv_to_quaternion(L, 3, &rotation))
        || (wantTranslation && !luaconv_to_vec3(L, 4, &translation)))
        return 0;
    // A null pointer tells decompose that the part is not asked for.
    m.decompose(wantScale ? &scale : nullptr, wantRotation ? &rotation : nullptr,
                wantTranslation ? &translation : nullptr);
    // The table holds only the requested keys, so a script must expect the others to be nil.
    lua_newtable(L);
    if (wantScale) {
        luaconv_push_vec3(L, scale);
        lua_setfield(L, -2, "scale");
    }
    if (wantRotation) {
        luaconv_push_quaternion(L, rotation);
        lua_setfield(L, -2, "rotation");
    }
    if (wantTranslation) {
        luaconv_push_vec3(L, translation);
        lua_setfield(L, -2, "translation");
    }
    return 1;
}

int mathMultiply(lua_State* L)
{
    Mat4 a, b;
    if (!luaconv_to_mat4(L, 1, &a) || !luaconv_to_mat4(L, 2, &b))
        return 0;
    // The first argument is the left operand; matrix products do not commute, so swapping the
    // slots changes the result.
    luaconv_push_mat4(L, a * b);
    return 1;
}

int mathTranslate(lua_State* L)
{
    Mat4 m;
    Vec3 t;
    if (lua_gettop(L) != 2 || !luaconv_to_mat4(L, 1, &m) || !luaconv_to_vec3(L, 2, &t))
        return 0;
    // Changes the local copy in place, and that copy is what gets pushed.
    m.translate(t);
    luaconv_push_mat4(L, m);
    return 1;
}

// The matrix in slot 1 must convert, but its values play no part: the result is built in a
// separate matrix from the number in slot 2.
int mathCreateRotationZ(lua_State* L)
{
    Mat4 m;
    if (lua_gettop(L) != 2 || !luaconv_to_mat4(L, 1, &m))
        return 0;
    Mat4 out;
    Mat4::createRotationZ(checked::toFloat(lua_tonumber(L, 2)), &out);
    luaconv_push_mat4(L, out);
    return 1;
}

// The argument is checked and then ignored; the result is the identity matrix.
int mathSetIdentity(lua_State* L)
{
    Mat4 m;
    if (lua_gettop(L) != 1 || !luaconv_to_mat4(L, 1, &m))
        return 0;
    luaconv_push_mat4(L, Mat4::IDENTITY);
    return 1;
}

// Takes either three numbers or a single vec3, and gives no result for any other count.
int mathCreateTranslation(lua_State* L)
{
    Mat4 out;
    if (lua_gettop(L) == 3) {
        Mat4::createTranslation(checked::toFloat(lua_tonumber(L, 1)), checked::toFloat(lua_tonumber(L, 2)),
                                checked::toFloat(lua_tonumber(L, 3)), &out);
    } else if (lua_gettop(L) == 1) {
        Vec3 t;
        if (!luaconv_to_vec3(L, 1, &t))
            return 0;
        Mat4::createTranslation(t, &out);
    } else {
        return 0;
    }
    luaconv_push_mat4(L, out);
    return 1;
}

// One argument is read as a quaternion, two as an axis and an angle.
int mathCreateRotation(lua_State* L)
{
    Mat4 out;
    if (lua_gettop(L) == 1) {
        Quaternion q;
        if (!luaconv_to_quaternion(L, 1, &q))
            return 0;
        Mat4::createRotation(q, &out);
    } else if (lua_gettop(L) == 2) {
        Vec3 axis;
        if (!luaconv_to_vec3(L, 1, &axis))
            return 0;
        Mat4::createRotation(axis, checked::toFloat(lua_tonumber(L, 2)), &out);
    } else {
        return 0;
    }
    luaconv_push_mat4(L, out);
    return 1;
}

int mathVec3Cross(lua_State* L)
{
    const int argc = lua_gettop(L);
    Vec3 a, b, unused;
    if ((argc != 2 && argc != 3) || !luaconv_to_vec3(L, 1, &a) || !luaconv_to_vec3(L, 2, &b))
        return 0;
    // A third argument must be a valid vec3 although its value is not used.
    if (argc == 3 && !luaconv_to_vec3(L, 3, &unused))
        return 0;
    Vec3 out;
    Vec3::cross(a, b, &out);
    luaconv_push_vec3(L, out);
    return 1;
}

int mathIsLineIntersect(lua_State* L)
{
    // A wrong count still returns three values, false, 0 and 0, whereas a point that does not
    // convert returns none.
    if (lua_gettop(L) != 4) {
        lua_pushboolean(L, 0);
        lua_pushnumber(L, 0);
        lua_pushnumber(L, 0);
        return 3;
    }
    Vec2 a, b, c, d;
    if (!luaconv_to_vec2(L, 1, &a) || !luaconv_to_vec2(L, 2, &b) || !luaconv_to_vec2(L, 3, &c)
        || !luaconv_to_vec2(L, 4, &d))
        return 0;
    // Both start at 0 so that they have a defined value to push whatever the test writes.
    float s = 0, t = 0;
    const bool hit = Vec2::isLineIntersect(a, b, c, d, &s, &t);
    lua_pushboolean(L, hit);
    lua_pushnumber(L, s);
    lua_pushnumber(L, t);
    return 3;
}

// rand() over RAND_MAX: a number in [0, 1] whatever the runtime's range.
int mathRandom(lua_State* L)
{
    // Both operands are cast before dividing, as integer division would give 0 for all but the
    // largest value.
    lua_pushnumber(L, static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX));
    return 1;
}

} // namespace

int lua_register_math_functions(lua_State* L)
{
    if (!L)
        return 0;
    tolua_open(L);
    static const luaL_Reg kFunctions[] = {
        {"mat4_getInversed", mathGetInversed},
        {"mat4_transformVector", mathTransformVector},
        {"mat4_decompose", mathDecompose},
        {"mat4_multiply", mathMultiply},
        {"mat4_translate", mathTranslate},
        {"mat4_createRotationZ", mathCreateRotationZ},
        {"mat4_setIdentity", mathSetIdentity},
        {"mat4_createTranslation", mathCreateTranslation},
        {"mat4_createRotation", mathCreateRotation},
        {"vec3_cross", mathVec3Cross},
        {"vec2_isLineIntersect", mathIsLineIntersect},
        {"cc_mathutils_random", mathRandom},
        {nullptr, nullptr},
    };
    // With a null library name the functions go into the table on top of the stack, so the globals
    // table is pushed first and popped afterwards to leave the stack as it was.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    luahold_register(L, nullptr, kFunctions);
    lua_pop(L, 1);
    return 0;
}

} // namespace veved2d

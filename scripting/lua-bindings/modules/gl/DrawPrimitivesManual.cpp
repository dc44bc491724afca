/*
 * Lets scripts draw points, lines, rectangles, polygons, circles and curves, and set the drawing
 * colour and point size. Each wrapper first checks its argument types against the error record,
 * then converts the Lua values and calls DrawPrimitives, returning no results to Lua. Point lists
 * take one of two paths: a temporary C array sized by a count the script passes, or an
 * autoreleased PointArray built from the whole list. The table at the end pairs script names with
 * the wrappers.
 */
#include "scripting/lua-bindings/modules/gl/OpenGLManual.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/scene2d/drawing/DrawPrimitives.h"
#include "engine/scene2d/actions/SplineActions.h"
#include "scripting/lua-bindings/binder/BinderTolua.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"
#include "scripting/lua-engine/LuaBasicConversions.h"

#include <cstdlib>
#include <new>

namespace veved2d {

namespace lua_draw_primitives {

using namespace tolua;

// Raw reads: no Lua code runs while a temporary buffer is held.
float rawField(lua_State* L, int index, const char* key)
{
    lua_pushstring(L, key);
    // Pushing the key moves relative slots down by one, so -1 becomes -2, while absolute slots
    // such as 1 stay as they are. The raw get needs a real table here, and fields supplied by a
    // metatable's __index are not seen.
    lua_rawget(L, index < 0 ? index - 1 : index);
    // A missing field, or one that does not convert to a number, reads as 0, so {x = 5} gives the
    // point (5, 0).
    const float v = veved2d::checked::toFloat(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return v;
}
// Both reads leave the stack as they found it, so the order in which the compiler evaluates them
// does not matter and negative indexes stay valid.
Vec2 vec2At(lua_State* L, int index)
{
    return Vec2(rawField(L, index, "x"), rawField(L, index, "y"));
}
Color4F color4fAt(lua_State* L, int index)
{
    return Color4F(rawField(L, index, "r"), rawField(L, index, "g"), rawField(L, index, "b"), rawField(L, index, "a"));
}

int drawPoint(lua_State* L, LuaErrorRecord& err)
{
    if (check(L, err, "drawPoint", {table()}))
        DrawPrimitives::drawPoint(vec2At(L, 1));
    return 0;
}

// The first n elements of the list in slot 1 as points (malloc'd, freed by
// the caller), or null: n == 0, no memory, or an element that is no table
// (the argument error then in the record).
Vec2* countedPoints(lua_State* L, LuaErrorRecord& err, const char* function, unsigned int n)
{
    // No error is recorded here: a count of 0 simply draws nothing.
    if (n == 0)
        return nullptr;
    // calloc also returns null when n * sizeof(Vec2) would overflow, so a huge count ends without
    // a draw rather than with a short buffer.
    auto* points = static_cast<Vec2*>(std::calloc(n, sizeof(Vec2)));
    if (!points)
        return nullptr;
    for (unsigned int i = 0; i < n; ++i) {
        // Lua lists start at 1, so points[0] comes from element 1. The count is the script's, not
        // the list's length: with n = 3 and two points, the third read gives nil and ends in the
        // argument error below.
        lua_rawgeti(L, 1, static_cast<int>(i) + 1);
        if (!lua_istable(L, -1)) {
            // The element is popped and the buffer freed before leaving, since the caller gets
            // null and has nothing to release.
            lua_pop(L, 1);
            std::free(points);
            err.set(LuaErrorText::ArgumentError, function);
            err.argument.index = -1;
            err.argument.array = 0;
            err.argument.type = "table";
            return nullptr;
        }
        points[i] = vec2At(L, -1);
        lua_pop(L, 1);
    }
    return points;
}

int drawPoints(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "drawPoints", {table(), number()}))
        return 0;
    const unsigned int n = toUInt(L, 2);
    // Null covers both the empty and the failed case; only err tells them apart, so the draw is
    // skipped without further checks.
    if (Vec2* points = countedPoints(L, err, "drawPoints", n)) {
        DrawPrimitives::drawPoints(points, n);
        std::free(points);
    }
    return 0;
}

int drawLine(lua_State* L, LuaErrorRecord& err)
{
    if (check(L, err, "drawLine", {table(), table()}))
        DrawPrimitives::drawLine(vec2At(L, 1), vec2At(L, 2));
    return 0;
}

int drawRect(lua_State* L, LuaErrorRecord& err)
{
    if (check(L, err, "drawRect", {table(), table()}))
        DrawPrimitives::drawRect(vec2At(L, 1), vec2At(L, 2));
    return 0;
}

int drawSolidRect(lua_State* L, LuaErrorRecord& err)
{
    if (check(L, err, "drawSolidRect", {table(), table(), table()}))
        DrawPrimitives::drawSolidRect(vec2At(L, 1), vec2At(L, 2), color4fAt(L, 3));
    return 0;
}

int drawPoly(lua_State* L, LuaErrorRecord& err)
{
    // Argument errors carry the name "ccDrawPoly", while the table below registers the function as
    // "drawPoly".
    if (!check(L, err, "ccDrawPoly", {table(), number(), boolean()}))
        return 0;
    const unsigned int n = toUInt(L, 2);
    const bool close = lua_toboolean(L, 3) != 0;
    if (Vec2* points = countedPoints(L, err, "ccDrawPoly", n)) {
        DrawPrimitives::drawPoly(points, n, close);
        std::free(points);
    }
    return 0;
}

int drawSolidPoly(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "drawSolidPoly", {table(), number(), table()}))
        return 0;
    const unsigned int n = toUInt(L, 2);
    if (Vec2* points = countedPoints(L, err, "drawSolidPoly", n)) {
        // The colour is read while the buffer is still held, which relies on the raw field reads.
        // Slot 3 is still the colour because countedPoints leaves the stack balanced.
        DrawPrimitives::drawSolidPoly(points, n, color4fAt(L, 3));
        std::free(points);
    }
    return 0;
}

float optionalScale(lua_State* L, int slot)
{
    // An explicit nil counts as absent, so a script can pass nil for the first scale and 2 for the
    // second to get 1 and 2.
    return lua_isnoneornil(L, slot) ? 1.0f : toFloat(L, slot);
}

int drawCircle(lua_State* L, LuaErrorRecord& err)
{
    if (check(L, err, "drawCircle", {table(), number(), number(), number(), boolean(), optNumber(), optNumber()}))
        DrawPrimitives::drawCircle(vec2At(L, 1), toFloat(L, 2), toFloat(L, 3), toUInt(L, 4), lua_toboolean(L, 5) != 0,
                                   optionalScale(L, 6), optionalScale(L, 7));
    return 0;
}

int drawSolidCircle(lua_State* L, LuaErrorRecord& err)
{
    // Without the boolean that drawCircle takes in slot 5, the two optional scales sit one slot
    // earlier, in 5 and 6.
    if (check(L, err, "drawSolidCircle", {table(), number(), number(), number(), optNumber(), optNumber()}))
        DrawPrimitives::drawSolidCircle(vec2At(L, 1), toFloat(L, 2), toFloat(L, 3), toUInt(L, 4), optionalScale(L, 5),
                                        optionalScale(L, 6));
    return 0;
}

int drawQuadBezier(lua_State* L, LuaErrorRecord& err)
{
    if (check(L, err, "drawQuadBezier", {table(), table(), table(), number()}))
        DrawPrimitives::drawQuadBezier(vec2At(L, 1), vec2At(L, 2), vec2At(L, 3), toUInt(L, 4));
    return 0;
}

int drawCubicBezier(lua_State* L, LuaErrorRecord& err)
{
    if (check(L, err, "drawCubicBezier", {table(), table(), table(), table(), number()}))
        DrawPrimitives::drawCubicBezier(vec2At(L, 1), vec2At(L, 2), vec2At(L, 3), vec2At(L, 4), toUInt(L, 5));
    return 0;
}

// The whole list in slot 1 as an autoreleased point array; null when it
// does not convert or is empty.
PointArray* splinePoints(lua_State* L)
{
    PointArray* array = nullptr;
    return luaManualToPointArray(L, 1, &array) ? array : nullptr;
}

int drawCatmullRom(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "drawCatmullRom", {table(), number()}))
        return 0;
    // The number in slot 2 is not a point count, unlike in drawPoints: the list alone decides how
    // many points are used. The array is autoreleased, so nothing is freed here.
    if (PointArray* array = splinePoints(L))
        DrawPrimitives::drawCatmullRom(array, toUInt(L, 2));
    return 0;
}

int drawCardinalSpline(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "drawCardinalSpline", {table(), number(), number()}))
        return 0;
    if (PointArray* array = splinePoints(L))
        DrawPrimitives::drawCardinalSpline(array, toFloat(L, 2), toUInt(L, 3));
    return 0;
}

int drawColor4B(lua_State* L, LuaErrorRecord& err)
{
    // The casts keep only the low 8 bits of each converted component, without clamping: 255 stays
    // 255, but 256 becomes 0 and 300 becomes 44.
    if (check(L, err, "drawColor4B", {number(), number(), number(), number()}))
        DrawPrimitives::drawColor4B(static_cast<uint8_t>(toUInt(L, 1)), static_cast<uint8_t>(toUInt(L, 2)),
                                    static_cast<uint8_t>(toUInt(L, 3)), static_cast<uint8_t>(toUInt(L, 4)));
    return 0;
}

int drawColor4F(lua_State* L, LuaErrorRecord& err)
{
    if (check(L, err, "drawColor4F", {number(), number(), number(), number()}))
        DrawPrimitives::drawColor4F(toFloat(L, 1), toFloat(L, 2), toFloat(L, 3), toFloat(L, 4));
    return 0;
}

int setPointSize(lua_State* L, LuaErrorRecord& err)
{
    if (check(L, err, "setPointSize", {number()}))
        DrawPrimitives::setPointSize(toFloat(L, 1));
    return 0;
}

} // namespace lua_draw_primitives

using namespace lua_draw_primitives;

// A new wrapper needs a row here to be reachable by name; tolua::entry adapts its two-parameter
// form for the table.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaDrawPrimitivesFunctions) = {
    {"drawPoint", tolua::entry<drawPoint>},
    {"drawPoints", tolua::entry<drawPoints>},
    {"drawLine", tolua::entry<drawLine>},
    {"drawRect", tolua::entry<drawRect>},
    {"drawSolidRect", tolua::entry<drawSolidRect>},
    {"drawPoly", tolua::entry<drawPoly>},
    {"drawSolidPoly", tolua::entry<drawSolidPoly>},
    {"drawCircle", tolua::entry<drawCircle>},
    {"drawSolidCircle", tolua::entry<drawSolidCircle>},
    {"drawQuadBezier", tolua::entry<drawQuadBezier>},
    {"drawCubicBezier", tolua::entry<drawCubicBezier>},
    {"drawCatmullRom", tolua::entry<drawCatmullRom>},
    {"drawCardinalSpline", tolua::entry<drawCardinalSpline>},
    {"drawColor4B", tolua::entry<drawColor4B>},
    {"drawColor4F", tolua::entry<drawColor4F>},
    {"setPointSize", tolua::entry<setPointSize>},
};
// Derived from the array itself, so adding or removing a row keeps the count right.
const size_t kLuaDrawPrimitivesFunctionCount = sizeof kLuaDrawPrimitivesFunctions / sizeof kLuaDrawPrimitivesFunctions[0];

} // namespace veved2d

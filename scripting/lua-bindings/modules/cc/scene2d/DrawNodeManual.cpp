/*
 * Lets Lua scripts call the DrawNode drawing methods with plain point tables, and set a blend
 * function on several node classes with two numbers. A drawing call resolves its receiver, checks
 * the argument count, copies the table in slot 2 into a Vec2 buffer or a PointArray, converts the
 * remaining arguments and then draws. A bad receiver or count raises a Lua error, while a point or
 * colour that fails conversion ends the call with nothing drawn. The blend functions share one
 * template, which passes calls of another shape to the binding they replaced. The tables at the
 * end pair Lua method names with these functions.
 */
#include "scripting/lua-bindings/modules/cc/CcManual.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/scene2d/sprites/AtlasNode.h"
#include "engine/scene2d/drawing/DrawNode.h"
#include "engine/scene2d/nodes/Layer.h"
#include "engine/scene2d/drawing/MotionStreak.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteBatchNode.h"
#include "engine/scene2d/particles/ParticleBatchNode.h"
#include "engine/scene2d/particles/ParticleSystem.h"
#include "engine/scene2d/actions/SplineActions.h"
#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"
#include "scripting/lua-engine/LuaBasicConversions.h"

#include <cstring>

namespace veved2d {

namespace {

// ---- draw node point lists ----

// count points of the list in slot 2, each element a Vec2 table (read with
// metamethods), in a buffer Lua collects; null at the first element that is
// no table.
Vec2* drawPointList(lua_State* L, unsigned int count)
{
    if (!lua_istable(L, 2))
        return nullptr;
    // The userdata stays on the Lua stack after the return, which keeps it from being collected
    // while the caller draws. It lands above the arguments, so slots 3 to 6 keep their numbers for
    // the callers.
    auto* points = static_cast<Vec2*>(lua_newuserdata(L, sizeof(Vec2) * count));
    std::memset(static_cast<void*>(points), 0, sizeof(Vec2) * count);
    const int buffer = lua_gettop(L);
    for (unsigned int i = 0; i < count; ++i) {
        // Lua lists start at 1: points[0] comes from element 1, and with count 3 the keys read are
        // 1, 2 and 3.
        lua_pushnumber(L, i + 1);
        lua_gettable(L, 2);
        const bool ok = lua_istable(L, -1) && luaconv_to_vec2(L, lua_gettop(L), &points[i]);
        // Popping before the test keeps the stack level in each pass; without it a long list would
        // outgrow the stack space Lua guarantees to a C function.
        lua_pop(L, 1);
        if (!ok)
            return nullptr;
    }
    (void)buffer;
    return points;
}

unsigned int drawPointCount(lua_State* L)
{
    unsigned int count = 0;
    // A count that fails conversion becomes 0, the same as a given 0, and the callers answer both
    // with the count error.
    if (!luaconv_to_uint32(L, 3, &count))
        return 0;
    return count;
}

int drawNodeDrawPoints(lua_State* L)
{
    auto* node = luaManualSelf<DrawNode>(L, "cc.DrawNode");
    const int argc = lua_gettop(L) - 1;
    if (!node)
        return luaerr_invalid_self(L, "drawPoints");
    // The point count is read only when the argument count fits. The forms are (points, count,
    // colour) and (points, count, size, colour), so the colour sits in slot 4 or slot 5.
    const unsigned int count = (argc == 3 || argc == 4) ? drawPointCount(L) : 0;
    if (count == 0)
        return luaerr_count(L, LuaErrorText::CountMethod, "cc.DrawNode:drawPoints", argc, 3);
    Vec2* points = drawPointList(L, count);
    if (!points)
        return 0;
    Color4F colour;
    if (argc == 3) {
        if (luaconv_to_color4f(L, 4, &colour))
            node->drawPoints(points, static_cast<int>(count), colour);
    } else {
        // lua_tonumber gives 0 for a value that is no number, so a wrong size does not stop the
        // call the way a wrong colour does.
        const float size = veved2d::checked::toFloat(lua_tonumber(L, 4));
        if (luaconv_to_color4f(L, 5, &colour))
            node->drawPoints(points, static_cast<int>(count), size, colour);
    }
    return 0;
}

int drawNodeDrawPoly(lua_State* L)
{
    auto* node = luaManualSelf<DrawNode>(L, "cc.DrawNode");
    const int argc = lua_gettop(L) - 1;
    if (!node)
        return luaerr_invalid_self(L, "drawPoly");
    const unsigned int count = argc == 4 ? drawPointCount(L) : 0;
    if (count == 0)
        return luaerr_count(L, LuaErrorText::CountMethod, "cc.DrawNode:drawPoly", argc, 4);
    Vec2* points = drawPointList(L, count);
    bool closed = false;
    Color4F colour;
    // The conversions run left to right and stop at the first failure, so drawPoly never sees a
    // null list or a half-read colour.
    if (points && luaconv_to_boolean(L, 4, &closed) && luaconv_to_color4f(L, 5, &colour))
        node->drawPoly(points, count, closed, colour);
    return 0;
}

int drawNodeDrawPolygon(lua_State* L)
{
    auto* node = luaManualSelf<DrawNode>(L, "cc.DrawNode");
    const int argc = lua_gettop(L) - 1;
    if (!node)
        return luaerr_invalid_self(L, "drawPolygon");
    const double number = argc == 5 ? lua_tonumber(L, 3) : 0;
    // The range test comes before the cast: 1e9 fits an int, and NaN fails both comparisons and
    // gives 0. A count of 2.9 becomes 2, while 0.5 becomes 0 and raises the count error.
    const int count = number >= 1 && number <= 1e9 ? static_cast<int>(number) : 0;
    if (count <= 0)
        return luaerr_count(L, LuaErrorText::CountNewline, "cc.DrawNode:drawPolygon", argc, 5);
    Vec2* points = drawPointList(L, static_cast<unsigned int>(count));
    Color4F fill, border;
    // The slots are points 2, count 3, fill 4, border width 5 and border colour 6; the width is
    // read last and is not checked for being a number.
    if (points && luaconv_to_color4f(L, 4, &fill) && luaconv_to_color4f(L, 6, &border))
        node->drawPolygon(points, count, fill, veved2d::checked::toFloat(lua_tonumber(L, 5)), border);
    return 0;
}

int drawNodeDrawSolidPoly(lua_State* L)
{
    auto* node = luaManualSelf<DrawNode>(L, "cc.DrawNode");
    const int argc = lua_gettop(L) - 1;
    if (!node)
        return luaerr_invalid_self(L, "drawSolidPoly");
    const unsigned int count = argc == 3 ? drawPointCount(L) : 0;
    if (count == 0)
        return luaerr_count(L, LuaErrorText::CountMethod, "cc.DrawNode:drawSolidPoly", argc, 3);
    Vec2* points = drawPointList(L, count);
    Color4F colour;
    if (points && luaconv_to_color4f(L, 4, &colour))
        node->drawSolidPoly(points, count, colour);
    return 0;
}

// The Vec2 array of slot 2 as a point array (autoreleased), or null.
PointArray* drawSplinePoints(lua_State* L)
{
    PointArray* array = nullptr;
    // The result counts only if the conversion succeeded, so an array left behind by a failed one
    // is not used.
    return luaManualToPointArray(L, 2, &array) ? array : nullptr;
}

int drawNodeDrawCardinalSpline(lua_State* L)
{
    auto* node = luaManualSelf<DrawNode>(L, "cc.DrawNode");
    const int argc = lua_gettop(L) - 1;
    if (!node)
        return luaerr_invalid_self(L, "drawCardinalSpline");
    if (argc != 4)
        return luaerr_count(L, LuaErrorText::CountMethod, "cc.DrawNode:drawCardinalSpline", argc, 4);
    PointArray* array = drawSplinePoints(L);
    unsigned int segments = 0;
    Color4F colour;
    // Slot 3 is tested with lua_isnumber because lua_tonumber would quietly turn a wrong value
    // into 0; numeric strings such as "0.5" pass.
    if (array && lua_isnumber(L, 3) && luaconv_to_uint32(L, 4, &segments) && luaconv_to_color4f(L, 5, &colour))
        node->drawCardinalSpline(array, veved2d::checked::toFloat(lua_tonumber(L, 3)), segments, colour);
    return 0;
}

int drawNodeDrawCatmullRom(lua_State* L)
{
    auto* node = luaManualSelf<DrawNode>(L, "cc.DrawNode");
    const int argc = lua_gettop(L) - 1;
    if (!node)
        return luaerr_invalid_self(L, "drawCatmullRom");
    if (argc != 3)
        return luaerr_count(L, LuaErrorText::CountMethod, "cc.DrawNode:drawCatmullRom", argc, 3);
    PointArray* array = drawSplinePoints(L);
    unsigned int segments = 0;
    Color4F colour;
    // There is no float argument here, so the segment count is in slot 3 and the colour in slot 4,
    // one lower than for the cardinal spline.
    if (array && luaconv_to_uint32(L, 3, &segments) && luaconv_to_color4f(L, 4, &colour))
        node->drawCatmullRom(array, segments, colour);
    return 0;
}

// ---- two-number setBlendFunc ----

// Exactly two numbers: set them; any other call goes to the generated
// binding this function replaced (kept by the registration). A receiver
// that is no object of the class is refused with the generated binding's
// text.
template <class T>
int twoNumberBlendFunc(lua_State* L, const char* luaClass)
{
    const int argc = lua_gettop(L) - 1;
    if (argc == 2) {
        auto* object = luaManualSelf<T>(L, luaClass);
        if (!object) {
            LuaErrorRecord err;
            // The offset requires each luaClass to begin with a three-character prefix:
            // "cc.Sprite" gives "Sprite".
            err.set(LuaErrorText::InvalidSelf, "lua_veved2er_", luaClass + 3 /* after "cc." */, "setBlendFunc");
            return luaerr_raise_held(L, err);
        }
        int src = 0, dst = 0;
        // Both numbers must convert before the object is touched, so a bad second value leaves the
        // old blend function in place.
        if (object && luaconv_to_int32(L, 2, &src) && luaconv_to_int32(L, 3, &dst))
            object->setBlendFunc(BlendFunc{static_cast<uint32_t>(src), static_cast<uint32_t>(dst)});
        return 0;
    }
    return luaManualCallReplaced(L, 2);
}

// Lua calls a C function with the state alone, so each class needs its own function to carry its
// type and Lua name; DrawNode yields blendFuncDrawNode.
#define VEVED_TWO_NUMBER_BLEND(Type, LuaName)                                                                      \
    int blendFunc##Type(lua_State* L) { return twoNumberBlendFunc<Type>(L, LuaName); }
VEVED_TWO_NUMBER_BLEND(AtlasNode, "cc.AtlasNode")
VEVED_TWO_NUMBER_BLEND(DrawNode, "cc.DrawNode")
VEVED_TWO_NUMBER_BLEND(LayerColor, "cc.LayerColor")
VEVED_TWO_NUMBER_BLEND(MotionStreak, "cc.MotionStreak")
VEVED_TWO_NUMBER_BLEND(ParticleBatchNode, "cc.ParticleBatchNode")
VEVED_TWO_NUMBER_BLEND(ParticleSystem, "cc.ParticleSystem")
#undef VEVED_TWO_NUMBER_BLEND

} // namespace

// This and the SpriteBatchNode function stand outside the unnamed namespace, so other source files
// can link to them; the tables below do not list them.
int lua_veved2er_Sprite_setBlendFunc(lua_State* L)
{
    return twoNumberBlendFunc<Sprite>(L, "cc.Sprite");
}
int lua_veved2er_SpriteBatchNode_setBlendFunc(lua_State* L)
{
    return twoNumberBlendFunc<SpriteBatchNode>(L, "cc.SpriteBatchNode");
}

VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualDrawNodeFunctions) = {
    {"drawPoints", drawNodeDrawPoints},
    {"drawPoly", drawNodeDrawPoly},
    {"drawPolygon", drawNodeDrawPolygon},
    {"drawSolidPoly", drawNodeDrawSolidPoly},
    {"drawCardinalSpline", drawNodeDrawCardinalSpline},
    {"drawCatmullRom", drawNodeDrawCatmullRom},
    {"setBlendFunc", blendFuncDrawNode},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualAtlasNodeFunctions) = {{"setBlendFunc", blendFuncAtlasNode}, {nullptr, nullptr}};
// The replaced LayerColor binding takes a single blend argument, so a script may pass either one
// value or two numbers.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualLayerColorFunctions) = {{"setBlendFunc", blendFuncLayerColor}, {nullptr, nullptr}};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualMotionStreakFunctions) = {{"setBlendFunc", blendFuncMotionStreak}, {nullptr, nullptr}};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualParticleBatchNodeFunctions) = {{"setBlendFunc", blendFuncParticleBatchNode},
                                                          {nullptr, nullptr}};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualParticleSystemFunctions) = {{"setBlendFunc", blendFuncParticleSystem}, {nullptr, nullptr}};

} // namespace veved2d

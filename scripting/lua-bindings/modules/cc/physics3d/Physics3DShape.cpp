/*
 * Binds collision shapes to Lua in two ways: static create functions that return a shape, and init
 * methods that act on a shape already made, for instance by the constructor row. The create rows
 * pass through withText, which copies the row and swaps in the argument-count message for static
 * calls.
 */
#include "scripting/lua-bindings/modules/cc/physics3d/Physics3DRows.h"

namespace veved2d {

namespace luaphysics3d {

// The point array of a convex hull: no Lua class holds points, so only nil
// converts, and the engine then sees a null array.
struct NoPoints {
    using type = int;
    static constexpr int objects = 0;
    static std::string kindName() { return "nil"; }
    // A missing argument is not nil to lua_isnil, so the points slot must be filled explicitly, as
    // in createConvexHull(nil, 0). The output value is left untouched, since pass ignores it.
    static bool read(Call& c, int slot, int, type&) { return lua_isnil(c.L, slot); }
    static const Vec3* pass(type&) { return nullptr; }
};

// ---- shapes ----

const Row kShapeRows[] = {
    withText(function<Sh, Static<&Sh::createBox, Vec3T>>("createBox"), LuaErrorText::CountStatic),
    withText(function<Sh, Static<&Sh::createSphere, Float>>("createSphere"), LuaErrorText::CountStatic),
    withText(function<Sh, Static<&Sh::createCylinder, Float, Float>>("createCylinder"), LuaErrorText::CountStatic),
    withText(function<Sh, Static<&Sh::createCapsule, Float, Float>>("createCapsule"), LuaErrorText::CountStatic),
    withText(function<Sh, Static<&Sh::createConvexHull, NoPoints, Int>>("createConvexHull"),
             LuaErrorText::CountStatic),
    method<Sh, Member<&Sh::initBox, Vec3T>>("initBox"),
    method<Sh, Member<&Sh::initSphere, Float>>("initSphere"),
    method<Sh, Member<&Sh::initCylinder, Float, Float>>("initCylinder"),
    method<Sh, Member<&Sh::initCapsule, Float, Float>>("initCapsule"),
    method<Sh, Member<&Sh::getShapeType>>("getShapeType"),
    method<Sh, Func<&noLibraryObject<Sh>>>("getbtShape"),
    constructor<Sh, New<>>(),
};

// The array is named here directly, so it must be defined above this line.
const ClassTable kCc_Physics3DShape = classTable<Sh>("cc.Ref", kShapeRows);

} // namespace luaphysics3d

} // namespace veved2d

/*
 * Binds to Lua the physics calls that need hand-made argument handling.
 * lua_register_physics_manual writes the functions into class tables already in the Lua registry,
 * so the classes have to be registered first. The point-based functions copy a Lua table into a
 * heap array, hand it to the engine, then free it before returning. The world queries turn a Lua
 * function into a handler id, use it for one synchronous call and release it. Contact listeners go
 * the other way: their handler stays registered, and lambdas holding its id forward later engine
 * callbacks to Lua through forwardContact.
 */
#include "scripting/lua-bindings/modules/cc/physics/PhysicsManual.h"

#include "engine/base/Log.h"
#include "engine/physics/physics2d/PhysicsBody.h"
#include "engine/physics/physics2d/PhysicsContact.h"
#include "engine/physics/physics2d/PhysicsJoint.h"
#include "engine/physics/physics2d/PhysicsShape.h"
#include "engine/physics/physics2d/PhysicsWorld.h"
#include "engine/scene2d/nodes/Scene.h"
#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/LuaPlainObjects.h"
#include "scripting/lua-engine/LuaRecordConversions.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"

#include <tolua++.h>

#include <algorithm>
#include <vector>

namespace veved2d {

namespace luaphysics_manual {

// Takes the receiver from slot 1 and casts it to T. Null means that the slot did not yield an
// object or that the cast failed; callers check it before they look at the argument count.
template <class T>
T* self(lua_State* L, const char* luaClass)
{
    // The class name is checked first and the pointer is cast afterwards, because the lookup gives
    // back an untyped pointer.
    void* p = luaclass_to_object(L, 1, luaClass);
    return p ? luaconv_cast_object<T>(p) : nullptr;
}

// The point table in the slot; logs the two lines when it gave no points.
// The array (null for none) is the caller's to free.
bool readPoints(lua_State* L, int slot, Vec2** points, int* count, const char* cName, int line)
{
    *points = nullptr;
    *count = 0;
    const bool ok = luaconv_to_vec2_array(L, slot, points, count, cName);
    // The log depends on the array and the return value on the conversion, so the two can
    // disagree: a failed conversion may still leave an array behind. That is why callers run
    // delete[] on their failure paths too; on null it does nothing.
    if (!*points) {
        log(luaerr_text::kLogPhysicsErrorAt, __FILE__, line, cName);
        log(luaerr_text::kLogInvalidNativeObject);
    }
    return ok;
}

// The optional argument in the slot, or the default when not given.
bool readMaterial(lua_State* L, int slot, PhysicsMaterial* out, const PhysicsMaterial& byDefault)
{
    *out = byDefault;
    // A slot above the stack top counts as not given and succeeds with the default. An explicit
    // nil does occupy a slot, so it goes to the converter instead.
    return slot > lua_gettop(L) || luaconv_to_physics_material(L, slot, out);
}
// Same rule as readMaterial, with the zero vector as the default.
bool readVec2(lua_State* L, int slot, Vec2* out)
{
    *out = Vec2::ZERO;
    return slot > lua_gettop(L) || luaconv_to_vec2(L, slot, out);
}
// Same rule again with a default of 1. If the conversion fails, the output keeps that 1 and the
// caller is told through the false result.
bool readBorder(lua_State* L, int slot, float* out)
{
    *out = 1.0f;
    // The converter writes a double, so the value goes through a local and is narrowed to float
    // after success.
    double value = 0;
    if (slot > lua_gettop(L))
        return true;
    if (!luaconv_to_number(L, slot, &value))
        return false;
    *out = static_cast<float>(value);
    return true;
}

// ---- point factories: points [, material [, offset or border]] ----

enum class Third { Offset, Border };

// One signature for all the factories, so that pointFactory can call them alike. It carries both a
// border and an offset; each adapter below uses one and leaves the other unnamed.
template <class R>
using PointFactory = R* (*)(const Vec2*, int, const PhysicsMaterial&, float, const Vec2&);

// The shared body of the six create functions. The engine call and the meaning of the third
// argument are template parameters, while names, Lua type and default material come in at run
// time. For createPolygon(points, material, offset) the stack holds four values with the class in
// slot 1, so argc is 3 and the arguments sit in slots 2, 3 and 4.
template <class R, PointFactory<R> Make, Third K>
int pointFactory(lua_State* L, const char* context, const char* cName, const char* luaType,
                 const PhysicsMaterial& byDefault)
{
    // Slot 1 holds the class the function was called on, so it is not counted.
    const int argc = lua_gettop(L) - 1;
    if (argc < 1 || argc > 3)
        return luaerr_count(L, LuaErrorText::CountStatic, context, argc, 2);
    PhysicsMaterial material;
    Vec2 offset;
    float border = 1.0f;
    // The earlier result stands on the right of && in the two reads that follow, so a bad material
    // does not stop the third argument and the points from being converted as well.
    bool ok = readMaterial(L, 3, &material, byDefault);
    // The variable that is not chosen by K keeps its initial value and is still passed to Make,
    // where the adapter ignores it.
    ok = (K == Third::Offset ? readVec2(L, 4, &offset) : readBorder(L, 4, &border)) && ok;
    Vec2* points = nullptr;
    int count = 0;
    ok = readPoints(L, 2, &points, &count, cName, __LINE__) && ok;
    if (!ok) {
        // Reached also when the points were fine and another argument was not, so the array may be
        // a real one here.
        delete[] points;
        return 0;
    }
    R* made = Make(points, count, material, border, offset);
    // The array is released as soon as the factory returns, so a factory used here must not keep
    // the pointer.
    delete[] points;
    luaconv_push_object<R>(L, luaType, made);
    return 1;
}

// Adapters from the common signature to the engine's create functions. The polygon ones pass the
// offset on, the edge ones the border.
PhysicsBody* bodyPolygon(const Vec2* p, int n, const PhysicsMaterial& m, float, const Vec2& offset)
{
    return PhysicsBody::createPolygon(p, n, m, offset);
}
PhysicsBody* bodyEdgePolygon(const Vec2* p, int n, const PhysicsMaterial& m, float border, const Vec2&)
{
    return PhysicsBody::createEdgePolygon(p, n, m, border);
}
PhysicsBody* bodyEdgeChain(const Vec2* p, int n, const PhysicsMaterial& m, float border, const Vec2&)
{
    return PhysicsBody::createEdgeChain(p, n, m, border);
}
PhysicsShapePolygon* shapePolygon(const Vec2* p, int n, const PhysicsMaterial& m, float, const Vec2& offset)
{
    return PhysicsShapePolygon::create(p, n, m, offset, 0.0f);
}
PhysicsShapeEdgePolygon* shapeEdgePolygon(const Vec2* p, int n, const PhysicsMaterial& m, float border, const Vec2&)
{
    return PhysicsShapeEdgePolygon::create(p, n, m, border);
}
PhysicsShapeEdgeChain* shapeEdgeChain(const Vec2* p, int n, const PhysicsMaterial& m, float border, const Vec2&)
{
    return PhysicsShapeEdgeChain::create(p, n, m, border);
}

// The body factories fall back to the body default material, whereas the shape factories below use
// the shape default.
int bodyCreatePolygon(lua_State* L)
{
    return pointFactory<PhysicsBody, bodyPolygon, Third::Offset>(
        L, "createPolygon", "lua_veved2er_physics_PhysicsBody_createPolygon", "cc.PhysicsBody",
        PHYSICSBODY_MATERIAL_DEFAULT);
}
int bodyCreateEdgePolygon(lua_State* L)
{
    return pointFactory<PhysicsBody, bodyEdgePolygon, Third::Border>(
        L, "createEdgePolygon", "lua_veved2er_physics_PhysicsBody_createEdgePolygon", "cc.PhysicsBody",
        PHYSICSBODY_MATERIAL_DEFAULT);
}
int bodyCreateEdgeChain(lua_State* L)
{
    return pointFactory<PhysicsBody, bodyEdgeChain, Third::Border>(
        L, "createEdgeChain", "lua_veved2er_physics_PhysicsBody_createEdgeChain", "cc.PhysicsBody",
        PHYSICSBODY_MATERIAL_DEFAULT);
}
// Called on the class with the points first, like the body factories; what differs is the result
// type and the default material.
int polygonCreate(lua_State* L)
{
    return pointFactory<PhysicsShapePolygon, shapePolygon, Third::Offset>(
        L, "create", "lua_veved2er_physics_PhysicsShapePolygon_create", "cc.PhysicsShapePolygon",
        PHYSICSSHAPE_MATERIAL_DEFAULT);
}
int edgePolygonCreate(lua_State* L)
{
    return pointFactory<PhysicsShapeEdgePolygon, shapeEdgePolygon, Third::Border>(
        L, "create", "lua_veved2er_physics_PhysicsShapeEdgePolygon_create", "cc.PhysicsShapeEdgePolygon",
        PHYSICSSHAPE_MATERIAL_DEFAULT);
}
int edgeChainCreate(lua_State* L)
{
    return pointFactory<PhysicsShapeEdgeChain, shapeEdgeChain, Third::Border>(
        L, "create", "lua_veved2er_physics_PhysicsShapeEdgeChain_create", "cc.PhysicsShapeEdgeChain",
        PHYSICSSHAPE_MATERIAL_DEFAULT);
}

// ---- computations on a point table ----

int polygonCalculateArea(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return luaerr_count(L, LuaErrorText::CountStatic, "calculateArea", argc, 1);
    Vec2* points = nullptr;
    int count = 0;
    const char* cName = "lua_veved2er_physics_PhysicsShapePolygon_calculateArea";
    if (!readPoints(L, 2, &points, &count, cName, __LINE__)) {
        delete[] points;
        return 0;
    }
    // The result is a plain float, so the array can go before the number is pushed.
    const float area = PhysicsShapePolygon::calculateArea(points, count);
    delete[] points;
    lua_pushnumber(L, area);
    return 1;
}

// Here the mass comes first, in slot 2, and the points follow in slot 3, unlike in the other point
// functions.
int polygonCalculateMoment(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return luaerr_count(L, LuaErrorText::CountStatic, "calculateMoment", argc, 2);
    double mass = 0;
    const bool massOk = luaconv_to_number(L, 2, &mass);
    Vec2* points = nullptr;
    int count = 0;
    const char* cName = "lua_veved2er_physics_PhysicsShapePolygon_calculateMoment";
    // readPoints stands on the left of && so that it runs even when the mass was bad. Swapping the
    // operands would skip it, and its log lines, in that case.
    const bool ok = readPoints(L, 3, &points, &count, cName, __LINE__) && massOk;
    if (!ok) {
        delete[] points;
        return 0;
    }
    // The script has no way to give the last two arguments; they are fixed at zero.
    const float moment = PhysicsShapePolygon::calculateMoment(static_cast<float>(mass), points, count, Vec2::ZERO, 0.0f);
    delete[] points;
    lua_pushnumber(L, moment);
    return 1;
}

int shapeGetPolygonCenter(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return luaerr_count(L, LuaErrorText::CountStatic, "getPolygonCenter", argc, 1);
    Vec2* points = nullptr;
    int count = 0;
    const char* cName = "lua_veved2er_physics_PhysicsShape_getPolygonCenter";
    if (!readPoints(L, 2, &points, &count, cName, __LINE__)) {
        delete[] points;
        return 0;
    }
    // The centre is held by value, so freeing the points on the next line does not affect it.
    const Vec2 center = PhysicsShape::getPolygonCenter(points, count);
    delete[] points;
    luaconv_push_vec2(L, center);
    return 1;
}

// Returns a new table of points. The optional centre in slot 3 defaults to zero.
int shapeRecenterPoints(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 1 && argc != 2)
        return luaerr_count(L, LuaErrorText::CountStatic, "recenterPoints", argc, 2);
    Vec2 center;
    const bool centerOk = readVec2(L, 3, &center);
    Vec2* points = nullptr;
    int count = 0;
    const char* cName = "lua_veved2er_physics_PhysicsShape_recenterPoints";
    const bool ok = readPoints(L, 2, &points, &count, cName, __LINE__) && centerOk;
    if (!ok) {
        delete[] points;
        return 0;
    }
    // Works on the C++ copy of the points, which is then pushed as the result. The table the
    // script passed in is left as it was, so the script has to use the returned one.
    PhysicsShape::recenterPoints(points, count, center);
    luaconv_push_vec2_array(L, points, count);
    delete[] points;
    return 1;
}

// ---- the points of a shape ----

template <class T>
int pushShapePoints(lua_State* L, const char* luaClass, int pushed)
{
    T* shape = self<T>(L, luaClass);
    if (!shape)
        return luaerr_invalid_self(L, "getPoints");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return luaerr_count(L, LuaErrorText::CountMethod, "getPoints", argc, 0);
    // A negative count would make the array size below invalid, so it is treated as zero.
    const int count = std::max(0, shape->getPointsCount());
    // Sized for the larger of what the shape reports and what will be pushed. With pushed at 4, a
    // count of 2 allocates 4 and leaves the last two default-constructed, while a count of 6
    // allocates 6, giving getPoints its full room, and the first 4 are pushed.
    Vec2* points = new Vec2[std::max(count, pushed)];
    shape->getPoints(points);
    // A pushed value of 0 stands for the shape's own count.
    luaconv_push_vec2_array(L, points, pushed > 0 ? pushed : count);
    delete[] points;
    return 1;
}

// A box hands out exactly four points whatever count it reports; the shapes below pass 0 and so
// follow their own count.
int boxGetPoints(lua_State* L)
{
    return pushShapePoints<PhysicsShapeBox>(L, "cc.PhysicsShapeBox", 4);
}
int edgeBoxGetPoints(lua_State* L)
{
    return pushShapePoints<PhysicsShapeEdgeBox>(L, "cc.PhysicsShapeEdgeBox", 0);
}
int polygonGetPoints(lua_State* L)
{
    return pushShapePoints<PhysicsShapePolygon>(L, "cc.PhysicsShapePolygon", 0);
}
int edgePolygonGetPoints(lua_State* L)
{
    return pushShapePoints<PhysicsShapeEdgePolygon>(L, "cc.PhysicsShapeEdgePolygon", 0);
}
int edgeChainGetPoints(lua_State* L)
{
    return pushShapePoints<PhysicsShapeEdgeChain>(L, "cc.PhysicsShapeEdgeChain", 0);
}

// ---- a body's joints, the world's scene ----

int bodyGetJoints(lua_State* L)
{
    PhysicsBody* body = self<PhysicsBody>(L, "cc.PhysicsBody");
    if (!body)
        return luaerr_invalid_self(L, "getJoints");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return luaerr_count(L, LuaErrorText::CountMethod, "getJoints", argc, 0);
    lua_newtable(L);
    int index = 1;
    for (PhysicsJoint* joint : body->getJoints()) {
        // Null entries are passed over without using up an index, so the Lua list has no holes:
        // joint, null, joint becomes entries 1 and 2.
        if (!joint)
            continue;
        // Key and value go on top of the new table, which is then at -3; lua_rawset takes both off
        // again.
        lua_pushnumber(L, index++);
        luaconv_push_plain<PhysicsJoint>(L, "cc.PhysicsJoint", joint);
        lua_rawset(L, -3);
    }
    return 1;
}

int worldGetScene(lua_State* L)
{
    PhysicsWorld* world = self<PhysicsWorld>(L, "cc.PhysicsWorld");
    if (!world)
        return luaerr_invalid_self(L, "getScene");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return luaerr_count(L, LuaErrorText::CountMethod, "getScene", argc, 0);
    // getScene gives a reference, hence the address. The scene is pushed as an object, unlike the
    // joints above, which are plain ones.
    luaconv_push_object<Scene>(L, "cc.Scene", &world->getScene());
    return 1;
}

// ---- queries: the handler lives for one call ----

LuaStack* liveStack()
{
    // May give null, in which case callQueryHandler and forwardContact answer false without
    // touching Lua.
    LuaEngine* engine = LuaEngine::peekInstance();
    return engine ? engine->getLuaStack() : nullptr;
}

// Calls the handler with the world and what the push left on top of it;
// true when it answered true or a non-zero number.
template <class PushSecond>
bool callQueryHandler(int handler, PhysicsWorld& world, PushSecond pushSecond)
{
    LuaStack* stack = liveStack();
    if (!stack)
        return false;
    lua_State* S = stack->getLuaState();
    // The world is the first argument and the pushed value the second. pushSecond must leave
    // exactly one value, because callHandler is told to take two.
    luaconv_push_plain<PhysicsWorld>(S, "cc.PhysicsWorld", &world);
    pushSecond(S);
    return stack->callHandler(handler, 2) != 0;
}

// Passes the shape's own _ID and the address of its _luaID to the reference-object push. The Lua
// type is the base class name, whatever the concrete shape is.
void pushShape(lua_State* L, PhysicsShape& shape)
{
    toluafixPushRefObject(L, static_cast<int>(shape._ID), &shape._luaID, &shape, "cc.PhysicsShape");
}

// The shared body of queryPoint and queryRect: function in slot 2, area in slot 3. Read converts
// the area and run is the world method to call, so the two bindings differ in these and in the
// area type.
template <class Area, bool (*Read)(lua_State*, int, Area*, const char*)>
int query(lua_State* L, const char* name, void (PhysicsWorld::*run)(const PhysicsQueryPointCallbackFunc&, const Area&,
                                                                       void*))
{
    PhysicsWorld* world = self<PhysicsWorld>(L, "cc.PhysicsWorld");
    if (!world)
        return luaerr_invalid_self(L, name);
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return luaerr_count(L, LuaErrorText::CountMethod, name, argc, 2);
    // From here on the handler id has to be unregistered on each way out, including a failed area
    // conversion.
    const int handler = toluafixRegisterFunction(L, 2);
    Area area;
    if (!Read(L, 3, &area, name)) {
        toluafixUnregisterFunction(L, handler);
        return 0;
    }
    (world->*run)(
        [handler](PhysicsWorld& w, PhysicsShape& shape, void*) {
            // The inner lambda may capture the shape by reference because callQueryHandler runs it
            // before this callback returns.
            return callQueryHandler(handler, w, [&shape](lua_State* S) { pushShape(S, shape); });
        },
        area, nullptr);
    // Correct only while the query makes its callbacks before it returns; a deferred callback
    // would use an id that is already released.
    toluafixUnregisterFunction(L, handler);
    // Cuts the stack down to the world in slot 1, which becomes the return value, so calls can be
    // chained.
    lua_settop(L, 1);
    return 1;
}

int worldQueryPoint(lua_State* L)
{
    return query<Vec2, luaconv_to_vec2>(L, "queryPoint", &PhysicsWorld::queryPoint);
}
int worldQueryRect(lua_State* L)
{
    return query<Rect, luaconv_to_rect>(L, "queryRect", &PhysicsWorld::queryRect);
}

// Follows the same steps as query, but takes two points after the function and hands the handler
// the ray-cast info instead of a shape.
int worldRayCast(lua_State* L)
{
    PhysicsWorld* world = self<PhysicsWorld>(L, "cc.PhysicsWorld");
    if (!world)
        return luaerr_invalid_self(L, "rayCast");
    const int argc = lua_gettop(L) - 1;
    if (argc != 3)
        return luaerr_count(L, LuaErrorText::CountMethod, "rayCast", argc, 3);
    const int handler = toluafixRegisterFunction(L, 2);
    Vec2 from;
    Vec2 to;
    // Both points are converted before either result is tested, so a bad start point does not hide
    // a bad end point.
    const bool fromOk = luaconv_to_vec2(L, 3, &from, "rayCast");
    const bool toOk = luaconv_to_vec2(L, 4, &to, "rayCast");
    if (!fromOk || !toOk) {
        toluafixUnregisterFunction(L, handler);
        return 0;
    }
    world->rayCast(
        [handler](PhysicsWorld& w, const PhysicsRayCastInfo& info, void*) {
            return callQueryHandler(handler, w, [&info](lua_State* S) { luaconv_push_physics_raycast_info(S, info); });
        },
        from, to, nullptr);
    toluafixUnregisterFunction(L, handler);
    lua_settop(L, 1);
    return 1;
}

// ---- contact handlers ----

using HandlerType = ScriptHandlerMgr::HandlerType;

// Pushes the contact (and the solve object, cut loose after the call) and
// calls the handler; its answer.
bool forwardContact(int handler, PhysicsContact& contact, void* solve, const char* solveType)
{
    // Looked up at each contact instead of being captured, since these callbacks run long after
    // registration.
    LuaStack* stack = liveStack();
    if (!stack)
        return false;
    lua_State* S = stack->getLuaState();
    stack->pushRefObject(&contact, "cc.PhysicsContact");
    if (solve)
        luaconv_push_plain_object(S, solveType, solve);
    // The argument count must match the pushes above: two with a solve object, one without.
    const bool answer = stack->callHandler(handler, solve ? 2 : 1) != 0;
    // The solve object belongs to the engine's callback and is passed by reference. A script that
    // kept its Lua value would otherwise still reach that memory after the callback.
    if (solve)
        luaconv_forget_plain_object(S, solve);
    return answer;
}

// Installs a lambda on the listener for the given event type. It captures just the handler id, by
// value, and replaces any callback set earlier for that event. Begin and pre-solve return the
// script's answer to the engine; post-solve and separate drop it.
void bindContactHandler(EventListenerPhysicsContact* listener, int type, int handler)
{
    switch (type) {
    case 53:
        listener->onContactBegin = [handler](PhysicsContact& contact) {
            return forwardContact(handler, contact, nullptr, nullptr);
        };
        break;
    case 54:
        listener->onContactPreSolve = [handler](PhysicsContact& contact, PhysicsContactPreSolve& solve) {
            return forwardContact(handler, contact, &solve, "cc.PhysicsContactPreSolve");
        };
        break;
    case 55:
        listener->onContactPostSolve = [handler](PhysicsContact& contact, const PhysicsContactPostSolve& solve) {
            // The engine passes this object as const, but forwardContact takes a plain void
            // pointer for both solve types, so the const has to be cast away.
            forwardContact(handler, contact, const_cast<PhysicsContactPostSolve*>(&solve), "cc.PhysicsContactPostSolve");
        };
        break;
    // Takes whatever other type got through the range check in listenerRegisterScriptHandler.
    default:
        listener->onContactSeparate = [handler](PhysicsContact& contact) {
            forwardContact(handler, contact, nullptr, nullptr);
        };
        break;
    }
}

int listenerRegisterScriptHandler(lua_State* L)
{
    auto* listener = self<EventListenerPhysicsContact>(L, "cc.EventListenerPhysicsContact");
    if (!listener)
        return luaerr_invalid_self(L, "registerScriptHandler");
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return luaerr_count_format(L, luaerr_text::kCountPhysicsRegisterScriptHandler, "registerScriptHandler", argc,
                                   2);
    const int handler = toluafixRegisterFunction(L, 2);
    double number = 0;
    // The limits are tested before the cast because converting a double outside the int range is
    // undefined. 54.9 becomes 54, while 1e10, NaN or a failed conversion becomes 0 and goes on to
    // the range check below.
    const int type = luaconv_to_number(L, 3, &number) && number >= -2147483648.0 && number < 2147483648.0
                         ? static_cast<int>(number)
                         : 0;
    if (type < static_cast<int>(HandlerType::PHYSICS_CONTACT_FIRST) ||
        type > static_cast<int>(HandlerType::PHYSICS_CONTACT_LAST)) {
        // A type out of range gives the handler id back and leaves the listener unchanged.
        toluafixUnregisterFunction(L, handler);
        return 0;
    }
    // Unlike in the queries, the id is not released here: the lambda bound on the next line calls
    // it at later contacts.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(listener, handler, static_cast<HandlerType>(type));
    bindContactHandler(listener, type, handler);
    return 0;
}

// ---- installation ----

struct Method {
    const char* name;
    lua_CFunction function;
};

// Stores the functions into the class's table when the class is registered.
void install(lua_State* L, const char* luaClass, std::initializer_list<Method> methods,
             std::initializer_list<std::pair<const char*, int>> numbers = {})
{
    // Class tables are looked up in the registry by their Lua class name. An unregistered class
    // gives nil, which the table test skips.
    lua_pushstring(L, luaClass);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        for (const Method& m : methods) {
            lua_pushstring(L, m.name);
            lua_pushcfunction(L, m.function);
            // A raw set bypasses metamethods and replaces an entry of the same name, so these
            // functions win over ones stored earlier.
            lua_rawset(L, -3);
        }
        for (const auto& n : numbers) {
            lua_pushstring(L, n.first);
            lua_pushnumber(L, n.second);
            lua_rawset(L, -3);
        }
        luaManualNoteFile(luaClass, __FILE__);
    }
    // Removes the table or the nil, so the stack is as before in both cases.
    lua_pop(L, 1);
}
} // namespace luaphysics_manual

int lua_register_physics_manual(lua_State* L)
{
    using namespace luaphysics_manual;
    install(L, "cc.PhysicsBody",
            {{"getJoints", bodyGetJoints},
             {"createPolygon", bodyCreatePolygon},
             {"createEdgeChain", bodyCreateEdgeChain},
             {"createEdgePolygon", bodyCreateEdgePolygon}});
    // Both spellings of the centre function lead to the same C function, so scripts can use
    // either.
    install(L, "cc.PhysicsShape",
            {{"recenterPoints", shapeRecenterPoints},
             {"getPolygonCenter", shapeGetPolygonCenter},
             {"getPolyonCenter", shapeGetPolygonCenter}});
    install(L, "cc.PhysicsShapeBox", {{"getPoints", boxGetPoints}});
    install(L, "cc.PhysicsShapeEdgeBox", {{"getPoints", edgeBoxGetPoints}});
    install(L, "cc.PhysicsShapePolygon",
            {{"getPoints", polygonGetPoints},
             {"create", polygonCreate},
             {"calculateArea", polygonCalculateArea},
             {"calculateMoment", polygonCalculateMoment}});
    install(L, "cc.PhysicsShapeEdgePolygon", {{"getPoints", edgePolygonGetPoints}, {"create", edgePolygonCreate}});
    install(L, "cc.PhysicsShapeEdgeChain", {{"getPoints", edgeChainGetPoints}, {"create", edgeChainCreate}});
    install(L, "cc.PhysicsWorld",
            {{"getScene", worldGetScene},
             {"queryPoint", worldQueryPoint},
             {"queryRect", worldQueryRect},
             {"rayCast", worldRayCast}},
            {{"DEBUGDRAW_NONE", PhysicsWorld::DEBUGDRAW_NONE},
             {"DEBUGDRAW_SHAPE", PhysicsWorld::DEBUGDRAW_SHAPE},
             {"DEBUGDRAW_JOINT", PhysicsWorld::DEBUGDRAW_JOINT},
             {"DEBUGDRAW_CONTACT", PhysicsWorld::DEBUGDRAW_CONTACT},
             {"DEBUGDRAW_ALL", PhysicsWorld::DEBUGDRAW_ALL}});
    lua_pushstring(L, "cc.EventListenerPhysicsContact");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        tolua_function(L, "registerScriptHandler", listenerRegisterScriptHandler);
        luaManualNoteFile("cc.EventListenerPhysicsContact", __FILE__);
    }
    // This pop uncovers the caller's table again, which the next test and the constant depend on.
    // Leaving a value behind here would send PHYSICS_INFINITY to the wrong place.
    lua_pop(L, 1);
    if (lua_istable(L, -1))
        tolua_constant(L, "PHYSICS_INFINITY", PHYSICS_INFINITY);
    return 0;
}

int lua_register_physics_manual_globals(lua_State* L)
{
    // The pushed global table is what receives PHYSICS_INFINITY; it is popped afterwards to keep
    // the stack balanced.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_register_physics_manual(L);
    lua_pop(L, 1);
    return 0;
}

} // namespace veved2d

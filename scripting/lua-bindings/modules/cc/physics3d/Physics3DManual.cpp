/*
 * Hand-written Lua bindings for 3D physics: creation with optional arguments, shapes built from
 * arrays, a ray test with two results, and collision callbacks into Lua. Each bound function
 * counts its arguments without slot 1, which holds the class or the object, reads the rest from
 * slot 2 on, and on failure fills the error record and returns no values. Registration installs
 * the module's class tables first and then adds these functions to them. The converters at the end
 * move descriptions, ray results and collision points between Lua tables and engine records.
 */
#include "scripting/lua-bindings/modules/cc/physics3d/Physics3DManual.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/physics/physics3d/Physics3DComponent.h"
#include "engine/physics/physics3d/Physics3DShape.h"
#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/modules/cc/scene3d/Classes.h"
#include "scripting/lua-bindings/modules/cc/physics3d/Physics3DModule.h"
#include "scripting/lua-bindings/modules/cc/physics3d/Classes.h"
#include "scripting/lua-bindings/modules/cc/physics3d/Physics3DConversions.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"
#include "scripting/lua-engine/LuaCallHold.h"

#include <tolua++.h>

#include <cstdint>
#include <string>
#include <vector>

namespace veved2d {

namespace luaphysics3d_manual {

// Turns a slot counted from the top into one counted from the bottom, which stays valid while more
// values are pushed. With five values on the stack, -1 becomes 5 - 1 + 1 = 5. Positive slots and
// pseudo-indices, which lie at or below LUA_REGISTRYINDEX, come back unchanged.
int absSlot(lua_State* L, int lo)
{
    return lo < 0 && lo > LUA_REGISTRYINDEX ? lua_gettop(L) + lo + 1 : lo;
}

// Pushes exactly one value in either case, so callers can return 1 or set a field without a test;
// a create that yields null gives Lua nil. The object's _luaID goes by address, so the push can
// write to it.
template <class T>
void pushRef(lua_State* L, T* object, const char* luaType)
{
    if (object)
        toluafixPushRefObject(L, static_cast<int>(object->_ID), &object->_luaID, object, luaType);
    else
        lua_pushnil(L);
}

// Asks for the base class name whatever the object's own class is, since collisions and ray hits
// hand over a plain Physics3DObject pointer.
void pushObject(lua_State* L, Physics3DObject* object)
{
    pushRef(L, object, "cc.Physics3DObject");
}

// Writes to out in both branches: a field that is missing or no table gives a default Vec3, so an
// earlier value does not survive. The stack is left as it was found.
void readVec3Field(lua_State* L, int table, const char* key, Vec3* out)
{
    lua_getfield(L, table, key);
    if (lua_istable(L, -1))
        luaconv_to_vec3(L, lua_gettop(L), out);
    else
        *out = Vec3();
    lua_pop(L, 1);
}

// Needs the target table on top of the stack. The pushed vector moves it to -2, and lua_setfield
// takes the vector off again, so calls can follow one another.
void setVec3Field(lua_State* L, const char* key, const Vec3& v)
{
    luaconv_push_vec3(L, v);
    lua_setfield(L, -2, key);
}

// ---- creates ----

int rigidBodyCreate(lua_State* L, LuaErrorRecord& err)
{
    // Physics3DRigidBody:create(info) puts the class in slot 1 and info in slot 2, so the top is 2
    // and the count 1.
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        err.count(LuaErrorText::CountStatic, "cc.Physics3DRigidBody:create", argc, 1);
        return 0;
    }
    Physics3DRigidBodyDescription info;
    // Fails for a value that is no table. Missing keys get defaults, so an empty table is
    // accepted.
    if (!luaconv_to_physics3d_rigid_body_description(L, 2, &info, "cc.Physics3DRigidBody:create")) {
        err.set(LuaErrorText::InvalidArguments, "lua_veved2er_physics3d_Physics3DRigidBody_create");
        return 0;
    }
    pushRef(L, Physics3DRigidBody::create(&info), "cc.Physics3DRigidBody");
    return 1;
}

// Accepts nothing, an object, an object with a translation, or both with a rotation. Arguments
// left out keep the values set below, and reading stops at the first one that fails.
int componentCreate(lua_State* L, LuaErrorRecord& err)
{
    const int argc = lua_gettop(L) - 1;
    if (argc == 0) {
        pushRef(L, Physics3DComponent::create(), "cc.Physics3DComponent");
        return 1;
    }
    Physics3DObject* object = nullptr;
    Vec3 translation = Vec3();
    Quaternion rotation = Quaternion::zero();
    // With more than three arguments nothing is read, and the call ends in the same error as a
    // wrong type.
    bool ok = argc <= 3 && luaManualOptionalObjectAt(L, 2, &object);
    if (ok && argc >= 2)
        ok = luaconv_to_vec3(L, 3, &translation);
    if (ok && argc == 3)
        ok = luaconv_to_quaternion(L, 4, &rotation);
    if (!ok) {
        err.count(LuaErrorText::CountOverloaded, "cc.Physics3DComponent:create", argc, 0);
        return 0;
    }
    pushRef(L, Physics3DComponent::create(object, translation, rotation), "cc.Physics3DComponent");
    return 1;
}

// The path and the description are required, translation and rotation optional in that order. A
// rotation can therefore only be given together with a translation.
int spriteCreate(lua_State* L, LuaErrorRecord& err)
{
    const int argc = lua_gettop(L) - 1;
    if (argc < 2 || argc > 4) {
        err.count(LuaErrorText::CountStatic, "cc.PhysicsSprite3D:create", argc, 2);
        return 0;
    }
    std::string path;
    Physics3DRigidBodyDescription info;
    Vec3 translation = Vec3();
    Quaternion rotation = Quaternion::zero();
    bool ok = luaconv_to_std_string(L, 2, &path, "cc.PhysicsSprite3D:create");
    // The converter stands to the left of && so that it runs even after an earlier argument has
    // failed; the other order would skip it. The functions below follow the same pattern.
    ok = luaconv_to_physics3d_rigid_body_description(L, 3, &info, "cc.PhysicsSprite3D:create") && ok;
    if (argc >= 3)
        ok = luaconv_to_vec3(L, 4, &translation) && ok;
    if (argc == 4)
        ok = luaconv_to_quaternion(L, 5, &rotation) && ok;
    if (!ok) {
        err.set(LuaErrorText::InvalidArguments, "lua_veved2er_physics3d_PhysicsSprite3D_create");
        return 0;
    }
    pushRef(L, PhysicsSprite3D::create(path, &info, translation, rotation), "cc.PhysicsSprite3D");
    return 1;
}

// ---- shapes ----

int shapeCreateMesh(lua_State* L, LuaErrorRecord& err)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) {
        err.count(LuaErrorText::CountStatic, "cc.Physics3DShape:createMesh", argc, 2);
        return 0;
    }
    std::vector<Vec3> vertices;
    int triangles = 0;
    bool ok = luaconv_to_vec3_vector(L, 2, &vertices, "cc.Physics3DShape:createMesh");
    ok = luaconv_to_int32(L, 3, &triangles, "cc.Physics3DShape:createMesh") && ok;
    // The engine reads three vertices a triangle from the array.
    if (!ok || triangles < 0 || 3 * static_cast<int64_t>(triangles) > static_cast<int64_t>(vertices.size())) {
        // Two triangles need six vertices: six pass, five end up here, and extra ones are allowed.
        // The product is formed in 64 bits, so a huge triangle count cannot wrap around and slip
        // under the vertex count.
        err.set(LuaErrorText::InvalidArguments, "lua_veved2er_physics3d_Physics3DShape_createMesh");
        return 0;
    }
    // For an empty vector data() need not be null, so null is passed explicitly. With no vertices,
    // only a triangle count of 0 gets this far.
    Physics3DShape* shape = Physics3DShape::createMesh(vertices.empty() ? nullptr : vertices.data(), triangles);
    pushRef(L, shape, "cc.Physics3DShape");
    return 1;
}

int shapeCreateHeightfield(lua_State* L, LuaErrorRecord& err)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 8 && argc != 9) {
        err.count(LuaErrorText::CountStatic, "cc.Physics3DShape:createHeightfield", argc, 8);
        return 0;
    }
    const char* context = "cc.Physics3DShape:createHeightfield";
    int width = 0, length = 0;
    std::vector<float> samples;
    // Read as doubles, the number type of standard Lua, and narrowed to float in the engine call.
    double scale = 0, minHeight = 0, maxHeight = 0;
    bool floats = false, flip = false, diamond = false;
    bool ok = luaconv_to_int32(L, 2, &width, context);
    ok = luaconv_to_int32(L, 3, &length, context) && ok;
    ok = luaconv_to_float_vector(L, 4, &samples, context) && ok;
    ok = luaconv_to_number(L, 5, &scale, context) && ok;
    ok = luaconv_to_number(L, 6, &minHeight, context) && ok;
    ok = luaconv_to_number(L, 7, &maxHeight, context) && ok;
    ok = luaconv_to_boolean(L, 8, &floats, context) && ok;
    ok = luaconv_to_boolean(L, 9, &flip, context) && ok;
    if (argc == 9)
        ok = luaconv_to_boolean(L, 10, &diamond, context) && ok;
    // The engine reads width x length samples: floats, or bytes of the
    // float array otherwise.
    if (ok) {
        // Widened before the multiplication, which could overflow in int. A 64 x 64 field needs
        // 4096 samples: 4096 numbers when floats is true, but 1024 otherwise, as each float
        // supplies four bytes.
        const int64_t needed = static_cast<int64_t>(width) * length;
        const int64_t given = static_cast<int64_t>(samples.size()) * (floats ? 1 : 4);
        // Both sizes are tested by themselves because two negative ones would give a positive
        // product.
        ok = width > 0 && length > 0 && needed <= given;
    }
    if (!ok) {
        err.set(LuaErrorText::InvalidArguments, "lua_veved2er_physics3d_Physics3DShape_createHeightfield");
        return 0;
    }
    Physics3DShape* shape = Physics3DShape::createHeightfield(
        width, length, samples.empty() ? nullptr : samples.data(), static_cast<float>(scale),
        static_cast<float>(minHeight), static_cast<float>(maxHeight), floats, flip, diamond);
    pushRef(L, shape, "cc.Physics3DShape");
    return 1;
}

int shapeCreateCompound(lua_State* L, LuaErrorRecord& err)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        err.count(LuaErrorText::CountStatic, "cc.Physics3DShape:createCompoundShape", argc, 1);
        return 0;
    }
    // Filled in list order from entries of the form {shape, matrix}. The two variables below live
    // outside the loop, so an entry whose shape or matrix fails to convert uses the last one that
    // did; before that they are null and a default Mat4.
    std::vector<std::pair<Physics3DShape*, Mat4>> shapes;
    Physics3DShape* shape = nullptr;
    Mat4 matrix;
    if (lua_istable(L, 2)) {
        const size_t n = lua_objlen(L, 2);
        for (size_t i = 1; i <= n; ++i) {
            lua_rawgeti(L, 2, static_cast<int>(i));
            // Kept as a slot from the bottom, because the pushes for the entry's two values move
            // the top.
            const int entry = lua_gettop(L);
            if (lua_istable(L, entry)) {
                lua_rawgeti(L, entry, 1);
                Physics3DShape* s = nullptr;
                if (luaManualOptionalObjectAt(L, lua_gettop(L), &s))
                    shape = s;
                lua_pop(L, 1);
                lua_rawgeti(L, entry, 2);
                Mat4 m;
                if (luaconv_to_mat4(L, lua_gettop(L), &m, ""))
                    matrix = m;
                lua_pop(L, 1);
                shapes.emplace_back(shape, matrix);
            }
            // Takes off the entry pushed at the head of the loop, also when it was no table and
            // got skipped, so the stack does not grow with the list.
            lua_pop(L, 1);
        }
    }
    pushRef(L, Physics3DShape::createCompoundShape(shapes), "cc.Physics3DShape");
    return 1;
}

// ---- the world's ray test ----

int worldRayCast(lua_State* L, LuaErrorRecord& err)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 3) {
        err.count(LuaErrorText::CountMethod, "cc.Physics3DWorld:rayCast", argc, 3);
        return 0;
    }
    // Slot 1 must hold a world object here, not the class as in the create functions, and it is
    // checked before anything is called on it.
    Physics3DWorld* self = luaManualObjectAt<Physics3DWorld>(L, 1);
    if (!self) {
        err.set(LuaErrorText::InvalidSelf, "rayCast");
        return 0;
    }
    Vec3 from, to;
    bool ok = luaconv_to_vec3(L, 2, &from, "cc.Physics3DWorld:rayCast");
    ok = luaconv_to_vec3(L, 3, &to, "cc.Physics3DWorld:rayCast") && ok;
    Physics3DRayCastResult result;
    // The third Lua argument only gives the record its starting values, and its return value is
    // not needed. The outcome goes back in a new table; the one passed in is not written to.
    luaconv_to_physics3d_ray_cast_result(L, 4, &result);
    if (!ok) {
        err.set(LuaErrorText::InvalidArguments, "lua_veved2er_physics3d_Physics3DWorld_rayCast");
        return 0;
    }
    const bool hit = self->rayCast(from, to, &result);
    lua_pushboolean(L, hit);
    // Pushed on a miss too, and then it shows whatever the record holds after the call.
    luaconv_push_physics3d_ray_cast_result(L, result);
    return 2;
}

// ---- collision callbacks ----

// Calls the Lua handler with the collision table; a handler of id 0, or
// one arriving after the Lua engine has gone, calls nothing.
struct CollisionAdapter {
    // State the function was registered in. It is compared with the engine's current state before
    // a call, because a function id has meaning only in its own state.
    lua_State* L;
    // Id of the registered Lua function, or 0 when Lua passed something other than a function.
    int handler;
    // Type handed out at registration, kept because unregistering the handler asks for it.
    ScriptHandlerMgr::HandlerType type;

    // Builds one table with objA, objB and collisionPointList and leaves it on the stack as the
    // handler's only argument, which is the 1 given to callHandler.
    void operator()(const Physics3DCollisionInfo& info) const
    {
        LuaEngine* engine = LuaEngine::peekInstance();
        if (!handler || !engine || !engine->getLuaStack() || engine->getLuaStack()->getLuaState() != L)
            return;
        lua_newtable(L);
        pushObject(L, info.objA);
        lua_setfield(L, -2, "objA");
        pushObject(L, info.objB);
        lua_setfield(L, -2, "objB");
        if (info.collisionPointList.empty()) {
            // Setting a field to nil creates no key, so for a collision without points Lua reads
            // collisionPointList as nil, not as an empty table.
            lua_pushnil(L);
        } else {
            lua_newtable(L);
            int i = 1;
            for (const Physics3DCollisionInfo::CollisionPoint& point : info.collisionPointList) {
                // The key goes first and the point second, which puts the list at -3 for
                // lua_rawset. Keys start at 1, so ipairs and # work on the list.
                lua_pushnumber(L, i++);
                luaconv_push_physics3d_collision_point(L, point);
                lua_rawset(L, -3);
            }
        }
        lua_setfield(L, -2, "collisionPointList");
        engine->getLuaStack()->callHandler(handler, 1);
    }
};

// Sets, replaces or clears the Lua function for an object's collisions. An argument that is no
// function clears it: an adapter with id 0 is stored, which returns at once.
int objectSetCollisionCallback(lua_State* L, LuaErrorRecord& err)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        err.count(LuaErrorText::CountMethod, "cc.Physics3DObject:setCollisionCallback", argc, 1);
        return 0;
    }
    Physics3DObject* self = luaManualObjectAt<Physics3DObject>(L, 1);
    if (!self) {
        err.set(LuaErrorText::InvalidSelf, "setCollisionCallback");
        return 0;
    }
    // The old adapter is fetched with std::function's target, which gives null when no callback is
    // set or when it is of another type; then there is nothing to unregister.
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::getInstance();
    // The replaced function's id goes at once, not with the object.
    if (const CollisionAdapter* old = self->getCollisionCallback().target<CollisionAdapter>())
        if (old->handler)
            handlers->unregisterScriptHandler(self, old->type);
    const int handler = lua_isfunction(L, 2) ? toluafixRegisterFunction(L, 2) : 0;
    // Done for id 0 as well, so the adapter gets a type in both cases. It has to come before the
    // adapter is stored, which carries id and type together.
    const ScriptHandlerMgr::HandlerType type = handlers->registerCustomScriptHandler(self, handler);
    self->setCollisionCallback(CollisionAdapter{L, handler, type});
    return 0;
}

// Adds functions to the class table found in the registry under its Lua type name. A class not
// registered yet is passed over without an error, so the order of calls matters.
void extend(lua_State* L, const char* luaType, std::initializer_list<luaL_Reg> functions)
{
    lua_pushstring(L, luaType);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        for (const luaL_Reg& r : functions)
            luahold_set_function(L, r.name, r.func);
        luaManualNoteFile(luaType, __FILE__);
    }
    // The lookup replaced the key with its result, so one pop restores the stack whether or not
    // the class was found.
    lua_pop(L, 1);
}

} // namespace luaphysics3d_manual

using namespace luaphysics3d_manual;

int lua_register_physics3d_module(lua_State* L)
{
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        // Must run before the extend calls, which look for the class tables and do nothing for
        // those they cannot find.
        lua_register_all_physics3d(L);
        // The wrapper supplies the LuaErrorRecord and has the plain signature luaL_Reg asks for,
        // which spriteCreate with its second parameter lacks.
        extend(L, "cc.PhysicsSprite3D", {{"create", luaerr_guarded<spriteCreate>}});
        extend(L, "cc.Physics3DRigidBody", {{"create", luaerr_guarded<rigidBodyCreate>}});
        extend(L, "cc.Physics3DComponent", {{"create", luaerr_guarded<componentCreate>}});
        extend(L, "cc.Physics3DWorld", {{"rayCast", luaerr_guarded<worldRayCast>}});
        extend(L, "cc.Physics3DShape",
               {{"createMesh", luaerr_guarded<shapeCreateMesh>},
                {"createHeightfield", luaerr_guarded<shapeCreateHeightfield>},
                {"createCompoundShape", luaerr_guarded<shapeCreateCompound>}});
        extend(L, "cc.Physics3DObject", {{"setCollisionCallback", luaerr_guarded<objectSetCollisionCallback>}});
    }
    lua_pop(L, 1);
    return 1;
}

} // namespace veved2d

// Sets each field it reads whether or not the key is there, so a description used twice keeps
// nothing from the first time. A missing localInertia gives a default Vec3, a missing shape null,
// and a missing originalTransform the identity.
bool luaconv_to_physics3d_rigid_body_description(lua_State* L, int lo, veved2d::Physics3DRigidBodyDescription* outValue,
                                                 const char*)
{
    using namespace veved2d;
    if (!L || !outValue)
        return false;
    const int slot = luaphysics3d_manual::absSlot(L, lo);
    if (!lua_istable(L, slot))
        return false;
    lua_getfield(L, slot, "mass");
    // In Lua, lua_tonumber gives 0 for a value that cannot be converted, so text such as "heavy"
    // also ends as mass 0, while "2.5" is read as a number.
    outValue->mass = lua_isnil(L, -1) ? 0.0f : veved2d::checked::toFloat(lua_tonumber(L, -1));
    lua_pop(L, 1);
    luaphysics3d_manual::readVec3Field(L, slot, "localInertia", &outValue->localInertia);
    lua_getfield(L, slot, "shape");
    Physics3DShape* shape = nullptr;
    if (!lua_isnil(L, -1))
        shape = veved2d::luaManualObjectAt<Physics3DShape>(L, lua_gettop(L));
    outValue->shape = shape;
    lua_pop(L, 1);
    lua_getfield(L, slot, "originalTransform");
    Mat4 transform;
    // Read into a local first, so a conversion that fails midway leaves the identity and not a
    // half-filled matrix.
    if (lua_istable(L, -1) && luaconv_to_mat4(L, lua_gettop(L), &transform, ""))
        outValue->originalTransform = transform;
    else
        outValue->originalTransform = Mat4::IDENTITY;
    lua_pop(L, 1);
    lua_getfield(L, slot, "disableSleep");
    // Lua's own truth rule applies: only nil and false count as false, so disableSleep = 0 turns
    // the flag on.
    outValue->disableSleep = !lua_isnil(L, -1) && lua_toboolean(L, -1);
    lua_pop(L, 1);
    return true;
}

bool luaconv_to_physics3d_ray_cast_result(lua_State* L, int lo, veved2d::Physics3DRayCastResult* outValue)
{
    using namespace veved2d;
    if (!L || !outValue)
        return false;
    const int slot = luaphysics3d_manual::absSlot(L, lo);
    if (!lua_istable(L, slot))
        return true;
    // Once there is a table, its missing fields reset the record: the vectors to default ones and
    // hitObj to null.
    luaphysics3d_manual::readVec3Field(L, slot, "hitPosition", &outValue->hitPosition);
    luaphysics3d_manual::readVec3Field(L, slot, "hitNormal", &outValue->hitNormal);
    lua_getfield(L, slot, "hitObj");
    outValue->hitObj =
        lua_isnil(L, -1) ? nullptr : veved2d::luaManualObjectAt<Physics3DObject>(L, lua_gettop(L));
    lua_pop(L, 1);
    return true;
}

// Leaves one new table on top of the stack, which the collision adapter stores as the value for
// the key it pushed before. Without a state it pushes nothing.
void luaconv_push_physics3d_collision_point(lua_State* L,
                                            const veved2d::Physics3DCollisionInfo::CollisionPoint& point)
{
    using namespace veved2d::luaphysics3d_manual;
    if (!L)
        return;
    lua_newtable(L);
    setVec3Field(L, "localPositionOnA", point.localPositionOnA);
    setVec3Field(L, "worldPositionOnA", point.worldPositionOnA);
    setVec3Field(L, "localPositionOnB", point.localPositionOnB);
    setVec3Field(L, "worldPositionOnB", point.worldPositionOnB);
    setVec3Field(L, "worldNormalOnB", point.worldNormalOnB);
}

void luaconv_push_physics3d_ray_cast_result(lua_State* L, const veved2d::Physics3DRayCastResult& result)
{
    using namespace veved2d::luaphysics3d_manual;
    if (!L)
        return;
    lua_newtable(L);
    setVec3Field(L, "hitPosition", result.hitPosition);
    setVec3Field(L, "hitNormal", result.hitNormal);
    // With no object hit this pushes nil, so the finished table has no hitObj key.
    pushObject(L, result.hitObj);
    lua_setfield(L, -2, "hitObj");
}

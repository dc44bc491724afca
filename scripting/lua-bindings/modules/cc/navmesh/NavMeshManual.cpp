/*
 * Adds the hand-written parts of the navigation bindings: the agent's "move" with its optional Lua
 * callback, and the conversions between Lua tables and the agent parameters and off-mesh link
 * data. Registration first lets the binder create the classes, then puts "move" on the agent's
 * class table. The readers fetch one field at a time and pop it again, so they leave the stack as
 * they found it; the push functions leave one new table on top.
 */
#include "scripting/lua-bindings/modules/cc/navmesh/NavMeshManual.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Log.h"
#include "engine/physics/navmesh/NavMeshAgent.h"
#include "scripting/lua-bindings/binder/BinderHandler.h"
#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/modules/cc/navmesh/NavMeshModule.h"
#include "scripting/lua-bindings/modules/cc/navmesh/NavMeshConversions.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaStack.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"
#include "scripting/lua-engine/LuaCallHold.h"

#include <tolua++.h>

#include <cstdint>
#include <optional>

namespace veved2d {

namespace luanavmesh_manual {

int absSlot(lua_State* L, int lo)
{
    // With five values on the stack, -2 becomes 5 - 2 + 1 = 4. Positive slots and pseudo-indices,
    // at or below LUA_REGISTRYINDEX, pass through unchanged.
    return lo < 0 && lo > LUA_REGISTRYINDEX ? lua_gettop(L) + lo + 1 : lo;
}

// Calls the Lua function with (agent, time since the move began); the
// copies the agent makes share the function's id, released with the last.
// Once the Lua engine has gone, or for a value that was no function, it
// calls nothing.
struct MoveAdapter {
    binder::HandlerRef handler;

    void operator()(NavMeshAgent* agent, float totalTime) const
    {
        // Looked up on each call and not stored, because the callback may outlive the Lua engine.
        LuaStack* stack = binder::SharedHandler::installedStack();
        if (!handler || !stack)
            return;
        lua_State* L = stack->getLuaState();
        luaconv_push_object<NavMeshAgent>(L, "cc.NavMeshAgent", agent);
        lua_pushnumber(L, totalTime);
        // The count must match the two values pushed above, agent first and time second.
        handler->call(stack, 2);
    }
};

int agentMove(lua_State* L, LuaErrorRecord& err)
{
    auto* self = static_cast<NavMeshAgent*>(luaManualObjectOf(L, 1, "cc.NavMeshAgent"));
    // Slot 1 holds the agent, so it is not counted as an argument.
    const int argc = lua_gettop(L) - 1;
    if (argc != 1 && argc != 2) {
        err.count(LuaErrorText::CountMethod, "cc.NavMeshAgent:move", argc, 1);
        return 0;
    }
    // Tested after the count, so a call with a wrong count reports that even when the object is
    // invalid.
    if (!self) {
        err.set(LuaErrorText::InvalidSelf, "move");
        return 0;
    }
    Vec3 destination;
    if (!luaconv_to_vec3(L, 2, &destination, "cc.NavMeshAgent:move")) {
        err.set(LuaErrorText::InvalidArguments, "lua_veved2er_navmesh_NavMeshAgent_move");
        return 0;
    }
    if (argc == 1) {
        self->move(destination);
    } else {
        // An id only once the destination is known: a failed call strands none.
        const int id = toluafixRegisterFunction(L, 3);
        // The agent gets the adapter as its callback, and with it a share in the handler's
        // ownership.
        self->move(destination, MoveAdapter{binder::shareHandler(id)});
    }
    // Drops the arguments so that the agent itself is the result, which lets scripts chain calls.
    lua_settop(L, 1);
    return 1;
}

} // namespace luanavmesh_manual

using namespace luanavmesh_manual;

int lua_register_navmesh_module(lua_State* L)
{
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        lua_register_all_navmesh(L);
        // The class table is found in the registry under its Lua name. This has to follow
        // lua_register_all_navmesh, which registers the class; if no table is there, "move" is not
        // set.
        lua_pushstring(L, "cc.NavMeshAgent");
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (lua_istable(L, -1)) {
            luahold_set_function(L, "move", luaerr_guarded<agentMove>);
            luaManualNoteFile("cc.NavMeshAgent", __FILE__);
        }
        // Balances the lua_rawget, and the pop below balances lua_getglobal, whether or not the
        // values were tables.
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return 1;
}

} // namespace veved2d

namespace veved2d {
namespace luanavmesh_manual {

// The key's value when Lua reports it as a number, else the fallback.
float numberField(lua_State* L, int table, const char* key, float fallback)
{
    lua_getfield(L, table, key);
    // lua_isnumber also accepts a string that converts to a number, so "2.5" is read as 2.5 and
    // does not fall back.
    const float v = lua_isnumber(L, -1) ? veved2d::checked::toFloat(lua_tonumber(L, -1)) : fallback;
    lua_pop(L, 1);
    return v;
}

// Truncated toward zero, the low 8 bits kept; a number that is not finite
// or past 32 bits is refused with a line and the fallback kept.
unsigned char byteField(lua_State* L, int table, const char* key, unsigned char fallback)
{
    lua_getfield(L, table, key);
    unsigned char v = fallback;
    // A missing key is nil and keeps the fallback silently; a refused number keeps it too, but is
    // reported under the key's name.
    if (lua_isnumber(L, -1))
        v = luaconv_navmesh_byte(lua_tonumber(L, -1), key).value_or(fallback);
    lua_pop(L, 1);
    return v;
}

void setNumber(lua_State* L, const char* key, double v)
{
    lua_pushnumber(L, v);
    // The number now lies on top, so the table is at -2. The caller must have the table on top of
    // the stack.
    lua_setfield(L, -2, key);
}

} // namespace luanavmesh_manual
} // namespace veved2d

using namespace veved2d::luanavmesh_manual;

std::optional<unsigned char> luaconv_navmesh_byte(double value, const char* what)
{
    // The range check comes before the narrowing: 300.7 becomes 300 and then 44 (300 - 256), and
    // -1 becomes 255.
    const std::optional<int32_t> whole = veved2d::checked::refuse<int32_t>(value, what);
    if (!whole)
        return std::nullopt;
    return veved2d::checked::lowBits<unsigned char>(*whole);
}

bool luaconv_to_navmesh_agent_parameters(lua_State* L, int lo, veved2d::NavMeshAgentParameters* outValue,
                                         const char*)
{
    if (!L || !outValue)
        return false;
    // A relative index would point elsewhere once a field is pushed, so it is made absolute first.
    const int t = absSlot(L, lo);
    if (!lua_istable(L, t))
        return false;
    veved2d::NavMeshAgentParameters& p = *outValue;
    p.radius = numberField(L, t, "radius", 0.6f);
    p.height = numberField(L, t, "height", 2.0f);
    p.maxAcceleration = numberField(L, t, "maxAcceleration", 8.0f);
    p.maxSpeed = numberField(L, t, "maxSpeed", 3.5f);
    // The radius must already be read, since both ranges derive from it: the default 0.6 gives 7.2
    // here and 18 below.
    p.collisionQueryRange = numberField(L, t, "collisionQueryRange", p.radius * 12.0f);
    p.pathOptimizationRange = numberField(L, t, "pathOptimizationRange", p.radius * 30.0f);
    p.separationWeight = numberField(L, t, "separationWeight", 2.0f);
    p.updateFlags = byteField(L, t, "updateFlags", 27);
    p.obstacleAvoidanceType = byteField(L, t, "obstacleAvoidanceType", 3);
    p.queryFilterType = byteField(L, t, "queryFilterType", 0);
    return true;
}

void luaconv_push_navmesh_agent_parameters(lua_State* L, const veved2d::NavMeshAgentParameters& p)
{
    if (!L)
        return;
    lua_newtable(L);
    setNumber(L, "radius", p.radius);
    setNumber(L, "height", p.height);
    setNumber(L, "maxAcceleration", p.maxAcceleration);
    setNumber(L, "maxSpeed", p.maxSpeed);
    setNumber(L, "collisionQueryRange", p.collisionQueryRange);
    setNumber(L, "pathOptimizationRange", p.pathOptimizationRange);
    setNumber(L, "separationWeight", p.separationWeight);
    setNumber(L, "updateFlags", p.updateFlags);
    setNumber(L, "obstacleAvoidanceType", p.obstacleAvoidanceType);
    setNumber(L, "queryFilterType", p.queryFilterType);
}

bool luaconv_to_off_mesh_link_data(lua_State* L, int lo, veved2d::OffMeshLinkData* outValue)
{
    if (!L || !outValue)
        return false;
    const int t = absSlot(L, lo);
    if (!lua_istable(L, t))
        return false;
    // Each field is pushed, converted from the top slot and popped before the next one is read.
    lua_getfield(L, t, "startPosition");
    bool ok = luaconv_to_vec3(L, lua_gettop(L), &outValue->startPosition, "");
    lua_pop(L, 1);
    lua_getfield(L, t, "endPosition");
    // The conversion stands before "&& ok" so that the end is read even if the start failed. On a
    // false result outValue may therefore be partly filled.
    ok = luaconv_to_vec3(L, lua_gettop(L), &outValue->endPosition, "") && ok;
    lua_pop(L, 1);
    return ok;
}

void luaconv_push_off_mesh_link_data(lua_State* L, const veved2d::OffMeshLinkData& data)
{
    if (!L)
        return;
    lua_newtable(L);
    // Each vector is pushed above the new table, which lua_setfield then finds at -2.
    luaconv_push_vec3(L, data.startPosition);
    lua_setfield(L, -2, "startPosition");
    luaconv_push_vec3(L, data.endPosition);
    lua_setfield(L, -2, "endPosition");
}

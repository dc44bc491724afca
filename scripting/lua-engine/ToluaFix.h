#pragma once

// The reference layer on top of tolua++: engine objects reach Lua as one
// userdata per object, keyed by a refid (the object's script id), and Lua
// functions that the engine calls later are kept under handler ids.

#include <lua.hpp>
#include <tolua++.h>

namespace veved2d {
class Ref;
}

// Registry tables created by toluafixOpen.
#define TOLUA_REFID_PTR_MAPPING "toluafix_refid_ptr_mapping"
#define TOLUA_REFID_TYPE_MAPPING "toluafix_refid_type_mapping"
#define TOLUA_REFID_FUNCTION_MAPPING "toluafix_refid_function_mapping"
// Registry table that anchors the userdata of pushed objects (address ->
// userdata) so that the collector keeps them while the object lives.
#define TOLUA_VALUE_ROOT "tolua_value_root"

// Creates the registry tables above. Stack unchanged.
void toluafixOpen(lua_State* L);

// Pushes the object as userdata of its most derived registered Lua class
// (typeName when its class is not registered); nil and -1 for a null object
// or slot. The first push stores refid in *luaIdSlot and records the
// object under it. Returns 0. Pushes one value.
int toluafixPushRefObject(lua_State* L, int refid, int* luaIdSlot, veved2d::Ref* object, const char* typeName);

// Stores the function at the (absolute) index under a new handler id and
// returns it; 0 when the value is not a function. Stack unchanged.
int toluafixRegisterFunction(lua_State* L, int index);

// Pushes the function kept under the id, or nil.
void toluafixPushFunctionByRefid(lua_State* L, int refid);

// Forgets the function kept under the id. Stack unchanged.
void toluafixUnregisterFunction(lua_State* L, int refid);

// 1 when the value at the index exists and is a function; otherwise fills
// err (type "[not function]") and returns 0.
int toluafixCheckFunction(lua_State* L, int index, const char* type, int def, tolua_Error* err);

// Pushes the table in which tolua++ keeps address -> userdata for objects
// of the Lua type: the class's own, else the common one (nil when neither).
void toluafixPushUserdataBox(lua_State* L, const char* type);

// Cuts the userdata of a dying object loose: its pointer becomes null and
// its refid is forgotten. 0 on success; -1 for refid 0 or inconsistent
// tables, -2 when the refid is unknown, -3 when Lua collected the userdata
// already. Stack unchanged.
int toluafixRemoveObjectByRefid(lua_State* L, int refid);

// The references scripts hold on engine objects, by script id: one per
// retain from Lua and one per result handed over with a reference (a new
// image, a client socket). Lua owns nothing else, so a release from Lua
// without one would drop a reference held by the engine.
void toluafixGrantReference(veved2d::Ref* object);
// Takes one back; false (and nothing changes) when scripts hold none.
bool toluafixTakeReference(veved2d::Ref* object);

#pragma once

// The Lua table forms of the 3D physics records: rigid-body descriptions,
// ray-test results and collision points.

#include "engine/physics/physics3d/Physics3DObject.h"
#include "engine/physics/physics3d/Physics3DWorld.h"

#include <lua.hpp>

// The description table at the slot (keys read plainly). False only when
// the slot holds no table, or without state or description.
bool luaconv_to_physics3d_rigid_body_description(lua_State* L, int lo, veved2d::Physics3DRigidBodyDescription* outValue,
                                                 const char* funcName = "");
// Fills the result from the table at the slot; a non-table leaves it as it
// is. False only without state or result.
bool luaconv_to_physics3d_ray_cast_result(lua_State* L, int lo, veved2d::Physics3DRayCastResult* outValue);
void luaconv_push_physics3d_collision_point(lua_State* L,
                                            const veved2d::Physics3DCollisionInfo::CollisionPoint& point);
void luaconv_push_physics3d_ray_cast_result(lua_State* L, const veved2d::Physics3DRayCastResult& result);

#pragma once

// The Lua table forms of the navigation records: crowd-agent parameters
// and the off-mesh link an agent is on.

#include "engine/physics/navmesh/NavMeshAgent.h"

#include <lua.hpp>

#include <optional>

// An 8-bit field or argument: truncated toward zero, its low 8 bits kept;
// NaN, infinities and numbers past 32 bits are refused with a line naming
// what.
std::optional<unsigned char> luaconv_navmesh_byte(double value, const char* what);

// Keys "radius" … "queryFilterType" read in that order (a key that is no
// number keeps its default; the two ranges default to the radius read
// times 12 and 30). False only when the slot holds no table, or without
// state or parameters.
bool luaconv_to_navmesh_agent_parameters(lua_State* L, int lo, veved2d::NavMeshAgentParameters* outValue,
                                         const char* funcName = "");
void luaconv_push_navmesh_agent_parameters(lua_State* L, const veved2d::NavMeshAgentParameters& inValue);
// "startPosition" and "endPosition", each a vector table; false unless
// both are tables.
bool luaconv_to_off_mesh_link_data(lua_State* L, int lo, veved2d::OffMeshLinkData* outValue);
void luaconv_push_off_mesh_link_data(lua_State* L, const veved2d::OffMeshLinkData& inValue);

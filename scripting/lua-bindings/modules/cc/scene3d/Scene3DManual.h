#pragma once

// The 3d module's entry: the generated 3D classes, the hand-written
// Sprite3D, Terrain and Bundle3D methods and the value classes cc.AABB,
// cc.OBB and cc.Ray.

#include "engine/scene3d/environment/Terrain.h"

#include <lua.hpp>

namespace veved2d {

// With "_G" a table: registers everything into it. Returns 1.
int lua_register_3d_module(lua_State* L);
int lua_register_3d_value_classes(lua_State* L);
int lua_register_class_3d_AABB(lua_State* L);
int lua_register_class_3d_OBB(lua_State* L);
int lua_register_class_3d_Ray(lua_State* L);
int lua_extend_3d_Sprite3D(lua_State* L);
int lua_extend_3d_Terrain(lua_State* L);
int lua_extend_3d_Bundle3D(lua_State* L);

} // namespace veved2d

// The terrain description table at the slot into the description (keys
// read with metamethods). False only without state or description.
bool luaconv_to_terrain_data(lua_State* L, int lo, veved2d::Terrain::TerrainData* outValue);
void luaconv_push_terrain_data(lua_State* L, const veved2d::Terrain::TerrainData& data);

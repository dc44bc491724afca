#pragma once

// Conversions of the font, texture, GL, physics and timeline records (see
// LuaBasicConversions.h for the readers' and pushers' rules).

#include "engine/renderer/textures/Texture2D.h"

#include <lua.hpp>

namespace veved2d {
struct TTFConfig;
struct Uniform;
struct VertexAttrib;
struct MeshVertexAttrib;
struct PhysicsMaterial;
struct PhysicsContactData;
struct PhysicsRayCastInfo;
} // namespace veved2d
namespace vevedstudio {
namespace timeline {
struct AnimationInfo;
}
} // namespace vevedstudio

// Presets shadow and stroke off and a white fill; a missing name reads
// "Arial", a missing size 32. The shadow fields are read only when
// shadowEnabled is present, the stroke's only when it is switched on.
bool luaconv_to_font_definition(lua_State* L, int lo, veved2d::FontDefinition* outValue,
                                const char* funcName = "");
// Reads back through luaconv_to_font_definition to the same description.
void luaconv_push_font_definition(lua_State* L, const veved2d::FontDefinition& inValue);
// Other fields of the configuration are left as they are. Custom glyphs are
// copied into storage the configuration keeps.
bool luaconv_to_ttf_config(lua_State* L, int lo, veved2d::TTFConfig* outValue, const char* funcName = "");
void luaconv_push_ttf_config(lua_State* L, const veved2d::TTFConfig& config);
bool luaconv_to_tex_params(lua_State* L, int lo, veved2d::Texture2D::TexParameters* outValue,
                           const char* funcName = "");
void luaconv_push_uniform(lua_State* L, const veved2d::Uniform& uniform);
void luaconv_push_vertex_attrib(lua_State* L, const veved2d::VertexAttrib& attrib);
void luaconv_push_mesh_vertex_attrib(lua_State* L, const veved2d::MeshVertexAttrib& attrib);
bool luaconv_to_physics_material(lua_State* L, int lo, veved2d::PhysicsMaterial* outValue,
                                 const char* funcName = "");
void luaconv_push_physics_material(lua_State* L, const veved2d::PhysicsMaterial& material);
// {points, normal, POINT_MAX = 4}; nothing for a null state or data.
void luaconv_push_physics_contact_data(lua_State* L, const veved2d::PhysicsContactData* data);
// The end point under "ended"; the user-data pointer is not pushed.
void luaconv_push_physics_raycast_info(lua_State* L, const veved2d::PhysicsRayCastInfo& info);

// Timeline clips {name, startIndex, endIndex}: the name is a string's or
// number's text ("" otherwise), the indices truncated numbers (0 otherwise);
// fields are read with Lua's indexing. The record's callback is kept.
bool luaconv_to_animation_info(lua_State* L, int lo, vevedstudio::timeline::AnimationInfo* outValue,
                               const char* funcName = "");
void luaconv_push_animation_info(lua_State* L, const vevedstudio::timeline::AnimationInfo& info);

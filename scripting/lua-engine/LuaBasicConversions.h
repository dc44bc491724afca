#pragma once

// Conversions between Lua stack slots and engine values.
//
// Readers take the Lua state, the value's absolute stack index, an output and
// the calling binding's name (accepted, unused). They return true when the
// value was converted, print nothing, raise no Lua error and leave the stack
// as they found it; a false result leaves the output untouched unless the
// reader says otherwise. Missing record fields read as 0 unless stated.
//
// Pushers push exactly one value (records as fresh tables with raw-set
// fields) and nothing when the state is null. The dynamic-value pushers are
// the exception: a value of kind none, byte or unsigned pushes nothing.

#include "engine/base/Value.h"
#include "engine/base/Vector.h"
#include "engine/base/math/AffineTransform.h"
#include "engine/base/math/Color.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Quaternion.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"
#include "engine/base/math/Vec4.h"
#include "engine/renderer/RenderTypes.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <lua.hpp>

#include <map>
#include <string>
#include <sys/types.h>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace veved2d {
class Ref;
}

// Run-time type name of an engine class -> its Lua type name ("cc.Sprite").
// Emptied by the Lua stack's initialisation; filled by the class registrars.
extern std::unordered_map<std::string, std::string> luaconv_typeid_to_lua_type;
// Plain class name ("Sprite") -> Lua type name; never emptied.
extern std::unordered_map<std::string, std::string> luaconv_class_to_lua_type;

// Lua type name of the object's most derived registered class, the default
// when that class is not registered, null for a null object.
const char* luaconv_lua_type_name_of(const veved2d::Ref* object, const char* defaultType);

// Scalars. Numbers pass when they are numbers or numeric strings.
bool luaconv_to_number(lua_State* L, int lo, double* outValue, const char* funcName = "");
// Truncated toward zero; outside [-2^31, 2^31) and NaN give -2147483648.
bool luaconv_to_int32(lua_State* L, int lo, int* outValue, const char* funcName = "");
// Truncated toward zero to 64 bits, low 32 bits kept.
bool luaconv_to_uint32(lua_State* L, int lo, unsigned int* outValue, const char* funcName = "");
// Truncated toward zero to 64 bits, low 16 bits kept.
bool luaconv_to_ushort(lua_State* L, int lo, unsigned short* outValue, const char* funcName = "");
// Byte-sized: truncated toward zero to 32 bits, low 8 bits kept.
bool luaconv_to_uint16(lua_State* L, int lo, uint16_t* outValue, const char* funcName = "");
// 32-bit signed range as luaconv_to_int32.
bool luaconv_to_long(lua_State* L, int lo, long* outValue, const char* funcName = "");
bool luaconv_to_ssize(lua_State* L, int lo, ssize_t* outValue, const char* funcName = "");
// A boolean or nil (false).
bool luaconv_to_boolean(lua_State* L, int lo, bool* outValue, const char* funcName = "");
// A string (embedded zero bytes kept), a number (Lua's text) or nil ("").
bool luaconv_to_std_string(lua_State* L, int lo, std::string* outValue, const char* funcName = "");

// True for nil, for an omitted argument when optional is set, and for a
// userdata of the type or of a class derived from it.
bool luaconv_is_usertype(lua_State* L, int lo, const char* type, int optional = 0);

// Math and colour records.
bool luaconv_to_vec2(lua_State* L, int lo, veved2d::Vec2* outValue, const char* funcName = "");
bool luaconv_to_vec3(lua_State* L, int lo, veved2d::Vec3* outValue, const char* funcName = "");
bool luaconv_to_vec4(lua_State* L, int lo, veved2d::Vec4* outValue, const char* funcName = "");
bool luaconv_to_quaternion(lua_State* L, int lo, veved2d::Quaternion* outValue, const char* funcName = "");
bool luaconv_to_size(lua_State* L, int lo, veved2d::Size* outValue, const char* funcName = "");
bool luaconv_to_rect(lua_State* L, int lo, veved2d::Rect* outValue, const char* funcName = "");
// Exactly 16 elements; non-numeric elements read 0.
bool luaconv_to_mat4(lua_State* L, int lo, veved2d::Mat4* outValue, const char* funcName = "");
// All six fields required; fields before the first missing one are written.
bool luaconv_to_affine_transform(lua_State* L, int lo, veved2d::AffineTransform* outValue,
                                 const char* funcName = "");
bool luaconv_to_color3b(lua_State* L, int lo, veved2d::Color3B* outValue, const char* funcName = "");
// Missing alpha reads 255.
bool luaconv_to_color4b(lua_State* L, int lo, veved2d::Color4B* outValue, const char* funcName = "");
bool luaconv_to_color4f(lua_State* L, int lo, veved2d::Color4F* outValue, const char* funcName = "");
bool luaconv_to_blend_func(lua_State* L, int lo, veved2d::BlendFunc* outValue, const char* funcName = "");
// A new[]-allocated array owned by the caller; an empty table leaves both
// outputs untouched.
bool luaconv_to_vec2_array(lua_State* L, int lo, veved2d::Vec2** points, int* numPoints,
                           const char* funcName = "");
// Appends; non-table elements are skipped.
bool luaconv_to_vec3_vector(lua_State* L, int lo, std::vector<veved2d::Vec3>* ret, const char* funcName = "");

void luaconv_push_vec2(lua_State* L, const veved2d::Vec2& vec);
void luaconv_push_vec3(lua_State* L, const veved2d::Vec3& vec);
void luaconv_push_vec4(lua_State* L, const veved2d::Vec4& vec);
void luaconv_push_quaternion(lua_State* L, const veved2d::Quaternion& quat);
void luaconv_push_size(lua_State* L, const veved2d::Size& size);
void luaconv_push_rect(lua_State* L, const veved2d::Rect& rect);
void luaconv_push_mat4(lua_State* L, const veved2d::Mat4& mat);
void luaconv_push_affine_transform(lua_State* L, const veved2d::AffineTransform& t);
void luaconv_push_color3b(lua_State* L, const veved2d::Color3B& color);
void luaconv_push_color4b(lua_State* L, const veved2d::Color4B& color);
void luaconv_push_color4f(lua_State* L, const veved2d::Color4F& color);
void luaconv_push_blend_func(lua_State* L, const veved2d::BlendFunc& func);
void luaconv_push_vec2_array(lua_State* L, const veved2d::Vec2* points, int count);
void luaconv_push_vec3_vector(lua_State* L, const std::vector<veved2d::Vec3>& vecs);

// Dynamic values. A table whose element 1 is not nil reads as a vector,
// any other table as a string-keyed map; numbers read as doubles.
bool luaconv_to_value(lua_State* L, int lo, veved2d::Value* ret, const char* funcName = "");
// Inserts into the caller's map (not cleared); number keys become their text.
bool luaconv_to_value_map(lua_State* L, int lo, veved2d::ValueMap* ret, const char* funcName = "");
// Keys through atoi of their text.
bool luaconv_to_value_map_int_key(lua_State* L, int lo, veved2d::ValueMapIntKey* ret, const char* funcName = "");
// Appends elements 1 to the table's length; nil elements are skipped.
bool luaconv_to_value_vector(lua_State* L, int lo, veved2d::ValueVector* ret, const char* funcName = "");
// The call's arguments in slots 2 to argc + 1.
bool luaconv_variadic_to_value_vector(lua_State* L, int argc, veved2d::ValueVector* ret);
bool luaconv_to_float_vector(lua_State* L, int lo, std::vector<float>* ret, const char* funcName = "");
bool luaconv_to_int_vector(lua_State* L, int lo, std::vector<int>* ret, const char* funcName = "");
bool luaconv_to_string_vector(lua_State* L, int lo, std::vector<std::string>* ret, const char* funcName = "");
bool luaconv_to_string_map(lua_State* L, int lo, std::map<std::string, std::string>* ret,
                           const char* funcName = "");

// Texts are pushed zero-terminated (cut at an embedded zero byte).
void luaconv_push_value(lua_State* L, const veved2d::Value& value);
void luaconv_push_value_map(lua_State* L, const veved2d::ValueMap& map);
// Keys become their decimal text.
void luaconv_push_value_map_int_key(lua_State* L, const veved2d::ValueMapIntKey& map);
// Values that push nothing leave no hole.
void luaconv_push_value_vector(lua_State* L, const veved2d::ValueVector& vec);
void luaconv_push_float_vector(lua_State* L, const std::vector<float>& vec);
void luaconv_push_string_vector(lua_State* L, const std::vector<std::string>& vec);

// An array table of the objects whose class is registered, as userdata of
// their most derived registered class, numbered from 1 without holes.
template <class T>
void luaconv_push_ref_vector(lua_State* L, const veved2d::Vector<T>& objects)
{
    if (!L)
        return;
    lua_newtable(L);
    int index = 1;
    for (T object : objects) {
        if (!object)
            continue;
        auto it = luaconv_typeid_to_lua_type.find(typeid(*object).name());
        if (it == luaconv_typeid_to_lua_type.end())
            continue;
        lua_pushnumber(L, index++);
        toluafixPushRefObject(L, static_cast<int>(object->_ID), &object->_luaID, object, it->second.c_str());
        lua_rawset(L, -3);
    }
}

// Fonts, textures, GL and physics records.
#include "engine/renderer/Texture2D.h"

namespace veved2d {
struct TTFConfig;
struct Uniform;
struct VertexAttrib;
struct MeshVertexAttrib;
struct PhysicsMaterial;
struct PhysicsContactData;
struct PhysicsRayCastInfo;
} // namespace veved2d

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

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

#include "engine/base/Map.h"
#include "engine/base/Ref.h"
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
#include <type_traits>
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

// The Lua type name entered for a run-time type name, or null. No
// allocation per lookup.
const char* luaconv_lookup_lua_type(const char* typeidName);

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

// ---- object conversions ----

// The engine object behind a userdata's pointer: userdata of classes
// derived from Ref hold the Ref pointer.
template <class T>
T* luaconv_cast_object(void* p)
{
    if constexpr (std::is_base_of_v<veved2d::Ref, T>)
        return static_cast<T*>(static_cast<veved2d::Ref*>(p));
    else
        return static_cast<T*>(p);
}

// Lua type name of the object's dynamic class (the static class for
// classes without virtual functions), the default when that class is not
// registered, null for a null object.
template <class T>
const char* lua_type_name_of(const T* object, const char* defaultType)
{
    if (!object)
        return nullptr;
    const char* name;
    if constexpr (std::is_polymorphic_v<T>)
        name = typeid(*object).name();
    else
        name = typeid(T).name();
    const char* type = luaconv_lookup_lua_type(name);
    return type ? type : defaultType;
}

// Pushes one value: nil for null; a Ref object through
// toluafixPushRefObject; any other object as plain userdata of the class
// lua_type_name_of gives (nil when that class has no metatable), left to
// the engine's ownership.
template <class T>
void luaconv_push_object(lua_State* L, const char* defaultType, T* object)
{
    if (!object) {
        lua_pushnil(L);
        return;
    }
    if constexpr (std::is_base_of_v<veved2d::Ref, T>) {
        toluafixPushRefObject(L, static_cast<int>(object->_ID), &object->_luaID, object, defaultType);
    } else {
        const char* type = lua_type_name_of<T>(object, defaultType);
        luaL_getmetatable(L, type ? type : "");
        const bool declared = lua_istable(L, -1);
        lua_pop(L, 1);
        if (declared)
            tolua_pushusertype(L, object, type);
        else
            lua_pushnil(L);
    }
}

// Nil (null) or a userdata (or a table whose ".c_instance" holds one) of
// the Lua type or a derived one. False for a missing state or slot.
template <class T>
bool luaconv_to_object(lua_State* L, int lo, const char* type, T** ret, const char* funcName = "")
{
    (void)funcName;
    if (!L || !ret || lo > lua_gettop(L) || !luaconv_is_usertype(L, lo, type, 0))
        return false;
    void* p = tolua_tousertype(L, lo, nullptr);
    *ret = p ? luaconv_cast_object<T>(p) : nullptr;
    return true;
}

// An array table of the objects whose class is registered, as userdata of
// their most derived registered class, numbered from 1 without holes.
template <class T>
void luaconv_push_object_vector(lua_State* L, const veved2d::Vector<T*>& objects)
{
    if (!L)
        return;
    lua_newtable(L);
    int index = 1;
    for (T* object : objects) {
        if (!object)
            continue;
        const char* type = luaconv_lookup_lua_type(typeid(*object).name());
        if (!type)
            continue;
        lua_pushnumber(L, index++);
        toluafixPushRefObject(L, static_cast<int>(object->_ID), &object->_luaID, object, type);
        lua_rawset(L, -3);
    }
}

// A table keyed by the map's keys: the entries whose object is not null
// and of a registered class, under their most derived registered class.
template <class T>
void ccmap_to_luaval(lua_State* L, const veved2d::Map<std::string, T*>& map)
{
    if (!L)
        return;
    lua_newtable(L);
    for (const auto& entry : map) {
        T* object = entry.second;
        if (!object)
            continue;
        const char* type = luaconv_lookup_lua_type(typeid(*object).name());
        if (!type)
            continue;
        lua_pushlstring(L, entry.first.data(), entry.first.size());
        toluafixPushRefObject(L, static_cast<int>(object->_ID), &object->_luaID, object, type);
        lua_rawset(L, -3);
    }
}

// Appends the live objects among elements 1 to the table's length (read
// with ordinary indexing) to the vector, which retains them. Elements that
// are no object of elementType (or derived; "cc.Ref" when null), or no T,
// are skipped. False for a missing vector or a non-table.
template <class T>
bool luaconv_to_object_vector(lua_State* L, int lo, veved2d::Vector<T*>* ret, const char* funcName = "",
                              const char* elementType = nullptr)
{
    (void)funcName;
    if (!L || !ret || !lua_istable(L, lo))
        return false;
    lo = lo < 0 && lo > LUA_REGISTRYINDEX ? lua_gettop(L) + lo + 1 : lo;
    const size_t len = lua_objlen(L, lo);
    for (size_t i = 1; i <= len; ++i) {
        lua_pushnumber(L, static_cast<lua_Number>(i));
        lua_gettable(L, lo);
        const int element = lua_gettop(L);
        if (lua_isuserdata(L, element) && luaconv_is_usertype(L, element, elementType ? elementType : "cc.Ref", 0)) {
            if (void* p = tolua_tousertype(L, element, nullptr)) {
                T* object = dynamic_cast<T*>(static_cast<veved2d::Ref*>(p));
                if (object)
                    ret->pushBack(object);
            }
        }
        lua_pop(L, 1);
    }
    return true;
}

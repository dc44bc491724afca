// cc.Properties: look-ups, iteration, variables and the text parsers.
//
// Vector, quaternion and matrix out-parameters have no Lua class, so only
// nil passes them: those rows return whether the text parses and write
// nothing. Namespaces belong to the tree they were found in; each one
// pushed keeps the tree's Lua-owned root alive (a weak-keyed registry table
// from namespace to root), so collecting the root never leaves a namespace
// pointing at freed memory.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/base/formats/Properties.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Quaternion.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"
#include "engine/base/math/Vec4.h"

#include <optional>
#include <string>

namespace veved2d {

namespace luacc_properties {

// A namespace result: pushed with its tree's root kept alive.
struct Namespace {
    Properties* found;
};

// A name the engine takes as a C string; null when not given.
struct MaybeName {
    using type = std::optional<std::string>;
    static constexpr int objects = 0;
    static std::string kindName() { return "string"; }
    static bool read(binder::Call& c, int slot, int, type& v)
    {
        v.emplace();
        return luaconv_to_std_string(c.L, slot, &*v, "");
    }
    static const char* pass(type& v) { return v ? v->c_str() : nullptr; }
};
std::optional<std::string> noName()
{
    return std::nullopt;
}

// Registry key of the table from namespace userdata to root userdata.
const char kRootsKey = 0;

// With the pushed namespace on top and the receiver in slot 1: records the
// receiver's root (or the receiver itself) as the namespace's root.
void keepRootAlive(lua_State* L)
{
    if (!lua_isuserdata(L, -1) || lua_rawequal(L, -1, 1))
        return;
    lua_pushlightuserdata(L, const_cast<char*>(&kRootsKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_newtable(L);
        lua_pushliteral(L, "k");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_pushlightuserdata(L, const_cast<char*>(&kRootsKey));
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    // roots, root
    lua_pushvalue(L, 1);
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushvalue(L, 1);
    }
    // a namespace that is its own root would never be collected
    if (!lua_rawequal(L, -1, -3)) {
        lua_pushvalue(L, -3);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    lua_pop(L, 2);
}

Namespace namespaceById(Properties* p, const char* id, bool searchNames, bool recurse)
{
    return {p->getNamespace(id, searchNames, recurse)};
}
Namespace nextNamespace(Properties* p)
{
    return {p->getNextNamespace()};
}

// No matrix can be given (only nil passes): nothing is written.
bool mat4Into(Properties* p, const char* name, Mat4* out)
{
    return out && p->getMat4(name, out);
}
// The path out-parameter has no Lua form: this never converts.
bool getPathNever(Properties*, const char*, void*)
{
    return false;
}

} // namespace luacc_properties

namespace binder {
template <>
struct Push<luacc_properties::Namespace> {
    static void push(lua_State* L, luacc_properties::Namespace n)
    {
        luaconv_push_object<Properties>(L, LuaClass<Properties>::name, n.found);
        luacc_properties::keepRootAlive(L);
    }
};
} // namespace binder

namespace luacc_properties {
using namespace binder;
using PR = Properties;
using Name = Opt<MaybeName, &noName>;

const Row kPropertiesRows[] = {
    method<PR, Member<&PR::exists, CStr>>("exists"),
    method<PR, Member<&PR::getBool, Name, Opt<Bool, false>>>("getBool"),
    method<PR, Member<overload<bool(const char*, Vec4*) const>(&PR::getColor), CStr, ValuePtr<Vec4>>,
           Member<overload<bool(const char*, Vec3*) const>(&PR::getColor), CStr, ValuePtr<Vec3>>>("getColor")
        .expecting(2),
    method<PR, Member<&PR::getFloat, Name>>("getFloat"),
    method<PR, Member<&PR::getId>>("getId"),
    method<PR, Member<&PR::getInt, Name>>("getInt"),
    method<PR, Member<&PR::getLong, Name>>("getLong"),
    method<PR, Func<&mat4Into, CStr, ValuePtr<Mat4>>>("getMat4"),
    method<PR, Member<overload<const char*() const>(&PR::getNamespace)>,
           Func<&namespaceById, CStr, Opt<Bool, false>, Opt<Bool, true>>>("getNamespace")
        .expecting(1),
    method<PR, Func<&nextNamespace>>("getNextNamespace"),
    method<PR, Member<&PR::getNextProperty>>("getNextProperty"),
    method<PR, Func<&getPathNever, CStr, VoidPtr>>("getPath"),
    method<PR, Member<&PR::getQuaternionFromAxisAngle, CStr, ValuePtr<Quaternion>>>("getQuaternionFromAxisAngle"),
    method<PR, Member<&PR::getString, Name, Opt<MaybeName, &noName>>>("getString"),
    method<PR, Member<&PR::getType, Name>>("getType"),
    method<PR, Member<&PR::getVariable, CStr, Opt<MaybeName, &noName>>>("getVariable"),
    method<PR, Member<&PR::getVec2, CStr, ValuePtr<Vec2>>>("getVec2"),
    method<PR, Member<&PR::getVec3, CStr, ValuePtr<Vec3>>>("getVec3"),
    method<PR, Member<&PR::getVec4, CStr, ValuePtr<Vec4>>>("getVec4"),
    function<PR, Static<&PR::parseAxisAngle, CStr, ValuePtr<Quaternion>>>("parseAxisAngle"),
    function<PR, Static<overload<bool(const char*, Vec4*)>(&PR::parseColor), CStr, ValuePtr<Vec4>>,
             Static<overload<bool(const char*, Vec3*)>(&PR::parseColor), CStr, ValuePtr<Vec3>>>("parseColor")
        .expecting(2),
    function<PR, Static<&PR::parseVec2, CStr, ValuePtr<Vec2>>>("parseVec2"),
    function<PR, Static<&PR::parseVec3, CStr, ValuePtr<Vec3>>>("parseVec3"),
    function<PR, Static<&PR::parseVec4, CStr, ValuePtr<Vec4>>>("parseVec4"),
    method<PR, Member<&PR::rewind>>("rewind"),
    method<PR, Member<&PR::setString, CStr, CStr>>("setString"),
    method<PR, Member<&PR::setVariable, CStr, CStr>>("setVariable"),
};
} // namespace luacc_properties

const binder::ClassTable kCc_Properties = binder::classTable<Properties>("", luacc_properties::kPropertiesRows);

} // namespace veved2d

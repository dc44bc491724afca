#pragma once

// Argument kinds of the texture and sprite rows that Binder.h does not
// have: engine enumerations read as integers, font descriptions, and
// pointer parameters that have no Lua form at all.

#include "engine/renderer/textures/FontDefinition.h"
#include "scripting/lua-bindings/binder/Binder.h"
#include "scripting/lua-engine/LuaRecordConversions.h"

#include <string>
#include <type_traits>
#include <typeinfo>

namespace veved2d {
namespace binder {

// An enumeration parameter: the signed 32-bit conversion, passed as E.
template <class E>
struct EnumArg {
    using type = int;
    static constexpr int objects = 0;
    static std::string kindName() { return "int (" + detail::typeShortName(typeid(E)) + ")"; }
    static bool read(Call& c, int slot, int, type& v) { return luaconv_to_int32(c.L, slot, &v, ""); }
    static E pass(type& v) { return static_cast<E>(v); }
};

using FontDefinitionT = TableKind<FontDefinition, luaconv_to_font_definition>;

// A parameter of type P (a pointer, or a const reference to a structure)
// with no Lua form: counted, never converts, so its row refuses every call
// with the invalid-arguments text.
template <class P>
struct NoLuaForm;
template <class T>
struct NoLuaForm<T*> {
    using type = T*;
    static constexpr int objects = 0;
    static std::string kindName() { return detail::typeShortName(typeid(T)) + " (never converts)"; }
    static bool read(Call&, int, int, type& v)
    {
        v = nullptr;
        return false;
    }
    static type pass(type v) { return v; }
};
template <class T>
struct NoLuaForm<const T&> {
    using type = T*;
    static constexpr int objects = 0;
    static std::string kindName() { return detail::typeShortName(typeid(T)) + " (never converts)"; }
    static bool read(Call&, int, int, type& v)
    {
        v = nullptr;
        return false;
    }
    static const T& pass(type v) { return *v; }
};

} // namespace binder
} // namespace veved2d

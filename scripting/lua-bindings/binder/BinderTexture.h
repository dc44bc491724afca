#pragma once

// Argument kinds of the texture and sprite rows that Binder.h does not
// have: engine enumerations read as integers, font descriptions, and
// pointer parameters that have no Lua form at all.

#include "engine/renderer/textures/FontDefinition.h"
#include "engine/renderer/textures/Texture2D.h"
#include "scripting/lua-bindings/binder/Binder.h"
#include "scripting/lua-engine/LuaRecordConversions.h"

#include <string>
#include <type_traits>
#include <typeinfo>

namespace veved2d {
namespace binder {

// The values an enumeration parameter takes: Lo..Hi, two of its
// enumerators. Declared once per type with VEVED_ENUM_VALUES at file scope,
// beside the rows that take it (types that several files take: below). A
// type without one takes every int: those whose results for other values
// are given (a focus direction, a relative align), flags, key codes.
template <class E>
struct EnumValues {
    static constexpr int lo = INT32_MIN;
    static constexpr int hi = INT32_MAX;
};

#define VEVED_ENUM_VALUES(Type, Lo, Hi)                                                                                \
    namespace veved2d {                                                                                                \
    namespace binder {                                                                                                 \
    template <>                                                                                                        \
    struct EnumValues<Type> {                                                                                          \
        static constexpr int lo = static_cast<int>(Type::Lo);                                                          \
        static constexpr int hi = static_cast<int>(Type::Hi);                                                          \
    };                                                                                                                 \
    }                                                                                                                  \
    }

// An enumeration parameter: the number truncated toward zero, passed as
// E. A value outside EnumValues<E> (NaN, past int's range, naming no
// enumerator) is refused as an Int past its range is: one line, no call.
template <class E>
struct EnumArg {
    using type = double;
    static constexpr int objects = 0;
    static std::string kindName() { return "int (" + detail::typeShortName(typeid(E)) + ")"; }
    static bool read(Call& c, int slot, int, type& v) { return luaconv_to_number(c.L, slot, &v, ""); }
    static bool refused(const type& v) { return !checked::inRange<int32_t>(v, EnumValues<E>::lo, EnumValues<E>::hi); }
    static E pass(type& v) { return static_cast<E>(checked::orDefault<int32_t>(v, 0)); }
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

VEVED_ENUM_VALUES(veved2d::TextHAlignment, LEFT, RIGHT)
VEVED_ENUM_VALUES(veved2d::TextVAlignment, TOP, BOTTOM)
VEVED_ENUM_VALUES(veved2d::Texture2D::PixelFormat, NONE, ATC_INTERPOLATED_ALPHA)

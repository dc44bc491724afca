#pragma once

// The location argument of the program state's uniform setters, whose
// location form is tried before the name form: a string that Lua cannot
// read as a number is refused without Lua's number parse.

#include "scripting/lua-bindings/binder/Binder.h"

#include <string>

namespace veved2d {
namespace binder {

namespace detail {
// False when Lua's string-to-number conversion cannot succeed: after the
// leading blanks of the C locale a number starts with a digit, a sign, a
// point, or the "inf"/"nan" words of the C conversion.
inline bool mayReadAsNumber(const char* s)
{
    while (*s == ' ' || (*s >= '\t' && *s <= '\r'))
        ++s;
    const char c = *s;
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'i' || c == 'I' || c == 'n'
        || c == 'N';
}
} // namespace detail

struct UniformLocation {
    using type = int;
    static constexpr int objects = 0;
    static std::string kindName() { return "int|string (a uniform location or name)"; }
    static bool read(Call& c, int slot, int, type& v)
    {
        if (lua_type(c.L, slot) == LUA_TSTRING && !detail::mayReadAsNumber(lua_tostring(c.L, slot)))
            return false;
        return luaconv_to_int32(c.L, slot, &v, "");
    }
    static type& pass(type& v) { return v; }
};

} // namespace binder
} // namespace veved2d

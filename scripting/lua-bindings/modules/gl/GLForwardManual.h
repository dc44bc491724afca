#pragma once

// The plain forwards of the gl module: one template over a GL entry point
// (a function, or one of GLEW's function-pointer variables) that derives the
// argument tests and conversions from the entry point's parameter types and
// pushes its result, if any. The error text's name ("glViewport") is the
// closure's upvalue 1.

#include "engine/platform/view/GL.h"
#include "scripting/lua-bindings/binder/BinderTolua.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace veved2d {
namespace lua_gl {

// How a GL parameter type crosses from Lua. GLenum, GLbitfield and GLuint
// are one type, as are GLint and GLsizei.
template <class P>
struct GlParam;
template <>
struct GlParam<GLuint> {
    static constexpr tolua::Arg arg = tolua::number();
    static GLuint read(lua_State* L, int slot) { return tolua::toUInt(L, slot); }
};
template <>
struct GlParam<GLint> {
    static constexpr tolua::Arg arg = tolua::number();
    static GLint read(lua_State* L, int slot) { return tolua::toInt(L, slot); }
};
template <>
struct GlParam<GLfloat> {
    static constexpr tolua::Arg arg = tolua::number();
    static GLfloat read(lua_State* L, int slot) { return tolua::toFloat(L, slot); }
};
template <>
struct GlParam<GLboolean> {
    static constexpr tolua::Arg arg = tolua::number();
    static GLboolean read(lua_State* L, int slot) { return static_cast<GLboolean>(tolua::toUInt(L, slot)); }
};
// A nil string reads as "".
template <>
struct GlParam<const GLchar*> {
    static constexpr tolua::Arg arg = tolua::string();
    static const GLchar* read(lua_State* L, int slot)
    {
        const char* s = lua_tostring(L, slot);
        return s ? s : "";
    }
};

template <class R>
void pushGlResult(lua_State* L, R r)
{
    if constexpr (std::is_same_v<R, GLboolean>)
        lua_pushboolean(L, r != 0);
    else
        lua_pushnumber(L, static_cast<lua_Number>(r));
}

// Raises the argument error named by upvalue 1 (no C++ object alive).
int raiseGlArgument(lua_State* L, tolua_Error* e);

template <class F>
struct GlSignature;
template <class R, class... P>
struct GlSignature<R(P...)> {
    using Result = R;
    static constexpr size_t count = sizeof...(P);
    static constexpr tolua::Arg args[sizeof...(P) + 1] = {GlParam<P>::arg..., tolua::number()};

    template <class Fn, size_t... I>
    static R call(Fn fn, lua_State* L, std::index_sequence<I...>)
    {
        (void)L;
        return fn(GlParam<P>::read(L, static_cast<int>(I) + 1)...);
    }
};

// E: the address of a GL function or of GLEW's pointer to one.
template <auto E>
int forward(lua_State* L)
{
    using Target = std::remove_pointer_t<decltype(E)>;
    using Fn = std::remove_pointer_t<Target>;
    using Sig = GlSignature<Fn>;
    tolua_Error e;
    if (!tolua::matches(L, Sig::args, Sig::count, &e))
        return raiseGlArgument(L, &e);
    if constexpr (std::is_pointer_v<Target>) {
        // An entry point this GL does not have: nothing is called.
        if (!*E)
            return 0;
    }
    auto fn = *E;
    if constexpr (std::is_void_v<typename Sig::Result>) {
        Sig::call(fn, L, std::make_index_sequence<Sig::count>());
        return 0;
    } else {
        pushGlResult(L, Sig::call(fn, L, std::make_index_sequence<Sig::count>()));
        return 1;
    }
}

} // namespace lua_gl
} // namespace veved2d

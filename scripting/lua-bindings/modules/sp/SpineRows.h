#pragma once

// What the skeleton nodes' rows share: the nil result, the forms of the
// runtime's types without a Lua form and the class tables.

#include "scripting/lua-bindings/modules/sp/SpineModule.h"

#include "engine/editor-support/spine/SkeletonAnimation.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-engine/LuaClassRegistry.h"

#include <string>
#include <typeinfo>

VEVED_LUA_CLASS(spine::SkeletonRenderer, "sp.SkeletonRenderer")
VEVED_LUA_CLASS(spine::SkeletonAnimation, "sp.SkeletonAnimation")
VEVED_LUA_CLASS(spine::SkeletonData, "sp.SkeletonData")

namespace veved2d {

namespace luaspine {
// The call's result has no Lua form: nil after the call.
struct NilResult {};
} // namespace luaspine

namespace binder {
template <>
struct Push<luaspine::NilResult> {
    static void push(lua_State* L, const luaspine::NilResult&) { lua_pushnil(L); }
};
} // namespace binder

namespace luaspine {
using namespace binder;
using R = spine::SkeletonRenderer;
using A = spine::SkeletonAnimation;
using spine::Atlas;

// A runtime object that Lua cannot hold: never converts.
template <class T>
struct NoLuaObject {
    using type = T*;
    static constexpr int objects = 0;
    static std::string kindName() { return binder::detail::typeShortName(typeid(T)) + " (never converts)"; }
    static bool read(Call&, int, int, type& v)
    {
        v = nullptr;
        return false;
    }
    static type pass(type v) { return v; }
};
using NoAtlas = NoLuaObject<Atlas>;
using Scale = Opt<Float, 1>;
using Listener = Callback<std::function<void(spine::TrackEntry*)>>;
using EventListener = Callback<spine::EventListener>;
using NoEntry = NoLuaObject<spine::TrackEntry>;

template <auto Fn, class T, class... P>
NilResult thenNil(T* self, P... args)
{
    (self->*Fn)(args...);
    return {};
}

constexpr Row custom(const char* name, RowKind kind, lua_CFunction entry, int expected, LuaErrorText text)
{
    return Row{name, name, kind, entry, static_cast<int16_t>(expected), 0, text};
}

// The class tables, in registration order.
extern const ClassTable kSp_SkeletonRenderer;
extern const ClassTable kSp_SkeletonAnimation;
extern const ClassTable kSp_SkeletonData;

} // namespace luaspine
} // namespace veved2d

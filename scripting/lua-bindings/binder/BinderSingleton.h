#pragma once

// A form of Binder.h's shape for singletons that a script can destroy:
// the engine method runs on the instance current at the time of the call,
// never on the pointer a kept userdata holds.

#include "scripting/lua-bindings/binder/Binder.h"

#include <type_traits>

namespace veved2d {
namespace binder {

// Get()->Fn(args...). Without a current instance the engine is not
// called: the row returns nil, or its receiver for a void method.
template <auto Get, auto Fn, class... Ks>
struct OnCurrent : FormBase<OnCurrent<Get, Fn, Ks...>, Ks...> {
    template <class T, class D, class S, size_t... I>
    static int call(lua_State* L, void*, S& s, std::index_sequence<I...> seq)
    {
        auto* obj = Get();
        if (!obj) {
            using R = decltype((obj->*Fn)(Ks::pass(std::get<I>(s))...));
            if constexpr (std::is_void_v<R>)
                lua_settop(L, 1);
            else
                lua_pushnil(L);
            return 1;
        }
        return detail::invoke<T, D, detail::Args<Ks...>>(
            L, s, [obj](auto&... a) -> decltype(auto) { return (obj->*Fn)(Ks::pass(a)...); }, seq);
    }
};

// A static row that destroys a singleton which is not reference counted:
// Destroy(L) cuts loose the userdata scripts hold for it (so they are
// refused as receivers) and destroys it. Returns slot 1.
template <void (*Destroy)(lua_State*)>
struct DestroySingleton : FormBase<DestroySingleton<Destroy>> {
    template <class T, class D, class S, size_t... I>
    static int call(lua_State* L, void*, S&, std::index_sequence<I...>)
    {
        Destroy(L);
        lua_settop(L, 1);
        return 1;
    }
};

} // namespace binder
} // namespace veved2d

#pragma once

// Row options of the legacy label classes, which keep the older binding
// shape: a method without a result returns no value (not its receiver),
// and a failed conversion returns no value and raises nothing (except
// where a row asks for the invalid-arguments text). The forms, counts and
// texts are the binder's own.

#include "scripting/lua-bindings/binder/Binder.h"

namespace veved2d {
namespace binder {

namespace detail {
// A form whose void call leaves nothing: the binder cuts the stack to the
// receiver alone after a void call, and pushes a value above it otherwise.
template <class F>
struct NoReceiver : F {
    template <class T, bool StopAtFirst, class D = void>
    static int run(Call& c, void* self, int argc, int up)
    {
        const int r = F::template run<T, StopAtFirst, D>(c, self, argc, up);
        if (r == 1 && self && lua_gettop(c.L) == 1) {
            lua_settop(c.L, 0);
            return 0;
        }
        return r;
    }
};

template <bool RaiseInvalid, class T, RowKind K, class... F>
int legacyEntry(lua_State* L)
{
    LuaErrorRecord err;
    const int results = runRow<T, K, F...>(L, err);
    if (!RaiseInvalid && err.text == LuaErrorText::InvalidArguments)
        return 0;
    if (err)
        return raiseRow(L, err);
    if (hasPendingAssert())
        raisePendingAssert(L);
    return results;
}

template <bool RaiseInvalid, class T, RowKind K, class... F>
constexpr Row legacyRow(const char* name)
{
    Row r = makeRow<T, K, NoReceiver<F>...>(name, nullptr);
    r.entry = &legacyEntry<RaiseInvalid, T, K, NoReceiver<F>...>;
    return r;
}
} // namespace detail

// A method row of the legacy shape.
template <class T, class... F>
constexpr Row legacyMethod(const char* name)
{
    return detail::legacyRow<false, T, RowKind::Method, F...>(name);
}
// The same, but a failed conversion raises the invalid-arguments text.
template <class T, class... F>
constexpr Row legacyCheckedMethod(const char* name)
{
    return detail::legacyRow<true, T, RowKind::Method, F...>(name);
}
// A class function row of the legacy shape.
template <class T, class... F>
constexpr Row legacyFunction(const char* name)
{
    return detail::legacyRow<false, T, RowKind::Static, F...>(name);
}
// "new" with no argument: the object pushed under its class; any argument
// raises the method count text with the context "<class>:new".
template <class T>
constexpr Row legacyConstructor()
{
    Row r = detail::legacyRow<false, T, RowKind::Static, New<>>("new");
    r.countText = LuaErrorText::CountMethod;
    return r;
}

} // namespace binder
} // namespace veved2d

#pragma once

// The rows of the event listeners whose initialiser takes nothing.

#include "scripting/lua-bindings/binder/Binder.h"

namespace veved2d {
namespace luacc_events {

// new and init of the listeners whose initialiser takes nothing.
template <class L>
struct PlainListenerRows {
    static constexpr binder::Row rows[] = {
        binder::constructor<L, binder::New<>>(),
        binder::method<L, binder::Member<&L::init>>("init"),
    };
};

} // namespace luacc_events
} // namespace veved2d

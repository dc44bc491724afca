#pragma once

// Kinds of the label rows that Binder.h does not have: the TrueType
// configuration table and a result that is always nil.

#include "engine/scene2d/text/Label.h"
#include "scripting/lua-bindings/binder/Binder.h"
#include "scripting/lua-engine/LuaRecordConversions.h"

namespace veved2d {
namespace binder {

using TTFConfigT = TableKind<TTFConfig, luaconv_to_ttf_config>;
VEVED_BINDER_PUSH(TTFConfig, luaconv_push_ttf_config)

// The result of a row whose object has no Lua form: nil.
struct NilResult {};
template <>
struct Push<NilResult> {
    static void push(lua_State* L, NilResult) { lua_pushnil(L); }
};

} // namespace binder
} // namespace veved2d

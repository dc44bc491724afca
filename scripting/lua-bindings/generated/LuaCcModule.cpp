/*
 * Registers the "cc" module in a Lua state by handing its module table to the binder.
 */
#include "scripting/lua-bindings/generated/LuaCcModule.h"

namespace veved2d {

namespace {
const binder::ClassTable* const kCcClassList[] = {nullptr};
} // namespace

const binder::ModuleTable kCcModule = {"cc", "lua_veved2er_", kCcClassList, 0};

int lua_register_cc_module(lua_State* L)
{
    return binder::registerModule(L, kCcModule);
}

int lua_register_cc_generated(lua_State* L)
{
    // Puts the globals table on top of the stack for the registration, and the pop afterwards
    // removes it.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_register_cc_module(L);
    lua_pop(L, 1);
    return 1;
}

} // namespace veved2d

#pragma once

// The ordered registrations of the Lua host. Each binding module adds its
// registrar in its place in LuaRegistrars.cpp; an entry without a function
// is a module still to come and is skipped.

#include <lua.hpp>

#include <cstddef>

namespace veved2d {

struct LuaRegistrar {
    const char* name;
    int (*registrar)(lua_State* L);
};

// Run by LuaStack::init, in order, after the reference tables and the
// print functions exist.
extern const LuaRegistrar kLuaStackRegistrars[];
extern const size_t kLuaStackRegistrarCount;

// Run by lua_register_all_modules, in order; each registers its module
// only when "_G" is a table.
extern const LuaRegistrar kLuaModuleRegistrars[];
extern const size_t kLuaModuleRegistrarCount;

} // namespace veved2d

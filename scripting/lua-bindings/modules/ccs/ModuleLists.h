#pragma once

// What the class lists of the studio, scene-loader, builder and extension
// modules share. Every list ends in a null entry, so that an empty catalogue
// still makes an array.

#include "scripting/lua-bindings/binder/Binder.h"

#include <lua.hpp>

#include <cstddef>

#define VEVED_MODULE_SKIP(Class)
#define VEVED_MODULE_NAME(Class) #Class,

namespace veved2d {
namespace module_lists {

// The classes of a null-ended list.
template <size_t N>
constexpr size_t classCount(const binder::ClassTable* const (&)[N])
{
    return N - 1;
}

} // namespace module_lists
} // namespace veved2d

// Inside namespace veved2d: k<Name>Module over the catalogue's list
// CLASSES(entry, skip), whose tables Entry names, with k<Name>ClassesToCome
// and lua_register_all_<fn>.
#define VEVED_MODULE_DEFINE(Name, fn, luaName, prefix, CLASSES, Entry)                                              \
    namespace {                                                                                                    \
    const binder::ClassTable* const k##Name##List[] = {CLASSES(Entry, VEVED_MODULE_SKIP) nullptr};                 \
    }                                                                                                              \
    const binder::ModuleTable k##Name##Module = {luaName, prefix, k##Name##List,                                   \
                                                 module_lists::classCount(k##Name##List)};                         \
    const char* const k##Name##ClassesToCome[] = {CLASSES(VEVED_MODULE_SKIP, VEVED_MODULE_NAME) nullptr};          \
    int lua_register_all_##fn(lua_State* L)                                                                        \
    {                                                                                                              \
        return binder::registerModule(L, k##Name##Module);                                                         \
    }

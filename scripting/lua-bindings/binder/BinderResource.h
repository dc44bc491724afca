#pragma once

// The resource record result: a widget's texture source (ResourceRecord)
// pushed as a new table {resourceType, file, plist}. A widget without a
// texture yields type 0 and empty names.

#include "engine/base/ResourceRecord.h"
#include "scripting/lua-bindings/binder/Binder.h"

namespace veved2d {
namespace binder {

namespace detail {
inline void pushResourceRecord(lua_State* L, const ResourceRecord& r)
{
    lua_createtable(L, 0, 3);
    lua_pushnumber(L, static_cast<lua_Number>(r.type));
    lua_setfield(L, -2, "resourceType");
    lua_pushlstring(L, r.file.data(), r.file.size());
    lua_setfield(L, -2, "file");
    lua_pushlstring(L, r.plist.data(), r.plist.size());
    lua_setfield(L, -2, "plist");
}
} // namespace detail

VEVED_BINDER_PUSH(ResourceRecord, detail::pushResourceRecord)

} // namespace binder
} // namespace veved2d

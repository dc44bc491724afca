#pragma once

// The widgets' texture sources: the resource record result (a
// ResourceRecord pushed as a new table {resourceType, file, plist}; a widget
// without a texture yields type 0 and empty names) and the texture type
// argument (0 an image file, 1 a sprite-frame name; 0 where optional).

#include "engine/base/ResourceRecord.h"
#include "engine/ui/widget/Widget.h"
#include "scripting/lua-bindings/binder/Binder.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"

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

using TextureTypeArg = EnumArg<ui::Widget::TextureResType>;
using OptTextureType = Opt<TextureTypeArg, 0>;

} // namespace binder
} // namespace veved2d

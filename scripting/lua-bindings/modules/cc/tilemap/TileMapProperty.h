#pragma once

// A tile map's property look-up as a binding result: nil when the name is
// not held.

#include "engine/base/Value.h"
#include "scripting/lua-bindings/binder/Binder.h"

#include <string>

namespace veved2d {

namespace luatilemap {
struct PropertyValue {
    Value value;
};

template <class C>
PropertyValue propertyOf(C* owner, const std::string& name)
{
    return PropertyValue{owner->getProperty(name)};
}

template <class C>
PropertyValue propertiesOfGID(C* map, int gid)
{
    return PropertyValue{map->getPropertiesForGID(gid)};
}
} // namespace luatilemap

namespace binder {
template <>
struct Push<luatilemap::PropertyValue> {
    static void push(lua_State* L, const luatilemap::PropertyValue& v)
    {
        if (v.value.isNull())
            lua_pushnil(L);
        else
            luaconv_push_value(L, v.value);
    }
};
} // namespace binder

} // namespace veved2d

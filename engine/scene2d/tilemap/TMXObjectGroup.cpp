/*
 * Looks up a group's properties by key and its objects by a linear scan in list order, without
 * changing the group.
 */
#include "engine/scene2d/tilemap/TMXObjectGroup.h"

namespace veved2d {

TMXObjectGroup::TMXObjectGroup() = default;

TMXObjectGroup::~TMXObjectGroup() = default;

Value TMXObjectGroup::getProperty(const std::string& propertyName) const
{
    auto it = _properties.find(propertyName);
    return it != _properties.end() ? it->second : Value();
}

ValueMap TMXObjectGroup::getObject(const std::string& objectName) const
{
    for (const Value& object : _objects) {
        if (object.getType() != Value::Type::MAP)
            continue;
        const ValueMap& map = object.asValueMap();
        auto it = map.find("name");
        // A missing name can be stored as a null value, so nulls are ruled out before asString and
        // unnamed objects never match.
        if (it != map.end() && !it->second.isNull() && it->second.asString() == objectName)
            return map;
    }
    return ValueMap();
}

} // namespace veved2d

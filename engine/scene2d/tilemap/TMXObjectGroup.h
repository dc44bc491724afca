#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/base/math/Vec2.h"

#include <string>

namespace veved2d {

// One object group of a TMX map: its name, offset, properties and objects.
// Each object is a ValueMap with "name", "type", "gid", "id" (strings, or
// null values when absent), "x", "y", "width", "height" (floats, points),
// "rotation" (double), an optional "points" / "polylinePoints" list and
// its properties.
class TMXObjectGroup : public Ref {
public:
    TMXObjectGroup();
    ~TMXObjectGroup() override;

    const std::string& getGroupName() const { return _groupName; }
    void setGroupName(const std::string& groupName) { _groupName = groupName; }

    // A copy of the property, or a null value.
    Value getProperty(const std::string& propertyName) const;
    // A copy of the first object whose "name" equals the argument, or an
    // empty map.
    ValueMap getObject(const std::string& objectName) const;

    const Vec2& getPositionOffset() const { return _positionOffset; }
    void setPositionOffset(const Vec2& offset) { _positionOffset = offset; }

    ValueMap& getProperties() { return _properties; }
    const ValueMap& getProperties() const { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }

    ValueVector& getObjects() { return _objects; }
    const ValueVector& getObjects() const { return _objects; }
    void setObjects(const ValueVector& objects) { _objects = objects; }

protected:
    std::string _groupName;
    Vec2 _positionOffset;
    ValueMap _properties;
    ValueVector _objects;
};

} // namespace veved2d

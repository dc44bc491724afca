#pragma once

#include "engine/base/Value.h"
#include "engine/base/Vector.h"
#include "engine/base/math/Geometry.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/tilemap/TMXObjectGroup.h"

#include <string>

namespace veved2d {

class TMXMapInfo;

namespace tmx_detail {

// A copy of the value under the key, or a null value.
template <class Map, class Key>
Value valueOrNull(const Map& map, const Key& key)
{
    const auto found = map.find(key);
    return found != map.end() ? found->second : Value();
}

// What the sprite-batch and the fast map nodes share: the map's
// description and the building of one layer child per visible tile layer
// that has tiles, with z order and tag equal to its number among the
// visible layers.
template <class Layer>
class TiledMapBase : public Node {
public:
    // The first layer of that name, else null.
    Layer* getLayer(const std::string& layerName) const;
    // The first object group of that name, else null.
    TMXObjectGroup* getObjectGroup(const std::string& groupName) const;
    Value getProperty(const std::string& propertyName) const { return valueOrNull(_properties, propertyName); }
    Value getPropertiesForGID(int gid) const { return valueOrNull(_tileProperties, gid); }

    const Size& getMapSize() const { return _mapSize; }
    void setMapSize(const Size& mapSize) { _mapSize = mapSize; }
    const Size& getTileSize() const { return _tileSize; }
    void setTileSize(const Size& tileSize) { _tileSize = tileSize; }
    int getMapOrientation() const { return _mapOrientation; }
    void setMapOrientation(int mapOrientation) { _mapOrientation = mapOrientation; }
    const Vector<TMXObjectGroup*>& getObjectGroups() const { return _objectGroups; }
    Vector<TMXObjectGroup*>& getObjectGroups() { return _objectGroups; }
    void setObjectGroups(const Vector<TMXObjectGroup*>& groups) { _objectGroups = groups; }
    const ValueMap& getProperties() const { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }

protected:
    // Copies the description and adds the layers; returns the number of
    // visible layers, those that produced no layer included.
    int buildWithMapInfo(TMXMapInfo* mapInfo);
    // Content size 0 x 0, then the build; false for no map info.
    bool initWithMapInfo(TMXMapInfo* mapInfo, int* layerCount);

    Size _mapSize;
    Size _tileSize;
    int _mapOrientation = 0;
    Vector<TMXObjectGroup*> _objectGroups;
    ValueMap _properties;
    ValueMapIntKey _tileProperties;
};

} // namespace tmx_detail
} // namespace veved2d

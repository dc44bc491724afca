#pragma once

#include "engine/base/Retained.h"
#include "engine/base/Value.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Vec2.h"
#include "engine/scene2d/sprites/SpriteBatchNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace veved2d {

namespace binder {
template <class>
struct Construct;
}

class Sprite;
class TMXLayerInfo;
class TMXMapInfo;
class TMXTilesetInfo;

// One tile layer of a TMX map drawn as a sprite batch: the atlas holds one
// quad per non-empty tile, cut from the layer's single tileset image. Tile
// sprites exist only for the tiles that a caller asks for; they take over
// their tile's quad. Tile (x, y), y from the top row, is element
// x + y * width of the tiles and the tag of its sprite.
class TMXLayer : public SpriteBatchNode {
public:
    // Null when the tileset is missing or its image does not load.
    static TMXLayer* create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

    ~TMXLayer() override;

    // "<TMXLayer | tag = %d, size = %d,%d>" with the map tile size.
    std::string getDescription() const override;

    bool initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

    // Fills the atlas from the tiles; called once after creation.
    void setupTiles();

    // Bottom-left corner of the tile in points, relative to the layer.
    Vec2 getPositionAt(const Vec2& tileCoordinate);
    // The GID without its flags; the flags go to the out parameter. 0 for a
    // tile outside the layer or after releaseMap.
    uint32_t getTileGIDAt(const Vec2& tileCoordinate, uint32_t* flags = nullptr);
    // The tile's sprite, made on first request; null for an empty tile.
    Sprite* getTileAt(const Vec2& tileCoordinate);
    void setTileGID(uint32_t gid, const Vec2& tileCoordinate);
    void setTileGID(uint32_t gid, const Vec2& tileCoordinate, uint32_t flags);
    void removeTileAt(const Vec2& tileCoordinate);

    // Frees the tiles and the atlas index array; afterwards the layer only
    // draws.
    void releaseMap();

    // Tile sprites enter through getTileAt and setTileGID only.
    using SpriteBatchNode::addChild;
    void addChild(Node* child, int zOrder, int tag) override;
    void removeChild(Node* child, bool cleanup) override;

    Value getProperty(const std::string& propertyName) const;
    ValueMap& getProperties() { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }

    const std::string& getLayerName() const { return _layerName; }
    void setLayerName(const std::string& layerName) { _layerName = layerName; }
    const Size& getLayerSize() const { return _layerSize; }
    void setLayerSize(const Size& size) { _layerSize = size; }
    const Size& getMapTileSize() const { return _mapTileSize; }
    void setMapTileSize(const Size& size) { _mapTileSize = size; }
    uint32_t* getTiles() const { return _tiles; }
    // The layer frees the array; the old one is not freed. The array holds
    // at least the layer size's tiles at this call, and keeps that width and
    // height whatever setLayerSize does later.
    void setTiles(uint32_t* tiles);
    TMXTilesetInfo* getTileSet() const { return _tileSet.get(); }
    // Retains the new tileset, releases the old one.
    void setTileSet(TMXTilesetInfo* info);
    int getLayerOrientation() const { return _layerOrientation; }
    void setLayerOrientation(int orientation) { _layerOrientation = orientation; }

    // The atlas index array: the key of each quad's tile, in atlas order.
    const std::vector<int>* getAtlasIndexArray() const { return _atlasIndexArray; }

protected:
    template <class>
    friend struct binder::Construct;
    TMXLayer();

    Vec2 calculateLayerOffset(const Vec2& offset);
    void parseInternalProperties();
    // The atlas key of a tile: its tile index, except on hexagonal maps
    // staggered along x, where it numbers the shifted columns of a row
    // after the others (the order in which setupTiles visits them).
    int getZForPos(const Vec2& pos) const;
    // The tile index of an atlas key.
    int tileIndexForZ(int z) const;
    int getVertexZForPos(const Vec2& pos) const;

    // The reused tile set up for a drawable GID (at least the first GID);
    // null otherwise.
    Sprite* preparedTileForGID(uint32_t gid, const Vec2& pos);
    Sprite* appendTileForGID(uint32_t gid, const Vec2& pos);
    Sprite* insertTileForGID(uint32_t gid, const Vec2& pos);
    Sprite* updateTileForGID(uint32_t gid, const Vec2& pos);
    Sprite* reusedTileWithRect(const Rect& rect);
    void setupTileSprite(Sprite* sprite, const Vec2& pos, uint32_t gid);
    // -1 (with a log line) when the key is not in the array.
    ssize_t atlasIndexForExistingZ(int z) const;
    ssize_t atlasIndexForNewZ(int z) const;
    // The tile index of in-range coordinates with tile data; -1 with a log
    // line otherwise.
    int checkedTileIndex(const Vec2& pos, const char* caller) const;
    Rect tileRect(uint32_t gid, float scale) const;
    // Adds delta to the atlas index of every tile sprite at or after from.
    void shiftChildAtlasIndices(ssize_t from, ssize_t delta);

    std::string _layerName;
    unsigned char _opacity = 0;
    int _vertexZvalue = 0;
    bool _useAutomaticVertexZ = false;
    Retained<Sprite> _reusedTile;
    std::vector<int>* _atlasIndexArray = nullptr;
    float _contentScaleFactor = 1.0f;
    Size _layerSize;
    Size _mapTileSize;
    uint32_t* _tiles = nullptr;
    // The tile array's own width and height (see setTiles).
    int _tilesWidth = 0;
    int _tilesHeight = 0;
    Retained<TMXTilesetInfo> _tileSet;
    int _layerOrientation = 0;
    int _staggerAxis = 1;
    int _staggerIndex = 1;
    int _hexSideLength = 0;
    ValueMap _properties;
};

} // namespace veved2d

#pragma once

#include "engine/base/Retained.h"
#include "engine/base/Value.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Vec2.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/renderer/commands/PrimitiveCommand.h"
#include "engine/scene2d/nodes/Node.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace veved2d {

namespace binder {
template <class>
struct Construct;
}

class IndexBuffer;
class Primitive;
class Sprite;
class Texture2D;
class TMXLayerInfo;
class TMXMapInfo;
class TMXTilesetInfo;
class VertexBuffer;
class VertexData;

namespace experimental {

// A TMX tile layer that owns its geometry: one quad per non-empty tile in
// one vertex buffer, built when the tiles change; on frames where the view
// changed, the quads of the visible tiles are selected into the index
// buffer, grouped by vertex z, and each group draws with one primitive
// command. Tile (x, y), y from the top row, has the tile index
// x + y * width.
class TMXLayer : public Node {
public:
    // Above this many non-empty tiles the indices are 32 bits wide.
    static constexpr size_t MAX_QUADS_16BIT = 16384;

    static TMXLayer* create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

    ~TMXLayer() override;

    // "<FastTMXLayer | tag = %d, size = %d,%d>" with the map tile size.
    std::string getDescription() const override;

    bool initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    void setupTiles();

    // The tile-to-node transform of the tile's coordinates.
    Vec2 getPositionAt(const Vec2& tileCoordinate);
    // The GID without its flags (for a tile turned into a sprite, the GID
    // kept with the sprite); flags to the out parameter. 0 outside the
    // layer.
    uint32_t getTileGIDAt(const Vec2& tileCoordinate, uint32_t* flags = nullptr);
    // The tile as a child sprite, made on first request; its quad is no
    // longer drawn. Null for an empty tile or a layer without texture.
    Sprite* getTileAt(const Vec2& tileCoordinate);
    void setTileGID(uint32_t gid, const Vec2& tileCoordinate);
    void setTileGID(uint32_t gid, const Vec2& tileCoordinate, uint32_t flags);
    void removeTileAt(const Vec2& tileCoordinate);
    void setupTileSprite(Sprite* sprite, const Vec2& pos, uint32_t gid);

    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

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
    TMXTilesetInfo* getTileSet() const { return _tileSet.get(); }
    // Retains the new tileset, releases the old one.
    void setTileSet(TMXTilesetInfo* info);
    int getLayerOrientation() const { return _layerOrientation; }
    void setLayerOrientation(int orientation) { _layerOrientation = orientation; }
    Texture2D* getTexture() const { return _texture.get(); }

    // The geometry as last built, for inspection.
    const std::vector<PosColorTexQuad>& getTotalQuads() const { return _totalQuads; }
    const std::vector<int>& getTileToQuadIndex() const { return _tileToQuadIndex; }
    const std::map<int, int>& getVertexZOffsets() const { return _vertexZOffsets; }
    const std::map<int, Primitive*>& getPrimitives() const { return _primitives; }
    const std::vector<PrimitiveCommand>& getRenderCommands() const { return _renderCommands; }
    IndexBuffer* getIndexBuffer() const { return _indexBuffer.get(); }
    VertexBuffer* getVertexBuffer() const { return _vertexBuffer.get(); }

protected:
    template <class>
    friend struct binder::Construct;
    TMXLayer();

    Mat4 tileToNodeTransform();
    Vec2 calculateLayerOffset(const Vec2& offset);
    int getVertexZForPos(const Vec2& pos) const;
    void parseInternalProperties();
    void setFlaggedTileGIDByIndex(int index, uint32_t gid);
    // The tile index of in-range coordinates; -1 with a log line
    // otherwise.
    int checkedTileIndex(const Vec2& pos, const char* caller) const;

    void updateTotalQuads();
    void updateVertexBuffer();
    void updateTiles(const Rect& culledRect);
    void updateIndexBuffer();
    void updatePrimitives();
    void releasePrimitives();

    std::string _layerName;
    Size _layerSize;
    Size _mapTileSize;
    uint32_t* _tiles = nullptr;
    // The tile array's own width and height: the layer info's when the layer
    // took it. setLayerSize leaves them alone.
    int _tilesWidth = 0;
    int _tilesHeight = 0;
    Retained<TMXTilesetInfo> _tileSet;
    int _layerOrientation = 0;
    ValueMap _properties;
    Retained<Texture2D> _texture;
    // Plain: the tile sprites are children; removeChild and
    // removeAllChildrenWithCleanup drop their entries.
    std::map<int, std::pair<Sprite*, uint32_t>> _spriteContainer;
    int _vertexZvalue = 0;
    bool _useAutomaticVertexZ = false;
    Mat4 _tileToNodeTransform;
    bool _quadsDirty = true;
    std::vector<int> _tileToQuadIndex;
    std::vector<PosColorTexQuad> _totalQuads;
    std::vector<uint32_t> _indices;
    std::map<int, int> _vertexZOffsets;
    std::unordered_map<int, int> _indicesVertexZNumber;
    std::vector<PrimitiveCommand> _renderCommands;
    bool _dirty = true;
    // The visible rectangle (node space) of the last selection.
    Rect _lastViewRect;
    Retained<VertexBuffer> _vertexBuffer;
    Retained<VertexData> _vertexData;
    Retained<IndexBuffer> _indexBuffer;
    // Plain: retained when made, released by releasePrimitives.
    std::map<int, Primitive*> _primitives;
    // 16-bit copies of the index ranges uploaded to a 16-bit buffer.
    std::vector<uint16_t> _indexScratch;
};

} // namespace experimental
} // namespace veved2d

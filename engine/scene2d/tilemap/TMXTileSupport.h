#pragma once

// What the sprite-batch and the fast tile-map classes share: the tile
// sprite set-up from a GID's flags, the choice of a layer's tileset, the
// building of a map's layers, tile index checks and descriptions.

#include "engine/base/Log.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Vec2.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/tilemap/TMXTiledMapBase.h"
#include "engine/scene2d/tilemap/TMXXMLParser.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace veved2d {
namespace tmx_detail {

// Places the sprite on its tile and turns the GID's flags into rotation
// and flips.
inline void setupTileSprite(Sprite* sprite, const Vec2& position, float vertexZ, uint8_t opacity, uint32_t gid)
{
    sprite->setPosition(position);
    sprite->setPositionZ(vertexZ);
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setOpacity(opacity);
    sprite->setFlippedX(false);
    sprite->setFlippedY(false);
    sprite->setRotation(0.0f);

    if (gid & kTMXTileDiagonalFlag) {
        sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        const Size& size = sprite->getContentSize();
        sprite->setPosition(position.x + size.height / 2, position.y + size.width / 2);
        const uint32_t flips = gid & (kTMXTileHorizontalFlag | kTMXTileVerticalFlag);
        if (flips == kTMXTileHorizontalFlag) {
            sprite->setRotation(90.0f);
        } else if (flips == kTMXTileVerticalFlag) {
            sprite->setRotation(270.0f);
        } else if (flips == (kTMXTileHorizontalFlag | kTMXTileVerticalFlag)) {
            sprite->setRotation(90.0f);
            sprite->setFlippedX(true);
        } else {
            sprite->setRotation(270.0f);
            sprite->setFlippedX(true);
        }
    } else {
        if (gid & kTMXTileHorizontalFlag)
            sprite->setFlippedX(true);
        if (gid & kTMXTileVerticalFlag)
            sprite->setFlippedY(true);
    }
}

// Takes the layer info's tiles over: the info forgets them, so a second
// layer made from the same info gets none (and nothing is freed twice).
inline uint32_t* takeTiles(TMXLayerInfo* layerInfo)
{
    uint32_t* tiles = layerInfo->_tiles;
    layerInfo->_tiles = nullptr;
    layerInfo->_ownTiles = false;
    return tiles;
}

// The last tileset whose first GID is at most the layer's first non-empty
// tile; null for a layer of empty tiles.
inline TMXTilesetInfo* tilesetForLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    const Size size = layerInfo->_layerSize;
    auto& tilesets = mapInfo->getTilesets();
    if (!layerInfo->_tiles || size.width <= 0 || size.height <= 0)
        return nullptr;
    const auto width = static_cast<size_t>(size.width);
    const auto height = static_cast<size_t>(size.height);
    for (auto it = tilesets.rbegin(); it != tilesets.rend(); ++it) {
        TMXTilesetInfo* tileset = *it;
        if (!tileset)
            continue;
        for (size_t y = 0; y < height; ++y) {
            for (size_t x = 0; x < width; ++x) {
                const uint32_t gid = layerInfo->_tiles[x + width * y];
                if (gid != 0 && static_cast<int64_t>(gid & static_cast<uint32_t>(kTMXFlippedMask)) >= tileset->_firstGid)
                    return tileset;
            }
        }
    }
    return nullptr;
}

template <class Layer>
int TiledMapBase<Layer>::buildWithMapInfo(TMXMapInfo* mapInfo)
{
    _mapSize = mapInfo->getMapSize();
    _tileSize = mapInfo->getTileSize();
    _mapOrientation = mapInfo->getOrientation();
    _objectGroups = mapInfo->getObjectGroups();
    _properties = mapInfo->getProperties();
    _tileProperties = mapInfo->getTileProperties();

    int index = 0;
    for (TMXLayerInfo* layerInfo : mapInfo->getLayers()) {
        if (!layerInfo->_visible)
            continue;
        Layer* layer = nullptr;
        if (TMXTilesetInfo* tileset = tilesetForLayer(layerInfo, mapInfo)) {
            layer = Layer::create(tileset, layerInfo, mapInfo);
            if (layer)
                layer->setupTiles();
        }
        if (layer) {
            addChild(layer, index, index);
            const Size& layerSize = layer->getContentSize();
            setContentSize(Size(std::max(_contentSize.width, layerSize.width),
                                std::max(_contentSize.height, layerSize.height)));
        }
        ++index;
    }
    return index;
}

template <class Layer>
bool TiledMapBase<Layer>::initWithMapInfo(TMXMapInfo* mapInfo, int* layerCount)
{
    setContentSize(Size::ZERO);
    if (!mapInfo)
        return false;
    const int count = buildWithMapInfo(mapInfo);
    if (layerCount)
        *layerCount = count;
    return true;
}

template <class Layer>
Layer* TiledMapBase<Layer>::getLayer(const std::string& layerName) const
{
    for (Node* child : _children) {
        auto* layer = dynamic_cast<Layer*>(child);
        if (layer && layer->getLayerName() == layerName)
            return layer;
    }
    return nullptr;
}

template <class Layer>
TMXObjectGroup* TiledMapBase<Layer>::getObjectGroup(const std::string& groupName) const
{
    for (TMXObjectGroup* group : _objectGroups) {
        if (group && group->getGroupName() == groupName)
            return group;
    }
    return nullptr;
}

// A side of a layer's tile array from a layer size: the whole tiles, 0
// for none (negative or not a number).
inline int tileSide(float side)
{
    if (!(side >= 1.0f))
        return 0;
    return side < 2147483520.0f ? static_cast<int>(side) : 2147483520;
}

// A layer's tile index of coordinates inside its tile array (width x
// height, fixed when the layer took the array, whatever the layer size says
// now) while it has tiles; -1, with a log line naming the class and the
// operation, otherwise.
inline int tileIndexOrLog(const uint32_t* tiles, int width, int height, const Vec2& pos, const char* className,
                          const char* caller, const std::string& layerName)
{
    if (!tiles) {
        log("%s::%s: the layer \"%s\" has no tile data (released or never read)", className, caller,
            layerName.c_str());
        return -1;
    }
    if (!(pos.x >= 0 && pos.y >= 0 && pos.x < static_cast<float>(width) && pos.y < static_cast<float>(height))) {
        log("%s::%s: tile (%g, %g) is outside the %d x %d layer \"%s\"", className, caller, pos.x, pos.y, width,
            height, layerName.c_str());
        return -1;
    }
    return static_cast<int>(pos.x) + static_cast<int>(pos.y) * width;
}

// The tileset rectangle of the GID divided by the scale factor.
inline Rect tileRect(TMXTilesetInfo* tileset, uint32_t gid, float scale)
{
    const Rect rect = tileset->getRectForGID(gid);
    return Rect(rect.origin.x / scale, rect.origin.y / scale, rect.size.width / scale, rect.size.height / scale);
}

// The layer description "<%s | tag = %d, size = %d,%d>".
inline std::string layerDescription(const char* className, int tag, const Size& mapTileSize)
{
    char text[96];
    std::snprintf(text, sizeof(text), "<%s | tag = %d, size = %d,%d>", className, tag,
                  static_cast<int>(mapTileSize.width), static_cast<int>(mapTileSize.height));
    return text;
}

// The map description "<%s | Tag = %d, Layers = %d" (no closing bracket).
inline std::string mapDescription(const char* className, int tag, ssize_t children)
{
    char text[96];
    std::snprintf(text, sizeof(text), "<%s | Tag = %d, Layers = %d", className, tag, static_cast<int>(children));
    return text;
}

} // namespace tmx_detail
} // namespace veved2d

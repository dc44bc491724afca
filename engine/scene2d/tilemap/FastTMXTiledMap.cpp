/*
 * Builds a tile map node whose layers are experimental::TMXLayer, from a map file or from XML
 * text; either way the parser makes a TMXMapInfo and the base class's initWithMapInfo builds the
 * node from it.
 */
#include "engine/scene2d/tilemap/FastTMXTiledMap.h"

#include "engine/scene2d/tilemap/FastTMXLayer.h"
#include "engine/scene2d/tilemap/TMXTileSupport.h"
#include "engine/scene2d/tilemap/TMXXMLParser.h"

namespace veved2d {

// The class header only forward-declares TMXLayer, so the base template is instantiated here,
// where the layer's full definition is included.
template class tmx_detail::TiledMapBase<experimental::TMXLayer>;

namespace experimental {

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile)
{
    auto* map = new TMXTiledMap();
    if (map->initWithTMXFile(tmxFile)) {
        map->autorelease();
        return map;
    }
    // A map that failed to initialise was never autoreleased, so it is deleted directly.
    delete map;
    return nullptr;
}

TMXTiledMap* TMXTiledMap::createWithXML(const std::string& tmxString, const std::string& resourcePath)
{
    auto* map = new TMXTiledMap();
    if (map->initWithXML(tmxString, resourcePath)) {
        map->autorelease();
        return map;
    }
    delete map;
    return nullptr;
}

TMXTiledMap::TMXTiledMap() = default;
TMXTiledMap::~TMXTiledMap() = default;

std::string TMXTiledMap::getDescription() const
{
    return tmx_detail::mapDescription("FastTMXTiledMap", _tag, _children.size());
}

bool TMXTiledMap::initWithTMXFile(const std::string& tmxFile)
{
    return initWithMapInfo(TMXMapInfo::create(tmxFile), nullptr);
}

bool TMXTiledMap::initWithXML(const std::string& tmxString, const std::string& resourcePath)
{
    return initWithMapInfo(TMXMapInfo::createWithXML(tmxString, resourcePath), nullptr);
}

} // namespace experimental
} // namespace veved2d

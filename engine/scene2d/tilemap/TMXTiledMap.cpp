/*
 * Builds a map node from a TMX file or from TMX text. Both factories follow the same path: the
 * source is parsed into a TMXMapInfo, and the base class's initWithMapInfo builds the layers from
 * it and is given _tmxLayerNum for the layer count. A node whose init fails is deleted and null is
 * returned.
 */
#include "engine/scene2d/tilemap/TMXTiledMap.h"

#include "engine/scene2d/tilemap/TMXLayer.h"
#include "engine/scene2d/tilemap/TMXTileSupport.h"
#include "engine/scene2d/tilemap/TMXXMLParser.h"

namespace veved2d {

template class tmx_detail::TiledMapBase<TMXLayer>;

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile)
{
    auto* map = new TMXTiledMap();
    if (map->initWithTMXFile(tmxFile)) {
        map->autorelease();
        return map;
    }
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
    return tmx_detail::mapDescription("TMXTiledMap", _tag, _children.size());
}

bool TMXTiledMap::initWithTMXFile(const std::string& tmxFile)
{
    _tmxFile = tmxFile;
    // A failed load gives a null info, which initWithMapInfo answers with false.
    return initWithMapInfo(TMXMapInfo::create(tmxFile), &_tmxLayerNum);
}

bool TMXTiledMap::initWithXML(const std::string& tmxString, const std::string& resourcePath)
{
    _tmxFile = tmxString;
    return initWithMapInfo(TMXMapInfo::createWithXML(tmxString, resourcePath), &_tmxLayerNum);
}

} // namespace veved2d

#pragma once

#include "engine/scene2d/tilemap/TMXTiledMapBase.h"

#include <string>

namespace veved2d {
namespace experimental {

class TMXLayer;

// A TMX map as a node whose layers are fast layers: one child per visible
// tile layer that has tiles, with z order and tag equal to its number among
// the visible layers.
class TMXTiledMap : public tmx_detail::TiledMapBase<TMXLayer> {
public:
    static TMXTiledMap* create(const std::string& tmxFile);
    static TMXTiledMap* createWithXML(const std::string& tmxString, const std::string& resourcePath);

    ~TMXTiledMap() override;

    // "<FastTMXTiledMap | Tag = %d, Layers = %d" with the number of
    // children.
    std::string getDescription() const override;

    bool initWithTMXFile(const std::string& tmxFile);
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);

protected:
    TMXTiledMap();
};

} // namespace experimental
} // namespace veved2d

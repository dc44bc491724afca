#pragma once

#include "engine/scene2d/tilemap/TMXTiledMapBase.h"

#include <string>

namespace veved2d {

namespace binder {
template <class>
struct Construct;
}

class TMXLayer;

// A TMX map as a node: one sprite-batch layer child per visible tile layer
// that has tiles, with z order and tag equal to its number among the
// visible layers.
class TMXTiledMap : public tmx_detail::TiledMapBase<TMXLayer> {
public:
    // Null when the file yields no map.
    static TMXTiledMap* create(const std::string& tmxFile);
    // Relative paths of the text resolve against the resource directory.
    static TMXTiledMap* createWithXML(const std::string& tmxString, const std::string& resourcePath);

    ~TMXTiledMap() override;

    // "<TMXTiledMap | Tag = %d, Layers = %d" with the number of children.
    std::string getDescription() const override;

    bool initWithTMXFile(const std::string& tmxFile);
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);

    // The TMX file name, or the text of a map made from text.
    const std::string& getResourceFile() const { return _tmxFile; }
    // Visible layers, those without tiles included.
    int getLayerNum() const { return _tmxLayerNum; }

protected:
    template <class>
    friend struct binder::Construct;
    TMXTiledMap();

    std::string _tmxFile;
    int _tmxLayerNum = 0;
};

} // namespace veved2d

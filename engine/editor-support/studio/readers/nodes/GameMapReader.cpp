/*
 * Writes a tile map node's table from XML and builds the node back from it. Creation parses the
 * map file once to inspect its layers, and loads it as a real TMXTiledMap if they pass. Without a
 * readable map the result is a plain node, and a map that fails the check becomes a node with an
 * error label. The common properties go through NodeReader in each of these cases.
 */
#include "engine/editor-support/studio/readers/nodes/GameMapReader.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/editor-support/studio/readers/nodes/NodeReader.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/text/Label.h"
#include "engine/scene2d/tilemap/TMXTiledMap.h"
#include "engine/scene2d/tilemap/TMXXMLParser.h"

#include <tinyxml2.h>

namespace vevedstudio {

using namespace csb;

namespace {

const veved2d::ObjectFactory::TInfo gameMapReaderFactoryRecord("GameMapReader", &GameMapReader::createInstance);

// Keeps the low 29 bits of a tile id and clears the three flag bits above: 0x80000005 becomes 5.
constexpr uint32_t kGidMask = 0x1FFFFFFF;

// The map parser reads what it can of a damaged file; a file that is not
// well-formed XML counts as no map.
veved2d::TMXMapInfo* parseMap(const std::string& path)
{
    const std::string text = veved2d::FileUtils::getInstance()->getStringFromFile(path);
    tinyxml2::XMLDocument doc;
    // This document serves as a well-formedness test and is then dropped; TMXMapInfo reads the
    // file again from its path.
    if (text.empty() || doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
        return nullptr;
    return veved2d::TMXMapInfo::create(path);
}

// A layer holds a usable tile when some id is not 0 and, flags cleared, not
// below the first id of a tileset (looked at from the last one).
bool layerHasUsableTile(const veved2d::TMXLayerInfo* layer, const veved2d::Vector<veved2d::TMXTilesetInfo*>& tilesets)
{
    if (!layer->_tiles || tilesets.empty())
        return false;
    // The map parser keeps width x height within the int range.
    const long width = layer->_layerSize.width > 0 ? static_cast<long>(layer->_layerSize.width) : 0;
    // A width or height that is not positive becomes 0, so the loops below do not run and the
    // layer counts as having no usable tile.
    const long height = layer->_layerSize.height > 0 ? static_cast<long>(layer->_layerSize.height) : 0;
    for (long i = static_cast<long>(tilesets.size()) - 1; i >= 0; --i) {
        const veved2d::TMXTilesetInfo* tileset = tilesets.at(static_cast<size_t>(i));
        if (!tileset)
            continue;
        for (long y = 0; y < height; ++y) {
            for (long x = 0; x < width; ++x) {
                const uint32_t gid = layer->_tiles[x + y * width];
                // Tiles are stored row by row, so x 3, y 2 in a layer 10 wide is entry 23. With
                // tilesets starting at 1 and 101, tile 5 fails against 101 and then passes against
                // 1, so one match with either is enough.
                if (gid != 0 && static_cast<long long>(gid & kGidMask) >= tileset->_firstGid)
                    return true;
            }
        }
    }
    return false;
}

} // namespace

VEVED_READER_INSTANCE(GameMapReader)

flatbuffers::Offset<flatbuffers::Table> GameMapReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder)
{
    auto nodeProps = NodeReader::getInstance()->createPropsFromXML(objectData, builder);
    const readers::XmlResource res = readers::xmlResource(objectData, "FileData");
    auto plist = builder->CreateString(res.plist);
    auto path = builder->CreateString(res.path);
    // The resource type is fixed at 0, the one type createNodeFromTable accepts; the XML's Type
    // attribute is not consulted.
    auto fileData = CreateResourceData(*builder, path, plist, 0);
    auto props = CreateCsbGameMapProps(*builder, flatbuffers::Offset<CsbNodeProps>(nodeProps.o), fileData);
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

void GameMapReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* mapOptions)
{
    const auto* t = readers::tableAs<CsbGameMapProps>(mapOptions);
    NodeReader::getInstance()->setPropsFromTable(node, reinterpret_cast<const flatbuffers::Table*>(t->nodeProps()));
}

veved2d::Node* GameMapReader::createNodeFromTable(const flatbuffers::Table* mapOptions)
{
    const auto* t = readers::tableAs<CsbGameMapProps>(mapOptions);
    const ResourceData* res = t->fileData();
    const std::string path = res ? readers::text(res->path()) : std::string();
    veved2d::TMXMapInfo* info = nullptr;
    if (res && res->resourceType() == 0 && !path.empty() && veved2d::FileUtils::getInstance()->isFileExist(path))
        info = parseMap(path);
    if (!info) {
        // Missing, of another type, or not a map: the common properties only.
        veved2d::Node* node = veved2d::Node::create();
        setPropsFromTable(node, mapOptions);
        return node;
    }

    // A map without layers fails too, and the label then shows an empty layer name.
    bool valid = !info->getLayers().empty();
    std::string badLayer;
    for (const veved2d::TMXLayerInfo* layer : info->getLayers()) {
        // Hidden layers are not checked, so an empty one does not reject the map. The first
        // visible layer without a usable tile ends the search and gives the label its name.
        if (!layer || !layer->_visible)
            continue;
        if (!layerHasUsableTile(layer, info->getTilesets())) {
            valid = false;
            badLayer = layer->_name;
            break;
        }
    }

    if (valid) {
        veved2d::TMXTiledMap* map = veved2d::TMXTiledMap::create(path);
        if (!map)
            return nullptr;
        // NodeReader sets the content size from the table, so the map's own size is saved and put
        // back. Without this, a 640 by 640 map whose table has no size would end up 0 by 0.
        const veved2d::Size fileSize = map->getContentSize();
        setPropsFromTable(map, mapOptions);
        map->setContentSize(fileSize);
        return map;
    }

    veved2d::Node* node = veved2d::Node::create();
    setPropsFromTable(node, mapOptions);
    veved2d::Label* label = veved2d::Label::create();
    label->setString("Some error of gid are in TMX Layer '" + badLayer + "'");
    // Undoes the scale just applied from the table, so a node saved at scale 3 shows its error
    // label at normal size.
    node->setScale(1.0f);
    node->addChild(label);
    return node;
}

} // namespace vevedstudio

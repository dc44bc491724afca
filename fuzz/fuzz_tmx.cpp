// TMX maps: the bytes are map text read by TMXMapInfo::createWithXML with
// the scratch directory as the resource directory, where "set.tsx" (a
// tileset) and "self.tsx" (a tileset naming itself) wait for external
// references. Inputs with layers of more than 2^22 tiles are skipped. Selector bit 0 set: the text up to the first "\n--tsx--\n" is
// the map and the rest becomes "fuzz.tsx". Every GID of every layer is read,
// and source rectangles are taken for a few of them.

#include "FuzzSupport.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/xml/SAXParser.h"
#include "engine/scene2d/tilemap/TMXXMLParser.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using namespace veved2d;

namespace {

// Layers may be as large as an int counts (8 GiB of GIDs): legitimate, but
// beyond the fuzzer's memory limit, so such inputs are left out. The same
// parser finds the largest layer first.
constexpr double kMostTiles = 1 << 22;

class LayerSizes : public SAXDelegator {
public:
    void startElement(void*, const char* name, const char** atts) override
    {
        if (std::strcmp(name, "layer") != 0 || !atts)
            return;
        ValueMap attributes;
        for (int i = 0; atts[i] && atts[i + 1]; i += 2)
            attributes.emplace(atts[i], Value(atts[i + 1]));
        const double tiles = static_cast<double>(attributes["width"].asFloat()) * attributes["height"].asFloat();
        // Products past an int are dropped by the reader: kept.
        if (tiles > most && tiles <= 2147483647.0)
            most = tiles;
    }
    void endElement(void*, const char*) override {}
    void textHandler(void*, const char*, int) override {}
    double most = 0;
};

bool layersFit(const std::string& text)
{
    if (text.empty())
        return true;
    LayerSizes sizes;
    SAXParser parser;
    parser.init("UTF-8");
    parser.setDelegator(&sizes);
    parser.parse(text.data(), text.size());
    return sizes.most <= kMostTiles;
}

void writeText(const std::string& name, const std::string& text)
{
    fuzzsupport::writeScratch(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void checkMap(TMXMapInfo* info)
{
    unsigned sum = 0;
    for (TMXLayerInfo* layer : info->getLayers()) {
        const double w = layer->_layerSize.width;
        const double h = layer->_layerSize.height;
        FUZZ_CHECK(w >= 0 && h >= 0 && w * h <= 2147483647.0);
        if (!layer->_tiles)
            continue;
        // Every tile the layers index, int(width) * int(height).
        const size_t count = static_cast<size_t>(static_cast<long long>(w) * static_cast<long long>(h));
        sum += fuzzsupport::touch(layer->_tiles, count * sizeof(uint32_t));
        for (TMXTilesetInfo* tileset : info->getTilesets()) {
            tileset->_imageSize = Size(256, 256);
            for (size_t i = 0; i < count && i < 8; ++i) {
                const Rect rect = tileset->getRectForGID(layer->_tiles[i]);
                sum += static_cast<unsigned>(rect.size.width != rect.size.width);
            }
        }
    }
    for (TMXObjectGroup* group : info->getObjectGroups()) {
        for (const Value& object : group->getObjects())
            sum += static_cast<unsigned>(object.asValueMap().size());
        group->getObject("a");
    }
    (void)sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool prepared = false;
    if (!prepared) {
        prepared = true;
        writeText("set.tsx", "<tileset name=\"s\" tilewidth=\"8\" tileheight=\"8\" spacing=\"1\" margin=\"2\">"
                             "<tileoffset x=\"1\" y=\"2\"/><image source=\"set.png\"/>"
                             "<tile id=\"1\"><properties><property name=\"k\" value=\"v\"/></properties></tile>"
                             "</tileset>");
        writeText("self.tsx", "<tileset name=\"self\" tilewidth=\"8\" tileheight=\"8\">"
                              "<tileset firstgid=\"1\" source=\"self.tsx\"/></tileset>");
    }
    uint8_t mode = 0;
    if (!fuzzsupport::takeSelector(data, size, mode))
        return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string tsx;
    if (mode & 1) {
        const std::string marker = "\n--tsx--\n";
        const size_t at = text.find(marker);
        if (at != std::string::npos) {
            tsx = text.substr(at + marker.size());
            text.resize(at);
        }
    }
    if (!layersFit(text) || !layersFit(tsx))
        return 0;
    if (mode & 1)
        writeText("fuzz.tsx", tsx);
    Director::getInstance();
    AutoreleasePool pool;
    TMXMapInfo* info = TMXMapInfo::createWithXML(text, fuzzsupport::scratch().path());
    if (info)
        checkMap(info);
    return 0;
}

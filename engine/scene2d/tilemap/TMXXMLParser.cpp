/*
 * Reads a TMX map, from a file or from text, into a TMXMapInfo through SAX callbacks. startElement
 * gathers the attributes and fills the newest layer, tileset or object group, while _parentElement
 * records which of them a following property belongs to. Tile data takes one of two routes: tile
 * elements are written straight into the layer, but base64 and CSV text is collected by
 * textHandler and decoded in endData. The map element has to come first, because object groups and
 * objects are placed with its sizes. An external tileset is read by a nested parse into the same
 * object, so both parses share this state.
 */
#include "engine/scene2d/tilemap/TMXXMLParser.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/codecs/Base64.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/codecs/ZipUtils.h"
#include "engine/platform/files/FileUtils.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <utility>

namespace veved2d {

namespace {


// A GID is a little-endian 32-bit word.
constexpr long long kTMXBytesPerGID = 4;

// The tile count width x height of a layer, or -1 when the size is negative
// or the product does not fit an int.
long long tmxLayerTileCount(const Size& size)
{
    // Written as negated comparisons so that a NaN size is refused as well: a comparison with NaN
    // is false.
    if (!(size.width >= 0.0f) || !(size.height >= 0.0f))
        return -1;
    // Whole tiles, as the layers index them: int(width) * int(height).
    const std::optional<int> w = checked::refuse<int>(size.width);
    const std::optional<int> h = checked::refuse<int>(size.height);
    // A 20 x 15 layer gives 300; 50000 x 50000 is past int's range and ends as -1.
    const std::optional<int> product = w && h ? checked::mul<int>(*w, *h) : std::nullopt;
    return product ? *product : -1;
}

// A point's coordinate: the integer its text begins with (0 for none or one
// past int's range) plus the offset, held to int's range.
int pointCoordinate(const std::string& text, float offset)
{
    // The sum is made in double, which holds an int exactly, so the offset cannot overflow before
    // the clamp.
    const double v = static_cast<double>(checked::parse<int>(text.c_str()).value_or(0)) + offset;
    return checked::clamp<int>(v, INT_MIN, INT_MAX).value_or(0);
}

// A missing attribute gives a shared null Value instead of a null pointer, so callers can convert
// the result directly, or test isNull where missing and empty differ. The reference is into the
// map, which must outlive it.
const Value& tmxAttribute(const ValueMap& attributes, const char* name)
{
    static const Value none;
    auto it = attributes.find(name);
    return it != attributes.end() ? it->second : none;
}

// The result is positive in each case, so startObject can divide by it without a check.
float tmxContentScaleFactor()
{
    Director* director = Director::getInstance();
    const float scale = director ? director->getContentScaleFactor() : 1.0f;
    return scale > 0.0f ? scale : 1.0f;
}

// Keeps the trailing slash so that a file name can be appended: "maps/a.tmx" gives "maps/", and
// "a.tmx" gives an empty string.
std::string tmxDirectoryOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

// ---------------------------------------------------------------------------

TMXLayerInfo::TMXLayerInfo() = default;

// The array is released with free because it comes from calloc, realloc or a decoder's buffer, not
// from new. An array that another owner has taken over is left alone.
TMXLayerInfo::~TMXLayerInfo()
{
    if (_ownTiles && _tiles) {
        std::free(_tiles);
        _tiles = nullptr;
    }
}

TMXTilesetInfo::TMXTilesetInfo() = default;

TMXTilesetInfo::~TMXTilesetInfo() = default;

// Numbers the tiles row by row from _firstGid. With 32 x 32 tiles, spacing 2, margin 1, an image
// 135 wide and first GID 1, there are (135 - 1 + 2) / 34 = 4 columns; GID 6 is index 5, so column
// 1 of row 1, at x = y = 35. The GID must not lie below _firstGid, since the subtraction is
// unsigned.
Rect TMXTilesetInfo::getRectForGID(uint32_t gid) const
{
    const float stepX = _tileSize.width + static_cast<float>(_spacing);
    const float stepY = _tileSize.height + static_cast<float>(_spacing);
    gid &= kTMXFlippedMask;
    const uint32_t g = gid - static_cast<uint32_t>(_firstGid);
    int columns = 0;
    if (stepX != 0.0f) {
        // The spacing is added once because the last column has no gap after it.
        const float across = (_imageSize.width - static_cast<float>(_margin) + static_cast<float>(_spacing)) / stepX;
        columns = checked::clamp<int>(across, INT_MIN, INT_MAX).value_or(0);
    }
    // Keeps the remainder and the division below from dividing by zero.
    if (columns <= 0)
        columns = 1;
    const uint32_t cols = static_cast<uint32_t>(columns);
    const float x = static_cast<float>(g % cols) * stepX + static_cast<float>(_margin);
    const float y = static_cast<float>(g / cols) * stepY + static_cast<float>(_margin);
    return Rect(x, y, _tileSize.width, _tileSize.height);
}

// ---------------------------------------------------------------------------

TMXMapInfo* TMXMapInfo::create(const std::string& tmxFile)
{
    auto* info = new TMXMapInfo();
    if (info->initWithTMXFile(tmxFile)) {
        info->autorelease();
        return info;
    }
    info->release();
    return nullptr;
}

TMXMapInfo* TMXMapInfo::createWithXML(const std::string& tmxString, const std::string& resourcePath)
{
    auto* info = new TMXMapInfo();
    if (info->initWithXML(tmxString, resourcePath)) {
        info->autorelease();
        return info;
    }
    info->release();
    return nullptr;
}

TMXMapInfo::TMXMapInfo() = default;

TMXMapInfo::~TMXMapInfo() = default;

// Sets the parse state for a new read. An empty argument leaves its member as it was, and the
// layers, tilesets and properties already held are not cleared, so a second init on the same
// object would add to them.
void TMXMapInfo::internalInit(const std::string& tmxFileName, const std::string& resourcePath)
{
    if (!tmxFileName.empty()) {
        FileUtils* fs = FileUtils::getInstance();
        _TMXFileName = fs ? fs->fullPathForFilename(tmxFileName) : tmxFileName;
    }
    if (!resourcePath.empty())
        _resources = resourcePath;
    _objectGroups.reserve(4);
    _currentString.clear();
    _storingCharacters = false;
    _layerAttribs = TMXLayerAttribNone;
    _parentElement = TMXPropertyNone;
    _currentFirstGID = -1;
}

bool TMXMapInfo::initWithTMXFile(const std::string& tmxFile)
{
    internalInit(tmxFile, std::string());
    FileUtils* fs = FileUtils::getInstance();
    if (fs && (_TMXFileName.empty() || !fs->isFileExist(_TMXFileName))) {
        log("TMXMapInfo: can not load the map \"%s\": %s", tmxFile.c_str(),
            fs->isAbsolutePath(tmxFile) ? "no such file" : "not in the search paths");
        return false;
    }
    if (!parseXMLFile(_TMXFileName)) {
        log("TMXMapInfo: can not load the map \"%s\": the file could not be read", tmxFile.c_str());
        return false;
    }
    return true;
}

// No file name is recorded here, so relative paths fall back to the resource directory in
// mapDirectory and startExternalTileset.
bool TMXMapInfo::initWithXML(const std::string& tmxString, const std::string& resourcePath)
{
    internalInit(std::string(), resourcePath);
    return parseXMLString(tmxString);
}

// The parser is a local object, which lets startExternalTileset call this while an outer parse is
// still running. Both parsers report to this same TMXMapInfo.
bool TMXMapInfo::parseXMLFile(const std::string& xmlFilename)
{
    SAXParser parser;
    if (!parser.init("UTF-8"))
        return false;
    parser.setDelegator(this);
    FileUtils* fs = FileUtils::getInstance();
    if (!fs)
        return false;
    const std::string path = fs->fullPathForFilename(xmlFilename);
    if (path.empty())
        return false;
    return parser.parse(path);
}

bool TMXMapInfo::parseXMLString(const std::string& xmlString)
{
    if (xmlString.empty())
        return false;
    SAXParser parser;
    if (!parser.init("UTF-8"))
        return false;
    parser.setDelegator(this);
    return parser.parse(xmlString.data(), xmlString.size());
}

// A map file "maps/a.tmx" gives "maps/". A name without a slash, or a map made from text with
// resource directory "res", gives "res/".
std::string TMXMapInfo::mapDirectory() const
{
    if (_TMXFileName.find('/') != std::string::npos)
        return tmxDirectoryOf(_TMXFileName);
    if (!_resources.empty())
        return _resources + "/";
    return std::string();
}

// ---------------------------------------------------------------------------

void TMXMapInfo::startElement(void* /*ctx*/, const char* name, const char** atts)
{
    ValueMap attributes;
    if (atts) {
        // The array alternates names and values and ends with a null. emplace keeps the first
        // value of a repeated name.
        for (int i = 0; atts[i] && atts[i + 1]; i += 2)
            attributes.emplace(atts[i], Value(atts[i + 1]));
    }
    const std::string element = name ? name : "";

    if (element == "map") {
        startMap(attributes);
    } else if (element == "tileset") {
        if (!tmxAttribute(attributes, "source").asString().empty())
            startExternalTileset(attributes);
        else
            startTileset(attributes);
    } else if (element == "tile") {
        // A tile element means two things: one cell of the layer being read, or the description of
        // one tile in the newest tileset.
        if (_parentElement == TMXPropertyLayer) {
            if (_skippingLayer)
                return;
            TMXLayerInfo* layer = _layers.back();
            // The array exists at this point only if startData allocated it, which it does for
            // data without an encoding.
            if (!layer || !layer->_tiles)
                return;
            const long long count = tmxLayerTileCount(layer->_layerSize);
            // Surplus tile elements are ignored, so the write stays inside the array; cells with
            // no element keep the zero they were allocated with.
            if (_xmlTileIndex < count) {
                // Read as unsigned because the flip flags occupy the top bits of the GID.
                layer->_tiles[_xmlTileIndex] = tmxAttribute(attributes, "gid").asUnsignedInt();
                ++_xmlTileIndex;
            }
        } else {
            TMXTilesetInfo* tileset = _tilesets.back();
            if (!tileset)
                return;
            // A GID past int's range names no tile: the tile and its properties are skipped.
            const std::optional<int> gid =
                checked::add<int>(tileset->_firstGid, tmxAttribute(attributes, "id").asInt(), "TMX tile firstgid + id");
            if (!gid) {
                // With no parent set, startProperty drops the properties that follow instead of
                // giving them to the previous tile.
                _parentElement = TMXPropertyNone;
                return;
            }
            // The id counts from 0 within its tileset: first GID 101 and id 5 give GID 106, the
            // key of the tile's properties.
            _parentGID = *gid;
            _tileProperties[_parentGID] = Value(ValueMap());
            _parentElement = TMXPropertyTile;
        }
    } else if (element == "layer") {
        startLayer(attributes);
    } else if (element == "objectgroup") {
        auto* group = new TMXObjectGroup();
        group->setGroupName(tmxAttribute(attributes, "name").asString());
        // The group's offset is given in tiles: x = 2 with tiles 32 wide becomes 64. This relies
        // on _tileSize, set when the map element was read.
        group->setPositionOffset(Vec2(tmxAttribute(attributes, "x").asFloat() * _tileSize.width,
                                      tmxAttribute(attributes, "y").asFloat() * _tileSize.height));
        _objectGroups.pushBack(group);
        // The vector holds its own reference, so the one from new is given up here; layers and
        // tilesets are handed over the same way.
        group->release();
        _parentElement = TMXPropertyObjectGroup;
    } else if (element == "tileoffset") {
        if (TMXTilesetInfo* tileset = _tilesets.back())
            tileset->_tileOffset = Vec2(checked::toFloat(tmxAttribute(attributes, "x").asDouble()),
                                        checked::toFloat(tmxAttribute(attributes, "y").asDouble()));
    } else if (element == "image") {
        TMXTilesetInfo* tileset = _tilesets.back();
        if (!tileset)
            return;
        const std::string source = tmxAttribute(attributes, "source").asString();
        tileset->_originSourceImage = source;
        // An image path is relative to the file that names it. Inside an external tileset that is
        // the tileset's own directory, otherwise the map's.
        if (!_externalTilesetFullPath.empty())
            tileset->_sourceImage = tmxDirectoryOf(_externalTilesetFullPath) + source;
        else
            tileset->_sourceImage = mapDirectory() + source;
    } else if (element == "data") {
        startData(attributes);
    } else if (element == "object") {
        startObject(attributes);
    } else if (element == "property") {
        startProperty(attributes);
    } else if (element == "polygon") {
        startPoints(attributes, "points");
    } else if (element == "polyline") {
        startPoints(attributes, "polylinePoints");
    }
}

// An unknown or missing orientation, stagger axis or stagger index leaves the member unchanged,
// which on a new object means orthogonal, Y and even.
void TMXMapInfo::startMap(const ValueMap& attributes)
{
    const std::string orientation = tmxAttribute(attributes, "orientation").asString();
    if (orientation == "orthogonal")
        _orientation = TMXOrientationOrtho;
    else if (orientation == "isometric")
        _orientation = TMXOrientationIso;
    else if (orientation == "hexagonal")
        _orientation = TMXOrientationHex;
    else if (orientation == "staggered")
        _orientation = TMXOrientationStaggered;

    const std::string axis = tmxAttribute(attributes, "staggeraxis").asString();
    if (axis == "x")
        _staggerAxis = TMXStaggerAxis_X;
    else if (axis == "y")
        _staggerAxis = TMXStaggerAxis_Y;

    const std::string index = tmxAttribute(attributes, "staggerindex").asString();
    if (index == "odd")
        _staggerIndex = TMXStaggerIndex_Odd;
    else if (index == "even")
        _staggerIndex = TMXStaggerIndex_Even;

    _hexSideLength =
        checked::clamp<int>(tmxAttribute(attributes, "hexsidelength").asFloat(), INT_MIN, INT_MAX).value_or(0);
    _mapSize = Size(tmxAttribute(attributes, "width").asFloat(), tmxAttribute(attributes, "height").asFloat());
    _tileSize = Size(tmxAttribute(attributes, "tilewidth").asFloat(), tmxAttribute(attributes, "tileheight").asFloat());
    _parentElement = TMXPropertyMap;
}

void TMXMapInfo::startTileset(const ValueMap& attributes)
{
    auto* tileset = new TMXTilesetInfo();
    tileset->_name = tmxAttribute(attributes, "name").asString();
    // A tileset in the map carries its own firstgid. One read from an external file takes the
    // value that startExternalTileset saved from the referring element, because the numbering
    // belongs to the map and not to the tileset file.
    if (_recordFirstGID) {
        const int firstGid = tmxAttribute(attributes, "firstgid").asInt();
        tileset->_firstGid = firstGid < 0 ? 0 : firstGid;
    } else {
        tileset->_firstGid = _currentFirstGID;
        _currentFirstGID = 0;
    }
    tileset->_spacing = tmxAttribute(attributes, "spacing").asInt();
    tileset->_margin = tmxAttribute(attributes, "margin").asInt();
    tileset->_tileSize = Size(tmxAttribute(attributes, "tilewidth").asFloat(), tmxAttribute(attributes, "tileheight").asFloat());
    _tilesets.pushBack(tileset);
    tileset->release();
}

void TMXMapInfo::startExternalTileset(const ValueMap& attributes)
{
    const std::string source = tmxAttribute(attributes, "source").asString();
    // One level of nesting is the limit, so a tileset file that refers to itself cannot recurse
    // without end.
    if (_externalTilesetDepth > 0) {
        log("TMXMapInfo: tileset reference \"%s\" inside an external tileset ignored", source.c_str());
        return;
    }
    _externalTilesetFilename = source;

    std::string path;
    if (_TMXFileName.find('/') != std::string::npos)
        path = tmxDirectoryOf(_TMXFileName) + source;
    else
        path = _resources.empty() ? source : _resources + "/" + source;
    FileUtils* fs = FileUtils::getInstance();
    const std::string fullPath = fs ? fs->fullPathForFilename(path) : path;

    const int firstGid = tmxAttribute(attributes, "firstgid").asInt();
    // These three members must be set before the nested parse: startTileset takes the first GID
    // from them, and the image element takes its directory.
    _currentFirstGID = firstGid < 0 ? 0 : firstGid;
    _recordFirstGID = false;
    _externalTilesetFullPath = fullPath;

    ++_externalTilesetDepth;
    // A tileset that cannot be read is only logged; the rest of the map is still parsed.
    if (!parseXMLFile(fullPath))
        log("TMXMapInfo: external tileset \"%s\" could not be read", source.c_str());
    --_externalTilesetDepth;
    // An image of a later tileset written in the map itself must resolve against the map's
    // directory again.
    _externalTilesetFullPath.clear();
}

void TMXMapInfo::startLayer(const ValueMap& attributes)
{
    // Set before the size check, so that the content of a dropped layer is still recognised as
    // layer content and skipped through _skippingLayer, not added to the layer before it.
    _parentElement = TMXPropertyLayer;
    _skippingLayer = false;
    const Size size(tmxAttribute(attributes, "width").asFloat(), tmxAttribute(attributes, "height").asFloat());
    const std::string name = tmxAttribute(attributes, "name").asString();
    if (tmxLayerTileCount(size) < 0) {
        log("TMXMapInfo: layer \"%s\" of %g x %g tiles dropped", name.c_str(), size.width, size.height);
        _skippingLayer = true;
        return;
    }
    auto* layer = new TMXLayerInfo();
    layer->_name = name;
    layer->_layerSize = size;
    const Value& visible = tmxAttribute(attributes, "visible");
    // A layer is visible unless the attribute says otherwise.
    layer->_visible = visible.isNull() ? true : visible.asBool();
    const Value& opacity = tmxAttribute(attributes, "opacity");
    // 255 x the opacity truncated (held to int's range), its low 8 bits
    const double scaled = 255.0 * static_cast<double>(opacity.asFloat());
    // An opacity of 0.5 gives 127 and 1 gives 255; 2 gives 510, whose low 8 bits are 254.
    layer->_opacity = opacity.isNull()
                          ? 255
                          : checked::lowBits<unsigned char>(checked::clamp<int>(scaled, INT_MIN, INT_MAX).value_or(0));
    layer->_offset = Vec2(tmxAttribute(attributes, "x").asFloat(), tmxAttribute(attributes, "y").asFloat());
    _layers.pushBack(layer);
    layer->release();
}

uint32_t* TMXMapInfo::newTilesForLastLayer(size_t* count)
{
    TMXLayerInfo* layer = _layers.back();
    if (!layer)
        return nullptr;
    const long long n = tmxLayerTileCount(layer->_layerSize);
    // At least one element is requested even for a layer without tiles, because calloc of zero
    // bytes may return null, which here has to mean failure. The zero fill covers tiles that the
    // data does not supply.
    uint32_t* tiles = n >= 0 ? static_cast<uint32_t*>(std::calloc(n > 0 ? static_cast<size_t>(n) : 1, sizeof(uint32_t)))
                             : nullptr;
    if (!tiles) {
        // Logged before popBack, which may release the last reference to the layer and its name.
        // _skippingLayer then keeps the remaining content away from the layer that is now last.
        log("TMXMapInfo: layer \"%s\" dropped: its tiles cannot be allocated", layer->_name.c_str());
        _layers.popBack();
        _skippingLayer = true;
        return nullptr;
    }
    // A second data element in one layer replaces the tiles of the first.
    if (layer->_ownTiles && layer->_tiles)
        std::free(layer->_tiles);
    layer->_tiles = tiles;
    layer->_ownTiles = true;
    *count = static_cast<size_t>(n);
    return tiles;
}

// Takes ownership of bytes on each path: they become the layer's array, are resized into it, or
// are freed. The caller must not touch them afterwards.
void TMXMapInfo::adoptTiles(unsigned char* bytes, size_t length)
{
    TMXLayerInfo* layer = _layers.back();
    const long long n = layer ? tmxLayerTileCount(layer->_layerSize) : -1;
    if (n < 0) {
        std::free(bytes);
        return;
    }
    const size_t count = static_cast<size_t>(n);
    const size_t need = (count > 0 ? count : 1) * sizeof(uint32_t);
    // Only complete GIDs count: 10 bytes hold two, and the 2 bytes left over are dropped.
    const size_t whole = length / 4 < count ? length / 4 : count;
    // A 2 x 2 layer needs 16 bytes. Given 20, the block is cut to 16; given 10, a zeroed block of
    // 16 receives the first 8, and the last two tiles stay 0.
    if (length != need) {
        // Shrunk in place; grown into fresh zero pages (a large layer with
        // little data stays cheap).
        unsigned char* fitted = nullptr;
        if (length > need) {
            fitted = static_cast<unsigned char*>(std::realloc(bytes, need));
        } else {
            fitted = static_cast<unsigned char*>(std::calloc(need, 1));
            if (fitted)
                std::memcpy(fitted, bytes, whole * 4);
        }
        if (!fitted) {
            // A failed realloc leaves the old block allocated, so bytes is still to be freed after
            // either attempt.
            std::free(bytes);
            log("TMXMapInfo: layer \"%s\" dropped: its tiles cannot be allocated", layer->_name.c_str());
            _layers.popBack();
            _skippingLayer = true;
            return;
        }
        // Only the calloc path leaves the old block behind; realloc has already dealt with it.
        if (fitted != bytes && length <= need)
            std::free(bytes);
        bytes = fitted;
    }
    // The bytes are little-endian GIDs: reordered in place where the host
    // differs.
    const uint32_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    // The probe's first byte is 1 on a little-endian host, where the bytes can be used as they
    // are.
    if (first != 1) {
        for (size_t i = 0; i < whole; ++i) {
            unsigned char* p = bytes + i * 4;
            std::swap(p[0], p[3]);
            std::swap(p[1], p[2]);
        }
    }
    if (layer->_ownTiles && layer->_tiles)
        std::free(layer->_tiles);
    layer->_tiles = reinterpret_cast<uint32_t*>(bytes);
    layer->_ownTiles = true;
}

void TMXMapInfo::startData(const ValueMap& attributes)
{
    const std::string encoding = tmxAttribute(attributes, "encoding").asString();
    const std::string compression = tmxAttribute(attributes, "compression").asString();
    _dataAttribs = 0;
    if (encoding.empty()) {
        _dataAttribs = TMXLayerAttribNone;
    } else if (encoding == "base64") {
        _dataAttribs = TMXLayerAttribBase64;
        if (compression == "gzip")
            _dataAttribs |= TMXLayerAttribGzip;
        else if (compression == "zlib")
            _dataAttribs |= TMXLayerAttribZlib;
    } else if (encoding == "csv") {
        _dataAttribs = TMXLayerAttribCSV;
    }
    // _layerAttribs gathers the bits of the whole map for getLayerAttribs, while _dataAttribs
    // describes this element alone and decides how endData reads it. An unknown encoding sets no
    // bit, so no text is collected and no array is made.
    _layerAttribs |= _dataAttribs;
    if (_dataAttribs & (TMXLayerAttribBase64 | TMXLayerAttribCSV)) {
        _storingCharacters = true;
        _currentString.clear();
    }
    if (_parentElement != TMXPropertyLayer || _skippingLayer)
        return;
    // Without an encoding the tiles arrive as child elements, so the array must exist before the
    // first of them. Base64 and CSV data get theirs in endData.
    if (_dataAttribs == TMXLayerAttribNone) {
        size_t count = 0;
        newTilesForLastLayer(&count);
        _xmlTileIndex = 0;
    }
}

void TMXMapInfo::startObject(const ValueMap& attributes)
{
    _parentElement = TMXPropertyObject;
    TMXObjectGroup* group = _objectGroups.back();
    if (!group)
        return;
    ValueMap object;
    // Width and height are copied here as written and replaced below by scaled numbers.
    for (const char* key : {"name", "type", "width", "height", "gid", "id"})
        object[key] = tmxAttribute(attributes, key);

    const float scale = tmxContentScaleFactor();
    const Vec2& offset = group->getPositionOffset();
    const float x = static_cast<float>(tmxAttribute(attributes, "x").asInt()) + offset.x;
    // TMX measures y downwards from the top of the map; the stored y is the object's lower edge
    // measured up from the bottom. On a map 10 tiles of 32 high, an object at y = 64 with height
    // 32 gives 320 - 64 - 32 = 224, or 112 at a content scale of 2.
    const float y = _mapSize.height * _tileSize.height - static_cast<float>(tmxAttribute(attributes, "y").asInt()) -
                    offset.y - static_cast<float>(tmxAttribute(attributes, "height").asInt());
    object["x"] = Value(x / scale);
    object["y"] = Value(y / scale);
    object["width"] = Value(static_cast<float>(tmxAttribute(attributes, "width").asInt()) / scale);
    object["height"] = Value(static_cast<float>(tmxAttribute(attributes, "height").asInt()) / scale);
    object["rotation"] = Value(tmxAttribute(attributes, "rotation").asDouble());
    group->getObjects().push_back(Value(std::move(object)));
}

// Values are stored as strings. For a repeated name, the map, layers and object groups keep the
// first value, while objects and tiles keep the last.
void TMXMapInfo::startProperty(const ValueMap& attributes)
{
    const std::string name = tmxAttribute(attributes, "name").asString();
    const Value value(tmxAttribute(attributes, "value").asString());
    switch (_parentElement) {
    case TMXPropertyMap:
        _properties.emplace(name, value);
        break;
    case TMXPropertyLayer:
        if (!_skippingLayer) {
            if (TMXLayerInfo* layer = _layers.back())
                layer->getProperties().emplace(name, value);
        }
        break;
    case TMXPropertyObjectGroup:
        if (TMXObjectGroup* group = _objectGroups.back())
            group->getProperties().emplace(name, value);
        break;
    case TMXPropertyObject:
        if (TMXObjectGroup* group = _objectGroups.back()) {
            ValueVector& objects = group->getObjects();
            // The newest entry is the object being read, since startObject appends it before its
            // properties arrive.
            if (!objects.empty() && objects.back().getType() == Value::Type::MAP)
                objects.back().asValueMap()[name] = value;
        }
        break;
    case TMXPropertyTile: {
        Value& tile = _tileProperties[_parentGID];
        if (tile.getType() != Value::Type::MAP)
            tile = Value(ValueMap());
        tile.asValueMap()[name] = value;
        break;
    }
    default:
        break;
    }
}

// Adds the points to the newest object under the given key. "0,0 32,16" with a group offset of
// (64, 0) gives (64, 0) and (96, 16). Unlike the object's position, they are neither flipped in y
// nor divided by the content scale.
void TMXMapInfo::startPoints(const ValueMap& attributes, const char* key)
{
    TMXObjectGroup* group = _objectGroups.back();
    if (!group)
        return;
    ValueVector& objects = group->getObjects();
    if (objects.empty() || objects.back().getType() != Value::Type::MAP)
        return;
    const std::string text = tmxAttribute(attributes, "points").asString();
    if (text.empty())
        return;
    const Vec2& offset = group->getPositionOffset();
    ValueVector points;
    points.reserve(10);
    size_t start = 0;
    // The last piece sets start to one past the size, which ends the loop. A doubled or trailing
    // space makes an empty piece, stored as a point with neither x nor y.
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string piece = text.substr(start, end - start);
        ValueMap point;
        const size_t comma = piece.find(',');
        const std::string first = piece.substr(0, comma);
        if (!first.empty())
            point["x"] = Value(pointCoordinate(first, offset.x));
        if (comma != std::string::npos) {
            // Anything after a second comma is ignored, so "1,2,3" is read as x = 1 and y = 2.
            const size_t next = piece.find(',', comma + 1);
            const std::string second = piece.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
            if (!second.empty())
                point["y"] = Value(pointCoordinate(second, offset.y));
        }
        points.push_back(Value(std::move(point)));
        start = end + 1;
    }
    objects.back().asValueMap()[key] = Value(std::move(points));
}

// ---------------------------------------------------------------------------

void TMXMapInfo::endElement(void* /*ctx*/, const char* name)
{
    const std::string element = name ? name : "";
    if (element == "data") {
        endData();
    } else if (element == "map" || element == "objectgroup" || element == "object") {
        // Closing an object clears the parent and does not return to the group, so a group's own
        // properties are taken only before its first object.
        _parentElement = TMXPropertyNone;
    } else if (element == "layer") {
        _parentElement = TMXPropertyNone;
        _skippingLayer = false;
    } else if (element == "tileset") {
        // Ends the use of the saved first GID, also after an external file that could not be read,
        // because the referring element closes as well.
        _recordFirstGID = true;
    }
}

void TMXMapInfo::endData()
{
    const bool inLayer = _parentElement == TMXPropertyLayer && !_skippingLayer && _layers.back();
    if (_dataAttribs & TMXLayerAttribBase64) {
        _storingCharacters = false;
        // Data outside a layer, or in a dropped one, is collected like any other and discarded
        // here.
        if (!inLayer) {
            _currentString.clear();
            return;
        }
        TMXLayerInfo* layer = _layers.back();
        unsigned char* decoded = nullptr;
        const int decodedLength = base64DecodeAlloc(reinterpret_cast<const unsigned char*>(_currentString.data()),
                                                    static_cast<unsigned int>(_currentString.size()), &decoded);
        if (!decoded) {
            log("TMXMapInfo: layer \"%s\": tile data is not base64", layer->_name.c_str());
            return;
        }
        unsigned char* bytes = decoded;
        ssize_t length = decodedLength;
        if (_dataAttribs & (TMXLayerAttribGzip | TMXLayerAttribZlib)) {
            // The layer states its size: width x height GIDs of 4 bytes
            // (a layer of no tiles still has room for one). The hint is only
            // the first buffer size: no larger than the most that deflate
            // can expand the input to.
            const long long tiles = tmxLayerTileCount(layer->_layerSize);
            const long long wanted = (tiles > 0 ? tiles : 1) * kTMXBytesPerGID;
            const long long bound =
                static_cast<long long>(decodedLength) * static_cast<long long>(ZipUtils::kMaxDeflateRatio) + 64;
            const ssize_t hint = static_cast<ssize_t>(wanted < bound ? wanted : bound);
            unsigned char* inflated = nullptr;
            bool pastLimit = false;
            // The layer's own size is the limit on the output: 100 x 100 tiles allow 40000 bytes.
            // Data that goes past it, or does not inflate, leaves the layer in the list without
            // new tiles.
            length = ZipUtils::inflateMemoryWithHint(decoded, decodedLength, &inflated, hint,
                                                     static_cast<size_t>(wanted), &pastLimit);
            // The compressed bytes are not needed after this call whatever its outcome, so they
            // are freed before the results are checked.
            std::free(decoded);
            if (pastLimit) {
                log("TMXMapInfo: layer \"%s\": tile data refused: it inflates past the layer's %lld bytes",
                    layer->_name.c_str(), wanted);
                return;
            }
            if (!inflated) {
                log("TMXMapInfo: layer \"%s\": tile data does not inflate", layer->_name.c_str());
                return;
            }
            bytes = inflated;
        }
        // From here adoptTiles owns the buffer and fits it to the layer's size.
        adoptTiles(bytes, static_cast<size_t>(length));
        _currentString.clear();
    } else if (_dataAttribs & TMXLayerAttribCSV) {
        _storingCharacters = false;
        if (inLayer) {
            size_t count = 0;
            uint32_t* tiles = newTilesForLastLayer(&count);
            if (!tiles)
                return;
            size_t i = 0;
            std::istringstream lines(_currentString);
            std::string line;
            // The count is tested before each read, so surplus values are ignored; missing ones
            // stay 0. A comma that ends a line adds no tile, because getline finds nothing after
            // it.
            while (i < count && std::getline(lines, line, '\n')) {
                std::istringstream pieces(line);
                std::string piece;
                // Parsed as unsigned to keep the flip flags: 2147483649 is tile 1 with the
                // horizontal flag set.
                while (i < count && std::getline(pieces, piece, ','))
                    tiles[i++] = static_cast<uint32_t>(std::strtoul(piece.c_str(), nullptr, 10));
            }
        }
        _currentString.clear();
    } else if (_dataAttribs & TMXLayerAttribNone) {
        _xmlTileIndex = 0;
    }
}

void TMXMapInfo::textHandler(void* /*ctx*/, const char* ch, int len)
{
    // Appended, not assigned, because a SAX parser may deliver one run of text in several calls.
    // Text outside encoded data is ignored.
    if (_storingCharacters && ch && len > 0)
        _currentString.append(ch, static_cast<size_t>(len));
}

} // namespace veved2d

/*
 * Keeps a tile layer as a sprite batch with one atlas quad per drawn tile. _tiles holds the
 * flagged GIDs at x + y * width, while _atlasIndexArray holds one ascending key per quad, so that
 * entry i belongs to quad i. An edit turns the coordinates into a key, finds the quad by it and
 * keeps tiles, keys, quads and the atlas indices of child sprites in step. initWithTilesetInfo has
 * to succeed before setupTiles, which makes the first quads.
 */
#include "engine/scene2d/tilemap/TMXLayer.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/tilemap/TMXTileSupport.h"
#include "engine/scene2d/tilemap/TMXXMLParser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace veved2d {

// The layer comes back autoreleased, so a caller that wants to keep it must retain it. It has no
// quads yet; setupTiles makes them.
TMXLayer* TMXLayer::create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    auto* layer = new TMXLayer();
    if (layer->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

TMXLayer::TMXLayer() = default;

TMXLayer::~TMXLayer()
{
    _tileSet.reset();
    _reusedTile.reset();
    // After releaseMap both pointers are already null, and delete and free then do nothing. The
    // tiles are C-allocated memory, hence free.
    delete _atlasIndexArray;
    _atlasIndexArray = nullptr;
    std::free(_tiles);
    _tiles = nullptr;
}

std::string TMXLayer::getDescription() const
{
    return tmx_detail::layerDescription("TMXLayer", _tag, _mapTileSize);
}

// Every failing return comes before takeTiles, so after a failure the tiles still belong to the
// layer info.
bool TMXLayer::initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    if (!tilesetInfo || !layerInfo || !mapInfo)
        return false;
    const Size size = layerInfo->_layerSize;
    const float totalNumberOfTiles = size.width * size.height;
    // Starts with room for about a third of the tiles; the added one keeps the capacity above zero
    // for an empty layer. A 10 x 10 layer asks for 36 quads.
    const float capacity = totalNumberOfTiles * 0.35f + 1;

    Texture2D* texture = _director->getTextureCache()->addImage(tilesetInfo->_sourceImage);
    if (!texture) {
        log("TMXLayer: the tileset image \"%s\" of layer \"%s\" does not load", tilesetInfo->_sourceImage.c_str(),
            layerInfo->_name.c_str());
        return false;
    }
    if (!SpriteBatchNode::initWithTexture(texture, static_cast<ssize_t>(capacity)))
        return false;

    _layerName = layerInfo->_name;
    // Must be set before setTiles, which derives _tilesWidth and _tilesHeight from it.
    _layerSize = size;
    // The layer frees the tiles from now on.
    setTiles(tmx_detail::takeTiles(layerInfo));
    _opacity = layerInfo->_opacity;
    setProperties(layerInfo->getProperties());
    _contentScaleFactor = _director->getContentScaleFactor();
    setTileSet(tilesetInfo);

    _mapTileSize = mapInfo->getTileSize();
    _layerOrientation = mapInfo->getOrientation();
    _staggerAxis = mapInfo->getStaggerAxis();
    _staggerIndex = mapInfo->getStaggerIndex();
    _hexSideLength = mapInfo->getHexSideLength();

    // The calculation reads the tile size, orientation, stagger settings and hex side, so they
    // have to be assigned first. Its result is in pixels; at a content scale factor of 2, an
    // offset of 64 becomes a position of 32.
    const Vec2 offset = calculateLayerOffset(layerInfo->_offset);
    setPosition(offset.x / _contentScaleFactor, offset.y / _contentScaleFactor);

    _atlasIndexArray = new std::vector<int>();
    _atlasIndexArray->reserve(static_cast<size_t>(std::max(0.0f, totalNumberOfTiles)));

    const float w = _mapTileSize.width;
    const float h = _mapTileSize.height;
    const auto side = static_cast<float>(_hexSideLength);
    Size pixels(_layerSize.width * w, _layerSize.height * h);
    if (_layerOrientation == TMXOrientationHex) {
        if (_staggerAxis == TMXStaggerAxis_X) {
            // Two neighbouring columns together take w + side, and an odd last column takes a full
            // w. With 5 columns, w = 32 and side = 16 this gives 2 * 48 + 32 = 128. The extra half
            // tile of height covers the shifted columns.
            pixels.width = static_cast<float>(static_cast<int>(_layerSize.width / 2)) * (w + side)
                + static_cast<float>(static_cast<int>(_layerSize.width) % 2) * w;
            pixels.height = (_layerSize.height + 0.5f) * h;
        } else {
            pixels.width = (_layerSize.width + 0.5f) * w;
            pixels.height = static_cast<float>(static_cast<int>(_layerSize.height / 2)) * (h + side)
                + static_cast<float>(static_cast<int>(_layerSize.height) % 2) * h;
        }
    }
    setContentSize(Size(pixels.width / _contentScaleFactor, pixels.height / _contentScaleFactor));

    _useAutomaticVertexZ = false;
    _vertexZvalue = 0;
    return true;
}

void TMXLayer::setTileSet(TMXTilesetInfo* info)
{
    if (info != _tileSet.get())
        _tileSet = info;
}

// Turns an offset counted in tiles into pixels. Rows count downwards while node y grows upwards,
// hence the negated y. An unknown orientation gives no offset.
Vec2 TMXLayer::calculateLayerOffset(const Vec2& offset)
{
    const float w = _mapTileSize.width;
    const float h = _mapTileSize.height;
    const auto side = static_cast<float>(_hexSideLength);
    switch (_layerOrientation) {
    case TMXOrientationOrtho:
        return Vec2(offset.x * w, -offset.y * h);
    case TMXOrientationIso:
        return Vec2(w / 2 * (offset.x - offset.y), h / 2 * (-offset.x - offset.y));
    case TMXOrientationHex:
        if (_staggerAxis == TMXStaggerAxis_Y) {
            const float shift = _staggerIndex == TMXStaggerIndex_Even ? static_cast<float>(static_cast<int>(w / 2)) : 0;
            // Hex rows interlock, so the row step is smaller than the tile: with h = 32 and side =
            // 16 it is 32 - 8 = 24, and an offset of 2 rows moves the layer by -48.
            return Vec2(offset.x * w + shift, -offset.y * (h - (h - side) / 2));
        } else {
            const float shift = _staggerIndex == TMXStaggerIndex_Odd ? static_cast<float>(static_cast<int>(h / 2)) : 0;
            return Vec2(offset.x * (w - (w - side) / 2), -offset.y * h + shift);
        }
    case TMXOrientationStaggered: {
        // The absolute value matters for negative offsets: -3 % 2 is -1 in C++ and would not count
        // as odd.
        const float shift = std::abs(static_cast<int>(offset.y)) % 2 == 1 ? w / 2 : 0;
        return Vec2(offset.x * w + shift, -offset.y * h / 2);
    }
    default:
        return Vec2::ZERO;
    }
}

// ---- set-up ----

void TMXLayer::setupTiles()
{
    Texture2D* texture = _textureAtlas ? _textureAtlas->getTexture() : nullptr;
    if (!texture || !_tileSet) {
        log("TMXLayer::setupTiles: the layer \"%s\" has no tileset texture (not initialised)", _layerName.c_str());
        return;
    }
    // The tileset learns its image size before tileRect is asked for the first tile.
    _tileSet->_imageSize = texture->getContentSizeInPixels();
    texture->setAliasTexParameters();
    // Has to run before the loop, because each quad takes its vertex z from the fields set here.
    parseInternalProperties();
    if (!_tiles)
        return;

    const int width = _tilesWidth;
    const int height = _tilesHeight;
    const bool hexX = _layerOrientation == TMXOrientationHex && _staggerAxis == TMXStaggerAxis_X;
    const float half = static_cast<float>(width) / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // appendTileForGID puts its key at the end of the list, so cells must be visited in
            // ascending key order. With X stagger, one parity of columns comes first: for width 5
            // the odd index visits columns 0, 2, 4, 1, 3 and the even index 1, 3, 0, 2, 4. This
            // order has to match getZForPos, or the binary search for keys breaks.
            int column = x;
            if (hexX) {
                if (_staggerIndex == TMXStaggerIndex_Odd)
                    column = static_cast<float>(x) >= half ? (x - static_cast<int>(std::ceil(half))) * 2 + 1 : x * 2;
                else
                    column = x >= static_cast<int>(half) ? (x - static_cast<int>(half)) * 2 : x * 2 + 1;
            }
            const uint32_t gid = _tiles[column + y * width];
            if (gid != 0)
                appendTileForGID(gid, Vec2(static_cast<float>(column), static_cast<float>(y)));
        }
    }
}

void TMXLayer::parseInternalProperties()
{
    const Value vertexZ = getProperty("cc_vertexz");
    if (vertexZ.isNull())
        return;
    // "automatic" gives each tile a vertex z from its place and switches to the alpha test shader,
    // with a threshold of 0 unless cc_alpha_func is set. Other values are read as one integer z
    // for the whole layer.
    if (vertexZ.asString() == "automatic") {
        _useAutomaticVertexZ = true;
        const Value alphaFunc = getProperty("cc_alpha_func");
        const float alphaValue = alphaFunc.isNull() ? 0.0f : alphaFunc.asFloat();
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColorAlphaTest",
                                                                       _textureAtlas->getTexture()));
        if (GLProgram* program = getGLProgram()) {
            // A uniform is set on the program in use, so the program is made current first.
            program->use();
            program->setUniformLocationWith1f(program->getUniformLocation("CC_alpha_value"), alphaValue);
        }
    } else {
        _vertexZvalue = vertexZ.asInt();
    }
}

// ---- keys and positions ----

int TMXLayer::getZForPos(const Vec2& pos) const
{
    // In integers: past 2^24 tiles a float sum lands on a neighbour's key.
    const auto x = static_cast<int>(pos.x);
    const auto y = static_cast<int>(pos.y);
    const int width = _tilesWidth;
    const int row = width * y;
    // Keys with X stagger number one parity of columns before the other within a row. For width 5
    // and the odd index, column 3 of row 0 gets 3 / 2 + 3 = 4, after columns 0, 2 and 4 with keys
    // 0, 1 and 2. Otherwise the key equals the tile index.
    if (_layerOrientation == TMXOrientationHex && _staggerAxis == TMXStaggerAxis_X) {
        const int rest = x % 2;
        int z = row + x / 2;
        if (_staggerIndex == TMXStaggerIndex_Odd) {
            if (rest != 0)
                z += (width + 1) / 2;
        } else if (rest != 1) {
            z += width / 2;
        }
        return z;
    }
    return row + x;
}

// The inverse of getZForPos, needed because _tiles is ordered by column and the keys may not be.
// For width 5 and the odd index, key 8 is place 3 of row 1; the 3 even columns come first, so it
// is column 1 and tile index 6.
int TMXLayer::tileIndexForZ(int z) const
{
    if (!(_layerOrientation == TMXOrientationHex && _staggerAxis == TMXStaggerAxis_X))
        return z;
    const int width = _tilesWidth;
    if (width <= 0)
        return z;
    const int row = z / width;
    const int place = z % width;
    int column;
    if (_staggerIndex == TMXStaggerIndex_Odd) {
        const int evens = (width + 1) / 2;
        column = place < evens ? place * 2 : (place - evens) * 2 + 1;
    } else {
        const int odds = width / 2;
        column = place < odds ? place * 2 + 1 : (place - odds) * 2;
    }
    return column + row * width;
}

// Automatic values are negative and rise towards the bottom of the map. In an orthogonal layer of
// 10 rows, row 3 gets -7 and row 9 gets -1; in a 10 x 10 isometric layer, tile (3, 4) gets -(20 -
// 7) = -13.
int TMXLayer::getVertexZForPos(const Vec2& pos) const
{
    if (!_useAutomaticVertexZ)
        return _vertexZvalue;
    switch (_layerOrientation) {
    case TMXOrientationIso:
        return static_cast<int>(-(static_cast<float>(static_cast<int>(_layerSize.width + _layerSize.height))
                                  - (pos.x + pos.y)));
    case TMXOrientationOrtho:
    case TMXOrientationHex:
    case TMXOrientationStaggered:
        return static_cast<int>(-(_layerSize.height - pos.y));
    default:
        return 0;
    }
}

// Flips rows so that the last one sits at the bottom: in an orthogonal layer of 10 rows with h =
// 32, row 0 lies at y = 288 and row 9 at 0. The sum is done in pixels and divided by the content
// scale factor at the end. An unknown orientation gives the origin.
Vec2 TMXLayer::getPositionAt(const Vec2& pos)
{
    const float w = _mapTileSize.width;
    const float h = _mapTileSize.height;
    const float lw = _layerSize.width;
    const float lh = _layerSize.height;
    const auto side = static_cast<float>(_hexSideLength);
    Vec2 result;
    switch (_layerOrientation) {
    case TMXOrientationOrtho:
        result = Vec2(pos.x * w, (lh - pos.y - 1) * h);
        break;
    case TMXOrientationIso:
        result = Vec2(w / 2 * (lw + pos.x - pos.y - 1), h / 2 * (lh * 2 - pos.x - pos.y - 2));
        break;
    case TMXOrientationStaggered:
        result = Vec2(pos.x * w + (static_cast<int>(pos.y) % 2 == 1 ? w / 2 : 0), (lh - pos.y - 1) * h / 2);
        break;
    case TMXOrientationHex: {
        const Vec2 tileOffset = _tileSet ? _tileSet->_tileOffset : Vec2::ZERO;
        const bool odd = _staggerIndex == TMXStaggerIndex_Odd;
        if (_staggerAxis == TMXStaggerAxis_Y) {
            const float diff = static_cast<int>(pos.y) % 2 == 1 ? w / 2 * (odd ? 1 : -1) : 0;
            result = Vec2(pos.x * w + diff + tileOffset.x, (lh - pos.y - 1) * (h - (h - side) / 2) - tileOffset.y);
        } else {
            // Odd columns move by half a tile, down for the odd stagger index and up for the even
            // one.
            const float diff = static_cast<int>(pos.x) % 2 == 1 ? h / 2 * (odd ? -1 : 1) : 0;
            result = Vec2(pos.x * (w - (w - side) / 2) + tileOffset.x, (lh - pos.y - 1) * h + diff - tileOffset.y);
        }
        break;
    }
    default:
        break;
    }
    return Vec2(result.x / _contentScaleFactor, result.y / _contentScaleFactor);
}

// The bounds are the sides stored with the tiles, not _layerSize. Without a key list the tiles are
// passed as null, since callers go on to use both; they stop on a negative result.
int TMXLayer::checkedTileIndex(const Vec2& pos, const char* caller) const
{
    return tmx_detail::tileIndexOrLog(_atlasIndexArray ? _tiles : nullptr, _tilesWidth, _tilesHeight, pos, "TMXLayer", caller,
                                      _layerName);
}

Rect TMXLayer::tileRect(uint32_t gid, float scale) const
{
    return tmx_detail::tileRect(_tileSet.get(), gid, scale);
}

// ---- tiles ----

uint32_t TMXLayer::getTileGIDAt(const Vec2& pos, uint32_t* flags)
{
    // Clears the out parameter on failure too, so a caller never reads stale flags.
    const int index = checkedTileIndex(pos, "getTileGIDAt");
    if (index < 0) {
        if (flags)
            *flags = 0;
        return 0;
    }
    const uint32_t tile = _tiles[index];
    if (flags)
        *flags = tile & static_cast<uint32_t>(kTMXFlipedAll);
    return tile & static_cast<uint32_t>(kTMXFlippedMask);
}

Sprite* TMXLayer::getTileAt(const Vec2& pos)
{
    const int index = checkedTileIndex(pos, "getTileAt");
    if (index < 0)
        return nullptr;
    const uint32_t gid = getTileGIDAt(pos);
    if (gid == 0)
        return nullptr;
    // A tile's sprite carries the tile index as its tag, so a second request returns the same
    // sprite.
    if (auto* tile = dynamic_cast<Sprite*>(getChildByTag(index)))
        return tile;
    const ssize_t atlasIndex = atlasIndexForExistingZ(getZForPos(pos));
    if (atlasIndex < 0)
        return nullptr;

    Sprite* tile = Sprite::createWithTexture(_textureAtlas->getTexture(),
                                             tileRect(gid, _director->getContentScaleFactor()), false);
    if (!tile)
        return nullptr;
    tile->setBatchNode(this);
    tile->setPosition(getPositionAt(pos));
    tile->setPositionZ(static_cast<float>(getVertexZForPos(pos)));
    // With the anchor at the corner, getPositionAt's result is the tile's lower left corner, not
    // its centre.
    tile->setAnchorPoint(Vec2::ZERO);
    tile->setOpacity(_opacity);
    // The sprite is tied to the quad the tile already has, so the key list stays as it is.
    addSpriteWithoutQuad(tile, static_cast<int>(atlasIndex), index);
    return tile;
}

void TMXLayer::setTileGID(uint32_t gid, const Vec2& pos)
{
    setTileGID(gid, pos, 0);
}

void TMXLayer::setTileGID(uint32_t gid, const Vec2& pos, uint32_t flags)
{
    const int index = checkedTileIndex(pos, "setTileGID");
    if (index < 0)
        return;
    // The flags are masked off before the comparison, since they sit in the high bits and would
    // make a small GID look large. The 64-bit cast keeps the comparison with the signed first GID
    // from turning unsigned.
    if (gid != 0 && static_cast<int64_t>(gid & static_cast<uint32_t>(kTMXFlippedMask)) < _tileSet->_firstGid) {
        log("TMXLayer::setTileGID: GID %u is below the first GID %d of the tileset", gid, _tileSet->_firstGid);
        return;
    }
    uint32_t currentFlags = 0;
    const uint32_t currentGID = getTileGIDAt(pos, &currentFlags);
    if (currentGID == gid && currentFlags == flags)
        return;
    // Four cases follow: GID 0 removes the tile, an empty cell gains a quad and a key, a tile with
    // its own sprite has that sprite changed, and a plain tile has its quad rewritten. In the last
    // two the key stays, because it depends only on the position.
    const uint32_t flagged = gid | flags;
    if (gid == 0) {
        removeTileAt(pos);
    } else if (currentGID == 0) {
        insertTileForGID(flagged, pos);
    } else if (auto* sprite = dynamic_cast<Sprite*>(getChildByTag(index))) {
        const Rect rect = tileRect(gid, _contentScaleFactor);
        sprite->setTextureRect(rect, false, rect.size);
        // Cleared flags set the sprite up again too.
        if (flags || currentFlags)
            setupTileSprite(sprite, pos, flagged);
        _tiles[index] = flagged;
    } else {
        updateTileForGID(flagged, pos);
    }
}

void TMXLayer::setupTileSprite(Sprite* sprite, const Vec2& pos, uint32_t gid)
{
    tmx_detail::setupTileSprite(sprite, getPositionAt(pos), static_cast<float>(getVertexZForPos(pos)), _opacity,
                                gid);
}

// One sprite serves as the pen for the plain quads. Each call overwrites the previous tile's
// rectangle, so callers must write the quad before asking for another.
Sprite* TMXLayer::reusedTileWithRect(const Rect& rect)
{
    if (!_reusedTile) {
        _reusedTile = Sprite::createWithTexture(_textureAtlas->getTexture(), rect, false);
        if (!_reusedTile)
            return nullptr;
        _reusedTile->setBatchNode(this);
    } else {
        // The rectangle changes while the sprite is detached from the batch; afterwards it is
        // attached again as on first use.
        _reusedTile->setBatchNode(nullptr);
        _reusedTile->setTextureRect(rect, false, rect.size);
        _reusedTile->setBatchNode(this);
    }
    return _reusedTile.get();
}

Sprite* TMXLayer::preparedTileForGID(uint32_t gid, const Vec2& pos)
{
    // An empty tile or one below the tileset's first GID yields null, and the callers then return
    // before touching quads, keys or tiles.
    if (gid == 0 || static_cast<int64_t>(gid & static_cast<uint32_t>(kTMXFlippedMask)) - _tileSet->_firstGid < 0)
        return nullptr;
    Sprite* tile = reusedTileWithRect(tileRect(gid, _director->getContentScaleFactor()));
    if (tile)
        setupTileSprite(tile, pos, gid);
    return tile;
}

Sprite* TMXLayer::appendTileForGID(uint32_t gid, const Vec2& pos)
{
    Sprite* tile = preparedTileForGID(gid, pos);
    if (!tile)
        return nullptr;
    const int z = getZForPos(pos);
    // The new quad goes after all others, at the index its key is about to take. This is correct
    // only while keys arrive in ascending order, as in setupTiles; later additions use
    // insertTileForGID.
    const auto atlasIndex = static_cast<ssize_t>(_atlasIndexArray->size());
    insertQuadFromSprite(tile, atlasIndex);
    _atlasIndexArray->push_back(z);
    return tile;
}

Sprite* TMXLayer::insertTileForGID(uint32_t gid, const Vec2& pos)
{
    Sprite* tile = preparedTileForGID(gid, pos);
    if (!tile)
        return nullptr;
    const int z = getZForPos(pos);
    // Quad and key go in at the same index, and child sprites from there on move up by one. With
    // keys 2, 5, 9, a new key 7 goes to index 2, and a child at index 2 moves to 3.
    const ssize_t atlasIndex = atlasIndexForNewZ(z);
    insertQuadFromSprite(tile, atlasIndex);
    _atlasIndexArray->insert(_atlasIndexArray->begin() + atlasIndex, z);
    shiftChildAtlasIndices(atlasIndex, 1);
    _tiles[tileIndexForZ(z)] = gid;
    return tile;
}

Sprite* TMXLayer::updateTileForGID(uint32_t gid, const Vec2& pos)
{
    const int z = getZForPos(pos);
    const ssize_t atlasIndex = atlasIndexForExistingZ(z);
    if (atlasIndex < 0)
        return nullptr;
    Sprite* tile = reusedTileWithRect(tileRect(gid, _contentScaleFactor));
    if (!tile)
        return nullptr;
    setupTileSprite(tile, pos, gid);
    // Pointing the shared sprite at the existing quad and marking it dirty makes updateTransform
    // write the new tile over the old one.
    tile->setAtlasIndex(atlasIndex);
    tile->setDirty(true);
    tile->updateTransform();
    _tiles[tileIndexForZ(z)] = gid;
    return tile;
}

void TMXLayer::removeTileAt(const Vec2& pos)
{
    const int index = checkedTileIndex(pos, "removeTileAt");
    if (index < 0)
        return;
    if (getTileGIDAt(pos) == 0)
        return;
    // The quad is looked up before anything changes, so when no key is found the tile stays as it
    // was.
    const ssize_t atlasIndex = atlasIndexForExistingZ(getZForPos(pos));
    if (atlasIndex < 0)
        return;
    _tiles[index] = 0;
    _atlasIndexArray->erase(_atlasIndexArray->begin() + atlasIndex);

    if (auto* sprite = dynamic_cast<Sprite*>(getChildByTag(index))) {
        // The base version is called on purpose: this class's removeChild would look up the
        // sprite's atlas index again and erase the key that has just moved into that place.
        SpriteBatchNode::removeChild(sprite, true);
        return;
    }
    _textureAtlas->removeQuadAtIndex(atlasIndex);
    // Later quads have closed the gap, so with quad 2 removed, a child at index 5 now belongs to
    // 4.
    shiftChildAtlasIndices(atlasIndex, -1);
}

// The start index is included. Children without this step would go on writing to their neighbours'
// quads.
void TMXLayer::shiftChildAtlasIndices(ssize_t from, ssize_t delta)
{
    for (Node* child : _children) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (sprite && sprite->getAtlasIndex() >= from)
            sprite->setAtlasIndex(sprite->getAtlasIndex() + delta);
    }
}

// A foreign child would have a quad with no key and shift the pairing of the two, so nothing is
// added.
void TMXLayer::addChild(Node* /*child*/, int /*zOrder*/, int /*tag*/)
{
    log("TMXLayer::addChild: tile sprites are made by getTileAt and setTileGID; the child is not added");
}

// Removing a tile's sprite also empties the tile, so it does not return as a plain quad. Nodes
// that are not sprites are ignored, and sprites that are not children are only logged.
void TMXLayer::removeChild(Node* node, bool cleanup)
{
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (!sprite)
        return;
    if (!_children.contains(sprite)) {
        log("TMXLayer::removeChild: the node is not a tile of layer \"%s\"", _layerName.c_str());
        return;
    }
    if (_tiles && _atlasIndexArray) {
        // Read before the base class detaches the sprite, because the atlas index is the only link
        // used here from the sprite to its key.
        const ssize_t atlasIndex = sprite->getAtlasIndex();
        if (atlasIndex >= 0 && atlasIndex < static_cast<ssize_t>(_atlasIndexArray->size())) {
            const int z = (*_atlasIndexArray)[static_cast<size_t>(atlasIndex)];
            // A key of tiles replaced since (setTiles) may lie outside these.
            const int index = tileIndexForZ(z);
            if (index >= 0 && static_cast<int64_t>(index) < static_cast<int64_t>(_tilesWidth) * _tilesHeight)
                _tiles[index] = 0;
            _atlasIndexArray->erase(_atlasIndexArray->begin() + atlasIndex);
        }
    }
    SpriteBatchNode::removeChild(sprite, cleanup);
}

// The sides are fixed from _layerSize at this moment and are 0 for null tiles. The key list is not
// rebuilt.
void TMXLayer::setTiles(uint32_t* tiles)
{
    _tiles = tiles;
    _tilesWidth = tiles ? tmx_detail::tileSide(_layerSize.width) : 0;
    _tilesHeight = tiles ? tmx_detail::tileSide(_layerSize.height) : 0;
}

// Lookups by coordinate and setupTiles need the tiles, so this is for a layer whose tiles will no
// longer be read or changed; existing quads stay in the atlas.
void TMXLayer::releaseMap()
{
    std::free(_tiles);
    _tiles = nullptr;
    _tilesWidth = 0;
    _tilesHeight = 0;
    delete _atlasIndexArray;
    _atlasIndexArray = nullptr;
}

ssize_t TMXLayer::atlasIndexForExistingZ(int z) const
{
    // The binary search relies on ascending keys. With keys 2, 5, 9, key 5 gives index 1, while 6
    // stops at 9, is logged and gives -1.
    const auto found = std::lower_bound(_atlasIndexArray->begin(), _atlasIndexArray->end(), z);
    if (found == _atlasIndexArray->end() || *found != z) {
        log("TMXLayer: no quad for tile key %d in layer \"%s\"", z, _layerName.c_str());
        return -1;
    }
    return found - _atlasIndexArray->begin();
}

// Counts the keys up to and including z, which is the place that keeps the list ascending; a key
// above all others gives the list's size, that is, the end.
ssize_t TMXLayer::atlasIndexForNewZ(int z) const
{
    ssize_t i = 0;
    for (const int key : *_atlasIndexArray) {
        if (key > z)
            break;
        ++i;
    }
    return i;
}

Value TMXLayer::getProperty(const std::string& propertyName) const
{
    return tmx_detail::valueOrNull(_properties, propertyName);
}

} // namespace veved2d

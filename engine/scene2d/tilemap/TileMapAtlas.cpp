/*
 * Builds a batch of tile quads from a TGA map and a tile sheet, then lets single cells be read and
 * rewritten. Initialisation loads the image, counts its non-empty cells, sizes the atlas to that
 * count and fills the quads. _posToAtlasIndex ties a cell to its quad, so setTile can change one
 * pixel and one quad without a rebuild. getTileAt, setTile and updateAtlasValues depend on the
 * image, so finish with them before calling releaseMap.
 */
#include "engine/scene2d/tilemap/TileMapAtlas.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/image/TGAlib.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"

#include <string>

namespace veved2d {

namespace {

// The fill and the lookup must both build their keys here, from whole cell numbers. The comma
// keeps cells (1, 12) and (11, 2) apart.
std::string tileMapAtlasKey(int x, int y)
{
    return std::to_string(x) + "," + std::to_string(y);
}

} // namespace

TileMapAtlas* TileMapAtlas::create(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight)
{
    auto* atlas = new TileMapAtlas();
    if (atlas->initWithTileFile(tile, mapFile, tileWidth, tileHeight)) {
        atlas->autorelease();
        return atlas;
    }
    // The destructor also frees a map that had loaded before the tile sheet failed.
    delete atlas;
    return nullptr;
}

TileMapAtlas::TileMapAtlas() = default;

TileMapAtlas::~TileMapAtlas()
{
    releaseMap();
}

bool TileMapAtlas::initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight)
{
    // The order matters: the count needs the image, the base class takes the count as its
    // capacity, and the quads need the base class's atlas.
    if (!loadTGAFile(mapFile))
        return false;
    calculateItemsToRender();
    if (!AtlasNode::initWithTileFile(tile, tileWidth, tileHeight, _itemsToRender))
        return false;
    updateAtlasValues();
    // A 20 x 10 map of 32 x 32 tiles measures 640 x 320.
    setContentSize(Size(static_cast<float>(_TGAInfo->width) * static_cast<float>(_itemWidth),
                        static_cast<float>(_TGAInfo->height) * static_cast<float>(_itemHeight)));
    return true;
}

bool TileMapAtlas::loadTGAFile(const std::string& file)
{
    // Frees the image of an earlier load, which the assignment at the end would otherwise leak.
    releaseMap();
    FileUtils* fs = FileUtils::getInstance();
    const std::string path = fs ? fs->fullPathForFilename(file) : file;
    // The qualified name is needed: the member of the same name hides the free function.
    TGAImage* image = path.empty() ? nullptr : veved2d::loadTGAFile(path);
    if (!image) {
        log("TileMapAtlas: map file '%s' cannot be read", file.c_str());
        return false;
    }
    if (image->status != TGA_OK) {
        freeTGAImage(image);
        return false;
    }
    if (image->pixelDepth != 24 && image->pixelDepth != 32) {
        log("TileMapAtlas: map file '%s' has %d bits per pixel, not 24 or 32", file.c_str(), image->pixelDepth);
        freeTGAImage(image);
        return false;
    }
    // Stored only after the checks, so a kept image has 24 or 32 bits per pixel and pixelStride's
    // 3 or 4 bytes fit it.
    _TGAInfo = image;
    return true;
}

int TileMapAtlas::pixelStride() const
{
    return _TGAInfo && _TGAInfo->pixelDepth == 32 ? 4 : 3;
}

void TileMapAtlas::calculateItemsToRender()
{
    _itemsToRender = 0;
    if (!_TGAInfo)
        return;
    const int stride = pixelStride();
    // Widened before multiplying: 65535 x 65535 cells, the most a TGA header can state, would
    // overflow a 32-bit int.
    const long long cells = static_cast<long long>(_TGAInfo->width) * _TGAInfo->height;
    // Must use the same test as updateAtlasValues, first byte not 0, or the capacity and the
    // number of quads would differ.
    for (long long i = 0; i < cells; ++i)
        if (_TGAInfo->imageData[i * stride] != 0)
            ++_itemsToRender;
}

unsigned char* TileMapAtlas::pixelAt(const Vec2& position, const char* caller) const
{
    if (!_TGAInfo) {
        log("TileMapAtlas::%s: the map has been released", caller);
        return nullptr;
    }
    // Written as a negated "inside" test so that a NaN coordinate, which fails every comparison,
    // is rejected too. Testing before truncation also keeps -0.5 from becoming cell 0.
    if (!(position.x >= 0.0f && position.y >= 0.0f && position.x < static_cast<float>(_TGAInfo->width) &&
          position.y < static_cast<float>(_TGAInfo->height))) {
        log("TileMapAtlas::%s: cell (%g, %g) is outside the %d x %d map", caller, position.x, position.y,
            _TGAInfo->width, _TGAInfo->height);
        return nullptr;
    }
    // Bounded: inside the map, checked above.
    const int x = static_cast<int>(position.x);
    const int y = static_cast<int>(position.y);
    // Rows lie one after another: in a 24-bit map 10 cells wide, cell (3, 2) starts at byte (2 *
    // 10 + 3) * 3 = 69.
    return _TGAInfo->imageData + (static_cast<long long>(y) * _TGAInfo->width + x) * pixelStride();
}

Color3B TileMapAtlas::getTileAt(const Vec2& position) const
{
    const unsigned char* pixel = pixelAt(position, "getTileAt");
    return pixel ? Color3B(pixel[0], pixel[1], pixel[2]) : Color3B(0, 0, 0);
}

void TileMapAtlas::setTile(const Color3B& tile, const Vec2& position)
{
    unsigned char* pixel = pixelAt(position, "setTile");
    // The fill gives an empty cell no quad, and the atlas is sized for the non-empty cells alone.
    if (!pixel || pixel[0] == 0)
        return;
    pixel[0] = tile.r;
    pixel[1] = tile.g;
    pixel[2] = tile.b;
    // Bounded: pixelAt found the cell inside the map.
    const int x = static_cast<int>(position.x);
    const int y = static_cast<int>(position.y);
    auto it = _posToAtlasIndex.find(tileMapAtlasKey(x, y));
    if (it == _posToAtlasIndex.end())
        return;
    updateAtlasValueAt(Vec2(static_cast<float>(x), static_cast<float>(y)), tile, it->second.asInt());
}

void TileMapAtlas::releaseMap()
{
    // The pointer is nulled after freeing, so a later call, or the destructor, does not free the
    // image twice.
    if (_TGAInfo) {
        freeTGAImage(_TGAInfo);
        _TGAInfo = nullptr;
    }
}

void TileMapAtlas::updateAtlasValueAt(const Vec2& position, const Color3B& value, int index)
{
    if (!_textureAtlas || index < 0 || index >= _textureAtlas->getCapacity())
        return;
    // Bounded: a cell of the map (setTile and updateAtlasValues pass them).
    const int x = static_cast<int>(position.x);
    const int y = static_cast<int>(position.y);
    // A sheet narrower than one tile counts one column.
    const int perRow = _itemsPerRow > 0 ? _itemsPerRow : 1;
    // Only red picks the tile, counted along the rows of the sheet: with 8 tiles per row, red 19
    // is column 3, row 2.
    const int tileIndex = value.r;
    const int column = tileIndex % perRow;
    const int row = tileIndex / perRow;

    Texture2D* texture = _textureAtlas->getTexture();
    const auto textureWide = static_cast<float>(texture->getPixelsWide());
    const auto textureHigh = static_cast<float>(texture->getPixelsHigh());
    const float scale = Director::getInstance()->getContentScaleFactor();
    const float itemWidthInPixels = static_cast<float>(_itemWidth) * scale;
    const float itemHeightInPixels = static_cast<float>(_itemHeight) * scale;
    // Texture coordinates are fractions of the sheet in pixels, hence the content scale. Column 3
    // of 32-pixel tiles on a 256-pixel sheet spans 96 / 256 = 0.375 to 0.5.
    const float left = static_cast<float>(column) * itemWidthInPixels / textureWide;
    const float right = left + itemWidthInPixels / textureWide;
    const float top = static_cast<float>(row) * itemHeightInPixels / textureHigh;
    const float bottom = top + itemHeightInPixels / textureHigh;

    PosColorTexQuad& quad = _textureAtlas->getQuads()[index];
    quad.tl.texCoords = {left, top};
    quad.tr.texCoords = {right, top};
    quad.bl.texCoords = {left, bottom};
    quad.br.texCoords = {right, bottom};
    // In float: a script's item size times a cell overflows an int.
    const float x0 = static_cast<float>(x) * static_cast<float>(_itemWidth);
    const float x1 = static_cast<float>(x + 1) * static_cast<float>(_itemWidth);
    // Map row 0 lies at the bottom of the node and rows go up, so the top corners take y1, while
    // texture rows count down from the top.
    const float y0 = static_cast<float>(y) * static_cast<float>(_itemHeight);
    const float y1 = static_cast<float>(y + 1) * static_cast<float>(_itemHeight);
    quad.bl.vertices = Vec3(x0, y0, 0);
    quad.br.vertices = Vec3(x1, y0, 0);
    quad.tl.vertices = Vec3(x0, y1, 0);
    quad.tr.vertices = Vec3(x1, y1, 0);
    const Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    quad.tl.colors = color;
    quad.tr.colors = color;
    quad.bl.colors = color;
    quad.br.colors = color;

    _textureAtlas->setDirty(true);
    const ssize_t total = _textureAtlas->getTotalQuads();
    // Grows the drawn count only for a quad past its end: index 4 with 4 quads adds one, while
    // rewriting index 2 adds none.
    if (index + 1 > total)
        _textureAtlas->increaseTotalQuads(index + 1 - total);
}

void TileMapAtlas::updateAtlasValues()
{
    if (!_TGAInfo || !_textureAtlas)
        return;
    const int stride = pixelStride();
    // Indices are handed out afresh below, so old entries must not survive a rebuild.
    _posToAtlasIndex.clear();
    int total = 0;
    for (int x = 0; x < _TGAInfo->width; ++x) {
        // Cells are numbered column by column without gaps: in a 2 x 2 map with only (0, 0) empty,
        // (0, 1), (1, 0) and (1, 1) get quads 0, 1 and 2. The second condition keeps the indices
        // within the counted capacity.
        for (int y = 0; y < _TGAInfo->height && total < _itemsToRender; ++y) {
            const unsigned char* pixel = _TGAInfo->imageData + (static_cast<long long>(y) * _TGAInfo->width + x) * stride;
            if (pixel[0] == 0)
                continue;
            updateAtlasValueAt(Vec2(static_cast<float>(x), static_cast<float>(y)), Color3B(pixel[0], pixel[1], pixel[2]),
                               total);
            _posToAtlasIndex[tileMapAtlasKey(x, y)] = Value(total);
            ++total;
        }
    }
}

} // namespace veved2d

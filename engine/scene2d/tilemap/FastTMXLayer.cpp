/*
 * Draws one tile layer from a single tileset, with a quad for each drawable tile and an index list
 * of those in view. draw() drives the work: updateTotalQuads() rebuilds the quads after a tile
 * change, then updateTiles(), updateIndexBuffer() and updatePrimitives() select the visible ones
 * when the view or the tiles have changed. Quads are grouped by vertex Z, and each group becomes
 * one primitive and one render command. A tile can also live as a sprite: getTileAt() empties its
 * cell in _tiles and keeps its GID in _spriteContainer. setupTiles() has to run before the first
 * draw, as it supplies the image size and the Z rules the quads are built from.
 */
#include "engine/scene2d/tilemap/FastTMXLayer.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/math/AffineTransform.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/buffers/IndexBuffer.h"
#include "engine/renderer/buffers/Primitive.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/renderer/buffers/VertexBuffer.h"
#include "engine/renderer/buffers/VertexData.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/tilemap/TMXTileSupport.h"
#include "engine/scene2d/tilemap/TMXXMLParser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace veved2d {
namespace experimental {

namespace {

// A tile count or bound of the visible range, clamped to [0, limit] while
// still a float: a view far off the layer gives values past any int, and
// NaN (a degenerate transform) selects nothing.
int clampedTileBound(float value, int limit)
{
    // Written as a negated test so that NaN, which fails every comparison, also lands here. With a
    // limit of 20, -3.5 gives 0, 7.9 gives 7 and 1e12 gives 20.
    if (!(value > 0.0f))
        return 0;
    return value < static_cast<float>(limit) ? static_cast<int>(value) : limit;
}

} // namespace

TMXLayer* TMXLayer::create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    auto* layer = new TMXLayer();
    // Initialising fails only when the layer or map description is null. A missing tileset or
    // image still yields a layer.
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
    _texture.reset();
    _vertexData.reset();
    _vertexBuffer.reset();
    _indexBuffer.reset();
    releasePrimitives();
    // The tile array is given back with std::free(), so whatever takes its place must come from
    // malloc() and its kin, not from new[].
    std::free(_tiles);
    _tiles = nullptr;
}

void TMXLayer::releasePrimitives()
{
    // updatePrimitives() retained each entry, and the map holds plain pointers, so every one is
    // released here. The buffer updates call this as well when they replace a buffer that the
    // primitives refer to.
    for (auto& entry : _primitives)
        entry.second->release();
    _primitives.clear();
}

std::string TMXLayer::getDescription() const
{
    return tmx_detail::layerDescription("FastTMXLayer", _tag, _mapTileSize);
}

bool TMXLayer::initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    if (!layerInfo || !mapInfo)
        return false;
    if (tilesetInfo) {
        Texture2D* texture = _director->getTextureCache()->addImage(tilesetInfo->_sourceImage);
        if (texture)
            _texture = texture;
        else
            log("FastTMXLayer: the tileset image \"%s\" of layer \"%s\" does not load; the layer draws nothing",
                tilesetInfo->_sourceImage.c_str(), layerInfo->_name.c_str());
    }

    _layerName = layerInfo->_name;
    _layerSize = layerInfo->_layerSize;
    // The layer frees the tiles from now on.
    _tiles = tmx_detail::takeTiles(layerInfo);
    // Without tiles both sides are 0, whatever size the layer claims, so loops over the tiles have
    // nothing to visit.
    _tilesWidth = _tiles ? tmx_detail::tileSide(_layerSize.width) : 0;
    _tilesHeight = _tiles ? tmx_detail::tileSide(_layerSize.height) : 0;
    _quadsDirty = true;
    setOpacity(layerInfo->_opacity);
    setProperties(layerInfo->getProperties());
    setTileSet(tilesetInfo);
    // The tile size and orientation must be known before the offset, content size and transform
    // below, which are all computed from them.
    _mapTileSize = mapInfo->getTileSize();
    _layerOrientation = mapInfo->getOrientation();

    const float scale = _director->getContentScaleFactor();
    const Vec2 offset = calculateLayerOffset(layerInfo->_offset);
    setPosition(offset.x / scale, offset.y / scale);
    setContentSize(Size(_layerSize.width * _mapTileSize.width / scale, _layerSize.height * _mapTileSize.height / scale));

    // Called for its side effect: it stores the matrix in _tileToNodeTransform, and the returned
    // copy is not needed.
    tileToNodeTransform();
    setGLProgram(GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor"));
    _useAutomaticVertexZ = false;
    _vertexZvalue = 0;
    return true;
}

void TMXLayer::setTileSet(TMXTilesetInfo* info)
{
    if (info != _tileSet.get())
        _tileSet = info;
}

Vec2 TMXLayer::calculateLayerOffset(const Vec2& offset)
{
    const float w = _mapTileSize.width;
    const float h = _mapTileSize.height;
    // Turns an offset in tiles into pixels, which the caller divides by the content scale. An
    // orthogonal map with tiles of 32 by 32 and an offset of (2, 3) gives (64, -96), since map
    // rows run downwards and node y upwards. Hexagonal maps get no offset.
    switch (_layerOrientation) {
    case TMXOrientationOrtho:
        return Vec2(offset.x * w, -offset.y * h);
    case TMXOrientationIso:
        return Vec2(w / 2 * (offset.x - offset.y), h / 2 * (-offset.x - offset.y));
    default:
        return Vec2::ZERO;
    }
}

Mat4 TMXLayer::tileToNodeTransform()
{
    const float scale = _director->getContentScaleFactor();
    const float w = _mapTileSize.width / scale;
    const float h = _mapTileSize.height / scale;
    // Row 0 is the top row, so it starts at the greatest y. In an orthogonal layer of 10 rows with
    // tiles 32 high, offY is 288: row 3 lies at 288 - 96 = 192 and row 9 at 0.
    const float offY = (_layerSize.height - 1) * h;
    AffineTransform t{1, 0, 0, 1, 0, 0};
    switch (_layerOrientation) {
    case TMXOrientationOrtho:
        t = AffineTransform{w, 0, 0, -h, 0, offY};
        break;
    case TMXOrientationIso: {
        // Shifts the diamond right so that its left corner does not fall below x 0. For 4 by 4
        // tiles of 64 by 32, tile (0, 0) lands at (96, 96).
        const float offX = (_layerSize.width - 1) * w / 2;
        t = AffineTransform{w / 2, -h / 2, -w / 2, -h / 2, offX, offY};
        break;
    }
    case TMXOrientationHex:
        t = AffineTransform{h * std::sqrt(0.75f), -h / 2, 0, -h, 0, offY};
        break;
    default:
        break;
    }
    _tileToNodeTransform = affineTransformToMat4(t);
    return _tileToNodeTransform;
}

Vec2 TMXLayer::getPositionAt(const Vec2& pos)
{
    return applyTransformToPoint(pos, _tileToNodeTransform);
}

void TMXLayer::setupTiles()
{
    if (_texture) {
        // Texture coordinates are divided by this size when the quads are built, and it is known
        // only once the image has loaded.
        if (_tileSet)
            _tileSet->_imageSize = _texture->getContentSizeInPixels();
        // Nearest filtering keeps the edge of a tile from blending with its neighbours in the
        // tileset image.
        _texture->setAliasTexParameters();
    }
    parseInternalProperties();
}

void TMXLayer::parseInternalProperties()
{
    const Value vertexZ = getProperty("cc_vertexz");
    if (vertexZ.isNull())
        return;
    // The property is either the word "automatic", which derives a depth from each tile's position
    // and switches to the alpha-test shader, or a number used for the whole layer. Without the
    // property the depth stays 0.
    if (vertexZ.asString() == "automatic") {
        _useAutomaticVertexZ = true;
        const Value alphaFunc = getProperty("cc_alpha_func");
        const float alphaValue = alphaFunc.isNull() ? 0.0f : alphaFunc.asFloat();
        GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColorAlphaTest");
        setGLProgram(program);
        if (program) {
            // A uniform is written to the program in use, so the program is made current before
            // the value is set.
            program->use();
            program->setUniformLocationWith1f(program->getUniformLocation("CC_alpha_value"), alphaValue);
        }
    } else {
        _vertexZvalue = vertexZ.asInt();
    }
}

int TMXLayer::getVertexZForPos(const Vec2& pos) const
{
    if (!_useAutomaticVertexZ)
        return _vertexZvalue;
    // Tiles further down the map get a larger Z. With 10 orthogonal rows, row 0 gets -10 and row 9
    // gets -1. In a 4 by 4 isometric layer, tile (0, 0) gets -8 and tile (3, 3) gets -2. Hexagonal
    // layers get 0 throughout.
    switch (_layerOrientation) {
    case TMXOrientationOrtho:
        return static_cast<int>(-(_layerSize.height - pos.y));
    case TMXOrientationIso:
        return static_cast<int>(-(static_cast<float>(static_cast<int>(_layerSize.width + _layerSize.height))
                                  - (pos.x + pos.y)));
    default:
        return 0;
    }
}

// ---- geometry ----

void TMXLayer::updateTotalQuads()
{
    // Any tile change leads to a complete rebuild, but several changes between two draws cost just
    // one. The caller must have checked _tiles and _tileSet, which are used below without a test.
    if (!_quadsDirty)
        return;
    const float scale = _director->getContentScaleFactor();
    const Size tileSize(_tileSet->_tileSize.width / scale, _tileSet->_tileSize.height / scale);
    const Size textureSize = _tileSet->_imageSize;
    const int firstGID = _tileSet->_firstGid;
    const int width = _tilesWidth;
    const int height = _tilesHeight;
    const size_t tileCount = static_cast<size_t>(width) * static_cast<size_t>(height);

    _tileToQuadIndex.clear();
    // -1 marks a cell without a quad. updateTiles() relies on it to skip such cells.
    _tileToQuadIndex.resize(tileCount, -1);
    _totalQuads.clear();
    _vertexZOffsets.clear();

    const Color4B white(255, 255, 255, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t tileIndex = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width);
            const uint32_t tileGID = _tiles[tileIndex];
            // GIDs of other tilesets (below the first GID) are not drawn.
            if (tileGID == 0 || static_cast<int64_t>(tileGID & static_cast<uint32_t>(kTMXFlippedMask)) < firstGID)
                continue;
            _tileToQuadIndex[tileIndex] = static_cast<int>(_totalQuads.size());
            _totalQuads.emplace_back();
            PosColorTexQuad& quad = _totalQuads.back();

            const Vec2 tilePos(static_cast<float>(x), static_cast<float>(y));
            const Vec2 origin = applyTransformToPoint(tilePos, _tileToNodeTransform);
            const auto z = static_cast<float>(getVertexZForPos(tilePos));
            // For now the map counts the tiles of each Z. The loop after the quads turns these
            // counts into start slots.
            ++_vertexZOffsets[static_cast<int>(z)];

            float left = origin.x;
            float bottom = origin.y;
            float right;
            float top;
            // A diagonal flip exchanges the two axes, so the tile covers its height in x and its
            // width in y.
            if (tileGID & kTMXTileDiagonalFlag) {
                right = origin.x + tileSize.height;
                top = origin.y + tileSize.width;
            } else {
                right = origin.x + tileSize.width;
                top = origin.y + tileSize.height;
            }
            // A flip swaps two edges of the rectangle while the texture coordinates stay as they
            // are, which mirrors the picture in place.
            if (tileGID & kTMXTileVerticalFlag)
                std::swap(bottom, top);
            if (tileGID & kTMXTileHorizontalFlag)
                std::swap(left, right);

            if (tileGID & kTMXTileDiagonalFlag) {
                // The corners are assigned transposed: going from bl to br moves along y here and
                // along x in the plain case.
                quad.bl.vertices = Vec3(left, top, z);
                quad.br.vertices = Vec3(left, bottom, z);
                quad.tl.vertices = Vec3(right, top, z);
                quad.tr.vertices = Vec3(right, bottom, z);
            } else {
                // bl receives the texture corner (u0, v0). Image rows count from the top, so that
                // corner belongs at the top edge of the tile.
                quad.bl.vertices = Vec3(left, top, z);
                quad.br.vertices = Vec3(right, top, z);
                quad.tl.vertices = Vec3(left, bottom, z);
                quad.tr.vertices = Vec3(right, bottom, z);
            }

            const Rect rect = _tileSet->getRectForGID(tileGID);
            // An unknown image size is replaced by 1 to avoid dividing by zero.
            const float tw = textureSize.width > 0 ? textureSize.width : 1.0f;
            const float th = textureSize.height > 0 ? textureSize.height : 1.0f;
            const float u0 = rect.origin.x / tw;
            const float u1 = u0 + rect.size.width / tw;
            const float v0 = rect.origin.y / th;
            const float v1 = v0 + rect.size.height / th;
            quad.bl.texCoords = Tex2F{u0, v0};
            quad.br.texCoords = Tex2F{u1, v0};
            quad.tl.texCoords = Tex2F{u0, v1};
            quad.tr.texCoords = Tex2F{u1, v1};
            quad.bl.colors = white;
            quad.br.colors = white;
            quad.tl.colors = white;
            quad.tr.colors = white;
        }
    }

    // Each z group owns a run of slots starting after the smaller groups.
    int slots = 0;
    // Replaces each count with the sum of those before it: counts of 3, 5 and 2 become the starts
    // 0, 3 and 8.
    for (auto& entry : _vertexZOffsets) {
        const int count = entry.second;
        entry.second = slots;
        slots += count;
    }
    // There is room for six indices for every quad, so even a view of the whole layer fits the
    // slots handed out in updateTiles().
    _indices.assign(_totalQuads.size() * 6, 0);

    updateVertexBuffer();
    _quadsDirty = false;
}

void TMXLayer::updateVertexBuffer()
{
    // Unbinds the current vertex array object, so that the buffer bindings made from here on are
    // not recorded in it.
    GLStateCache::bindVAO(0);
    const auto vertexCount = static_cast<int>(_totalQuads.size() * 4);
    if (vertexCount == 0)
        return;
    // The buffer is replaced only when it is too small. A layer that lost tiles keeps its larger
    // buffer and overwrites the front of it.
    if (!_vertexBuffer || _vertexBuffer->getVertexNumber() < vertexCount) {
        VertexBuffer* buffer = VertexBuffer::create(static_cast<int>(sizeof(PosColorTexVertex)), vertexCount,
                                                    VertexBuffer::USAGE_STATIC_DRAW);
        if (!buffer) {
            log("FastTMXLayer: no vertex buffer for %d vertices of layer \"%s\"", vertexCount, _layerName.c_str());
            return;
        }
        _vertexBuffer = buffer;
        VertexData* data = VertexData::create();
        // The offsets follow the vertex layout: three floats of position fill bytes 0 to 11, four
        // colour bytes start at 12 and the texture coordinates at 16.
        data->setStream(_vertexBuffer.get(), VertexStreamAttribute(0, GLProgram::VERTEX_ATTRIB_POSITION, GL_FLOAT, 3));
        data->setStream(_vertexBuffer.get(),
                        VertexStreamAttribute(12, GLProgram::VERTEX_ATTRIB_COLOR, GL_UNSIGNED_BYTE, 4, true));
        data->setStream(_vertexBuffer.get(), VertexStreamAttribute(16, GLProgram::VERTEX_ATTRIB_TEX_COORD, GL_FLOAT, 2));
        _vertexData = data;
        // The primitives refer to the old vertex data.
        releasePrimitives();
    }
    _vertexBuffer->updateVertices(_totalQuads.data(), vertexCount, 0);
}

void TMXLayer::updateTiles(const Rect& culledRect)
{
    const float scale = _director->getContentScaleFactor();
    Rect visibleTiles(culledRect.origin, Size(culledRect.size.width * scale, culledRect.size.height * scale));
    // The inverse matrix takes node positions to tile coordinates, so the visible rectangle
    // becomes a range of columns and rows.
    const Mat4 nodeToTile = _tileToNodeTransform.getInversed();
    visibleTiles = applyTransformToRect(visibleTiles, nodeToTile);

    // A tile's position is its bottom edge, and rows count downwards, so a point inside row y maps
    // to between y - 1 and y. With 10 rows of height 32, a point at height 200 gives 9 - 6.25 =
    // 2.75. Adding 1 gives 3.75, which rounds down to row 3, the one that covers 192 to 224.
    visibleTiles.origin.y += 1;
    // The size must be computed before the origin is rounded down, as it needs the exact far edge.
    // An origin of 2.75 with a size of 3.5 ends at 6.25, which gives 7 - 2 = 5 tiles, from 2 to 6.
    visibleTiles.size.width = std::ceil(visibleTiles.origin.x + visibleTiles.size.width) - std::floor(visibleTiles.origin.x);
    visibleTiles.size.height = std::ceil(visibleTiles.origin.y + visibleTiles.size.height) - std::floor(visibleTiles.origin.y);
    visibleTiles.origin.x = std::floor(visibleTiles.origin.x);
    visibleTiles.origin.y = std::floor(visibleTiles.origin.y);

    // Tileset tiles larger than a map tile reach into neighbouring tiles.
    const int width = _tilesWidth;
    const int height = _tilesHeight;
    int overX = 0;
    int overY = 0;
    const Size tileSize(_tileSet->_tileSize.width / scale, _tileSet->_tileSize.height / scale);
    // The longer side is used for both directions, because a diagonal flip can turn a tile's
    // height into its width.
    const float tileSide = std::max(tileSize.width, tileSize.height);
    if (_layerOrientation == TMXOrientationOrtho) {
        // At a content scale of 1, tiles 64 wide on a map grid of 32 give 2 - 1 = 1 extra column,
        // and tiles that fit the grid give 0.
        overX = clampedTileBound(std::ceil(tileSide / _mapTileSize.width) - 1, width);
        overY = clampedTileBound(std::ceil(tileSide / _mapTileSize.height) - 1, height);
    } else if (_layerOrientation == TMXOrientationIso) {
        Rect over(0, 0, std::max(0.0f, tileSide - _mapTileSize.width), std::max(0.0f, tileSide - _mapTileSize.height));
        over = applyTransformToRect(over, nodeToTile);
        overX = clampedTileBound(std::ceil(over.origin.x + over.size.width) - std::floor(over.origin.x), width);
        overY = clampedTileBound(std::ceil(over.origin.y + over.size.height) - std::floor(over.origin.y), height);
    }

    _indicesVertexZNumber.clear();
    // Each group's counter begins at its start slot and moves on with every visible tile. The
    // start values themselves stay untouched in _vertexZOffsets.
    for (auto& entry : _vertexZOffsets)
        _indicesVertexZNumber[entry.first] = entry.second;

    // The range runs from the lower bound up to, but not including, the upper one. Both are
    // clamped to the layer, so the cell lookups in the loop stay inside the arrays.
    const int fromY = clampedTileBound(visibleTiles.origin.y - static_cast<float>(overY), height);
    const int toY = clampedTileBound(
        std::ceil(visibleTiles.origin.y + visibleTiles.size.height + static_cast<float>(overY)), height);
    const int fromX = clampedTileBound(visibleTiles.origin.x - static_cast<float>(overX), width);
    const int toX = clampedTileBound(
        std::ceil(visibleTiles.origin.x + visibleTiles.size.width + static_cast<float>(overX)), width);
    for (int y = fromY; y < toY; ++y) {
        for (int x = fromX; x < toX; ++x) {
            const size_t tileIndex = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width);
            // A tile written behind the layer's back has no quad yet.
            if (_tiles[tileIndex] == 0 || _tileToQuadIndex[tileIndex] < 0)
                continue;
            // This must give the same Z as it did when the quads were built. Another value would
            // take a slot outside the run reserved for the tile's group.
            const int z = getVertexZForPos(Vec2(static_cast<float>(x), static_cast<float>(y)));
            const int slot = _indicesVertexZNumber[z]++;
            const auto k = static_cast<uint32_t>(_tileToQuadIndex[tileIndex]);
            uint32_t* at = &_indices[static_cast<size_t>(slot) * 6];
            // Two triangles share the edge between corners 1 and 2. Quad 5 gives the indices 20,
            // 21, 22 and 23, 22, 21.
            at[0] = 4 * k;
            at[1] = 4 * k + 1;
            at[2] = 4 * k + 2;
            at[3] = 4 * k + 3;
            at[4] = 4 * k + 2;
            at[5] = 4 * k + 1;
        }
    }

    for (auto& entry : _vertexZOffsets) {
        auto found = _indicesVertexZNumber.find(entry.first);
        // Taking the start away turns the counter into the number of visible tiles: a group that
        // starts at 3 and ends at 5 has 2. Groups with none are erased, so the map then lists just
        // the groups in view.
        found->second -= entry.second;
        if (found->second == 0)
            _indicesVertexZNumber.erase(found);
    }
}

void TMXLayer::updateIndexBuffer()
{
    const auto indexCount = static_cast<int>(_indices.size());
    if (indexCount == 0)
        return;
    // A 16-bit index reaches 65536 vertices, which is 16384 quads of four. Larger layers need
    // 32-bit indices.
    const auto type = _totalQuads.size() > MAX_QUADS_16BIT ? IndexBuffer::IndexType::INDEX_TYPE_UINT_32
                                                           : IndexBuffer::IndexType::INDEX_TYPE_SHORT_16;
    // The buffer is sized for all quads and not for the visible ones, so scrolling does not
    // replace it. A change of index type does.
    if (!_indexBuffer || _indexBuffer->getIndexNumber() < indexCount || _indexBuffer->getType() != type) {
        IndexBuffer* buffer = IndexBuffer::create(type, indexCount, IndexBuffer::USAGE_STATIC_DRAW);
        if (!buffer) {
            log("FastTMXLayer: no index buffer for %d indices of layer \"%s\"", indexCount, _layerName.c_str());
            return;
        }
        _indexBuffer = buffer;
        releasePrimitives();
    }
    // Only the slots in use: each visible group's run.
    for (const auto& entry : _indicesVertexZNumber) {
        const size_t first = static_cast<size_t>(_vertexZOffsets[entry.first]) * 6;
        const size_t count = static_cast<size_t>(entry.second) * 6;
        if (type == IndexBuffer::IndexType::INDEX_TYPE_UINT_32) {
            _indexBuffer->updateIndices(&_indices[first], static_cast<int>(count), static_cast<int>(first));
        } else {
            // _indices holds 32-bit values, so for a 16-bit buffer the run is first copied into
            // _indexScratch. The target offset stays the same, counted in indices.
            _indexScratch.assign(_indices.begin() + static_cast<std::ptrdiff_t>(first),
                                 _indices.begin() + static_cast<std::ptrdiff_t>(first + count));
            _indexBuffer->updateIndices(_indexScratch.data(), static_cast<int>(count), static_cast<int>(first));
        }
    }
}

void TMXLayer::updatePrimitives()
{
    // Both buffers are needed, and either may be absent after a failed creation or when the layer
    // has no quads.
    if (!_vertexData || !_indexBuffer)
        return;
    for (const auto& entry : _indicesVertexZNumber) {
        const int z = entry.first;
        const int start = _vertexZOffsets[z];
        auto found = _primitives.find(z);
        if (found != _primitives.end()) {
            // A known group keeps its primitive and gets a new range. Counts and starts are in
            // indices, so the tile numbers are multiplied by 6.
            found->second->setCount(entry.second * 6);
            found->second->setStart(start * 6);
            continue;
        }
        Primitive* primitive = Primitive::create(_vertexData.get(), _indexBuffer.get(), GL_TRIANGLES);
        if (!primitive)
            continue;
        primitive->setCount(entry.second * 6);
        primitive->setStart(start * 6);
        // The map holds a plain pointer, so it takes a reference of its own. releasePrimitives()
        // gives it back.
        primitive->retain();
        _primitives[z] = primitive;
    }
    // Groups that left the view draw nothing.
    for (auto& entry : _primitives) {
        // The primitive is kept with a count of 0, ready for when its group returns to view, and
        // draw() passes over it.
        if (_indicesVertexZNumber.find(entry.first) == _indicesVertexZNumber.end())
            entry.second->setCount(0);
    }
}

void TMXLayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!_texture || !_tiles || !_tileSet)
        return;
    // Remembered before the rebuild, which clears the flag. New quads need a new selection even if
    // the view stands still.
    const bool wasQuadsDirty = _quadsDirty;
    updateTotalQuads();

    const Camera* camera = Camera::getVisitingCamera();
    const Camera* defaultCamera = Camera::getDefaultCamera();
    // A camera other than the default one counts as changed on every draw. The comparison with
    // _lastViewRect below then avoids needless work.
    const bool viewChanged = camera != defaultCamera || (defaultCamera && defaultCamera->isViewProjectionUpdated());
    if (flags != 0 || _dirty || wasQuadsDirty || viewChanged) {
        const Size visible = _director->getVisibleSize();
        const Vec2 centre = camera ? camera->getPosition() : Vec2(visible.width / 2, visible.height / 2);
        Rect rect(centre.x - visible.width / 2, centre.y - visible.height / 2, visible.width, visible.height);
        // Brings the visible area from world space into the layer's own space, where updateTiles()
        // expects it.
        rect = applyTransformToRect(rect, transform.getInversed());
        // The default camera may report an update on frames where it did
        // not move: an unchanged view keeps the selection.
        if (flags != 0 || _dirty || wasQuadsDirty || !rect.equals(_lastViewRect)) {
            _lastViewRect = rect;
            updateTiles(rect);
            updateIndexBuffer();
            updatePrimitives();
        }
        _dirty = false;
    }

    // The list grows before the loop because the renderer is handed the address of each command.
    // Growing it in between could move commands that are already queued.
    if (_renderCommands.size() < _primitives.size())
        _renderCommands.resize(_primitives.size());
    // Colours already multiplied by alpha must not be multiplied again, so the source factor
    // depends on the texture.
    const BlendFunc blend = _texture->hasPremultipliedAlpha() ? BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}
                                                              : BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    size_t next = 0;
    for (const auto& entry : _primitives) {
        if (entry.second->getCount() <= 0)
            continue;
        // Commands are used without gaps, so next advances only for groups that draw something.
        PrimitiveCommand& command = _renderCommands[next++];
        command.init(static_cast<float>(entry.first), _texture->getName(), getGLProgramState(), blend, entry.second,
                     _modelViewTransform, flags);
        renderer->addCommand(&command);
    }
}

// ---- tiles ----

int TMXLayer::checkedTileIndex(const Vec2& pos, const char* caller) const
{
    return tmx_detail::tileIndexOrLog(_tiles, _tilesWidth, _tilesHeight, pos, "FastTMXLayer", caller, _layerName);
}

void TMXLayer::setFlaggedTileGIDByIndex(int index, uint32_t gid)
{
    // Writing the same value again is ignored, which spares a full rebuild of the quads. The index
    // is not checked here; callers pass one from checkedTileIndex().
    if (_tiles[index] == gid)
        return;
    _tiles[index] = gid;
    _quadsDirty = true;
    _dirty = true;
}

uint32_t TMXLayer::getTileGIDAt(const Vec2& pos, uint32_t* flags)
{
    const int index = checkedTileIndex(pos, "getTileGIDAt");
    uint32_t tile = 0;
    if (index >= 0) {
        tile = _tiles[index];
        // An empty cell may belong to a tile that getTileAt() turned into a sprite. Its GID, flags
        // included, is then kept beside the sprite.
        if (tile == 0) {
            const auto found = _spriteContainer.find(index);
            if (found != _spriteContainer.end())
                tile = found->second.second;
        }
    }
    if (flags)
        *flags = tile & static_cast<uint32_t>(kTMXFlipedAll);
    return tile & static_cast<uint32_t>(kTMXFlippedMask);
}

Sprite* TMXLayer::getTileAt(const Vec2& pos)
{
    const int index = checkedTileIndex(pos, "getTileAt");
    if (index < 0 || getTileGIDAt(pos) == 0)
        return nullptr;
    // The first request creates the sprite, and later ones return the same one.
    const auto found = _spriteContainer.find(index);
    if (found != _spriteContainer.end())
        return found->second.first;
    if (!_texture || !_tileSet)
        return nullptr;

    const uint32_t flaggedGID = _tiles[index];
    const Rect rect = tmx_detail::tileRect(_tileSet.get(), flaggedGID, _director->getContentScaleFactor());
    Sprite* tile = Sprite::createWithTexture(_texture.get(), rect, false);
    if (!tile)
        return nullptr;
    tile->setAnchorPoint(Vec2::ZERO);
    tile->setPosition(getPositionAt(pos));
    tile->setPositionZ(static_cast<float>(getVertexZForPos(pos)));
    tile->setOpacity(getOpacity());
    // The tag holds the cell index, by which removeChild() finds the entry again.
    tile->setTag(index);
    addChild(tile, index, index);
    _spriteContainer.emplace(index, std::make_pair(tile, flaggedGID));
    // Emptying the cell stops the layer from drawing the tile a second time under its sprite. The
    // old value has already been saved in the container.
    setFlaggedTileGIDByIndex(index, 0);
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
    // A GID below the tileset's first one would be stored but not drawn, so it is refused with a
    // message. 0 is let through, as it means removal.
    if (gid != 0 && _tileSet && static_cast<int64_t>(gid & static_cast<uint32_t>(kTMXFlippedMask)) < _tileSet->_firstGid) {
        log("FastTMXLayer::setTileGID: GID %u is below the first GID %d of the tileset", gid, _tileSet->_firstGid);
        return;
    }
    uint32_t currentFlags = 0;
    const uint32_t currentGID = getTileGIDAt(pos, &currentFlags);
    if (currentGID == gid && currentFlags == flags)
        return;
    const uint32_t flagged = gid | flags;
    if (gid == 0) {
        removeTileAt(pos);
        return;
    }
    if (currentGID == 0) {
        setFlaggedTileGIDByIndex(index, flagged);
        return;
    }
    const auto found = _spriteContainer.find(index);
    // A tile without a sprite exists only in the array, so changing its cell is enough. A tile
    // with a sprite is changed through that sprite below, and its cell stays 0.
    if (found == _spriteContainer.end()) {
        setFlaggedTileGIDByIndex(index, flagged);
        return;
    }
    Sprite* sprite = found->second.first;
    const Rect rect = tmx_detail::tileRect(_tileSet.get(), gid, _director->getContentScaleFactor());
    sprite->setTextureRect(rect, false, rect.size);
    reorderChild(sprite, index);
    // Cleared flags set the sprite up again too.
    if (flags || currentFlags)
        setupTileSprite(sprite, pos, flagged);
    // Keeps getTileGIDAt() right for this tile, since it reads the GID of a sprite tile from here.
    found->second.second = flagged;
}

void TMXLayer::removeTileAt(const Vec2& pos)
{
    const int index = checkedTileIndex(pos, "removeTileAt");
    if (index < 0 || getTileGIDAt(pos) == 0)
        return;
    // For a tile held as a sprite the cell is already 0 and this does nothing. Removing the sprite
    // below then clears the tile.
    setFlaggedTileGIDByIndex(index, 0);
    const auto found = _spriteContainer.find(index);
    if (found != _spriteContainer.end())
        removeChild(found->second.first, true);
}

void TMXLayer::setupTileSprite(Sprite* sprite, const Vec2& pos, uint32_t gid)
{
    tmx_detail::setupTileSprite(sprite, getPositionAt(pos), static_cast<float>(getVertexZForPos(pos)), getOpacity(),
                                gid);
}

void TMXLayer::removeChild(Node* node, bool cleanup)
{
    if (!node)
        return;
    // The tag gives a quick lookup, but it can be altered from outside, so the entry counts only
    // if it holds this very node. Children that are not tiles have no entry and are simply
    // removed.
    auto found = _spriteContainer.find(node->getTag());
    if (found == _spriteContainer.end() || found->second.first != node) {
        // A tile sprite whose tag was changed.
        found = std::find_if(_spriteContainer.begin(), _spriteContainer.end(),
                             [node](const auto& entry) { return entry.second.first == node; });
    }
    if (found != _spriteContainer.end())
        _spriteContainer.erase(found);
    Node::removeChild(node, cleanup);
}

void TMXLayer::removeAllChildrenWithCleanup(bool cleanup)
{
    // Tiles that had become sprites are gone after this, as their cells were emptied. Tiles still
    // held in the array are not affected.
    _spriteContainer.clear();
    Node::removeAllChildrenWithCleanup(cleanup);
}

Value TMXLayer::getProperty(const std::string& propertyName) const
{
    return tmx_detail::valueOrNull(_properties, propertyName);
}

} // namespace experimental
} // namespace veved2d

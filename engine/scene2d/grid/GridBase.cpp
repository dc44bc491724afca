/*
 * Captures what a node draws in a texture and draws that texture back on a mesh whose points can
 * be moved. The create functions lead to one initWithSize(), which sets texture, rectangle and
 * step before it builds the mesh from them. For a frame, beforeDraw() starts the capture, the node
 * draws, and afterDraw() ends it, restores the view and blits; the two calls must come in pairs.
 * Grid3D shares corner points between neighbouring cells, while TiledGrid3D gives each tile four
 * of its own. Both draw _vertices and keep the resting shape in _baseVertices, which reuse()
 * renews.
 */
#include "engine/scene2d/grid/GridBase.h"

#include "engine/base/Log.h"
#include "engine/base/Utils.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/materials/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/actions/Action.h"
#include "engine/scene2d/grid/GridGrabber.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace veved2d {

namespace {

// A 16-bit index reaches 0 to 65535. A grid of 255 x 255 cells has 256 * 256 = 65536 vertices and
// just fits.
constexpr double kMaxGridVertices = 65536.0;
// A tile has four vertices of its own, so 16384 tiles use 65536 of them; 128 x 128 is the largest
// square.
constexpr double kMaxGridTiles = 16384.0;

// TiledGrid3D::blit() hands its tiles to GL as a plain float array, so padding inside Quad3 would
// shift the later points.
static_assert(sizeof(Quad3) == 12 * sizeof(float), "a tile is drawn as 12 packed floats");

// Such a rectangle stands for the whole texture. Origin and size must both be zero, so a rectangle
// at the origin with a real size is kept as given.
bool isZeroRect(const Rect& rect)
{
    return std::fabs(rect.origin.x) <= FLT_EPSILON && std::fabs(rect.origin.y) <= FLT_EPSILON
        && std::fabs(rect.size.width) <= FLT_EPSILON && std::fabs(rect.size.height) <= FLT_EPSILON;
}

// 0.5 and NaN fail the first test, 2.5 the second.
bool isWholeAtLeastOne(float value)
{
    return value >= 1.0f && std::floor(value) == value;
}

} // namespace

// GridBase

GridBase* GridBase::create(const Size& gridSize)
{
    return initAutoreleased(new GridBase(), [&](GridBase* g) { return g->initWithSize(gridSize); });
}

GridBase* GridBase::create(const Size& gridSize, Texture2D* texture, bool flipped)
{
    return initAutoreleased(new GridBase(),
                            [&](GridBase* g) { return g->initWithSize(gridSize, texture, flipped); });
}

GridBase::GridBase() = default;

GridBase::~GridBase() = default;

bool GridBase::initWithSize(const Size& gridSize)
{
    return initWithSize(gridSize, Rect::ZERO);
}

// Makes a blank texture from the window's size in pixels and passes it on to the init that does
// the rest. Each way out after the allocation frees the pixel buffer, and each way out after the
// texture is made drops the local reference.
bool GridBase::initWithSize(const Size& gridSize, const Rect& rect)
{
    const Size winSize = Director::getInstance()->getWinSizeInPixels(); // the view's, 65536 a side at most
    const int width = nextPOT(static_cast<int>(static_cast<unsigned>(winSize.width)));
    const int height = nextPOT(static_cast<int>(static_cast<unsigned>(winSize.height)));
    // Four bytes per pixel: 2048 x 1024 gives 8388608 bytes. The sides are widened before they are
    // multiplied, since the product could overflow an int.
    const size_t length = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;

    // calloc clears the pixels, so the texture starts fully transparent. Asking for at least one
    // byte matters because calloc(0) may return null, which would look like a lack of memory.
    void* data = std::calloc(length ? length : 1, 1);
    if (!data) {
        log("GridBase::initWithSize error: no memory for a %d x %d texture", width, height);
        return false;
    }
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) {
        std::free(data);
        return false;
    }
    if (!texture->initWithData(data, static_cast<ssize_t>(length), Texture2D::PixelFormat::RGBA8888, width, height,
                               Size(static_cast<float>(width), static_cast<float>(height)))) {
        log("GridBase::initWithSize error: the %d x %d grid texture cannot be made", width, height);
        std::free(data);
        texture->release();
        return false;
    }
    std::free(data);
    const bool result = initWithSize(gridSize, texture, false, rect);
    // Gives up the reference that came from new. After a good init the texture lives on through
    // _texture; after a refused one this lets it go.
    texture->release();
    return result;
}

bool GridBase::initWithSize(const Size& gridSize, Texture2D* texture, bool flipped)
{
    return initWithSize(gridSize, texture, flipped, Rect::ZERO);
}

// The other overloads end here. Texture and size are checked before a member is touched, so a
// refused call leaves the grid as it was. gridSizeFits() is virtual, so the vertex or tile limit
// of the derived kind already applies.
bool GridBase::initWithSize(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect)
{
    if (!texture) {
        log("GridBase::initWithSize error: a grid needs a texture");
        return false;
    }
    if (!gridSizeFits(gridSize, "initWithSize"))
        return false;

    bool result = true;
    _active = false;
    _reuseGrid = 0;
    _gridSize = gridSize;

    _texture = texture;
    _isTextureFlipped = flipped;

    if (isZeroRect(rect))
        _gridRect = Rect(Vec2::ZERO, _texture->getContentSize());
    else
        _gridRect = rect;
    // The size of one cell: a rectangle 480 wide over 15 columns gives 32. The size check has
    // ruled out a division by zero.
    _step.x = _gridRect.size.width / _gridSize.width;
    _step.y = _gridRect.size.height / _gridSize.height;

    // Without a grabber the init reports failure but still finishes the other fields and the mesh.
    // The drawing methods test for the missing grabber.
    _grabber.adopt(new (std::nothrow) Grabber());
    if (_grabber)
        _grabber->grab(_texture.get());
    else
        result = false;

    _shaderProgram = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTexture");
    // Must stay last, as the mesh is built from the texture, flip flag, rectangle and step set
    // above.
    calculateVertexPoints();
    return result;
}

bool GridBase::gridSizeFits(const Size& gridSize, const char* caller) const
{
    if (isWholeAtLeastOne(gridSize.width) && isWholeAtLeastOne(gridSize.height))
        return true;
    log("GridBase::%s error: grid size %g x %g is not a whole number of cells of at least 1 x 1", caller,
        static_cast<double>(gridSize.width), static_cast<double>(gridSize.height));
    return false;
}

// Runs at each mesh build and not just at init, because setTextureFlipped() builds again from
// whatever texture and size the grid has by then.
bool GridBase::meshCanBeCalculated(const char* kind) const
{
    if (!_texture) {
        log("%s::calculateVertexPoints error: no texture, so no mesh", kind);
        return false;
    }
    return gridSizeFits(_gridSize, "calculateVertexPoints");
}

// Guards against a mesh built for a size other than the present _gridSize, where a position can be
// inside the grid and yet past the end of the arrays. The element comes as a double so that it is
// compared before it is narrowed to int. A negative one is not tested here; the callers have
// already refused negative positions.
bool GridBase::elementInMesh(const Vec2& position, double element, size_t elements, const char* kind,
                             const char* caller) const
{
    if (element < static_cast<double>(elements))
        return true;
    log("%s::%s error: position (%g, %g) is outside the mesh of %zu elements, made for another grid size", kind,
        caller, static_cast<double>(position.x), static_cast<double>(position.y), elements);
    return false;
}

void GridBase::setActive(bool active)
{
    _active = active;
    if (!active) {
        Director* director = Director::getInstance();
        // Sets the projection to the kind it already has; the call is made for its effect on the
        // director's matrices, not to change the kind.
        director->setProjection(director->getProjection());
    }
}

void GridBase::setTextureFlipped(bool flipped)
{
    if (_isTextureFlipped != flipped) {
        _isTextureFlipped = flipped;
        // In the derived grids this builds the mesh anew, so moved points return to rest and the
        // base is replaced too. The test above spares them when the flag does not change.
        calculateVertexPoints();
    }
}

// Saves the director's projection for afterDraw() and draws in window pixels from here on. One
// field holds the saved value, so a second call before afterDraw() would overwrite it.
void GridBase::beforeDraw()
{
    Director* director = Director::getInstance();
    _directorProjection = director->getProjection();
    set2DProjection();
    const Size size = director->getWinSizeInPixels();
    glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
    if (_grabber)
        _grabber->beforeRender(_texture.get());
}

// Undoes beforeDraw() and then draws the mesh. The capture ends first, so that the mesh is not
// drawn into the texture it reads from. Projection and viewport come next, because the blit has to
// use the scene's view and not the flat one of the capture.
void GridBase::afterDraw(Node*)
{
    if (_grabber)
        _grabber->afterRender(_texture.get());

    Director* director = Director::getInstance();
    director->setProjection(_directorProjection);
    director->setViewport();
    const experimental::Viewport& vp = Camera::getDefaultViewport();
    // Comes after the director's own setViewport(), so the default camera viewport is the one that
    // holds for the blit.
    glViewport(static_cast<GLint>(vp._left), static_cast<GLint>(vp._bottom), static_cast<GLsizei>(vp._width),
               static_cast<GLsizei>(vp._height));

    GLStateCache::bindTexture2D(_texture ? _texture->getName() : 0);
    // The hooks around the blit let a grid change GL state and put it back; Grid3D uses them for
    // the depth test.
    beforeBlit();
    blit();
    afterBlit();
}

// Maps one unit to one pixel with the origin at the lower left. It overwrites the top of the
// projection and modelview stacks without a push, so the caller has to restore them; afterDraw()
// does so through setProjection().
void GridBase::set2DProjection()
{
    Director* director = Director::getInstance();
    const Size size = director->getWinSizeInPixels();

    director->loadIdentityMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    Mat4 orthoMatrix;
    Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1, 1, &orthoMatrix);
    director->multiplyMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, orthoMatrix);
    director->loadIdentityMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    // The matrix was changed through the director, so the state cache has to be told that its
    // projection is out of date.
    GLStateCache::markProjectionMatrixDirty();
}

// Draws indexed triangles straight from client memory. The arrays must stay alive and unchanged
// until glDrawElements() returns, and no buffer object may be bound, or GL would take the pointers
// as offsets into it.
void GridBase::drawMesh(const float* vertices, const float* texCoords, const uint16_t* indices, int indexCount)
{
    // This also covers a mesh that was not built: its index count is 0, so the array pointers,
    // which may be null, are not used.
    if (!_shaderProgram || indexCount <= 0)
        return;
    GLStateCache::enableVertexAttribs((1u << GLProgram::VERTEX_ATTRIB_POSITION)
                                      | (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD));
    _shaderProgram->use();
    // Follows use(), since GL writes uniforms to the program in use.
    _shaderProgram->setUniformsForBuiltins();
    // Stride 0 means tightly packed: three floats per position, two per texture coordinate.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, indices);
}

// Grid3D

Grid3D* Grid3D::create(const Size& gridSize)
{
    return create(gridSize, Rect::ZERO);
}

Grid3D* Grid3D::create(const Size& gridSize, const Rect& rect)
{
    return initAutoreleased(new Grid3D(), [&](Grid3D* g) { return g->initWithSize(gridSize, rect); });
}

Grid3D* Grid3D::create(const Size& gridSize, Texture2D* texture, bool flipped)
{
    return create(gridSize, texture, flipped, Rect::ZERO);
}

Grid3D* Grid3D::create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect)
{
    return initAutoreleased(new Grid3D(),
                            [&](Grid3D* g) { return g->initWithSize(gridSize, texture, flipped, rect); });
}

bool Grid3D::gridSizeFits(const Size& gridSize, const char* caller) const
{
    if (!GridBase::gridSizeFits(gridSize, caller))
        return false;
    // There is one more vertex than cells along each side. In double the product cannot overflow
    // as an int would, and an infinite side gives an infinite count, which is refused.
    const double vertices = (static_cast<double>(gridSize.width) + 1) * (static_cast<double>(gridSize.height) + 1);
    if (vertices <= kMaxGridVertices)
        return true;
    log("Grid3D::%s error: grid size %g x %g has %.0f vertices, more than 16-bit indices reach", caller,
        static_cast<double>(gridSize.width), static_cast<double>(gridSize.height), vertices);
    return false;
}

// Turns a position into an index that fits both vertex arrays, or -1 after a log line. Both upper
// bounds are included, because a side of n cells has n + 1 vertices. NaN fails the comparisons and
// is refused as well.
int Grid3D::vertexIndex(const Vec2& position, const char* caller) const
{
    if (position.x >= 0 && position.x <= _gridSize.width && position.y >= 0 && position.y <= _gridSize.height) {
        // Vertices lie column by column. On a 4 x 3 grid, (2, 1) is 2 * 4 + 1 = 9. Positions need
        // to be whole, as the floor is taken of the sum: (0.5, 0) gives 2, which is the vertex (0,
        // 2).
        const double element = std::floor(static_cast<double>(position.x) * (static_cast<double>(_gridSize.height) + 1)
                                          + static_cast<double>(position.y));
        // Three floats make one vertex. The shorter array counts, since the same index is used for
        // reading either one; before a mesh is built this is 0 and each position is refused.
        const size_t elements = std::min(_vertices.size(), _baseVertices.size()) / 3;
        return elementInMesh(position, element, elements, "Grid3D", caller) ? static_cast<int>(element) : -1;
    }
    log("Grid3D::%s error: position (%g, %g) is outside the %g x %g grid", caller, static_cast<double>(position.x),
        static_cast<double>(position.y), static_cast<double>(_gridSize.width),
        static_cast<double>(_gridSize.height));
    return -1;
}

Vec3 Grid3D::getVertex(const Vec2& position) const
{
    const int i = vertexIndex(position, "getVertex");
    if (i < 0)
        return Vec3(0, 0, 0);
    const float* v = &_vertices[static_cast<size_t>(i) * 3];
    return Vec3(v[0], v[1], v[2]);
}

Vec3 Grid3D::getBaseVertex(const Vec2& position) const
{
    const int i = vertexIndex(position, "getBaseVertex");
    if (i < 0)
        return Vec3(0, 0, 0);
    const float* v = &_baseVertices[static_cast<size_t>(i) * 3];
    return Vec3(v[0], v[1], v[2]);
}

// Changes the drawn shape and leaves the base alone. The vertex is shared, so up to four cells
// bend with it.
void Grid3D::setVertex(const Vec2& position, const Vec3& vertex)
{
    const int i = vertexIndex(position, "setVertex");
    if (i < 0)
        return;
    float* v = &_vertices[static_cast<size_t>(i) * 3];
    v[0] = vertex.x;
    v[1] = vertex.y;
    v[2] = vertex.z;
}

// Switches depth test and depth writing on for the blit and remembers what was set before. The
// flag must keep its value until afterBlit(), or the saved state would not be put back.
void Grid3D::beforeBlit()
{
    if (!_needDepthTestForBlit)
        return;
    _oldDepthTestValue = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    _oldDepthWriteValue = depthWrite == GL_TRUE;

    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    // The engine's default state block is kept in step with the direct GL calls; otherwise it
    // would describe a depth state that GL no longer has.
    if (auto* defaults = RenderState::StateBlock::_defaultState) {
        defaults->setDepthTest(true);
        defaults->setDepthWrite(true);
    }
}

void Grid3D::afterBlit()
{
    if (!_needDepthTestForBlit)
        return;
    if (_oldDepthTestValue)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    // Test and mask are saved apart and put back apart, as either can be on without the other.
    glDepthMask(_oldDepthWriteValue ? GL_TRUE : GL_FALSE);
    if (auto* defaults = RenderState::StateBlock::_defaultState) {
        defaults->setDepthTest(_oldDepthTestValue);
        defaults->setDepthWrite(_oldDepthWriteValue);
    }
}

void Grid3D::blit()
{
    drawMesh(_vertices.data(), _texCoordinates.data(), _indices.data(), static_cast<int>(_indices.size()));
}

// Makes the deformed shape the new resting shape, so the next effect starts where the last one
// stopped, and uses up one count. At a count of 0 or below nothing changes.
void Grid3D::reuse()
{
    if (_reuseGrid > 0) {
        _baseVertices = _vertices;
        --_reuseGrid;
    }
}

// Builds the flat mesh with its texture coordinates and indices, and drops any deformation. When
// the check fails, the mesh from before stays as it is.
void Grid3D::calculateVertexPoints()
{
    if (!meshCanBeCalculated("Grid3D"))
        return;
    const float width = static_cast<float>(_texture->getPixelsWide());
    const float height = static_cast<float>(_texture->getPixelsHigh());
    const float imageH = _texture->getContentSizeInPixels().height;
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    // A 2 x 1 grid has 3 * 2 = 6 vertices, so 18 position floats, 12 texture floats and 12
    // indices.
    const size_t count = static_cast<size_t>(columns + 1) * static_cast<size_t>(rows + 1);

    _vertices.assign(count * 3, 0.0f);
    _baseVertices.clear();
    _texCoordinates.assign(count * 2, 0.0f);
    _indices.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows) * 6, 0);

    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            // Numbers the cells row by row, unlike the vertices. This affects just the order in
            // which the triangles are drawn.
            const size_t cell = static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(x);
            const float x1 = static_cast<float>(x) * _step.x + _gridRect.origin.x;
            const float x2 = x1 + _step.x;
            const float y1 = static_cast<float>(y) * _step.y + _gridRect.origin.y;
            const float y2 = y1 + _step.y;

            // The corners run from lower left to lower right, upper right and upper left, with the
            // numbering of vertexIndex(). In a 2 x 1 grid the first cell has a = 0, b = 2, c = 3
            // and d = 1, which gives the triangles 0 2 1 and 2 3 1. The limit in gridSizeFits()
            // keeps the numbers within 16 bits.
            const auto a = static_cast<uint16_t>(x * (rows + 1) + y);
            const auto b = static_cast<uint16_t>((x + 1) * (rows + 1) + y);
            const auto c = static_cast<uint16_t>((x + 1) * (rows + 1) + (y + 1));
            const auto d = static_cast<uint16_t>(x * (rows + 1) + (y + 1));
            const uint16_t cellIndices[6] = {a, b, d, b, c, d};
            std::memcpy(&_indices[cell * 6], cellIndices, sizeof(cellIndices));

            const uint16_t corners[4] = {a, b, c, d};
            const float xs[4] = {x1, x2, x2, x1};
            const float ys[4] = {y1, y1, y2, y2};
            // An inner vertex is written by each of the four cells around it, and the last write
            // stays.
            for (int i = 0; i < 4; ++i) {
                const size_t at = corners[i];
                _vertices[at * 3] = xs[i];
                _vertices[at * 3 + 1] = ys[i];
                _vertices[at * 3 + 2] = 0.0f;
                // A flipped texture is mirrored within its content height, not within its full
                // pixel height. With a content height of 320 and 512 pixels, y = 32 becomes 288
                // and the coordinate 0.5625 instead of 0.0625.
                const float vy = _isTextureFlipped ? imageH - ys[i] : ys[i];
                _texCoordinates[at * 2] = xs[i] / width;
                _texCoordinates[at * 2 + 1] = vy / height;
            }
        }
    }
    // Copied at the end, so the base starts out equal to the drawn shape.
    _baseVertices = _vertices;
}

// TiledGrid3D

TiledGrid3D* TiledGrid3D::create(const Size& gridSize)
{
    return create(gridSize, Rect::ZERO);
}

TiledGrid3D* TiledGrid3D::create(const Size& gridSize, const Rect& rect)
{
    return initAutoreleased(new TiledGrid3D(), [&](TiledGrid3D* g) { return g->initWithSize(gridSize, rect); });
}

TiledGrid3D* TiledGrid3D::create(const Size& gridSize, Texture2D* texture, bool flipped)
{
    return create(gridSize, texture, flipped, Rect::ZERO);
}

TiledGrid3D* TiledGrid3D::create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect)
{
    return initAutoreleased(new TiledGrid3D(),
                            [&](TiledGrid3D* g) { return g->initWithSize(gridSize, texture, flipped, rect); });
}

bool TiledGrid3D::gridSizeFits(const Size& gridSize, const char* caller) const
{
    if (!GridBase::gridSizeFits(gridSize, caller))
        return false;
    // Tiles are counted here and not shared corners, as each brings four vertices. The double
    // keeps large sides from overflowing.
    const double tiles = static_cast<double>(gridSize.width) * static_cast<double>(gridSize.height);
    if (tiles <= kMaxGridTiles)
        return true;
    log("TiledGrid3D::%s error: grid size %g x %g has %.0f tiles, more than 16-bit indices reach", caller,
        static_cast<double>(gridSize.width), static_cast<double>(gridSize.height), tiles);
    return false;
}

// Works like Grid3D::vertexIndex(), but the upper bounds are excluded, because a side of n cells
// has n tiles.
int TiledGrid3D::tileIndex(const Vec2& position, const char* caller) const
{
    if (position.x >= 0 && position.x < _gridSize.width && position.y >= 0 && position.y < _gridSize.height) {
        // Tiles lie column by column: on a 4 x 3 grid, (2, 1) is 2 * 3 + 1 = 7.
        const double element = std::floor(static_cast<double>(position.x) * static_cast<double>(_gridSize.height)
                                          + static_cast<double>(position.y));
        // The arrays hold whole tiles, so their sizes need no division.
        const size_t elements = std::min(_vertices.size(), _baseVertices.size());
        return elementInMesh(position, element, elements, "TiledGrid3D", caller) ? static_cast<int>(element) : -1;
    }
    log("TiledGrid3D::%s error: position (%g, %g) is outside the %g x %g grid", caller,
        static_cast<double>(position.x), static_cast<double>(position.y), static_cast<double>(_gridSize.width),
        static_cast<double>(_gridSize.height));
    return -1;
}

Quad3 TiledGrid3D::getTile(const Vec2& position) const
{
    const int i = tileIndex(position, "getTile");
    return i < 0 ? Quad3() : _vertices[static_cast<size_t>(i)];
}

Quad3 TiledGrid3D::getBaseTile(const Vec2& position) const
{
    const int i = tileIndex(position, "getBaseTile");
    return i < 0 ? Quad3() : _baseVertices[static_cast<size_t>(i)];
}

// Replaces the four corners of one tile in the drawn shape. Neighbours share no vertex with it, so
// tiles can move apart; the base stays as it was.
void TiledGrid3D::setTile(const Vec2& position, const Quad3& coords)
{
    const int i = tileIndex(position, "setTile");
    if (i >= 0)
        _vertices[static_cast<size_t>(i)] = coords;
}

void TiledGrid3D::blit()
{
    // The tiles of the mesh as it was made, whatever the grid size says now.
    const int indexCount = static_cast<int>(_indices.size());
    // front() on an empty vector is undefined, so an empty mesh passes null, which drawMesh() does
    // not reach because the index count is 0.
    drawMesh(_vertices.empty() ? nullptr : &_vertices.front().bl.x, _texCoordinates.data(), _indices.data(),
             indexCount);
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    // Counts indices and not distinct vertices: four tiles add 24.
    renderer->addDrawnVertices(indexCount);
}

// The tiles as they now lie become the base for the next effect, at the cost of one count.
void TiledGrid3D::reuse()
{
    if (_reuseGrid > 0) {
        _baseVertices = _vertices;
        --_reuseGrid;
    }
}

// Builds the flat tiles with eight texture floats and six indices apiece. When the check fails,
// the earlier mesh is left untouched.
void TiledGrid3D::calculateVertexPoints()
{
    if (!meshCanBeCalculated("TiledGrid3D"))
        return;
    const float width = static_cast<float>(_texture->getPixelsWide());
    const float height = static_cast<float>(_texture->getPixelsHigh());
    const float imageH = _texture->getContentSizeInPixels().height;
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    const size_t count = static_cast<size_t>(columns) * static_cast<size_t>(rows);

    _vertices.assign(count, Quad3());
    _baseVertices.clear();
    _texCoordinates.assign(count * 8, 0.0f);
    _indices.assign(count * 6, 0);

    size_t tile = 0;
    for (int x = 0; x < columns; ++x) {
        // The tile counter runs along with the inner loop, so it equals x * rows + y, the formula
        // in tileIndex(). Swapping the loops would break that match.
        for (int y = 0; y < rows; ++y, ++tile) {
            const float x1 = static_cast<float>(x) * _step.x + _gridRect.origin.x;
            const float x2 = x1 + _step.x;
            const float y1 = static_cast<float>(y) * _step.y + _gridRect.origin.y;
            const float y2 = y1 + _step.y;

            Quad3& quad = _vertices[tile];
            quad.bl = Vec3(x1, y1, 0);
            quad.br = Vec3(x2, y1, 0);
            quad.tl = Vec3(x1, y2, 0);
            quad.tr = Vec3(x2, y2, 0);

            // When flipped, the lower edge gets the higher coordinate, mirrored within the content
            // height as in Grid3D.
            const float ty1 = (_isTextureFlipped ? imageH - y1 : y1) / height;
            const float ty2 = (_isTextureFlipped ? imageH - y2 : y2) / height;
            // The order is lower left, lower right, upper left, upper right. It must match the
            // layout of Quad3 in memory, since GL pairs positions and coordinates by index.
            const float coords[8] = {x1 / width, ty1, x2 / width, ty1, x1 / width, ty2, x2 / width, ty2};
            std::memcpy(&_texCoordinates[tile * 8], coords, sizeof(coords));

            // The last allowed tile, 16383, starts at 65532, so its fourth vertex is 65535 and
            // still fits.
            const auto base = static_cast<uint16_t>(tile * 4);
            // Two triangles share the edge from lower right to upper left: tile 2 gives 8 9 10 and
            // 9 10 11. They wind in opposite directions, so the mesh needs face culling to be off.
            const uint16_t tileIndices[6] = {base,
                                             static_cast<uint16_t>(base + 1),
                                             static_cast<uint16_t>(base + 2),
                                             static_cast<uint16_t>(base + 1),
                                             static_cast<uint16_t>(base + 2),
                                             static_cast<uint16_t>(base + 3)};
            std::memcpy(&_indices[tile * 6], tileIndices, sizeof(tileIndices));
        }
    }
    // Drawn shape and base are equal until the first setTile().
    _baseVertices = _vertices;
}

} // namespace veved2d

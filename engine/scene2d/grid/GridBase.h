#pragma once

#include "engine/base/Director.h"
#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"

#include <cstdint>
#include <vector>

namespace veved2d {

namespace binder {
template <class T>
struct Construct;
}

class GLProgram;
class Grabber;
class Node;
class Texture2D;

// The four corners of a tile.
struct Quad3 {
    Vec3 bl;
    Vec3 br;
    Vec3 tl;
    Vec3 tr;
};

// An off-screen picture of a node's subtree drawn back through a mesh.
// Between beforeDraw and afterDraw everything lands in the grid's texture;
// afterDraw then blits the texture over the mesh. Main thread only.
class GridBase : public Ref {
public:
    // A screen-sized texture; null when the grid cannot be made.
    static GridBase* create(const Size& gridSize);
    static GridBase* create(const Size& gridSize, Texture2D* texture, bool flipped);

    ~GridBase() override;

    // With a zero rectangle.
    bool initWithSize(const Size& gridSize);
    // Makes a texture of the window size in pixels, each side rounded up to
    // a power of two.
    bool initWithSize(const Size& gridSize, const Rect& rect);
    bool initWithSize(const Size& gridSize, Texture2D* texture, bool flipped);
    // The zero rectangle covers the whole texture. Fails with a log line
    // without a texture, or for a grid size that is not a whole number of
    // cells (at least 1 x 1) the mesh can index.
    bool initWithSize(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);

    bool isActive() const { return _active; }
    // Switching off applies the director's projection again.
    void setActive(bool active);
    int getReuseGrid() const { return _reuseGrid; }
    void setReuseGrid(int reuseGrid) { _reuseGrid = reuseGrid; }
    const Size& getGridSize() const { return _gridSize; }
    void setGridSize(const Size& gridSize) { _gridSize = gridSize; }
    const Vec2& getStep() const { return _step; }
    void setStep(const Vec2& step) { _step = step; }
    bool isTextureFlipped() const { return _isTextureFlipped; }
    // Recalculates the mesh only when the flag changes.
    void setTextureFlipped(bool flipped);
    const Rect& getGridRect() const { return _gridRect; }
    void setGridRect(const Rect& rect) { _gridRect = rect; }

    void beforeDraw();
    void afterDraw(Node* target);
    // Orthographic projection over the window in pixels, identity model-view.
    void set2DProjection();

    virtual void beforeBlit() {}
    virtual void afterBlit() {}
    virtual void blit() {}
    // A positive reuse count makes the current vertices the base ones.
    virtual void reuse() {}
    virtual void calculateVertexPoints() {}

protected:
    // Out of line: the grabber it may hold is complete only there.
    GridBase();

    // Whole sizes of at least 1 x 1; the kinds add the limits of their
    // 16-bit indices. Logs what is wrong, for the caller named.
    virtual bool gridSizeFits(const Size& gridSize, const char* caller) const;
    // A texture and a grid size that fits; logs what is missing.
    bool meshCanBeCalculated(const char* kind) const;
    // An element below the count the mesh arrays hold; logs otherwise.
    bool elementInMesh(const Vec2& position, double element, size_t elements, const char* kind,
                       const char* caller) const;
    // The shared indexed draw of the mesh through the position-texture
    // program.
    void drawMesh(const float* vertices, const float* texCoords, const uint16_t* indices, int indexCount);

    bool _active = false;
    int _reuseGrid = 0;
    Size _gridSize;
    Retained<Texture2D> _texture;
    Vec2 _step;
    Retained<Grabber> _grabber;
    bool _isTextureFlipped = false;
    Retained<GLProgram> _shaderProgram;
    Director::Projection _directorProjection = Director::Projection::_2D;
    Rect _gridRect;
};

// One continuous mesh: (width + 1) x (height + 1) shared vertices; the
// vertex at (x, y) is element x * (height + 1) + y.
class Grid3D : public GridBase {
public:
    static Grid3D* create(const Size& gridSize);
    static Grid3D* create(const Size& gridSize, const Rect& rect);
    static Grid3D* create(const Size& gridSize, Texture2D* texture, bool flipped);
    static Grid3D* create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);

    // Positions outside 0..width, 0..height, or past the mesh as it was
    // last calculated, read zeros and are not written, with a log line.
    Vec3 getVertex(const Vec2& position) const;
    Vec3 getBaseVertex(const Vec2& position) const;
    void setVertex(const Vec2& position, const Vec3& vertex);

    bool getNeedDepthTestForBlit() const { return _needDepthTestForBlit; }
    void setNeedDepthTestForBlit(bool value) { _needDepthTestForBlit = value; }

    // The mesh as it is drawn: 2 floats per vertex, 6 indices per cell.
    const std::vector<float>& getTextureCoordinates() const { return _texCoordinates; }
    const std::vector<uint16_t>& getIndices() const { return _indices; }

    void beforeBlit() override;
    void afterBlit() override;
    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

protected:
    template <class>
    friend struct binder::Construct;
    Grid3D() = default;

    bool gridSizeFits(const Size& gridSize, const char* caller) const override;
    // The element of a position, or -1 after a log line.
    int vertexIndex(const Vec2& position, const char* caller) const;

    std::vector<float> _texCoordinates;
    std::vector<float> _vertices;
    std::vector<float> _baseVertices;
    std::vector<uint16_t> _indices;
    bool _needDepthTestForBlit = false;
    bool _oldDepthTestValue = false;
    bool _oldDepthWriteValue = false;
};

// One quad per cell, so that tiles can move apart; tile (x, y) is element
// x * height + y.
class TiledGrid3D : public GridBase {
public:
    static TiledGrid3D* create(const Size& gridSize);
    static TiledGrid3D* create(const Size& gridSize, const Rect& rect);
    static TiledGrid3D* create(const Size& gridSize, Texture2D* texture, bool flipped);
    static TiledGrid3D* create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);

    // Positions outside 0..width - 1, 0..height - 1, or past the mesh as it
    // was last calculated, read zeros and are not written, with a log line.
    Quad3 getTile(const Vec2& position) const;
    Quad3 getBaseTile(const Vec2& position) const;
    void setTile(const Vec2& position, const Quad3& coords);

    // 8 floats and 6 indices per tile.
    const std::vector<float>& getTextureCoordinates() const { return _texCoordinates; }
    const std::vector<uint16_t>& getIndices() const { return _indices; }

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

protected:
    template <class>
    friend struct binder::Construct;
    TiledGrid3D() = default;

    bool gridSizeFits(const Size& gridSize, const char* caller) const override;
    int tileIndex(const Vec2& position, const char* caller) const;

    std::vector<float> _texCoordinates;
    std::vector<Quad3> _vertices;
    std::vector<Quad3> _baseVertices;
    std::vector<uint16_t> _indices;
};

} // namespace veved2d

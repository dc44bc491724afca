#pragma once

#include "engine/base/Retained.h"
#include "engine/base/math/AABB.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Ray.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/materials/RenderState.h"
#include "engine/scene2d/nodes/Node.h"

#include <cstdint>
#include <string>
#include <vector>

namespace veved2d {

class Camera;
class Image;
class Texture2D;

// A height-map landscape: square chunks drawn at four levels of detail,
// culled through a quad tree, shaded by up to four detail maps blended by
// an alpha map, a light map and one directional light. Main thread only.
class Terrain : public Node {
public:
    struct DetailMap {
        DetailMap();
        DetailMap(const std::string& source, float size = 35.0f);
        std::string _detailMapSrc;
        float _detailMapSize;
    };

    struct TerrainData {
        TerrainData();
        TerrainData(const std::string& heightMap, const std::string& alphaMap, const DetailMap& map1,
                    const DetailMap& map2, const DetailMap& map3, const DetailMap& map4, const Size& chunkSize,
                    float mapHeight, float mapScale);
        TerrainData(const std::string& heightMap, const std::string& alphaMap, const DetailMap& map1,
                    const DetailMap& map2, const DetailMap& map3, const Size& chunkSize,
                    float mapHeight, float mapScale);
        TerrainData(const std::string& heightMap, const std::string& texture, const Size& chunkSize,
                    float mapHeight, float mapScale);
        Size _chunkSize;
        std::string _heightMapSrc;
        std::string _alphaMapSrc;
        DetailMap _detailMaps[4];
        float _mapHeight;
        float _mapScale;
        int _detailMapAmount;
        float _skirtHeightRatio;
    };

    enum class CrackFixMode : int32_t { SKIRT = 0, STITCH = 1 };

    // 32 bytes: position at 0, texture coordinate at 12, normal at 20.
    struct TerrainVertex {
        Vec3 position;
        Tex2F texCoord;
        Vec3 normal;
    };

    struct ChunkIndexBuffer {
        uint32_t buffer = 0;
        // Indices are 16 bits, their count is not: a 128 x 128 chunk holds more.
        uint32_t count = 0;
    };
    // Neighbour levels left, right, back, front (-1: none).
    struct StitchedIndexEntry {
        int neighbourLevels[4];
        int level;
        ChunkIndexBuffer indices;
    };
    struct SkirtIndexEntry {
        int level;
        ChunkIndexBuffer indices;
    };

    struct Triangle {
        Triangle(const Vec3& a, const Vec3& b, const Vec3& c);
        // Both faces; no lower bound on the ray parameter.
        bool intersectRay(const Ray& ray, Vec3& point) const;
        void transform(const Mat4& matrix);
        Vec3 p1, p2, p3;
    };

    class QuadTree;

    // A part of the grid with its own vertex buffer.
    class Chunk {
    public:
        Chunk(Terrain* terrain, const Size& size);
        ~Chunk();
        Chunk(const Chunk&) = delete;
        Chunk& operator=(const Chunk&) = delete;

        void generate(int mapWidth, int mapHeight, int row, int column);
        // Fills the vertex buffer from the map's vertices (bounds and slope
        // with it).
        void uploadVertices();
        void computeBounds(const std::vector<TerrainVertex>& vertices);
        void computeSlope(const std::vector<TerrainVertex>& vertices);
        void draw();
        void updateSkirtIndices();
        void updateStitchedIndices();
        void smoothVerticesForLod();
        // The nearest triangle hit.
        bool intersectRay(const Ray& ray, Vec3& point) const;

        int getLevel() const { return _level; }
        void setLevel(int level) { _level = level; }
        const std::vector<uint16_t>& getLevelIndices(int level) const { return _levelIndices[level & 3]; }
        // The chunk's vertices, read from the map's: its grid row by row,
        // then in SKIRT mode the four lowered edges. Made on each call.
        std::vector<TerrainVertex> getVertices() const;
        // The same into the array given, which it replaces.
        void fillVertices(std::vector<TerrainVertex>& vertices) const;
        // Its cells' triangles (two a cell, row by row) placed with the
        // transform the quad tree was built with. Made on each call.
        std::vector<Triangle> getTriangles() const;
        const ChunkIndexBuffer& getIndexBuffer() const { return _indexBuffer; }
        const AABB& getBounds() const { return _bounds; }
        float getSlope() const { return _slope; }
        int getRow() const { return _row; }
        int getColumn() const { return _column; }

    private:
        friend class Terrain;
        friend class QuadTree;

        void fillGrid(std::vector<uint16_t>& list, int step) const;
        int neighbourLevel(const Chunk* chunk) const { return chunk ? chunk->_level : -1; }
        // The map's row and column at row i, column j of the chunk's grid;
        // rows and columns past the map's last repeat it (power-of-two maps).
        int mapRow(int i) const;
        int mapColumn(int j) const;
        // The height and position of the map's vertex there.
        float mapHeight(int i, int j) const;
        Vec3 mapPosition(int i, int j) const;

        uint32_t _vertexBuffer = 0;
        ChunkIndexBuffer _indexBuffer;
        std::vector<uint16_t> _levelIndices[4];
        AABB _bounds;
        int _level = 0;
        int _lastIndexLevel = -1;
        int _lastVertexLevel = -1;
        int _lastNeighbourLevels[4] = {-1, -1, -1, -1};
        Chunk* _left = nullptr;
        Chunk* _right = nullptr;
        Chunk* _front = nullptr;
        Chunk* _back = nullptr;
        QuadTree* _parent = nullptr;
        int _column = 0;
        int _row = 0;
        // Plain: the terrain owns its chunks and deletes them before it goes.
        Terrain* _terrain;
        Size _size;
        float _slope = 0.0f;
        // The x and z of the centre of its node's world bounds (levels of
        // detail are chosen by them).
        float _centreX = 0.0f;
        float _centreZ = 0.0f;
    };

    class QuadTree {
    public:
        QuadTree(int x, int y, int width, int height, Terrain* terrain);
        ~QuadTree();
        QuadTree(const QuadTree&) = delete;
        QuadTree& operator=(const QuadTree&) = delete;

        void updateWorldBounds(const Mat4& matrix);
        // Marks the nodes to draw: those the camera sees, not one outside
        // its view nor anything below such a node.
        void cullAgainstCamera(const Camera* camera);
        void setNeedDraw(bool needDraw);
        void draw();

        bool isTerminal() const { return _terminal; }
        bool getNeedDraw() const { return _needDraw; }
        Chunk* getChunk() const { return _chunk; }
        // Top-left, top-right, bottom-left, bottom-right.
        QuadTree* getChild(int i) const { return _children[i & 3]; }
        const AABB& getLocalBounds() const { return _localBounds; }
        const AABB& getWorldBounds() const { return _worldBounds; }

    private:
        // The world bounds from the local ones (and a terminal node's
        // chunk's centre).
        void placeInWorld(const Mat4& matrix);

        QuadTree* _children[4] = {nullptr, nullptr, nullptr, nullptr};
        bool _terminal = false;
        Chunk* _chunk = nullptr;
        QuadTree* _parent = nullptr;
        AABB _localBounds;
        AABB _worldBounds;
        bool _needDraw = true;
    };

    // Null (with a log line) when the height map is missing or of a size
    // the grid cannot take.
    static Terrain* create(TerrainData& parameter, CrackFixMode mode = CrackFixMode::STITCH);

    // Without geometry: draws nothing, queries answer 0, empty or false.
    Terrain();

    bool initWithTerrainData(TerrainData& parameter, CrackFixMode mode);
    bool initHeightMap(const std::string& heightMap);
    bool initTextures();
    bool initProperties();

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onEnter() override;

    void setDrawWire(bool drawWire) { _drawWire = drawWire; }
    void setIsEnableFrustumCull(bool cull) { _frustumCull = cull; }
    void setLODDistance(float lod1, float lod2, float lod3);
    const float* getLODDistance() const { return _lodDistance; }
    void setLightDir(const Vec3& lightDir) { _lightDir = lightDir; }
    void setLightMap(const std::string& fileName);
    void setAlphaMap(Texture2D* alphaMap);
    // Index 0 to 3; others are ignored.
    void setDetailMap(unsigned int index, const DetailMap& detailMap);
    // Clamped to 0..4.
    void setMaxDetailMapAmount(int amount);
    void setSkirtHeightRatio(float ratio) { _skirtRatio = ratio; }

    float getMinHeight() const { return _minHeight; }
    float getMaxHeight() const { return _maxHeight; }
    Size getTerrainSize() const { return Size(static_cast<float>(_imageWidth), static_cast<float>(_imageHeight)); }

    // Re-creates the GL objects (after the context was recreated).
    void reload();
    // False (with a log line) for a rejected map; the terrain then has no
    // geometry.
    bool resetHeightMap(const std::string& heightMap);

    // Height under a world x, z in the terrain's space times its y scale;
    // 0 and a zero normal outside the map.
    float getHeight(float x, float z, Vec3* normal = nullptr) const;
    float getHeight(const Vec2& pos, Vec3* normal = nullptr) const;
    // Coordinates are clamped to the map.
    Vec3 getNormal(int pixelX, int pixelY) const;
    float getImageHeight(int pixelX, int pixelY) const;
    Vec2 convertToTerrainSpace(const Vec2& worldSpace) const;
    std::vector<float> getHeightData() const;
    bool getIntersectionPoint(const Ray& ray, Vec3& point) const;
    // (0, 0, 0) without a hit.
    Vec3 getIntersectionPoint(const Ray& ray) const;
    AABB getAABB() const;
    QuadTree* getQuadTree() const { return _quadRoot; }
    // Null outside 0..255 or where there is no chunk.
    Chunk* getChunk(int x, int y) const;

    // The shared index buffers.
    bool findStitchedIndexBuffer(const int neighbourLevels[4], int level, ChunkIndexBuffer& found) const;
    ChunkIndexBuffer addStitchedIndexBuffer(const int neighbourLevels[4], int level, const uint16_t* indices, int count);
    bool findSkirtIndexBuffer(int level, ChunkIndexBuffer& found) const;
    ChunkIndexBuffer addSkirtIndexBuffer(int level, const uint16_t* indices, int count);
    const std::vector<StitchedIndexEntry>& getStitchedIndexCache() const { return _stitchedCache; }
    const std::vector<SkirtIndexEntry>& getSkirtIndexCache() const { return _skirtCache; }

    const int* getSkirtOffsets() const { return _skirtOffsets; }
    CrackFixMode getCrackFixMode() const { return _crackFixMode; }
    const TerrainData& getTerrainData() const { return _terrainData; }
    Texture2D* getDetailTexture(int index) const { return index >= 0 && index < 4 ? _detailTextures[index] : nullptr; }
    Texture2D* getAlphaMap() const { return _alphaMap.get(); }
    Texture2D* getLightMap() const { return _lightMap.get(); }
    size_t getVertexCount() const { return _map.heights.size(); }
    int getDetailCount() const { return _detailCount; }
    // Draws in which levels of detail and culling were recomputed.
    int getLodUpdateCount() const { return _lodUpdates; }

protected:
    ~Terrain() override;

    void onDraw(const Mat4& transform, uint32_t flags);
    // The map's vertices, one a sample, in parts: heights and unit normals
    // (three floats) row by row, the x and u of each column, the z and v
    // of each row. The chunks' vertices are made from them.
    struct MapGrid {
        std::vector<float> heights;
        std::vector<float> normals;
        std::vector<float> columnX;
        std::vector<float> columnU;
        std::vector<float> rowZ;
        std::vector<float> rowV;
    };

    // The grid of the decoded map without its normals; false (with a log
    // line) when its memory is refused.
    bool buildMap(MapGrid& map, const Image* image, int sampleSize, const std::string& heightMap) const;
    // Each sample's normal: the sum of its triangles' unit normals,
    // normalised.
    static void computeNormals(MapGrid& map, int width, int height);
    void cacheShaderLocations();
    void selectChunkLods(const Vec3& cameraPosition);
    void deleteGeometry();
    bool hasGeometry() const { return _quadRoot != nullptr; }
    void deleteIndexCaches();
    // A mipmapped, repeating texture of the file, or null with a log line.
    Texture2D* loadTexture(const std::string& path, bool mipmapped, uint32_t wrap) const;

    std::vector<StitchedIndexEntry> _stitchedCache;
    std::vector<SkirtIndexEntry> _skirtCache;
    Mat4 _cameraView;
    bool _cameraChanged = true;
    TerrainData _terrainData;
    bool _drawWire = false;
    float _lodDistance[3] = {64, 128, 196};
    Texture2D* _detailTextures[4] = {nullptr, nullptr, nullptr, nullptr};
    Retained<Texture2D> _alphaMap;
    Retained<Texture2D> _lightMap;
    Vec3 _lightDir{-1.0f, -1.0f, 0.0f};
    CustomCommand _customCommand;
    QuadTree* _quadRoot = nullptr;
    Chunk* _chunkGrid[256][256];
    MapGrid _map;
    // The node-to-world transform the quad tree was built with: picking
    // places the triangles with it.
    Mat4 _pickTransform;
    int _imageWidth = 0;
    int _imageHeight = 0;
    Size _chunkSize;
    bool _frustumCull = true;
    int _detailCount = 0;
    Mat4 _terrainWorld;
    int _normalLocation = -1;
    int _positionLocation = -1;
    int _texCoordLocation = -1;
    float _maxHeight = 0.0f;
    float _minHeight = 0.0f;
    CrackFixMode _crackFixMode = CrackFixMode::STITCH;
    float _skirtRatio = 1.0f;
    int _skirtOffsets[4] = {0, 0, 0, 0};
    // One array for the vertices of every chunk on their way to the GL.
    std::vector<TerrainVertex> _vertexScratch;
    int _detailMapLocations[4] = {-1, -1, -1, -1};
    int _alphaMapLocation = -1;
    int _hasAlphaLocation = -1;
    int _hasLightMapLocation = -1;
    int _lightMapLocation = -1;
    int _detailSizeLocations[4] = {-1, -1, -1, -1};
    int _lightDirLocation = -1;
    Retained<RenderState::StateBlock> _stateBlock;
    int _lodUpdates = 0;
    // The index buffer bound by the last chunk drawn in this pass.
    uint32_t _drawIndexBuffer = 0;
    bool _drawIndexBufferBound = false;
    // The chunks drawn in this pass and their indices.
    int64_t _drawnChunks = 0;
    int64_t _drawnIndices = 0;
};

} // namespace veved2d

/*
 * Draws a height map as a grid of equally sized chunks, and answers height and ray queries on the
 * same samples. Loading checks the image, builds shared tables of positions and normals, makes one
 * vertex buffer per chunk, links neighbouring chunks and then builds a quad tree over their
 * bounds. The tree comes last because its leaves take their boxes from finished chunks. When the
 * camera's view changes, a pass first picks a detail level per chunk and culls the tree, then
 * draws the visible leaves. Cracks between levels are hidden by skirts or by stitched edge strips,
 * and index buffers are cached on the terrain so that chunks share them.
 */
#include "engine/scene3d/environment/Terrain.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/math/MathUtil.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene3d/RawGL.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <optional>
#include <set>

namespace veved2d {

namespace {

// The expression n & (n - 1) clears the lowest set bit, so a single-bit number gives zero: 64 & 63
// is 0, but 96 & 95 is 64. The test for n > 0 is needed because callers pass a side minus one,
// which can be 0 or -1.
bool isPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// Starting value for nearest-hit searches and the open end of a ray, so that the first finite
// distance compared with it wins.
const float kFarDistance = 3.4028235e38f;

} // namespace

// --- descriptions ---

Terrain::DetailMap::DetailMap()
    : _detailMapSize(35.0f)
{
}

Terrain::DetailMap::DetailMap(const std::string& source, float size)
    : _detailMapSrc(source)
    , _detailMapSize(size)
{
}

// The zero chunk size is refused by initHeightMap, so a caller who starts from this constructor
// must set a chunk size before the terrain is made.
Terrain::TerrainData::TerrainData()
    : _chunkSize(0, 0)
    , _mapHeight(0.0f)
    , _mapScale(1.0f)
    , _detailMapAmount(1)
    , _skirtHeightRatio(1.0f)
{
}

// The amount of 4 tells initTextures how many of the detail slots to load. They are loaded in full
// only when the alpha map path is not empty.
Terrain::TerrainData::TerrainData(const std::string& heightMap, const std::string& alphaMap, const DetailMap& map1,
                                  const DetailMap& map2, const DetailMap& map3, const DetailMap& map4,
                                  const Size& chunkSize, float mapHeight, float mapScale)
    : _chunkSize(chunkSize)
    , _heightMapSrc(heightMap)
    , _alphaMapSrc(alphaMap)
    , _detailMaps{map1, map2, map3, map4}
    , _mapHeight(mapHeight)
    , _mapScale(mapScale)
    , _detailMapAmount(4)
    , _skirtHeightRatio(1.0f)
{
}

// The fourth slot keeps a default DetailMap, and the amount of 3 keeps loading and drawing away
// from it.
Terrain::TerrainData::TerrainData(const std::string& heightMap, const std::string& alphaMap, const DetailMap& map1,
                                  const DetailMap& map2, const DetailMap& map3, const Size& chunkSize,
                                  float mapHeight, float mapScale)
    : _chunkSize(chunkSize)
    , _heightMapSrc(heightMap)
    , _alphaMapSrc(alphaMap)
    , _detailMaps{map1, map2, map3, DetailMap()}
    , _mapHeight(mapHeight)
    , _mapScale(mapScale)
    , _detailMapAmount(3)
    , _skirtHeightRatio(1.0f)
{
}

// The alpha map path stays empty here, which makes initTextures load detail slot 0 alone.
Terrain::TerrainData::TerrainData(const std::string& heightMap, const std::string& texture, const Size& chunkSize,
                                  float mapHeight, float mapScale)
    : _chunkSize(chunkSize)
    , _heightMapSrc(heightMap)
    , _detailMaps{DetailMap(texture), DetailMap(), DetailMap(), DetailMap()}
    , _mapHeight(mapHeight)
    , _mapScale(mapScale)
    , _detailMapAmount(1)
    , _skirtHeightRatio(1.0f)
{
}

// --- triangles ---

Terrain::Triangle::Triangle(const Vec3& a, const Vec3& b, const Vec3& c)
    : p1(a)
    , p2(b)
    , p3(c)
{
}

// Moves the corners in place, so calling it twice applies the matrix twice.
void Terrain::Triangle::transform(const Mat4& matrix)
{
    matrix.transformPoint(&p1);
    matrix.transformPoint(&p2);
    matrix.transformPoint(&p3);
}

// Möller-Trumbore test. The barycentric values u and v stay multiplied by the determinant, so the
// one division happens after the misses are sorted out. For corners (0,0,0), (0,0,1), (1,0,0) and
// a ray from (0.25,1,0.25) pointing down, det is 1, u and v are 0.25, the distance is 1 and the
// point is (0.25,0,0.25). On a miss the point is left untouched.
bool Terrain::Triangle::intersectRay(const Ray& ray, Vec3& point) const
{
    const Vec3 e1 = p2 - p1;
    const Vec3 e2 = p3 - p1;
    Vec3 p;
    Vec3::cross(ray._direction, e2, &p);
    float det = e1.dot(p);
    Vec3 t;
    // A negative determinant means the ray meets the other side of the triangle. Flipping both t
    // and det keeps the later range checks the same for either winding.
    if (det > 0) {
        t = ray._origin - p1;
    } else {
        t = p1 - ray._origin;
        det = -det;
    }
    // Written as a negated comparison so that a NaN determinant is rejected together with rays
    // nearly parallel to the plane.
    if (!(det >= 0.0001f))
        return false;
    const float u = t.dot(p);
    if (u < 0.0f || u > det)
        return false;
    Vec3 q;
    Vec3::cross(t, e1, &q);
    const float v = ray._direction.dot(q);
    // With u and v each at least zero, u + v <= det keeps the point on the inner side of the edge
    // from p2 to p3.
    if (v < 0.0f || u + v > det)
        return false;
    const float distance = e2.dot(q) / det;
    point = ray._origin + ray._direction * distance;
    return true;
}

// --- chunks ---

Terrain::Chunk::Chunk(Terrain* terrain, const Size& size)
    : _terrain(terrain)
    , _size(size)
{
}

// Deletes the GL name directly, so the GL context must be current when a chunk goes.
Terrain::Chunk::~Chunk()
{
    if (_vertexBuffer)
        glDeleteBuffers(1, &_vertexBuffer);
}

// Turns a row inside the chunk into a row of the whole map, clamped to the last one. A 128-sample
// map with chunks of 32 has its last chunk start at 96, so i = 32 would give 128 and becomes 127.
// A 129-sample map has row 128 and needs no clamping.
int Terrain::Chunk::mapRow(int i) const
{
    // Chunk sides are 1 to 65535 (initHeightMap).
    // chunk sides are 1 to 65535 (initHeightMap)
    return std::min(static_cast<int>(_size.height) * _row + i, _terrain->_imageHeight - 1);
}

int Terrain::Chunk::mapColumn(int j) const
{
    // chunk sides are 1 to 65535 (initHeightMap)
    return std::min(static_cast<int>(_size.width) * _column + j, _terrain->_imageWidth - 1);
}

// Reads the untouched map samples, not the vertex buffer, so smoothing for one level never feeds
// on the result of another.
float Terrain::Chunk::mapHeight(int i, int j) const
{
    const size_t row = static_cast<size_t>(mapRow(i));
    return _terrain->_map.heights[row * static_cast<size_t>(_terrain->_imageWidth) + static_cast<size_t>(mapColumn(j))];
}

// Same position as fillVertices writes before any skirt or smoothing, in the node's own space.
Vec3 Terrain::Chunk::mapPosition(int i, int j) const
{
    const MapGrid& map = _terrain->_map;
    const size_t row = static_cast<size_t>(mapRow(i));
    const size_t column = static_cast<size_t>(mapColumn(j));
    return Vec3(map.columnX[column], map.heights[row * static_cast<size_t>(_terrain->_imageWidth) + column],
                map.rowZ[row]);
}

// Row and column must be set before the upload, since mapRow and mapColumn derive every sample
// from them.
void Terrain::Chunk::generate(int /*mapWidth*/, int /*mapHeight*/, int row, int column)
{
    _row = row;
    _column = column;
    const int w = static_cast<int>(_size.width);
    const int h = static_cast<int>(_size.height);
    if (_terrain->_crackFixMode == CrackFixMode::SKIRT) {
        // First vertex of each skirt run behind the grid, in the order right, front, left, back.
        // The table is shared by the terrain, as its chunks have one size. For an 8 x 8 chunk the
        // offsets are 81, 90, 99 and 108, and the chunk has 117 vertices. The order must match the
        // runs written at the end of fillVertices.
        int* offsets = _terrain->_skirtOffsets;
        offsets[0] = (w + 1) * (h + 1);
        offsets[1] = offsets[0] + (h + 1);
        offsets[2] = offsets[1] + (w + 1);
        offsets[3] = offsets[2] + (h + 1);
    }
    uploadVertices();
}

std::vector<Terrain::TerrainVertex> Terrain::Chunk::getVertices() const
{
    std::vector<TerrainVertex> vertices;
    fillVertices(vertices);
    return vertices;
}

// Fills the array row by row from the map's tables, (w + 1) vertices a row, then appends the skirt
// runs. Vertex (i, j) is therefore at i * (w + 1) + j, which the index lists rely on.
void Terrain::Chunk::fillVertices(std::vector<TerrainVertex>& vertices) const
{
    const int w = static_cast<int>(_size.width);
    const int h = static_cast<int>(_size.height);
    const size_t r = static_cast<size_t>(w + 1);
    const size_t grid = r * static_cast<size_t>(h + 1);
    const bool skirt = _terrain->_crackFixMode == CrackFixMode::SKIRT;
    // Every element is written below: an array reused at the same size
    // keeps its storage.
    vertices.resize(skirt ? grid + 2 * r + 2 * static_cast<size_t>(h + 1) : grid);
    TerrainVertex* out = vertices.data();
    const MapGrid& map = _terrain->_map;
    const size_t mapWidth = static_cast<size_t>(_terrain->_imageWidth);
    // Columns past the map's last repeat it.
    const size_t first = static_cast<size_t>(mapColumn(0));
    // Number of columns that really exist in the map. For the last 32-wide chunk of a 128-sample
    // map, first is 96 and the last column is clamped to 127, so 32 of the 33 vertices are read
    // and one is repeated.
    const size_t inMap = static_cast<size_t>(mapColumn(w)) + 1 - first;
    for (int i = 0; i <= h; ++i) {
        const size_t row = static_cast<size_t>(mapRow(i));
        const float z = map.rowZ[row];
        const float v = map.rowV[row];
        const size_t at = row * mapWidth + first;
        const float* height = map.heights.data() + at;
        const float* normal = map.normals.data() + 3 * at;
        const float* x = map.columnX.data() + first;
        const float* u = map.columnU.data() + first;
        TerrainVertex* to = out + static_cast<size_t>(i) * r;
        for (size_t j = 0; j < inMap; ++j) {
            TerrainVertex& vertex = to[j];
            vertex.position.x = x[j];
            vertex.position.y = height[j];
            vertex.position.z = z;
            vertex.texCoord.u = u[j];
            vertex.texCoord.v = v;
            vertex.normal.x = normal[3 * j];
            vertex.normal.y = normal[3 * j + 1];
            vertex.normal.z = normal[3 * j + 2];
        }
        // Repeating the last real vertex gives zero-width cells at the map's edge, and keeps the
        // vertex count equal for all chunks so that they can share index buffers.
        std::fill(to + inMap, to + r, to[inMap - 1]);
    }
    if (skirt) {
        // The drop grows with the map scale: a ratio of 1 and a scale of 2 lower the skirt by 16
        // units.
        const float depth = _terrain->_skirtRatio * _terrain->_terrainData._mapScale * 8.0f;
        TerrainVertex* next = out + grid;
        // Copies a border vertex with its texture coordinate and normal, changing only the height,
        // so the skirt is shaded like the edge it hangs from.
        auto lowered = [&](int i, int j) {
            *next = out[static_cast<size_t>(i) * r + static_cast<size_t>(j)];
            next->position.y -= depth;
            ++next;
        };
        // The four runs go right, front, left, back, each with both its corners. Changing the
        // order or length means changing the offsets set in generate.
        for (int i = 0; i <= h; ++i)
            lowered(i, w);
        for (int j = 0; j <= w; ++j)
            lowered(h, j);
        for (int i = 0; i <= h; ++i)
            lowered(i, 0);
        for (int j = 0; j <= w; ++j)
            lowered(0, j);
    }
}

// Splits each cell along the same diagonal as fillGrid and computeNormals, at full detail whatever
// level the chunk is drawn at. The list is built anew on each call: a 32 x 32 chunk gives 2048
// triangles.
std::vector<Terrain::Triangle> Terrain::Chunk::getTriangles() const
{
    const int w = static_cast<int>(_size.width);
    const int h = static_cast<int>(_size.height);
    std::vector<Triangle> triangles;
    triangles.reserve(static_cast<size_t>(w * h * 2));
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            const Vec3 a = mapPosition(i, j);
            const Vec3 right = mapPosition(i, j + 1);
            const Vec3 below = mapPosition(i + 1, j);
            const Vec3 across = mapPosition(i + 1, j + 1);
            triangles.emplace_back(a, below, right);
            triangles.emplace_back(right, below, across);
        }
    }
    // The matrix is the world transform stored by the QuadTree constructor, so the tree has to
    // exist before triangles are asked for.
    for (Triangle& triangle : triangles)
        triangle.transform(_terrain->_pickTransform);
    return triangles;
}

// Makes a new buffer, deletes the old one if there is one, and recomputes what depends on the
// vertices. It builds into the terrain's shared scratch array, so the contents last only until
// another chunk fills it.
void Terrain::Chunk::uploadVertices()
{
    std::vector<TerrainVertex>& vertices = _terrain->_vertexScratch;
    fillVertices(vertices);
    if (_vertexBuffer)
        glDeleteBuffers(1, &_vertexBuffer);
    glGenBuffers(1, &_vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(TerrainVertex) * vertices.size()), vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    computeBounds(vertices);
    computeSlope(vertices);
    // Level -1 matches no real level, so the next draw chooses indices and rewrites vertices for
    // its level even if the camera has not moved.
    _lastIndexLevel = -1;
    _lastVertexLevel = -1;
}

// Skirt vertices count too, so in skirt mode the box reaches down to the skirt's lower edge.
void Terrain::Chunk::computeBounds(const std::vector<TerrainVertex>& vertices)
{
    _bounds.reset();
    const TerrainVertex* v = vertices.data();
    for (size_t i = 0, n = vertices.size(); i < n; ++i)
        _bounds.updateMinMax(&v[i].position, 1);
}

// Steepness as the height between the lowest and highest vertex divided by their horizontal
// distance. A rise of 10 over a distance of 5 gives 2, which is above the 1.2 that
// smoothVerticesForLod asks for.
void Terrain::Chunk::computeSlope(const std::vector<TerrainVertex>& vertices)
{
    if (vertices.empty()) {
        _slope = 0;
        return;
    }
    const TerrainVertex* v = vertices.data();
    size_t lowest = 0, highest = 0;
    for (size_t i = 1, n = vertices.size(); i < n; ++i) {
        const float y = v[i].position.y;
        if (y < v[lowest].position.y)
            lowest = i;
        if (y > v[highest].position.y)
            highest = i;
    }
    const Vec3& a = v[lowest].position;
    const Vec3& b = v[highest].position;
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float distance = std::sqrt(dx * dx + dz * dz);
    // Lowest and highest may share one x and z, for instance on flat ground where both stay vertex
    // 0. The slope is then 0 rather than a division by zero.
    _slope = distance > 0.0f ? (b.y - a.y) / distance : 0.0f;
}

// Lists two triangles for each cell of s x s samples. In an 8 x 8 chunk (9 vertices a row) the
// first cell at s = 1 gives 0, 9, 1 and 1, 9, 10, while s = 8 covers the whole chunk with 0, 72, 8
// and 8, 72, 80. The casts hold because initHeightMap keeps a chunk below 65536 vertices, skirts
// included.
void Terrain::Chunk::fillGrid(std::vector<uint16_t>& list, int s) const
{
    const int gx = static_cast<int>(_size.width);
    const int gy = static_cast<int>(_size.height);
    const int r = gx + 1;
    for (int i = 0; i < gy; i += s) {
        for (int j = 0; j < gx; j += s) {
            const int k = i * r + j;
            list.insert(list.end(), {static_cast<uint16_t>(k), static_cast<uint16_t>(k + s * r),
                                     static_cast<uint16_t>(k + s), static_cast<uint16_t>(k + s),
                                     static_cast<uint16_t>(k + s * r), static_cast<uint16_t>(k + s * r + s)});
        }
    }
}

// Takes the list for this level from the terrain's cache, or builds it and adds it there. The
// level alone is enough of a key, because neighbours do not influence a skirted chunk and chunks
// have equal sizes.
void Terrain::Chunk::updateSkirtIndices()
{
    if (_level == _lastIndexLevel)
        return;
    _lastIndexLevel = _level;
    if (_terrain->findSkirtIndexBuffer(_level, _indexBuffer))
        return;
    std::vector<uint16_t>& list = _levelIndices[_level];
    list.clear();
    // Levels 0 to 3 give steps of 1, 2, 4 and 8 samples. The smallest allowed chunk side is 8, and
    // sides are powers of two, so a step divides the side evenly.
    const int s = 1 << _level;
    fillGrid(list, s);
    const int gx = static_cast<int>(_size.width);
    const int gy = static_cast<int>(_size.height);
    const int r = gx + 1;
    const int* o = _terrain->_skirtOffsets;
    // First vertex behind the grid, the same number as the first skirt offset: the right run.
    const int b = (gy + 1) * r;
    auto tri = [&list](int a, int c, int d) {
        list.insert(list.end(), {static_cast<uint16_t>(a), static_cast<uint16_t>(c), static_cast<uint16_t>(d)});
    };
    // Right skirt, two triangles per step between column gx and its lowered copy. For an 8 x 8
    // chunk at s = 8 these are 8, 80, 81 and 81, 80, 89.
    for (int i = 0; i < gy; i += s) {
        const int k = i * r + gx;
        tri(k, k + s * r, b + i);
        tri(b + i, k + s * r, b + i + s);
    }
    // Front skirt, below the last row: 72, 90, 80 and 80, 90, 98 in the same example.
    for (int j = 0; j < gx; j += s) {
        const int k = gy * r + j;
        tri(k, o[1] + j, k + s);
        tri(k + s, o[1] + j, o[1] + j + s);
    }
    // Left skirt: 0, 99, 72 and 72, 99, 107 in the same example.
    for (int i = 0; i < gy; i += s) {
        tri(i * r, o[2] + i, (i + s) * r);
        tri((i + s) * r, o[2] + i, o[2] + i + s);
    }
    // Back skirt, along row 0. The corners are listed in the opposite direction to the front's so
    // that it faces away from the chunk, which matters because face culling is on: 8, 108, 0 and
    // 116, 108, 8.
    for (int j = 0; j < gx; j += s) {
        tri(j + s, o[3] + j, j);
        tri(o[3] + j + s, o[3] + j, j + s);
    }
    _indexBuffer = _terrain->addSkirtIndexBuffer(_level, list.data(), static_cast<int>(list.size()));
}

// Builds the index list for a chunk without skirts. An edge beside a coarser neighbour uses every
// second vertex, so both chunks share the same edge points one level apart. The finer chunk does
// the adapting, and the coarser one keeps its plain edge.
void Terrain::Chunk::updateStitchedIndices()
{
    // Left, right, back, front: the order is part of the cache key and is used again when the
    // edges are picked below.
    const int levels[4] = {neighbourLevel(_left), neighbourLevel(_right), neighbourLevel(_back),
                           neighbourLevel(_front)};
    // The chunk's own level may stay the same while a neighbour's changes, so both have to match
    // before the old list is kept.
    if (_level == _lastIndexLevel && std::equal(levels, levels + 4, _lastNeighbourLevels))
        return;
    std::copy(levels, levels + 4, _lastNeighbourLevels);
    _lastIndexLevel = _level;
    if (_terrain->findStitchedIndexBuffer(levels, _level, _indexBuffer))
        return;

    std::vector<uint16_t>& list = _levelIndices[_level];
    list.clear();
    const int s = 1 << _level;
    // Edge step beside a coarser neighbour. A neighbour can only be coarser when this level is at
    // most 2, so t is at most 8 and still fits the smallest chunk side.
    const int t = s * 2;
    const int gx = static_cast<int>(_size.width);
    const int gy = static_cast<int>(_size.height);
    const int r = gx + 1;
    // A negative level counts as no coarser neighbour, which leaves that edge at full step.
    auto coarser = [this](int level) { return level >= 0 && level > _level; };
    const bool left = coarser(levels[0]), right = coarser(levels[1]), back = coarser(levels[2]),
               front = coarser(levels[3]);
    auto tri = [&list](int a, int b, int c) {
        list.insert(list.end(), {static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<uint16_t>(c)});
    };
    if (!left && !right && !back && !front) {
        fillGrid(list, s);
    } else {
        // The inner cells, leaving a frame one step wide for the edge strips below. When a chunk
        // is only one or two steps across, nothing is left inside and the loops do not run.
        for (int i = s; i < gy - s; i += s) {
            for (int j = s; j < gx - s; j += s) {
                const int k = i * r + j;
                tri(k, k + s * r, k + s);
                tri(k + s, k + s * r, k + s * r + s);
            }
        }
        // A plain left or right strip gives up its corner cell when the strip behind or in front
        // is stitched, because a stitched strip runs the full side and covers that corner.
        const int sideFrom = back ? s : 0;
        const int sideTo = front ? gy - s : gy;
        if (left) {
            // Left edge in pairs of steps. With 9 vertices a row and s = 1 the first pair gives 1,
            // 0, 18, then 1, 18, 10, then 10, 18, 19. Edge vertex 9 is skipped, as the coarser
            // neighbour does not have it.
            for (int i = 0; i < gy; i += t) {
                tri(i * r + s, i * r, (i + t) * r);
                tri(i * r + s, (i + t) * r, (i + s) * r + s);
                tri((i + s) * r + s, (i + t) * r, (i + t) * r + s);
            }
        } else {
            for (int i = sideFrom; i < sideTo; i += s) {
                tri(i * r + s, i * r, (i + s) * r);
                tri(i * r + s, (i + s) * r, (i + s) * r + s);
            }
        }
        if (right) {
            // Right edge in pairs: 8, 7, 16, then 8, 16, 25, then 8, 25, 26 in an 8 x 8 chunk at s
            // = 1. Edge vertex 17 is skipped.
            for (int i = 0; i < gy; i += t) {
                tri(i * r + gx, i * r + gx - s, (i + s) * r + gx - s);
                tri(i * r + gx, (i + s) * r + gx - s, (i + t) * r + gx - s);
                tri(i * r + gx, (i + t) * r + gx - s, (i + t) * r + gx);
            }
        } else {
            for (int i = sideFrom; i < sideTo; i += s) {
                tri(i * r + gx, i * r + gx - s, (i + s) * r + gx - s);
                tri(i * r + gx, (i + s) * r + gx - s, (i + s) * r + gx);
            }
        }
        if (front) {
            // Front edge in pairs: 63, 72, 64, then 64, 72, 74, then 64, 74, 65 for the same
            // chunk. Edge vertex 73 is skipped.
            for (int j = 0; j < gx; j += t) {
                tri((gy - s) * r + j, gy * r + j, (gy - s) * r + j + s);
                tri((gy - s) * r + j + s, gy * r + j, gy * r + j + t);
                tri((gy - s) * r + j + s, gy * r + j + t, (gy - s) * r + j + t);
            }
        } else {
            // Plain front and back strips leave out the first and last cell, which belong to the
            // left and right strips.
            for (int j = s; j < gx - s; j += s) {
                tri((gy - s) * r + j, gy * r + j, (gy - s) * r + j + s);
                tri((gy - s) * r + j + s, gy * r + j, gy * r + j + s);
            }
        }
        if (back) {
            // Back edge in pairs: 0, 9, 10, then 0, 10, 2, then 2, 10, 11 for the same chunk. Edge
            // vertex 1 is skipped.
            for (int j = 0; j < gx; j += t) {
                tri(j, s * r + j, s * r + j + s);
                tri(j, s * r + j + s, j + t);
                tri(j + t, s * r + j + s, s * r + j + t);
            }
        } else {
            for (int j = s; j < gx - s; j += s) {
                tri(j, s * r + j, s * r + j + s);
                tri(j, s * r + j + s, j + s);
            }
        }
    }
    _indexBuffer = _terrain->addStitchedIndexBuffer(levels, _level, list.data(), static_cast<int>(list.size()));
}

// Rewrites the chunk's vertices for its level, and on steep chunks at level 2 or 3 replaces the
// inner drawn heights by averages. The chunk's vertex buffer must be bound to GL_ARRAY_BUFFER, as
// draw does before calling. It starts from fresh map data, so returning to a finer level brings
// the exact heights back.
void Terrain::Chunk::smoothVerticesForLod()
{
    if (_level == _lastVertexLevel)
        return;
    std::vector<TerrainVertex>& drawn = _terrain->_vertexScratch;
    fillVertices(drawn);
    const int s = 1 << _level;
    const int gx = static_cast<int>(_size.width);
    const int gy = static_cast<int>(_size.height);
    const int r = gx + 1;
    if (_level >= 2 && std::fabs(_slope) > 1.2f) {
        const int half = s / 2;
        // Just the vertices drawn at this step are changed, and those on the chunk's border are
        // left alone, since moving them would open a gap to the neighbour.
        for (int i = s; i < gy - s; i += s) {
            for (int j = s; j < gx - s; j += s) {
                // The plain average of the window.
                float sum = 0.0f;
                int count = 0;
                // The window holds s x s samples: at level 2, half is 2 and 16 heights from i - 2
                // to i + 1 and j - 2 to j + 1 are averaged. It stays inside the chunk because i
                // and j are at least s from the border.
                for (int a = i - half; a < i + half; ++a) {
                    for (int b = j - half; b < j + half; ++b) {
                        sum += mapHeight(a, b);
                        ++count;
                    }
                }
                drawn[static_cast<size_t>(i * r + j)].position.y = sum / static_cast<float>(count);
            }
        }
    }
    // The buffer keeps its storage: the chunk's vertex count does not change.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(TerrainVertex) * drawn.size()), drawn.data());
    _lastVertexLevel = _level;
}

// Draws the chunk with whatever level selectChunkLods last gave it. Vertex or index work is done
// only after a camera change or a fresh upload; otherwise the buffers from the previous pass are
// used as they are.
void Terrain::Chunk::draw()
{
    // Attributes are pointed with no vertex array bound.
    GLStateCache::bindVAO(0);
    // Must come before the level update, which writes into the bound buffer, and before the
    // attribute pointers, which take the buffer bound at the time of the call.
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    if (_terrain->_cameraChanged || _lastIndexLevel < 0) {
        if (_terrain->_crackFixMode == CrackFixMode::SKIRT) {
            updateSkirtIndices();
        } else {
            smoothVerticesForLod();
            updateStitchedIndices();
        }
    }
    // Chunks at one level share their index buffer: bound again only when
    // it changes.
    if (!_terrain->_drawIndexBufferBound || _terrain->_drawIndexBuffer != _indexBuffer.buffer) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer.buffer);
        _terrain->_drawIndexBuffer = _indexBuffer.buffer;
        _terrain->_drawIndexBufferBound = true;
    }
    const GLsizei stride = sizeof(TerrainVertex);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(TerrainVertex, texCoord)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_NORMAL, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(TerrainVertex, normal)));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_indexBuffer.count), GL_UNSIGNED_SHORT, nullptr);
    ++_terrain->_drawnChunks;
    _terrain->_drawnIndices += _indexBuffer.count;
}

// Finds the nearest hit among the chunk's triangles. The box is tested first because the triangle
// list is costly to build. The point is written only on a hit.
bool Terrain::Chunk::intersectRay(const Ray& ray, Vec3& point) const
{
    if (!ray.intersects(_bounds))
        return false;
    float best = kFarDistance;
    bool hit = false;
    for (const Triangle& triangle : getTriangles()) {
        Vec3 p;
        if (triangle.intersectRay(ray, p)) {
            const float distance = (p - ray._origin).length();
            if (distance < best) {
                best = distance;
                point = p;
                hit = true;
            }
        }
    }
    return hit;
}

// --- quad tree ---

Terrain::QuadTree::QuadTree(int x, int y, int width, int height, Terrain* terrain)
{
    // Leaves end up the size of one chunk. With a 129-sample map and chunks of 32 the node sizes
    // go 129, 64, 32, and the leaves start at 0, 32, 64 and 96. Dividing by the chunk side turns
    // those starts into columns and rows 0 to 3.
    const Size& chunk = terrain->_chunkSize;
    const Mat4 world = terrain->getNodeToWorldTransform();
    terrain->_pickTransform = world;
    // Split only while the node spans more than one chunk: a 2^n + 1 map
    // of one chunk is one terminal node.
    if (2 * chunk.width <= width && 2 * chunk.height <= height) {
        const int hw = width / 2, hh = height / 2;
        _children[0] = new QuadTree(x, y, hw, hh, terrain);
        _children[1] = new QuadTree(x + hw, y, hw, hh, terrain);
        _children[2] = new QuadTree(x, y + hh, hw, hh, terrain);
        _children[3] = new QuadTree(x + hw, y + hh, hw, hh, terrain);
        for (QuadTree* child : _children) {
            child->_parent = this;
            // Children are complete when their constructors return, so a parent's box is the union
            // of theirs.
            _localBounds.merge(child->_localBounds);
        }
    } else {
        _terminal = true;
        const int row = static_cast<int>(y / chunk.height);
        const int column = static_cast<int>(x / chunk.width);
        // The tree only points at the chunk; the terrain's grid owns it and deletes it.
        _chunk = terrain->getChunk(column, row);
        if (_chunk) {
            _localBounds = _chunk->_bounds;
            _chunk->_parent = this;
        }
    }
    placeInWorld(world);
}

// A node owns its children, so deleting the root removes the whole tree. Deleting the null entries
// of a leaf does nothing.
Terrain::QuadTree::~QuadTree()
{
    for (QuadTree* child : _children)
        delete child;
}

// Recomputes the world box from the local one each time, so repeated moves do not let the box
// grow. It also stores the centre on the chunk, which is where selectChunkLods measures distance.
// An empty box is not transformed.
void Terrain::QuadTree::placeInWorld(const Mat4& matrix)
{
    _worldBounds = _localBounds;
    if (!_worldBounds.isEmpty())
        _worldBounds.transform(matrix);
    if (_chunk) {
        // AABB::getCenter's arithmetic.
        _chunk->_centreX = (_worldBounds._min.x + _worldBounds._max.x) * 0.5f;
        _chunk->_centreZ = (_worldBounds._min.z + _worldBounds._max.z) * 0.5f;
    }
}

void Terrain::QuadTree::updateWorldBounds(const Mat4& matrix)
{
    placeInWorld(matrix);
    for (QuadTree* child : _children) {
        if (child)
            child->updateWorldBounds(matrix);
    }
}

// Marks the nodes to draw. A box outside the frustum clears its whole subtree in one go, so flags
// left by an earlier pass cannot bring a hidden chunk back.
void Terrain::QuadTree::cullAgainstCamera(const Camera* camera)
{
    if (!camera->isVisibleInFrustum(&_worldBounds)) {
        setNeedDraw(false);
        return;
    }
    _needDraw = true;
    if (_terminal)
        return;
    // No null check is needed: a node that is not terminal was built with all four children.
    for (QuadTree* child : _children)
        child->cullAgainstCamera(camera);
}

// Also used on the root with true when frustum culling is off, to have every chunk drawn.
void Terrain::QuadTree::setNeedDraw(bool needDraw)
{
    _needDraw = needDraw;
    for (QuadTree* child : _children) {
        if (child)
            child->setNeedDraw(needDraw);
    }
}

void Terrain::QuadTree::draw()
{
    if (!_needDraw)
        return;
    if (_terminal) {
        if (_chunk)
            _chunk->draw();
        return;
    }
    // Top-left, top-right, bottom-right, bottom-left.
    _children[0]->draw();
    _children[1]->draw();
    _children[3]->draw();
    _children[2]->draw();
}

// --- terrain ---

Terrain::Terrain()
{
    // Null marks a cell without a chunk; deleteGeometry and getChunk count on it.
    std::memset(_chunkGrid, 0, sizeof(_chunkGrid));
    _stateBlock = RenderState::StateBlock::create();
    _customCommand.setTransparent(false);
    _customCommand.set3D(true);
}

Terrain::~Terrain()
{
    _stateBlock.reset();
    _alphaMap.reset();
    _lightMap.reset();
    for (Texture2D*& texture : _detailTextures)
        releaseAndClear(texture);
    // The chunks point the attributes of vertex array 0 at their buffers;
    // a buffer deleted while another array is bound stays held there.
    GLStateCache::bindVAO(0);
    deleteGeometry();
    deleteIndexCaches();
}

// Returns an autoreleased terrain, or null when any part of the set-up fails. A caller who keeps
// it must retain it.
Terrain* Terrain::create(TerrainData& parameter, CrackFixMode mode)
{
    auto* terrain = new Terrain();
    if (!terrain->initWithTerrainData(parameter, mode)) {
        delete terrain;
        return nullptr;
    }
    terrain->autorelease();
    return terrain;
}

// Settings are copied before anything is loaded, because building the map and the chunks reads the
// scale, height, chunk size and crack mode from the members. The three steps all run even if an
// earlier one fails, and the result is true only if all succeed.
bool Terrain::initWithTerrainData(TerrainData& parameter, CrackFixMode mode)
{
    _skirtRatio = parameter._skirtHeightRatio;
    _terrainData = parameter;
    _crackFixMode = mode;
    _cameraChanged = true;
    _chunkSize = parameter._chunkSize;
    const bool heightMap = initHeightMap(parameter._heightMapSrc);
    const bool textures = initTextures();
    const bool properties = initProperties();
    return heightMap && textures && properties;
}

// Clears the tree, the chunks and the map tables together and sets the image size to zero. The
// index buffers stay: they number vertices inside a chunk, so they also fit another map with the
// same chunk size.
void Terrain::deleteGeometry()
{
    delete _quadRoot;
    _quadRoot = nullptr;
    for (auto& row : _chunkGrid) {
        for (Chunk*& chunk : row) {
            delete chunk;
            chunk = nullptr;
        }
    }
    _map = MapGrid();
    _imageWidth = _imageHeight = 0;
}

// Chunks hold copies of these buffer names, so they must not draw with them afterwards.
void Terrain::deleteIndexCaches()
{
    for (const StitchedIndexEntry& entry : _stitchedCache)
        glDeleteBuffers(1, &entry.indices.buffer);
    for (const SkirtIndexEntry& entry : _skirtCache)
        glDeleteBuffers(1, &entry.indices.buffer);
    _stitchedCache.clear();
    _skirtCache.clear();
}

// Loads and checks a height map, then replaces the old geometry. Everything that can be refused is
// refused before the old chunks are deleted. On success the level distances go back to their
// defaults, so custom ones have to be set afterwards.
bool Terrain::initHeightMap(const std::string& heightMap)
{
    auto* image = new Image();
    const bool decoded = image->initWithImageFile(heightMap);
    const int width = decoded ? image->getWidth() : 0;
    const int height = decoded ? image->getHeight() : 0;
    const int sampleSize = std::max(1, decoded ? image->getBitPerPixel() / 8 : 1);
    const float cw = _chunkSize.width, ch = _chunkSize.height;
    // The range is checked before the cast, as converting a NaN or too large float to int is
    // undefined. A size out of range becomes 0 and is reported below.
    const int chunkW = std::isfinite(cw) && cw >= 1 && cw < 65536 ? static_cast<int>(cw) : 0;
    const int chunkH = std::isfinite(ch) && ch >= 1 && ch < 65536 ? static_cast<int>(ch) : 0;
    const bool pow2 = isPowerOfTwo(width) && isPowerOfTwo(height);
    const bool pow2Plus1 = isPowerOfTwo(width - 1) && isPowerOfTwo(height - 1);
    // Whole chunks per side: 129 samples with chunks of 32 give 4, the extra sample being the far
    // edge of the last chunk.
    const int columns = chunkW ? width / chunkW : 0;
    const int rows = chunkH ? height / chunkH : 0;
    // Grid plus skirts, counted in either crack mode, must fit 16-bit indices. Chunks of 128 x 128
    // need 17157 vertices and pass; 256 x 256 has 66049 in the grid alone and is refused.
    const long long chunkVertices = static_cast<long long>(chunkW + 1) * (chunkH + 1) + 2LL * (chunkW + 1)
                                    + 2LL * (chunkH + 1);
    const float scale = _terrainData._mapScale;
    // The first failed test names the problem, and later tests depend on earlier ones: pixel data
    // is looked at only once the image is known to be decoded.
    const char* problem = nullptr;
    if (!decoded || width <= 0 || height <= 0)
        problem = "cannot be decoded";
    else if (image->isCompressed() || static_cast<long long>(width) * height * sampleSize > image->getDataLen())
        problem = "has no plain pixels";
    else if (!pow2 && !pow2Plus1)
        problem = "is not a power of two (or one more) on both sides";
    else if (!chunkW || !chunkH || static_cast<float>(chunkW) != cw || static_cast<float>(chunkH) != ch
             || !isPowerOfTwo(chunkW) || !isPowerOfTwo(chunkH) || chunkW < 8 || chunkH < 8 || chunkVertices >= 65536)
        problem = "has chunk sides that are no powers of two of at least 8 below 65536 vertices";
    else if (columns != rows || !isPowerOfTwo(columns) || columns > 256)
        problem = "holds no equal power-of-two number of chunks (at most 256) on both sides";
    else if (!std::isfinite(scale) || scale == 0.0f)
        problem = "has a map scale that is zero or not finite";
    if (problem) {
        log("Terrain: the height map \"%s\" (%d x %d, chunks %g x %g) %s", heightMap.c_str(), width, height,
            static_cast<double>(cw), static_cast<double>(ch), problem);
        image->release();
        return false;
    }

    // The new grid is made before the old geometry goes: a map whose grid
    // cannot be had leaves the terrain as it was. The image is not kept:
    // the heights are the samples' (getImageHeight's arithmetic).
    MapGrid map;
    const bool built = buildMap(map, image, sampleSize, heightMap);
    image->release();
    if (!built)
        return false;
    computeNormals(map, width, height);

    GLStateCache::bindVAO(0);
    deleteGeometry();
    _imageWidth = width;
    _imageHeight = height;
    std::swap(_map, map);
    float highest = -99999;
    float lowest = 99999;
    for (size_t k = 0, n = _map.heights.size(); k < n; ++k) {
        const float y = _map.heights[k];
        if (highest < y)
            highest = y;
        if (y < lowest)
            lowest = y;
    }
    _maxHeight = highest;
    _minHeight = lowest;

    std::memset(_chunkGrid, 0, sizeof(_chunkGrid));
    // All chunks are made first and linked in a second loop, since a chunk's right and front
    // neighbours do not exist yet while it is being generated.
    for (int m = 0; m < rows; ++m) {
        for (int n = 0; n < columns; ++n) {
            _chunkGrid[m][n] = new Chunk(this, _chunkSize);
            _chunkGrid[m][n]->generate(width, height, m, n);
        }
    }
    for (int m = 0; m < rows; ++m) {
        for (int n = 0; n < columns; ++n) {
            Chunk* chunk = _chunkGrid[m][n];
            chunk->_left = n > 0 ? _chunkGrid[m][n - 1] : nullptr;
            chunk->_right = n + 1 < columns ? _chunkGrid[m][n + 1] : nullptr;
            chunk->_back = m > 0 ? _chunkGrid[m - 1][n] : nullptr;
            chunk->_front = m + 1 < rows ? _chunkGrid[m + 1][n] : nullptr;
        }
    }
    // Needs the finished chunks, because its leaves copy their bounds.
    _quadRoot = new QuadTree(0, 0, width, height, this);
    // Default distances of one, two and three chunk widths: 32, 64 and 96 for chunks of 32.
    setLODDistance(cw, 2 * cw, 3 * cw);
    return true;
}

// Allocates and fills the tables for heights, positions and texture coordinates. The result goes
// into the caller's grid and not into _map, so running out of memory leaves the current terrain
// alone.
bool Terrain::buildMap(MapGrid& map, const Image* image, int sampleSize, const std::string& heightMap) const
{
    const int width = image->getWidth();
    const int height = image->getHeight();
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    try {
        map.heights.resize(count);
        // Zeros, summed into by computeNormals.
        map.normals.resize(3 * count);
        map.columnX.resize(static_cast<size_t>(width));
        map.columnU.resize(static_cast<size_t>(width));
        map.rowZ.resize(static_cast<size_t>(height));
        map.rowV.resize(static_cast<size_t>(height));
    } catch (const std::exception&) {
        // Four floats a sample are reported, one height and three for the normal. For 1025 x 1025
        // samples that is 16810000 bytes. The small row and column tables are not counted.
        log("Terrain: the height map \"%s\" (%d x %d) needs %zu bytes of vertex data, which cannot be had",
            heightMap.c_str(), width, height, count * 4 * sizeof(float));
        map = MapGrid();
        return false;
    }
    const unsigned char* samples = image->getData();
    const double mapHeight = _terrainData._mapHeight;
    const float scale = _terrainData._mapScale;
    // Each height once a sample value.
    float heights[256];
    // Centres the heights on zero: with a map height of 50, sample 0 becomes -25, 51 becomes -15
    // and 255 becomes 25. The table covers every value of an unsigned char, so the lookup below
    // cannot leave it.
    for (int sample = 0; sample < 256; ++sample)
        heights[sample] = static_cast<float>(sample / 255.0 * mapHeight - 0.5 * mapHeight);
    for (int j = 0; j < width; ++j) {
        // The integer division puts sample width / 2 at x = 0. With a scale of 1, 129 samples run
        // from -64 to 64 and 128 samples from -64 to 63.
        map.columnX[static_cast<size_t>(j)] = j * scale - (width / 2) * scale;
        // Divides by the width and not by width - 1, so the last column stays just below 1.
        map.columnU[static_cast<size_t>(j)] = static_cast<float>(static_cast<double>(j) / width);
    }
    for (int i = 0; i < height; ++i) {
        map.rowZ[static_cast<size_t>(i)] = i * scale - (height / 2) * scale;
        map.rowV[static_cast<size_t>(i)] = static_cast<float>(static_cast<double>(i) / height);
    }
    const size_t step = static_cast<size_t>(sampleSize);
    float* out = map.heights.data();
    // Takes the first byte of each pixel and steps over the other bytes, so in a multi-channel
    // image only the first channel shapes the ground.
    for (size_t k = 0; k < count; ++k)
        out[k] = heights[samples[k * step]];
    return true;
}

// Gives each vertex the normalised sum of the unit normals of the triangles around it, six for a
// vertex inside the map. Working on the whole map rather than on chunks makes the normals agree on
// both sides of a chunk border. The normals array must hold zeros on entry.
void Terrain::computeNormals(MapGrid& map, int width, int height)
{
    const float* y = map.heights.data();
    const float* x = map.columnX.data();
    const float* z = map.rowZ.data();
    float* normals = map.normals.data();
    const size_t w = static_cast<size_t>(width);
    const size_t rows = static_cast<size_t>(height);
    // Each cell's two triangles in turn, as an index list would give them,
    // (i, j) (i + 1, j) (i, j + 1), then (i, j + 1) (i + 1, j) (i + 1, j + 1):
    // the unit face normal (b - a) x (c - a) added to each corner, in
    // scalars (Vec3::cross and Vec3::normalize's arithmetic, without a call
    // a triangle).
    for (size_t i = 0; i + 1 < rows; ++i) {
        const float z0 = z[i], z1 = z[i + 1];
        for (size_t j = 0, k = i * w; j + 1 < w; ++j, ++k) {
            const float x0 = x[j], x1 = x[j + 1];
            const float h00 = y[k], h01 = y[k + 1], h10 = y[k + w], h11 = y[k + w + 1];
            float* n00 = normals + 3 * k;
            float* n01 = n00 + 3;
            float* n10 = n00 + 3 * w;
            float* n11 = n10 + 3;
            // Both triangles share b, the corner at (i + 1, j). On flat ground with a scale of 1
            // the edges of the first are (0,0,1) and (1,0,0), whose cross product is (0,1,0):
            // upwards.
            for (int second = 0; second < 2; ++second) {
                const float ax = second ? x1 : x0, ay = second ? h01 : h00, az = z0;
                const float bx = x0, by = h10, bz = z1;
                const float cx = x1, cy = second ? h11 : h01, cz = second ? z1 : z0;
                float* na = second ? n01 : n00;
                float* nb = n10;
                float* nc = second ? n11 : n01;
                const float ex = bx - ax, ey = by - ay, ez = bz - az;
                const float fx = cx - ax, fy = cy - ay, fz = cz - az;
                float nx = ey * fz - ez * fy;
                float ny = ez * fx - ex * fz;
                float nz = ex * fy - ey * fx;
                float length = nx * nx + ny * ny + nz * nz;
                if (length != 1.0f) {
                    length = std::sqrt(length);
                    // A face with almost no area keeps its tiny normal, which avoids dividing by
                    // nearly zero and adds next to nothing to the sum.
                    if (!(length < MATH_TOLERANCE)) {
                        length = 1.0f / length;
                        nx *= length;
                        ny *= length;
                        nz *= length;
                    }
                }
                na[0] += nx;
                na[1] += ny;
                na[2] += nz;
                nb[0] += nx;
                nb[1] += ny;
                nb[2] += nz;
                nc[0] += nx;
                nc[1] += ny;
                nc[2] += nz;
            }
        }
    }
    float* n = normals;
    for (size_t k = 0, count = map.heights.size(); k < count; ++k, n += 3) {
        Vec3 normal(n[0], n[1], n[2]);
        normal.normalize();
        n[0] = normal.x;
        n[1] = normal.y;
        n[2] = normal.z;
    }
}

// Returns a new texture whose reference passes to the caller, or null after logging when the path
// is empty or loading fails. The image is released on both ways out.
Texture2D* Terrain::loadTexture(const std::string& path, bool mipmapped, uint32_t wrap) const
{
    auto* image = new Image();
    Texture2D* texture = nullptr;
    if (!path.empty() && image->initWithImageFile(path)) {
        texture = new Texture2D();
        if (!texture->initWithImage(image)) {
            texture->release();
            texture = nullptr;
        }
    }
    image->release();
    if (!texture) {
        log("Terrain: cannot load the texture \"%s\"", path.c_str());
        return nullptr;
    }
    if (mipmapped) {
        // The mipmaps have to exist before the mipmap filter is useful, since GL treats a texture
        // without its levels as incomplete under such a filter.
        texture->generateMipmap();
        texture->setTexParameters({GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, wrap, wrap});
    } else {
        texture->setTexParameters({GL_LINEAR, GL_LINEAR, wrap, wrap});
    }
    return texture;
}

// Loads the textures named in _terrainData and resets the number of detail maps in use to the
// amount stored there. A texture that cannot be loaded leaves a null slot and does not fail the
// set-up: the terrain is then drawn with texture name 0 on that unit.
bool Terrain::initTextures()
{
    for (Texture2D*& texture : _detailTextures)
        releaseAndClear(texture);
    // Clamped because the amount indexes arrays of four, and a caller can put any number in
    // TerrainData.
    _terrainData._detailMapAmount = std::max(0, std::min(4, _terrainData._detailMapAmount));
    if (!_terrainData._alphaMapSrc.empty()) {
        _alphaMap.reset();
        _alphaMap.adopt(loadTexture(_terrainData._alphaMapSrc, false, GL_CLAMP_TO_EDGE));
        for (int i = 0; i < _terrainData._detailMapAmount; ++i)
            _detailTextures[i] = loadTexture(_terrainData._detailMaps[i]._detailMapSrc, true, GL_REPEAT);
    } else {
        _detailTextures[0] = loadTexture(_terrainData._detailMaps[0]._detailMapSrc, true, GL_REPEAT);
    }
    _detailCount = _terrainData._detailMapAmount;
    return true;
}

// Fails only when the shader program or its state cannot be had. Blending is off and depth writing
// on, as the terrain is drawn as an opaque 3D object. Wire drawing is also reset to off and
// frustum culling to on.
bool Terrain::initProperties()
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("Shader3DTerrain");
    GLProgramState* state = program ? GLProgramState::create(program) : nullptr;
    if (!state)
        return false;
    setGLProgramState(state);
    _stateBlock->setBlend(false);
    _stateBlock->setDepthWrite(true);
    _stateBlock->setDepthTest(true);
    _stateBlock->setCullFace(true);
    setDrawWire(false);
    setIsEnableFrustumCull(true);
    setAnchorPoint(Vec2(0, 0));
    return true;
}

// The node may have been given a new parent since the tree was built, so the world boxes are
// placed again before the first draw.
void Terrain::onEnter()
{
    Node::onEnter();
    _terrainWorld = getNodeToWorldTransform();
    if (_quadRoot)
        _quadRoot->updateWorldBounds(_terrainWorld);
    cacheShaderLocations();
}

// Looks the names up once, so that drawing need not search by string. Which samplers are looked up
// depends on whether an alpha map is held at this moment and on _detailCount.
void Terrain::cacheShaderLocations()
{
    GLProgram* program = getGLProgram();
    if (!program)
        return;
    _positionLocation = program->getAttribLocation("a_position");
    _texCoordLocation = program->getAttribLocation("a_texCoord");
    _normalLocation = program->getAttribLocation("a_normal");
    // -1 is what GL returns for a name that does not exist, so slots not looked up below look like
    // absent uniforms.
    _alphaMapLocation = -1;
    for (int i = 0; i < 4; ++i) {
        _detailMapLocations[i] = -1;
        _detailSizeLocations[i] = -1;
    }
    _hasAlphaLocation = program->getUniformLocation("u_has_alpha");
    _hasLightMapLocation = program->getUniformLocation("u_has_light_map");
    if (_alphaMap) {
        char name[32];
        for (int i = 0; i < _detailCount; ++i) {
            std::snprintf(name, sizeof(name), "u_texture%d", i);
            _detailMapLocations[i] = program->getUniformLocation(name);
            std::snprintf(name, sizeof(name), "u_detailSize[%d]", i);
            _detailSizeLocations[i] = program->getUniformLocation(name);
        }
        _alphaMapLocation = program->getUniformLocation("u_alphaMap");
    } else {
        _detailMapLocations[0] = program->getUniformLocation("u_texture0");
    }
    _lightMapLocation = program->getUniformLocation("u_lightMap");
    _lightDirLocation = program->getUniformLocation("u_lightDir");
}

// Only queues the work. The transform and flags are captured by value, but the terrain itself by
// pointer, so it must stay alive until the renderer has run the command.
void Terrain::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    _customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);
}

// Runs from the render queue. It sets the program, textures and uniforms, refreshes levels and
// culling if the view has changed, then draws through the quad tree and puts the shared GL state
// back.
void Terrain::onDraw(const Mat4& transform, uint32_t)
{
    const Camera* camera = Camera::getVisitingCamera();
    GLProgram* program = getGLProgram();
    GLProgramState* state = getGLProgramState();
    if (!hasGeometry() || !camera || !program || !state)
        return;
    const Mat4 world = getNodeToWorldTransform();
    // A bytewise comparison is enough here: it only decides whether the tree's boxes must be
    // placed again.
    if (std::memcmp(world.m, _terrainWorld.m, sizeof(world.m)) != 0) {
        _terrainWorld = world;
        _quadRoot->updateWorldBounds(_terrainWorld);
    }

    // The program has to be in use before any uniform is set, as glUniform calls act on the
    // current program.
    program->use();
    glPolygonMode(GL_FRONT_AND_BACK, _drawWire ? GL_LINE : GL_FILL);
    _stateBlock->bind();
    GLStateCache::enableVertexAttribs((1u << GLProgram::VERTEX_ATTRIB_POSITION)
                                      | (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD)
                                      | (1u << GLProgram::VERTEX_ATTRIB_NORMAL));
    program->setUniformsForBuiltins(transform);
    state->applyUniforms();
    program->setUniformLocationWith3f(_lightDirLocation, _lightDir.x, _lightDir.y, _lightDir.z);
    // Name 0 stands for a missing texture, so a unit does not keep what an earlier draw left on
    // it.
    auto name = [](Texture2D* texture) { return texture ? texture->getName() : 0u; };
    if (_alphaMap) {
        // Texture units are fixed: details on 0 to 3, the alpha map on 4 and the light map on 5.
        for (int i = 0; i < _detailCount; ++i) {
            GLStateCache::bindTexture2DOnUnit(static_cast<uint32_t>(i), name(_detailTextures[i]));
            program->setUniformLocationWith1i(_detailMapLocations[i], i);
            program->setUniformLocationWith1f(_detailSizeLocations[i], _terrainData._detailMaps[i]._detailMapSize);
        }
        program->setUniformLocationWith1i(_hasAlphaLocation, 1);
        GLStateCache::bindTexture2DOnUnit(4, name(_alphaMap.get()));
        program->setUniformLocationWith1i(_alphaMapLocation, 4);
    } else {
        GLStateCache::bindTexture2DOnUnit(0, name(_detailTextures[0]));
        program->setUniformLocationWith1i(_detailMapLocations[0], 0);
        program->setUniformLocationWith1i(_hasAlphaLocation, 0);
    }
    if (_lightMap) {
        program->setUniformLocationWith1i(_hasLightMapLocation, 1);
        GLStateCache::bindTexture2DOnUnit(5, name(_lightMap.get()));
        program->setUniformLocationWith1i(_lightMapLocation, 5);
    } else {
        program->setUniformLocationWith1i(_hasLightMapLocation, 0);
    }

    const Mat4& view = camera->getViewMatrix();
    // While the view matrix is unchanged, the levels and draw flags of the last pass are still
    // used and the chunks skip their index checks.
    if (std::memcmp(view.m, _cameraView.m, sizeof(view.m)) != 0) {
        _cameraView = view;
        _cameraChanged = true;
    }
    if (_cameraChanged) {
        const Mat4 cameraWorld = camera->getNodeToWorldTransform();
        // Elements 12 to 14 of the column-major matrix are its translation, so this is the
        // camera's position in the world.
        selectChunkLods(Vec3(cameraWorld.m[12], cameraWorld.m[13], cameraWorld.m[14]));
        if (_frustumCull)
            _quadRoot->cullAgainstCamera(camera);
        else
            _quadRoot->setNeedDraw(true);
        ++_lodUpdates;
    }
    // Other drawing may have bound another index buffer since the last pass, so the first chunk
    // has to bind its own.
    _drawIndexBufferBound = false;
    _drawnChunks = 0;
    _drawnIndices = 0;
    _quadRoot->draw();
    // The chunks' draws counted once a pass.
    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(static_cast<ssize_t>(_drawnChunks));
        renderer->addDrawnVertices(static_cast<ssize_t>(_drawnIndices));
    }
    // Cleared only after the tree is drawn, because the chunks read the flag to decide whether to
    // update their buffers.
    _cameraChanged = false;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    GLStateCache::activeTexture(GL_TEXTURE0);
    if (_drawWire)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// Picks each chunk's level by horizontal distance, ignoring how high the camera is. With the
// limits 32, 64 and 96, a distance of 50 gives level 1, exactly 96 gives 2 and 200 gives 3. Culled
// chunks get a level too, as a visible neighbour may need it for stitching.
void Terrain::selectChunkLods(const Vec3& cameraPosition)
{
    if (!_chunkSize.width || !_chunkSize.height)
        return;
    const int rows = static_cast<int>(_imageHeight / _chunkSize.height);
    const int columns = static_cast<int>(_imageWidth / _chunkSize.width);
    for (int m = 0; m < rows && m < 256; ++m) {
        for (int n = 0; n < columns && n < 256; ++n) {
            Chunk* chunk = _chunkGrid[m][n];
            if (!chunk || !chunk->_parent)
                continue;
            const float dx = cameraPosition.x - chunk->_centreX, dz = cameraPosition.z - chunk->_centreZ;
            const float d = std::sqrt(dx * dx + dz * dz);
            // The coarsest level, kept when the chunk lies beyond all three limits.
            int level = 3;
            for (int i = 0; i < 3; ++i) {
                if (d <= _lodDistance[i]) {
                    level = i;
                    break;
                }
            }
            chunk->_level = level;
        }
    }
}

// Matches the chunk's level and all four neighbour levels. The output is written only when an
// entry is found.
bool Terrain::findStitchedIndexBuffer(const int neighbourLevels[4], int level, ChunkIndexBuffer& found) const
{
    for (const StitchedIndexEntry& entry : _stitchedCache) {
        if (entry.level == level && std::equal(neighbourLevels, neighbourLevels + 4, entry.neighbourLevels)) {
            found = entry.indices;
            return true;
        }
    }
    return false;
}

// Uploads a list and stores it under its key. The indices are copied into the GL buffer, so the
// caller's array may be reused at once. The cache owns the buffer, and chunks only hold its name
// and count.
Terrain::ChunkIndexBuffer Terrain::addStitchedIndexBuffer(const int neighbourLevels[4], int level,
                                                          const uint16_t* indices, int count)
{
    StitchedIndexEntry entry;
    std::copy(neighbourLevels, neighbourLevels + 4, entry.neighbourLevels);
    entry.level = level;
    glGenBuffers(1, &entry.indices.buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.indices.buffer);
    // The bind above replaced the index buffer that draw believes to be bound, so the next
    // comparison must not be skipped.
    _drawIndexBufferBound = false;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(uint16_t) * count), indices, GL_STATIC_DRAW);
    entry.indices.count = static_cast<uint32_t>(count);
    _stitchedCache.push_back(entry);
    return entry.indices;
}

bool Terrain::findSkirtIndexBuffer(int level, ChunkIndexBuffer& found) const
{
    for (const SkirtIndexEntry& entry : _skirtCache) {
        if (entry.level == level) {
            found = entry.indices;
            return true;
        }
    }
    return false;
}

Terrain::ChunkIndexBuffer Terrain::addSkirtIndexBuffer(int level, const uint16_t* indices, int count)
{
    SkirtIndexEntry entry;
    entry.level = level;
    glGenBuffers(1, &entry.indices.buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.indices.buffer);
    _drawIndexBufferBound = false;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(uint16_t) * count), indices, GL_STATIC_DRAW);
    entry.indices.count = static_cast<uint32_t>(count);
    _skirtCache.push_back(entry);
    return entry.indices;
}

// The limits are tried in this order with the first match taken, so they should rise from lod1 to
// lod3.
void Terrain::setLODDistance(float lod1, float lod2, float lod3)
{
    _lodDistance[0] = lod1;
    _lodDistance[1] = lod2;
    _lodDistance[2] = lod3;
}

// The old light map goes first, so after a failed load there is none and onDraw tells the shader
// so.
void Terrain::setLightMap(const std::string& fileName)
{
    _lightMap.reset();
    _lightMap.adopt(loadTexture(fileName, false, GL_REPEAT));
}

void Terrain::setAlphaMap(Texture2D* alphaMap)
{
    _alphaMap = alphaMap;
}

// Replaces one detail slot and ignores an index above 3. The old texture is released before
// loading, so a file that cannot be read leaves the slot empty. The new size is read at the next
// draw.
void Terrain::setDetailMap(unsigned int index, const DetailMap& detailMap)
{
    if (index > 3)
        return;
    _terrainData._detailMaps[index] = detailMap;
    releaseAndClear(_detailTextures[index]);
    auto* image = new Image();
    if (image->initWithImageFile(detailMap._detailMapSrc)) {
        auto* texture = new Texture2D();
        if (texture->initWithImage(image))
            _detailTextures[index] = texture;
        else
            texture->release();
    }
    image->release();
    if (!_detailTextures[index])
        log("Terrain: cannot load the texture \"%s\"", detailMap._detailMapSrc.c_str());
}

// Changes only the number in use. The next initTextures, including the one in reload, sets it
// again from _terrainData.
void Terrain::setMaxDetailMapAmount(int amount)
{
    _detailCount = std::max(0, std::min(4, amount));
}

// Recreates the GL objects from data kept in memory: vertices from the map tables, textures from
// their paths and index lists from the chunks' levels. The height map image is not read again.
void Terrain::reload()
{
    if (hasGeometry() && _chunkSize.width > 0 && _chunkSize.height > 0) {
        const int rows = static_cast<int>(_imageHeight / _chunkSize.height);
        const int columns = static_cast<int>(_imageWidth / _chunkSize.width);
        for (int m = 0; m < rows && m < 256; ++m) {
            for (int n = 0; n < columns && n < 256; ++n) {
                if (Chunk* chunk = _chunkGrid[m][n]) {
                    // The old name goes after the new one exists, so no
                    // number made since a context loss is deleted.
                    const GLuint old = chunk->_vertexBuffer;
                    // With the name set to zero, uploadVertices skips its own delete and the old
                    // buffer is left for the line after it.
                    chunk->_vertexBuffer = 0;
                    chunk->uploadVertices();
                    if (old)
                        glDeleteBuffers(1, &old);
                }
            }
        }
    }
    initTextures();
    // As for the vertex buffers: the chunks take new index buffers, then
    // the old names go.
    std::vector<GLuint> oldIndices;
    for (const StitchedIndexEntry& entry : _stitchedCache)
        oldIndices.push_back(entry.indices.buffer);
    for (const SkirtIndexEntry& entry : _skirtCache)
        oldIndices.push_back(entry.indices.buffer);
    // Emptied so that the lookups below miss and new buffers are made. The first chunk with a
    // given key makes one and later chunks find it.
    _stitchedCache.clear();
    _skirtCache.clear();
    if (hasGeometry()) {
        // The index buffer binding belongs to the bound vertex array, so array 0 is chosen before
        // new index buffers are bound.
        GLStateCache::bindVAO(0);
        for (auto& row : _chunkGrid) {
            for (Chunk* chunk : row) {
                // Chunks that drew before (the vertex upload above reset
                // their levels).
                if (!chunk || !chunk->_indexBuffer.buffer)
                    continue;
                chunk->_lastIndexLevel = -1;
                if (_crackFixMode == CrackFixMode::SKIRT)
                    chunk->updateSkirtIndices();
                else
                    chunk->updateStitchedIndices();
            }
        }
    }
    if (!oldIndices.empty())
        glDeleteBuffers(static_cast<GLsizei>(oldIndices.size()), oldIndices.data());
}

// The old geometry is dropped before loading starts, so after a failure the terrain has none,
// draws nothing and reports height 0. The chunk size and index caches stay.
bool Terrain::resetHeightMap(const std::string& heightMap)
{
    deleteGeometry();
    return initHeightMap(heightMap);
}

// --- queries ---

float Terrain::getImageHeight(int pixelX, int pixelY) const
{
    if (_map.heights.empty() || _imageWidth <= 0 || _imageHeight <= 0)
        return 0.0f;
    // Coordinates outside the map give the nearest edge sample. The height is in the node's own
    // units, without the node's scale.
    pixelX = std::max(0, std::min(pixelX, _imageWidth - 1));
    pixelY = std::max(0, std::min(pixelY, _imageHeight - 1));
    return _map.heights[static_cast<size_t>(pixelY) * static_cast<size_t>(_imageWidth) + static_cast<size_t>(pixelX)];
}

Vec3 Terrain::getNormal(int pixelX, int pixelY) const
{
    if (_map.heights.empty() || _imageWidth < 2 || _imageHeight < 2)
        return Vec3();
    // Stops one short of the last sample so that the neighbour at + 1 exists.
    pixelX = std::max(0, std::min(pixelX, _imageWidth - 2));
    pixelY = std::max(0, std::min(pixelY, _imageHeight - 2));
    const float sy = getScaleY();
    const float a = getImageHeight(pixelX, pixelY) * sy;
    const float b = getImageHeight(pixelX, pixelY + 1) * sy;
    const float c = getImageHeight(pixelX + 1, pixelY) * sy;
    const float d = getImageHeight(pixelX + 1, pixelY + 1) * sy;
    Vec3 normal(c - b, 2.0f, d - a);
    normal.normalize();
    return normal;
}

// Converts a world x and z, the latter passed as y, to sample coordinates. With an untransformed
// node, 128 samples and a scale of 1, the corner is at -64 and the extent is 128, so world x = 0
// becomes (64 / 128) * 128 = 64, the sample placed at x = 0.
Vec2 Terrain::convertToTerrainSpace(const Vec2& worldSpace) const
{
    if (!hasGeometry())
        return Vec2::ZERO;
    const Mat4 m = getNodeToWorldTransform();
    const float w = static_cast<float>(_imageWidth), h = static_cast<float>(_imageHeight);
    const float s = _terrainData._mapScale;
    Vec3 corner;
    m.transformVector(w * (-s) * 0.5f, 0.0f, h * (-s) * 0.5f, 1.0f, &corner);
    Vec3 extent;
    // The fourth component is 0 here and 1 for the corner: an extent must not pick up the node's
    // translation.
    m.transformVector(w * s, 0.0f, h * s, 0.0f, &extent);
    const float x = worldSpace.x - corner.x;
    const float z = worldSpace.y - corner.z;
    return Vec2(x / extent.x * w, z / extent.z * h);
}

// Blends the four samples around the point. Without geometry or outside the map it returns 0 and a
// zero normal, so a height of 0 alone does not tell that the point was on the terrain. The normal
// pointer may be null.
float Terrain::getHeight(float x, float z, Vec3* normal) const
{
    if (normal)
        *normal = Vec3();
    if (!hasGeometry())
        return 0.0f;
    const Vec2 uv = convertToTerrainSpace(Vec2(x, z));
    const float u = uv.x, v = uv.y;
    // NaN from a script fails every comparison and lands here too.
    if (!(u >= 0.0f && v >= 0.0f && u < _imageWidth - 1 && v < _imageHeight - 1))
        return 0.0f;
    const int i = static_cast<int>(u);
    const int j = static_cast<int>(v);
    const float fu = u - i, fv = v - j;
    const float sy = getScaleY();
    const float a = getImageHeight(i, j) * sy;
    const float b = getImageHeight(i, j + 1) * sy;
    const float c = getImageHeight(i + 1, j) * sy;
    const float d = getImageHeight(i + 1, j + 1) * sy;
    if (normal) {
        *normal = Vec3(c - b, 2.0f, d - a);
        normal->normalize();
    }
    // The weights add up to 1. With fu = 0.25 and fv = 0.5 they are 0.375 for a and b and 0.125
    // for c and d.
    return (1 - fu) * (1 - fv) * a + (1 - fu) * fv * b + fu * (1 - fv) * c + fu * fv * d;
}

float Terrain::getHeight(const Vec2& pos, Vec3* normal) const
{
    return getHeight(pos.x, pos.y, normal);
}

// A copy of the samples, row after row, so changing it does not affect the terrain.
std::vector<float> Terrain::getHeightData() const
{
    return _map.heights;
}

// Takes the column first and the row second, while the grid is indexed the other way round. Gives
// null outside 0 to 255 and for cells without a chunk, which the ray walk uses to step through its
// margin.
Terrain::Chunk* Terrain::getChunk(int x, int y) const
{
    if (x < 0 || x > 255 || y < 0 || y > 255)
        return nullptr;
    return _chunkGrid[y][x];
}

// The box as last placed by the quad tree, or a default box when there is no geometry.
AABB Terrain::getAABB() const
{
    return _quadRoot ? _quadRoot->getWorldBounds() : AABB();
}

// Walks along the ray's path over the ground in steps of one chunk, tests the chunks around each
// point and keeps the nearest hit. The point is written only when something is hit.
bool Terrain::getIntersectionPoint(const Ray& ray, Vec3& point) const
{
    if (!hasGeometry() || _chunkSize.width <= 0 || _chunkSize.height <= 0)
        return false;
    Ray local = ray;
    getWorldToNodeTransform().transformPoint(&local._origin);

    Vec2 start = convertToTerrainSpace(Vec2(ray._origin.x, ray._origin.z));
    // In chunks: chunk n starts at sample n times the chunk side.
    start.x /= _chunkSize.width;
    start.y /= _chunkSize.height;
    Vec2 delta(local._direction.x, local._direction.z);
    const float deltaLength = delta.length();
    if (!std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(deltaLength))
        return false;
    if (deltaLength > 0.0f)
        delta = delta / deltaLength;
    const float width = _imageWidth / _chunkSize.width;
    const float height = _imageHeight / _chunkSize.height;

    // The walk begins where the xz path enters the grid (one chunk of
    // margin) and ends after leaving it.
    if (deltaLength > 0.0f) {
        // Clips the path against the grid on each axis. Starting at -10 with direction 1 and a
        // limit of -1, the path enters after 9 steps. Since enter starts at 0, a start inside the
        // grid is not moved, and a grid wholly behind the ray gives leave < enter and is refused.
        float enter = 0.0f, leave = kFarDistance;
        const float lo[2] = {-1.0f, -1.0f}, hi[2] = {width + 1.0f, height + 1.0f};
        const float from[2] = {start.x, start.y}, dir[2] = {delta.x, delta.y};
        for (int axis = 0; axis < 2; ++axis) {
            if (dir[axis] == 0.0f) {
                if (from[axis] < lo[axis] || from[axis] > hi[axis])
                    return false;
                continue;
            }
            float a = (lo[axis] - from[axis]) / dir[axis];
            float b = (hi[axis] - from[axis]) / dir[axis];
            if (a > b)
                std::swap(a, b);
            enter = std::max(enter, a);
            leave = std::min(leave, b);
        }
        if (enter > leave)
            return false;
        // Rounded down so that the walk starts at or just before the entry, never past the first
        // chunk.
        start += delta * std::floor(enter);
    } else if (start.x < -1.0f || start.x > width + 1.0f || start.y < -1.0f || start.y > height + 1.0f) {
        // A vertical ray outside the grid (and its margin) meets nothing.
        return false;
    }
    // Bounds the walk whatever the numbers do: a grid of 4 x 4 chunks allows 10 passes.
    const int maxPasses = static_cast<int>(_imageWidth / _chunkSize.width)
                          + static_cast<int>(_imageHeight / _chunkSize.height) + 2;

    float best = kFarDistance;
    bool hit = false;
    // Neighbouring steps look at overlapping chunks. Remembering them avoids building the same
    // triangle list twice.
    std::set<const Chunk*> visited;
    for (int pass = 0; pass < maxPasses; ++pass) {
        // The chunks around the ray's point; a point past int's range (or NaN) meets none.
        const int most = INT_MAX - 1;
        const std::optional<int> x0 = checked::inRange<int>(std::floor(start.x), INT_MIN, most);
        const std::optional<int> x1 = checked::inRange<int>(std::ceil(start.x), INT_MIN, most);
        const std::optional<int> y0 = checked::inRange<int>(std::floor(start.y), INT_MIN, most);
        const std::optional<int> y1 = checked::inRange<int>(std::ceil(start.y), INT_MIN, most);
        if (!x0 || !x1 || !y0 || !y1)
            break;
        for (int x = *x0; x <= *x1; ++x) {
            for (int y = *y0; y <= *y1; ++y) {
                const Chunk* chunk = getChunk(x, y);
                if (!chunk || visited.count(chunk))
                    continue;
                Vec3 p;
                if (chunk->intersectRay(local, p)) {
                    const float distance = (p - local._origin).length();
                    if (distance < best) {
                        best = distance;
                        point = p;
                        hit = true;
                    }
                }
                visited.insert(chunk);
            }
        }
        // Stops once the path has left the grid in its own direction of travel. A vertical ray
        // does not move over the ground, so one pass is enough.
        if ((delta.x > 0 && start.x > width) || (delta.x < 0 && start.x < 0) || (delta.y > 0 && start.y > height)
            || (delta.y < 0 && start.y < 0) || (delta.x == 0 && delta.y == 0))
            break;
        start += delta;
    }
    return hit;
}

// A miss gives (0, 0, 0), the same as a hit at that point; callers who must tell them apart need
// the overload that returns a bool.
Vec3 Terrain::getIntersectionPoint(const Ray& ray) const
{
    Vec3 point;
    return getIntersectionPoint(ray, point) ? point : Vec3(0, 0, 0);
}

} // namespace veved2d

/*
 * Checks the data of a navigation file before Detour uses it, in three stages: the file header,
 * the header of each tile layer, and the cell grids of a layer. The checks only read their input
 * and answer true or false, leaving it to the caller to reject the data. They keep no state, but
 * the grid check relies on the width and height of the layer's header matching its arrays.
 */
#include "engine/physics/navmesh/NavMeshFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace veved2d {
namespace navmesh_file {

namespace {

// Sixteen bits give the indices 0 to 65535, hence 65536 entries at most.
constexpr int kMaxTableSize = 65536;  // obstacle references hold a 16-bit index
constexpr float kMinTileSize = 0.1f;
constexpr float kMinAgentRadius = 0.01f;
constexpr float kMaxAgentRadiusInTiles = 4.0f;

bool finite(const float* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

bool withinTable(int n)
{
    return n >= 1 && n <= kMaxTableSize;
}

} // namespace

bool headerUsable(const NavFileHeader& h)
{
    const dtNavMeshParams& m = h.meshParams;
    const dtTileCacheParams& c = h.cacheParams;
    // Finiteness comes first because infinity would pass the greater-than-zero tests that follow.
    if (!finite(m.orig, 3) || !std::isfinite(m.tileWidth) || !std::isfinite(m.tileHeight) || !finite(c.orig, 3)
        || !std::isfinite(c.cs) || !std::isfinite(c.ch) || !std::isfinite(c.walkableHeight)
        || !std::isfinite(c.walkableRadius) || !std::isfinite(c.walkableClimb)
        || !std::isfinite(c.maxSimplificationError))
        return false;
    if (!(m.tileWidth > 0) || !(m.tileHeight > 0) || !(c.cs > 0) || !(c.ch > 0) || c.width <= 0 || c.height <= 0)
        return false;
    // Detour scans, one by one, the tiles under a query's extents (the crowd
    // places agents within two largest radii) and the crowd's grid cells
    // (three largest radii) under an agent's range: vanishing tiles or radii,
    // or a radius of many tiles, make those scans endless.
    if (m.tileWidth < kMinTileSize || m.tileHeight < kMinTileSize || c.cs * c.width < kMinTileSize
        || c.cs * c.height < kMinTileSize || !(c.walkableRadius >= kMinAgentRadius)
        || c.walkableRadius > kMaxAgentRadiusInTiles * std::min(m.tileWidth, m.tileHeight))
        return false;
    return withinTable(m.maxTiles) && withinTable(m.maxPolys) && withinTable(c.maxTiles)
           && withinTable(c.maxObstacles);
}

bool layerHeaderUsable(const unsigned char* data)
{
    dtTileCacheLayerHeader h;
    // Copied out because the bytes may not be aligned for the struct; data must hold at least a
    // whole layer header.
    std::memcpy(&h, data, sizeof(h));
    if (h.magic != DT_TILECACHE_MAGIC || h.version != DT_TILECACHE_VERSION || h.tlayer < 0)
        return false;
    if (!finite(h.bmin, 3) || !finite(h.bmax, 3) || h.bmin[0] > h.bmax[0] || h.bmin[1] > h.bmax[1]
        || h.bmin[2] > h.bmax[2])
        return false;
    // The maxima are inclusive cell indices, so a grid 48 wide accepts maxx 47 and refuses 48.
    return h.width > 0 && h.height > 0 && h.minx <= h.maxx && h.maxx < h.width && h.miny <= h.maxy
           && h.maxy < h.height && h.hmin <= h.hmax;
}

bool layerGridsUsable(const dtTileCacheLayer& layer)
{
    const int w = layer.header->width;
    const int h = layer.header->height;
    static const int dx[4] = {-1, 0, 1, 0};
    static const int dy[4] = {0, 1, 0, -1};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Only the low four bits are checked, one per direction in the order of dx and dy: -x,
            // +y, +x, -y.
            const unsigned char con = layer.cons[x + y * w];
            for (int dir = 0; dir < 4; ++dir) {
                if (!(con & (1 << dir)))
                    continue;
                const int nx = x + dx[dir];
                const int ny = y + dy[dir];
                if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                    return false;
                // Adding 2 modulo 4 gives the opposite direction: a cell linked by bit 3 to its -y
                // neighbour needs bit 1 set there.
                if (!(layer.cons[nx + ny * w] & (1 << ((dir + 2) & 3))))
                    return false;
            }
        }
    }
    return true;
}

} // namespace navmesh_file
} // namespace veved2d

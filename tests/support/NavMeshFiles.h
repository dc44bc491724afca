#pragma once

// Writes navigation files for tests, fuzz seeds and benchmarks: a tile-cache
// file that Recast builds from a small scene (a 24 x 24 floor with a box in
// the middle, a ramp up to the box's top and, beyond a gap east of the
// floor, a raised platform), its layers compressed with the engine's codec;
// and the off-mesh text with one two-way link from the floor's east edge up
// to the platform. Needs Recast (veved_recast).

#include "engine/physics/navmesh/NavMeshUtils.h"

#include <DetourNavMesh.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport {
namespace navmesh {

constexpr float kCellSize = 0.3f;
constexpr float kCellHeight = 0.2f;
constexpr int kTileSize = 32;  // cells: a layer of 44 x 44 with its border fits the 32,000-byte scratch
constexpr float kAgentHeight = 2.0f;
constexpr float kAgentRadius = 0.6f;
constexpr float kAgentClimb = 0.9f;
constexpr int kMaxObstacles = 128;

// Where the parts of the scene are.
constexpr float kFloorSize = 24.0f;
constexpr float kBoxMin = 10.0f, kBoxMax = 14.0f, kBoxTop = 1.5f;  // x and z
constexpr float kRampEnd = 18.0f;                                   // the ramp runs from x 14 down to 18
constexpr float kPlatformMinX = 26.0f, kPlatformMaxX = 30.0f, kPlatformTop = 1.0f;
constexpr float kPlatformMinZ = 8.0f, kPlatformMaxZ = 16.0f;

struct Mesh {
    std::vector<float> verts;
    std::vector<int> tris;

    int vertex(float x, float y, float z)
    {
        verts.insert(verts.end(), {x, y, z});
        return static_cast<int>(verts.size() / 3 - 1);
    }
    // A quad of four corners given counter-clockwise seen from above.
    void quad(int a, int b, int c, int d)
    {
        tris.insert(tris.end(), {a, c, b, a, d, c});
    }
    void box(float x0, float y0, float z0, float x1, float y1, float z1)
    {
        const int b0 = vertex(x0, y0, z0), b1 = vertex(x1, y0, z0), b2 = vertex(x1, y0, z1), b3 = vertex(x0, y0, z1);
        const int t0 = vertex(x0, y1, z0), t1 = vertex(x1, y1, z0), t2 = vertex(x1, y1, z1), t3 = vertex(x0, y1, z1);
        quad(t0, t1, t2, t3);
        quad(b0, b1, t1, t0);
        quad(b1, b2, t2, t1);
        quad(b2, b3, t3, t2);
        quad(b3, b0, t0, t3);
    }
};

inline Mesh sceneMesh()
{
    Mesh m;
    m.box(0, -0.5f, 0, kFloorSize, 0, kFloorSize);
    m.box(kBoxMin, 0, kBoxMin, kBoxMax, kBoxTop, kBoxMax);
    // The ramp: a slope from the box's east top edge down to the floor.
    const int a = m.vertex(kBoxMax, kBoxTop, kBoxMin), b = m.vertex(kRampEnd, 0.0f, kBoxMin);
    const int c = m.vertex(kRampEnd, 0.0f, kBoxMax), d = m.vertex(kBoxMax, kBoxTop, kBoxMax);
    m.quad(a, b, c, d);
    m.box(kPlatformMinX, 0.0f, kPlatformMinZ, kPlatformMaxX, kPlatformTop, kPlatformMaxZ);
    return m;
}

inline void put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

template <class T>
void putRaw(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

struct TileCacheFile {
    std::string bytes;
    int tileCount = 0;
    // Offsets of each record's start, for tests that cut the file.
    std::vector<size_t> recordOffsets;
};

// The tile-cache file of sceneMesh(), magic "TEST" and version 1.
inline TileCacheFile buildTileCacheFile(int maxObstacles = kMaxObstacles)
{
    const Mesh mesh = sceneMesh();
    const int nverts = static_cast<int>(mesh.verts.size() / 3);
    const int ntris = static_cast<int>(mesh.tris.size() / 3);
    float bmin[3], bmax[3];
    rcCalcBounds(mesh.verts.data(), nverts, bmin, bmax);
    bmax[1] += kAgentHeight;

    const float tileWorld = kTileSize * kCellSize;
    const int tw = static_cast<int>(std::ceil((bmax[0] - bmin[0]) / tileWorld));
    const int th = static_cast<int>(std::ceil((bmax[2] - bmin[2]) / tileWorld));
    const int walkableHeight = static_cast<int>(std::ceil(kAgentHeight / kCellHeight));
    const int walkableClimb = static_cast<int>(std::floor(kAgentClimb / kCellHeight));
    const int walkableRadius = static_cast<int>(std::ceil(kAgentRadius / kCellSize));
    const int border = walkableRadius + 3;
    const int side = kTileSize + border * 2;

    dtNavMeshParams meshParams{};
    std::memcpy(meshParams.orig, bmin, sizeof(bmin));
    meshParams.tileWidth = tileWorld;
    meshParams.tileHeight = tileWorld;
    meshParams.maxTiles = 64;
    meshParams.maxPolys = 1 << 14;

    dtTileCacheParams cacheParams{};
    std::memcpy(cacheParams.orig, bmin, sizeof(bmin));
    cacheParams.cs = kCellSize;
    cacheParams.ch = kCellHeight;
    cacheParams.width = kTileSize;
    cacheParams.height = kTileSize;
    cacheParams.walkableHeight = kAgentHeight;
    cacheParams.walkableRadius = kAgentRadius;
    cacheParams.walkableClimb = kAgentClimb;
    cacheParams.maxSimplificationError = 1.3f;
    cacheParams.maxTiles = tw * th * 4;
    cacheParams.maxObstacles = maxObstacles;

    rcContext ctx(false);
    veved2d::FastLZCompressor compressor;
    std::vector<std::string> records;
    std::vector<unsigned char> areas(static_cast<size_t>(ntris));
    for (int ty = 0; ty < th; ++ty) {
        for (int tx = 0; tx < tw; ++tx) {
            float tbmin[3] = {bmin[0] + tx * tileWorld - border * kCellSize, bmin[1],
                              bmin[2] + ty * tileWorld - border * kCellSize};
            float tbmax[3] = {bmin[0] + (tx + 1) * tileWorld + border * kCellSize, bmax[1],
                              bmin[2] + (ty + 1) * tileWorld + border * kCellSize};
            rcHeightfield* solid = rcAllocHeightfield();
            rcCreateHeightfield(&ctx, *solid, side, side, tbmin, tbmax, kCellSize, kCellHeight);
            std::fill(areas.begin(), areas.end(), 0);
            rcMarkWalkableTriangles(&ctx, 45.0f, mesh.verts.data(), nverts, mesh.tris.data(), ntris, areas.data());
            rcRasterizeTriangles(&ctx, mesh.verts.data(), nverts, mesh.tris.data(), areas.data(), ntris, *solid,
                                 walkableClimb);
            rcFilterLowHangingWalkableObstacles(&ctx, walkableClimb, *solid);
            rcFilterLedgeSpans(&ctx, walkableHeight, walkableClimb, *solid);
            rcFilterWalkableLowHeightSpans(&ctx, walkableHeight, *solid);
            rcCompactHeightfield* chf = rcAllocCompactHeightfield();
            rcBuildCompactHeightfield(&ctx, walkableHeight, walkableClimb, *solid, *chf);
            rcFreeHeightField(solid);
            rcErodeWalkableArea(&ctx, walkableRadius, *chf);
            rcHeightfieldLayerSet* lset = rcAllocHeightfieldLayerSet();
            rcBuildHeightfieldLayers(&ctx, *chf, border, walkableHeight, *lset);
            rcFreeCompactHeightfield(chf);
            for (int i = 0; i < lset->nlayers; ++i) {
                const rcHeightfieldLayer& layer = lset->layers[i];
                dtTileCacheLayerHeader header{};
                header.magic = DT_TILECACHE_MAGIC;
                header.version = DT_TILECACHE_VERSION;
                header.tx = tx;
                header.ty = ty;
                header.tlayer = i;
                std::memcpy(header.bmin, layer.bmin, sizeof(header.bmin));
                std::memcpy(header.bmax, layer.bmax, sizeof(header.bmax));
                header.width = static_cast<unsigned char>(layer.width);
                header.height = static_cast<unsigned char>(layer.height);
                header.minx = static_cast<unsigned char>(layer.minx);
                header.maxx = static_cast<unsigned char>(layer.maxx);
                header.miny = static_cast<unsigned char>(layer.miny);
                header.maxy = static_cast<unsigned char>(layer.maxy);
                header.hmin = static_cast<unsigned short>(layer.hmin);
                header.hmax = static_cast<unsigned short>(layer.hmax);
                unsigned char* data = nullptr;
                int size = 0;
                if (dtStatusSucceed(dtBuildTileCacheLayer(&compressor, &header, layer.heights, layer.areas,
                                                          layer.cons, &data, &size))) {
                    records.emplace_back(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
                    dtFree(data);
                }
            }
            rcFreeHeightfieldLayerSet(lset);
        }
    }

    TileCacheFile file;
    put32(file.bytes, 'T' | 'E' << 8 | 'S' << 16 | uint32_t('T') << 24);
    put32(file.bytes, 1);
    put32(file.bytes, static_cast<uint32_t>(records.size()));
    putRaw(file.bytes, meshParams);
    putRaw(file.bytes, cacheParams);
    for (size_t i = 0; i < records.size(); ++i) {
        file.recordOffsets.push_back(file.bytes.size());
        put32(file.bytes, static_cast<uint32_t>(i + 1));
        put32(file.bytes, static_cast<uint32_t>(records[i].size()));
        file.bytes += records[i];
    }
    file.tileCount = static_cast<int>(records.size());
    return file;
}

// Start and end of the link from the floor's east edge to the platform.
constexpr float kLinkStart[3] = {23.0f, 0.0f, 12.0f};
constexpr float kLinkEnd[3] = {27.0f, kPlatformTop, 12.0f};

// One "c" line per link: start, end, radius 0.5, both ways, area 0, flags 1.
inline std::string offMeshText()
{
    return "# off-mesh connections\n"
           "c 23 0 12  27 1 12 0.5 1 0 1\n";
}

} // namespace navmesh
} // namespace testsupport

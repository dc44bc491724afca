/*
 * Feeds whole, cut and altered navigation files to NavMesh::create and counts the tiles that come
 * through. A case starts from the bytes of writerFile, changes them, writes them to a file and
 * loads it. A bad file header makes the load fail, while a bad record costs that tile or the rest
 * of the list and leaves the others usable. Tiles are counted in the tile cache and in the
 * navigation mesh, since a tile has to reach both.
 */
#include "NavMeshTestFixture.h"

#include <DetourNavMesh.h>
#include <DetourTileCache.h>

#include "engine/physics/navmesh/FastLZ.h"

#include <DetourTileCacheBuilder.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>

namespace veved2d {
namespace navmesh_test {
namespace {

// Detour keeps a fixed array of tile slots; one without a header is free, so the slots with a
// header are the loaded tiles.
int tilesInCache(const NavMesh* mesh)
{
    const dtTileCache* cache = mesh->getTileCache();
    int n = 0;
    for (int i = 0; i < cache->getTileCount(); ++i)
        if (cache->getTile(i)->header)
            ++n;
    return n;
}

int tilesInMesh(const NavMesh* mesh)
{
    const dtNavMesh* nav = mesh->getDetourNavMesh();
    int n = 0;
    for (int i = 0; i < nav->getMaxTiles(); ++i)
        if (nav->getTile(i)->header)
            ++n;
    return n;
}

// Works on its own copy, so the caller's string stays intact between cases. The type of value sets
// how many bytes are overwritten: an int writes 4, a uint8_t just 1, and offset plus that size
// must lie inside the string.
template <class T>
std::string with(std::string bytes, size_t offset, T value)
{
    std::memcpy(&bytes[offset], &value, sizeof(T));
    return bytes;
}

TEST_F(NavMeshTest, TheWritersFilesLoad)
{
    const auto& file = writerFile();
    ASSERT_GE(file.tileCount, 9) << "every tile of the floor, and layers above it";
    EXPECT_EQ(tilesInCache(mesh), file.tileCount);
    EXPECT_EQ(tilesInMesh(mesh), file.tileCount);
    EXPECT_EQ(mesh->getAgents().size(), 128u);
    EXPECT_EQ(mesh->getObstacles().size(), static_cast<size_t>(testsupport::navmesh::kMaxObstacles));
    EXPECT_EQ(mesh->getGeomData()->offMeshConCount, 1);
    EXPECT_NE(mesh->getCrowd(), nullptr);
    EXPECT_NE(mesh->getNavMeshQuery(), nullptr);
    EXPECT_GT(mesh->getAllocator()->getHighWaterMark(), 0) << "tiles were built in the scratch buffer";
    EXPECT_LE(mesh->getAllocator()->getHighWaterMark(), 32000);
}

TEST_F(NavMeshTest, RejectedAndCutFiles)
{
    const std::string good = writerFile().bytes;
    const auto& offsets = writerFile().recordOffsets;
    const int all = writerFile().tileCount;
    // A marker apart from 0, since a file without tiles still loads.
    constexpr int kRejected = -1;
    struct Case {
        const char* name;
        std::string bytes;
        int tiles;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::string firstRecord = good.substr(offsets[0], offsets[1] - offsets[0]);
    // The file header takes 92 bytes, with the tile count at 8. A record is a 4-byte reference, a
    // 4-byte size and the data, so offsets[2] + 4 is the third record's size. Header values that
    // cannot work reject the file; a cut or a senseless size ends the list and keeps the tiles
    // before it, so a cut at offsets[1] + 40 leaves 1. A tile the cache refuses is skipped and
    // reading goes on. 65,536 obstacles still fit, as their indices run from 0 to 65,535.
    const std::vector<Case> cases = {
        {"magic TSET", good.substr(0, 0) + "TSET" + good.substr(4), kRejected},
        {"version 2", with(good, 4, 2), kRejected},
        {"a 91-byte header", good.substr(0, 91), kRejected},
        {"an empty file", "", kRejected},
        {"the header alone", good.substr(0, 92), 0},
        {"zero records", with(good, 8, 0), 0},
        {"a cut inside the first record's header", good.substr(0, offsets[0] + 5), 0},
        {"a cut inside the first record's data", good.substr(0, offsets[0] + 20), 0},
        {"a cut at the second record", good.substr(0, offsets[1]), 1},
        {"a cut inside the second record's data", good.substr(0, offsets[1] + 40), 1},
        {"a zero reference ends the list", with(good, offsets[2], 0), 2},
        {"a zero size ends the list", with(good, offsets[2] + 4, 0), 2},
        {"a negative size ends the list", with(good, offsets[2] + 4, -5), 2},
        {"a size past the end", with(good, offsets[2] + 4, 0x7fffffff), 2},
        {"data shorter than a layer header", with(good, offsets[2] + 4, 8), 2},
        {"a count of two", with(good, 8, 2), 2},
        {"a huge count reads what is there", with(good, 8, 0x7fffffff), all},
        {"zero cell size", with(good, 52, 0.0f), kRejected},
        {"negative cell height", with(good, 56, -0.2f), kRejected},
        {"zero tile width", with(good, 24, 0.0f), kRejected},
        {"zero tile side", with(good, 60, 0), kRejected},
        {"a non-finite origin", with(good, 12, nan), kRejected},
        {"a non-finite climb", with(good, 76, std::numeric_limits<float>::infinity()), kRejected},
        {"zero walkable radius", with(good, 72, 0.0f), kRejected},
        // Sizes that would make Detour's grid and tile scans endless.
        {"a vanishing walkable radius", with(good, 72, 2.2e-9f), kRejected},
        {"a vanishing tile width", with(good, 24, 1e-9f), kRejected},
        {"a vanishing cell size", with(good, 52, 1e-9f), kRejected},
        {"a walkable radius of 0.01", with(good, 72, 0.01f), all},
        {"a walkable radius of many tiles", with(good, 72, 1e10f), kRejected},
        {"no mesh tiles", with(good, 32, 0), kRejected},
        {"a huge tile count", with(good, 84, 0x40000000), kRejected},
        {"no obstacles", with(good, 88, 0), kRejected},
        {"more obstacles than a 16-bit index", with(good, 88, 65537), kRejected},
        {"65,536 obstacles", with(good, 88, 65536), all},
        // Freed when refused (the leak check at exit would see it).
        {"the same tile twice: the cache refuses the second", with(good + firstRecord, 8, all + 1), all},
        {"a refused tile does not end the list", with(good.substr(0, offsets[1]) + firstRecord + good.substr(offsets[1]), 8, all + 1), all},
    };
    for (const Case& c : cases) {
        const std::string path = dir.write("case.bin", c.bytes);
        NavMesh* loaded = NavMesh::create(path, geomPath);
        if (c.tiles == kRejected) {
            EXPECT_EQ(loaded, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(loaded, nullptr) << c.name;
        EXPECT_EQ(tilesInCache(loaded), c.tiles) << c.name;
        EXPECT_EQ(tilesInMesh(loaded), c.tiles) << c.name;
    }
}

// The first record with its layer's grids decoded, changed and encoded
// again: Detour's tile builder trusts them.
std::string withFirstLayerGrids(const std::function<void(std::vector<uint8_t>&, int w, int h)>& change)
{
    const std::string& good = writerFile().bytes;
    const auto& offsets = writerFile().recordOffsets;
    constexpr size_t kHeader = 56;  // the layer header, aligned to 4
    const size_t data = offsets[0] + 8;
    const std::string record = good.substr(data, offsets[1] - data);
    // Copied out because the bytes in the string need not be aligned for the struct.
    dtTileCacheLayerHeader header;
    std::memcpy(&header, record.data(), sizeof(header));
    const int w = header.width, h = header.height;
    // Three grids of w * h bytes, one after the other; the connections are the last, from 2 * w *
    // h.
    std::vector<uint8_t> grids(static_cast<size_t>(w * h * 3));
    const int n = fastlz::decompress(reinterpret_cast<const uint8_t*>(record.data()) + kHeader,
                                     static_cast<int>(record.size() - kHeader), grids.data(),
                                     static_cast<int>(grids.size()));
    EXPECT_EQ(n, w * h * 3);
    change(grids, w, h);
    // FastLZ output can be larger than its input, so twice the size plus 66 bytes leaves room.
    std::vector<uint8_t> packed(grids.size() * 2 + 66);
    const int size = fastlz::compress(grids.data(), static_cast<int>(grids.size()), packed.data(),
                                      static_cast<int>(packed.size()));
    std::string out = good.substr(0, data) + record.substr(0, kHeader)
                      + std::string(reinterpret_cast<const char*>(packed.data()), static_cast<size_t>(size));
    // The new grids may pack to another length, so the size field has to be written again. It
    // counts the layer header and the grids, without the 8 bytes before them. Later records move
    // by the difference, so recordOffsets may no longer fit the returned bytes past the first
    // record.
    const int recordSize = static_cast<int>(kHeader) + size;
    std::memcpy(&out[offsets[0] + 4], &recordSize, 4);
    return out + good.substr(offsets[1]);
}

TEST_F(NavMeshTest, TileRecordsDetourCannotBuildAreLeftOut)
{
    const int all = writerFile().tileCount;
    const size_t layerHeader = writerFile().recordOffsets[0] + 8;
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Each case spoils the first tile alone, so all - 1 tiles must load: the rest of the list is
    // still read. The uint8_t values keep `with` from overwriting the 3 bytes after the field.
    const std::vector<Case> cases = {
        {"a usable region past the layer's width",
         with(writerFile().bytes, layerHeader + offsetof(dtTileCacheLayerHeader, maxx), uint8_t(200))},
        {"an inverted usable region",
         with(writerFile().bytes, layerHeader + offsetof(dtTileCacheLayerHeader, maxx), uint8_t(2))},
        {"a layer of no width", with(writerFile().bytes, layerHeader + offsetof(dtTileCacheLayerHeader, width), uint8_t(0))},
        {"non-finite bounds",
         with(writerFile().bytes, layerHeader + offsetof(dtTileCacheLayerHeader, bmax), std::numeric_limits<float>::infinity())},
        {"a connection leaving the grid", withFirstLayerGrids([](std::vector<uint8_t>& g, int w, int h) {
             g[static_cast<size_t>(2 * w * h)] |= 1;  // cell (0, 0) towards x - 1
         })},
        {"a connection not returned", withFirstLayerGrids([](std::vector<uint8_t>& g, int w, int h) {
             uint8_t* cons = &g[static_cast<size_t>(2 * w * h)];
             // The bit of value 4 is the connection towards x + 1, and the bit of value 1 the one
             // back towards x - 1. Clearing the neighbour's bit leaves a one-way connection; i + 1
             // stays in the row, as a cell connected that way is not in the last column.
             for (int i = 0; i < w * h; ++i)
                 if (cons[i] & 4) {
                     cons[i + 1] &= static_cast<uint8_t>(~1);
                     break;
                 }
         })},
    };
    for (const Case& c : cases) {
        NavMesh* loaded = NavMesh::create(dir.write("case.bin", c.bytes), geomPath);
        ASSERT_NE(loaded, nullptr) << c.name;
        EXPECT_EQ(tilesInCache(loaded), all - 1) << c.name;
        EXPECT_EQ(tilesInMesh(loaded), all - 1) << c.name;
    }
    // Unchanged grids encoded again still load.
    NavMesh* loaded = NavMesh::create(dir.write("same.bin", withFirstLayerGrids([](auto&, int, int) {})), geomPath);
    // Shows that the cases above lose a tile for what they change and not for being packed again.
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(tilesInCache(loaded), all);
}

TEST_F(NavMeshTest, MissingFilesAndAMeshNeverLoaded)
{
    EXPECT_EQ(NavMesh::create(dir / "none.bin", geomPath), nullptr);
    EXPECT_EQ(NavMesh::create(navPath, dir / "none.gset"), nullptr);
    EXPECT_EQ(NavMesh::create(navPath, dir.write("empty.gset", "")), nullptr);
    NavMesh* loaded = NavMesh::create(navPath, dir.write("blank.gset", "\n"));
    ASSERT_NE(loaded, nullptr) << "a geometry file without connections is fine";
    EXPECT_EQ(loaded->getGeomData()->offMeshConCount, 0);

    // Not loaded: updates, paths and adds do nothing.
    auto* idle = new NavMesh();
    NavMeshAgent* agent = agentAt(Vec3(2, 0, 2));
    NavMeshObstacle* obstacle = obstacleAt(Vec3(4, 0, 4), 1.0f);
    // The agent already belongs to the scene's mesh; a mesh that was never loaded must turn it
    // down without taking it from there.
    idle->addNavMeshAgent(agent);
    idle->addNavMeshObstacle(obstacle);
    idle->update(0.1f);
    std::vector<Vec3> path;
    idle->findPath(Vec3(2, 0, 2), Vec3(8, 0, 2), path);
    EXPECT_TRUE(path.empty());
    // Not even empty slots: the 128 are there once a mesh is loaded.
    EXPECT_TRUE(idle->getAgents().empty());
    EXPECT_EQ(agent->getCrowd(), mesh->getCrowd()) << "still in the scene's mesh only";
    // Made with new, so the test holds the reference and gives it back.
    idle->release();
}

} // namespace
} // namespace navmesh_test
} // namespace veved2d

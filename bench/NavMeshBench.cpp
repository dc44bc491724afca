// Navigation over the tests' tile-cache file: 32 and 128 agents crossing the
// floor through NavMesh::update (pre-updates with node-to-agent syncs, the
// crowd, the tile cache, post-updates back into the nodes) against a dtCrowd
// with the same agents and targets updated directly; and NavMesh::create of
// the file against adding and building its tiles with Detour directly.
// Headless: no GL is needed.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/physics/navmesh/NavMesh.h"
#include "engine/physics/navmesh/NavMeshAgent.h"
#include "engine/physics/navmesh/NavMeshUtils.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Scene.h"
#include "support/HeadlessGLView.h"
#include "support/NavMeshFiles.h"
#include "support/TempDir.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace veved2d;

constexpr float kDt = 1.0f / 60.0f;
// 300 steps of 1/60 s make five simulated seconds per iteration.
constexpr int kFrames = 300;

// Members are initialised in the order they are declared: the directory must exist and the bytes
// must be built before nav can be written from them.
struct Files {
    testsupport::TempDir dir;
    testsupport::navmesh::TileCacheFile file = testsupport::navmesh::buildTileCacheFile();
    std::string nav = dir.write("scene.bin", file.bytes);
    std::string geom = dir.write("scene.gset", testsupport::navmesh::offMeshText());
};

const Files& files()
{
    // Static because the headless view is given its address and may use it after this function
    // returns. The view is installed before the files are built.
    static testsupport::ViewRecord record;
    static Files f = [] {
        testsupport::installHeadlessView(Director::getInstance(), 960, 640, &record);
        return Files();
    }();
    return f;
}

// The i-th of n agents starts on the floor's west side and heads east, in
// rows that pass north and south of the box.
Vec3 startOf(int i)
{
    // Four agents to a row, with the integer division i / 4 picking the row. Agent 5 is in column
    // 1 of row 1 and starts at (2.4, 0, 1.7).
    return Vec3(1.0f + (i % 4) * 1.4f, 0, 1.0f + (i / 4) * 0.7f);
}
Vec3 targetOf(int i)
{
    // Mirrors the start grid on both axes, so agents that start at low z finish at high z: agent 5
    // heads for (20.6, 0, 22.3).
    return Vec3(22.0f - (i % 4) * 1.4f, 0, 23.0f - (i / 4) * 0.7f);
}

void BM_NavMeshUpdate(benchmark::State& state)
{
    const int agents = static_cast<int>(state.range(0));
    const Files& f = files();
    for (auto _ : state) {
        // Building the scene and tearing it down are left out of the timing; only the kFrames
        // updates count.
        state.PauseTiming();
        AutoreleasePool pool;
        Scene* scene = Scene::create();
        NavMesh* mesh = NavMesh::create(f.nav, f.geom);
        scene->setNavMesh(mesh);
        for (int i = 0; i < agents; ++i) {
            Node* node = Node::create();
            // The position is set before the agent is attached and added to the mesh, so the node
            // is already at its start point when the agent joins.
            node->setPosition3D(startOf(i));
            scene->addChild(node);
            NavMeshAgent* agent = NavMeshAgent::create(NavMeshAgentParameters());
            node->addComponent(agent);
            mesh->addNavMeshAgent(agent);
            agent->move(targetOf(i));
        }
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame)
            mesh->update(kDt);
        state.PauseTiming();
        scene->setNavMesh(nullptr);
        scene->removeAllChildren();
        // Emptied by hand while the clock is stopped. The pool's own destructor runs after
        // ResumeTiming, when it would otherwise release the scene on measured time.
        pool.clear();
        state.ResumeTiming();
    }
    // One item is one agent advanced by one frame: 32 agents give 9,600 items per iteration. This
    // keeps the rates for 32 and 128 agents comparable.
    state.SetItemsProcessed(state.iterations() * kFrames * agents);
}
BENCHMARK(BM_NavMeshUpdate)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);

void BM_DetourCrowdUpdate(benchmark::State& state)
{
    const int agents = static_cast<int>(state.range(0));
    const Files& f = files();
    for (auto _ : state) {
        state.PauseTiming();
        AutoreleasePool pool;
        NavMesh* mesh = NavMesh::create(f.nav, f.geom);  // only its navigation mesh is used
        dtCrowd* crowd = dtAllocCrowd();
        // Takes the agent limit from NavMesh and runs over the Detour mesh that NavMesh built, so
        // both benchmarks walk the same polygons.
        crowd->init(NavMesh::kMaxAgents, testsupport::navmesh::kAgentRadius, mesh->getDetourNavMesh());
        dtNavMeshQuery* query = dtAllocNavMeshQuery();
        query->init(mesh->getDetourNavMesh(), 2048);
        dtCrowdAgentParams params;
        // The same default parameters as the agents in BM_NavMeshUpdate, converted by the engine's
        // own function, so that both crowds steer alike.
        NavMeshAgent::convertTodtAgentParam(NavMeshAgentParameters(), params);
        for (int i = 0; i < agents; ++i) {
            const Vec3 s = startOf(i), t = targetOf(i);
            const float start[3] = {s.x, s.y, s.z}, target[3] = {t.x, t.y, t.z};
            const int id = crowd->addAgent(start, &params);
            dtPolyRef ref = 0;
            float nearest[3];
            // A move request needs a polygon and a point on it, so the target is first snapped to
            // the nearest polygon within the crowd's search extents. ref starts at 0, Detour's
            // value for no polygon.
            query->findNearestPoly(target, crowd->getQueryHalfExtents(), crowd->getFilter(0), &ref, nearest);
            crowd->requestMoveTarget(id, ref, nearest);
        }
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame)
            crowd->update(kDt, nullptr);
        state.PauseTiming();
        // The query and the crowd both point into the mesh's dtNavMesh, so they are freed before
        // the pool lets the mesh go.
        dtFreeNavMeshQuery(query);
        dtFreeCrowd(crowd);
        pool.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFrames * agents);
}
BENCHMARK(BM_DetourCrowdUpdate)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);

void BM_NavMeshCreate(benchmark::State& state)
{
    const Files& f = files();
    for (auto _ : state) {
        AutoreleasePool pool;
        NavMesh* mesh = NavMesh::create(f.nav, f.geom);
        benchmark::DoNotOptimize(mesh);
        // The clear is inside the timed loop, so the figure covers destroying the mesh as well as
        // creating it. The Detour counterpart likewise frees its mesh and cache on measured time.
        pool.clear();
    }
}
BENCHMARK(BM_NavMeshCreate)->Unit(benchmark::kMicrosecond);

// The tiles added and built with Detour directly from bytes in memory (no
// file read, no crowd, query or slots).
void BM_DetourBuildTiles(benchmark::State& state)
{
    const Files& f = files();
    const std::string& bytes = f.file.bytes;
    NavMeshGeomData geom;
    const std::string text = testsupport::navmesh::offMeshText();
    geom.parseOffMeshConnections(text.data(), text.size());
    dtNavMeshParams meshParams;
    dtTileCacheParams cacheParams;
    // The two parameter blocks lie back to back: dtNavMeshParams takes 28 bytes from offset 12,
    // which puts dtTileCacheParams at 40. They are copied out because the byte string promises no
    // alignment for a struct.
    std::memcpy(&meshParams, bytes.data() + 12, sizeof(meshParams));
    std::memcpy(&cacheParams, bytes.data() + 40, sizeof(cacheParams));
    for (auto _ : state) {
        dtNavMesh* nav = dtAllocNavMesh();
        nav->init(&meshParams);
        dtTileCache* cache = dtAllocTileCache();
        LinearAllocator allocator(32000);
        FastLZCompressor compressor;
        MeshProcess process(&geom);
        // The cache keeps pointers to the allocator, compressor and process objects, so it is
        // freed below before those locals go out of scope.
        cache->init(&cacheParams, &allocator, &compressor, &process);
        for (size_t i = 0; i < f.file.recordOffsets.size(); ++i) {
            const size_t at = f.file.recordOffsets[i];
            int size = 0;
            // Within a record the payload size is at byte 4 and the payload starts at byte 8; the
            // first four bytes are not read here.
            std::memcpy(&size, bytes.data() + at + 4, 4);
            // Allocated with dtAlloc because DT_COMPRESSEDTILE_FREE_DATA makes the cache release
            // the buffer with dtFree. Ownership passes only when addTile succeeds, so the failure
            // branch frees it here.
            auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(size), DT_ALLOC_PERM));
            std::memcpy(data, bytes.data() + at + 8, static_cast<size_t>(size));
            dtCompressedTileRef tile = 0;
            if (dtStatusSucceed(cache->addTile(data, size, DT_COMPRESSEDTILE_FREE_DATA, &tile)))
                cache->buildNavMeshTile(tile, nav);
            else
                dtFree(data);
        }
        dtFreeTileCache(cache);
        dtFreeNavMesh(nav);
    }
}
BENCHMARK(BM_DetourBuildTiles)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

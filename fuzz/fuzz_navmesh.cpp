// Navigation files: the selector byte picks, by its value modulo 3, the
// tile-cache file (0) or the off-mesh text (1), each written beside a valid
// other in the scratch directory, or raw FastLZ input (2). A mesh that loads
// gets an agent and an obstacle, a few updates and a path.

#include "FuzzSupport.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/physics/navmesh/FastLZ.h"
#include "engine/physics/navmesh/NavMesh.h"
#include "engine/physics/navmesh/NavMeshAgent.h"
#include "engine/physics/navmesh/NavMeshObstacle.h"
#include "engine/physics/navmesh/NavMeshUtils.h"
#include "engine/scene2d/nodes/Node.h"
#include "support/NavMeshFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace veved2d;

namespace {

// Feeds the raw input to the decompressor, where a refusal is fine, then packs the same bytes at
// both levels and demands an exact round trip.
void codec(const uint8_t* data, size_t size)
{
    const int n = static_cast<int>(size);
    std::vector<uint8_t> out(70000);
    const int decoded = fastlz::decompress(data, n, out.data(), static_cast<int>(out.size()));
    FUZZ_CHECK(decoded <= static_cast<int>(out.size()));
    // A zero or negative result means nothing usable was written, so only the decoded prefix of
    // the buffer is read.
    if (decoded > 0)
        fuzzsupport::touch(out.data(), static_cast<size_t>(decoded));
    // Empty input ends here, since the checks below demand a positive packed size.
    if (n <= 0)
        return;
    FastLZCompressor compressor;
    // Sized by the compressor's own bound for n bytes, so the bound is tested along with the
    // packing.
    std::vector<uint8_t> packed(static_cast<size_t>(compressor.maxCompressedSize(n)));
    for (int level : {1, 2}) {
        const int packedSize = fastlz::compress(level, data, n, packed.data(), static_cast<int>(packed.size()));
        FUZZ_CHECK(packedSize > 0);
        // Exactly the original size with no slack: the decoder must fill it completely and may not
        // write past it.
        std::vector<uint8_t> back(size);
        FUZZ_CHECK(fastlz::decompress(packed.data(), packedSize, back.data(), n) == n);
        FUZZ_CHECK(std::memcmp(back.data(), data, size) == 0);
    }
}

// Needs a loaded mesh that the caller keeps alive. Agent and obstacle are taken off the mesh
// before their nodes are released.
void exercise(NavMesh* mesh)
{
    Node* walker = Node::create();
    walker->retain();
    walker->setPosition3D(Vec3(2, 0, 2));
    NavMeshAgent* agent = NavMeshAgent::create(NavMeshAgentParameters());
    walker->addComponent(agent);
    mesh->addNavMeshAgent(agent);
    agent->move(Vec3(8, 0, 8));

    Node* block = Node::create();
    block->retain();
    block->setPosition3D(Vec3(5, 0, 5));
    NavMeshObstacle* obstacle = NavMeshObstacle::create(1.0f, 2.0f);
    block->addComponent(obstacle);
    mesh->addNavMeshObstacle(obstacle);

    // The block moves after each update, so the four updates see x at 5, 5, 5.5 and 6, and the
    // path search runs with it at 6.5.
    for (int i = 0; i < 4; ++i) {
        mesh->update(0.1f);
        block->setPosition3D(Vec3(5.0f + 0.5f * i, 0, 5));
    }
    std::vector<Vec3> path;
    mesh->findPath(Vec3(2, 0, 2), Vec3(20, 0, 12), path);
    // Only the length is bounded, so an empty path passes too.
    FUZZ_CHECK(path.size() <= 2048 + 2);

    mesh->removeNavMeshAgent(agent);
    mesh->removeNavMeshObstacle(obstacle);
    walker->release();
    block->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Written once per process. Both temporaries last until the full expression ends, so the
    // pointer stays valid during the write.
    static const std::string validNav = fuzzsupport::writeScratch(
        "valid.bin", reinterpret_cast<const uint8_t*>(testsupport::navmesh::buildTileCacheFile().bytes.data()),
        testsupport::navmesh::buildTileCacheFile().bytes.size());
    static const std::string validGeom = [] {
        const std::string text = testsupport::navmesh::offMeshText();
        return fuzzsupport::writeScratch("valid.gset", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }();
    uint8_t selector = 0;
    if (!fuzzsupport::takeSelector(data, size, selector))
        return 0;
    if (selector % 3 == 2) {
        codec(data, size);
        return 0;
    }
    // Everything the factories autorelease goes with this input.
    AutoreleasePool pool;
    // Remainder 2 has already returned, so selector 3 fuzzes the tile cache and selector 4 the
    // off-mesh text.
    const std::string input = fuzzsupport::writeScratch(selector % 3 == 0 ? "fuzz.bin" : "fuzz.gset", data, size);
    NavMesh* mesh = selector % 3 == 0 ? NavMesh::create(input, validGeom) : NavMesh::create(validNav, input);
    if (mesh) {
        mesh->retain();
        exercise(mesh);
        mesh->release();
    }
    return 0;
}

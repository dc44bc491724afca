// In its own process (this executable holds one benchmark): how far loading
// a 2049 x 2049 terrain (chunks 32, skirts) and drawing one frame raises
// the peak resident size (VmHWM), against the map's vertex data (32 bytes
// a sample). Counters: peak_rise_MB, vertex_data_MB and their ratio. Needs
// a GL window (run under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1).

#include "bench/BenchWindow.h"
#include "bench/PeakMemory.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/image/Image.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene3d/environment/Terrain.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace veved2d;

constexpr int kMap = 2049;
constexpr unsigned short kMask = 2;

using benchsupport::peakResidentMB;

void writeGrey(const std::string& path, int side, unsigned char value)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(side) * side * 4, value);
    auto* image = new Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), side, side, 8);
    image->saveToFile(path, true);
    image->release();
}

void loadTerrain(benchmark::State& state)
{
    Director* director = benchsupport::sharedStencilDirector("veved-terrain-memory-bench", 960, 640);
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    testsupport::TempDir dir;
    const std::string map = dir / "height.png";
    writeGrey(map, kMap, 128);
    writeGrey(dir / "detail.png", 16, 180);
    auto* scene = Scene::create();
    auto* camera = Camera::createPerspective(60, 960.0f / 640.0f, 1, 5000);
    camera->setCameraFlag(kMask);
    camera->setPosition3D(Vec3(0, 300, 1));
    camera->lookAt(Vec3(0, 0, 0), Vec3(0, 0, -1));
    scene->addChild(camera);
    director->runWithScene(scene);
    director->mainLoop();

    double rise = 0.0;
    for (auto _ : state) {
        const double before = peakResidentMB();
        Terrain::TerrainData data(map, dir / "detail.png", Size(32, 32), 100, 1);
        Terrain* terrain = Terrain::create(data, Terrain::CrackFixMode::SKIRT);
        if (!terrain) {
            state.SkipWithError("the terrain did not load");
            return;
        }
        terrain->setCameraMask(kMask);
        scene->addChild(terrain);
        director->mainLoop();
        rise = peakResidentMB() - before;
        terrain->removeFromParent();
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
    const double vertexData = static_cast<double>(kMap) * kMap * sizeof(Terrain::TerrainVertex) / (1024.0 * 1024.0);
    state.counters["peak_rise_MB"] = rise;
    state.counters["vertex_data_MB"] = vertexData;
    state.counters["rise_per_vertex_data"] = rise / vertexData;
}

BENCHMARK(loadTerrain)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

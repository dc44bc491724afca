// How far loading a 2049 x 2049 terrain (chunks 32, skirts) and drawing one
// frame raises the peak resident size (VmHWM), against the map's vertex data
// (32 bytes a sample); and a wavy 4097 x 4097 terrain (chunks 16, skirts)
// drawn for 200 frames under a moving camera. Counters: peak_rise_MB,
// vertex_data_MB and their ratio. The peak is the process's: run one
// benchmark a process (--benchmark_filter). Needs a GL window (run under
// xvfb-run with LIBGL_ALWAYS_SOFTWARE=1).

#include "bench/BenchWindow.h"
#include "bench/PeakMemory.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/image/Image.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene3d/environment/Terrain.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace veved2d;

constexpr int kMap = 2049;
constexpr unsigned short kMask = 2;

using benchsupport::peakResidentMB;

void writePixels(const std::string& path, int side, const std::vector<unsigned char>& pixels)
{
    auto* image = new Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), side, side, 8);
    image->saveToFile(path, true);
    image->release();
}

void writeGrey(const std::string& path, int side, unsigned char value)
{
    writePixels(path, side, std::vector<unsigned char>(static_cast<size_t>(side) * side * 4, value));
}

// Heights in waves across the map, so that a moving camera changes levels.
void writeWavy(const std::string& path, int side)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(side) * side * 4, 255);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            pixels[(static_cast<size_t>(y) * side + static_cast<size_t>(x)) * 4] =
                static_cast<unsigned char>(128.0 + 100.0 * std::sin(x * 0.02) * std::cos(y * 0.015));
    }
    writePixels(path, side, pixels);
}

// Loads the map (side x side) with chunks of `chunk` and skirts, then draws
// one frame, or `moves` frames with the camera moving along x; the rise of
// the peak over the load and the frames.
void measure(benchmark::State& state, int side, int chunk, int moves)
{
    Director* director = benchsupport::sharedStencilDirector("veved-terrain-memory-bench", 960, 640);
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    testsupport::TempDir dir;
    const std::string map = dir / "height.png";
    if (moves > 0)
        writeWavy(map, side);
    else
        writeGrey(map, side, 128);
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
        Terrain::TerrainData data(map, dir / "detail.png", Size(chunk, chunk), 100, 1);
        Terrain* terrain = Terrain::create(data, Terrain::CrackFixMode::SKIRT);
        if (!terrain) {
            state.SkipWithError("the terrain did not load");
            return;
        }
        terrain->setCameraMask(kMask);
        scene->addChild(terrain);
        director->mainLoop();
        for (int i = 0; i < moves; ++i) {
            const float x = -1800.0f + 18.0f * static_cast<float>(i);
            camera->setPosition3D(Vec3(x, 350, 1200));
            camera->lookAt(Vec3(x + 100, 0, 0), Vec3(0, 0, -1));
            director->mainLoop();
        }
        rise = peakResidentMB() - before;
        terrain->removeFromParent();
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
    const double vertexData = static_cast<double>(side) * side * sizeof(Terrain::TerrainVertex) / (1024.0 * 1024.0);
    state.counters["peak_rise_MB"] = rise;
    state.counters["peak_MB"] = peakResidentMB();
    state.counters["vertex_data_MB"] = vertexData;
    state.counters["rise_per_vertex_data"] = rise / vertexData;
}

void loadTerrain(benchmark::State& state)
{
    measure(state, kMap, 32, 0);
}
BENCHMARK(loadTerrain)->Iterations(1)->Unit(benchmark::kMillisecond);

void movingCamera4097(benchmark::State& state)
{
    measure(state, 4097, 16, 200);
}
BENCHMARK(movingCamera4097)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

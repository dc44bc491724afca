// Frame time of a 256 x 256 TMX map of 32 x 32 tiles (base64 + zlib data,
// four tiles of one tileset) scrolled diagonally by the default camera in a
// 960 x 640 window: once with fast layers (the visible tiles selected into
// an index buffer when the view moves) and once with sprite-batch layers
// (every tile's quad drawn each frame). Each iteration is one director
// frame followed by glFinish. Needs a GL window (run under xvfb-run with
// LIBGL_ALWAYS_SOFTWARE=1). The empty scene scrolled the same way is the
// baseline.

#include "engine/base/Director.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/platform/image/Image.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/tilemap/FastTMXTiledMap.h"
#include "engine/scene2d/tilemap/TMXTiledMap.h"

#include "support/TmxFixtures.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kTiles = 256;
constexpr int kTileSize = 32;

veved2d::Director* startDirector()
{
    static veved2d::Director* director = [] {
        auto* view = veved2d::GLViewImpl::createWithRect("veved-tmx-bench", veved2d::Rect(0, 0, kWidth, kHeight));
        if (!view)
            return static_cast<veved2d::Director*>(nullptr);
        auto* d = veved2d::Director::getInstance();
        d->setOpenGLView(view);
        d->mainLoop();
        return d;
    }();
    return director;
}

// The directory holding the tileset image, and the map text.
struct MapFiles {
    std::string directory;
    std::string text;
};

const MapFiles& mapFiles()
{
    static const MapFiles files = [] {
        MapFiles made;
        char pattern[] = "/tmp/veved-tmx-bench-XXXXXX";
        const char* dir = ::mkdtemp(pattern);
        if (!dir)
            return made;
        made.directory = std::string(dir) + "/";
        std::vector<unsigned char> pixels(static_cast<size_t>(kTileSize) * 4 * kTileSize * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            const size_t tile = (i / 4) % (kTileSize * 4) / kTileSize;
            pixels[i] = static_cast<unsigned char>(60 * tile);
            pixels[i + 1] = static_cast<unsigned char>(255 - 60 * tile);
            pixels[i + 2] = static_cast<unsigned char>((i / 4) % 256);
            pixels[i + 3] = 255;
        }
        auto* image = new veved2d::Image();
        image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), kTileSize * 4, kTileSize, 8);
        image->saveToFile(made.directory + "tiles.png", false);
        image->release();

        std::vector<uint32_t> gids(static_cast<size_t>(kTiles) * kTiles);
        for (size_t i = 0; i < gids.size(); ++i)
            gids[i] = static_cast<uint32_t>(1 + (i * 7 + i / kTiles) % 4);
        made.text = testsupport::tmxMap(
            "orthogonal", kTiles, kTiles, kTileSize, kTileSize,
            testsupport::tmxTileset(1, "tiles", kTileSize, kTileSize, "tiles.png", kTileSize * 4, kTileSize)
                + testsupport::tmxLayer("ground", kTiles, kTiles,
                                        testsupport::tmxData(gids, testsupport::TmxEncoding::Zlib)));
        return made;
    }();
    return files;
}

// Map null: the same frames with an empty scene, the baseline.
template <class Map>
void scrollMap(benchmark::State& state, bool withMap = true)
{
    veved2d::Director* director = startDirector();
    const MapFiles& files = mapFiles();
    if (!director || files.text.empty()) {
        state.SkipWithError("no GL window or no map files");
        return;
    }
    veved2d::Scene* scene = veved2d::Scene::create();
    if (withMap) {
        Map* map = Map::createWithXML(files.text, files.directory);
        if (!map) {
            state.SkipWithError("the map did not load");
            return;
        }
        scene->addChild(map);
    }
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    director->mainLoop();
    director->mainLoop();

    veved2d::Camera* camera = scene->getDefaultCamera();
    const veved2d::Vec2 start = camera->getPosition();
    int frameNumber = 0;
    for (auto _ : state) {
        ++frameNumber;
        // At most 4,995 points: the view stays inside the map.
        const float step = static_cast<float>(frameNumber % 1000) * 5.0f;
        camera->setPosition(start + veved2d::Vec2(step, step * 0.7f));
        director->mainLoop();
        glFinish();
    }
    state.counters["tiles"] = withMap ? kTiles * kTiles : 0;
}

void BM_ScrollEmptyScene(benchmark::State& state)
{
    scrollMap<veved2d::experimental::TMXTiledMap>(state, false);
}
BENCHMARK(BM_ScrollEmptyScene)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_ScrollFastLayer(benchmark::State& state)
{
    scrollMap<veved2d::experimental::TMXTiledMap>(state);
}
BENCHMARK(BM_ScrollFastLayer)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_ScrollSpriteBatchLayer(benchmark::State& state)
{
    scrollMap<veved2d::TMXTiledMap>(state);
}
BENCHMARK(BM_ScrollSpriteBatchLayer)->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

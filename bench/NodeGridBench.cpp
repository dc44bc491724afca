// A 960 x 640 sprite scene (a window-sized background and 300 small moving
// sprites) drawn through a node grid: without a grid, through Waves3D on a
// 30 x 20 vertex grid, and through FadeOutTRTiles on an 18 x 12 tile grid.
// Each iteration ticks the effect, runs one director frame and glFinish;
// 300 frames per case. Needs a GL window (run under xvfb-run with
// LIBGL_ALWAYS_SOFTWARE=1).

#include "BenchWindow.h"

#include "engine/base/Director.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/grid/NodeGrid.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/grid/TileGridEffects.h"
#include "engine/scene2d/grid/VertexGridEffects.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Each case builds a fresh scene whose node grid holds all the sprites, so an effect started on
// that grid covers the whole picture. The cases share one director, and a later scene takes the
// place of the one before it. In the timed loop the benchmark itself moves the sprites and sets
// the effect's progress before the director draws. Building the scene and one pass of the main
// loop come before the timing.
constexpr int kGridBenchWidth = 960;
constexpr int kGridBenchHeight = 640;
constexpr int kSmallSprites = 300;

veved2d::Director* gridBenchDirector()
{
    // A null result is kept as well, so without a window each case skips instead of trying again.
    static veved2d::Director* director =
        benchsupport::directorOnWindow("veved-node-grid-bench", kGridBenchWidth, kGridBenchHeight);
    return director;
}

enum GridCase { kNoGrid = 0, kWaves3D = 1, kFadeOutTRTiles = 2 };

void BM_NodeGridScene(benchmark::State& state)
{
    veved2d::Director* director = gridBenchDirector();
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    veved2d::Scene* scene = veved2d::Scene::create();
    veved2d::NodeGrid* nodeGrid = veved2d::NodeGrid::create();
    scene->addChild(nodeGrid);

    auto* background = veved2d::Sprite::createWithTexture(benchsupport::patternTexture(director, "grid-bench-background", 64));
    // The scales are 960 / 64 = 15 and 640 / 64 = 10, which stretch a 64 pixel pattern over the
    // window.
    background->setScale(kGridBenchWidth / 64.0f, kGridBenchHeight / 64.0f);
    background->setPosition(kGridBenchWidth / 2.0f, kGridBenchHeight / 2.0f);
    nodeGrid->addChild(background);
    veved2d::Texture2D* small = benchsupport::patternTexture(director, "grid-bench-small", 16);
    std::vector<veved2d::Sprite*> sprites;
    for (int i = 0; i < kSmallSprites; ++i) {
        auto* sprite = veved2d::Sprite::createWithTexture(small);
        nodeGrid->addChild(sprite);
        sprites.push_back(sprite);
    }

    veved2d::ActionInterval* effect = nullptr;
    if (state.range(0) == kWaves3D)
        effect = veved2d::Waves3D::create(5, veved2d::Size(30, 20), 5, 40);
    else if (state.range(0) == kFadeOutTRTiles)
        effect = veved2d::FadeOutTRTiles::create(5, veved2d::Size(18, 12));
    if (effect) {
        // The effect is driven by hand through update, not by runAction, so this function holds
        // its own reference until the loop is over.
        effect->retain();
        effect->startWithTarget(nodeGrid);
    }

    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    // This untimed pass keeps the work of switching scenes out of the first measured frame.
    director->mainLoop();

    int frameNumber = 0;
    for (auto _ : state) {
        ++frameNumber;
        for (int i = 0; i < kSmallSprites; ++i) {
            const float phase = static_cast<float>(i) * 0.37f + static_cast<float>(frameNumber) * 0.05f;
            // Sine and cosine stay within -1 and 1, so x runs from 40 to 920 and y from 20 to 620,
            // inside the window.
            sprites[static_cast<size_t>(i)]->setPosition(480.0f + 440.0f * std::sin(phase),
                                                         320.0f + 300.0f * std::cos(phase * 1.3f));
        }
        // Progress climbs from 0 towards 0.8 and wraps: frame 150 gives 0.4, frame 299 about 0.797
        // and frame 300 gives 0 again.
        if (effect)
            effect->update(static_cast<float>(frameNumber % 300) / 300.0f * 0.8f);
        director->mainLoop();
        // GL may queue its commands, so waiting here puts the drawing itself into the measured
        // time.
        glFinish();
    }
    if (effect)
        effect->release();
}
BENCHMARK(BM_NodeGridScene)
    ->ArgName("grid")
    ->Arg(kNoGrid)
    ->Arg(kWaves3D)
    ->Arg(kFadeOutTRTiles)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

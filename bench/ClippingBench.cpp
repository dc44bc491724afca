// 1,000 moving 16 x 16 sprites in a 960 x 640 window, in 100 groups of 10:
// each group under a clipping node with a 64 x 48 sprite stencil, against
// the same groups under plain nodes. Each iteration moves the sprites, runs
// one director frame and glFinish; 300 frames per case, both cases in the
// same run. Needs a GL window (run under xvfb-run with
// LIBGL_ALWAYS_SOFTWARE=1).

#include "engine/base/Director.h"
#include "engine/platform/view/GL.h"
#include "engine/scene2d/drawing/ClippingNode.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"

#include "bench/BenchWindow.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kClipBenchWidth = 960;
constexpr int kClipBenchHeight = 640;
constexpr int kClipGroups = 100;
constexpr int kSpritesPerGroup = 10;

void BM_ClippingScene(benchmark::State& state)
{
    veved2d::Director* director =
        benchsupport::sharedStencilDirector("veved-clipping-bench", kClipBenchWidth, kClipBenchHeight);
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    const bool clipped = state.range(0) != 0;
    veved2d::Scene* scene = veved2d::Scene::create();
    veved2d::Texture2D* small = benchsupport::solidTexture(director, "clip-bench-small", 16, 220, 90, 40);
    veved2d::Texture2D* stencilTexture = benchsupport::solidTexture(director, "clip-bench-stencil", 16, 255, 255, 255);

    // A 10 x 10 grid of 96 x 64 cells.
    std::vector<veved2d::Sprite*> sprites;
    std::vector<veved2d::Vec2> centres;
    for (int group = 0; group < kClipGroups; ++group) {
        const veved2d::Vec2 centre(48.0f + 96.0f * static_cast<float>(group % 10),
                                   32.0f + 64.0f * static_cast<float>(group / 10));
        veved2d::Node* holder = nullptr;
        if (clipped) {
            auto* stencil = veved2d::Sprite::createWithTexture(stencilTexture);
            stencil->setScale(4.0f, 3.0f);
            stencil->setPosition(centre);
            holder = veved2d::ClippingNode::create(stencil);
        } else {
            holder = veved2d::Node::create();
        }
        scene->addChild(holder);
        for (int i = 0; i < kSpritesPerGroup; ++i) {
            auto* sprite = veved2d::Sprite::createWithTexture(small);
            holder->addChild(sprite);
            sprites.push_back(sprite);
            centres.push_back(centre);
        }
    }

    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    director->mainLoop();

    int frameNumber = 0;
    for (auto _ : state) {
        ++frameNumber;
        for (size_t i = 0; i < sprites.size(); ++i) {
            const float phase = static_cast<float>(i) * 0.37f + static_cast<float>(frameNumber) * 0.05f;
            sprites[i]->setPosition(centres[i].x + 40.0f * std::sin(phase),
                                    centres[i].y + 28.0f * std::cos(phase * 1.3f));
        }
        director->mainLoop();
        glFinish();
    }
}
BENCHMARK(BM_ClippingScene)
    ->ArgName("clipped")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// 1,000 moving 16 x 16 sprites drawn every frame into a 512 x 512 render
// texture (auto draw, cleared each frame, shown by its sprite) against the
// same sprites drawn straight to the 960 x 640 window. Each iteration moves
// the sprites, runs one director frame and glFinish; 300 frames per case,
// both cases in the same run. Needs a GL window (run under xvfb-run with
// LIBGL_ALWAYS_SOFTWARE=1).

#include "engine/base/Director.h"
#include "engine/platform/view/GL.h"
#include "engine/scene2d/drawing/RenderTexture.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"

#include "bench/BenchWindow.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kRtBenchWidth = 960;
constexpr int kRtBenchHeight = 640;
constexpr int kRtSize = 512;
constexpr int kRtSprites = 1000;

void BM_RenderTextureScene(benchmark::State& state)
{
    veved2d::Director* director =
        benchsupport::sharedStencilDirector("veved-render-texture-bench", kRtBenchWidth, kRtBenchHeight);
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    const bool intoTexture = state.range(0) != 0;
    veved2d::Scene* scene = veved2d::Scene::create();
    veved2d::Node* holder = nullptr;
    // The render texture draws its children with its own transform: placed
    // at the origin, the sprites' positions are texture positions.
    if (intoTexture) {
        auto* rt = veved2d::RenderTexture::create(kRtSize, kRtSize);
        if (!rt) {
            state.SkipWithError("no render texture");
            return;
        }
        rt->setAutoDraw(true);
        rt->setClearFlags(GL_COLOR_BUFFER_BIT);
        rt->getSprite()->setPosition(kRtBenchWidth / 2.0f, kRtBenchHeight / 2.0f);
        holder = rt;
    } else {
        holder = veved2d::Node::create();
    }
    scene->addChild(holder);

    veved2d::Texture2D* texture = benchsupport::solidTexture(director, "rt-bench-sprite", 16, 60, 120, 200);
    std::vector<veved2d::Sprite*> sprites;
    for (int i = 0; i < kRtSprites; ++i) {
        auto* sprite = veved2d::Sprite::createWithTexture(texture);
        holder->addChild(sprite);
        sprites.push_back(sprite);
    }

    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    director->mainLoop();

    int frameNumber = 0;
    for (auto _ : state) {
        ++frameNumber;
        for (int i = 0; i < kRtSprites; ++i) {
            const float phase = static_cast<float>(i) * 0.37f + static_cast<float>(frameNumber) * 0.05f;
            sprites[static_cast<size_t>(i)]->setPosition(256.0f + 240.0f * std::sin(phase),
                                                         256.0f + 240.0f * std::cos(phase * 1.3f));
        }
        director->mainLoop();
        glFinish();
    }
}
BENCHMARK(BM_RenderTextureScene)
    ->ArgName("into_texture")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

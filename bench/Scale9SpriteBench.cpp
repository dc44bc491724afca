// 1,000 sliced Scale9Sprites resized every frame against 1,000 plain
// sprites of the same 16 x 16 texture moved every frame, in a 960 x 640
// window. The sliced sizes swing around 16 x 16, so both cover about the
// same pixels.
// Each iteration is one director frame (update, visit, render, swap)
// followed by glFinish; 300 frames each. Needs a GL window (run under
// xvfb-run with LIBGL_ALWAYS_SOFTWARE=1).

#include "bench/BenchWindow.h"

#include "engine/base/Director.h"
#include "engine/platform/view/GL.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/ui/widget/Scale9Sprite.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Both benchmarks fill a scene with kCount nodes, hand it to runScene, then in the timed loop
// change every node from C++ and draw one frame. They share the window made by benchDirector and
// the phases of phaseOf, which keep the nodes out of step with each other. The vectors hold plain
// pointers and own nothing, so the nodes must stay in the scene while the loop runs.
constexpr int kCount = 1000;

veved2d::Director* benchDirector()
{
    // Made on the first call and then kept, a null result included, so without a window both
    // benchmarks skip.
    static veved2d::Director* director = benchsupport::directorOnWindow("veved-scale9-bench", 960, 640);
    return director;
}

void runScene(veved2d::Director* director, veved2d::Scene* scene)
{
    // Whichever benchmark runs second finds the scene of the first still running and has to
    // replace it.
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    // One frame outside the timed loop, so the first drawing of a new scene is not measured.
    director->mainLoop();
}

float phaseOf(int i, int frameNumber)
{
    // Neighbours are 0.37 radians apart and a frame adds 0.05: node 2 at frame 10 gets 0.74 + 0.5
    // = 1.24.
    return static_cast<float>(i) * 0.37f + static_cast<float>(frameNumber) * 0.05f;
}

void BM_MovedPlainSprites(benchmark::State& state)
{
    veved2d::Director* director = benchDirector();
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    veved2d::Texture2D* texture = benchsupport::patternTexture(director, "scale9-bench-texture", 16);
    veved2d::Scene* scene = veved2d::Scene::create();
    std::vector<veved2d::Sprite*> sprites;
    for (int i = 0; i < kCount; ++i) {
        veved2d::Sprite* sprite = veved2d::Sprite::createWithTexture(texture);
        scene->addChild(sprite);
        sprites.push_back(sprite);
    }
    runScene(director, scene);

    int frameNumber = 0;
    for (auto _ : state) {
        ++frameNumber;
        for (int i = 0; i < kCount; ++i) {
            const float phase = phaseOf(i, frameNumber);
            // x swings between 40 and 920 and y between 20 and 620, so the positions stay inside
            // the window.
            sprites[static_cast<size_t>(i)]->setPosition(
                480.0f + 440.0f * std::sin(phase + static_cast<float>(i % 97)),
                320.0f + 300.0f * std::cos(phase * 1.3f + static_cast<float>(i % 89)));
        }
        director->mainLoop();
        // Waits until GL has finished drawing, so the iteration covers the rendering and not just
        // the handing over of commands.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_MovedPlainSprites)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_ResizedSlicedScale9Sprites(benchmark::State& state)
{
    veved2d::Director* director = benchDirector();
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    veved2d::Texture2D* texture = benchsupport::patternTexture(director, "scale9-bench-texture", 16);
    veved2d::Scene* scene = veved2d::Scene::create();
    std::vector<veved2d::ui::Scale9Sprite*> sprites;
    for (int i = 0; i < kCount; ++i) {
        auto* sprite = veved2d::ui::Scale9Sprite::createWithSpriteFrame(
            veved2d::SpriteFrame::createWithTexture(texture, veved2d::Rect(0, 0, 16, 16)),
            veved2d::Rect(4, 4, 8, 8));
        // Positions are set once, with frame 0; the timed loop changes sizes alone.
        const float phase = phaseOf(i, 0);
        sprite->setPosition(480.0f + 440.0f * std::sin(phase + static_cast<float>(i % 97)),
                            320.0f + 300.0f * std::cos(phase * 1.3f + static_cast<float>(i % 89)));
        scene->addChild(sprite);
        sprites.push_back(sprite);
    }
    runScene(director, scene);

    int frameNumber = 0;
    for (auto _ : state) {
        ++frameNumber;
        for (int i = 0; i < kCount; ++i) {
            const float phase = phaseOf(i, frameNumber);
            // Each side runs from 8 to 24. The 8 x 8 centre of the 16 x 16 frame leaves borders of
            // 4, so at the smallest size, 4 + 4 = 8, the borders still just fit.
            sprites[static_cast<size_t>(i)]->setContentSize(
                veved2d::Size(16.0f + 8.0f * std::sin(phase), 16.0f + 8.0f * std::cos(phase)));
        }
        director->mainLoop();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ResizedSlicedScale9Sprites)->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Billboards against plain sprites: 1,000 of one texture in a 960 x 640
// window, each iteration one director frame followed by glFinish. And the
// per-frame update of 100 full 3D streaks against a plain loop fading
// arrays of the same size. Needs a GL window (run under xvfb-run with
// LIBGL_ALWAYS_SOFTWARE=1).

#include "engine/base/Director.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene3d/nodes/BillBoard.h"
#include "engine/scene3d/nodes/MotionStreak3D.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Times two pairs of workloads with Google Benchmark. The node cases share runNodeFrames, which
// fills a scene through a factory passed in by the case, makes it the running scene and then times
// whole frames. The streak case drives its nodes directly, outside any scene, and its counterpart
// repeats the arithmetic on plain vectors. The first three cases go through startDirector and skip
// themselves when it returns null, while the plain loop needs no window.
constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kNodes = 1000;
constexpr int kStreaks = 100;

veved2d::Director* startDirector()
{
    // The lambda runs once per process, so the cases share one window. A failed creation is
    // remembered too: later calls return the same null without another try.
    static veved2d::Director* director = [] {
        auto* view =
            veved2d::GLViewImpl::createWithRect("veved-billboard-bench", veved2d::Rect(0, 0, kWidth, kHeight));
        if (!view)
            return static_cast<veved2d::Director*>(nullptr);
        auto* d = veved2d::Director::getInstance();
        d->setOpenGLView(view);
        d->mainLoop();
        return d;
    }();
    return director;
}

veved2d::Texture2D* boardTexture(veved2d::Director* director)
{
    // 16 * 16 pixels of 4 bytes make 1,024 bytes, each set to 200, so colour and alpha are
    // uniform.
    std::vector<unsigned char> pixels(16 * 16 * 4, 200);
    auto* image = new veved2d::Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 16, 16, 8, false);
    veved2d::Texture2D* texture = director->getTextureCache()->addImage(image, "billboard-bench-texture");
    image->release();
    return texture;
}

// Make is called as make(texture) and must give something convertible to Sprite*. Both cases get
// the same count, texture and positions, so the node type is the only difference between them.
template <class Make>
void runNodeFrames(benchmark::State& state, Make make)
{
    veved2d::Director* director = startDirector();
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    veved2d::Scene* scene = veved2d::Scene::create();
    veved2d::Texture2D* texture = boardTexture(director);
    for (int i = 0; i < kNodes; ++i) {
        veved2d::Sprite* node = make(texture);
        // Positions depend on i alone and repeat from run to run. x stays within 80 to 880, y
        // within 40 to 600 and z within -200 to 200; node 0 lands at (480, 600, 0).
        node->setPosition3D(veved2d::Vec3(480.0f + 400.0f * std::sin(static_cast<float>(i) * 0.37f),
                                          320.0f + 280.0f * std::cos(static_cast<float>(i) * 0.53f),
                                          -200.0f * std::sin(static_cast<float>(i) * 0.11f)));
        scene->addChild(node);
    }
    // Only the first node case finds no running scene; the next one has to replace the scene left
    // behind.
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    // One frame outside the timed loop, so the change of scene and the first drawing are not
    // counted.
    director->mainLoop();
    for (auto _ : state) {
        director->mainLoop();
        // Waits until the GL commands have completed, so an iteration covers the rendering and not
        // just the queueing of commands.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}

void BM_BillBoards(benchmark::State& state)
{
    runNodeFrames(state, [](veved2d::Texture2D* t) -> veved2d::Sprite* {
        return veved2d::BillBoard::createWithTexture(t);
    });
}
BENCHMARK(BM_BillBoards)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_PlainSprites(benchmark::State& state)
{
    runNodeFrames(state, [](veved2d::Texture2D* t) { return veved2d::Sprite::createWithTexture(t); });
}
BENCHMARK(BM_PlainSprites)->Iterations(300)->Unit(benchmark::kMillisecond);

// Full streaks (62 points each) whose head stays on the last point: every
// update fades all points and adds none.
void BM_StreakUpdate(benchmark::State& state)
{
    if (!startDirector()) {
        state.SkipWithError("no GL window");
        return;
    }
    std::vector<veved2d::MotionStreak3D*> streaks;
    for (int s = 0; s < kStreaks; ++s) {
        auto* streak = veved2d::MotionStreak3D::create(1.0f, 1.0f, 4.0f, veved2d::Color3B(255, 255, 255),
                                                       static_cast<veved2d::Texture2D*>(nullptr));
        // The vector holds raw pointers, so this reference keeps the streak alive until the
        // release loop after the timing.
        streak->retain();
        // Places the head at x = 0, 2, ... 122 and updates with zero time, so points are laid down
        // without any fading between them.
        for (int i = 0; i < 62; ++i) {
            streak->setPosition3D(veved2d::Vec3(static_cast<float>(i) * 2.0f, 0.0f, 0.0f));
            streak->update(0.0f);
        }
        streaks.push_back(streak);
    }
    // The tiny time step keeps the streaks from fading out during the run: a million iterations
    // add up to about 0.1.
    for (auto _ : state) {
        for (auto* streak : streaks)
            streak->update(1e-7f);
    }
    for (auto* streak : streaks)
        streak->release();
    state.SetItemsProcessed(state.iterations() * kStreaks);
}
BENCHMARK(BM_StreakUpdate);

// The same fading on arrays of the same size, without the node.
void BM_PlainFadeLoop(benchmark::State& state)
{
    struct Arrays {
        std::vector<float> states = std::vector<float>(62, 1.0f);
        // Two vertices per point and four bytes per vertex: 62 points need 124 * 4 = 496 bytes.
        std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(124 * 4, 255);
    };
    std::vector<Arrays> all(kStreaks);
    for (auto _ : state) {
        for (auto& a : all) {
            for (size_t i = 0; i < a.states.size(); ++i) {
                a.states[i] -= 1e-7f;
                const auto alpha = static_cast<std::uint8_t>(static_cast<int>(a.states[i] * 255.0f));
                // A point owns 8 bytes, and the alphas of its two vertices sit at offsets 3 and 7.
                // The last point, i = 61, writes bytes 491 and 495, the latter being the end of
                // the array.
                a.rgba[i * 8 + 3] = alpha;
                a.rgba[i * 8 + 7] = alpha;
            }
        }
        // Makes the compiler treat the arrays as read here, so the stores in the loop cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kStreaks);
}
BENCHMARK(BM_PlainFadeLoop);

} // namespace

BENCHMARK_MAIN();

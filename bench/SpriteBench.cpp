// The engine's headline figure: N textured sprites of one texture, each
// moved every frame, drawn by the director in a 960 x 640 window. Each
// iteration is one director frame (update, visit, render, swap) followed
// by glFinish; 300 frames per size. Needs a GL window (run under xvfb-run
// with LIBGL_ALWAYS_SOFTWARE=1).

#include "engine/base/Director.h"
#include "engine/platform/GL.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene2d/Scene.h"
#include "engine/scene2d/Sprite.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;

veved2d::Director* startDirector()
{
    static veved2d::Director* director = [] {
        auto* view = veved2d::GLViewImpl::createWithRect("veved-sprite-bench", veved2d::Rect(0, 0, kWidth, kHeight));
        if (!view)
            return static_cast<veved2d::Director*>(nullptr);
        auto* d = veved2d::Director::getInstance();
        d->setOpenGLView(view);
        d->mainLoop();
        return d;
    }();
    return director;
}

veved2d::Texture2D* spriteTexture(veved2d::Director* director)
{
    std::vector<unsigned char> pixels(16 * 16 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = static_cast<unsigned char>(i);
        pixels[i + 1] = 160;
        pixels[i + 2] = 255 - static_cast<unsigned char>(i);
        pixels[i + 3] = 255;
    }
    auto* image = new veved2d::Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 16, 16, 8, false);
    veved2d::Texture2D* texture = director->getTextureCache()->addImage(image, "sprite-bench-texture");
    image->release();
    return texture;
}

void BM_MovingSprites(benchmark::State& state)
{
    veved2d::Director* director = startDirector();
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    veved2d::Scene* scene = veved2d::Scene::create();
    veved2d::Texture2D* texture = spriteTexture(director);
    std::vector<veved2d::Sprite*> sprites;
    sprites.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        veved2d::Sprite* sprite = veved2d::Sprite::createWithTexture(texture);
        scene->addChild(sprite);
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
        for (int i = 0; i < count; ++i) {
            const float phase = static_cast<float>(i) * 0.37f + static_cast<float>(frameNumber) * 0.05f;
            sprites[static_cast<size_t>(i)]->setPosition(
                480.0f + 440.0f * std::sin(phase + static_cast<float>(i % 97)),
                320.0f + 300.0f * std::cos(phase * 1.3f + static_cast<float>(i % 89)));
        }
        director->mainLoop();
        glFinish();
    }
    state.counters["sprites"] = count;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MovingSprites)->Arg(1000)->Arg(10000)->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

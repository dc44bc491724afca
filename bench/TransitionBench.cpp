// Frame time of scene transitions between two 960 x 640 sprite scenes (a
// window-sized background and 150 small sprites each): both scenes drawn
// without a transition (by a plain scene that visits both), a fade-tiles
// transition (18 x 12 tiles), a page turn (16 x 12 vertex grid) and a
// cross-fade (two snapshots). Each iteration is one director frame of 1/60 s
// and a glFinish; 300 frames per case, within a 6 s transition. Needs a GL
// window (run under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1).

#include "BenchWindow.h"

#include "engine/base/Director.h"
#include "engine/platform/view/GL.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/transitions/TransitionPageTurn.h"
#include "engine/scene2d/transitions/Transitions.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kTransitionBenchWidth = 960;
constexpr int kTransitionBenchHeight = 640;
constexpr int kSpritesPerScene = 150;
constexpr float kTransitionSeconds = 6.0f;

veved2d::Director* transitionBenchDirector()
{
    static veved2d::Director* director = [] {
        veved2d::Director* d =
            benchsupport::directorOnWindow("veved-transition-bench", kTransitionBenchWidth, kTransitionBenchHeight);
        // Frames of 1/60 s, whatever the time they take.
        if (d)
            d->mainLoop(1.0f / 60);
        return d;
    }();
    return director;
}

veved2d::Scene* spriteScene(veved2d::Director* director, const std::string& name, unsigned char blue)
{
    veved2d::Scene* scene = veved2d::Scene::create();
    auto* background = veved2d::Sprite::createWithTexture(benchsupport::patternTexture(director, name + "-background", 64, 3, blue));
    background->setScale(kTransitionBenchWidth / 64.0f, kTransitionBenchHeight / 64.0f);
    background->setPosition(kTransitionBenchWidth / 2.0f, kTransitionBenchHeight / 2.0f);
    scene->addChild(background);
    veved2d::Texture2D* small = benchsupport::patternTexture(director, name + "-small", 16, 3, blue);
    for (int i = 0; i < kSpritesPerScene; ++i) {
        auto* sprite = veved2d::Sprite::createWithTexture(small);
        sprite->setPosition(static_cast<float>((i * 97) % kTransitionBenchWidth),
                            static_cast<float>((i * 61) % kTransitionBenchHeight));
        scene->addChild(sprite);
    }
    return scene;
}

// The two scenes entered and drawn the way a transition draws them (not as
// children, whose cameras would join this scene), with nothing else.
class TwoScenes : public veved2d::Scene {
public:
    static TwoScenes* create(veved2d::Scene* below, veved2d::Scene* above)
    {
        auto* scene = new TwoScenes();
        scene->init();
        scene->_below = below;
        scene->_above = above;
        below->retain();
        above->retain();
        scene->autorelease();
        return scene;
    }
    ~TwoScenes() override
    {
        _below->release();
        _above->release();
    }
    void onEnter() override
    {
        Scene::onEnter();
        _below->onEnter();
        _above->onEnter();
    }
    void onExit() override
    {
        _below->onExit();
        _above->onExit();
        Scene::onExit();
    }
    void draw(veved2d::Renderer* renderer, const veved2d::Mat4& transform, std::uint32_t flags) override
    {
        _below->visit(renderer, transform, flags);
        _above->visit(renderer, transform, flags);
    }

private:
    veved2d::Scene* _below = nullptr;
    veved2d::Scene* _above = nullptr;
};

enum TransitionCase { kNoTransition = 0, kFadeTiles = 1, kPageTurn = 2, kCrossFade = 3 };

void BM_TransitionFrame(benchmark::State& state)
{
    veved2d::Director* director = transitionBenchDirector();
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    veved2d::Scene* outScene = spriteScene(director, "transition-bench-out", 200);
    veved2d::Scene* inScene = spriteScene(director, "transition-bench-in", 40);
    // Past the frames' autorelease pool.
    outScene->retain();
    inScene->retain();

    veved2d::Scene* start = outScene;
    if (state.range(0) == kNoTransition)
        start = TwoScenes::create(inScene, outScene);
    if (director->getRunningScene())
        director->replaceScene(start);
    else
        director->runWithScene(start);
    director->mainLoop();

    // Made while the out scene runs.
    veved2d::Scene* transition = nullptr;
    if (state.range(0) == kFadeTiles)
        transition = veved2d::TransitionFadeTR::create(kTransitionSeconds, inScene);
    else if (state.range(0) == kPageTurn)
        transition = veved2d::TransitionPageTurn::create(kTransitionSeconds, inScene, false);
    else if (state.range(0) == kCrossFade)
        transition = veved2d::TransitionCrossFade::create(kTransitionSeconds, inScene);
    if (transition) {
        director->replaceScene(transition);
        director->mainLoop();
    }

    for (auto _ : state) {
        director->mainLoop();
        glFinish();
    }
    outScene->release();
    inScene->release();
}
BENCHMARK(BM_TransitionFrame)
    ->ArgName("transition")
    ->Arg(kNoTransition)
    ->Arg(kFadeTiles)
    ->Arg(kPageTurn)
    ->Arg(kCrossFade)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// The motion streak's per-frame update with a full ribbon whose head moves
// every frame: in fast mode (only the newest segment is built) against a
// full rebuild of the strip (fast mode off), for ribbons of N points. Needs
// a GL window for the streak's program (run under xvfb-run with
// LIBGL_ALWAYS_SOFTWARE=1).

#include "engine/base/Director.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/scene2d/drawing/MotionStreak.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

bool streakWindow()
{
    static const bool made = [] {
        auto* view = veved2d::GLViewImpl::createWithRect("veved-bench", veved2d::Rect(0, 0, 320, 240));
        if (!view)
            return false;
        auto* director = veved2d::Director::getInstance();
        director->setOpenGLView(view);
        director->setAnimationInterval(kFrame);
        director->mainLoop();
        return true;
    }();
    return made;
}

void runStreak(benchmark::State& state, bool fast)
{
    if (!streakWindow()) {
        state.SkipWithError("no GL window");
        return;
    }
    const int points = static_cast<int>(state.range(0));
    // Capacity fade x 60 + 2: the ribbon stays full once the head has moved
    // for fade seconds.
    auto* streak = veved2d::MotionStreak::create(static_cast<float>(points) / 60.0f, 1, 8,
                                                 veved2d::Color3B(255, 255, 255), nullptr);
    streak->retain();
    streak->setFastMode(fast);
    int frame = 0;
    auto step = [&] {
        const float a = 0.05f * static_cast<float>(frame++);
        streak->setPosition(160.0f + 100.0f * std::cos(a), 120.0f + 100.0f * std::sin(a));
        streak->update(kFrame);
    };
    for (int i = 0; i < points + 10; ++i)
        step();
    for (auto _ : state)
        step();
    state.SetItemsProcessed(state.iterations());
    streak->release();
}

void BM_StreakUpdateFast(benchmark::State& state)
{
    runStreak(state, true);
}

void BM_StreakUpdateFullRebuild(benchmark::State& state)
{
    runStreak(state, false);
}

BENCHMARK(BM_StreakUpdateFast)->Arg(60)->Arg(600);
BENCHMARK(BM_StreakUpdateFullRebuild)->Arg(60)->Arg(600);

} // namespace

BENCHMARK_MAIN();

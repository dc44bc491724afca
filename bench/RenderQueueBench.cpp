// One frame of the render queue: 20,000 custom commands in five group
// commands, with global orders spread over the negative, zero and positive
// buckets, queued, sorted and visited.

#include "engine/base/Director.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/commands/GroupCommand.h"
#include "engine/renderer/Renderer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kCommands = 20000;
constexpr int kGroups = 5;

void BM_RenderQueueSortAndVisit(benchmark::State& state)
{
    auto* renderer = veved2d::Director::getInstance()->getRenderer();
    renderer->initGLView();

    std::vector<std::unique_ptr<veved2d::GroupCommand>> groups;
    for (int g = 0; g < kGroups; ++g) {
        groups.push_back(std::make_unique<veved2d::GroupCommand>());
        groups.back()->init(static_cast<float>(g - 2));
    }

    long executed = 0;
    std::vector<veved2d::CustomCommand> commands(kCommands);
    for (int i = 0; i < kCommands; ++i) {
        // Pseudo-random orders from -50 to 50, a third of them 0.
        const int order = (i % 3 == 0) ? 0 : static_cast<int>((i * 7919u) % 101u) - 50;
        commands[i].init(static_cast<float>(order));
        commands[i].func = [&executed] { ++executed; };
    }

    for (auto _ : state) {
        for (int g = 0; g < kGroups; ++g) {
            renderer->addCommand(groups[g].get());
            renderer->pushGroup(groups[g]->getRenderQueueID());
            for (int i = g; i < kCommands; i += kGroups)
                renderer->addCommand(&commands[i]);
            renderer->popGroup();
        }
        renderer->render();
    }
    benchmark::DoNotOptimize(executed);
    state.SetItemsProcessed(state.iterations() * kCommands);
    groups.clear();
}
BENCHMARK(BM_RenderQueueSortAndVisit)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

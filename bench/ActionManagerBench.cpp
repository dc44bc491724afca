// One action-manager pass over 10,000 nodes, each running one MoveBy (or an
// EaseSineInOut over a MoveBy), against a plain loop that moves the same
// nodes by the same delta.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/math/Vec3.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/actions/ActionEase.h"
#include "engine/scene2d/actions/ActionManager.h"
#include "engine/scene2d/actions/IntervalActions.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace {

// Measures what driving movement through actions costs per node, next to the bare cost of the
// position writes. Both sides build the same Nodes fixture and count one item per node and pass,
// so their rates compare directly. The two manager benchmarks differ only in the factory handed to
// runManagerPasses, which does all setup and the first zero-length tick before the timed loop
// starts.
constexpr int kNodes = 10000;
constexpr float kDt = 0.016f;
// Long enough never to finish during the benchmark.
constexpr float kDuration = 1.0e6f;
const veved2d::Vec3 kDelta(1.0e6f, 5.0e5f, 0.0f);

struct Nodes {
    Nodes()
    {
        for (int i = 0; i < kNodes; ++i) {
            veved2d::Node* node = veved2d::Node::create();
            // The reference from create belongs to the autorelease pool, so this one keeps the
            // node alive past pool.clear(); the destructor gives it back.
            node->retain();
            // A grid 100 nodes wide: node 1234 starts at (34, 12).
            node->setPosition(static_cast<float>(i % 100), static_cast<float>(i / 100));
            all.push_back(node);
        }
    }
    ~Nodes()
    {
        for (veved2d::Node* node : all)
            node->release();
    }

    veved2d::AutoreleasePool pool;
    std::vector<veved2d::Node*> all;
};

void runManagerPasses(benchmark::State& state, const std::function<veved2d::Action*()>& makeAction)
{
    Nodes nodes;
    auto* manager = new veved2d::ActionManager();
    for (veved2d::Node* node : nodes.all)
        manager->addAction(makeAction(), node, false);
    // Drops the autoreleased leftovers of the setup before timing; the nodes live on through the
    // retain in Nodes.
    nodes.pool.clear();
    manager->update(0.0f); // the first ticks

    for (auto _ : state)
        manager->update(kDt);
    benchmark::DoNotOptimize(nodes.all.back()->getPosition());
    state.SetItemsProcessed(state.iterations() * kNodes);
    // Goes before the nodes do, since the Nodes destructor runs only when this function returns.
    manager->release();
}

void BM_ActionManagerMoveBy(benchmark::State& state)
{
    runManagerPasses(state, [] { return veved2d::MoveBy::create(kDuration, kDelta); });
}
BENCHMARK(BM_ActionManagerMoveBy)->Unit(benchmark::kMicrosecond);

void BM_ActionManagerEasedMoveBy(benchmark::State& state)
{
    runManagerPasses(state,
                     [] { return veved2d::EaseSineInOut::create(veved2d::MoveBy::create(kDuration, kDelta)); });
}
BENCHMARK(BM_ActionManagerEasedMoveBy)->Unit(benchmark::kMicrosecond);

void BM_PlainMoveLoop(benchmark::State& state)
{
    Nodes nodes;
    // The share of the delta that one tick covers: 0.016 / 1.0e6 of it, so about (0.016, 0.008, 0)
    // per pass.
    const veved2d::Vec3 step = kDelta * (kDt / kDuration);
    for (auto _ : state) {
        for (veved2d::Node* node : nodes.all)
            node->setPosition3D(node->getPosition3D() + step);
    }
    benchmark::DoNotOptimize(nodes.all.back()->getPosition());
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_PlainMoveLoop)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

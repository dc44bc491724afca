// One action-manager pass over 10,000 nodes, each running one move action,
// against a plain loop that moves the same nodes by the same delta.
//
// The move is the benchmark's own interval action with the stacking update
// of a relative move (the start follows whatever else moved the node).

#include "engine/base/AutoreleasePool.h"
#include "engine/base/math/Vec3.h"
#include "engine/scene2d/Node.h"
#include "engine/scene2d/effects/Action.h"
#include "engine/scene2d/effects/ActionManager.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kNodes = 10000;
constexpr float kDt = 0.016f;
// Long enough never to finish during the benchmark.
constexpr float kDuration = 1.0e6f;
const veved2d::Vec3 kDelta(1.0e6f, 5.0e5f, 0.0f);

class StackingMove : public veved2d::ActionInterval {
public:
    static StackingMove* create()
    {
        auto* move = new StackingMove();
        move->initWithDuration(kDuration);
        move->autorelease();
        return move;
    }

    void startWithTarget(veved2d::Node* target) override
    {
        ActionInterval::startWithTarget(target);
        _previous = _start = target->getPosition3D();
    }

    void update(float t) override
    {
        if (!_target)
            return;
        const veved2d::Vec3 current = _target->getPosition3D();
        _start = _start + (current - _previous);
        const veved2d::Vec3 next = _start + kDelta * t;
        _target->setPosition3D(next);
        _previous = next;
    }

private:
    veved2d::Vec3 _start;
    veved2d::Vec3 _previous;
};

struct Nodes {
    Nodes()
    {
        for (int i = 0; i < kNodes; ++i) {
            veved2d::Node* node = veved2d::Node::create();
            node->retain();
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

void BM_ActionManagerPass(benchmark::State& state)
{
    Nodes nodes;
    auto* manager = new veved2d::ActionManager();
    for (veved2d::Node* node : nodes.all)
        manager->addAction(StackingMove::create(), node, false);
    nodes.pool.clear();
    manager->update(0.0f); // the first ticks

    for (auto _ : state)
        manager->update(kDt);
    benchmark::DoNotOptimize(nodes.all.back()->getPosition());
    state.SetItemsProcessed(state.iterations() * kNodes);
    manager->release();
}
BENCHMARK(BM_ActionManagerPass)->Unit(benchmark::kMicrosecond);

void BM_PlainMoveLoop(benchmark::State& state)
{
    Nodes nodes;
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

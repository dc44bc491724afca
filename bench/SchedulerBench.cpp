// One scheduler frame over 10,000 per-frame update targets spread over five
// priorities, against a plain loop of virtual update calls over the same
// objects.

#include "engine/base/Scheduler.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Both benchmarks build the same mix of objects with makeTargets and call update on each object
// once per iteration, one through the scheduler and one directly, so the difference is the
// scheduler's own cost.
constexpr int kTargets = 10000;

class Updatable {
public:
    virtual ~Updatable() = default;
    virtual void update(float dt) = 0;
};

class Accumulator : public Updatable {
public:
    void update(float dt) override { _total += dt; }
    float total() const { return _total; }

private:
    float _total = 0.0f;
};

class Counter : public Updatable {
public:
    void update(float) override { ++_count; }

private:
    long _count = 0;
};

std::vector<std::unique_ptr<Updatable>> makeTargets()
{
    std::vector<std::unique_ptr<Updatable>> targets;
    targets.reserve(kTargets);
    for (int i = 0; i < kTargets; ++i) {
        // Alternating the two classes makes the virtual call change its destination from one
        // object to the next.
        if (i % 2 == 0)
            targets.push_back(std::make_unique<Accumulator>());
        else
            targets.push_back(std::make_unique<Counter>());
    }
    return targets;
}

void BM_SchedulerFrame(benchmark::State& state)
{
    auto targets = makeTargets();
    auto* scheduler = new veved2d::Scheduler();
    // Priorities run from -2 to 2: target 0 gets -2, target 4 gets 2, target 5 gets -2 again,
    // 2,000 targets in each.
    for (int i = 0; i < kTargets; ++i)
        scheduler->scheduleUpdate(targets[i].get(), i % 5 - 2, false);

    for (auto _ : state)
        scheduler->update(0.016f);

    state.SetItemsProcessed(state.iterations() * kTargets);
    // The scheduler was given plain pointers; it is released here while targets still owns the
    // objects.
    scheduler->release();
}
BENCHMARK(BM_SchedulerFrame);

void BM_PlainVirtualLoop(benchmark::State& state)
{
    auto targets = makeTargets();
    std::vector<Updatable*> objects;
    objects.reserve(kTargets);
    for (auto& target : targets)
        objects.push_back(target.get());

    for (auto _ : state) {
        for (Updatable* object : objects)
            object->update(0.016f);
        // Makes the compiler treat the written totals and counts as visible, so the updates cannot
        // be optimised away.
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed(state.iterations() * kTargets);
}
BENCHMARK(BM_PlainVirtualLoop);

} // namespace

BENCHMARK_MAIN();

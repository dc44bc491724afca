// Update time of a PU technique of 10,000 live particles with three
// observers (OnExpire running DoExpire, OnPosition, OnVelocity) against the
// same technique without observers; and a technique emitting 10,000
// particles a second from a Box, Circle or Line emitter against a Point
// emitter. Headless: forceUpdate only, no render.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/scene3d/particles/PUEmitters.h"
#include "engine/scene3d/particles/PUEventHandlers.h"
#include "engine/scene3d/particles/PUObservers.h"
#include "engine/scene3d/particles/PUParticleSystem3D.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using veved2d::Vec3;

// The observer benchmark holds the particle set fixed, so the gap between its two cases is the
// cost of the observers; the emitter benchmark keeps particles turning over, so its cases differ
// in how new ones are placed. Each function does its own setup, retains its system, times updates
// alone, reads the alive count and then releases the system.
constexpr float kDt = 1.0f / 60.0f;

veved2d::PUDynamicAttributeFixed* fixed(float value)
{
    auto* attribute = new veved2d::PUDynamicAttributeFixed();
    attribute->setValue(value);
    return attribute;
}

void BM_PUObservedTechnique(benchmark::State& state)
{
    veved2d::Director::getInstance();
    // Declared before the system is created, so it outlives the explicit release below and drops
    // its own references last.
    veved2d::AutoreleasePool pool;
    const int n = 10000;
    auto* system = veved2d::PUParticleSystem3D::create();
    system->retain();
    system->setParticleQuota(n);
    veved2d::PUPointEmitter* idle = veved2d::PUPointEmitter::create();
    // Nothing is emitted, so the particles in the pool are the ones written by the loop below.
    idle->setDynEmissionRate(fixed(0.0f));
    system->addEmitter(idle);
    // Argument 0 skips the block and gives the baseline; argument 1 attaches all three observers
    // before the system starts.
    if (state.range(0)) {
        auto* expire = veved2d::PUOnExpireObserver::create();
        expire->createEventHandler("DoExpire");
        system->addObserver(expire);
        auto* position = veved2d::PUOnPositionObserver::create();
        position->setComparePositionY(veved2d::PUComparisonOperator::GREATER_THAN);
        // No particle starts higher than y = 100, so this threshold lets the check run without its
        // handler joining the cost.
        position->setPositionYThreshold(1e9f);
        position->createEventHandler("DoFreeze");
        system->addObserver(position);
        auto* velocity = veved2d::PUOnVelocityObserver::create();
        velocity->setThreshold(-1.0f);
        velocity->createEventHandler("DoScale");
        system->addObserver(velocity);
    }
    system->startParticleSystem();
    system->forceUpdate(kDt);
    for (int i = 0; i < n; ++i) {
        auto* p = static_cast<veved2d::PUParticle3D*>(system->getParticlePool().createData());
        // Stops at the first refusal, as the pool has no place left.
        if (!p)
            break;
        const float a = float(i) * 2.39996f;
        p->position = Vec3(std::cos(a), std::sin(a), 0.0f) * 100.0f;
        p->direction = Vec3(std::cos(a), std::sin(a), 0.0f) * 20.0f;
        // The remaining and the total life are set alike, so each particle counts as new, and 1e9
        // is far longer than the run.
        p->timeToLive = p->totalTimeToLive = 1e9f;
    }
    for (auto _ : state)
        system->forceUpdate(kDt);
    state.counters["alive"] = system->getAliveParticleCount();
    system->release();
}
BENCHMARK(BM_PUObservedTechnique)->Arg(0)->Arg(1)->ArgName("observers")->Unit(benchmark::kMillisecond);

void BM_PUEmitterKind(benchmark::State& state)
{
    veved2d::Director::getInstance();
    veved2d::AutoreleasePool pool;
    veved2d::PUEmitter* emitter = nullptr;
    switch (state.range(0)) {
    case 0:
        emitter = veved2d::PUPointEmitter::create();
        break;
    case 1:
        emitter = veved2d::CCPUBoxEmitter::create();
        break;
    case 2:
        emitter = veved2d::PUCircleEmitter::create();
        break;
    // Argument 3 lands here and gets a line of 100 units along y with a deviation of up to 5.
    default: {
        auto* line = veved2d::PULineEmitter::create();
        line->setEnd(Vec3(0, 100, 0));
        line->setMaxDeviation(5.0f);
        emitter = line;
        break;
    }
    }
    emitter->setDynEmissionRate(fixed(10000.0f));
    // At 10,000 a second, a life of 0.1 seconds keeps about 1,000 particles alive, half the quota
    // set below.
    emitter->setDynTotalTimeToLive(fixed(0.1f));
    auto* system = veved2d::PUParticleSystem3D::create();
    system->retain();
    system->setParticleQuota(2000);
    system->addEmitter(emitter);
    system->startParticleSystem();
    // Six steps of 1/60 make up one life, so after ten the first particles have expired and the
    // count has levelled off.
    for (int i = 0; i < 10; ++i)
        system->forceUpdate(kDt);
    for (auto _ : state)
        system->forceUpdate(kDt);
    state.counters["alive"] = system->getAliveParticleCount();
    system->release();
}
BENCHMARK(BM_PUEmitterKind)->DenseRange(0, 3)->ArgName("point_box_circle_line")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

// Update time of a PU technique of 10,000 live particles with three
// observers (OnExpire running DoExpire, OnPosition, OnVelocity), with a
// ForceField affector, and with LinearForce, Colour, Scale, TextureRotator
// and BoxCollider together, each against the same technique without them;
// and a technique emitting 10,000 particles a second from a Box, Circle or
// Line emitter against a Point emitter. Headless: forceUpdate only, no
// render.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/scene3d/particles/affectors/PUAppearanceAffectors.h"
#include "engine/scene3d/particles/affectors/PUColliders.h"
#include "engine/scene3d/particles/affectors/PUForceAffectors.h"
#include "engine/scene3d/particles/emitters/PUEmitters.h"
#include "engine/scene3d/particles/observers/PUEventHandlers.h"
#include "engine/scene3d/particles/observers/PUObservers.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using veved2d::Vec3;

// Two kinds of load are measured. The observer and affector cases take an idle system, add their
// components, fill the pool by hand and time updates over a fixed set of particles; the emitter
// cases let particles be born and die and time the steady state. For the fixed load the order is
// idleSystem, then the components, then startWithLiveParticles, then runUpdates, which also
// releases the system.
constexpr float kDt = 1.0f / 60.0f;
constexpr int kLive = 10000;

veved2d::PUDynamicAttributeFixed* fixed(float value)
{
    // A new attribute is made per call and passed straight to a setter; nothing here deletes it.
    auto* attribute = new veved2d::PUDynamicAttributeFixed();
    attribute->setValue(value);
    return attribute;
}

// A retained system of kLive places with an emitter that emits nothing.
veved2d::PUParticleSystem3D* idleSystem()
{
    // The caller receives a reference of its own and must pass the system on to runUpdates, which
    // gives that reference back.
    auto* system = veved2d::PUParticleSystem3D::create();
    system->retain();
    system->setParticleQuota(kLive);
    veved2d::PUPointEmitter* idle = veved2d::PUPointEmitter::create();
    // A rate of zero keeps new particles from mixing with the ones written into the pool.
    idle->setDynEmissionRate(fixed(0.0f));
    system->addEmitter(idle);
    return system;
}

// Starts the system and fills its pool with particles on a spiral that
// live for ever.
void startWithLiveParticles(veved2d::PUParticleSystem3D* system)
{
    system->startParticleSystem();
    // One step runs before the pool is filled, so first-time work in the update falls outside the
    // timing.
    system->forceUpdate(kDt);
    for (int i = 0; i < kLive; ++i) {
        auto* p = static_cast<veved2d::PUParticle3D*>(system->getParticlePool().createData());
        // No more places are left, so filling stops early; the alive counter then reports the
        // smaller number.
        if (!p)
            break;
        // The angle grows by a fixed step while the radius stays 100, so the particles lie on a
        // circle in the plane z = 0. Particle 0 starts at (100, 0, 0) and particle 1 at about
        // (-74, 68, 0), each heading straight outwards.
        const float a = float(i) * 2.39996f;
        p->position = Vec3(std::cos(a), std::sin(a), 0.0f) * 100.0f;
        p->direction = Vec3(std::cos(a), std::sin(a), 0.0f) * 20.0f;
        p->timeToLive = p->totalTimeToLive = 1e9f;
    }
}

void runUpdates(benchmark::State& state, veved2d::PUParticleSystem3D* system)
{
    for (auto _ : state)
        system->forceUpdate(kDt);
    // Read after the loop and before the release; a count well below kLive means that the cases
    // didn't carry the same load.
    state.counters["alive"] = system->getAliveParticleCount();
    system->release();
}

void BM_PUObservedTechnique(benchmark::State& state)
{
    veved2d::Director::getInstance();
    veved2d::AutoreleasePool pool;
    auto* system = idleSystem();
    if (state.range(0)) {
        auto* expire = veved2d::PUOnExpireObserver::create();
        expire->createEventHandler("DoExpire");
        system->addObserver(expire);
        auto* position = veved2d::PUOnPositionObserver::create();
        position->setComparePositionY(veved2d::PUComparisonOperator::GREATER_THAN);
        // The particles start with y between -100 and 100, far below 1e9, so the comparison is
        // made but the freeze handler should not be reached.
        position->setPositionYThreshold(1e9f);
        position->createEventHandler("DoFreeze");
        system->addObserver(position);
        auto* velocity = veved2d::PUOnVelocityObserver::create();
        // A speed can't be negative, so -1 lies below the speed of any particle; the comparison
        // itself is left at the observer's default.
        velocity->setThreshold(-1.0f);
        velocity->createEventHandler("DoScale");
        system->addObserver(velocity);
    }
    // The observers are already attached at this point, so the untimed first update runs with them
    // too.
    startWithLiveParticles(system);
    runUpdates(state, system);
}
BENCHMARK(BM_PUObservedTechnique)->Arg(0)->Arg(1)->ArgName("observers")->Unit(benchmark::kMillisecond);

void addAffectors(veved2d::PUParticleSystem3D* system, int kind)
{
    // Kind 0 matches neither test and leaves the system bare, as the baseline for the other two.
    if (kind == 1) {
        system->addAffector(veved2d::PUForceFieldAffector::create());
        return;
    }
    if (kind != 2)
        return;
    auto* force = veved2d::PULinearForceAffector::create();
    force->setForceVector(Vec3(0, -9.8f, 0));
    system->addAffector(force);
    auto* colour = veved2d::PUColorAffector::create();
    colour->addColor(0.0f, veved2d::Vec4(1, 1, 1, 1));
    colour->addColor(1.0f, veved2d::Vec4(1, 0, 0, 0));
    system->addAffector(colour);
    auto* scale = veved2d::PUScaleAffector::create();
    scale->setDynScaleXYZ(fixed(0.5f));
    system->addAffector(scale);
    auto* rotator = veved2d::PUTextureRotator::create();
    rotator->setRotationSpeed(fixed(1.0f));
    system->addAffector(rotator);
    auto* box = veved2d::PUBoxCollider::create();
    box->setWidth(400.0f);
    box->setHeight(400.0f);
    box->setDepth(400.0f);
    // Collision is set to the inner side of the box, which suits particles that start around the
    // origin and move outwards.
    box->setInnerCollision(true);
    system->addAffector(box);
}

void BM_PUAffectedTechnique(benchmark::State& state)
{
    veved2d::Director::getInstance();
    veved2d::AutoreleasePool pool;
    auto* system = idleSystem();
    addAffectors(system, static_cast<int>(state.range(0)));
    // Filling comes after the affectors are added, so the particles go into a system that is
    // already complete.
    startWithLiveParticles(system);
    runUpdates(state, system);
}
BENCHMARK(BM_PUAffectedTechnique)->DenseRange(0, 2)->ArgName("none_forcefield_five")->Unit(benchmark::kMillisecond);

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
    default: {
        auto* line = veved2d::PULineEmitter::create();
        line->setEnd(Vec3(0, 100, 0));
        line->setMaxDeviation(5.0f);
        emitter = line;
        break;
    }
    }
    // A rate of 10,000 a second and a life of 0.1 seconds settle at about 1,000 live particles,
    // with about 167 born in each step of 1/60. The quota of 2,000 leaves room to spare, so it
    // should not hold emission back.
    emitter->setDynEmissionRate(fixed(10000.0f));
    emitter->setDynTotalTimeToLive(fixed(0.1f));
    auto* system = veved2d::PUParticleSystem3D::create();
    system->retain();
    system->setParticleQuota(2000);
    system->addEmitter(emitter);
    system->startParticleSystem();
    // Ten steps cover about 0.167 seconds, longer than one particle life, so births and deaths are
    // in balance before timing starts.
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

// Update time of a PU technique of 10,000 live particles with a ForceField
// affector, and with LinearForce, Colour, Scale, TextureRotator and
// BoxCollider together, against the same technique without affectors.
// Headless: forceUpdate only, no render.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/scene3d/particles/PUAppearanceAffectors.h"
#include "engine/scene3d/particles/PUColliders.h"
#include "engine/scene3d/particles/PUEmitters.h"
#include "engine/scene3d/particles/PUForceAffectors.h"
#include "engine/scene3d/particles/PUParticleSystem3D.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using veved2d::Vec3;

// One function builds a technique, adds the affectors chosen by the benchmark argument, fills the
// pool by hand and then times bare updates. The emitter's rate is zero, so the load comes from the
// particles written into the pool and stays comparable between cases. Affectors are added before
// the system starts, and the pool is filled after a first update.
constexpr float kDt = 1.0f / 60.0f;

veved2d::PUDynamicAttributeFixed* fixed(float value)
{
    // Each call makes a new attribute, so no two setters share one; nothing here deletes it.
    auto* attribute = new veved2d::PUDynamicAttributeFixed();
    attribute->setValue(value);
    return attribute;
}

void addAffectors(veved2d::PUParticleSystem3D* system, int kind)
{
    // Kind 0 falls through both tests and adds nothing, which gives the baseline.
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
    // The two keys run from opaque white at the start to red with zero alpha at the end.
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
    box->setInnerCollision(true);
    system->addAffector(box);
}

void BM_PUAffectedTechnique(benchmark::State& state)
{
    veved2d::Director::getInstance();
    // Collects the objects autoreleased during this case and lets them go on return, so they don't
    // carry over into the next case.
    veved2d::AutoreleasePool pool;
    const int n = 10000;
    auto* system = veved2d::PUParticleSystem3D::create();
    system->retain();
    system->setParticleQuota(n);
    veved2d::PUPointEmitter* idle = veved2d::PUPointEmitter::create();
    idle->setDynEmissionRate(fixed(0.0f));
    system->addEmitter(idle);
    addAffectors(system, static_cast<int>(state.range(0)));
    system->startParticleSystem();
    system->forceUpdate(kDt);
    for (int i = 0; i < n; ++i) {
        auto* p = static_cast<veved2d::PUParticle3D*>(system->getParticlePool().createData());
        // The pool can run out of places; the loop then stops and the counter shows how many
        // particles there really are.
        if (!p)
            break;
        const float a = float(i) * 2.39996f;
        p->position = Vec3(std::cos(a), std::sin(a), 0.0f) * 100.0f;
        p->direction = Vec3(std::cos(a), std::sin(a), 0.0f) * 20.0f;
        // Updates advance by 1/60, so a life of 1e9 outlasts the run and the particle count holds
        // steady.
        p->timeToLive = p->totalTimeToLive = 1e9f;
    }
    for (auto _ : state)
        system->forceUpdate(kDt);
    state.counters["alive"] = system->getAliveParticleCount();
    // Balances the retain made after create.
    system->release();
}
BENCHMARK(BM_PUAffectedTechnique)->DenseRange(0, 2)->ArgName("none_forcefield_five")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

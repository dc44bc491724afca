#pragma once

// Components of the 3D particle tests: small subclasses of the bases that
// write what is called on them to a shared log, and a fixture that seeds the
// random generators and empties the autorelease pool.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/Random.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace veved2d {
namespace particle3d_test {

using Log = std::vector<std::string>;

inline void note(Log* log, const std::string& what)
{
    if (log)
        log->push_back(what);
}

// Emits along +y at a fixed speed with a fixed life, angle 0.
class TestEmitter : public PUEmitter {
public:
    static TestEmitter* create(Log* log = nullptr, const std::string& name = "e")
    {
        auto* emitter = new TestEmitter();
        emitter->log = log;
        emitter->setName(name);
        emitter->setEmitterType("Test");
        auto* angle = new PUDynamicAttributeFixed();
        angle->setValue(0.0f);
        emitter->setDynAngle(angle);
        // The creating reference passes to the pool here, so the caller must not release the
        // pointer it gets back.
        emitter->autorelease();
        return emitter;
    }

    // Makes a fresh attribute on each call instead of changing the one set before, so a pointer
    // read earlier does not show the new rate.
    void setRate(float rate)
    {
        auto* attribute = new PUDynamicAttributeFixed();
        attribute->setValue(rate);
        setDynEmissionRate(attribute);
    }
    void setLife(float life)
    {
        auto* attribute = new PUDynamicAttributeFixed();
        attribute->setValue(life);
        setDynTotalTimeToLive(attribute);
    }
    void setSpeed(float speed)
    {
        auto* attribute = new PUDynamicAttributeFixed();
        attribute->setValue(speed);
        setDynVelocity(attribute);
    }

    // The copy writes to the same log as its source, so their entries interleave in call order.
    // Its updates counter starts at 0.
    PUEmitter* clone() override
    {
        TestEmitter* copy = TestEmitter::create(log);
        copyAttributesTo(copy);
        return copy;
    }
    void notifyStart() override
    {
        // Logged before the base call, so that this entry precedes whatever the base call may
        // cause to be logged.
        note(log, name() + ".start");
        PUEmitter::notifyStart();
    }
    // Unlike notifyStart(), this does not pass the call on to the base.
    void notifyStop() override { note(log, name() + ".stop"); }
    void prepare() override
    {
        note(log, name() + ".prepare");
        PUEmitter::prepare();
    }
    void unprepare() override
    {
        note(log, name() + ".unprepare");
        PUEmitter::unprepare();
    }
    void updateEmitter(Particle3D* /*particle*/, float /*delta*/) override { ++updates; }

    std::string name() const { return getName(); }

    Log* log = nullptr;
    int updates = 0;
};

// Keeps the particles it is given as borrowed pointers, in call order and with repeats: a particle
// updated in three frames appears three times in updated.
class TestAffector : public PUAffector {
public:
    static TestAffector* create(Log* log = nullptr, const std::string& name = "a")
    {
        auto* affector = new TestAffector();
        affector->log = log;
        affector->setName(name);
        affector->setAffectorType("Test");
        affector->autorelease();
        return affector;
    }

    void notifyStart() override { note(log, getName() + ".start"); }
    void notifyStop() override { note(log, getName() + ".stop"); }
    void firstParticleUpdate(PUParticle3D* particle, float /*delta*/) override { firsts.push_back(particle); }
    void updatePUAffector(PUParticle3D* particle, float /*delta*/) override { updated.push_back(particle); }
    void initParticleForEmission(PUParticle3D* /*particle*/) override { ++emissions; }

    Log* log = nullptr;
    std::vector<PUParticle3D*> firsts;
    std::vector<PUParticle3D*> updated;
    int emissions = 0;
};

class TestObserver : public PUObserver {
public:
    static TestObserver* create(Log* log = nullptr)
    {
        auto* observer = new TestObserver();
        observer->log = log;
        observer->setName("o");
        observer->autorelease();
        return observer;
    }

    // Reports no match for any particle. The recording happens in updateObserver(), which does not
    // consult this result.
    bool observe(PUParticle3D* /*particle*/, float /*timeElapsed*/) override { return false; }
    void notifyStart() override
    {
        note(log, "o.start");
        PUObserver::notifyStart();
    }
    void notifyStop() override { note(log, "o.stop"); }
    void updateObserver(PUParticle3D* particle, float /*timeElapsed*/, bool /*firstParticle*/) override
    {
        // The flags are copied before the callback runs, so a callback that changes them does not
        // alter this entry.
        seen.push_back(particle->eventFlags);
        // Calling an empty std::function throws, so tests that set no callback need this check.
        if (onUpdate)
            onUpdate(particle);
    }

    Log* log = nullptr;
    std::vector<uint32_t> seen;
    std::function<void(PUParticle3D*)> onUpdate;
};

// Log entries use the fixed prefix "r", so two renders sharing a log cannot be told apart there.
// drawn records the systems passed to render(), in order.
class TestRender : public PURender {
public:
    static TestRender* create(Log* log = nullptr)
    {
        auto* render = new TestRender();
        render->log = log;
        render->autorelease();
        return render;
    }

    void render(Renderer* /*renderer*/, const Mat4& /*transform*/, ParticleSystem3D* system) override
    {
        drawn.push_back(system);
    }
    void notifyStart() override
    {
        note(log, "r.start");
        PURender::notifyStart();
    }
    void notifyStop() override
    {
        note(log, "r.stop");
        PURender::notifyStop();
    }
    void prepare() override { note(log, "r.prepare"); }
    void unprepare() override { note(log, "r.unprepare"); }
    PURender* clone() override
    {
        TestRender* copy = TestRender::create(log);
        copyAttributesTo(copy);
        return copy;
    }

    Log* log = nullptr;
    std::vector<ParticleSystem3D*> drawn;
};

// A render of the plain system: no PU hooks.
class PlainRender : public Particle3DRender {
public:
    static PlainRender* create()
    {
        auto* render = new PlainRender();
        render->autorelease();
        return render;
    }
    void render(Renderer* /*renderer*/, const Mat4& /*transform*/, ParticleSystem3D* /*system*/) override
    {
        ++draws;
    }
    void notifyStart() override
    {
        ++starts;
        Particle3DRender::notifyStart();
    }
    void notifyStop() override
    {
        ++stops;
        Particle3DRender::notifyStop();
    }
    int draws = 0;
    int starts = 0;
    int stops = 0;
};

class TestListener : public PUListener {
public:
    void particleEmitted(PUParticleSystem3D* /*system*/, PUParticle3D* particle) override
    {
        emitted.push_back(particle);
    }
    void particleExpired(PUParticleSystem3D* /*system*/, PUParticle3D* particle) override
    {
        expired.push_back(particle);
    }
    std::vector<PUParticle3D*> emitted;
    std::vector<PUParticle3D*> expired;
};

class Particle3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Director::getInstance();
        // Both generators are seeded, the C one and the engine's own, so that random draws repeat
        // from run to run.
        std::srand(7);
        getRandomEngine().seed(7);
    }
    void TearDown() override
    {
        // The fixture's own reference goes before the pool's, and both go while the log is still
        // alive for late entries.
        releaseRoot();
        pool.clear();
    }

    // A technique under a root, with one emitter of the rate, life and speed.
    PUParticleSystem3D* technique(TestEmitter** emitterOut, float rate = 10.0f, float life = 10.0f,
                                  float speed = 10.0f)
    {
        // root is overwritten without a release, so a test calls this once or calls releaseRoot()
        // first.
        root = PUParticleSystem3D::create();
        root->retain();
        PUParticleSystem3D* tech = PUParticleSystem3D::create();
        tech->setName("t");
        TestEmitter* emitter = TestEmitter::create(&log);
        emitter->setRate(rate);
        emitter->setLife(life);
        emitter->setSpeed(speed);
        tech->addEmitter(emitter);
        root->addChild(tech);
        if (emitterOut)
            *emitterOut = emitter;
        // The technique and the emitter are borrowed by the caller. They hang below root, which
        // the fixture releases.
        return tech;
    }

    // Can be called repeatedly: a null root is skipped, and the pointer is cleared after the
    // release.
    void releaseRoot()
    {
        if (root)
            root->release();
        root = nullptr;
    }

    // Declared before the pool, hence destroyed after it, so objects freed with the pool can still
    // write here.
    Log log;
    PUParticleSystem3D* root = nullptr;
    AutoreleasePool pool;
};

} // namespace particle3d_test
} // namespace veved2d

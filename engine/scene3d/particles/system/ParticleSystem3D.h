/*
 * Declares the node that ties a particle pool to the parts that work on it. Subclasses can
 * override the virtual start, stop, update and count methods and use the protected members
 * directly. The system retains emitter, affectors and render, while emitter and affectors refer
 * back weakly, so no reference cycle arises between them. The state gates update, and the alive
 * count gates draw.
 */
#pragma once

#include "engine/base/Retained.h"
#include "engine/base/Vector.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Protocols.h"
#include "engine/scene3d/particles/renders/Particle3DRender.h"
#include "engine/scene3d/particles/system/Particle3D.h"
#include "engine/scene3d/particles/system/Particle3DAffector.h"
#include "engine/scene3d/particles/system/Particle3DEmitter.h"

namespace veved2d {

// A node owning a population of 3D particles, one emitter, affectors and
// one render. The plain system only hands its live particles to them.
class ParticleSystem3D : public Node, public BlendProtocol {
public:
    // PAUSE keeps the update scheduled; STOP takes it off the schedule.
    enum class State { STOP = 0, RUNNING = 1, PAUSE = 2 };

    ParticleSystem3D();
    ~ParticleSystem3D() override;

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void update(float delta) override;

    virtual void startParticleSystem();
    virtual void stopParticleSystem();
    virtual void pauseParticleSystem();
    virtual void resumeParticleSystem();
    // draw does nothing while this is 0, so a subclass with particles to show has to override it.
    virtual int getAliveParticleCount() const { return 0; }

    void setBlendFunc(const BlendFunc& blendFunc) override { _blend = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blend; }

    State getState() const { return _state; }

    // None releases the current one.
    void setEmitter(Particle3DEmitter* emitter);
    Particle3DEmitter* getEmitter() const { return _emitter.get(); }
    void setRender(Particle3DRender* render);
    Particle3DRender* getRender() const { return _render.get(); }

    virtual void addAffector(Particle3DAffector* affector);
    // An index outside the list does nothing.
    void removeAffector(int index);
    void removeAllAffector();
    // Null for an index outside the list.
    Particle3DAffector* getAffector(int index) const;
    ssize_t getAffectorCount() const { return _affectors.size(); }

    // A reference to the pool itself, with its single cursor: a walk through it moves the cursor
    // that update uses.
    ParticlePool& getParticlePool() { return _particlePool; }

    void setParticleQuota(unsigned int quota) { _particleQuota = quota; }
    unsigned int getParticleQuota() const { return _particleQuota; }
    void setKeepLocal(bool keepLocal) { _keepLocal = keepLocal; }
    bool isKeepLocal() const { return _keepLocal; }
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

protected:
    State _state = State::STOP;
    Retained<Particle3DEmitter> _emitter;
    // The order of the list is the order in which update applies the affectors to a particle.
    Vector<Particle3DAffector*> _affectors;
    Retained<Particle3DRender> _render;
    ParticlePool _particlePool;
    unsigned int _particleQuota = 0;
    BlendFunc _blend{770, 771};
    bool _keepLocal = false;
    bool _isEnabled = true;
};

} // namespace veved2d

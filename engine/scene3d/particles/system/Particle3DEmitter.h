#pragma once

#include "engine/base/Ref.h"
#include "engine/base/WeakRef.h"

namespace veved2d {

class Particle3D;
class ParticleSystem3D;

// Emitter base of the plain 3D particle system.
class Particle3DEmitter : public Ref {
public:
    ~Particle3DEmitter() override = default;

    virtual void updateEmitter(Particle3D* /*particle*/, float /*deltaTime*/) {}
    virtual void emit(int /*count*/) {}

    void setParticleSystem(ParticleSystem3D* system);
    // Null once the system is gone.
    ParticleSystem3D* getParticleSystem() const;
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

protected:
    // Weak: the system owns its emitters.
    WeakRef<ParticleSystem3D> _particleSystem;
    bool _isEnabled = true;
};

} // namespace veved2d

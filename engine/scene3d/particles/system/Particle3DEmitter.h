#pragma once

#include "engine/base/Ref.h"

namespace veved2d {

class Particle3D;
class ParticleSystem3D;

// Emitter base of the plain 3D particle system.
class Particle3DEmitter : public Ref {
public:
    ~Particle3DEmitter() override = default;

    virtual void updateEmitter(Particle3D* /*particle*/, float /*deltaTime*/) {}
    virtual void emit(int /*count*/) {}

    void setParticleSystem(ParticleSystem3D* system) { _particleSystem = system; }
    ParticleSystem3D* getParticleSystem() const { return _particleSystem; }
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

protected:
    ParticleSystem3D* _particleSystem = nullptr;
    bool _isEnabled = true;
};

} // namespace veved2d

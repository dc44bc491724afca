#pragma once

#include "engine/base/Ref.h"
#include "engine/base/WeakRef.h"

namespace veved2d {

class Particle3D;
class ParticleSystem3D;

// Affector base of the plain 3D particle system.
class Particle3DAffector : public Ref {
public:
    ~Particle3DAffector() override = default;

    virtual void updateAffector(Particle3D* /*particle*/, float /*deltaTime*/) {}

    void setParticleSystem(ParticleSystem3D* system);
    // Null once the system is gone.
    ParticleSystem3D* getParticleSystem() const;
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

protected:
    // Weak: the system owns its affectors.
    WeakRef<ParticleSystem3D> _particleSystem;
    bool _isEnabled = true;
};

} // namespace veved2d

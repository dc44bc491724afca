#pragma once

#include <vector>

namespace veved2d {

class PUParticle3D;
class PUParticleSystem3D;

// Told by a PU system whenever one of its particles is emitted or expires.
// A listener knows the systems it is registered with: it leaves them when
// destroyed, and a system that ends first forgets itself here.
class PUListener {
public:
    virtual ~PUListener();
    virtual void particleEmitted(PUParticleSystem3D* particleSystem, PUParticle3D* particle) = 0;
    virtual void particleExpired(PUParticleSystem3D* particleSystem, PUParticle3D* particle) = 0;

    bool isRegisteredWith(const PUParticleSystem3D* system) const;

private:
    friend class PUParticleSystem3D;
    // Plain: a system takes itself out of this list before it goes.
    std::vector<PUParticleSystem3D*> _registeredWith;
};

} // namespace veved2d

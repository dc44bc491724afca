#pragma once

namespace veved2d {

class PUParticle3D;
class PUParticleSystem3D;

// Told by a PU system whenever one of its particles is emitted or expires.
class PUListener {
public:
    virtual ~PUListener() = default;
    virtual void particleEmitted(PUParticleSystem3D* particleSystem, PUParticle3D* particle) = 0;
    virtual void particleExpired(PUParticleSystem3D* particleSystem, PUParticle3D* particle) = 0;
};

} // namespace veved2d

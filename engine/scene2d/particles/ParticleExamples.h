/*
 * Declares one class per built-in effect, all of the same shape, by expanding a macro for each
 * name. Both initialisers are overridden, so the static creators and a direct call to init end in
 * the same setup.
 */
#pragma once

#include "engine/scene2d/particles/ParticleSystemQuad.h"

namespace veved2d {

// The built-in effects: quad particle systems whose initialisation fills in
// fixed emitter parameters and the shared default texture.
#define VEVED_PARTICLE_EXAMPLE(ClassName)                                      \
    class ClassName : public ParticleSystemQuad {                              \
    public:                                                                    \
        static ClassName* create();                                            \
        static ClassName* createWithTotalParticles(int numberOfParticles);     \
        bool init() override;                                                  \
        bool initWithTotalParticles(int numberOfParticles) override;           \
                                                                               \
    protected:                                                                 \
        template <class>                                                       \
        friend struct binder::Construct;                                       \
        ClassName() = default;                                                 \
    };

// These lines just declare: each name needs a matching VEVED_PARTICLE_EXAMPLE_DEFINE line in
// ParticleExamples.cpp, which pairs it with its table. A name missing there compiles but fails to
// link once it is used.
VEVED_PARTICLE_EXAMPLE(ParticleExplosion)
VEVED_PARTICLE_EXAMPLE(ParticleFire)
VEVED_PARTICLE_EXAMPLE(ParticleFireworks)
VEVED_PARTICLE_EXAMPLE(ParticleFlower)
VEVED_PARTICLE_EXAMPLE(ParticleGalaxy)
VEVED_PARTICLE_EXAMPLE(ParticleMeteor)
VEVED_PARTICLE_EXAMPLE(ParticleRain)
VEVED_PARTICLE_EXAMPLE(ParticleSmoke)
VEVED_PARTICLE_EXAMPLE(ParticleSnow)
VEVED_PARTICLE_EXAMPLE(ParticleSpiral)
VEVED_PARTICLE_EXAMPLE(ParticleSun)

#undef VEVED_PARTICLE_EXAMPLE

} // namespace veved2d

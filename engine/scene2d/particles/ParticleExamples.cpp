/*
 * Sets up ready-made particle effects from tables of constants. A macro gives each effect class
 * the same four functions: both creators end in initWithTotalParticles, which runs the base
 * initialisation and then initEffect with the table of that class. initEffect copies the
 * parameters through the system's setters, gives it the shared default texture and chooses the
 * blending. The base initialisation has to come first because it resets the emitter mode and blend
 * function that the later steps set.
 */
#include "engine/scene2d/particles/ParticleExamples.h"

#include "engine/base/Director.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/particles/ParticleDefaultTexture.h"

namespace veved2d {

namespace particle_examples_detail {

// One effect's parameters. Positions are (fraction of the window width +
// offset, fraction of the window height + offset); the position variance
// x is a fraction of the width + an offset.
struct Effect {
    int defaultCount;
    float duration;
    // Emission rate = particles ÷ divisor, or the fixed rate when the
    // divisor is 0.
    float rateDivisor;
    float fixedRate;
    // Not read for an effect defined with additiveFirst, which is switched to additive blending in
    // any case.
    bool additive;
    float posWidthFraction, posX, posHeightFraction, posY;
    float posVarWidthFraction, posVarX, posVarY;
    Vec2 gravity;
    float speed, speedVar;
    float radialAccel, radialAccelVar;
    float tangentialAccel, tangentialAccelVar;
    // In degrees. A variance of 360 around 90 spans -270 to 450, so particles leave in every
    // direction.
    float angle, angleVar;
    float life, lifeVar;
    float startSize, startSizeVar;
    Color4F startColor, startColorVar, endColor, endColorVar;
};

// clang-format off
const Effect kExplosion{700, 0.1f, 0.1f, 0, false, 0.5f, 0, 0.5f, 0, 0, 0, 0, {0, 0}, 70, 40, 0, 0, 0, 0, 90, 360,
    5, 2, 15, 10, {0.7f, 0.1f, 0.2f, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0}};
// A divisor equal to the mean life keeps about the whole count alive: 250 / 3 is about 83
// particles a second, each living about 3 seconds.
const Effect kFire{250, -1, 3, 0, true, 0.5f, 0, 0, 60, 0, 40, 20, {0, 0}, 60, 20, 0, 0, 0, 0, 90, 10,
    3, 0.25f, 54, 10, {0.76f, 0.25f, 0.12f, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}};
const Effect kFireworks{1500, -1, 3.5f, 0, false, 0.5f, 0, 0.5f, 0, 0, 0, 0, {0, -90}, 180, 50, 0, 0, 0, 0, 90, 20,
    3.5f, 1, 8, 2, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.1f}, {0.1f, 0.1f, 0.1f, 0.2f}, {0.1f, 0.1f, 0.1f, 0.2f}};
const Effect kFlower{250, -1, 4, 0, true, 0.5f, 0, 0.5f, 0, 0, 0, 0, {0, 0}, 80, 10, -60, 0, 15, 0, 90, 360,
    4, 1, 30, 10, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 1}, {0, 0, 0, 0}};
const Effect kGalaxy{200, -1, 4, 0, true, 0.5f, 0, 0.5f, 0, 0, 0, 0, {0, 0}, 60, 10, -80, 0, 80, 0, 90, 360,
    4, 1, 37, 10, {0.12f, 0.25f, 0.76f, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}};
const Effect kMeteor{150, -1, 2, 0, true, 0.5f, 0, 0.5f, 0, 0, 0, 0, {-200, 200}, 15, 5, 0, 0, 0, 0, 90, 360,
    2, 1, 60, 10, {0.2f, 0.4f, 0.7f, 1}, {0, 0, 0.2f, 0.1f}, {0, 0, 0, 1}, {0, 0, 0, 0}};
// At a fixed 20 particles a second and a life of 4.5 seconds about 90 are alive at once, so the
// count of 1000 is just an upper limit.
const Effect kRain{1000, -1, 0, 20, false, 0.5f, 0, 1, 0, 0.5f, 0, 0, {10, -10}, 130, 30, 0, 1, 0, 1, -90, 5,
    4.5f, 0, 4, 2, {0.7f, 0.8f, 1, 1}, {0, 0, 0, 0}, {0.7f, 0.8f, 1, 0.5f}, {0, 0, 0, 0}};
const Effect kSmoke{200, -1, 4, 0, false, 0.5f, 0, 0, 0, 0, 20, 0, {0, 0}, 25, 10, 0, 0, 0, 0, 90, 5,
    4, 1, 60, 10, {0.8f, 0.8f, 0.8f, 1}, {0.02f, 0.02f, 0.02f, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}};
const Effect kSnow{700, -1, 0, 10, false, 0.5f, 0, 1, 10, 0.5f, 0, 0, {0, -1}, 5, 1, 0, 1, 0, 1, -90, 5,
    45, 15, 10, 5, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 0}, {0, 0, 0, 0}};
// Speed, angle, life and size have no variance, so all particles set out alike and differ in
// colour alone.
const Effect kSpiral{500, -1, 12, 0, false, 0.5f, 0, 0.5f, 0, 0, 0, 0, {0, 0}, 150, 0, -380, 0, 45, 0, 90, 0,
    12, 0, 20, 0, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0}};
const Effect kSun{350, -1, 1, 0, true, 0.5f, 0, 0.5f, 0, 0, 0, 0, {0, 0}, 20, 5, 0, 0, 0, 0, 90, 360,
    1, 0.5f, 30, 10, {0.76f, 0.25f, 0.12f, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}};
// clang-format on

void applyParameters(ParticleSystemQuad* system, const Effect& e, int numberOfParticles)
{
    // The window size is read once, so a later resize does not move the effect. In a window 480
    // wide, kRain gets x 240 with a variance of 240, which spans 0 to 480.
    const Size win = Director::getInstance()->getWinSize();
    system->setDuration(e.duration);
    system->setEmitterMode(ParticleSystem::Mode::GRAVITY);
    system->setGravity(e.gravity);
    system->setSpeed(e.speed);
    system->setSpeedVar(e.speedVar);
    system->setRadialAccel(e.radialAccel);
    system->setRadialAccelVar(e.radialAccelVar);
    system->setTangentialAccel(e.tangentialAccel);
    system->setTangentialAccelVar(e.tangentialAccelVar);
    system->setAngle(e.angle);
    system->setAngleVar(e.angleVar);
    system->setPosition(win.width * e.posWidthFraction + e.posX, win.height * e.posHeightFraction + e.posY);
    system->setPosVar(Vec2(win.width * e.posVarWidthFraction + e.posVarX, e.posVarY));
    system->setLife(e.life);
    system->setLifeVar(e.lifeVar);
    system->setStartSize(e.startSize);
    system->setStartSizeVar(e.startSizeVar);
    // This marker makes addParticles use a size step of 0, so a particle keeps its start size for
    // life.
    system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    // kExplosion with 700 particles and a divisor of 0.1 emits 7000 a second, enough to send out
    // the full count within its duration of 0.1 seconds. A smaller count lowers such a rate, while
    // a fixed rate ignores the count.
    system->setEmissionRate(e.rateDivisor != 0.0f ? static_cast<float>(numberOfParticles) / e.rateDivisor
                                                  : e.fixedRate);
    system->setStartColor(e.startColor);
    system->setStartColorVar(e.startColorVar);
    system->setEndColor(e.endColor);
    system->setEndColorVar(e.endColorVar);
}

void applyDefaultTexture(ParticleSystemQuad* system)
{
    // The first effect decodes the PNG and caches it under the key, where later ones look it up.
    // If that fails, the effect stays without a texture and its initialisation still succeeds.
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache->getTextureForKey(particle_texture::kFirePngKey);
    if (!texture) {
        auto* image = new Image();
        if (image->initWithImageData(particle_texture::firePngData, particle_texture::firePngSize))
            texture = cache->addImage(image, particle_texture::kFirePngKey);
        image->release();
    }
    if (texture)
        system->setTexture(texture);
}

// The sun turns additive before its texture is set; the others after.
bool initEffect(ParticleSystemQuad* system, const Effect& e, int numberOfParticles, bool additiveFirst)
{
    // Setting the texture refreshes the blend function, but rewrites just the pair 1, 771.
    // Additive blending set beforehand survives this and leaves _opacityModifyRGB false, whereas
    // the other effects reach the refresh with 1, 771 and get true for a premultiplied texture.
    // Their own choice has to follow the texture, because switching additive off depends on its
    // alpha.
    if (additiveFirst)
        system->setBlendAdditive(true);
    applyParameters(system, e, numberOfParticles);
    applyDefaultTexture(system);
    if (!additiveFirst)
        system->setBlendAdditive(e.additive);
    return true;
}

} // namespace particle_examples_detail

// The table argument is a bare constant name that the macro qualifies. Overriding init replaces
// the 150 particles of ParticleSystem::init with the count from the table. The && skips the
// parameters when the base initialisation fails, and the creators receive that result.
#define VEVED_PARTICLE_EXAMPLE_DEFINE(ClassName, table, additiveFirst)                                      \
    ClassName* ClassName::create()                                                                          \
    {                                                                                                       \
        auto* effect = new ClassName();                                                                     \
        return particleAutoreleased(effect, effect->init());                                                \
    }                                                                                                       \
    ClassName* ClassName::createWithTotalParticles(int numberOfParticles)                                   \
    {                                                                                                       \
        auto* effect = new ClassName();                                                                     \
        return particleAutoreleased(effect, effect->initWithTotalParticles(numberOfParticles));             \
    }                                                                                                       \
    bool ClassName::init()                                                                                  \
    {                                                                                                       \
        return initWithTotalParticles(particle_examples_detail::table.defaultCount);                        \
    }                                                                                                       \
    bool ClassName::initWithTotalParticles(int numberOfParticles)                                           \
    {                                                                                                       \
        return ParticleSystemQuad::initWithTotalParticles(numberOfParticles)                                \
            && particle_examples_detail::initEffect(this, particle_examples_detail::table, numberOfParticles, \
                                                    additiveFirst);                                         \
    }

// A new effect needs a table above, a line here and a line in the header.
VEVED_PARTICLE_EXAMPLE_DEFINE(ParticleExplosion, kExplosion, false)
VEVED_PARTICLE_EXAMPLE_DEFINE(ParticleFire, kFire, false)
VEVED_PARTICLE_EXAMPLE_DEFINE(ParticleFireworks, kFireworks, false)
VEVED_PARTICLE_EXAMPLE_DEFINE(ParticleFlower, kFlower, false)
VEVED_PARTICLE_EXAMPLE_DEFINE(ParticleGalaxy, kGalaxy, false)
VEVED_PARTICLE_EXAMPLE_DEFINE(ParticleMeteor, kMeteor, false)
VEVED_PARTICLE_EXAMPLE_DEFINE(ParticleRain, kRain, false)
VEVED_PARTICLE_EXAMPLE_DEFINE(ParticleSmoke, kSmoke, false)
VEVED_PARTICLE_EXAMPLE_DEFINE(ParticleSnow, kSnow, false)
VEVED_PARTICLE_EXAMPLE_DEFINE(ParticleSpiral, kSpiral, false)
VEVED_PARTICLE_EXAMPLE_DEFINE(ParticleSun, kSun, true)

#undef VEVED_PARTICLE_EXAMPLE_DEFINE

} // namespace veved2d

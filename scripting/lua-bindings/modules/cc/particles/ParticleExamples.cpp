/*
 * Exposes particle effects to Lua, with one row array and one class table per effect. A row binds
 * a Lua name to a static or member function of the effect's own type, and the class table ties the
 * array to that type under the parent name cc.ParticleSystemQuad. Scripts can make an effect with
 * or without a particle count. The arrays are written out by hand with the same five rows, except
 * for ParticleFire, which has three, so a change to the common set has to be repeated in each.
 */
#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/base/Log.h"
#include "engine/base/events/EventCustom.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/particles/ParticleBatchNode.h"
#include "engine/scene2d/particles/ParticleExamples.h"
#include "engine/scene2d/particles/ParticleSystemQuad.h"

namespace veved2d {

namespace lua_cc_particles {
using namespace binder;

// create takes no argument and createWithTotalParticles one integer: a script's 50 goes through
// Int and reaches ParticleExplosion::createWithTotalParticles as 50. The constructor row is
// separate from both, and init and initWithTotalParticles are bound too, so an object got from the
// bare constructor can be initialised from the script.
const Row kParticleExplosionRows[] = {
    constructor<ParticleExplosion, New<>>(),
    function<ParticleExplosion, Static<&ParticleExplosion::create>>("create"),
    function<ParticleExplosion, Static<&ParticleExplosion::createWithTotalParticles, Int>>("createWithTotalParticles"),
    method<ParticleExplosion, Member<&ParticleExplosion::init>>("init"),
    method<ParticleExplosion, Member<&ParticleExplosion::initWithTotalParticles, Int>>("initWithTotalParticles"),
};

// The class is named both in the row's first template argument and in the function pointer. Change
// both when copying a block, since a pointer left on another effect would name that effect's
// function.
const Row kParticleFireworksRows[] = {
    constructor<ParticleFireworks, New<>>(),
    function<ParticleFireworks, Static<&ParticleFireworks::create>>("create"),
    function<ParticleFireworks, Static<&ParticleFireworks::createWithTotalParticles, Int>>("createWithTotalParticles"),
    method<ParticleFireworks, Member<&ParticleFireworks::init>>("init"),
    method<ParticleFireworks, Member<&ParticleFireworks::initWithTotalParticles, Int>>("initWithTotalParticles"),
};

// The Lua names are plain strings, so the compiler does not check them against the functions
// beside them; a typing slip shows up when a script makes the call.
const Row kParticleFlowerRows[] = {
    constructor<ParticleFlower, New<>>(),
    function<ParticleFlower, Static<&ParticleFlower::create>>("create"),
    function<ParticleFlower, Static<&ParticleFlower::createWithTotalParticles, Int>>("createWithTotalParticles"),
    method<ParticleFlower, Member<&ParticleFlower::init>>("init"),
    method<ParticleFlower, Member<&ParticleFlower::initWithTotalParticles, Int>>("initWithTotalParticles"),
};

// The static rows use function and the member rows use method: create needs no object, while init
// runs on an existing one.
const Row kParticleGalaxyRows[] = {
    constructor<ParticleGalaxy, New<>>(),
    function<ParticleGalaxy, Static<&ParticleGalaxy::create>>("create"),
    function<ParticleGalaxy, Static<&ParticleGalaxy::createWithTotalParticles, Int>>("createWithTotalParticles"),
    method<ParticleGalaxy, Member<&ParticleGalaxy::init>>("init"),
    method<ParticleGalaxy, Member<&ParticleGalaxy::initWithTotalParticles, Int>>("initWithTotalParticles"),
};

const Row kParticleMeteorRows[] = {
    constructor<ParticleMeteor, New<>>(),
    function<ParticleMeteor, Static<&ParticleMeteor::create>>("create"),
    function<ParticleMeteor, Static<&ParticleMeteor::createWithTotalParticles, Int>>("createWithTotalParticles"),
    method<ParticleMeteor, Member<&ParticleMeteor::init>>("init"),
    method<ParticleMeteor, Member<&ParticleMeteor::initWithTotalParticles, Int>>("initWithTotalParticles"),
};

// No converter is listed for create and init because they take no script arguments; the Int in the
// other two rows carries the particle count.
const Row kParticleRainRows[] = {
    constructor<ParticleRain, New<>>(),
    function<ParticleRain, Static<&ParticleRain::create>>("create"),
    function<ParticleRain, Static<&ParticleRain::createWithTotalParticles, Int>>("createWithTotalParticles"),
    method<ParticleRain, Member<&ParticleRain::init>>("init"),
    method<ParticleRain, Member<&ParticleRain::initWithTotalParticles, Int>>("initWithTotalParticles"),
};

const Row kParticleSmokeRows[] = {
    constructor<ParticleSmoke, New<>>(),
    function<ParticleSmoke, Static<&ParticleSmoke::create>>("create"),
    function<ParticleSmoke, Static<&ParticleSmoke::createWithTotalParticles, Int>>("createWithTotalParticles"),
    method<ParticleSmoke, Member<&ParticleSmoke::init>>("init"),
    method<ParticleSmoke, Member<&ParticleSmoke::initWithTotalParticles, Int>>("initWithTotalParticles"),
};

// The array has no written size, so adding or removing a row changes its length with nothing else
// to update in this block.
const Row kParticleSnowRows[] = {
    constructor<ParticleSnow, New<>>(),
    function<ParticleSnow, Static<&ParticleSnow::create>>("create"),
    function<ParticleSnow, Static<&ParticleSnow::createWithTotalParticles, Int>>("createWithTotalParticles"),
    method<ParticleSnow, Member<&ParticleSnow::init>>("init"),
    method<ParticleSnow, Member<&ParticleSnow::initWithTotalParticles, Int>>("initWithTotalParticles"),
};

const Row kParticleSpiralRows[] = {
    constructor<ParticleSpiral, New<>>(),
    function<ParticleSpiral, Static<&ParticleSpiral::create>>("create"),
    function<ParticleSpiral, Static<&ParticleSpiral::createWithTotalParticles, Int>>("createWithTotalParticles"),
    method<ParticleSpiral, Member<&ParticleSpiral::init>>("init"),
    method<ParticleSpiral, Member<&ParticleSpiral::initWithTotalParticles, Int>>("initWithTotalParticles"),
};

const Row kParticleSunRows[] = {
    constructor<ParticleSun, New<>>(),
    function<ParticleSun, Static<&ParticleSun::create>>("create"),
    function<ParticleSun, Static<&ParticleSun::createWithTotalParticles, Int>>("createWithTotalParticles"),
    method<ParticleSun, Member<&ParticleSun::init>>("init"),
    method<ParticleSun, Member<&ParticleSun::initWithTotalParticles, Int>>("initWithTotalParticles"),
};

// Unlike its neighbours, this array has no init or initWithTotalParticles row, so those names are
// not bound at the level of ParticleFire; a lookup would have to be answered by a parent class.
const Row kParticleFireRows[] = {
    constructor<ParticleFire, New<>>(),
    function<ParticleFire, Static<&ParticleFire::create>>("create"),
    function<ParticleFire, Static<&ParticleFire::createWithTotalParticles, Int>>("createWithTotalParticles"),
};

} // namespace lua_cc_particles

// These tables come after the arrays because they pass them by name. A const at namespace scope is
// private to its file in C++ unless an extern declaration has been seen first, so use from another
// file depends on one being visible here.
const binder::ClassTable kCc_ParticleExplosion =
    binder::classTable<ParticleExplosion>("cc.ParticleSystemQuad", lua_cc_particles::kParticleExplosionRows);
const binder::ClassTable kCc_ParticleFireworks =
    binder::classTable<ParticleFireworks>("cc.ParticleSystemQuad", lua_cc_particles::kParticleFireworksRows);
const binder::ClassTable kCc_ParticleFlower =
    binder::classTable<ParticleFlower>("cc.ParticleSystemQuad", lua_cc_particles::kParticleFlowerRows);
const binder::ClassTable kCc_ParticleGalaxy =
    binder::classTable<ParticleGalaxy>("cc.ParticleSystemQuad", lua_cc_particles::kParticleGalaxyRows);
const binder::ClassTable kCc_ParticleMeteor =
    binder::classTable<ParticleMeteor>("cc.ParticleSystemQuad", lua_cc_particles::kParticleMeteorRows);
const binder::ClassTable kCc_ParticleRain =
    binder::classTable<ParticleRain>("cc.ParticleSystemQuad", lua_cc_particles::kParticleRainRows);
const binder::ClassTable kCc_ParticleSmoke =
    binder::classTable<ParticleSmoke>("cc.ParticleSystemQuad", lua_cc_particles::kParticleSmokeRows);
const binder::ClassTable kCc_ParticleSnow =
    binder::classTable<ParticleSnow>("cc.ParticleSystemQuad", lua_cc_particles::kParticleSnowRows);
const binder::ClassTable kCc_ParticleSpiral =
    binder::classTable<ParticleSpiral>("cc.ParticleSystemQuad", lua_cc_particles::kParticleSpiralRows);
const binder::ClassTable kCc_ParticleSun =
    binder::classTable<ParticleSun>("cc.ParticleSystemQuad", lua_cc_particles::kParticleSunRows);
const binder::ClassTable kCc_ParticleFire =
    binder::classTable<ParticleFire>("cc.ParticleSystemQuad", lua_cc_particles::kParticleFireRows);

} // namespace veved2d

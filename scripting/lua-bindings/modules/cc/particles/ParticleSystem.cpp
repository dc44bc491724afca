/*
 * Binds the particle emitter and its particle record to Lua through two row arrays and two class
 * tables. The emitter's array is largely pairs of getters and setters passed straight to
 * ParticleSystem, with converters turning Lua values into numbers, vectors, colours, enums and
 * engine objects. The enum lists come first, ahead of the EnumArg rows that use those types. In
 * the record's array, copyParticle goes through a local function that checks both indices against
 * the record's size, while the other calls go directly to ParticleData.
 */
#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/scene2d/particles/ParticleBatchNode.h"
#include "engine/scene2d/particles/ParticleSystem.h"
#include "engine/base/Log.h"
#include "engine/base/events/EventCustom.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/particles/ParticleExamples.h"
#include "engine/scene2d/particles/ParticleSystemQuad.h"

// The enumerators are written out by hand, so a change to Mode or PositionType has to be repeated
// here. The macros stand outside namespace veved2d and so take fully qualified names, and they
// come before setEmitterMode and setPositionType, whose EnumArg converters name these two enums.
VEVED_ENUM_VALUES(veved2d::ParticleSystem::Mode, GRAVITY, RADIUS)
VEVED_ENUM_VALUES(veved2d::ParticleSystem::PositionType, FREE, GROUPED)

namespace veved2d {

namespace lua_cc_particlesystem {

using namespace binder;
using PS = ParticleSystem;

// isActive, isFull, isPaused, getParticleCount and getResourceFile have no matching setter here,
// so scripts can read those values but not assign them directly. initWithDictionary is overloaded
// in C++, so overload<> picks the signature: a map with a string reaches the two-argument form and
// a map alone the other. Both take ValueMap by non-const reference, which cannot bind to a
// temporary, so the converted map has to live in a variable during the call. Counts and the atlas
// index use Int, while rates, sizes and angles use Float.
const Row kParticleSystemRows[] = {
    constructor<PS, New<>>(),
    function<PS, Static<&PS::create, Str>>("create"),
    function<PS, Static<&PS::createWithTotalParticles, Int>>("createWithTotalParticles"),
    function<PS, Static<&PS::getAllParticleSystems>>("getAllParticleSystems"),
    method<PS, Member<&PS::initWithFile, Str>>("initWithFile"),
    method<PS, Member<overload<bool(ValueMap&, const std::string&)>(&PS::initWithDictionary), ValueMapT, Str>,
           Member<overload<bool(ValueMap&)>(&PS::initWithDictionary), ValueMapT>>("initWithDictionary"),
    method<PS, Member<&PS::initWithTotalParticles, Int>>("initWithTotalParticles"),
    method<PS, Member<&PS::addParticles, Int>>("addParticles"),
    method<PS, Member<&PS::resetSystem>>("resetSystem"),
    method<PS, Member<&PS::stopSystem>>("stopSystem"),
    method<PS, Member<&PS::start>>("start"),
    method<PS, Member<&PS::stop>>("stop"),
    method<PS, Member<&PS::pauseEmissions>>("pauseEmissions"),
    method<PS, Member<&PS::resumeEmissions>>("resumeEmissions"),
    method<PS, Member<&PS::postStep>>("postStep"),
    method<PS, Member<&PS::updateParticleQuads>>("updateParticleQuads"),
    method<PS, Member<&PS::updateWithNoTime>>("updateWithNoTime"),
    method<PS, Member<&PS::isActive>>("isActive"),
    method<PS, Member<&PS::isAutoRemoveOnFinish>>("isAutoRemoveOnFinish"),
    method<PS, Member<&PS::isBlendAdditive>>("isBlendAdditive"),
    method<PS, Member<&PS::isFull>>("isFull"),
    method<PS, Member<&PS::isPaused>>("isPaused"),
    method<PS, Member<&PS::isSourcePositionCompatible>>("isSourcePositionCompatible"),
    method<PS, Member<&PS::getRotationIsDir>>("getRotationIsDir"),
    method<PS, Member<&PS::setAutoRemoveOnFinish, Bool>>("setAutoRemoveOnFinish"),
    method<PS, Member<&PS::setBlendAdditive, Bool>>("setBlendAdditive"),
    method<PS, Member<&PS::setSourcePositionCompatible, Bool>>("setSourcePositionCompatible"),
    method<PS, Member<&PS::setRotationIsDir, Bool>>("setRotationIsDir"),
    method<PS, Member<&PS::getAngle>>("getAngle"),
    method<PS, Member<&PS::getAngleVar>>("getAngleVar"),
    method<PS, Member<&PS::getDuration>>("getDuration"),
    method<PS, Member<&PS::getEmissionRate>>("getEmissionRate"),
    method<PS, Member<&PS::getLife>>("getLife"),
    method<PS, Member<&PS::getLifeVar>>("getLifeVar"),
    method<PS, Member<&PS::getStartSize>>("getStartSize"),
    method<PS, Member<&PS::getStartSizeVar>>("getStartSizeVar"),
    method<PS, Member<&PS::getEndSize>>("getEndSize"),
    method<PS, Member<&PS::getEndSizeVar>>("getEndSizeVar"),
    method<PS, Member<&PS::getStartSpin>>("getStartSpin"),
    method<PS, Member<&PS::getStartSpinVar>>("getStartSpinVar"),
    method<PS, Member<&PS::getEndSpin>>("getEndSpin"),
    method<PS, Member<&PS::getEndSpinVar>>("getEndSpinVar"),
    method<PS, Member<&PS::getSpeed>>("getSpeed"),
    method<PS, Member<&PS::getSpeedVar>>("getSpeedVar"),
    method<PS, Member<&PS::getTangentialAccel>>("getTangentialAccel"),
    method<PS, Member<&PS::getTangentialAccelVar>>("getTangentialAccelVar"),
    method<PS, Member<&PS::getRadialAccel>>("getRadialAccel"),
    method<PS, Member<&PS::getRadialAccelVar>>("getRadialAccelVar"),
    method<PS, Member<&PS::getStartRadius>>("getStartRadius"),
    method<PS, Member<&PS::getStartRadiusVar>>("getStartRadiusVar"),
    method<PS, Member<&PS::getEndRadius>>("getEndRadius"),
    method<PS, Member<&PS::getEndRadiusVar>>("getEndRadiusVar"),
    method<PS, Member<&PS::getRotatePerSecond>>("getRotatePerSecond"),
    method<PS, Member<&PS::getRotatePerSecondVar>>("getRotatePerSecondVar"),
    method<PS, Member<&PS::setAngle, Float>>("setAngle"),
    method<PS, Member<&PS::setAngleVar, Float>>("setAngleVar"),
    method<PS, Member<&PS::setDuration, Float>>("setDuration"),
    method<PS, Member<&PS::setEmissionRate, Float>>("setEmissionRate"),
    method<PS, Member<&PS::setLife, Float>>("setLife"),
    method<PS, Member<&PS::setLifeVar, Float>>("setLifeVar"),
    method<PS, Member<&PS::setStartSize, Float>>("setStartSize"),
    method<PS, Member<&PS::setStartSizeVar, Float>>("setStartSizeVar"),
    method<PS, Member<&PS::setEndSize, Float>>("setEndSize"),
    method<PS, Member<&PS::setEndSizeVar, Float>>("setEndSizeVar"),
    method<PS, Member<&PS::setStartSpin, Float>>("setStartSpin"),
    method<PS, Member<&PS::setStartSpinVar, Float>>("setStartSpinVar"),
    method<PS, Member<&PS::setEndSpin, Float>>("setEndSpin"),
    method<PS, Member<&PS::setEndSpinVar, Float>>("setEndSpinVar"),
    method<PS, Member<&PS::setSpeed, Float>>("setSpeed"),
    method<PS, Member<&PS::setSpeedVar, Float>>("setSpeedVar"),
    method<PS, Member<&PS::setTangentialAccel, Float>>("setTangentialAccel"),
    method<PS, Member<&PS::setTangentialAccelVar, Float>>("setTangentialAccelVar"),
    method<PS, Member<&PS::setRadialAccel, Float>>("setRadialAccel"),
    method<PS, Member<&PS::setRadialAccelVar, Float>>("setRadialAccelVar"),
    method<PS, Member<&PS::setStartRadius, Float>>("setStartRadius"),
    method<PS, Member<&PS::setStartRadiusVar, Float>>("setStartRadiusVar"),
    method<PS, Member<&PS::setEndRadius, Float>>("setEndRadius"),
    method<PS, Member<&PS::setEndRadiusVar, Float>>("setEndRadiusVar"),
    method<PS, Member<&PS::setRotatePerSecond, Float>>("setRotatePerSecond"),
    method<PS, Member<&PS::setRotatePerSecondVar, Float>>("setRotatePerSecondVar"),
    method<PS, Member<&PS::getAtlasIndex>>("getAtlasIndex"),
    method<PS, Member<&PS::getEmitterMode>>("getEmitterMode"),
    method<PS, Member<&PS::getPositionType>>("getPositionType"),
    method<PS, Member<&PS::getTotalParticles>>("getTotalParticles"),
    method<PS, Member<&PS::getParticleCount>>("getParticleCount"),
    method<PS, Member<&PS::setAtlasIndex, Int>>("setAtlasIndex"),
    method<PS, Member<&PS::setEmitterMode, EnumArg<PS::Mode>>>("setEmitterMode"),
    method<PS, Member<&PS::setPositionType, EnumArg<PS::PositionType>>>("setPositionType"),
    method<PS, Member<&PS::setTotalParticles, Int>>("setTotalParticles"),
    method<PS, Member<&PS::getGravity>>("getGravity"),
    method<PS, Member<&PS::getPosVar>>("getPosVar"),
    method<PS, Member<&PS::getSourcePosition>>("getSourcePosition"),
    method<PS, Member<&PS::setGravity, Vec2T>>("setGravity"),
    method<PS, Member<&PS::setPosVar, Vec2T>>("setPosVar"),
    method<PS, Member<&PS::setSourcePosition, Vec2T>>("setSourcePosition"),
    method<PS, Member<&PS::getStartColor>>("getStartColor"),
    method<PS, Member<&PS::getStartColorVar>>("getStartColorVar"),
    method<PS, Member<&PS::getEndColor>>("getEndColor"),
    method<PS, Member<&PS::getEndColorVar>>("getEndColorVar"),
    method<PS, Member<&PS::setStartColor, Color4FT>>("setStartColor"),
    method<PS, Member<&PS::setStartColorVar, Color4FT>>("setStartColorVar"),
    method<PS, Member<&PS::setEndColor, Color4FT>>("setEndColor"),
    method<PS, Member<&PS::setEndColorVar, Color4FT>>("setEndColorVar"),
    method<PS, Member<&PS::getBlendFunc>>("getBlendFunc"),
    method<PS, Member<&PS::setBlendFunc, BlendFuncT>>("setBlendFunc"),
    method<PS, Member<&PS::getTexture>>("getTexture"),
    method<PS, Member<&PS::setTexture, Obj<Texture2D>>>("setTexture"),
    method<PS, Member<&PS::getBatchNode>>("getBatchNode"),
    method<PS, Member<&PS::setBatchNode, Obj<ParticleBatchNode>>>("setBatchNode"),
    method<PS, Member<&PS::getResourceFile>>("getResourceFile"),
};

} // namespace lua_cc_particlesystem

// The parent name given here is cc.Node; kCc_ParticleSystemQuad in turn names cc.ParticleSystem as
// its parent, so a change to the rows above matters to quad emitters as well.
const binder::ClassTable kCc_ParticleSystem =
    binder::classTable<ParticleSystem>("cc.Node", lua_cc_particlesystem::kParticleSystemRows);

namespace lua_cc_particles {
using namespace binder;

// Indices outside the record would read or write past its arrays.
void copyParticleChecked(ParticleData* data, int to, int from)
{
    // Both indices must lie from 0 to getMaxCount() - 1. With a maximum of 100, index 99 passes
    // and 100 is refused; with a maximum of 0 every index is refused, since 0 >= 0 already holds.
    // The negative tests are needed as well as the upper ones because to and from are signed: -1
    // is below the maximum and would pass a signed test against it alone. Equal indices are let
    // through.
    if (to < 0 || from < 0 || to >= data->getMaxCount() || from >= data->getMaxCount()) {
        // The last valid index is printed, not the count: a maximum of 100 is reported as 0 to 99.
        log("ParticleData: copyParticle(%d, %d) is outside 0 to %d", to, from, data->getMaxCount() - 1);
        // Leaves the record unchanged, and this function gives the script no result to show that
        // the copy was skipped.
        return;
    }
    // The order stays destination first, then source, as in the script's call.
    data->copyParticle(to, from);
}

using PD = ParticleData;

// getMaxCount is bound, so a script can find the limit that copyParticle enforces. copyParticle
// uses Func with a free function whose first parameter is the object, so the script still passes
// two integers; binding PD::copyParticle directly here would drop the range check. init and
// release go straight to the record, so the order of those calls is left to the script.
const Row kParticleDataRows[] = {
    constructor<PD, New<>>(),
    method<PD, Member<&PD::init, Int>>("init"),
    method<PD, Member<&PD::getMaxCount>>("getMaxCount"),
    method<PD, Func<&copyParticleChecked, Int, Int>>("copyParticle"),
    method<PD, Member<&PD::release>>("release"),
};

} // namespace lua_cc_particles

// This table is separate from kCc_ParticleSystem: the record has five rows of its own and shares
// none of the emitter's.
const binder::ClassTable kCc_ParticleData = binder::classTable<ParticleData>("", lua_cc_particles::kParticleDataRows);

} // namespace veved2d

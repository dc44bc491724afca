// cc.PUParticleSystem3D. Its parts have no Lua class: only nil passes for them,
// and the rows that would hand a null part to the engine return the system
// without calling it.

#include "engine/scene3d/particles/emitters/PUEmitter.h"
#include "engine/scene3d/particles/observers/PUBehaviour.h"
#include "engine/scene3d/particles/observers/PUObserver.h"
#include "engine/scene3d/particles/renders/Particle3DRender.h"
#include "engine/scene3d/particles/system/PUListener.h"
#include "engine/scene3d/particles/system/PUParticle3D.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"
#include "engine/scene3d/particles/system/Particle3DAffector.h"
#include "engine/scene3d/particles/system/Particle3DEmitter.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "scripting/lua-bindings/modules/cc/extensions/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/extensions/Classes.h"

namespace veved2d {

namespace luaextparticles_pu {

using namespace binder;

using PU = PUParticleSystem3D;
// Each row binds one Lua name to one engine member. The types after the member pointer read the
// script's arguments in order, so they must match that member's parameters in number and kind; a
// plain getter lists none. The rows marked NeedObj, such as forceEmission, addListener and
// addObserver, are the ones that skip the engine on nil. Those marked Obj, such as addEmitter and
// removeListener, accept nil without that guard, so changing one marker for the other changes what
// a script's nil does. The quoted names are what scripts call and have to stay as spelled,
// calulateRotationOffset and removerAllObserver included.
const Row kPURows[] = {
    constructor<PU, New<>>(),
    method<PU, Member<&PU::initWithFilePath, Str>>("initWithFilePath"),
    method<PU, Member<&PU::getParticleSystemScaleVelocity>>("getParticleSystemScaleVelocity"),
    method<PU, Member<&PU::setEmittedSystemQuota, UInt>>("setEmittedSystemQuota"),
    method<PU, Member<&PU::getDefaultDepth>>("getDefaultDepth"),
    method<PU, Member<&PU::getEmittedSystemQuota>>("getEmittedSystemQuota"),
    method<PU, Member<&PU::initWithFilePathAndMaterialPath, Str, Str>>("initWithFilePathAndMaterialPath"),
    method<PU, Member<&PU::clearAllParticles>>("clearAllParticles"),
    method<PU, Member<&PU::getMaterialName>>("getMaterialName"),
    method<PU, Member<&PU::calulateRotationOffset>>("calulateRotationOffset"),
    method<PU, Member<&PU::getMaxVelocity>>("getMaxVelocity"),
    method<PU, Member<&PU::forceUpdate, Float>>("forceUpdate"),
    method<PU, Member<&PU::getTimeElapsedSinceStart>>("getTimeElapsedSinceStart"),
    method<PU, Member<&PU::removeAllBehaviourTemplate>>("removeAllBehaviourTemplate"),
    method<PU, Member<&PU::getEmittedEmitterQuota>>("getEmittedEmitterQuota"),
    method<PU, Member<&PU::forceEmission, NeedObj<PUEmitter>, UInt>>("forceEmission"),
    method<PU, Member<&PU::addListener, NeedObj<PUListener>>>("addListener"),
    method<PU, Member<&PU::isMarkedForEmission>>("isMarkedForEmission"),
    method<PU, Member<&PU::getDefaultWidth>>("getDefaultWidth"),
    method<PU, Member<&PU::setEmittedEmitterQuota, UInt>>("setEmittedEmitterQuota"),
    method<PU, Member<&PU::setMarkedForEmission, Bool>>("setMarkedForEmission"),
    method<PU, Member<&PU::clone>>("clone"),
    method<PU, Member<&PU::addEmitter, Obj<PUEmitter>>>("addEmitter"),
    method<PU, Member<&PU::addBehaviourTemplate, NeedObj<PUBehaviour>>>("addBehaviourTemplate"),
    method<PU, Member<&PU::setDefaultWidth, Float>>("setDefaultWidth"),
    method<PU, Member<&PU::copyAttributesTo, Obj<PU>>>("copyAttributesTo"),
    method<PU, Member<&PU::setMaterialName, Str>>("setMaterialName"),
    method<PU, Member<&PU::getParentParticleSystem>>("getParentParticleSystem"),
    method<PU, Member<&PU::removeListener, Obj<PUListener>>>("removeListener"),
    method<PU, Member<&PU::setMaxVelocity, Float>>("setMaxVelocity"),
    method<PU, Member<&PU::getDefaultHeight>>("getDefaultHeight"),
    method<PU, Member<&PU::getDerivedPosition>>("getDerivedPosition"),
    method<PU, Member<&PU::rotationOffset, Vec3T>>("rotationOffset"),
    method<PU, Member<&PU::removeAllEmitter>>("removeAllEmitter"),
    method<PU, Member<&PU::setParticleSystemScaleVelocity, Float>>("setParticleSystemScaleVelocity"),
    method<PU, Member<&PU::getDerivedScale>>("getDerivedScale"),
    method<PU, Member<&PU::setDefaultHeight, Float>>("setDefaultHeight"),
    method<PU, Member<&PU::removeAllListener>>("removeAllListener"),
    method<PU, Member<&PU::initSystem, Str>>("initSystem"),
    method<PU, Member<&PU::makeParticleLocal, NoLuaForm<PUParticle3D*>>>("makeParticleLocal"),
    method<PU, Member<&PU::removerAllObserver>>("removerAllObserver"),
    method<PU, Member<&PU::setDefaultDepth, Float>>("setDefaultDepth"),
    method<PU, Member<&PU::addObserver, NeedObj<PUObserver>>>("addObserver"),
    function<PU, Static<overload<PU*(const std::string&)>(&PU::create), Str>, Static<overload<PU*()>(&PU::create)>,
             Static<overload<PU*(const std::string&, const std::string&)>(&PU::create), Str, Str>>("create"),
};

} // namespace luaextparticles_pu

// The quoted name is the Lua parent, not this class's own name: methods such as
// startParticleSystem or setEnabled are bound in the rows of cc.ParticleSystem3D and are not
// repeated here. The parent's table therefore has to keep any method that scripts call on both
// kinds of system. The rows stand above this definition in the same source, so they are
// initialised before the table is built from them. In C++ a const object at namespace scope is
// visible to other sources only if an extern declaration comes first, so this name must stay the
// same as the one declared in the included headers.
const binder::ClassTable kExtension_PUParticleSystem3D =
    binder::classTable<PUParticleSystem3D>("cc.ParticleSystem3D", luaextparticles_pu::kPURows);

} // namespace veved2d

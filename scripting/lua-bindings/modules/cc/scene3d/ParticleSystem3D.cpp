// cc.ParticleSystem3D. Its parts (emitters, affectors, renders) have no Lua
// class: only nil passes for them.

#include "engine/scene3d/particles/emitters/PUEmitter.h"
#include "engine/scene3d/particles/observers/PUBehaviour.h"
#include "engine/scene3d/particles/observers/PUObserver.h"
#include "engine/scene3d/particles/renders/Particle3DRender.h"
#include "engine/scene3d/particles/system/PUListener.h"
#include "engine/scene3d/particles/system/PUParticle3D.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"
#include "engine/scene3d/particles/system/Particle3DAffector.h"
#include "engine/scene3d/particles/system/Particle3DEmitter.h"
#include "engine/scene3d/particles/system/ParticleSystem3D.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "scripting/lua-bindings/modules/cc/extensions/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/extensions/Classes.h"

namespace veved2d {

namespace luaextparticles {
using namespace binder;

using PS = ParticleSystem3D;
// Arguments are read by the types listed after each member pointer, in the order of that member's
// parameters. setEmitter and setRender use NeedObj, so a nil from the script does not reach the
// engine as a null part, while addAffector uses the plain Obj form. removeAffector takes an
// integer, not an affector object, which is why it works although affectors have no Lua class.
// There is no create row: scripts get a system through the constructor row.
const Row kSystemRows[] = {
    constructor<PS, New<>>(),
    method<PS, Member<&PS::removeAffector, Int>>("removeAffector"),
    method<PS, Member<&PS::resumeParticleSystem>>("resumeParticleSystem"),
    method<PS, Member<&PS::removeAllAffector>>("removeAllAffector"),
    method<PS, Member<&PS::addAffector, Obj<Particle3DAffector>>>("addAffector"),
    method<PS, Member<&PS::startParticleSystem>>("startParticleSystem"),
    method<PS, Member<&PS::isEnabled>>("isEnabled"),
    method<PS, Member<&PS::getRender>>("getRender"),
    method<PS, Member<&PS::setEmitter, NeedObj<Particle3DEmitter>>>("setEmitter"),
    method<PS, Member<&PS::isKeepLocal>>("isKeepLocal"),
    method<PS, Member<&PS::setEnabled, Bool>>("setEnabled"),
    method<PS, Member<&PS::getParticleQuota>>("getParticleQuota"),
    method<PS, Member<&PS::getBlendFunc>>("getBlendFunc"),
    method<PS, Member<&PS::pauseParticleSystem>>("pauseParticleSystem"),
    method<PS, Member<&PS::getState>>("getState"),
    method<PS, Member<&PS::getAliveParticleCount>>("getAliveParticleCount"),
    method<PS, Member<&PS::setParticleQuota, UInt>>("setParticleQuota"),
    method<PS, Member<&PS::setBlendFunc, BlendFuncT>>("setBlendFunc"),
    method<PS, Member<&PS::setRender, NeedObj<Particle3DRender>>>("setRender"),
    method<PS, Member<&PS::stopParticleSystem>>("stopParticleSystem"),
    method<PS, Member<&PS::setKeepLocal, Bool>>("setKeepLocal"),
};

} // namespace luaextparticles

// cc.Node is the Lua parent, so node methods are not listed in the rows. This class is in turn the
// parent named by the cc.PUParticleSystem3D table, so removing or renaming a row here also takes
// that method away from those systems.
const binder::ClassTable kExtension_ParticleSystem3D =
    binder::classTable<ParticleSystem3D>("cc.Node", luaextparticles::kSystemRows);

} // namespace veved2d

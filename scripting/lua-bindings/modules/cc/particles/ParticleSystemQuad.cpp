/*
 * Adds to Lua the calls bound for ParticleSystemQuad on top of those of its parent
 * cc.ParticleSystem: ways to create it and to set its frame or texture area, with one array of
 * rows feeding one class table.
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

using PQ = ParticleSystemQuad;

// The casts through overload<> are needed because the address of an overloaded create is
// ambiguous. No argument, a string or a value map each lead to their own C++ create.
const Row kParticleSystemQuadRows[] = {
    constructor<PQ, New<>>(),
    function<PQ, Static<overload<PQ*()>(&PQ::create)>, Static<overload<PQ*(const std::string&)>(&PQ::create), Str>,
             Static<overload<PQ*(ValueMap&)>(&PQ::create), ValueMapT>>("create"),
    function<PQ, Static<&PQ::createWithTotalParticles, Int>>("createWithTotalParticles"),
    method<PQ, Member<&PQ::setDisplayFrame, Obj<SpriteFrame>>>("setDisplayFrame"),
    method<PQ, Member<&PQ::setTextureWithRect, Obj<Texture2D>, RectT>>("setTextureWithRect"),
    method<PQ, Member<&PQ::listenRendererRecreated, Obj<EventCustom>>>("listenRendererRecreated"),
};

} // namespace lua_cc_particles

const binder::ClassTable kCc_ParticleSystemQuad =
    binder::classTable<ParticleSystemQuad>("cc.ParticleSystem", lua_cc_particles::kParticleSystemQuadRows);

} // namespace veved2d

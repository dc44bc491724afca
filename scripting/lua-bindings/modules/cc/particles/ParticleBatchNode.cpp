/*
 * Builds the table of calls that Lua scripts can make on a ParticleBatchNode. Rows name a call,
 * the C++ function behind it and the converters for its arguments; the class table at the end
 * joins them to the C++ type and the parent name cc.Node. One call, setTextureAtlas, goes to a
 * local function that logs and leaves the node alone.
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

// No cc.TextureAtlas class reaches Lua: only nil converts, and it is refused
// (a batch node without its atlas could not draw).
void refuseBatchAtlas(ParticleBatchNode*, TextureAtlas*)
{
    // Neither parameter is named or used, so the node keeps the atlas it had and the function
    // returns normally after the log line.
    log("ParticleBatchNode: setTextureAtlas is refused: there is no cc.TextureAtlas class");
}

using PB = ParticleBatchNode;

// The two create functions may be called without a capacity and then pass PB::DEFAULT_CAPACITY;
// initWithFile and initWithTexture declare a plain Int, so they have no default here.
const Row kParticleBatchNodeRows[] = {
    constructor<PB, New<>>(),
    function<PB, Static<&PB::create, Str, Opt<Int, PB::DEFAULT_CAPACITY>>>("create"),
    function<PB, Static<&PB::createWithTexture, Obj<Texture2D>, Opt<Int, PB::DEFAULT_CAPACITY>>>("createWithTexture"),
    method<PB, Member<&PB::initWithFile, Str, Int>>("initWithFile"),
    method<PB, Member<&PB::initWithTexture, Obj<Texture2D>, Int>>("initWithTexture"),
    method<PB, Member<&PB::insertChild, Obj<ParticleSystem>, Int>>("insertChild"),
    method<PB, Member<&PB::removeChildAtIndex, Int, Bool>>("removeChildAtIndex"),
    method<PB, Member<&PB::removeAllChildrenWithCleanup, Bool>>("removeAllChildrenWithCleanup"),
    method<PB, Member<&PB::disableParticle, Int>>("disableParticle"),
    method<PB, Member<&PB::getTexture>>("getTexture"),
    method<PB, Member<&PB::setTexture, Obj<Texture2D>>>("setTexture"),
    method<PB, Member<&PB::getBlendFunc>>("getBlendFunc"),
    method<PB, Member<&PB::setBlendFunc, BlendFuncT>>("setBlendFunc"),
    method<PB, Member<&PB::getTextureAtlas>>("getTextureAtlas"),
    method<PB, Func<&refuseBatchAtlas, Obj<TextureAtlas>>>("setTextureAtlas"),
};

} // namespace lua_cc_particles

const binder::ClassTable kCc_ParticleBatchNode =
    binder::classTable<ParticleBatchNode>("cc.Node", lua_cc_particles::kParticleBatchNodeRows);

} // namespace veved2d

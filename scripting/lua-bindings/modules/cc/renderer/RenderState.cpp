// cc.RenderState.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/materials/Material.h"
#include "engine/renderer/materials/Pass.h"
#include "engine/renderer/materials/RenderState.h"
#include "engine/renderer/materials/Technique.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/buffers/VertexAttribBinding.h"

// Declared by no registrar: results push nil.
VEVED_LUA_CLASS(veved2d::RenderState::StateBlock, "cc.RenderState::StateBlock")

namespace veved2d {

namespace luacc_renderstate {
using namespace binder;

using RS = RenderState;
// bind asks for its Pass through NeedObj; changing that to Obj would let a null pass reach
// RenderState::bind. getTopmost, setParent and setTexture use Obj and have no wrapper, so a nil
// argument goes to the engine as null. initialize is static and is called without a receiver.
const Row kRenderStateRows[] = {
    method<RS, Member<&RS::bind, NeedObj<Pass>>>("bind"),
    method<RS, Member<&RS::getName>>("getName"),
    method<RS, Member<&RS::getStateBlock>>("getStateBlock"),
    method<RS, Member<&RS::getTexture>>("getTexture"),
    method<RS, Member<&RS::getTopmost, Obj<RenderState>>>("getTopmost"),
    function<RS, Static<&RS::initialize>>("initialize"),
    method<RS, Member<&RS::setParent, Obj<RenderState>>>("setParent"),
    method<RS, Member<&RS::setTexture, Obj<Texture2D>>>("setTexture"),
};

} // namespace luacc_renderstate

// Material, Pass and Technique give cc.RenderState as their parent string, so renaming this class
// means changing those three tables too.
const binder::ClassTable kCc_RenderState = binder::classTable<RenderState>("cc.Ref", luacc_renderstate::kRenderStateRows);

} // namespace veved2d

// cc.RenderState, cc.Pass and cc.Technique.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Pass.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Technique.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/VertexAttribBinding.h"

// Declared by no registrar: results push nil.
VEVED_LUA_CLASS(veved2d::RenderState::StateBlock, "cc.RenderState::StateBlock")

namespace veved2d {

namespace luacc_renderstate {
using namespace binder;

using RS = RenderState;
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

// The receiver comes back, not the engine's boolean.
void bindWithAttributes(Pass* pass, const Mat4& modelView, bool bindAttributes)
{
    pass->bind(modelView, bindAttributes);
}
void bindMatrix(Pass* pass, const Mat4& modelView)
{
    pass->bind(modelView);
}

using P = Pass;
const Row kPassRows[] = {
    method<P, Func<&bindWithAttributes, Mat4T, Bool>, Func<&bindMatrix, Mat4T>>("bind").expecting(1),
    method<P, Member<&P::clone>>("clone"),
    function<P, Static<&P::create, Obj<Technique>>>("create"),
    function<P, Static<&P::createWithGLProgramState, Obj<Technique>, Obj<GLProgramState>>>("createWithGLProgramState"),
    method<P, Member<&P::getGLProgramState>>("getGLProgramState"),
    method<P, Member<&P::getHash>>("getHash"),
    method<P, Member<&P::getVertexAttributeBinding>>("getVertexAttributeBinding"),
    method<P, Member<&P::setVertexAttribBinding, Obj<VertexAttribBinding>>>("setVertexAttribBinding"),
    method<P, Member<&P::unbind>>("unbind"),
};

using T = Technique;
const Row kTechniqueRows[] = {
    method<T, Member<&T::addPass, NeedObj<Pass>>>("addPass"),
    method<T, Member<&T::clone>>("clone"),
    function<T, Static<&T::create, Obj<Material>>>("create"),
    function<T, Static<&T::createWithGLProgramState, Obj<Material>, Obj<GLProgramState>>>("createWithGLProgramState"),
    method<T, Member<&T::getName>>("getName"),
    method<T, Member<&T::getPassByIndex, SSize>>("getPassByIndex"),
    method<T, Member<&T::getPassCount>>("getPassCount"),
    method<T, Member<&T::getPasses>>("getPasses"),
};
} // namespace luacc_renderstate

const binder::ClassTable kCc_RenderState = binder::classTable<RenderState>("cc.Ref", luacc_renderstate::kRenderStateRows);
const binder::ClassTable kCc_Pass = binder::classTable<Pass>("cc.RenderState", luacc_renderstate::kPassRows);
const binder::ClassTable kCc_Technique = binder::classTable<Technique>("cc.RenderState", luacc_renderstate::kTechniqueRows);

} // namespace veved2d

// cc.Pass.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/materials/Material.h"
#include "engine/renderer/materials/Pass.h"
#include "engine/renderer/materials/RenderState.h"
#include "engine/renderer/materials/Technique.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/buffers/VertexAttribBinding.h"

namespace veved2d {

namespace luacc_pass {

using namespace binder;

// The receiver comes back, not the engine's boolean.
void bindWithAttributes(Pass* pass, const Mat4& modelView, bool bindAttributes)
{
    pass->bind(modelView, bindAttributes);
}
// Calls Pass::bind with the matrix alone, so the engine decides about attributes and no default is
// written here. It is void for the same reason as the wrapper above.
void bindMatrix(Pass* pass, const Mat4& modelView)
{
    pass->bind(modelView);
}

using P = Pass;
// bind has two forms told apart by their arguments: a matrix and a boolean go to
// bindWithAttributes, a matrix alone to bindMatrix. The getter is spelled
// getVertexAttributeBinding but the setter setVertexAttribBinding; both strings are what scripts
// call, so making them uniform would break callers.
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

} // namespace luacc_pass

// RenderState also has a bind row, but that one takes a Pass where this class takes a matrix.
const binder::ClassTable kCc_Pass = binder::classTable<Pass>("cc.RenderState", luacc_pass::kPassRows);

} // namespace veved2d

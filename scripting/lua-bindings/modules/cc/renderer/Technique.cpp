// cc.Technique.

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

namespace luacc_technique {

using namespace binder;

using T = Technique;
// addPass takes NeedObj, so it has no wrapper with a null test like the one for Material's
// addTechnique. getPassByIndex hands its signed index to the engine with no range check in this
// table; a script can compare it with getPassCount first. The two create rows are static and take
// the Material as their first argument.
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

} // namespace luacc_technique

// The parent is cc.RenderState, the same as for Material and Pass.
const binder::ClassTable kCc_Technique = binder::classTable<Technique>("cc.RenderState", luacc_technique::kTechniqueRows);

} // namespace veved2d

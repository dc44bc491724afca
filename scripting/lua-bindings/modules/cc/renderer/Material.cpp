// cc.Material.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/base/Log.h"
#include "engine/base/formats/Properties.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/materials/Material.h"
#include "engine/renderer/materials/Technique.h"

namespace veved2d {

namespace luacc_material {

using namespace binder;

using M = Material;

// The material would append and retain a null technique: refused.
void materialAddTechnique(M* material, Technique* technique)
{
    // Obj<Technique> can hand over a null pointer, for example when the script passes nil, so the
    // test has to come before the engine call. A refused call logs and returns, leaving the
    // material's techniques as they were.
    if (!technique) {
        log("Material: addTechnique needs a technique");
        return;
    }
    material->addTechnique(technique);
}

// Each row ties a C++ member, plus the converters for its arguments, to the Lua name in the
// trailing string. addTechnique goes through the wrapper above; binding &M::addTechnique directly
// would skip the null test. The three create rows are static factories, so they take no receiver.
const Row kMaterialRows[] = {
    method<M, Member<&M::clone>>("clone"),
    method<M, Member<&M::getTechniqueCount>>("getTechniqueCount"),
    method<M, Member<&M::setName, Str>>("setName"),
    method<M, Member<&M::getTechniqueByIndex, SSize>>("getTechniqueByIndex"),
    method<M, Member<&M::getName>>("getName"),
    method<M, Member<&M::getTechniques>>("getTechniques"),
    method<M, Member<&M::setTechnique, Str>>("setTechnique"),
    method<M, Member<&M::getTechniqueByName, Str>>("getTechniqueByName"),
    method<M, Func<&materialAddTechnique, Obj<Technique>>>("addTechnique"),
    method<M, Member<&M::getTechnique>>("getTechnique"),
    function<M, Static<&M::createWithFilename, Str>>("createWithFilename"),
    function<M, Static<&M::createWithGLStateProgram, Obj<GLProgramState>>>("createWithGLStateProgram"),
    function<M, Static<&M::createWithProperties, Obj<Properties>>>("createWithProperties"),
};

} // namespace luacc_material

// The string is the parent's Lua name, not this class's own. It must stay equal to the name under
// which RenderState is registered.
const binder::ClassTable kCc_Material = binder::classTable<Material>("cc.RenderState", luacc_material::kMaterialRows);

} // namespace veved2d

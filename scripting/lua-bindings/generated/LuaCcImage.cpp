// cc.Image and cc.Material: decoded images and materials with their
// techniques, in registration order.

#include "scripting/lua-bindings/generated/LuaCcCatalogue.h"
#include "scripting/lua-bindings/generated/LuaCcClasses.h"

#include "engine/base/Log.h"
#include "engine/base/formats/Properties.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Technique.h"

namespace veved2d {

namespace luacc_image {

using namespace binder;
using I = Image;

// The constructor row takes no arguments, so a script creates an empty image and then loads it
// with initWithImageFile. In saveToFile the second argument may be left out and is then true:
// image:saveToFile("a.png") acts as image:saveToFile("a.png", true). The two premultiplied alpha
// setters are static and are called without an image.
const Row kImageRows[] = {
    constructor<I, New<>>(),
    method<I, Member<&I::hasPremultipliedAlpha>>("hasPremultipliedAlpha"),
    method<I, Member<&I::saveToFile, Str, Opt<Bool, true>>>("saveToFile"),
    method<I, Member<&I::hasAlpha>>("hasAlpha"),
    method<I, Member<&I::isCompressed>>("isCompressed"),
    method<I, Member<&I::getHeight>>("getHeight"),
    method<I, Member<&I::initWithImageFile, Str>>("initWithImageFile"),
    method<I, Member<&I::getWidth>>("getWidth"),
    method<I, Member<&I::getBitPerPixel>>("getBitPerPixel"),
    method<I, Member<&I::getFileType>>("getFileType"),
    method<I, Member<&I::getFilePath>>("getFilePath"),
    method<I, Member<&I::getNumberOfMipmaps>>("getNumberOfMipmaps"),
    method<I, Member<&I::getRenderFormat>>("getRenderFormat"),
    function<I, Static<&I::setPVRImagesHavePremultipliedAlpha, Bool>>("setPVRImagesHavePremultipliedAlpha"),
    function<I, Static<&I::setPNGPremultipliedAlphaEnabled, Bool>>("setPNGPremultipliedAlphaEnabled"),
};

using M = Material;

// The material would append and retain a null technique: refused.
void materialAddTechnique(M* material, Technique* technique)
{
    // Logs and returns rather than raising a Lua error, so the script runs on and the material
    // keeps the techniques it had.
    if (!technique) {
        log("Material: addTechnique needs a technique");
        return;
    }
    material->addTechnique(technique);
}

// addTechnique is the one row bound through Func: the free function above receives the material as
// its first parameter. Binding the member directly, as the neighbouring rows do, would bypass the
// null check. The three create functions are static and need no material.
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

} // namespace luacc_image

const binder::ClassTable kCc_Image = binder::classTable<Image>("cc.Ref", luacc_image::kImageRows);
// The base differs from that of cc.Image: a material inherits through cc.RenderState, which must
// be registered for the chain to hold.
const binder::ClassTable kCc_Material = binder::classTable<Material>("cc.RenderState", luacc_image::kMaterialRows);

} // namespace veved2d

/*
 * Binds Sprite3DMaterial to Lua as a child class of cc.Material. There is no constructor row;
 * materials come from the static create functions, and two more static rows release the cached and
 * the built-in ones.
 */
#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DRows.h"

namespace veved2d {

namespace lua3d {

// ---- Sprite3DMaterial ----

using SM = Sprite3DMaterial;
// createBuiltInMaterial is two functions under one name: without arguments it returns nothing,
// with a type and a bool it returns a material. EnumOf reads the type as an int and casts it.
const Row kSprite3DMaterialRows[] = {
    method<SM, Member<&SM::getMaterialType>>("getMaterialType"),
    function<SM, Static<&SM::createWithFilename, Str>>("createWithFilename"),
    function<SM, Static<&SM::releaseCachedMaterial>>("releaseCachedMaterial"),
    function<SM, Static<overload<void()>(&SM::createBuiltInMaterial)>,
             Static<overload<SM*(SM::MaterialType, bool)>(&SM::createBuiltInMaterial), EnumOf<SM::MaterialType>,
                    Bool>>("createBuiltInMaterial")
        .expecting(2),
    function<SM, Static<&SM::createWithGLStateProgram, NeedObj<GLProgramState>>>("createWithGLStateProgram"),
    function<SM, Static<&SM::releaseBuiltInMaterial>>("releaseBuiltInMaterial"),
};

const ClassTable kCc_Sprite3DMaterial = classTable<SM>("cc.Material", kSprite3DMaterialRows);

} // namespace lua3d

} // namespace veved2d

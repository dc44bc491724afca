/*
 * Binds TextureCube to Lua as a child class of cc.Texture2D, made either by its constructor or
 * from six strings.
 */
#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DRows.h"

namespace veved2d {

namespace lua3d {

// ---- TextureCube ----

using TC = TextureCube;
// setTexParameters reads a Lua table into Texture2D::TexParameters through luaconv_to_tex_params.
const Row kTextureCubeRows[] = {
    constructor<TC, New<>>(),
    method<TC, Member<&TC::reloadTexture>>("reloadTexture"),
    method<TC, Member<&TC::setTexParameters, TexParamsT>>("setTexParameters"),
    function<TC, Static<&TC::create, Str, Str, Str, Str, Str, Str>>("create"),
};

const ClassTable kCc_TextureCube = classTable<TC>("cc.Texture2D", kTextureCubeRows);

} // namespace lua3d

} // namespace veved2d

/*
 * Binds Bundle3D to Lua, from createBundle through load and clear to destroyBundle, which takes
 * the bundle as its argument.
 */
#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DRows.h"

namespace veved2d {

namespace lua3d {

// ---- Bundle3D ----

using Bu = Bundle3D;
// Only load and clear lead to members of the bundle; the rows with a VoidPtr lead to the never
// template instead.
const Row kBundle3DRows[] = {
    constructor<Bu, NewPlain<Bu>>(),
    method<Bu, Member<&Bu::load, Str>>("load"),
    method<Bu, Func<&never<Bu, std::string, void*>, Str, VoidPtr>>("loadSkinData"),
    method<Bu, Member<&Bu::clear>>("clear"),
    method<Bu, Func<&never<Bu, void*>, VoidPtr>>("loadMaterials"),
    method<Bu, Func<&never<Bu, void*>, VoidPtr>>("loadNodes"),
    method<Bu, Func<&never<Bu, std::string, void*>, Str, VoidPtr>>("loadAnimationData"),
    function<Bu, Plain<Static<&Bu::createBundle>>>("createBundle"),
    function<Bu, Static<&Bu::destroyBundle, NeedObj<Bu>>>("destroyBundle"),
};

const ClassTable kCc_Bundle3D = classTable<Bu>("", kBundle3DRows);

} // namespace lua3d

} // namespace veved2d

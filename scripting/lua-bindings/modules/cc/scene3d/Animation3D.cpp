/*
 * Binds Animation3D to Lua, with loading and creation from strings.
 */
#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DRows.h"

namespace veved2d {

namespace lua3d {

// Supplies the second string of create when a script leaves it out; a std::string cannot itself be
// a template argument, hence a function.
std::string noName()
{
    return std::string();
}

// ---- Animation3D ----

const Row kAnimation3DRows[] = {
    constructor<An, New<>>(),
    method<An, Member<&An::initWithFile, Str, Str>>("initWithFile"),
    method<An, Func<&never<An, void*>, VoidPtr>>("init"),
    method<An, Member<&An::getDuration>>("getDuration"),
    function<An, Static<&An::create, Str, Opt<Str, &noName>>>("create"),
};

const ClassTable kCc_Animation3D = classTable<An>("cc.Ref", kAnimation3DRows);

} // namespace lua3d

} // namespace veved2d

/*
 * Binds Skybox to Lua as a child class of cc.Node. A script can build a sky box in one call
 * through create, or construct one and then call init with six strings.
 */
#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DRows.h"

namespace veved2d {

namespace lua3d {

// ---- Skybox ----

using Sb = Skybox;
// Gives the create row a function with no overloads whose address can be taken; the call in the
// body picks the Skybox::create that needs no arguments.
Sb* emptySkybox()
{
    return Sb::create();
}
// The two create forms differ by count alone, none or six strings, so a call with any other number
// of strings fits neither.
const Row kSkyboxRows[] = {
    constructor<Sb, New<>>(),
    method<Sb, Member<&Sb::reload>>("reload"),
    method<Sb, Member<overload<bool(const std::string&, const std::string&, const std::string&, const std::string&,
                                    const std::string&, const std::string&)>(&Sb::init),
                      Str, Str, Str, Str, Str, Str>>("init"),
    method<Sb, Member<&Sb::setTexture, NeedObj<TextureCube>>>("setTexture"),
    function<Sb, Static<&emptySkybox>,
                 Static<overload<Sb*(const std::string&, const std::string&, const std::string&,
                                     const std::string&, const std::string&, const std::string&)>(&Sb::create),
                        Str, Str, Str, Str, Str, Str>>("create")
            .expecting(0),
};

const ClassTable kCc_Skybox = classTable<Sb>("cc.Node", kSkyboxRows);

} // namespace lua3d

} // namespace veved2d

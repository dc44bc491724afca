// The camera background brushes.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/base/math/AABB.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Light.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene3d/environment/CameraBackgroundBrush.h"
#include "engine/scene3d/environment/TextureCube.h"
#include "scripting/lua-bindings/binder/BinderLabel.h"
#include "scripting/lua-bindings/modules/cc/scene3d/Classes.h"

namespace veved2d {

namespace luacc_camera {
using namespace binder;

using B = CameraBackgroundBrush;
// These create functions belong to the base class, so a script can ask cc.CameraBackgroundBrush
// for a sky box, color, depth or none brush without naming a subclass. The Float of
// createDepthBrush is optional, and a call with no argument passes 1.
const Row kBrushRows[] = {
    constructor<B, New<>>(),
    method<B, Member<&B::getBrushType>>("getBrushType"),
    method<B, Member<&B::drawBackground, NeedObj<Camera>>>("drawBackground"),
    method<B, Member<&B::init>>("init"),
    method<B, Member<&B::isValid>>("isValid"),
    function<B, Static<&B::createSkyboxBrush, Str, Str, Str, Str, Str, Str>>("createSkyboxBrush"),
    function<B, Static<&B::createColorBrush, Color4FT, Float>>("createColorBrush"),
    function<B, Static<&B::createNoneBrush>>("createNoneBrush"),
    function<B, Static<&B::createDepthBrush, Opt<Float, 1>>>("createDepthBrush"),
};

using CB = CameraBackgroundColorBrush;
// No setDepth row is needed here, since the Lua base of this class is the depth brush, which has
// one.
const Row kColorBrushRows[] = {
    constructor<CB, New<>>(),
    method<CB, Member<&CB::setColor, Color4FT>>("setColor"),
    function<CB, Static<&CB::create, Color4FT, Float>>("create"),
};

using DB = CameraBackgroundDepthBrush;
// Here create has no default for its Float, unlike createDepthBrush of the base, so a script must
// give the value.
const Row kDepthBrushRows[] = {
    constructor<DB, New<>>(),
    method<DB, Member<&DB::setDepth, Float>>("setDepth"),
    function<DB, Static<&DB::create, Float>>("create"),
};

using SB = CameraBackgroundSkyBoxBrush;
// The sky box is created either with no arguments or with all six strings; no entry takes a
// smaller number. Scripts use the spelling setActived and isActived, which follows the engine's
// members, so renaming these rows would break their calls.
const Row kSkyBoxBrushRows[] = {
    constructor<SB, New<>>(),
    method<SB, Member<&SB::setTextureValid, Bool>>("setTextureValid"),
    method<SB, Member<&SB::setTexture, Obj<TextureCube>>>("setTexture"),
    method<SB, Member<&SB::setActived, Bool>>("setActived"),
    method<SB, Member<&SB::isActived>>("isActived"),
    function<SB, Static<overload<SB*()>(&SB::create)>,
             Static<overload<SB*(const std::string&, const std::string&, const std::string&, const std::string&,
                                 const std::string&, const std::string&)>(&SB::create),
                    Str, Str, Str, Str, Str, Str>>("create"),
};

} // namespace luacc_camera

// Root of the brush classes: the three tables below lead back to this one by their base names, and
// it leads to cc.Ref.
const binder::ClassTable kCc_CameraBackgroundBrush =
    binder::classTable<CameraBackgroundBrush>("cc.Ref", luacc_camera::kBrushRows);
const binder::ClassTable kCc_CameraBackgroundDepthBrush =
    binder::classTable<CameraBackgroundDepthBrush>("cc.CameraBackgroundBrush", luacc_camera::kDepthBrushRows);
// The base is the depth brush and not the plain brush, giving the chain color, depth, brush,
// cc.Ref. The name must match the Lua name of the depth brush exactly, as the compiler does not
// check a string.
const binder::ClassTable kCc_CameraBackgroundColorBrush =
    binder::classTable<CameraBackgroundColorBrush>("cc.CameraBackgroundDepthBrush", luacc_camera::kColorBrushRows);
// The sky box brush sits directly under the plain brush, so setDepth is not among its inherited
// names.
const binder::ClassTable kCc_CameraBackgroundSkyBoxBrush =
    binder::classTable<CameraBackgroundSkyBoxBrush>("cc.CameraBackgroundBrush", luacc_camera::kSkyBoxBrushRows);

} // namespace veved2d

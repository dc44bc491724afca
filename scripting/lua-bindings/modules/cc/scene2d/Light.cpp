// cc.BaseLight and the ambient, direction, point and spot lights.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/scene2d/nodes/Light.h"
#include "engine/base/math/AABB.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene3d/environment/CameraBackgroundBrush.h"
#include "engine/scene3d/environment/TextureCube.h"
#include "scripting/lua-bindings/binder/BinderLabel.h"
#include "scripting/lua-bindings/modules/cc/scene3d/Classes.h"

namespace veved2d {

namespace luacc_lights {
using namespace binder;
using PL = PointLight;
using SL = SpotLight;

// Each row pairs a Lua name with a C++ member, and the types after the member pointer tell how the
// Lua arguments are read. They must match the C++ parameters in number and order, so create takes
// a vector, a colour and a float. The array has no end marker, so a row can be added anywhere in
// it.
const Row kPointLightRows[] = {
    constructor<PL, New<>>(),
    function<PL, Static<&PL::create, Vec3T, Color3BT, Float>>("create"),
    method<PL, Member<&PL::getRange>>("getRange"),
    method<PL, Member<&PL::setRange, Float>>("setRange"),
};

// The two leading vectors of create share a type, and so do its three trailing floats, so swapped
// arguments convert just as well and raise no type error. The cosines and the world direction have
// getters only; a script changes them through the angle and direction setters.
const Row kSpotLightRows[] = {
    constructor<SL, New<>>(),
    function<SL, Static<&SL::create, Vec3T, Vec3T, Color3BT, Float, Float, Float>>("create"),
    method<SL, Member<&SL::getCosInnerAngle>>("getCosInnerAngle"),
    method<SL, Member<&SL::getCosOuterAngle>>("getCosOuterAngle"),
    method<SL, Member<&SL::getDirection>>("getDirection"),
    method<SL, Member<&SL::getDirectionInWorld>>("getDirectionInWorld"),
    method<SL, Member<&SL::getInnerAngle>>("getInnerAngle"),
    method<SL, Member<&SL::getOuterAngle>>("getOuterAngle"),
    method<SL, Member<&SL::getRange>>("getRange"),
    method<SL, Member<&SL::setDirection, Vec3T>>("setDirection"),
    method<SL, Member<&SL::setInnerAngle, Float>>("setInnerAngle"),
    method<SL, Member<&SL::setOuterAngle, Float>>("setOuterAngle"),
    method<SL, Member<&SL::setRange, Float>>("setRange"),
};
} // namespace luacc_lights

// The string names the Lua parent class, so these rows hold just what a point light adds to the
// shared light functions.
const binder::ClassTable kCc_PointLight =
    binder::classTable<PointLight>("cc.BaseLight", luacc_lights::kPointLightRows);
const binder::ClassTable kCc_SpotLight = binder::classTable<SpotLight>("cc.BaseLight", luacc_lights::kSpotLightRows);

namespace luacc_camera {
using namespace binder;

using BL = BaseLight;
// There is no constructor row, so a script gets a light through one of the concrete classes. The
// light type likewise has a getter and no setter.
const Row kBaseLightRows[] = {
    method<BL, Member<&BL::setEnabled, Bool>>("setEnabled"),
    method<BL, Member<&BL::getIntensity>>("getIntensity"),
    method<BL, Member<&BL::isEnabled>>("isEnabled"),
    method<BL, Member<&BL::getLightType>>("getLightType"),
    method<BL, Member<&BL::setLightFlag, UInt>>("setLightFlag"),
    method<BL, Member<&BL::setIntensity, Float>>("setIntensity"),
    method<BL, Member<&BL::getLightFlag>>("getLightFlag"),
};

using AL = AmbientLight;
const Row kAmbientLightRows[] = {
    constructor<AL, New<>>(),
    function<AL, Static<&AL::create, Color3BT>>("create"),
};

using DL = DirectionLight;
// setDirection takes one vector, not three numbers.
const Row kDirectionLightRows[] = {
    constructor<DL, New<>>(),
    method<DL, Member<&DL::getDirection>>("getDirection"),
    method<DL, Member<&DL::getDirectionInWorld>>("getDirectionInWorld"),
    method<DL, Member<&DL::setDirection, Vec3T>>("setDirection"),
    function<DL, Static<&DL::create, Vec3T, Color3BT>>("create"),
};

} // namespace luacc_camera

// The lights name this class as their parent, and its own parent is cc.Node, so a light is also a
// scene node to scripts.
const binder::ClassTable kCc_BaseLight = binder::classTable<BaseLight>("cc.Node", luacc_camera::kBaseLightRows);
const binder::ClassTable kCc_AmbientLight = binder::classTable<AmbientLight>("cc.BaseLight", luacc_camera::kAmbientLightRows);
const binder::ClassTable kCc_DirectionLight =
    binder::classTable<DirectionLight>("cc.BaseLight", luacc_camera::kDirectionLightRows);

} // namespace veved2d

// cc.PointLight and cc.SpotLight.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/scene2d/nodes/Light.h"

namespace veved2d {

namespace luacc_lights {
using namespace binder;
using PL = PointLight;
using SL = SpotLight;

const Row kPointLightRows[] = {
    constructor<PL, New<>>(),
    function<PL, Static<&PL::create, Vec3T, Color3BT, Float>>("create"),
    method<PL, Member<&PL::getRange>>("getRange"),
    method<PL, Member<&PL::setRange, Float>>("setRange"),
};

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

const binder::ClassTable kCc_PointLight =
    binder::classTable<PointLight>("cc.BaseLight", luacc_lights::kPointLightRows);
const binder::ClassTable kCc_SpotLight = binder::classTable<SpotLight>("cc.BaseLight", luacc_lights::kSpotLightRows);

} // namespace veved2d

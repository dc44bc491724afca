/*
 * Describes the layer classes to the Lua binder as constant tables. Each row joins a Lua method
 * name to one or more C++ functions, with marker types for the arguments expected from the script.
 * The class tables at the end tie each row array to its C++ class and to the name of its Lua
 * parent, so a derived class lists its own rows and leaves shared ones to the parent.
 */
#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/scene2d/nodes/Layer.h"

namespace veved2d {

namespace lua_cc_layer {

using namespace binder;
using LY = Layer;

// Naming &LY::create without a cast compiles only while create has a single overload; a second one
// would need overload<...> to pick the signature, as in the LayerColor rows.
const Row kLayerRows[] = {
    constructor<LY, New<>>(),
    function<LY, Static<&LY::create>>("create"),
};

using LC = LayerColor;

// The overload<...> casts choose among functions of the same name, and the markers after each must
// match its parameters in number and order. The create forms take three, no and one argument, so
// their counts differ.
const Row kLayerColorRows[] = {
    constructor<LC, New<>>(),
    method<LC, Member<&LC::changeWidthAndHeight, Float, Float>>("changeWidthAndHeight"),
    method<LC, Member<&LC::getBlendFunc>>("getBlendFunc"),
    method<LC, Member<&LC::setBlendFunc, BlendFuncT>>("setBlendFunc"),
    method<LC, Member<&LC::changeWidth, Float>>("changeWidth"),
    method<LC, Member<overload<bool(const Color4B&)>(&LC::initWithColor), Color4BT>,
           Member<overload<bool(const Color4B&, float, float)>(&LC::initWithColor), Color4BT, Float, Float>>(
        "initWithColor"),
    method<LC, Member<&LC::changeHeight, Float>>("changeHeight"),
    function<LC, Static<overload<LC*(const Color4B&, float, float)>(&LC::create), Color4BT, Float, Float>,
             Static<overload<LC*()>(&LC::create)>, Static<overload<LC*(const Color4B&)>(&LC::create), Color4BT>>(
        "create"),
};

using LG = LayerGradient;

// The colour setters take a three-component colour and opacity has setters of its own, while
// create and initWithColor take four-component colours. The blend rows are not repeated, since the
// parent is cc.LayerColor.
const Row kLayerGradientRows[] = {
    constructor<LG, New<>>(),
    method<LG, Member<&LG::getStartColor>>("getStartColor"),
    method<LG, Member<&LG::isCompressedInterpolation>>("isCompressedInterpolation"),
    method<LG, Member<&LG::getStartOpacity>>("getStartOpacity"),
    method<LG, Member<&LG::setVector, Vec2T>>("setVector"),
    method<LG, Member<&LG::setStartOpacity, UByte>>("setStartOpacity"),
    method<LG, Member<&LG::setCompressedInterpolation, Bool>>("setCompressedInterpolation"),
    method<LG, Member<&LG::setEndOpacity, UByte>>("setEndOpacity"),
    method<LG, Member<&LG::getVector>>("getVector"),
    method<LG, Member<&LG::setEndColor, Color3BT>>("setEndColor"),
    method<LG, Member<overload<bool(const Color4B&, const Color4B&, const Vec2&)>(&LG::initWithColor), Color4BT,
                      Color4BT, Vec2T>,
           Member<overload<bool(const Color4B&, const Color4B&)>(&LG::initWithColor), Color4BT, Color4BT>>(
        "initWithColor"),
    method<LG, Member<&LG::getEndColor>>("getEndColor"),
    method<LG, Member<&LG::getEndOpacity>>("getEndOpacity"),
    method<LG, Member<&LG::setStartColor, Color3BT>>("setStartColor"),
    function<LG, Static<overload<LG*(const Color4B&, const Color4B&)>(&LG::create), Color4BT, Color4BT>,
             Static<overload<LG*()>(&LG::create)>,
             Static<overload<LG*(const Color4B&, const Color4B&, const Vec2&)>(&LG::create), Color4BT, Color4BT,
                    Vec2T>>("create"),
};

using LM = LayerMultiplex;

// Obj<LY> and Objs<LY> name the Layer alias from the top of the namespace, so the arguments are
// layers and not multiplex layers. There is no create row; a script constructs the object and
// fills it with initWithArray or addLayer.
const Row kLayerMultiplexRows[] = {
    constructor<LM, New<>>(),
    method<LM, Member<&LM::initWithArray, Objs<LY>>>("initWithArray"),
    method<LM, Member<&LM::switchToAndReleaseMe, Int>>("switchToAndReleaseMe"),
    method<LM, Member<&LM::addLayer, Obj<LY>>>("addLayer"),
    method<LM, Member<overload<void(int, bool)>(&LM::switchTo), Int, Bool>,
           Member<overload<void(int)>(&LM::switchTo), Int>>("switchTo"),
};

using LR = LayerRadialGradient;

// The parent is cc.Layer rather than cc.LayerColor, so the blend rows have to be listed here.
// setStartColor and setEndColor each have two forms with one argument, so the argument count
// cannot tell them apart.
const Row kLayerRadialGradientRows[] = {
    constructor<LR, New<>>(),
    method<LR, Member<&LR::getStartColor>>("getStartColor"),
    method<LR, Member<&LR::getBlendFunc>>("getBlendFunc"),
    method<LR, Member<&LR::getStartColor3B>>("getStartColor3B"),
    method<LR, Member<&LR::getStartOpacity>>("getStartOpacity"),
    method<LR, Member<&LR::setCenter, Vec2T>>("setCenter"),
    method<LR, Member<&LR::getEndColor>>("getEndColor"),
    method<LR, Member<&LR::setStartOpacity, UByte>>("setStartOpacity"),
    method<LR, Member<&LR::getCenter>>("getCenter"),
    method<LR, Member<&LR::setEndOpacity, UByte>>("setEndOpacity"),
    method<LR, Member<&LR::setExpand, Float>>("setExpand"),
    method<LR, Member<&LR::getEndOpacity>>("getEndOpacity"),
    method<LR, Member<&LR::initWithColor, Color4BT, Color4BT, Float, Vec2T, Float>>("initWithColor"),
    method<LR, Member<overload<void(const Color4B&)>(&LR::setEndColor), Color4BT>,
           Member<overload<void(const Color3B&)>(&LR::setEndColor), Color3BT>>("setEndColor"),
    method<LR, Member<&LR::getEndColor3B>>("getEndColor3B"),
    method<LR, Member<&LR::setRadius, Float>>("setRadius"),
    method<LR, Member<overload<void(const Color4B&)>(&LR::setStartColor), Color4BT>,
           Member<overload<void(const Color3B&)>(&LR::setStartColor), Color3BT>>("setStartColor"),
    method<LR, Member<&LR::getExpand>>("getExpand"),
    method<LR, Member<&LR::setBlendFunc, BlendFuncT>>("setBlendFunc"),
    method<LR, Member<&LR::getRadius>>("getRadius"),
    function<LR, Static<overload<LR*()>(&LR::create)>,
             Static<overload<LR*(const Color4B&, const Color4B&, float, const Vec2&, float)>(&LR::create), Color4BT,
                    Color4BT, Float, Vec2T, Float>>("create"),
};

} // namespace lua_cc_layer

// The string names the Lua parent, not the class itself, which comes from the template argument.
// Keep these tables below the row arrays: objects in one source file that need run-time
// initialisation are set up in the order of their definition.
const binder::ClassTable kCc_Layer = binder::classTable<Layer>("cc.Node", lua_cc_layer::kLayerRows);
const binder::ClassTable kCc_LayerColor = binder::classTable<LayerColor>("cc.Layer", lua_cc_layer::kLayerColorRows);
const binder::ClassTable kCc_LayerGradient =
    binder::classTable<LayerGradient>("cc.LayerColor", lua_cc_layer::kLayerGradientRows);
const binder::ClassTable kCc_LayerMultiplex =
    binder::classTable<LayerMultiplex>("cc.Layer", lua_cc_layer::kLayerMultiplexRows);
const binder::ClassTable kCc_LayerRadialGradient =
    binder::classTable<LayerRadialGradient>("cc.Layer", lua_cc_layer::kLayerRadialGradientRows);

} // namespace veved2d

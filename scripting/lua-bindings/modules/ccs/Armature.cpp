// The armature node of the armature runtime.

#include "scripting/lua-bindings/modules/ccs/ArmatureClasses.h"
#include "scripting/lua-bindings/modules/ccs/Catalogue.h"

#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/ArmatureAnimation.h"
#include "engine/editor-support/studio/armature/BatchNode.h"
#include "engine/editor-support/studio/armature/ColliderDetector.h"
#include "engine/editor-support/studio/armature/Bone.h"
#include "engine/editor-support/studio/armature/DisplayManager.h"
#include "engine/editor-support/studio/armature/Skin.h"
#include "engine/editor-support/studio/armature/Tween.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

namespace veved2d {

namespace {

using namespace binder;
using namespace vevedstudio;
using A = Armature;

// Member pointers do not carry C++ default arguments, so a parameter without Opt has to be given
// by the script; removeBone, for one, needs its Bool. Arguments read with NeedObj (the bones of
// addBone, changeBoneParent and removeBone, and the animation) are kept apart from those read with
// Obj, so take care not to swap the two when editing a row. init has a one- and a two-argument
// form. create has three, with no argument, a name, or a name and a parent bone; their counts of
// 0, 1 and 2 keep them distinct whatever their order in the row.
constexpr Row kArmatureRows[] = {
    constructor<A, New<>>(),
    method<A, Member<&A::getBone, Str>>("getBone"),
    method<A, Member<&A::changeBoneParent, NeedObj<Bone>, Str>>("changeBoneParent"),
    method<A, Member<&A::setAnimation, NeedObj<ArmatureAnimation>>>("setAnimation"),
    method<A, Member<&A::getBoneAtPoint, Float, Float>>("getBoneAtPoint"),
    method<A, Member<&A::getArmatureTransformDirty>>("getArmatureTransformDirty"),
    method<A, Member<&A::setVersion, Float>>("setVersion"),
    method<A, Member<&A::updateOffsetPoint>>("updateOffsetPoint"),
    method<A, Member<&A::getParentBone>>("getParentBone"),
    method<A, Member<&A::removeBone, NeedObj<Bone>, Bool>>("removeBone"),
    method<A, Member<&A::getBatchNode>>("getBatchNode"),
    method<A, Member<overload<bool(const std::string&, Bone*)>(&A::init), Str, Obj<Bone>>,
           Member<overload<bool(const std::string&)>(&A::init), Str>>("init"),
    method<A, Member<&A::setParentBone, Obj<Bone>>>("setParentBone"),
    method<A, Member<&A::setBatchNode, Obj<BatchNode>>>("setBatchNode"),
    method<A, Member<&A::getBlendFunc>>("getBlendFunc"),
    method<A, Member<&A::setArmatureData, Obj<ArmatureData>>>("setArmatureData"),
    method<A, Member<&A::addBone, NeedObj<Bone>, Str>>("addBone"),
    method<A, Member<&A::getArmatureData>>("getArmatureData"),
    method<A, Member<&A::getVersion>>("getVersion"),
    method<A, Member<&A::getAnimation>>("getAnimation"),
    method<A, Member<&A::getOffsetPoints>>("getOffsetPoints"),
    method<A, Member<&A::setBlendFunc, BlendFuncT>>("setBlendFunc"),
    method<A, Member<&A::getBoneDic>>("getBoneDic"),
    function<A, Static<overload<A*(const std::string&)>(&A::create), Str>, Static<overload<A*()>(&A::create)>,
             Static<overload<A*(const std::string&, Bone*)>(&A::create), Str, Obj<Bone>>>("create"),
};

} // namespace

// The text "cc.Node" supplies the node functions, so a row is needed above only for what the
// armature adds.
const ClassTable kStudio_Armature = classTable<A>("cc.Node", kArmatureRows);

} // namespace veved2d

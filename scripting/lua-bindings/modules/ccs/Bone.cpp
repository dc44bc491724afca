// The bones of the armature runtime.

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
using B = Bone;

// The markers after a member pointer list the Lua arguments in C++ order, so a getter has none.
// Where C++ overloads a name, overload<...> picks one signature, and a row may hold several
// candidates. Both addDisplay candidates take two arguments, so the first one's type must tell
// them apart: a node with 0 reaches addDisplay(Node*, int), display data with 0 the DisplayData
// form. For init and removeFromParent just one signature is exposed, taking a string and a bool.
// Likewise create("arm") reaches the string form and create() the empty one.
constexpr Row kBoneRows[] = {
    constructor<B, New<>>(),
    method<B, Member<&B::isTransformDirty>>("isTransformDirty"),
    method<B, Member<&B::setBlendFunc, BlendFuncT>>("setBlendFunc"),
    method<B, Member<&B::isIgnoreMovementBoneData>>("isIgnoreMovementBoneData"),
    method<B, Member<&B::updateZOrder>>("updateZOrder"),
    method<B, Member<&B::getDisplayRenderNode>>("getDisplayRenderNode"),
    method<B, Member<&B::isBlendDirty>>("isBlendDirty"),
    method<B, Member<&B::addChildBone, NeedObj<Bone>>>("addChildBone"),
    method<B, Member<&B::getWorldInfo>>("getWorldInfo"),
    method<B, Member<&B::getTween>>("getTween"),
    method<B, Member<&B::getParentBone>>("getParentBone"),
    method<B, Member<&B::updateColor>>("updateColor"),
    method<B, Member<&B::setTransformDirty, Bool>>("setTransformDirty"),
    method<B, Member<&B::getDisplayRenderNodeType>>("getDisplayRenderNodeType"),
    method<B, Member<&B::removeDisplay, Int>>("removeDisplay"),
    method<B, Member<&B::setBoneData, Obj<BoneData>>>("setBoneData"),
    method<B, Member<overload<bool(const std::string&)>(&B::init), Str>>("init"),
    method<B, Member<&B::setParentBone, Obj<Bone>>>("setParentBone"),
    method<B, Member<overload<void(Node*, int)>(&B::addDisplay), Obj<Node>, Int>,
           Member<overload<void(DisplayData*, int)>(&B::addDisplay), Obj<DisplayData>, Int>>("addDisplay"),
    method<B, Member<&B::getBlendFunc>>("getBlendFunc"),
    method<B, Member<overload<void(bool)>(&B::removeFromParent), Bool>>("removeFromParent"),
    method<B, Member<&B::getColliderDetector>>("getColliderDetector"),
    method<B, Member<&B::getChildArmature>>("getChildArmature"),
    method<B, Member<&B::getTweenData>>("getTweenData"),
    method<B, Member<&B::changeDisplayWithIndex, Int, Bool>>("changeDisplayWithIndex"),
    method<B, Member<&B::changeDisplayWithName, Str, Bool>>("changeDisplayWithName"),
    method<B, Member<&B::setArmature, Obj<Armature>>>("setArmature"),
    method<B, Member<&B::setBlendDirty, Bool>>("setBlendDirty"),
    method<B, Member<&B::removeChildBone, NeedObj<Bone>, Bool>>("removeChildBone"),
    method<B, Member<&B::setChildArmature, Obj<Armature>>>("setChildArmature"),
    method<B, Member<&B::getNodeToArmatureTransform>>("getNodeToArmatureTransform"),
    method<B, Member<&B::getDisplayManager>>("getDisplayManager"),
    method<B, Member<&B::getArmature>>("getArmature"),
    method<B, Member<&B::getBoneData>>("getBoneData"),
    function<B, Static<overload<B*(const std::string&)>(&B::create), Str>, Static<overload<B*()>(&B::create)>>(
        "create"),
};

} // namespace

// The alias B and the binder names are declared inside the unnamed namespace, yet they resolve
// here because an unnamed namespace is implicitly opened to the one around it. Naming cc.Node as
// the Lua base leaves ordinary node methods out of the rows; that class has to be registered
// before this one, which is the order Catalogue.h keeps.
const ClassTable kStudio_Bone = classTable<B>("cc.Node", kBoneRows);

} // namespace veved2d

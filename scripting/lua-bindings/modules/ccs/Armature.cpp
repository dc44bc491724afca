// The armature runtime: the armature node, its animation, bones, skins,
// tweens, display managers and the batch node. The animation and the tween
// name "ccs.ProcessBase" as their base, which nothing registers, so they
// inherit no Lua functions.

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
using AA = ArmatureAnimation;
using B = Bone;
using DM = DisplayManager;


using OptDuration = Opt<Int, -1>;
using OptLoop = Opt<Int, -1>;
using OptLoopFlag = Opt<Bool, true>;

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

constexpr Row kArmatureAnimationRows[] = {
    constructor<AA, New<>>(),
    method<AA, Member<&AA::getSpeedScale>>("getSpeedScale"),
    method<AA, Member<overload<void(const std::string&, int, int)>(&AA::play), Str, OptDuration, OptLoop>>("play"),
    method<AA, Member<&AA::gotoAndPause, Int>>("gotoAndPause"),
    method<AA, Member<&AA::playWithIndexes, IntsT, OptDuration, OptLoopFlag>>("playWithIndexes"),
    method<AA, Member<&AA::setAnimationData, Obj<AnimationData>>>("setAnimationData"),
    method<AA, Member<&AA::setSpeedScale, Float>>("setSpeedScale"),
    method<AA, Member<&AA::getAnimationData>>("getAnimationData"),
    method<AA, Member<&AA::gotoAndPlay, Int>>("gotoAndPlay"),
    method<AA, Member<&AA::init, NeedObj<Armature>>>("init"),
    method<AA, Member<&AA::playWithNames, StringsT, OptDuration, OptLoopFlag>>("playWithNames"),
    method<AA, Member<&AA::getMovementCount>>("getMovementCount"),
    method<AA, Member<&AA::playWithIndex, Int, OptDuration, OptLoop>>("playWithIndex"),
    method<AA, Member<&AA::getCurrentMovementID>>("getCurrentMovementID"),
    function<AA, Static<&AA::create, NeedObj<Armature>>>("create"),
};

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

constexpr Row kBatchNodeRows[] = {
    function<BatchNode, Static<&BatchNode::create>>("create"),
};

constexpr Row kSkinRows[] = {
    constructor<Skin, New<>>(),
    method<Skin, Member<&Skin::getBone>>("getBone"),
    method<Skin, Member<&Skin::getNodeToWorldTransformAR>>("getNodeToWorldTransformAR"),
    method<Skin, Member<&Skin::getDisplayName>>("getDisplayName"),
    method<Skin, Member<&Skin::updateArmatureTransform>>("updateArmatureTransform"),
    method<Skin, Member<&Skin::setBone, Obj<Bone>>>("setBone"),
    function<Skin, Static<overload<Skin*(const std::string&)>(&Skin::create), Str>,
             Static<overload<Skin*()>(&Skin::create)>>("create"),
    function<Skin, Static<&Skin::createWithSpriteFrameName, Str>>("createWithSpriteFrameName"),
};

constexpr Row kTweenRows[] = {
    constructor<Tween, New<>>(),
    method<Tween, Member<&Tween::getAnimation>>("getAnimation"),
    method<Tween, Member<&Tween::gotoAndPause, Int>>("gotoAndPause"),
    method<Tween, Member<overload<void(MovementBoneData*, int, int, int, int)>(&Tween::play),
                         NeedObj<MovementBoneData>, Int, Int, Int, Int>>("play"),
    method<Tween, Member<&Tween::gotoAndPlay, Int>>("gotoAndPlay"),
    method<Tween, Member<&Tween::init, NeedObj<Bone>>>("init"),
    method<Tween, Member<&Tween::setAnimation, Obj<ArmatureAnimation>>>("setAnimation"),
    function<Tween, Static<&Tween::create, NeedObj<Bone>>>("create"),
};

constexpr Row kDisplayManagerRows[] = {
    constructor<DM, New<>>(),
    method<DM, Member<&DM::getDisplayRenderNode>>("getDisplayRenderNode"),
    method<DM, Member<&DM::getAnchorPointInPoints>>("getAnchorPointInPoints"),
    method<DM, Member<&DM::getDisplayRenderNodeType>>("getDisplayRenderNodeType"),
    method<DM, Member<&DM::removeDisplay, Int>>("removeDisplay"),
    method<DM, Member<&DM::setForceChangeDisplay, Bool>>("setForceChangeDisplay"),
    method<DM, Member<&DM::init, NeedObj<Bone>>>("init"),
    method<DM, Member<&DM::getContentSize>>("getContentSize"),
    method<DM, Member<&DM::getBoundingBox>>("getBoundingBox"),
    method<DM, Member<overload<void(Node*, int)>(&DM::addDisplay), Obj<Node>, Int>,
           Member<overload<void(DisplayData*, int)>(&DM::addDisplay), Obj<DisplayData>, Int>>("addDisplay"),
    method<DM, Member<overload<bool(float, float)>(&DM::containPoint), Float, Float>,
           Member<overload<bool(const Vec2&)>(&DM::containPoint), Vec2T>>("containPoint"),
    method<DM, Member<&DM::changeDisplayWithIndex, Int, Bool>>("changeDisplayWithIndex"),
    method<DM, Member<&DM::changeDisplayWithName, Str, Bool>>("changeDisplayWithName"),
    method<DM, Member<&DM::isForceChangeDisplay>>("isForceChangeDisplay"),
    method<DM, Member<&DM::getCurrentDisplayIndex>>("getCurrentDisplayIndex"),
    method<DM, Member<&DM::getAnchorPoint>>("getAnchorPoint"),
    method<DM, Member<&DM::getDecorativeDisplayList>>("getDecorativeDisplayList"),
    method<DM, Member<&DM::isVisible>>("isVisible"),
    method<DM, Member<&DM::setVisible, Bool>>("setVisible"),
    function<DM, Static<&DM::create, NeedObj<Bone>>>("create"),
};

} // namespace

const ClassTable kStudio_Armature = classTable<A>("cc.Node", kArmatureRows);
const ClassTable kStudio_ArmatureAnimation = classTable<AA>("ccs.ProcessBase", kArmatureAnimationRows);
const ClassTable kStudio_Bone = classTable<B>("cc.Node", kBoneRows);
const ClassTable kStudio_BatchNode = classTable<BatchNode>("cc.Node", kBatchNodeRows);
const ClassTable kStudio_Skin = classTable<Skin>("cc.Sprite", kSkinRows);
const ClassTable kStudio_Tween = classTable<Tween>("ccs.ProcessBase", kTweenRows);
const ClassTable kStudio_DisplayManager = classTable<DM>("cc.Ref", kDisplayManagerRows);

} // namespace veved2d

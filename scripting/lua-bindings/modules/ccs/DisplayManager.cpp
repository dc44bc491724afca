// The bones' display managers.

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
using DM = DisplayManager;

// A manager belongs to a bone, and there are two routes to that: create takes the bone directly,
// while the constructor takes nothing and leaves init to supply it. containPoint(10, 20) reaches
// the two-float form and a single point value the Vec2 form. addDisplay's candidates have equal
// argument counts, so the type of the first argument separates them. The display rows shared with
// Bone.cpp, such as addDisplay and changeDisplayWithName, use the same markers there; keep both in
// step if a signature changes.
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

// The Lua base is cc.Ref, not cc.Node: a display manager is no node itself, so node methods such
// as adding children are not available on it.
const ClassTable kStudio_DisplayManager = classTable<DM>("cc.Ref", kDisplayManagerRows);

} // namespace veved2d

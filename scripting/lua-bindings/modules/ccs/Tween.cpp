// The bones' tweens. They name "ccs.ProcessBase" as their base, which
// nothing registers, so they inherit no Lua functions.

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

// play is overloaded, so the cast picks the form that takes movement data and four integers;
// without it the member's address would be ambiguous. The movement data and the bones of init and
// create are marked NeedObj, while setAnimation takes Obj, the converter that lets nil through as
// null.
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

} // namespace

// Stands outside the unnamed namespace so that other sources can refer to it. With no base
// functions to fall back on, whatever a script is to call on a tween needs a row of its own above.
const ClassTable kStudio_Tween = classTable<Tween>("ccs.ProcessBase", kTweenRows);

} // namespace veved2d

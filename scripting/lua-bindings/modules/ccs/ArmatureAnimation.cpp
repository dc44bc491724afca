// The armature's animation. It names "ccs.ProcessBase" as its base, which
// nothing registers, so it inherits no Lua functions.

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
using AA = ArmatureAnimation;

using OptDuration = Opt<Int, -1>;
using OptLoop = Opt<Int, -1>;
using OptLoopFlag = Opt<Bool, true>;

// Taking a member pointer loses C++ default arguments, so the Opt types restate them: play("walk")
// becomes play("walk", -1, -1), and playWithNames with just a list passes -1 and true. Note that
// the last argument differs in type: play and playWithIndex read a number for the loop,
// playWithNames and playWithIndexes a boolean. If the defaults in the C++ class change, the Opt
// values must be changed by hand.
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

} // namespace

// As the named base gives no functions, anything scripts need from the C++ base has to have its
// own row above, as gotoAndPlay and gotoAndPause do.
const ClassTable kStudio_ArmatureAnimation = classTable<AA>("ccs.ProcessBase", kArmatureAnimationRows);

} // namespace veved2d

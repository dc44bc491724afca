// The skins of the armature runtime.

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

// Binds the armature skin to Lua, with rows for its bone, display name and transforms and for the
// statics that make skins. create has two alternatives under one name: one string argument selects
// the overload that takes a string, no argument the empty one. The casts are needed because the
// address of an overloaded function is ambiguous on its own.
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

} // namespace

// cc.Sprite is the base, so sprite methods need no rows of their own here.
const ClassTable kStudio_Skin = classTable<Skin>("cc.Sprite", kSkinRows);

} // namespace veved2d

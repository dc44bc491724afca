// cc.AnimationCache.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/actions/Animation.h"
#include "engine/scene2d/actions/AnimationCache.h"

namespace veved2d {

namespace luacc_animation {
using namespace binder;

using AC = AnimationCache;
// getInstance and destroyInstance are called on the class, the other named rows on an object. The
// row for addAnimationsWithFile is given two names, with addAnimations first, so the script name
// differs from the C++ one. The alias AC is also used for ActionCamera in CameraActions.cpp; the
// two do not clash because their namespaces differ, which matters as the folder builds as one
// source.
const Row kAnimationCacheRows[] = {
    constructor<AC, New<>>(),
    method<AC, Member<&AC::getAnimation, Str>>("getAnimation"),
    method<AC, Member<&AC::addAnimation, Obj<Animation>, Str>>("addAnimation"),
    method<AC, Member<&AC::init>>("init"),
    method<AC, Member<&AC::addAnimationsWithDictionary, ValueMapT, Str>>("addAnimationsWithDictionary"),
    method<AC, Member<&AC::removeAnimation, Str>>("removeAnimation"),
    method<AC, Member<&AC::addAnimationsWithFile, Str>>("addAnimations", "addAnimationsWithFile"),
    function<AC, Static<&AC::destroyInstance>>("destroyInstance"),
    function<AC, Static<&AC::getInstance>>("getInstance"),
};

} // namespace luacc_animation

// The namespace is the one Animation.cpp uses, so a new alias or row array here must not repeat a
// name from that file.
const binder::ClassTable kCc_AnimationCache =
    binder::classTable<AnimationCache>("cc.Ref", luacc_animation::kAnimationCacheRows);

} // namespace veved2d

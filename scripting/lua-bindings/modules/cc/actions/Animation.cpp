// cc.Animation and cc.AnimationFrame.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/actions/Animation.h"
#include "engine/scene2d/actions/AnimationCache.h"

namespace veved2d {

namespace luacc_animation {
using namespace binder;

using A = Animation;
using AF = AnimationFrame;
using Frames = Objs<AnimationFrame>;
using SpriteFrames = Objs<SpriteFrame>;

// The two-argument create: one loop.
Animation* createLoopingOnce(const Vector<AnimationFrame*>& frames, float delayPerUnit)
{
    // Default arguments are not part of a function pointer's type, so the binder cannot use them
    // through &Animation::create. This helper supplies the loop count itself: (frames, 0.5)
    // becomes (frames, 0.5, 1).
    return Animation::create(frames, delayPerUnit, 1);
}

// The three forms of create differ in argument count: two go to createLoopingOnce, three to the
// full engine form, none to the empty one. The sprite frame forms state their defaults with Opt
// instead, so a list alone means delay 0 and one loop. initWithAnimationFrames has no Opt and
// wants all three arguments.
const Row kAnimationRows[] = {
    constructor<A, New<>>(),
    method<A, Member<&A::getLoops>>("getLoops"),
    method<A, Member<&A::addSpriteFrame, Obj<SpriteFrame>>>("addSpriteFrame"),
    method<A, Member<&A::setRestoreOriginalFrame, Bool>>("setRestoreOriginalFrame"),
    method<A, Member<&A::clone>>("clone"),
    method<A, Member<&A::getDuration>>("getDuration"),
    method<A, Member<&A::initWithAnimationFrames, Frames, Float, UInt>>("initWithAnimationFrames"),
    method<A, Member<&A::init>>("init"),
    method<A, Member<&A::setFrames, Frames>>("setFrames"),
    method<A, Member<&A::getFrames>>("getFrames"),
    method<A, Member<&A::setLoops, UInt>>("setLoops"),
    method<A, Member<&A::setDelayPerUnit, Float>>("setDelayPerUnit"),
    method<A, Member<&A::addSpriteFrameWithFile, Str>>("addSpriteFrameWithFile"),
    method<A, Member<&A::getTotalDelayUnits>>("getTotalDelayUnits"),
    method<A, Member<&A::getDelayPerUnit>>("getDelayPerUnit"),
    method<A, Member<&A::initWithSpriteFrames, SpriteFrames, Opt<Float, 0>, Opt<UInt, 1>>>("initWithSpriteFrames"),
    method<A, Member<&A::getRestoreOriginalFrame>>("getRestoreOriginalFrame"),
    method<A, Member<&A::addSpriteFrameWithTexture, Obj<Texture2D>, RectT>>("addSpriteFrameWithTexture"),
    function<A,
             Func<&createLoopingOnce, Frames, Float>,
             Static<overload<A*(const Vector<AF*>&, float, unsigned int)>(&A::create), Frames, Float, UInt>,
             Static<overload<A*()>(&A::create)>>("create"),
    function<A, Static<&A::createWithSpriteFrames, SpriteFrames, Opt<Float, 0>, Opt<UInt, 1>>>(
        "createWithSpriteFrames"),
};

// The cast on getUserInfo names the const signature, so the binder gets the reading form and not a
// mutable one. Both create and initWithSpriteFrame list the user info map without a default, so
// scripts pass all three arguments.
const Row kAnimationFrameRows[] = {
    constructor<AF, New<>>(),
    method<AF, Member<&AF::setSpriteFrame, Obj<SpriteFrame>>>("setSpriteFrame"),
    method<AF, Member<overload<const ValueMap&() const>(&AF::getUserInfo)>>("getUserInfo"),
    method<AF, Member<&AF::setDelayUnits, Float>>("setDelayUnits"),
    method<AF, Member<&AF::clone>>("clone"),
    method<AF, Member<&AF::getSpriteFrame>>("getSpriteFrame"),
    method<AF, Member<&AF::getDelayUnits>>("getDelayUnits"),
    method<AF, Member<&AF::setUserInfo, ValueMapT>>("setUserInfo"),
    method<AF, Member<&AF::initWithSpriteFrame, Obj<SpriteFrame>, Float, ValueMapT>>("initWithSpriteFrame"),
    function<AF, Static<&AF::create, Obj<SpriteFrame>, Float, ValueMapT>>("create"),
};

} // namespace luacc_animation

// Animation is a plain cc.Ref and no action; a script wraps it in cc.Animate to run it on a node.
const binder::ClassTable kCc_Animation = binder::classTable<Animation>("cc.Ref", luacc_animation::kAnimationRows);
// A frame is a cc.Ref of its own, which lets the Frames lists above hold it as an object.
const binder::ClassTable kCc_AnimationFrame =
    binder::classTable<AnimationFrame>("cc.Ref", luacc_animation::kAnimationFrameRows);

} // namespace veved2d

// The "ccs" timeline classes: the timeline action, its cache, the action
// tag record, the timeline node, the per-property timeline and the frames.

#include "scripting/lua-bindings/binder/BinderHandler.h"
#include "scripting/lua-bindings/binder/BinderSingleton.h"
#include "scripting/lua-bindings/binder/BinderStudio.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-bindings/modules/ccs/Catalogue.h"
#include "scripting/lua-bindings/modules/ccs/Classes.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"

#include "engine/editor-support/studio/timeline/ActionTimeline.h"
#include "engine/editor-support/studio/timeline/ActionTimelineCache.h"
#include "engine/editor-support/studio/timeline/ActionTimelineData.h"
#include "engine/editor-support/studio/timeline/ActionTimelineNode.h"
#include "engine/editor-support/studio/timeline/Frame.h"
#include "engine/editor-support/studio/timeline/Timeline.h"
#include "scripting/lua-engine/LuaPlainObjects.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "scripting/lua-engine/LuaRecordConversions.h"

namespace veved2d {

namespace studio_timeline {
// A clip looked up by name: its table, or nil for a name without a clip.
struct Clip {
    const vevedstudio::timeline::AnimationInfo* info;
};
} // namespace studio_timeline

namespace binder {
template <>
struct Push<studio_timeline::Clip> {
    static void push(lua_State* L, const studio_timeline::Clip& clip)
    {
        if (clip.info)
            luaconv_push_animation_info(L, *clip.info);
        else
            lua_pushnil(L);
    }
};
} // namespace binder

namespace studio_timeline {

using namespace binder;
namespace tl = vevedstudio::timeline;
using AT = tl::ActionTimeline;
using Cache = tl::ActionTimelineCache;
using Data = tl::ActionTimelineData;
using TN = tl::ActionTimelineNode;
using TL = tl::Timeline;
using F = tl::Frame;
using EndCall = Callback<std::function<void()>>;

Clip clipOf(AT* timeline, const std::string& name)
{
    if (!timeline->IsAnimationInfoExists(name))
        return {nullptr};
    return {&timeline->getAnimationInfo(name)};
}

void destroyCache(lua_State* L)
{
    luaconv_forget_plain_object(L, Cache::peekInstance());
    Cache::destroyInstance();
}

// One argument (any value: a function is registered), no results. The
// callback's copies share the handler id, released with the last of them.
int setLastFrameCallFuncBody(lua_State* L, LuaErrorRecord& err)
{
    auto* timeline = luaManualSelf<AT>(L, "ccs.ActionTimeline");
    if (!timeline) {
        err.set(LuaErrorText::InvalidSelf, "setLastFrameCallFunc");
        return 0;
    }
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        err.count(LuaErrorText::CountMethod, "ccs.ActionTimeline:setLastFrameCallFunc", argc, 1);
        return 0;
    }
    HandlerRef holder = shareHandler(toluafixRegisterFunction(L, 2));
    if (holder)
        timeline->setLastFrameCallFunc([holder] { holder->call(); });
    else
        timeline->setLastFrameCallFunc(nullptr);
    return 0;
}

const Row kActionTimelineRows[] = {
    constructor<AT, New<>>(),
    method<AT, Member<&AT::clearFrameEndCallFuncs>>("clearFrameEndCallFuncs"),
    method<AT, Member<&AT::setAnimationEndCallFunc, Str, EndCall>>("setAnimationEndCallFunc"),
    method<AT, Member<&AT::addTimeline, Obj<TL>>>("addTimeline"),
    method<AT, Member<&AT::getCurrentFrame>>("getCurrentFrame"),
    method<AT, Member<&AT::getStartFrame>>("getStartFrame"),
    method<AT, Member<&AT::pause>>("pause"),
    method<AT, Member<&PlayableProtocol::start>>("start"),
    method<AT, Member<&AT::init>>("init"),
    method<AT, Member<&AT::removeTimeline, Obj<TL>>>("removeTimeline"),
    method<AT, Member<&AT::clearFrameEventCallFunc>>("clearFrameEventCallFunc"),
    written("setLastFrameCallFunc", luaerr_guarded<setLastFrameCallFuncBody>),
    method<AT, Member<&AT::getTimelines>>("getTimelines"),
    method<AT, Member<&AT::play, Str, Bool>>("play"),
    method<AT, Func<&clipOf, Str>>("getAnimationInfo"),
    method<AT, Member<&AT::resume>>("resume"),
    method<AT, Member<&AT::addFrameEndCallFunc, Int, Str, EndCall>>("addFrameEndCallFunc"),
    method<AT, Member<&AT::removeAnimationInfo, Str>>("removeAnimationInfo"),
    method<AT, Member<&AT::getTimeSpeed>>("getTimeSpeed"),
    method<AT, Member<&AT::addAnimationInfo, AnimationInfoT>>("addAnimationInfo"),
    method<AT, Member<&AT::getDuration>>("getDuration"),
    method<AT, Member<&AT::gotoFrameAndPause, Int>>("gotoFrameAndPause"),
    method<AT, Member<&AT::isPlaying>>("isPlaying"),
    method<AT, Member<&AT::removeFrameEndCallFuncs, Int>>("removeFrameEndCallFuncs"),
    method<AT, Member<overload<void(int)>(&AT::gotoFrameAndPlay), Int>,
           Member<overload<void(int, bool)>(&AT::gotoFrameAndPlay), Int, Bool>,
           Member<overload<void(int, int, bool)>(&AT::gotoFrameAndPlay), Int, Int, Bool>,
           Member<overload<void(int, int, int, bool)>(&AT::gotoFrameAndPlay), Int, Int, Int, Bool>>(
        "gotoFrameAndPlay"),
    method<AT, Member<&AT::IsAnimationInfoExists, Str>>("IsAnimationInfoExists"),
    method<AT, Member<&AT::getEndFrame>>("getEndFrame"),
    method<AT, Member<&AT::setTimeSpeed, Float>>("setTimeSpeed"),
    method<AT, Member<&AT::clearLastFrameCallFunc>>("clearLastFrameCallFunc"),
    method<AT, Member<&AT::setDuration, Int>>("setDuration"),
    method<AT, Member<&AT::setCurrentFrame, Int>>("setCurrentFrame"),
    method<AT, Member<&AT::removeFrameEndCallFunc, Int, Str>>("removeFrameEndCallFunc"),
    function<AT, Static<&AT::create>>("create"),
};

const Row kActionTimelineCacheRows[] = {
    method<Cache, Member<&Cache::createActionFromJson, Str>>("createActionFromJson"),
    method<Cache, Member<&Cache::createActionWithFlatBuffersFile, Str>>("createActionWithFlatBuffersFile"),
    method<Cache, Member<&Cache::loadAnimationActionWithFlatBuffersFile, Str>>(
        "loadAnimationActionWithFlatBuffersFile"),
    method<Cache, Member<&Cache::createActionFromContent, Str, Str>>("createActionFromContent"),
    method<Cache, Member<&Cache::purge>>("purge"),
    method<Cache, Member<&Cache::init>>("init"),
    method<Cache, Member<&Cache::loadAnimationActionWithContent, Str, Str>>("loadAnimationActionWithContent"),
    method<Cache, Member<&Cache::loadAnimationActionWithFile, Str>>("loadAnimationActionWithFile"),
    method<Cache, Member<&Cache::removeAction, Str>>("removeAction"),
    method<Cache, Member<&Cache::createActionWithFlatBuffersForSimulator, Str>>(
        "createActionWithFlatBuffersForSimulator"),
    function<Cache, DestroySingleton<&destroyCache>>("destroyInstance"),
    function<Cache, Static<&Cache::createAction, Str>>("createAction"),
};

const Row kActionTimelineDataRows[] = {
    constructor<Data, New<>>(),
    method<Data, Member<&Data::setActionTag, Int>>("setActionTag"),
    method<Data, Member<&Data::init, Int>>("init"),
    method<Data, Member<&Data::getActionTag>>("getActionTag"),
    function<Data, Static<&Data::create, Int>>("create"),
};

const Row kActionTimelineNodeRows[] = {
    constructor<TN, New<>>(),
    method<TN, Member<&TN::getRoot>>("getRoot"),
    method<TN, Member<&TN::getActionTimeline>>("getActionTimeline"),
    method<TN, Member<&TN::setActionTimeline, Obj<AT>>>("setActionTimeline"),
    method<TN, Member<overload<bool(Node*, AT*)>(&TN::init), Obj<Node>, Obj<AT>>>("init"),
    method<TN, Member<&TN::setRoot, Obj<Node>>>("setRoot"),
    function<TN, Static<&TN::create, Obj<Node>, Obj<AT>>>("create"),
};

const Row kTimelineRows[] = {
    constructor<TL, New<>>(),
    method<TL, Member<&TL::clone>>("clone"),
    method<TL, Member<&TL::gotoFrame, UInt>>("gotoFrame"),
    method<TL, Member<&TL::setNode, Obj<Node>>>("setNode"),
    method<TL, Member<&TL::getActionTimeline>>("getActionTimeline"),
    method<TL, Member<&TL::insertFrame, Obj<F>, Int>>("insertFrame"),
    method<TL, Member<&TL::setActionTag, Int>>("setActionTag"),
    method<TL, Member<&TL::addFrame, Obj<F>>>("addFrame"),
    method<TL, Member<&TL::getFrames>>("getFrames"),
    method<TL, Member<&TL::getActionTag>>("getActionTag"),
    method<TL, Member<&TL::getNode>>("getNode"),
    method<TL, Member<&TL::removeFrame, Obj<F>>>("removeFrame"),
    method<TL, Member<&TL::setActionTimeline, Obj<AT>>>("setActionTimeline"),
    method<TL, Member<&TL::stepToFrame, UInt>>("stepToFrame"),
    function<TL, Static<&TL::create>>("create"),
};

// ---- frames ----

const Row kFrameRows[] = {
    method<F, Member<&F::clone>>("clone"),
    method<F, Member<&F::setTweenType, Int>>("setTweenType"),
    method<F, Member<&F::setNode, Obj<Node>>>("setNode"),
    method<F, Member<&F::setTimeline, Obj<TL>>>("setTimeline"),
    method<F, Member<&F::isEnterWhenPassed>>("isEnterWhenPassed"),
    method<F, Member<&F::getTweenType>>("getTweenType"),
    method<F, Member<&F::getEasingParams>>("getEasingParams"),
    method<F, Member<&F::setEasingParams, FloatsT>>("setEasingParams"),
    method<F, Member<&F::getFrameIndex>>("getFrameIndex"),
    method<F, Member<&F::apply, Float>>("apply"),
    method<F, Member<&F::isTween>>("isTween"),
    method<F, Member<&F::setFrameIndex, UInt>>("setFrameIndex"),
    method<F, Member<&F::setTween, Bool>>("setTween"),
    method<F, Member<&F::getTimeline>>("getTimeline"),
    method<F, Member<&F::getNode>>("getNode"),
};

#define VEVED_FRAME_MAKERS(K) constructor<K, New<>>()
#define VEVED_FRAME_CREATE(K) function<K, Static<&K::create>>("create")

using Alpha = tl::AlphaFrame;
const Row kAlphaFrameRows[] = {
    VEVED_FRAME_MAKERS(Alpha),
    method<Alpha, Member<&Alpha::getAlpha>>("getAlpha"),
    method<Alpha, Member<&Alpha::setAlpha, UByte>>("setAlpha"),
    VEVED_FRAME_CREATE(Alpha),
};

using Anchor = tl::AnchorPointFrame;
const Row kAnchorPointFrameRows[] = {
    VEVED_FRAME_MAKERS(Anchor),
    method<Anchor, Member<&Anchor::setAnchorPoint, Vec2T>>("setAnchorPoint"),
    method<Anchor, Member<&Anchor::getAnchorPoint>>("getAnchorPoint"),
    VEVED_FRAME_CREATE(Anchor),
};

using Blend = tl::BlendFuncFrame;
const Row kBlendFuncFrameRows[] = {
    VEVED_FRAME_MAKERS(Blend),
    method<Blend, Member<&Blend::getBlendFunc>>("getBlendFunc"),
    method<Blend, Member<&Blend::setBlendFunc, BlendFuncT>>("setBlendFunc"),
    VEVED_FRAME_CREATE(Blend),
};

using Color = tl::ColorFrame;
const Row kColorFrameRows[] = {
    VEVED_FRAME_MAKERS(Color),
    method<Color, Member<&Color::getColor>>("getColor"),
    method<Color, Member<&Color::setColor, Color3BT>>("setColor"),
    VEVED_FRAME_CREATE(Color),
};

using Event = tl::EventFrame;
const Row kEventFrameRows[] = {
    VEVED_FRAME_MAKERS(Event),
    method<Event, Member<&Event::setEvent, Str>>("setEvent"),
    method<Event, Member<&Event::init>>("init"),
    method<Event, Member<&Event::getEvent>>("getEvent"),
    VEVED_FRAME_CREATE(Event),
};

using Inner = tl::InnerActionFrame;
const Row kInnerActionFrameRows[] = {
    VEVED_FRAME_MAKERS(Inner),
    method<Inner, Member<&Inner::getEndFrameIndex>>("getEndFrameIndex"),
    method<Inner, Member<&Inner::getStartFrameIndex>>("getStartFrameIndex"),
    method<Inner, Member<&Inner::getInnerActionType>>("getInnerActionType"),
    method<Inner, Member<&Inner::setEndFrameIndex, Int>>("setEndFrameIndex"),
    method<Inner, Member<&Inner::setEnterWithName, Bool>>("setEnterWithName"),
    method<Inner, Member<&Inner::setSingleFrameIndex, Int>>("setSingleFrameIndex"),
    method<Inner, Member<&Inner::setStartFrameIndex, Int>>("setStartFrameIndex"),
    method<Inner, Member<&Inner::getSingleFrameIndex>>("getSingleFrameIndex"),
    method<Inner, Member<&Inner::setInnerActionType, Int>>("setInnerActionType"),
    method<Inner, Member<&Inner::setAnimationName, Str>>("setAnimationName"),
    VEVED_FRAME_CREATE(Inner),
};

using Playable = tl::PlayableFrame;
const Row kPlayableFrameRows[] = {
    VEVED_FRAME_MAKERS(Playable),
    method<Playable, Member<&Playable::setPlayableAct, Str>>("setPlayableAct"),
    method<Playable, Member<&Playable::getPlayableAct>>("getPlayableAct"),
    VEVED_FRAME_CREATE(Playable),
};

using Position = tl::PositionFrame;
const Row kPositionFrameRows[] = {
    VEVED_FRAME_MAKERS(Position),
    method<Position, Member<&Position::getX>>("getX"),
    method<Position, Member<&Position::getY>>("getY"),
    method<Position, Member<&Position::setPosition, Vec2T>>("setPosition"),
    method<Position, Member<&Position::setX, Float>>("setX"),
    method<Position, Member<&Position::setY, Float>>("setY"),
    method<Position, Member<&Position::getPosition>>("getPosition"),
    VEVED_FRAME_CREATE(Position),
};

using Rotation = tl::RotationFrame;
const Row kRotationFrameRows[] = {
    VEVED_FRAME_MAKERS(Rotation),
    method<Rotation, Member<&Rotation::setRotation, Float>>("setRotation"),
    method<Rotation, Member<&Rotation::getRotation>>("getRotation"),
    VEVED_FRAME_CREATE(Rotation),
};

using RotationSkew = tl::RotationSkewFrame;
const Row kRotationSkewFrameRows[] = {
    VEVED_FRAME_MAKERS(RotationSkew),
    VEVED_FRAME_CREATE(RotationSkew),
};

using Scale = tl::ScaleFrame;
const Row kScaleFrameRows[] = {
    VEVED_FRAME_MAKERS(Scale),
    method<Scale, Member<&Scale::setScaleY, Float>>("setScaleY"),
    method<Scale, Member<&Scale::setScaleX, Float>>("setScaleX"),
    method<Scale, Member<&Scale::getScaleY>>("getScaleY"),
    method<Scale, Member<&Scale::getScaleX>>("getScaleX"),
    method<Scale, Member<&Scale::setScale, Float>>("setScale"),
    VEVED_FRAME_CREATE(Scale),
};

using Skew = tl::SkewFrame;
const Row kSkewFrameRows[] = {
    VEVED_FRAME_MAKERS(Skew),
    method<Skew, Member<&Skew::getSkewY>>("getSkewY"),
    method<Skew, Member<&Skew::setSkewX, Float>>("setSkewX"),
    method<Skew, Member<&Skew::setSkewY, Float>>("setSkewY"),
    method<Skew, Member<&Skew::getSkewX>>("getSkewX"),
    VEVED_FRAME_CREATE(Skew),
};

using Texture = tl::TextureFrame;
const Row kTextureFrameRows[] = {
    VEVED_FRAME_MAKERS(Texture),
    method<Texture, Member<&Texture::getTextureName>>("getTextureName"),
    method<Texture, Member<&Texture::setTextureName, Str>>("setTextureName"),
    VEVED_FRAME_CREATE(Texture),
};

using Visible = tl::VisibleFrame;
const Row kVisibleFrameRows[] = {
    VEVED_FRAME_MAKERS(Visible),
    method<Visible, Member<&Visible::isVisible>>("isVisible"),
    method<Visible, Member<&Visible::setVisible, Bool>>("setVisible"),
    VEVED_FRAME_CREATE(Visible),
};

using ZOrder = tl::ZOrderFrame;
const Row kZOrderFrameRows[] = {
    VEVED_FRAME_MAKERS(ZOrder),
    method<ZOrder, Member<&ZOrder::getZOrder>>("getZOrder"),
    method<ZOrder, Member<&ZOrder::setZOrder, Int>>("setZOrder"),
    VEVED_FRAME_CREATE(ZOrder),
};

#undef VEVED_FRAME_MAKERS
#undef VEVED_FRAME_CREATE

} // namespace studio_timeline

namespace st = studio_timeline;

const binder::ClassTable kStudio_ActionTimeline = binder::classTable<st::AT>("cc.Action", st::kActionTimelineRows);
const binder::ClassTable kStudio_ActionTimelineCache = binder::classTable<st::Cache>("", st::kActionTimelineCacheRows);
const binder::ClassTable kStudio_ActionTimelineData = binder::classTable<st::Data>("cc.Ref", st::kActionTimelineDataRows);
const binder::ClassTable kStudio_ActionTimelineNode = binder::classTable<st::TN>("cc.Node", st::kActionTimelineNodeRows);
const binder::ClassTable kStudio_Timeline = binder::classTable<st::TL>("cc.Ref", st::kTimelineRows);
const binder::ClassTable kStudio_Frame = binder::classTable<st::F>("cc.Ref", st::kFrameRows);
const binder::ClassTable kStudio_AlphaFrame = binder::classTable<st::Alpha>("ccs.Frame", st::kAlphaFrameRows);
const binder::ClassTable kStudio_AnchorPointFrame = binder::classTable<st::Anchor>("ccs.Frame", st::kAnchorPointFrameRows);
const binder::ClassTable kStudio_BlendFuncFrame = binder::classTable<st::Blend>("ccs.Frame", st::kBlendFuncFrameRows);
const binder::ClassTable kStudio_ColorFrame = binder::classTable<st::Color>("ccs.Frame", st::kColorFrameRows);
const binder::ClassTable kStudio_EventFrame = binder::classTable<st::Event>("ccs.Frame", st::kEventFrameRows);
const binder::ClassTable kStudio_InnerActionFrame = binder::classTable<st::Inner>("ccs.Frame", st::kInnerActionFrameRows);
const binder::ClassTable kStudio_PlayableFrame = binder::classTable<st::Playable>("ccs.Frame", st::kPlayableFrameRows);
const binder::ClassTable kStudio_PositionFrame = binder::classTable<st::Position>("ccs.Frame", st::kPositionFrameRows);
const binder::ClassTable kStudio_RotationFrame = binder::classTable<st::Rotation>("ccs.Frame", st::kRotationFrameRows);
const binder::ClassTable kStudio_RotationSkewFrame = binder::classTable<st::RotationSkew>("ccs.SkewFrame", st::kRotationSkewFrameRows);
const binder::ClassTable kStudio_ScaleFrame = binder::classTable<st::Scale>("ccs.Frame", st::kScaleFrameRows);
const binder::ClassTable kStudio_SkewFrame = binder::classTable<st::Skew>("ccs.Frame", st::kSkewFrameRows);
const binder::ClassTable kStudio_TextureFrame = binder::classTable<st::Texture>("ccs.Frame", st::kTextureFrameRows);
const binder::ClassTable kStudio_VisibleFrame = binder::classTable<st::Visible>("ccs.Frame", st::kVisibleFrameRows);
const binder::ClassTable kStudio_ZOrderFrame = binder::classTable<st::ZOrder>("ccs.Frame", st::kZOrderFrameRows);

} // namespace veved2d

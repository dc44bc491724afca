// The "ccs" timeline action.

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
    // Borrowed, not owned: it points at the record getAnimationInfo refers to, and null stands for
    // a missing clip. Push reads it straight away; do not store a Clip, since the record may
    // change or go away with its timeline.
    const vevedstudio::timeline::AnimationInfo* info;
};
} // namespace studio_timeline

namespace binder {
// Teaches the binder to return a Clip. It has to stand before the row array, because a
// specialization must be declared before the first use that would instantiate the template.
template <>
struct Push<studio_timeline::Clip> {
    // Either branch leaves one value on the stack, so a script gets one result whether or not the
    // clip exists.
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
using TL = tl::Timeline;
using EndCall = Callback<std::function<void()>>;

// Bound as getAnimationInfo in place of the member, with the timeline passed as first argument.
Clip clipOf(AT* timeline, const std::string& name)
{
    // Tested first so that an unknown name never reaches getAnimationInfo. It gives a null info,
    // which Push turns into nil.
    if (!timeline->IsAnimationInfoExists(name))
        return {nullptr};
    return {&timeline->getAnimationInfo(name)};
}

// One argument (any value: a function is registered), no results. The
// callback's copies share the handler id, released with the last of them.
int setLastFrameCallFuncBody(lua_State* L, LuaErrorRecord& err)
{
    // The object is checked before the arguments are counted, so a call on a wrong self reports
    // that error first.
    auto* timeline = luaManualSelf<AT>(L, "ccs.ActionTimeline");
    if (!timeline) {
        // Errors are noted in err and the body returns normally. Calling lua_error here could jump
        // past the destructors of C++ locals.
        err.set(LuaErrorText::InvalidSelf, "setLastFrameCallFunc");
        return 0;
    }
    // Stack slot 1 is the object itself. For timeline:setLastFrameCallFunc(f) the top is 2, so
    // argc is 1; without f it is 0 and the call is refused.
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        err.count(LuaErrorText::CountMethod, "ccs.ActionTimeline:setLastFrameCallFunc", argc, 1);
        return 0;
    }
    // Index 2 is the first argument after the object.
    HandlerRef holder = shareHandler(toluafixRegisterFunction(L, 2));
    // The lambda captures holder by value, so the registered function lives as long as the stored
    // callback; a reference would dangle once this body returns. With an empty holder the earlier
    // callback is replaced by nullptr.
    if (holder)
        timeline->setLastFrameCallFunc([holder] { holder->call(); });
    else
        timeline->setLastFrameCallFunc(nullptr);
    return 0;
}

// gotoFrameAndPlay has four forms, told apart by having one to four arguments; in all but the
// first the last one is a Bool. So gotoFrameAndPlay(0, 40, true) is the (int, int, bool) form.
// start is named through PlayableProtocol. setLastFrameCallFunc is the one row written by hand,
// since its body works on the Lua stack itself.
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

} // namespace studio_timeline

namespace st = studio_timeline;

// Stands outside studio_timeline, in veved2d, and reaches the class and rows through the st alias.
const binder::ClassTable kStudio_ActionTimeline = binder::classTable<st::AT>("cc.Action", st::kActionTimelineRows);

} // namespace veved2d

// The "ccs" per-property timeline.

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

using namespace binder;
namespace tl = vevedstudio::timeline;
using AT = tl::ActionTimeline;
using TL = tl::Timeline;
using F = tl::Frame;

// The converters in angle brackets follow the C++ parameters in order: insertFrame(frame, 2) from
// a script hands the frame to Obj<F> and 2 to Int. A Member with no converters takes nothing
// besides the object itself. Frame positions for gotoFrame and stepToFrame are read unsigned,
// while insertFrame's second argument and the action tag are signed. create is a function row over
// a static member, so it is called without a timeline.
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

} // namespace studio_timeline

namespace st = studio_timeline;

// Defined outside studio_timeline because the module list names its tables directly in veved2d.
// The base is given by its Lua name, a plain string, so a misspelt one would still compile.
const binder::ClassTable kStudio_Timeline = binder::classTable<st::TL>("cc.Ref", st::kTimelineRows);

} // namespace veved2d

// The "ccs" timeline node.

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
using TN = tl::ActionTimelineNode;

// create and init take the same pair in the same order, root node first and timeline second. A
// node made by the constructor has been given neither, so it needs init or the two setters
// afterwards. The cast on init states the exact signature, which keeps the row on the two-argument
// form if the class has others.
const Row kActionTimelineNodeRows[] = {
    constructor<TN, New<>>(),
    method<TN, Member<&TN::getRoot>>("getRoot"),
    method<TN, Member<&TN::getActionTimeline>>("getActionTimeline"),
    method<TN, Member<&TN::setActionTimeline, Obj<AT>>>("setActionTimeline"),
    method<TN, Member<overload<bool(Node*, AT*)>(&TN::init), Obj<Node>, Obj<AT>>>("init"),
    method<TN, Member<&TN::setRoot, Obj<Node>>>("setRoot"),
    function<TN, Static<&TN::create, Obj<Node>, Obj<AT>>>("create"),
};

} // namespace studio_timeline

namespace st = studio_timeline;

// With "cc.Node" as base, the rows above need only cover the root and the timeline, not the usual
// node functions.
const binder::ClassTable kStudio_ActionTimelineNode = binder::classTable<st::TN>("cc.Node", st::kActionTimelineNodeRows);

} // namespace veved2d

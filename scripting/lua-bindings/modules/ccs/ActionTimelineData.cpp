// The "ccs" timeline action tag record.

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
using Data = tl::ActionTimelineData;

// There are two ways to get a record: create takes the tag at once, while the constructor takes
// none, so a script that uses it should follow with init(tag) or setActionTag(tag). The tag is
// read as Int in all three places, and a change of its C++ type would have to be matched in each
// of these rows.
const Row kActionTimelineDataRows[] = {
    constructor<Data, New<>>(),
    method<Data, Member<&Data::setActionTag, Int>>("setActionTag"),
    method<Data, Member<&Data::init, Int>>("init"),
    method<Data, Member<&Data::getActionTag>>("getActionTag"),
    function<Data, Static<&Data::create, Int>>("create"),
};

} // namespace studio_timeline

namespace st = studio_timeline;

// Refers to rows with static storage, which remain valid for the whole run. The base "cc.Ref" is
// plain text that the compiler does not check.
const binder::ClassTable kStudio_ActionTimelineData = binder::classTable<st::Data>("cc.Ref", st::kActionTimelineDataRows);

} // namespace veved2d

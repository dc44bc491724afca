// The "ccs" timeline actions' cache.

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
using Cache = tl::ActionTimelineCache;

// Takes the Lua state, which a plain Static binding of Cache::destroyInstance would not hand over.
// The destroyInstance row therefore goes through DestroySingleton.
void destroyCache(lua_State* L)
{
    // Must come before the destruction: the address is only available while the instance exists.
    // If Lua kept its record, it would refer to a dead object, and a later cache placed at the
    // same address could be taken for the old one.
    luaconv_forget_plain_object(L, Cache::peekInstance());
    Cache::destroyInstance();
}

// The two rows that take content need two strings, while those that take a file or JSON name need
// one. createAction and destroyInstance are called on the class; the other rows need a cache
// object.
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

} // namespace studio_timeline

namespace st = studio_timeline;

// No cc class is named as base, in keeping with destroyCache, which treats the cache as a plain
// object.
const binder::ClassTable kStudio_ActionTimelineCache = binder::classTable<st::Cache>("", st::kActionTimelineCacheRows);

} // namespace veved2d

/*
 * Implements the studio functions that need a Lua callback or their own argument handling.
 * Armature callbacks and load progress share one path: the Lua function is registered as a handler
 * id, the id is kept under a LuaArmatureWrapper, and each event is packed into a record and
 * dispatched for that wrapper. The timeline's frame callback calls its handler directly instead.
 * Each body checks its arguments first and reports failures through the error record, and
 * luaerr_guarded wraps the bodies in the function tables at the end.
 */
#include "scripting/lua-bindings/modules/ccs/StudioManual.h"

#include "engine/base/Vector.h"
#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/ArmatureAnimation.h"
#include "engine/editor-support/studio/armature/ArmatureDataManager.h"
#include "engine/editor-support/studio/armature/Bone.h"
#include "engine/editor-support/studio/timeline/ActionTimeline.h"
#include "engine/editor-support/studio/timeline/ActionTimelineCache.h"
#include "engine/editor-support/studio/timeline/Frame.h"
#include "scripting/lua-bindings/binder/BinderHandler.h"
#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"
#include "scripting/lua-bindings/modules/ccs/StudioModuleManual.h"
#include "scripting/lua-engine/CustomGUIReader.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/LuaPlainObjects.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <string>

namespace veved2d {

namespace {

using vevedstudio::Armature;
using vevedstudio::ArmatureAnimation;
using vevedstudio::ArmatureDataManager;
using vevedstudio::Bone;
using vevedstudio::MovementEventType;

// One type serves all three event sources, so registering, looking up and dispatching must all use
// it; the event type inside the record tells movement, frame and load events apart.
constexpr auto kArmatureEvent = ScriptHandlerMgr::HandlerType::ARMATURE_EVENT;

// Wraps the event data twice, first with its event type and then with the wrapper that identifies
// the handler. Both records are locals and eventData is borrowed, so the pointers hold only until
// this call returns.
void dispatchArmatureEvent(LuaArmatureWrapper* wrapper, int eventType, void* eventData)
{
    // Peeking avoids creating an engine just to deliver an event; with none present the event is
    // dropped.
    LuaEngine* engine = LuaEngine::peekInstance();
    if (!engine)
        return;
    LuaArmatureWrapperEventData event{eventType, eventData};
    HandlerEventRecord record{wrapper, &event};
    engine->dispatchHandlerData(static_cast<int>(kArmatureEvent), &record);
}

// A new wrapper (autoreleased) keeping the handler id.
LuaArmatureWrapper* wrapperFor(int handler)
{
    auto* wrapper = new LuaArmatureWrapper();
    // The caller must retain the wrapper if it is to outlive the current autorelease pool, since
    // its destructor removes the handler.
    wrapper->autorelease();
    ScriptHandlerMgr::getInstance()->registerScriptHandler(wrapper, handler, kArmatureEvent);
    return wrapper;
}

// The receiver of a hand-written function of `expected` arguments, or null
// with the error recorded: a refused receiver, or the count text.
template <class T>
T* checkedSelf(lua_State* L, LuaErrorRecord& err, const char* luaClass, const char* name, int expected,
               const char* countText)
{
    auto* self = luaManualSelf<T>(L, luaClass);
    if (!self) {
        err.set(LuaErrorText::InvalidSelf, name);
        return nullptr;
    }
    // Slot 1 holds the receiver, so a method call with one argument has a stack top of 2 and an
    // argc of 1.
    const int argc = lua_gettop(L) - 1;
    if (argc != expected) {
        err.count(LuaErrorText::CountFormat, nullptr, argc, expected);
        // Set after count so that the function's own text is the one left in the record.
        err.format = countText;
        return nullptr;
    }
    return self;
}

// ---- ccs.ArmatureAnimation ----

template <bool Movement>
int setAnimationCallbackBody(lua_State* L, LuaErrorRecord& err)
{
    // The template flag settles the name, the count text and the callback signature at compile
    // time, so both setters share their checks and registration.
    const char* name = Movement ? "setMovementEventCallFunc" : "setFrameEventCallFunc";
    auto* animation = checkedSelf<ArmatureAnimation>(
        L, err, "ccs.ArmatureAnimation", name, 1,
        Movement ? luaerr_text::kCountArmatureAnimationSetMovementEventCallFunc
                 : luaerr_text::kCountArmatureAnimationSetFrameEventCallFunc);
    if (!animation)
        return 0;
    const int handler = toluafixRegisterFunction(L, 2);
    // Each copy of the callback keeps the wrapper: it dies with the last.
    Vector<LuaArmatureWrapper*> keep;
    // The vector retains the autoreleased wrapper, and the lambda below captures the vector by
    // value. Capturing the bare pointer would leave the callback with a dead wrapper once the pool
    // drains.
    keep.pushBack(wrapperFor(handler));
    if constexpr (Movement) {
        animation->setMovementEventCallFunc(
            [handler, keep](Armature* armature, MovementEventType type, const std::string& id) {
                if (!handler)
                    return;
                // Lives on the stack for the length of the dispatch; the handler side must not
                // keep its address.
                LuaArmatureMovementEventData data{armature, static_cast<int>(type), id};
                dispatchArmatureEvent(keep.front(), LuaArmatureWrapperEventData::MOVEMENT_EVENT, &data);
            });
    } else {
        animation->setFrameEventCallFunc(
            [handler, keep](Bone* bone, const std::string& event, int origin, int current) {
                if (!handler)
                    return;
                LuaArmatureFrameEventData data{bone, event, origin, current};
                dispatchArmatureEvent(keep.front(), LuaArmatureWrapperEventData::FRAME_EVENT, &data);
            });
    }
    return 0;
}

// ---- ccs.ArmatureDataManager ----

// A string argument; "" for anything that is no string or number.
std::string pathAt(lua_State* L, int slot)
{
    // lua_isstring also accepts numbers, and lua_tostring then turns the stack value itself into a
    // string: 12 arrives as "12".
    const char* s = lua_isstring(L, slot) ? lua_tostring(L, slot) : nullptr;
    return s ? std::string(s) : std::string();
}

int addArmatureFileInfoAsyncBody(lua_State* L, LuaErrorRecord& err)
{
    auto* manager = luaManualSelf<ArmatureDataManager>(L, "ccs.ArmatureDataManager");
    if (!manager) {
        err.set(LuaErrorText::InvalidSelf, "addArmatureFileInfoAsync");
        return 0;
    }
    const int argc = lua_gettop(L) - 1;
    // Two forms are accepted: a path and a function, or three paths and a function.
    if (argc != 2 && argc != 4) {
        err.count(LuaErrorText::CountFormat, nullptr, argc, 1);
        err.format = luaerr_text::kCountArmatureDataManagerAddArmatureFileInfoAsync;
        return 0;
    }
    // The function is the last argument in both forms: slot 3 when argc is 2, slot 5 when it is 4.
    const int handler = toluafixRegisterFunction(L, argc + 1);
    LuaArmatureWrapper* wrapper = wrapperFor(handler);
    const auto selector = static_cast<SEL_SCHEDULE>(&LuaArmatureWrapper::onAsyncLoadProgress);
    if (argc == 2)
        manager->addArmatureFileInfoAsync(pathAt(L, 2), wrapper, selector);
    else
        manager->addArmatureFileInfoAsync(pathAt(L, 2), pathAt(L, 3), pathAt(L, 4), wrapper, selector);
    return 0;
}

// ---- ccs.Bone ----

int setIgnoreMovementBoneDataBody(lua_State* L, LuaErrorRecord& err)
{
    auto* bone = checkedSelf<Bone>(L, err, "ccs.Bone", "setIgnoreMovementBoneData", 1,
                                   luaerr_text::kCountBoneSetIgnoreMovementBoneData);
    if (!bone)
        return 0;
    // Follows Lua truth: nil and false give false, while 0 counts as true.
    bone->setIgnoreMovementBoneData(tolua_toboolean(L, 2, 0) != 0);
    return 0;
}

int getIgnoreMovementBoneDataBody(lua_State* L, LuaErrorRecord& err)
{
    auto* bone = checkedSelf<Bone>(L, err, "ccs.Bone", "getIgnoreMovementBoneData", 0,
                                   luaerr_text::kCountBoneGetIgnoreMovementBoneData);
    if (!bone)
        return 0;
    lua_pushboolean(L, bone->getIgnoreMovementBoneData());
    return 1;
}

// ---- ccs.ActionTimelineCache ----

int timelineCacheGetInstanceBody(lua_State* L, LuaErrorRecord& err)
{
    // Expects the colon call, where the class fills slot 1 and argc is 0. A dot call without
    // arguments gives -1 and is refused.
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        err.count(LuaErrorText::CountStatic, "ccs.ActionTimelineCache:getInstance", argc, 0);
        return 0;
    }
    // Recorded, so that either destroyInstance row cuts a kept handle loose.
    luaconv_push_plain_object(L, "ccs.ActionTimelineCache", vevedstudio::timeline::ActionTimelineCache::getInstance());
    return 1;
}

// ---- ccs.ActionTimeline ----

int timelineSetFrameEventCallFuncBody(lua_State* L, LuaErrorRecord& err)
{
    auto* timeline = checkedSelf<vevedstudio::timeline::ActionTimeline>(
        L, err, "ccs.ActionTimeline", "setFrameEventCallFunc", 1, luaerr_text::kCountActionTimelineSetFrameEventCallFunc);
    if (!timeline)
        return 0;
    // the id goes with the last copy of the callback
    binder::HandlerRef handler = binder::shareHandler(toluafixRegisterFunction(L, 2));
    // The lambda looks up the stack at each frame event rather than capturing L, so an event that
    // arrives when no stack is installed is ignored.
    timeline->setFrameEventCallFunc([handler](vevedstudio::timeline::Frame* frame) {
        LuaStack* stack = binder::SharedHandler::installedStack();
        if (!handler || !frame || !stack)
            return;
        // The frame is the single argument counted in the call that follows.
        luaManualPushObject(stack->getLuaState(), frame, "ccs.Frame");
        handler->call(stack, 1);
    });
    return 0;
}

// ---- ccs.CustomGUIReader ----

int customGUIReaderCreateBody(lua_State* L, LuaErrorRecord& err)
{
    const int argc = lua_gettop(L) - 1;
    std::string className;
    // The count is tested first, so the name is converted only when all three arguments are there:
    // the class name in slot 2, the create function in 3 and the property function in 4.
    if (argc != 3 || !luaconv_to_std_string(L, 2, &className, "")) {
        err.count(LuaErrorText::CountOverloaded, "ccs.CustomGUIReader:create", argc, 1);
        return 0;
    }
    const int createFunc = toluafixRegisterFunction(L, 3);
    const int setPropsFunc = toluafixRegisterFunction(L, 4);
    luaManualPushObject(L, vevedstudio::CustomGUIReader::create(className, createFunc, setPropsFunc),
                        "ccs.CustomGUIReader");
    return 1;
}

// This table has no null entry, unlike those below; the 1 passed at its registration matches its
// single row.
VEVED_LUA_MANUAL_FUNCTIONS(kCustomGUIReaderFunctions) = {
    {"create", luaerr_guarded<customGUIReaderCreateBody>},
};

} // namespace

// Releases the handler registered in wrapperFor, so the Lua function does not stay registered
// after its wrapper.
LuaArmatureWrapper::~LuaArmatureWrapper()
{
    ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(this);
}

void LuaArmatureWrapper::onAsyncLoadProgress(float percent)
{
    // Progress may arrive after the handler has been removed, and is then ignored.
    if (!ScriptHandlerMgr::getInstance()->getScriptHandler(this, kArmatureEvent))
        return;
    dispatchArmatureEvent(this, LuaArmatureWrapperEventData::FILE_ASYNC, &percent);
}

// These five tables end in a null pair, which must stay last when a function is added.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaStudioArmatureAnimationFunctions) = {
    {"setMovementEventCallFunc", luaerr_guarded<setAnimationCallbackBody<true>>},
    {"setFrameEventCallFunc", luaerr_guarded<setAnimationCallbackBody<false>>},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaStudioArmatureDataManagerFunctions) = {
    {"addArmatureFileInfoAsync", luaerr_guarded<addArmatureFileInfoAsyncBody>},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaStudioBoneFunctions) = {
    {"setIgnoreMovementBoneData", luaerr_guarded<setIgnoreMovementBoneDataBody>},
    {"getIgnoreMovementBoneData", luaerr_guarded<getIgnoreMovementBoneDataBody>},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaStudioActionTimelineCacheFunctions) = {
    {"getInstance", luaerr_guarded<timelineCacheGetInstanceBody>},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaStudioActionTimelineFunctions) = {
    {"setFrameEventCallFunc", luaerr_guarded<timelineSetFrameEventCallFuncBody>},
    {nullptr, nullptr},
};

// Opens the ccs module table and closes it again, which leaves the stack as it was. The typeid
// name ties the C++ type to the Lua class.
int lua_register_CustomGUIReader(lua_State* L)
{
    luaclass_open_module(L, "ccs");
    luaclass_register(L, typeid(vevedstudio::CustomGUIReader).name(), "CustomGUIReader", "ccs.CustomGUIReader",
                      "cc.Ref", kCustomGUIReaderFunctions, 1);
    luaclass_close(L);
    return 1;
}

// Runs only the five extras; the custom GUI reader is registered by its own step.
int lua_register_studio_manual(lua_State* L)
{
    if (!L)
        return 0;
    lua_extend_ArmatureAnimation(L);
    lua_extend_ArmatureDataManager(L);
    lua_extend_Bone(L);
    lua_extend_ActionTimelineCache(L);
    lua_extend_ActionTimeline(L);
    return 0;
}

} // namespace veved2d

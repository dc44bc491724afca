/*
 * Adds hand-written functions to the registered sp.SkeletonAnimation class: creating a node from
 * files, playing animations by name, and connecting Lua functions to animation events. A
 * registered handler is held in two places, as a listener on the node that carries the handler
 * number and as a record in ScriptHandlerMgr, and both are changed together. When the runtime
 * fires an event, the listener calls dispatchSpineEvent, which packs the details into one table
 * and calls the Lua function. The class must already be registered, so lua_register_sp_manual runs
 * the generated registration first.
 */
#include "scripting/lua-bindings/modules/sp/SpineManual.h"

#include "engine/base/CheckedNumbers.h"
#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/modules/sp/SpineModule.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/LuaSkeletonAnimation.h"
#include "scripting/lua-engine/LuaValue.h"
#include "scripting/lua-engine/LuaCallHold.h"

#include <climits>
#include <cmath>
#include <typeinfo>

namespace veved2d {

namespace {

using spine::SkeletonAnimation;
using spine::TrackEntry;
using HandlerType = ScriptHandlerMgr::HandlerType;

constexpr const char kAnimationClass[] = "sp.SkeletonAnimation";

// Kind -> name in the event table and handler type (3 and 4 crossed).
struct Kind {
    const char* name;
    int handlerType;
};
// The index is the kind number a script passes, and it must agree with the switch in setListener.
// Handler types don't follow the index throughout: kind 3, complete, is 68 while kind 4, dispose,
// is 67, so a type can't be computed as 64 + kind.
constexpr Kind kKinds[] = {{"start", 64}, {"interrupt", 65}, {"end", 66},
                           {"complete", 68}, {"dispose", 67}, {"event", 69}};
// Must equal the length of kKinds: the range checks accept 0 to kKindCount - 1, and the result
// indexes the array unchecked.
constexpr int kKindCount = 6;

// Runs inside the runtime's event callback and gives the handler a single table argument. Without
// a node, handler, track entry or Lua state it does nothing.
void dispatchSpineEvent(SkeletonAnimation* node, int handler, int kind, TrackEntry* entry, spine::Event* event)
{
    if (!node || !handler || !entry)
        return;
    LuaEngine* engine = LuaEngine::getInstance();
    LuaStack* stack = engine ? engine->getLuaStack() : nullptr;
    if (!stack || !stack->getLuaState())
        return;
    const spine::Animation* animation = entry->getAnimation();
    // The divisor for the loop count: with an end of 2 and a track time of 5, floor(2.5) reports 2
    // loops, and during the first pass the count is 0.
    const float end = entry->getAnimationEnd();
    // No loops are counted for an animation of no length.
    // Past int's range the count saturates; NaN counts 0.
    const int loops = end > 0 ? checked::clamp<int>(std::floor(entry->getTrackTime() / end), INT_MIN, INT_MAX).value_or(0)
                              : 0;
    LuaValueDict table;
    table["type"] = LuaValue::makeString(kKinds[kind].name);
    table["trackIndex"] = LuaValue::makeInt(entry->getTrackIndex());
    table["animation"] = LuaValue::makeString(animation ? animation->getName() : std::string());
    table["loopCount"] = LuaValue::makeInt(loops);
    // Only kind 5 carries an event; the listeners of the other kinds pass null, so their tables
    // have no eventData field.
    if (kind == 5 && event) {
        LuaValueDict data;
        data["name"] = LuaValue::makeString(event->data.name);
        data["intValue"] = LuaValue::makeInt(event->data.intValue);
        data["floatValue"] = LuaValue::makeFloat(event->data.floatValue);
        data["stringValue"] = LuaValue::makeString(event->data.stringValue);
        table["eventData"] = LuaValue::makeDictionary(data);
    }
    stack->pushLuaValueDictionary(table);
    stack->callHandler(handler, 1);
}

// Installs the listener of the kind: one calling the handler, or none.
void setListener(SkeletonAnimation* node, int kind, int handler)
{
    // Captures the node as a plain pointer and the handler as a number, so the listener itself
    // keeps neither the node nor the Lua function alive.
    auto call = [node, handler, kind](TrackEntry* entry) { dispatchSpineEvent(node, handler, kind, entry, nullptr); };
    // Stays empty when handler is 0, and setting an empty listener is how unregistering clears a
    // kind.
    spine::StartListener listener;
    if (handler)
        listener = call;
    switch (kind) {
    case 0:
        node->setStartListener(listener);
        break;
    case 1:
        node->setInterruptListener(listener);
        break;
    case 2:
        node->setEndListener(listener);
        break;
    case 3:
        node->setCompleteListener(listener);
        break;
    case 4:
        node->setDisposeListener(listener);
        break;
    // In practice this is kind 5, since callers have range-checked the value. It is separate
    // because an event listener takes the event as a second parameter.
    default:
        if (handler)
            node->setEventListener([node, handler](TrackEntry* entry, spine::Event* event) {
                dispatchSpineEvent(node, handler, 5, entry, event);
            });
        else
            node->setEventListener(spine::EventListener());
        break;
    }
}

int createBody(lua_State* L, LuaErrorRecord& err)
{
    // Index 1 is the class the function was called on, so the files are at 2 and 3 and the
    // optional scale at 4.
    const int argc = lua_gettop(L) - 1;
    if (argc != 2 && argc != 3) {
        err.count(LuaErrorText::CountFormat, nullptr, argc, 2);
        err.format = luaerr_text::kCountSpineCreateWithFile;
        return 0;
    }
    // A file that is neither string nor number gives nil.
    if (!lua_isstring(L, 2) || !lua_isstring(L, 3)) {
        lua_pushnil(L);
        return 1;
    }
    const float scale = argc == 3 ? veved2d::checked::toFloat(tolua_tonumber(L, 4, 1.0)) : 1.0f;
    LuaSkeletonAnimation* node =
        LuaSkeletonAnimation::createWithFile(tolua_tostring(L, 2, ""), tolua_tostring(L, 3, ""), scale);
    luaManualPushObject(L, node, kAnimationClass);
    return 1;
}

// One body serves both methods. setAnimation takes exactly a track, a name and a loop flag;
// addAnimation may take a delay as a fourth argument, which is 0 when left out.
template <bool Add>
int playBody(lua_State* L, LuaErrorRecord& err)
{
    const char* name = Add ? "addAnimation" : "setAnimation";
    auto* node = luaManualSelf<SkeletonAnimation>(L, kAnimationClass);
    if (!node) {
        err.set(LuaErrorText::InvalidSelf, name);
        return 0;
    }
    const int argc = lua_gettop(L) - 1;
    if (argc != 3 && !(Add && argc == 4)) {
        err.count(LuaErrorText::CountMethod, name, argc, 3);
        return 0;
    }
    int track = 0;
    std::string animation;
    bool loop = false;
    double delay = 0;
    // The conversion stands to the left of && ok, so each argument is converted even after an
    // earlier one has failed. Any failure ends the call before the node is touched, with nothing
    // set in err.
    bool ok = luaconv_to_int32(L, 2, &track, "");
    ok = luaconv_to_std_string(L, 3, &animation, "") && ok;
    ok = luaconv_to_boolean(L, 4, &loop, "") && ok;
    if (argc == 4)
        ok = luaconv_to_number(L, 5, &delay, "") && ok;
    if (!ok)
        return 0;
    // The text from c_str() ends at the first zero byte, so a name of "walk", a zero byte and
    // "run" plays "walk".
    const std::string cut(animation.c_str()); // up to a zero byte
    if (Add)
        node->addAnimation(track, cut, loop, static_cast<float>(delay));
    else
        node->setAnimation(track, cut, loop);
    // Drops everything but self and returns it, so calls can be chained; the script doesn't
    // receive the track entry.
    lua_settop(L, 1);
    return 1;
}

int registerHandlerBody(lua_State* L, LuaErrorRecord& err)
{
    tolua_Error e;
    // The checks stop at the first mismatch, so e describes that argument when it is copied into
    // the error record. The last check refuses any argument after the kind.
    if (!tolua_isusertype(L, 1, kAnimationClass, 0, &e) || !toluafixCheckFunction(L, 2, "LUA_FUNCTION", 0, &e) ||
        !tolua_isnumber(L, 3, 0, &e) || !tolua_isnoobj(L, 4, &e)) {
        err.set(LuaErrorText::ArgumentError, "registerSpineEventHandler");
        err.argument = e;
        return 0;
    }
    auto* node = static_cast<SkeletonAnimation*>(luaManualObject(L, 1));
    if (!node)
        return 0;
    const char* const row = "sp.SkeletonAnimation:registerSpineEventHandler";
    // A kind outside 0 to 5, such as 6, becomes -1 and ends the call here, before the function is
    // registered, so no reference is left without an owner.
    const int kind = checked::inRange<int>(lua_tonumber(L, 3), 0, kKindCount - 1, row).value_or(-1);
    if (kind < 0)
        return 0;
    const int handler = toluafixRegisterFunction(L, 2);
    setListener(node, kind, handler);
    // The same node and handler type are used by unregisterHandlerBody to find this record again,
    // so both must take the type from kKinds.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(node, handler,
                                                           static_cast<HandlerType>(kKinds[kind].handlerType));
    return 0;
}

int unregisterHandlerBody(lua_State* L, LuaErrorRecord& err)
{
    tolua_Error e;
    if (!tolua_isusertype(L, 1, kAnimationClass, 0, &e) || !tolua_isnumber(L, 2, 0, &e) ||
        !tolua_isnoobj(L, 3, &e)) {
        err.set(LuaErrorText::ArgumentError, "unregisterSpineEventHandler");
        err.argument = e;
        return 0;
    }
    auto* node = static_cast<SkeletonAnimation*>(luaManualObject(L, 1));
    if (!node)
        return 0;
    const char* const row = "sp.SkeletonAnimation:unregisterSpineEventHandler";
    const int kind = checked::inRange<int>(lua_tonumber(L, 2), 0, kKindCount - 1, row).value_or(-1);
    if (kind < 0)
        return 0;
    // The listener is cleared before the manager drops its record, so the node no longer holds a
    // number whose handler is gone.
    setListener(node, kind, 0);
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(node, static_cast<HandlerType>(kKinds[kind].handlerType));
    return 0;
}

// Two numbers: set them; any other call goes to sp.SkeletonRenderer's
// generated setBlendFunc.
int lua_set_blend_func_pair(lua_State* L)
{
    if (lua_gettop(L) == 3) {
        auto* node = luaManualSelf<SkeletonAnimation>(L, kAnimationClass);
        int src = 0, dst = 0;
        // Both values must convert; otherwise the blend function is left as it was.
        if (node && luaconv_to_int32(L, 2, &src) && luaconv_to_int32(L, 3, &dst))
            node->setBlendFunc(BlendFunc{static_cast<uint32_t>(src), static_cast<uint32_t>(dst)});
        return 0;
    }
    // Unlike the argc of the other functions, this one includes self, because self is passed on as
    // the first argument of the forwarded call.
    const int argc = lua_gettop(L);
    lua_pushstring(L, "sp.SkeletonRenderer");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return 0;
    }
    lua_pushstring(L, "setBlendFunc");
    lua_rawget(L, -2);
    // Takes out the class table from beneath the function, leaving the original arguments with the
    // function on top.
    lua_remove(L, -2);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return 0;
    }
    // lua_call expects the function below its arguments: self, value, function becomes function,
    // self, value. The call consumes all of them, so whatever remains on the stack is its results,
    // and the top is their count.
    lua_insert(L, 1);
    lua_call(L, argc, LUA_MULTRET);
    return lua_gettop(L);
}

// The bodies that take an error record need luaerr_guarded to become Lua C functions;
// lua_set_blend_func_pair already has that signature and goes in directly.
VEVED_LUA_MANUAL_FUNCTIONS(kFunctions) = {
    {"create", luaerr_guarded<createBody>},
    {"registerSpineEventHandler", luaerr_guarded<registerHandlerBody>},
    {"unregisterSpineEventHandler", luaerr_guarded<unregisterHandlerBody>},
    {"setBlendFunc", lua_set_blend_func_pair},
    {"addAnimation", luaerr_guarded<playBody<true>>},
    {"setAnimation", luaerr_guarded<playBody<false>>},
};

} // namespace

// Writes into the class table held in the registry, replacing any entry of the same name. If the
// class isn't registered the functions are skipped, but the stack is still balanced and the name
// mapping below is still made.
void lua_extend_sp_SkeletonAnimation(lua_State* L)
{
    lua_pushstring(L, kAnimationClass);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        for (const luaL_Reg& f : kFunctions) {
            lua_pushstring(L, f.name);
            luahold_push_function(L, f.func);
            lua_rawset(L, -3);
        }
        luaManualNoteFile(kAnimationClass, __FILE__);
    }
    lua_pop(L, 1);
    // create builds a LuaSkeletonAnimation, whose C++ type name differs from the bound class; this
    // mapping ties that name to sp.SkeletonAnimation.
    luaclass_map_names(typeid(LuaSkeletonAnimation).name(), "SkeletonAnimation", kAnimationClass);
}

void lua_extend_sp_all(lua_State* L)
{
    lua_extend_sp_SkeletonAnimation(L);
}

int lua_register_sp_manual(lua_State* L)
{
    if (!L)
        return 1;
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        // Has to come first: it creates the class table that the extension looks up. With _G on
        // top of the stack, the sp module goes into the globals.
        lua_register_all_spine(L);
        lua_extend_sp_SkeletonAnimation(L);
    }
    lua_pop(L, 1);
    return 1;
}

} // namespace veved2d

/*
 * Adds the parts of the audio module that are written by hand: a finish callback on the engine
 * class and three fields on the profile class. Registration first runs the row-based module, then
 * looks up each class table in the Lua registry and extends it. A finish callback travels as a Lua
 * function id owned by a FinishHandler, which the engine keeps alive through the lambda it is
 * given. The field accessors take the object pointer out of the userdata on each access, so a
 * profile whose box was nulled is noticed there.
 */
#include "scripting/lua-bindings/modules/ccexp/AudioEngineManual.h"

#include "engine/audio/AudioEngine.h"
#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/modules/ccexp/AudioEngine.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"

#include <tolua++.h>

#include <memory>
#include <string>

namespace veved2d {

namespace luaaudio_manual {
using experimental::AudioEngine;
using experimental::AudioProfile;

// The Lua function of one setFinishCallback, called at most once. Its id
// is released after the call, or when the engine drops the callback
// uncalled (no such voice, stop, stopAll, end).
class FinishHandler {
public:
    // Takes over the function id: from here on this object is responsible for releasing it.
    FinishHandler(lua_State* mainState, int handler)
        : _mainState(mainState)
        , _handler(handler)
    {
    }
    // A copy would release the same id a second time.
    FinishHandler(const FinishHandler&) = delete;
    FinishHandler& operator=(const FinishHandler&) = delete;
    ~FinishHandler()
    {
        if (!_done)
            release();
    }

    void call(int audioId, const std::string& path)
    {
        if (_done)
            return;
        // Set before the Lua function runs, so a nested call for the same handler returns at once.
        _done = true;
        if (LuaEngine* engine = liveEngine()) {
            LuaStack* stack = engine->getLuaStack();
            stack->pushInteger(audioId);
            stack->pushCString(path.c_str());
            stack->callHandler(_handler, 2);
        }
        // Also reached when the engine is gone; then the id is merely cleared.
        release();
    }

private:
    // The engine that registered the function, when it still runs.
    LuaEngine* liveEngine() const
    {
        LuaEngine* engine = LuaEngine::peekInstance();
        // A function id means something only in the Lua state that issued it. After a restart with
        // another state the same number could name a different function, so such an engine counts
        // as not live.
        if (!engine || !engine->getLuaStack() || engine->getLuaStack()->getLuaState() != _mainState)
            return nullptr;
        return engine;
    }
    void release()
    {
        _done = true;
        if (_handler == 0)
            return;
        if (LuaEngine* engine = liveEngine())
            engine->releaseScriptHandler(_handler);
        _handler = 0;
    }

    // Only compared with the running engine's state, not used to call Lua, so it may outlive that
    // state.
    lua_State* _mainState;
    // Zero once released, or when there was no function to hold.
    int _handler;
    bool _done = false;
};

int setFinishCallbackBody(lua_State* L, LuaErrorRecord& err)
{
    // The receiver is not counted: a call with a voice id and a function has three stack slots and
    // gives 2.
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) {
        err.count(LuaErrorText::CountStatic, "ccexp.AudioEngine:setFinishCallback", argc, 2);
        return 0;
    }
    int audioId = 0;
    if (!luaconv_to_int32(L, 2, &audioId, "ccexp.AudioEngine:setFinishCallback")) {
        err.set(LuaErrorText::InvalidArguments, "lua_veved2er_audioengine_AudioEngine_setFinishCallback");
        return 0;
    }
    LuaEngine* engine = LuaEngine::peekInstance();
    // The call may come from a coroutine, whose L differs from the engine's own state. Storing
    // that L would make liveEngine() fail its comparison, and the function would not be called.
    lua_State* mainState = engine && engine->getLuaStack() ? engine->getLuaStack()->getLuaState() : L;
    // Registered only after the checks above, so a rejected call leaves no id behind. The shared
    // pointer is needed because std::function must be copyable and the handler is not; the last
    // copy to go releases the id.
    auto handler = std::make_shared<FinishHandler>(mainState, toluafixRegisterFunction(L, 3));
    AudioEngine::setFinishCallback(audioId,
                                   [handler](int id, const std::string& path) { handler->call(id, path); });
    return 0;
}

AudioProfile* profileAt1(lua_State* L)
{
    // Null for an emptied box, which the accessors treat as a profile that is gone.
    return static_cast<AudioProfile*>(tolua_tousertype(L, 1, nullptr));
}

// Getters: nil for a profile that is gone. Setters act on (object, value) only.
int getName(lua_State* L)
{
    if (AudioProfile* p = profileAt1(L))
        lua_pushlstring(L, p->name.data(), p->name.size());
    else
        lua_pushnil(L);
    return 1;
}

int setName(lua_State* L)
{
    AudioProfile* p = lua_gettop(L) == 2 ? profileAt1(L) : nullptr;
    // Only strings and numbers have a text; anything else leaves the name.
    if (p && (lua_type(L, 2) == LUA_TSTRING || lua_type(L, 2) == LUA_TNUMBER)) {
        size_t length = 0;
        // Converts a number in place, so 12 becomes the text "12". The explicit length keeps
        // embedded zero bytes.
        const char* text = lua_tolstring(L, 2, &length);
        p->name.assign(text, length);
    }
    return 0;
}

int getMaxInstances(lua_State* L)
{
    if (AudioProfile* p = profileAt1(L))
        lua_pushnumber(L, p->maxInstances);
    else
        lua_pushnil(L);
    return 1;
}

int setMaxInstances(lua_State* L)
{
    // Any other argument count is treated like a missing profile and changes nothing.
    AudioProfile* p = lua_gettop(L) == 2 ? profileAt1(L) : nullptr;
    if (!p)
        return 0;
    // Stays 0 for a value that is not a number, and that 0 is then stored; -1, by contrast, leaves
    // the field as it was.
    unsigned int value = 0;
    if (lua_isnumber(L, 2)) {
        // A negative count has no unsigned value: the field stays.
        if (lua_tonumber(L, 2) < 0)
            return 0;
        luaconv_to_uint32(L, 2, &value, "ccexp.AudioProfile.maxInstances");
    }
    p->maxInstances = value;
    return 0;
}

int getMinDelay(lua_State* L)
{
    if (AudioProfile* p = profileAt1(L))
        lua_pushnumber(L, p->minDelay);
    else
        lua_pushnil(L);
    return 1;
}

int setMinDelay(lua_State* L)
{
    // lua_tonumber gives 0 for a value that is not a number, so such an assignment sets the delay
    // to 0.
    if (AudioProfile* p = lua_gettop(L) == 2 ? profileAt1(L) : nullptr)
        p->minDelay = lua_tonumber(L, 2);
    return 0;
}
} // namespace luaaudio_manual

int lua_veved2er_audioengine_AudioEngine_setFinishCallback(lua_State* L)
{
    // The body reports failures through the error record and returns normally, so its C++ locals
    // are destroyed on each path.
    return luaerr_guarded<luaaudio_manual::setFinishCallbackBody>(L);
}

int lua_register_audioengine_module(lua_State* L)
{
    using namespace luaaudio_manual;
    lua_getglobal(L, "_G");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return 1;
    }
    // Must come first: it creates the class tables that the registry lookups below rely on. A
    // class that is not found is skipped.
    lua_register_all_audioengine(L);

    lua_pushstring(L, "ccexp.AudioProfile");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        tolua_variable(L, "name", getName, setName);
        tolua_variable(L, "maxInstances", getMaxInstances, setMaxInstances);
        tolua_variable(L, "minDelay", getMinDelay, setMinDelay);
    }
    lua_pop(L, 1);

    lua_pushstring(L, "ccexp.AudioEngine");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        tolua_function(L, "setFinishCallback", lua_veved2er_audioengine_AudioEngine_setFinishCallback);
        luaManualNoteFile("ccexp.AudioEngine", __FILE__);

    }
    lua_pop(L, 1);

    // Pops the globals table, which leaves the stack as it was on entry.
    lua_pop(L, 1);
    return 1;
}

} // namespace veved2d

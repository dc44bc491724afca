// ccexp.AudioProfile and ccexp.AudioEngine: every engine operation is a
// class function, called with a colon on the class table.

#include "scripting/lua-bindings/modules/ccexp/AudioEngine.h"

#include "engine/audio/AudioEngine.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <tolua++.h>

#include <functional>
#include <string>

// Binds the static audio engine and its profile type to Lua through row tables, which pair a Lua
// name with a C++ call and its argument converters; the registrars at the end hand the class
// tables to the binder. Profiles fetched from the engine are wrapped in EngineProfile, so pushing
// one also records its address in a Lua registry table. Ending the engine returns EngineEnded,
// whose push walks that table and nulls the recorded userdata, so scripts that kept a profile hold
// an empty box and not a dangling pointer.
VEVED_LUA_CLASS(veved2d::experimental::AudioEngine, "ccexp.AudioEngine")
VEVED_LUA_CLASS(veved2d::experimental::AudioProfile, "ccexp.AudioProfile")

namespace veved2d {

namespace luaaudio_engine {
// Registry table: address of each engine profile pushed -> true.
constexpr const char kPushedProfiles[] = "veved_audio_engine_profiles";

// Results whose push needs the Lua state: a borrowed engine profile, and
// the end of the engine (which cuts the profiles pushed so far loose).
struct EngineProfile {
    experimental::AudioProfile* profile;
};
struct EngineEnded {};
} // namespace luaaudio_engine

namespace binder {
template <>
struct Push<luaaudio_engine::EngineProfile> {
    static void push(lua_State* L, const luaaudio_engine::EngineProfile& v)
    {
        luaaudio_push_engine_profile(L, v.profile);
    }
};
template <>
struct Push<luaaudio_engine::EngineEnded> {
    static void push(lua_State* L, const luaaudio_engine::EngineEnded&)
    {
        // Runs after AE::end() has returned. That order works because the recorded addresses are
        // used only as table keys and are not dereferenced.
        luaaudio_forget_engine_profiles(L);
        lua_pushvalue(L, 1); // the receiver, as for any void row
    }
};
} // namespace binder

void luaaudio_push_engine_profile(lua_State* L, experimental::AudioProfile* profile)
{
    luaconv_push_object<experimental::AudioProfile>(L, binder::LuaClass<experimental::AudioProfile>::name, profile);
    // When no userdata was pushed there is no box to cut loose later, so nothing is recorded and
    // the pushed value stays as the result.
    if (!lua_isuserdata(L, -1))
        return;
    lua_pushstring(L, luaaudio_engine::kPushedProfiles);
    lua_rawget(L, LUA_REGISTRYINDEX);
    // The first push creates the table. The key and a copy of the table are consumed by the
    // rawset, so the table itself is left on top, just as when it already existed.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, luaaudio_engine::kPushedProfiles);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    // Keyed by address, so pushing the same profile twice leaves one entry.
    lua_pushlightuserdata(L, profile);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    // Drops the record table, leaving the profile's userdata on top as the Lua result.
    lua_pop(L, 1);
}

void luaaudio_forget_engine_profiles(lua_State* L)
{
    // Both exits restore this height, so the caller's stack is unchanged however far the walk got.
    const int top = lua_gettop(L);
    lua_pushstring(L, luaaudio_engine::kPushedProfiles);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const int pushed = lua_gettop(L);
    if (!lua_istable(L, pushed)) {
        lua_settop(L, top);
        return;
    }
    // The box table maps an object's address to the userdata that stands for it in Lua; it is how
    // a recorded address leads back to the box a script may hold.
    toluafixPushUserdataBox(L, binder::LuaClass<experimental::AudioProfile>::name);
    const int ubox = lua_gettop(L);
    if (lua_istable(L, ubox)) {
        lua_pushnil(L);
        while (lua_next(L, pushed)) {
            lua_pop(L, 1);
            // Works on a copy of the key, because lua_next needs the original on top for the next
            // round. An address without a box reads as nil, gives a null pointer below and is
            // skipped.
            lua_pushvalue(L, -1);
            lua_rawget(L, ubox);
            if (void** ud = static_cast<void**>(lua_touserdata(L, -1))) {
                *ud = nullptr;
                lua_pushvalue(L, LUA_REGISTRYINDEX); // no peer table
                lua_setfenv(L, -2);
                // Removes the box's entry, so that a later profile at the same address does not
                // get this emptied userdata. Clearing it here is no danger to the walk, which
                // iterates over the record table and not this one.
                lua_pushvalue(L, -2);
                lua_pushnil(L);
                lua_rawset(L, ubox);
            }
            lua_pop(L, 1);
        }
    }
    // Forgets the whole record; the next profile push starts a new table.
    lua_pushstring(L, luaaudio_engine::kPushedProfiles);
    lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_settop(L, top);
}

namespace luaaudio_engine {
using namespace binder;
using AE = experimental::AudioEngine;
using AP = experimental::AudioProfile;

// Default volume for play2d. It is a function because a floating-point value could not be a
// template argument before C++20.
double fullVolume()
{
    return 1.0;
}
EngineProfile defaultProfile()
{
    return {AE::getDefaultProfile()};
}
EngineProfile profileByName(const std::string& name)
{
    return {AE::getProfile(name)};
}
EngineProfile profileById(int audioId)
{
    return {AE::getProfile(audioId)};
}
// The empty result is what triggers the cleanup: its Push specialization forgets the pushed
// profiles once the engine has ended.
EngineEnded endEngine()
{
    AE::end();
    return {};
}

const Row kAudioProfileRows[] = {
    constructor<AP, New<>>(),
};

// Where a row lists several forms, they are alternatives for different arguments. Opt supplies
// what the script omits: play2d("a.mp3") plays with loop false, volume 1.0 and no profile. The
// engine's end is exposed as endToLua, since end is a reserved word in Lua and cannot follow a
// colon.
const Row kAudioEngineRows[] = {
    function<AE, Static<&AE::lazyInit>>("lazyInit"),
    function<AE, Static<&AE::setCurrentTime, Int, Float>>("setCurrentTime"),
    function<AE, Static<&AE::getVolume, Int>>("getVolume"),
    function<AE, Static<&AE::uncache, Str>>("uncache"),
    function<AE, Static<&AE::resumeAll>>("resumeAll"),
    function<AE, Static<&AE::stopAll>>("stopAll"),
    function<AE, Static<&AE::pause, Int>>("pause"),
    function<AE, Static<&AE::getMaxAudioInstance>>("getMaxAudioInstance"),
    function<AE, Static<&AE::isEnabled>>("isEnabled"),
    function<AE, Static<&AE::getCurrentTime, Int>>("getCurrentTime"),
    function<AE, Static<&AE::setMaxAudioInstance, Int>>("setMaxAudioInstance"),
    function<AE, Static<&AE::isLoop, Int>>("isLoop"),
    function<AE, Static<&AE::pauseAll>>("pauseAll"),
    function<AE, Static<&AE::uncacheAll>>("uncacheAll"),
    function<AE, Static<&AE::setVolume, Int, Float>>("setVolume"),
    // The second argument is called once with whether the file loaded.
    function<AE, Static<overload<void(const std::string&)>(&AE::preload), Str>,
             Static<overload<void(const std::string&, std::function<void(bool)>)>(&AE::preload), Str,
                    LuaFunction<std::function<void(bool)>>>>("preload")
        .expecting(1),
    function<AE, Static<&AE::setEnabled, Bool>>("setEnabled"),
    function<AE, Static<&AE::play2d, Str, Opt<Bool, false>, Opt<Float, &fullVolume>, Opt<Obj<AP>, nullptr>>>(
        "play2d"),
    function<AE, Static<&AE::getState, Int>>("getState"),
    function<AE, Static<&AE::resume, Int>>("resume"),
    function<AE, Static<&AE::stop, Int>>("stop"),
    function<AE, Func<&endEngine>>("endToLua", "end"),
    function<AE, Static<&AE::getDuration, Int>>("getDuration"),
    function<AE, Static<&AE::setLoop, Int, Bool>>("setLoop"),
    function<AE, Func<&defaultProfile>>("getDefaultProfile"),
    // A number passes as a name (its text) first: the id form is the fallback.
    function<AE, Func<&profileByName, Str>, Func<&profileById, Int>>("getProfile"),
    function<AE, Static<&AE::getPlayingAudioCount>>("getPlayingAudioCount"),
};

const ClassTable kAudioProfileClass = classTable<AP>("", kAudioProfileRows);
const ClassTable kAudioEngineClass = classTable<AE>("", kAudioEngineRows);
const ClassTable* const kAudioEngineClassList[] = {&kAudioProfileClass, &kAudioEngineClass};
} // namespace luaaudio_engine

// The trailing 2 is the length of the class list and must be changed together with it.
const binder::ModuleTable kAudioEngineModule = {"ccexp", "lua_veved2er_audioengine_",
                                                luaaudio_engine::kAudioEngineClassList, 2};

int lua_register_class_audioengine_AudioProfile(lua_State* L)
{
    return binder::registerClass(L, kAudioEngineModule, luaaudio_engine::kAudioProfileClass);
}

int lua_register_class_audioengine_AudioEngine(lua_State* L)
{
    return binder::registerClass(L, kAudioEngineModule, luaaudio_engine::kAudioEngineClass);
}

int lua_register_all_audioengine(lua_State* L)
{
    return binder::registerModule(L, kAudioEngineModule);
}

} // namespace veved2d

// cc.SimpleAudioEngine: shorter Lua names for the music functions; the
// texts carry the engine's operation names.

#include "scripting/lua-bindings/modules/ccexp/AudioEngine.h"

#include "engine/audio/SimpleAudioEngine.h"

// Gives the C++ type its Lua name. The classTable<S> call further down is passed just a parent and
// the rows, so the name has to come from the type.
VEVED_LUA_CLASS(VevedAudio::SimpleAudioEngine, "cc.SimpleAudioEngine")

namespace veved2d {

namespace luaaudio_simple {
using namespace binder;
using S = VevedAudio::SimpleAudioEngine;

// Default for two of the float arguments of playEffect. It is a function because a floating-point
// value could not be a template argument before C++20, while the address of a function can; the
// zero default is written as an integer instead.
double unitValue()
{
    return 1.0;
}

// Where a row has two strings, the first is the Lua name and the second the engine's operation
// name; with one string both are the same. Trailing Opt arguments may be left out:
// playEffect(path) alone runs as playEffect(path, false, 1.0, 0, 1.0). The rows that pause, resume
// or stop a single effect take its unsigned number, while those that preload or unload take its
// path.
const Row kSimpleAudioEngineRows[] = {
    method<S, Member<&S::preloadBackgroundMusic, CStr>>("preloadMusic", "preloadBackgroundMusic"),
    method<S, Member<&S::stopBackgroundMusic, Opt<Bool, false>>>("stopMusic", "stopBackgroundMusic"),
    method<S, Member<&S::stopAllEffects>>("stopAllEffects"),
    method<S, Member<&S::getBackgroundMusicVolume>>("getMusicVolume", "getBackgroundMusicVolume"),
    method<S, Member<&S::resumeBackgroundMusic>>("resumeMusic", "resumeBackgroundMusic"),
    method<S, Member<&S::setBackgroundMusicVolume, Float>>("setMusicVolume", "setBackgroundMusicVolume"),
    method<S, Member<&S::preloadEffect, CStr>>("preloadEffect"),
    method<S, Member<&S::isBackgroundMusicPlaying>>("isMusicPlaying", "isBackgroundMusicPlaying"),
    method<S, Member<&S::getEffectsVolume>>("getEffectsVolume"),
    method<S, Member<&S::willPlayBackgroundMusic>>("willPlayMusic", "willPlayBackgroundMusic"),
    method<S, Member<&S::pauseEffect, UInt>>("pauseEffect"),
    method<S, Member<&S::playEffect, CStr, Opt<Bool, false>, Opt<Float, &unitValue>, Opt<Float, 0>,
                     Opt<Float, &unitValue>>>("playEffect"),
    method<S, Member<&S::rewindBackgroundMusic>>("rewindMusic", "rewindBackgroundMusic"),
    method<S, Member<&S::playBackgroundMusic, CStr, Opt<Bool, false>>>("playMusic", "playBackgroundMusic"),
    method<S, Member<&S::resumeAllEffects>>("resumeAllEffects"),
    method<S, Member<&S::setEffectsVolume, Float>>("setEffectsVolume"),
    method<S, Member<&S::stopEffect, UInt>>("stopEffect"),
    method<S, Member<&S::pauseBackgroundMusic>>("pauseMusic", "pauseBackgroundMusic"),
    method<S, Member<&S::pauseAllEffects>>("pauseAllEffects"),
    method<S, Member<&S::unloadEffect, CStr>>("unloadEffect"),
    method<S, Member<&S::resumeEffect, UInt>>("resumeEffect"),
    function<S, Static<&S::end>>("destroyInstance", "end"),
    function<S, Static<&S::getInstance>>("getInstance"),
};

const ClassTable kSimpleAudioEngineClass = classTable<S>("", kSimpleAudioEngineRows);
const ClassTable* const kSimpleAudioClassList[] = {&kSimpleAudioEngineClass};
} // namespace luaaudio_simple

// The final 1 is the length of the class list, which is lost when the array is passed as a
// pointer. A class added to the list needs this number raised too.
const binder::ModuleTable kSimpleAudioModule = {"cc", "lua_veved2er_vevedaudio_", luaaudio_simple::kSimpleAudioClassList,
                                                1};

// Registers the one class by itself, still under the module's names; the function below goes
// through the module's whole class list instead.
int lua_register_class_vevedaudio_SimpleAudioEngine(lua_State* L)
{
    return binder::registerClass(L, kSimpleAudioModule, luaaudio_simple::kSimpleAudioEngineClass);
}

int lua_register_all_vevedaudio(lua_State* L)
{
    return binder::registerModule(L, kSimpleAudioModule);
}

// Registers the module only if the global _G is a table. The value pushed by lua_getglobal is
// popped on both paths, whether or not registration ran.
int lua_register_vevedaudio_module(lua_State* L)
{
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1))
        lua_register_all_vevedaudio(L);
    lua_pop(L, 1);
    return 1;
}

} // namespace veved2d

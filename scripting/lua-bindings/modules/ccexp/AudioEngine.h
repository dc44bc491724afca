#pragma once

// The audio modules: "ccexp" with ccexp.AudioProfile and ccexp.AudioEngine
// (over the static audio engine), and "cc" with cc.SimpleAudioEngine.

#include "scripting/lua-bindings/binder/Binder.h"

#include <lua.hpp>

namespace veved2d {

namespace experimental {
struct AudioProfile;
}

extern const binder::ModuleTable kAudioEngineModule;
extern const binder::ModuleTable kSimpleAudioModule;

// Class registrars: with the open module table on top. Return 1.
int lua_register_class_audioengine_AudioProfile(lua_State* L);
int lua_register_class_audioengine_AudioEngine(lua_State* L);
int lua_register_class_vevedaudio_SimpleAudioEngine(lua_State* L);

// With the table that is to hold the module on top: registers it. Stack
// unchanged. Return 1.
int lua_register_all_audioengine(lua_State* L);
int lua_register_all_vevedaudio(lua_State* L);

// The host's simple-audio entry: registers into "_G" when that is a table.
int lua_register_vevedaudio_module(lua_State* L);

// Engine profiles reach Lua borrowed. Each push is remembered, so that
// luaaudio_forget_engine_profiles (run when the engine ends) can cut their
// userdata loose: they then read nil and ignore writes.
void luaaudio_push_engine_profile(lua_State* L, experimental::AudioProfile* profile);
void luaaudio_forget_engine_profiles(lua_State* L);

} // namespace veved2d

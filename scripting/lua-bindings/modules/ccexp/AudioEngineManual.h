#pragma once

// The hand-written part of the audio-engine module: the finish callback of
// ccexp.AudioEngine and the three fields of ccexp.AudioProfile.

#include <lua.hpp>

namespace veved2d {

// ccexp.AudioEngine:setFinishCallback(audioId, function).
int lua_veved2er_audioengine_AudioEngine_setFinishCallback(lua_State* L);

// The host's audio-engine entry: registers the module into "_G" (when that
// is a table), then adds the fields and setFinishCallback. Returns 1.
int lua_register_audioengine_module(lua_State* L);

} // namespace veved2d

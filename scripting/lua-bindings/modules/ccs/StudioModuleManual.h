#pragma once

// The host's builder, studio and extension module steps: each runs its
// ordered step table when "_G" is a table (with "_G" on top). A step
// without a function is still to come and is skipped.

#include "scripting/lua-bindings/modules/cc/CcManual.h"
#include "scripting/lua-engine/LuaRegistrars.h"

#include <lua.hpp>

#include <cstddef>

namespace veved2d {

// Runs the steps in order when the global "_G" is a table. Stack
// unchanged. Returns 1.
int luaRunModuleSteps(lua_State* L, const LuaRegistrar* steps, size_t count);

// lua_register_all_studio, lua_register_all_csloader, the five studio
// extras, lua_register_csloader_manual, lua_register_CustomGUIReader.
extern const LuaRegistrar kLuaStudioSteps[];
extern const size_t kLuaStudioStepCount;
// lua_register_all_builder, lua_register_builder_manual.
extern const LuaRegistrar kLuaBuilderSteps[];
extern const size_t kLuaBuilderStepCount;
// lua_register_all_extension, lua_register_extension_manual.
extern const LuaRegistrar kLuaExtensionSteps[];
extern const size_t kLuaExtensionStepCount;

// A store of luaManualRunStep: raw-sets the function into the class table.
void luaManualRawSetFunction(lua_State* L, const luaL_Reg* f);

// The five studio extras, in step order (ArmatureAnimation,
// ArmatureDataManager, Bone, ActionTimelineCache, ActionTimeline): each
// raw-sets its functions into the class table the registry holds under
// its Lua name; nothing when that table is missing.
extern const LuaManualStep kLuaStudioExtraSteps[];
extern const size_t kLuaStudioExtraStepCount;
int lua_extend_ArmatureAnimation(lua_State* L);
int lua_extend_ArmatureDataManager(lua_State* L);
int lua_extend_Bone(lua_State* L);
int lua_extend_ActionTimelineCache(lua_State* L);
int lua_extend_ActionTimeline(lua_State* L);

// cc.CSLoader's createTimeline and createNode, into its class table (when
// registered). Returns 1.
int lua_register_csloader_manual(lua_State* L);

// The host's slots. Return 1.
int lua_register_vevedbuilder_module(lua_State* L);
int lua_register_vevedstudio_module(lua_State* L);
int lua_register_extension_module(lua_State* L);

} // namespace veved2d

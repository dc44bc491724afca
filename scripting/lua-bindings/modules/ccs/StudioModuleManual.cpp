/*
 * Puts the studio, builder and extension modules together from ordered lists of registration
 * steps. A module entry point hands its list to luaRunModuleSteps, which runs the registrars with
 * the global table on top of the stack. Among the studio steps, the lua_extend functions each pick
 * one entry of kLuaStudioExtraSteps by index and add its hand-written functions to the class named
 * there.
 */
#include "scripting/lua-bindings/modules/ccs/StudioModuleManual.h"

#include "scripting/lua-bindings/modules/ccs/StudioModules.h"
#include "scripting/lua-bindings/modules/cc/builder/BuilderManual.h"
#include "scripting/lua-bindings/modules/ccs/StudioManual.h"
#include "scripting/lua-bindings/modules/cc/extensions/ExtensionManual.h"
#include "scripting/lua-engine/LuaCallHold.h"

namespace veved2d {

// Expects the target table on top. After the name and function are pushed it sits at -3, and the
// raw set pops both, bypassing metamethods.
void luaManualRawSetFunction(lua_State* L, const luaL_Reg* f)
{
    lua_pushstring(L, f->name);
    luahold_push_function(L, f->func);
    lua_rawset(L, -3);
}

namespace {

// The index is a position in kLuaStudioExtraSteps, so reordering that table means changing the
// lua_extend functions too: 2 must remain ccs.Bone.
int runExtra(lua_State* L, size_t index)
{
    luaManualRunStep(L, kLuaStudioExtraSteps[index], luaManualRawSetFunction);
    return 1;
}

} // namespace

// A class whose functions are still to come has none.
const LuaManualStep kLuaStudioExtraSteps[] = {
    {"ccs.ArmatureAnimation", kLuaStudioArmatureAnimationFunctions, nullptr, nullptr},
    {"ccs.ArmatureDataManager", kLuaStudioArmatureDataManagerFunctions, nullptr, nullptr},
    {"ccs.Bone", kLuaStudioBoneFunctions, nullptr, nullptr},
    {"ccs.ActionTimelineCache", kLuaStudioActionTimelineCacheFunctions, nullptr, nullptr},
    {"ccs.ActionTimeline", kLuaStudioActionTimelineFunctions, nullptr, nullptr},
};
const size_t kLuaStudioExtraStepCount = sizeof(kLuaStudioExtraSteps) / sizeof(kLuaStudioExtraSteps[0]);

int lua_extend_ArmatureAnimation(lua_State* L)
{
    return runExtra(L, 0);
}
int lua_extend_ArmatureDataManager(lua_State* L)
{
    return runExtra(L, 1);
}
int lua_extend_Bone(lua_State* L)
{
    return runExtra(L, 2);
}
int lua_extend_ActionTimelineCache(lua_State* L)
{
    return runExtra(L, 3);
}
int lua_extend_ActionTimeline(lua_State* L)
{
    return runExtra(L, 4);
}

// Order matters: the class lists are registered first, because the extend steps add to classes by
// name.
const LuaRegistrar kLuaStudioSteps[] = {
    {"lua_register_all_studio", lua_register_all_studio},
    {"lua_register_all_csloader", lua_register_all_csloader},
    {"lua_extend_ArmatureAnimation", lua_extend_ArmatureAnimation},
    {"lua_extend_ArmatureDataManager", lua_extend_ArmatureDataManager},
    {"lua_extend_Bone", lua_extend_Bone},
    {"lua_extend_ActionTimelineCache", lua_extend_ActionTimelineCache},
    {"lua_extend_ActionTimeline", lua_extend_ActionTimeline},
    {"lua_register_csloader_manual", lua_register_csloader_manual},
    {"lua_register_CustomGUIReader", lua_register_CustomGUIReader},
};
const size_t kLuaStudioStepCount = sizeof(kLuaStudioSteps) / sizeof(kLuaStudioSteps[0]);

const LuaRegistrar kLuaBuilderSteps[] = {
    {"lua_register_all_builder", lua_register_all_builder},
    {"lua_register_builder_manual", lua_register_builder_manual},
};
const size_t kLuaBuilderStepCount = sizeof(kLuaBuilderSteps) / sizeof(kLuaBuilderSteps[0]);

const LuaRegistrar kLuaExtensionSteps[] = {
    {"lua_register_all_extension", lua_register_all_extension},
    {"lua_register_extension_manual", lua_register_extension_manual},
};
const size_t kLuaExtensionStepCount = sizeof(kLuaExtensionSteps) / sizeof(kLuaExtensionSteps[0]);

// Skips null registrars and ignores what the others return. The result is 1 even when _G is no
// table and nothing was run.
int luaRunModuleSteps(lua_State* L, const LuaRegistrar* steps, size_t count)
{
    // Stays on top for the whole loop, so each registrar must leave the stack balanced for the
    // next one and for the final pop.
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        for (size_t i = 0; i < count; ++i)
            if (steps[i].registrar)
                steps[i].registrar(L);
    }
    lua_pop(L, 1);
    return 1;
}

int lua_register_vevedbuilder_module(lua_State* L)
{
    return luaRunModuleSteps(L, kLuaBuilderSteps, kLuaBuilderStepCount);
}

int lua_register_vevedstudio_module(lua_State* L)
{
    return luaRunModuleSteps(L, kLuaStudioSteps, kLuaStudioStepCount);
}

int lua_register_extension_module(lua_State* L)
{
    return luaRunModuleSteps(L, kLuaExtensionSteps, kLuaExtensionStepCount);
}

} // namespace veved2d

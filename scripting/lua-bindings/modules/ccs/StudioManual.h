#pragma once

// The hand-written studio functions: the armature and timeline callback
// setters, the asynchronous armature file load, the bone's ignore flag,
// the timeline cache's instance and the custom GUI reader class.

#include "engine/base/Ref.h"

#include <lua.hpp>

namespace veved2d {

// The engine object under which a Lua handler of the armature events
// (kind 35) is kept. It never reaches Lua; its handler id goes with it.
class LuaArmatureWrapper : public Ref {
public:
    ~LuaArmatureWrapper() override;
    // The asynchronous load's progress selector: hands the progress to the
    // kept handler, if any.
    virtual void onAsyncLoadProgress(float percent);
};

// The functions of the five studio extras, entered in the studio step
// table: ccs.ArmatureAnimation, ccs.ArmatureDataManager, ccs.Bone,
// ccs.ActionTimelineCache, ccs.ActionTimeline.
extern const luaL_Reg kLuaStudioArmatureAnimationFunctions[];
extern const luaL_Reg kLuaStudioArmatureDataManagerFunctions[];
extern const luaL_Reg kLuaStudioBoneFunctions[];
extern const luaL_Reg kLuaStudioActionTimelineCacheFunctions[];
extern const luaL_Reg kLuaStudioActionTimelineFunctions[];

// ccs.CustomGUIReader (base cc.Ref, only "create") in the module table
// "ccs" of the table on top. Stack unchanged. Returns 1.
int lua_register_CustomGUIReader(lua_State* L);

// The five extras in order (nothing for a null state). Returns 0.
int lua_register_studio_manual(lua_State* L);

} // namespace veved2d

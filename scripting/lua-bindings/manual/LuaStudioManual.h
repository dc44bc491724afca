#pragma once

// The hand-written studio functions: the armature and timeline callback
// setters, the asynchronous armature file load, the bone's ignore flag and
// the timeline cache's instance.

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

// The five extras in order (nothing for a null state). Returns 0.
int lua_register_studio_manual(lua_State* L);

} // namespace veved2d

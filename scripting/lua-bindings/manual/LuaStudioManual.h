#pragma once

// The hand-written studio functions: the armature and timeline callback
// setters, the asynchronous armature file load, the bone's ignore flag and
// the timeline cache's instance. Each extra adds its functions to a class
// table the studio module made, and does nothing when that class is missing.

#include "engine/base/Ref.h"
#include "scripting/lua-bindings/manual/LuaCoreManualBindings.h"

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

// The studio steps, in their order.
extern const LuaManualStep kLuaStudioArmatureAnimationStep;
extern const LuaManualStep kLuaStudioArmatureDataManagerStep;
extern const LuaManualStep kLuaStudioBoneStep;
extern const LuaManualStep kLuaStudioActionTimelineCacheStep;
extern const LuaManualStep kLuaStudioActionTimelineStep;

void lua_extend_ArmatureAnimation(lua_State* L);
void lua_extend_ArmatureDataManager(lua_State* L);
void lua_extend_Bone(lua_State* L);
void lua_extend_ActionTimelineCache(lua_State* L);
void lua_extend_ActionTimeline(lua_State* L);

// The five extras in order (nothing for a null state). Returns 0.
int lua_register_studio_manual(lua_State* L);

} // namespace veved2d

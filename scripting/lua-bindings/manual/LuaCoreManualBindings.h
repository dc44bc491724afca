#pragma once

// The hand-written core bindings: functions stored into the existing cc
// class tables after the generated module, replacing generated bindings of
// the same name.

#include <lua.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace veved2d {

class EventListenerAcceleration;
class EventListenerCustom;
class Event;
class Layer;
class Touch;

// One registration step: the functions (ended by a null name; null for a
// class with none yet) stored into the class table of the Lua class, and
// the class's collector, set as its ".collector" when there is one.
struct LuaManualStep {
    const char* luaClass;
    const luaL_Reg* functions;
    lua_CFunction collector;
};

// The steps in their fixed order.
extern const LuaManualStep kLuaCoreManualSteps[];
extern const size_t kLuaCoreManualStepCount;

// The functions of the classes filled so far.
extern const luaL_Reg kLuaManualNodeFunctions[];
extern const luaL_Reg kLuaManualMenuItemFunctions[];
extern const luaL_Reg kLuaManualSchedulerFunctions[];
extern const luaL_Reg kLuaManualCallFuncFunctions[];
extern const luaL_Reg kLuaManualTextureCacheFunctions[];
extern const luaL_Reg kLuaManualUserDefaultFunctions[];
extern const luaL_Reg kLuaManualConsoleFunctions[];
extern const luaL_Reg kLuaManualTMXTiledMapFunctions[];
extern const luaL_Reg kLuaManualTMXLayerFunctions[];
extern const luaL_Reg kLuaManualCameraFunctions[];
extern const luaL_Reg kLuaManualListenerKeyboardFunctions[];
extern const luaL_Reg kLuaManualListenerTouchOneByOneFunctions[];
extern const luaL_Reg kLuaManualListenerTouchAllAtOnceFunctions[];
extern const luaL_Reg kLuaManualListenerMouseFunctions[];
extern const luaL_Reg kLuaManualListenerCustomFunctions[];
extern const luaL_Reg kLuaManualListenerAccelerationFunctions[];
extern const luaL_Reg kLuaManualLayerFunctions[];
extern const luaL_Reg kLuaManualGLProgramFunctions[];
extern const luaL_Reg kLuaManualGLProgramStateFunctions[];
extern const luaL_Reg kLuaManualGLViewFunctions[];
extern const luaL_Reg kLuaManualTexture2DFunctions[];
extern const luaL_Reg kLuaManualFileUtilsFunctions[];
extern const luaL_Reg kLuaManualApplicationFunctions[];
extern const luaL_Reg kLuaManualPropertiesFunctions[];

// cc.Properties' ".collector": deletes the object Lua owned.
int lua_veved2er_Properties_collect(lua_State* L);

// Listeners whose callback hands the event to the Lua handler stored under
// the listener (types 36 and 37); autoreleased, null when init fails.
EventListenerAcceleration* createScriptAccelerationListener();
EventListenerCustom* createScriptCustomListener(const std::string& eventName);

// Runs the steps; a class whose table is missing gets nothing. Returns 0.
int lua_register_core_manual_bindings(lua_State* L);

} // namespace veved2d

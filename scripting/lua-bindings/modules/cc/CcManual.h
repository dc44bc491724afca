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
// the class's collector, set as its ".collector" when there is one, and a
// further registration of the class's own, if any.
struct LuaManualStep {
    const char* luaClass;
    const luaL_Reg* functions;
    lua_CFunction collector;
    void (*extra)(lua_State*);
};

// Runs one step: store is handed each function with the class table on
// top (when the registry holds one), then the extra registration runs and
// the collector is set. Stack unchanged.
void luaManualRunStep(lua_State* L, const LuaManualStep& step, void (*store)(lua_State*, const luaL_Reg*));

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
extern const luaL_Reg kLuaManualSequenceFunctions[];
extern const luaL_Reg kLuaManualSpawnFunctions[];
extern const luaL_Reg kLuaManualCardinalSplineByFunctions[];
extern const luaL_Reg kLuaManualCatmullRomByFunctions[];
extern const luaL_Reg kLuaManualCatmullRomToFunctions[];
extern const luaL_Reg kLuaManualBezierByFunctions[];
extern const luaL_Reg kLuaManualBezierToFunctions[];
extern const luaL_Reg kLuaManualActionCameraFunctions[];
extern const luaL_Reg kLuaManualGridActionFunctions[];
extern const luaL_Reg kLuaManualMenuFunctions[];
extern const luaL_Reg kLuaManualMenuItemFontFunctions[];
extern const luaL_Reg kLuaManualMenuItemImageFunctions[];
extern const luaL_Reg kLuaManualMenuItemLabelFunctions[];
extern const luaL_Reg kLuaManualMenuItemSpriteFunctions[];
extern const luaL_Reg kLuaManualMenuItemToggleFunctions[];
extern const luaL_Reg kLuaManualLayerMultiplexFunctions[];
extern const luaL_Reg kLuaManualGLProgramFunctions[];
extern const luaL_Reg kLuaManualGLProgramStateFunctions[];
extern const luaL_Reg kLuaManualGLViewFunctions[];
extern const luaL_Reg kLuaManualTexture2DFunctions[];
extern const luaL_Reg kLuaManualFileUtilsFunctions[];
extern const luaL_Reg kLuaManualApplicationFunctions[];
extern const luaL_Reg kLuaManualPropertiesFunctions[];
extern const luaL_Reg kLuaManualDrawNodeFunctions[];
extern const luaL_Reg kLuaManualAtlasNodeFunctions[];
extern const luaL_Reg kLuaManualLayerColorFunctions[];
extern const luaL_Reg kLuaManualMotionStreakFunctions[];
extern const luaL_Reg kLuaManualParticleBatchNodeFunctions[];
extern const luaL_Reg kLuaManualParticleSystemFunctions[];
extern const luaL_Reg kLuaManualSpriteFunctions[];
extern const luaL_Reg kLuaManualLabelFunctions[];
extern const luaL_Reg kLuaManualSpriteBatchNodeFunctions[];

extern const luaL_Reg kLuaManualSceneFunctions[];
extern const luaL_Reg kLuaManualOrbitCameraFunctions[];
extern const luaL_Reg kLuaManualAutoPolygonFunctions[];

// The node methods of the scene extras (in the cc.Node step's table) and
// the two-number blend functions of the sprite classes.
int lua_veved2er_Node_getPosition(lua_State* L);
int lua_veved2er_Node_setAnchorPoint(lua_State* L);
int lua_veved2er_Node_setContentSize(lua_State* L);
int lua_veved2er_Node_setAdditionalTransform(lua_State* L);
int lua_veved2er_Node_setRotationQuat(lua_State* L);
int lua_veved2er_Sprite_setBlendFunc(lua_State* L);
int lua_veved2er_SpriteBatchNode_setBlendFunc(lua_State* L);

// The collectors of the Lua-owned outline tracer and outline, and the
// outline's "rect" and "filename" variables.
int lua_veved2er_AutoPolygon_collect(lua_State* L);
int lua_veved2er_PolygonInfo_collect(lua_State* L);
void lua_register_polygon_info_variables(lua_State* L);

// Pushes the function the class table at the index holds under name (the
// one a hand-written function replaces, or nil); when that is already self
// behind a held entry (a second registration), the one it keeps in its
// upvalue.
void luaManualPushReplaced(lua_State* L, int classTable, const char* name, lua_CFunction self, int upvalue);
// Calls the replaced function kept in the running function's upvalue with
// the call's arguments and returns its results (none when none is kept).
int luaManualCallReplaced(lua_State* L, int upvalue);

// cc.Properties' ".collector": deletes the object Lua owned.
int lua_veved2er_Properties_collect(lua_State* L);

// Listeners whose callback hands the event to the Lua handler stored under
// the listener (types 36 and 37); autoreleased, null when init fails.
EventListenerAcceleration* createScriptAccelerationListener();
EventListenerCustom* createScriptCustomListener(const std::string& eventName);

// Runs the steps; a class whose table is missing gets nothing. Returns 0.
int lua_register_core_manual_bindings(lua_State* L);

} // namespace veved2d

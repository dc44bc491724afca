/*
 * Stores hand-written functions into class tables that Lua's registry already holds, wrapped so
 * that C++ exceptions and recorded engine assertions reach Lua as errors. Registration walks a
 * fixed list of steps: luaManualRunStep finds the class table and hands each function to
 * storeBehindBoundary, which keeps the entry it displaces as upvalue 2 of a new closure. At call
 * time manualBoundary runs the function, which can reach that displaced entry through
 * luaManualCallReplaced. The class tables have to exist before registration runs, since the step
 * runner does not create them.
 */
#include "scripting/lua-bindings/modules/cc/CcManual.h"

#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-engine/LuaCallHold.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"

#include <exception>

namespace veved2d {

// Each name is a registry key and has to match the one its class table was stored under, otherwise
// the step's functions are not stored. The last three rows bring a collector; the last one has no
// function list and adds its variables through the extra registration.
const LuaManualStep kLuaCoreManualSteps[] = {
    {"cc.Node", kLuaManualNodeFunctions, nullptr, nullptr},
    {"cc.Scene", kLuaManualSceneFunctions, nullptr, nullptr},
    {"cc.Layer", kLuaManualLayerFunctions, nullptr, nullptr},
    {"cc.MenuItem", kLuaManualMenuItemFunctions, nullptr, nullptr},
    {"cc.MenuItemImage", kLuaManualMenuItemImageFunctions, nullptr, nullptr},
    {"cc.MenuItemLabel", kLuaManualMenuItemLabelFunctions, nullptr, nullptr},
    {"cc.MenuItemFont", kLuaManualMenuItemFontFunctions, nullptr, nullptr},
    {"cc.MenuItemSprite", kLuaManualMenuItemSpriteFunctions, nullptr, nullptr},
    {"cc.MenuItemToggle", kLuaManualMenuItemToggleFunctions, nullptr, nullptr},
    {"cc.Menu", kLuaManualMenuFunctions, nullptr, nullptr},
    {"cc.Scheduler", kLuaManualSchedulerFunctions, nullptr, nullptr},
    {"cc.Sequence", kLuaManualSequenceFunctions, nullptr, nullptr},
    {"cc.CallFunc", kLuaManualCallFuncFunctions, nullptr, nullptr},
    {"cc.Spawn", kLuaManualSpawnFunctions, nullptr, nullptr},
    {"cc.CardinalSplineBy", kLuaManualCardinalSplineByFunctions, nullptr, nullptr},
    {"cc.CatmullRomBy", kLuaManualCatmullRomByFunctions, nullptr, nullptr},
    {"cc.CatmullRomTo", kLuaManualCatmullRomToFunctions, nullptr, nullptr},
    {"cc.BezierBy", kLuaManualBezierByFunctions, nullptr, nullptr},
    {"cc.BezierTo", kLuaManualBezierToFunctions, nullptr, nullptr},
    {"cc.DrawNode", kLuaManualDrawNodeFunctions, nullptr, nullptr},
    {"cc.Sprite", kLuaManualSpriteFunctions, nullptr, nullptr},
    {"cc.LayerColor", kLuaManualLayerColorFunctions, nullptr, nullptr},
    {"cc.LayerMultiplex", kLuaManualLayerMultiplexFunctions, nullptr, nullptr},
    {"cc.ParticleSystem", kLuaManualParticleSystemFunctions, nullptr, nullptr},
    {"cc.FileUtils", kLuaManualFileUtilsFunctions, nullptr, nullptr},
    {"cc.UserDefault", kLuaManualUserDefaultFunctions, nullptr, nullptr},
    {"cc.GLProgram", kLuaManualGLProgramFunctions, nullptr, nullptr},
    {"cc.Texture2D", kLuaManualTexture2DFunctions, nullptr, nullptr},
    {"cc.SpriteBatchNode", kLuaManualSpriteBatchNodeFunctions, nullptr, nullptr},
    {"cc.EventListenerKeyboard", kLuaManualListenerKeyboardFunctions, nullptr, nullptr},
    {"cc.EventListenerTouchOneByOne", kLuaManualListenerTouchOneByOneFunctions, nullptr, nullptr},
    {"cc.EventListenerTouchAllAtOnce", kLuaManualListenerTouchAllAtOnceFunctions, nullptr, nullptr},
    {"cc.EventListenerMouse", kLuaManualListenerMouseFunctions, nullptr, nullptr},
    {"cc.EventListenerCustom", kLuaManualListenerCustomFunctions, nullptr, nullptr},
    {"cc.EventListenerAcceleration", kLuaManualListenerAccelerationFunctions, nullptr, nullptr},
    {"cc.ActionCamera", kLuaManualActionCameraFunctions, nullptr, nullptr},
    {"cc.GridAction", kLuaManualGridActionFunctions, nullptr, nullptr},
    {"cc.MotionStreak", kLuaManualMotionStreakFunctions, nullptr, nullptr},
    {"cc.AtlasNode", kLuaManualAtlasNodeFunctions, nullptr, nullptr},
    {"cc.ParticleBatchNode", kLuaManualParticleBatchNodeFunctions, nullptr, nullptr},
    {"cc.Label", kLuaManualLabelFunctions, nullptr, nullptr},
    {"cc.TMXTiledMap", kLuaManualTMXTiledMapFunctions, nullptr, nullptr},
    {"cc.Console", kLuaManualConsoleFunctions, nullptr, nullptr},
    {"cc.GLProgramState", kLuaManualGLProgramStateFunctions, nullptr, nullptr},
    {"cc.OrbitCamera", kLuaManualOrbitCameraFunctions, nullptr, nullptr},
    {"cc.TMXLayer", kLuaManualTMXLayerFunctions, nullptr, nullptr},
    {"cc.Application", kLuaManualApplicationFunctions, nullptr, nullptr},
    {"cc.TextureCache", kLuaManualTextureCacheFunctions, nullptr, nullptr},
    {"cc.GLView", kLuaManualGLViewFunctions, nullptr, nullptr},
    {"cc.Camera", kLuaManualCameraFunctions, nullptr, nullptr},
    {"cc.Properties", kLuaManualPropertiesFunctions, lua_veved2er_Properties_collect, nullptr},
    {"cc.AutoPolygon", kLuaManualAutoPolygonFunctions, lua_veved2er_AutoPolygon_collect, nullptr},
    {"cc.PolygonInfo", nullptr, lua_veved2er_PolygonInfo_collect, lua_register_polygon_info_variables},
};
const size_t kLuaCoreManualStepCount = sizeof(kLuaCoreManualSteps) / sizeof(kLuaCoreManualSteps[0]);

namespace {

// The boundary of every hand-written function: a C++ exception becomes the
// binder's error record, raised once the handler scope has ended, and an
// assertion the engine recorded during the call is raised here, not by a
// later unrelated call.
int manualBoundary(lua_State* L)
{
    // Upvalue 1 points at the row itself, not at a copy, so the function arrays must stay in place
    // for as long as Lua can call the closure.
    const auto* reg = static_cast<const luaL_Reg*>(lua_touserdata(L, lua_upvalueindex(1)));
    LuaErrorRecord err;
    int results = 0;
    try {
        // A plain C++ call inside the same Lua frame, so the function sees the caller's arguments
        // and this closure's upvalues, among them the displaced entry at index 2.
        results = reg->func(L);
    } catch (const std::exception& e) {
        err.text = LuaErrorText::Message;
        err.setMessage(e.what());
    } catch (...) {
        err.set(LuaErrorText::Fixed, luaerr_text::kUnknownException);
    }
    if (err)
        return luaerr_raise_held(L, err);
    luaerr_raise_pending_assert(L);
    return results;
}

// Stores the function behind the boundary into the class table on top,
// keeping the one it replaces (upvalue 2) for the forms handed back to it.
void storeBehindBoundary(lua_State* L, const luaL_Reg* f)
{
    // Kept as an absolute index because the pushes below move the top. With the table at 5, the
    // name goes to 6, the row to 7 and the displaced entry to 8; the closure takes the last two
    // and lands at 7, and lua_rawset pops name and closure, leaving the table on top for the next
    // function.
    const int classTable = lua_gettop(L);
    lua_pushstring(L, f->name);
    lua_pushlightuserdata(L, const_cast<luaL_Reg*>(f));
    luaManualPushReplaced(L, classTable, f->name, manualBoundary, 2);
    luahold_push_closure(L, manualBoundary, 2);
    lua_rawset(L, classTable);
}

} // namespace

void luaManualPushReplaced(lua_State* L, int classTable, const char* name, lua_CFunction self, int upvalue)
{
    // The name is pushed before the table is read, so classTable must be an absolute index: -1
    // would by then mean the name. The raw read ignores metatables, so a function the class merely
    // inherits gives nil.
    lua_pushstring(L, name);
    lua_rawget(L, classTable);
    // Without this test a second registration would keep the first one's wrapper as the displaced
    // entry, and calling it would run the hand-written function again instead of the binding it
    // replaced.
    if (lua_iscfunction(L, -1) && luahold_target(L, -1) == self) {
        // lua_getupvalue pushes nothing for an index out of range; the nil keeps the result at one
        // value once the wrapper is removed.
        if (!lua_getupvalue(L, -1, upvalue))
            lua_pushnil(L);
        lua_remove(L, -2);
    }
}

int luaManualCallReplaced(lua_State* L, int upvalue)
{
    if (!lua_isfunction(L, lua_upvalueindex(upvalue)))
        return 0;
    // The whole stack counts as arguments, so the caller must not have left values of its own
    // there. With three arguments the function is pushed at 4 and moved to 1, the arguments shift
    // to 2 through 4, and after the call only the results remain, so the top is their count.
    const int argc = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(upvalue));
    lua_insert(L, 1);
    lua_call(L, argc, LUA_MULTRET);
    return lua_gettop(L);
}

void luaManualRunStep(lua_State* L, const LuaManualStep& step, void (*store)(lua_State*, const luaL_Reg*))
{
    lua_pushstring(L, step.luaClass);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        for (const luaL_Reg* f = step.functions; f && f->name; ++f)
            store(L, f);
        luaManualNoteStored(step.luaClass, step.functions);
    }
    lua_pop(L, 1);
    if (step.extra)
        step.extra(L);
    if (step.collector) {
        // Looked up again because the first copy was popped before the extra registration ran; a
        // table which that registration put under this name is found too.
        lua_pushstring(L, step.luaClass);
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (lua_istable(L, -1)) {
            lua_pushstring(L, ".collector");
            lua_pushcfunction(L, step.collector);
            lua_rawset(L, -3);
        }
        lua_pop(L, 1);
    }
}

int lua_register_core_manual_bindings(lua_State* L)
{
    if (!L)
        return 0;
    for (size_t i = 0; i < kLuaCoreManualStepCount; ++i)
        luaManualRunStep(L, kLuaCoreManualSteps[i], storeBehindBoundary);
    return 0;
}

} // namespace veved2d

/*
 * Stores hand-written functions into the cc class tables that are already in the Lua registry. The
 * registration walks the step table, keeps a function it replaces under a prefixed name and puts a
 * closure over manualBoundary in its place. A call from Lua then enters manualBoundary, which
 * finds the real function through its upvalue and turns a C++ exception into a Lua error. The
 * generated classes have to be registered first, because a step whose class table is missing
 * stores nothing.
 */
#include "scripting/lua-bindings/manual/LuaCoreManualBindings.h"

#include "scripting/lua-bindings/binder/LuaErrorTexts.h"

#include <exception>

namespace veved2d {

// Only the last three steps bring a collector, and cc.PolygonInfo brings nothing else: its
// function list is null, which the registration loop accepts.
const LuaManualStep kLuaCoreManualSteps[] = {
    {"cc.Node", kLuaManualNodeFunctions, nullptr},
    {"cc.Scene", kLuaManualSceneFunctions, nullptr},
    {"cc.Layer", kLuaManualLayerFunctions, nullptr},
    {"cc.MenuItem", kLuaManualMenuItemFunctions, nullptr},
    {"cc.MenuItemImage", kLuaManualMenuItemImageFunctions, nullptr},
    {"cc.MenuItemLabel", kLuaManualMenuItemLabelFunctions, nullptr},
    {"cc.MenuItemFont", kLuaManualMenuItemFontFunctions, nullptr},
    {"cc.MenuItemSprite", kLuaManualMenuItemSpriteFunctions, nullptr},
    {"cc.MenuItemToggle", kLuaManualMenuItemToggleFunctions, nullptr},
    {"cc.Menu", kLuaManualMenuFunctions, nullptr},
    {"cc.Scheduler", kLuaManualSchedulerFunctions, nullptr},
    {"cc.Sequence", kLuaManualSequenceFunctions, nullptr},
    {"cc.CallFunc", kLuaManualCallFuncFunctions, nullptr},
    {"cc.Spawn", kLuaManualSpawnFunctions, nullptr},
    {"cc.CardinalSplineBy", kLuaManualCardinalSplineByFunctions, nullptr},
    {"cc.CatmullRomBy", kLuaManualCatmullRomByFunctions, nullptr},
    {"cc.CatmullRomTo", kLuaManualCatmullRomToFunctions, nullptr},
    {"cc.BezierBy", kLuaManualBezierByFunctions, nullptr},
    {"cc.BezierTo", kLuaManualBezierToFunctions, nullptr},
    {"cc.DrawNode", kLuaManualDrawNodeFunctions, nullptr},
    {"cc.Sprite", kLuaManualSpriteFunctions, nullptr},
    {"cc.LayerColor", kLuaManualLayerColorFunctions, nullptr},
    {"cc.LayerMultiplex", kLuaManualLayerMultiplexFunctions, nullptr},
    {"cc.ParticleSystem", kLuaManualParticleSystemFunctions, nullptr},
    {"cc.FileUtils", kLuaManualFileUtilsFunctions, nullptr},
    {"cc.UserDefault", kLuaManualUserDefaultFunctions, nullptr},
    {"cc.GLProgram", kLuaManualGLProgramFunctions, nullptr},
    {"cc.Texture2D", kLuaManualTexture2DFunctions, nullptr},
    {"cc.SpriteBatchNode", kLuaManualSpriteBatchNodeFunctions, nullptr},
    {"cc.EventListenerKeyboard", kLuaManualListenerKeyboardFunctions, nullptr},
    {"cc.EventListenerTouchOneByOne", kLuaManualListenerTouchOneByOneFunctions, nullptr},
    {"cc.EventListenerTouchAllAtOnce", kLuaManualListenerTouchAllAtOnceFunctions, nullptr},
    {"cc.EventListenerMouse", kLuaManualListenerMouseFunctions, nullptr},
    {"cc.EventListenerCustom", kLuaManualListenerCustomFunctions, nullptr},
    {"cc.EventListenerAcceleration", kLuaManualListenerAccelerationFunctions, nullptr},
    {"cc.ActionCamera", kLuaManualActionCameraFunctions, nullptr},
    {"cc.GridAction", kLuaManualGridActionFunctions, nullptr},
    {"cc.MotionStreak", kLuaManualMotionStreakFunctions, nullptr},
    {"cc.AtlasNode", kLuaManualAtlasNodeFunctions, nullptr},
    {"cc.ParticleBatchNode", kLuaManualParticleBatchNodeFunctions, nullptr},
    {"cc.Label", kLuaManualLabelFunctions, nullptr},
    {"cc.TMXTiledMap", kLuaManualTMXTiledMapFunctions, nullptr},
    {"cc.Console", kLuaManualConsoleFunctions, nullptr},
    {"cc.GLProgramState", kLuaManualGLProgramStateFunctions, nullptr},
    {"cc.OrbitCamera", kLuaManualOrbitCameraFunctions, nullptr},
    {"cc.TMXLayer", kLuaManualTMXLayerFunctions, nullptr},
    {"cc.Application", kLuaManualApplicationFunctions, nullptr},
    {"cc.TextureCache", kLuaManualTextureCacheFunctions, nullptr},
    {"cc.GLView", kLuaManualGLViewFunctions, nullptr},
    {"cc.Camera", kLuaManualCameraFunctions, nullptr},
    {"cc.Properties", kLuaManualPropertiesFunctions, lua_veved2er_Properties_collect},
    {"cc.AutoPolygon", kLuaManualAutoPolygonFunctions, lua_veved2er_AutoPolygon_collect},
    {"cc.PolygonInfo", nullptr, lua_veved2er_PolygonInfo_collect},
};
// Computed beside the array because users of the header see it with an unknown size, where sizeof
// cannot be applied.
const size_t kLuaCoreManualStepCount = sizeof(kLuaCoreManualSteps) / sizeof(kLuaCoreManualSteps[0]);

namespace {

// The boundary of every hand-written function: a C++ exception becomes the
// binder's error record, raised once the handler scope has ended, and an
// assertion the engine recorded during the call is raised here, not by a
// later unrelated call.
int manualBoundary(lua_State* L)
{
    // The upvalue is the address of a row in a function list, not a copy, so the lists must stay
    // in place for as long as Lua can call the functions.
    const auto* reg = static_cast<const luaL_Reg*>(lua_touserdata(L, lua_upvalueindex(1)));
    LuaErrorRecord err;
    int results = 0;
    try {
        results = reg->func(L);
    } catch (const std::exception& e) {
        err.text = LuaErrorText::Message;
        err.setMessage(e.what());
    } catch (...) {
        err.set(LuaErrorText::Fixed, luaerr_text::kUnknownException);
    }
    // Raised outside the try block because a Lua built as C leaves by longjmp, which would skip
    // the end of the handler and leave the caught exception unreleased.
    if (err)
        return luaerr_raise(L, err);
    luaerr_raise_pending_assert(L);
    return results;
}

} // namespace

int lua_register_core_manual_bindings(lua_State* L)
{
    if (!L)
        return 0;
    for (size_t i = 0; i < kLuaCoreManualStepCount; ++i) {
        const LuaManualStep& step = kLuaCoreManualSteps[i];
        // Class tables are found in the registry under their Lua name. The table stays on top of
        // the stack through the whole function loop.
        lua_pushstring(L, step.luaClass);
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (lua_istable(L, -1)) {
            for (const luaL_Reg* f = step.functions; f && f->name; ++f) {
                // keep what the first registration replaces, for the forms
                // handed back to it
                lua_pushstring(L, kLuaManualGeneratedPrefix);
                lua_pushstring(L, f->name);
                lua_concat(L, 2);
                // lua_rawget consumes its key, so a copy is used for the test and the original
                // stays on the stack for the possible rawset below.
                lua_pushvalue(L, -1);
                lua_rawget(L, -3);
                const bool kept = !lua_isnil(L, -1);
                lua_pop(L, 1);
                lua_pushstring(L, f->name);
                // A raw read ignores metatables, so a function that the class merely inherits is
                // not kept as if it were its own.
                lua_rawget(L, -3);
                // An earlier kept function is not overwritten. If the registration ran twice, the
                // entry would by then be the hand-written closure, and keeping that would lose the
                // generated function. Both branches remove the key and the value, so the class
                // table is on top again.
                if (!kept && !lua_isnil(L, -1))
                    lua_rawset(L, -3);
                else
                    lua_pop(L, 2);
                lua_pushstring(L, f->name);
                // The const_cast is needed only because Lua takes a plain void pointer;
                // manualBoundary reads the row as const again.
                lua_pushlightuserdata(L, const_cast<luaL_Reg*>(f));
                lua_pushcclosure(L, manualBoundary, 1);
                lua_rawset(L, -3);
            }
        }
        lua_pop(L, 1);
        // The step is recognised by its collector, not by its class name, so changing that
        // collector in the table also drops this call.
        if (step.collector == lua_veved2er_PolygonInfo_collect)
            lua_register_polygon_info_variables(L);
        // The class table was popped above, so it is looked up again. This runs for a null
        // function list too.
        if (step.collector) {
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
    return 0;
}

} // namespace veved2d

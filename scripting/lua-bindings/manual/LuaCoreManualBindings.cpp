#include "scripting/lua-bindings/manual/LuaCoreManualBindings.h"

#include "scripting/lua-bindings/binder/LuaErrorTexts.h"

#include <exception>

namespace veved2d {

const LuaManualStep kLuaCoreManualSteps[] = {
    {"cc.Node", kLuaManualNodeFunctions, nullptr},
    {"cc.Scene", nullptr, nullptr},
    {"cc.Layer", kLuaManualLayerFunctions, nullptr},
    {"cc.MenuItem", kLuaManualMenuItemFunctions, nullptr},
    {"cc.MenuItemImage", nullptr, nullptr},
    {"cc.MenuItemLabel", nullptr, nullptr},
    {"cc.MenuItemFont", nullptr, nullptr},
    {"cc.MenuItemSprite", nullptr, nullptr},
    {"cc.MenuItemToggle", nullptr, nullptr},
    {"cc.Menu", nullptr, nullptr},
    {"cc.Scheduler", kLuaManualSchedulerFunctions, nullptr},
    {"cc.Sequence", nullptr, nullptr},
    {"cc.CallFunc", kLuaManualCallFuncFunctions, nullptr},
    {"cc.Spawn", nullptr, nullptr},
    {"cc.CardinalSplineBy", nullptr, nullptr},
    {"cc.CatmullRomBy", nullptr, nullptr},
    {"cc.CatmullRomTo", nullptr, nullptr},
    {"cc.BezierBy", nullptr, nullptr},
    {"cc.BezierTo", nullptr, nullptr},
    {"cc.DrawNode", nullptr, nullptr},
    {"cc.Sprite", nullptr, nullptr},
    {"cc.LayerColor", nullptr, nullptr},
    {"cc.LayerMultiplex", nullptr, nullptr},
    {"cc.ParticleSystem", nullptr, nullptr},
    {"cc.FileUtils", kLuaManualFileUtilsFunctions, nullptr},
    {"cc.UserDefault", kLuaManualUserDefaultFunctions, nullptr},
    {"cc.GLProgram", kLuaManualGLProgramFunctions, nullptr},
    {"cc.Texture2D", kLuaManualTexture2DFunctions, nullptr},
    {"cc.SpriteBatchNode", nullptr, nullptr},
    {"cc.EventListenerKeyboard", kLuaManualListenerKeyboardFunctions, nullptr},
    {"cc.EventListenerTouchOneByOne", kLuaManualListenerTouchOneByOneFunctions, nullptr},
    {"cc.EventListenerTouchAllAtOnce", kLuaManualListenerTouchAllAtOnceFunctions, nullptr},
    {"cc.EventListenerMouse", kLuaManualListenerMouseFunctions, nullptr},
    {"cc.EventListenerCustom", kLuaManualListenerCustomFunctions, nullptr},
    {"cc.EventListenerAcceleration", kLuaManualListenerAccelerationFunctions, nullptr},
    {"cc.ActionCamera", nullptr, nullptr},
    {"cc.GridAction", nullptr, nullptr},
    {"cc.MotionStreak", nullptr, nullptr},
    {"cc.AtlasNode", nullptr, nullptr},
    {"cc.ParticleBatchNode", nullptr, nullptr},
    {"cc.Label", nullptr, nullptr},
    {"cc.TMXTiledMap", kLuaManualTMXTiledMapFunctions, nullptr},
    {"cc.Console", kLuaManualConsoleFunctions, nullptr},
    {"cc.GLProgramState", kLuaManualGLProgramStateFunctions, nullptr},
    {"cc.OrbitCamera", nullptr, nullptr},
    {"cc.TMXLayer", kLuaManualTMXLayerFunctions, nullptr},
    {"cc.Application", kLuaManualApplicationFunctions, nullptr},
    {"cc.TextureCache", kLuaManualTextureCacheFunctions, nullptr},
    {"cc.GLView", kLuaManualGLViewFunctions, nullptr},
    {"cc.Camera", kLuaManualCameraFunctions, nullptr},
    {"cc.Properties", kLuaManualPropertiesFunctions, lua_veved2er_Properties_collect},
    {"cc.AutoPolygon", nullptr, nullptr},
    {"cc.PolygonInfo", nullptr, nullptr},
};
const size_t kLuaCoreManualStepCount = sizeof(kLuaCoreManualSteps) / sizeof(kLuaCoreManualSteps[0]);

namespace {

// The boundary of every hand-written function: a C++ exception becomes the
// binder's error record, raised once the handler scope has ended, and an
// assertion the engine recorded during the call is raised here, not by a
// later unrelated call.
int manualBoundary(lua_State* L)
{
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
        lua_pushstring(L, step.luaClass);
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (lua_istable(L, -1)) {
            for (const luaL_Reg* f = step.functions; f && f->name; ++f) {
                lua_pushstring(L, f->name);
                lua_pushlightuserdata(L, const_cast<luaL_Reg*>(f));
                lua_pushcclosure(L, manualBoundary, 1);
                lua_rawset(L, -3);
            }
        }
        lua_pop(L, 1);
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

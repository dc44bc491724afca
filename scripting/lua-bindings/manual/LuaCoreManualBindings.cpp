#include "scripting/lua-bindings/manual/LuaCoreManualBindings.h"

namespace veved2d {

const LuaManualStep kLuaCoreManualSteps[] = {
    {"cc.Node", kLuaManualNodeFunctions, nullptr},
    {"cc.Scene", nullptr, nullptr},
    {"cc.Layer", nullptr, nullptr},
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
    {"cc.FileUtils", nullptr, nullptr},
    {"cc.UserDefault", nullptr, nullptr},
    {"cc.GLProgram", nullptr, nullptr},
    {"cc.Texture2D", nullptr, nullptr},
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
    {"cc.TMXTiledMap", nullptr, nullptr},
    {"cc.Console", kLuaManualConsoleFunctions, nullptr},
    {"cc.GLProgramState", nullptr, nullptr},
    {"cc.OrbitCamera", nullptr, nullptr},
    {"cc.TMXLayer", nullptr, nullptr},
    {"cc.Application", nullptr, nullptr},
    {"cc.TextureCache", kLuaManualTextureCacheFunctions, nullptr},
    {"cc.GLView", nullptr, nullptr},
    {"cc.Camera", nullptr, nullptr},
    {"cc.Properties", nullptr, nullptr},
    {"cc.AutoPolygon", nullptr, nullptr},
    {"cc.PolygonInfo", nullptr, nullptr},
};
const size_t kLuaCoreManualStepCount = sizeof(kLuaCoreManualSteps) / sizeof(kLuaCoreManualSteps[0]);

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
                lua_pushcfunction(L, f->func);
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

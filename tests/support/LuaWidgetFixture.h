#pragma once

// Lua widget tests: the Lua scene fixture (a real window, the test clock,
// a running scene as the global "scene") with the "ccui" module and its
// hand-written methods registered, one finger touching world points through
// the director's real event dispatcher, a temporary directory for grey
// images (png), and in Lua:
//   sendTouch(phase, x, y)  phase "began", "moved", "ended" or "cancelled"
//                           at the world point (x, y)
//   record(name)            a handler that appends "name(arg, ...)" to the
//                           list calls() returns (objects as their Lua class)

#include "scripting/lua-bindings/modules/ccui/UiManual.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "support/Finger.h"
#include "support/GreyImageDir.h"
#include "support/LuaSceneFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace testsupport {

class LuaWidgetFixture : public LuaSceneFixture<GLTestFixture>, protected GreyImageDir {
protected:
    void SetUp() override
    {
        LuaSceneFixture::SetUp();
        veved2d::lua_register_ccui_manual(L);
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, sendTouchFromLua, 1);
        lua_setglobal(L, "sendTouch");
        run(R"lua(
            recorded = {}
            function record(name)
                return function(...)
                    local args = {}
                    for i = 1, select("#", ...) do
                        local v = select(i, ...)
                        args[i] = type(v) == "userdata" and tolua.type(v) or tostring(v)
                    end
                    recorded[#recorded + 1] = name .. "(" .. table.concat(args, ", ") .. ")"
                end
            end)lua");
    }

    void TearDown() override
    {
        finger.lift(view, director);
        // the scene's widgets go while the engine can release their handlers
        scene->removeAllChildren();
        if (veved2d::AutoreleasePool* pool = veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool())
            pool->clear();
        // (a test may have removed the engine, and its state with it)
        if (veved2d::ScriptEngineRegistry::getInstance()->getScriptEngine() == engine) {
            lua_pushnil(L);
            lua_setglobal(L, "sendTouch");
        }
        LuaSceneFixture::TearDown();
    }

    using Phase = Finger::Phase;
    void touch(Phase phase, const veved2d::Vec2& world) { finger.send(view, director, phase, world); }
    void tap(const veved2d::Vec2& world)
    {
        touch(Phase::Begin, world);
        touch(Phase::End, world);
    }

    // The records since the last call, blank-separated, then forgotten.
    std::string calls()
    {
        const std::string text = eval("table.concat(recorded, ' ')");
        runLua(L, "recorded = {}");
        return text;
    }

    // Whether the handler id still holds a Lua function.
    bool handlerAlive(int handler)
    {
        lua_pushstring(L, TOLUA_REFID_FUNCTION_MAPPING);
        lua_rawget(L, LUA_REGISTRYINDEX);
        lua_rawgeti(L, -1, handler);
        const bool alive = lua_isfunction(L, -1);
        lua_pop(L, 2);
        return alive;
    }

    // The handler ids recorded for the object under the custom types, in order.
    static std::vector<int> customHandlers(void* object)
    {
        std::vector<int> ids;
        for (int type = static_cast<int>(veved2d::ScriptHandlerMgr::HandlerType::EVENT_CUSTOM_BEGAN);; ++type) {
            const int id = veved2d::ScriptHandlerMgr::getInstance()->getScriptHandler(
                object, static_cast<veved2d::ScriptHandlerMgr::HandlerType>(type));
            if (!id)
                return ids;
            ids.push_back(id);
        }
    }

    Finger finger;

private:
    static int sendTouchFromLua(lua_State* L)
    {
        auto* self = static_cast<LuaWidgetFixture*>(lua_touserdata(L, lua_upvalueindex(1)));
        const char* name = lua_tostring(L, 1);
        const veved2d::Vec2 world(static_cast<float>(lua_tonumber(L, 2)), static_cast<float>(lua_tonumber(L, 3)));
        static const struct {
            const char* name;
            Phase phase;
        } kPhases[] = {{"began", Phase::Begin}, {"moved", Phase::Move}, {"ended", Phase::End},
                       {"cancelled", Phase::Cancel}};
        for (const auto& p : kPhases) {
            if (name && std::strcmp(name, p.name) == 0) {
                self->touch(p.phase, world);
                return 0;
            }
        }
        return luaL_error(L, "sendTouch: unknown phase '%s'", name ? name : "nil");
    }
};

} // namespace testsupport

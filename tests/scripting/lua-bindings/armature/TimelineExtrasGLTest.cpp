// The timeline extras, over stand-in class tables for those timeline classes
// that the studio module does not register yet.

#include "tests/scripting/lua-bindings/armature/ArmatureLuaFixture.h"

#include "engine/editor-support/studio/timeline/ActionTimeline.h"
#include "engine/editor-support/studio/timeline/ActionTimelineCache.h"
#include "engine/editor-support/studio/timeline/Frame.h"

#include <gtest/gtest.h>

namespace armaturelua_test {

namespace tl = vevedstudio::timeline;

// The tables below store this as a function pointer, so the type name is looked up when the
// pointer is called, not when the table is built.
template <class T>
const char* typeNameOf()
{
    return typeid(T).name();
}

// EventFrame names ccs.Frame as its base and therefore follows it, as SetUp registers the rows in
// this order. The rows bring no methods; those under test come from the studio extras.
const veved2d::binder::ClassTable kTimelineStandIns[] = {
    {"ccs.Frame", "Frame", "cc.Ref", &typeNameOf<tl::Frame>, nullptr, 0, nullptr},
    {"ccs.EventFrame", "EventFrame", "ccs.Frame", &typeNameOf<tl::EventFrame>, nullptr, 0, nullptr},
    {"ccs.ActionTimeline", "ActionTimeline", "cc.Action", &typeNameOf<tl::ActionTimeline>, nullptr, 0, nullptr},
    {"ccs.ActionTimelineCache", "ActionTimelineCache", "", &typeNameOf<tl::ActionTimelineCache>, nullptr, 0, nullptr},
};

class TimelineExtrasLua : public ArmatureLua {
protected:
    void SetUp() override
    {
        ArmatureLua::SetUp();
        lua_getglobal(L, "ccs");
        for (const auto& cls : kTimelineStandIns) {
            lua_pushstring(L, cls.luaType);
            lua_rawget(L, LUA_REGISTRYINDEX);
            const bool registered = lua_istable(L, -1);
            lua_pop(L, 1);
            if (!registered)
                veved2d::binder::registerClass(L, veved2d::kStudioModule, cls);
        }
        lua_pop(L, 1);
        veved2d::lua_register_studio_manual(L);
    }
};

TEST_F(TimelineExtrasLua, CacheInstanceUnderItsFixedName)
{
    check({
        {"tolua.type(ccs.ActionTimelineCache:getInstance())", "ccs.ActionTimelineCache"},
        {"ccs.ActionTimelineCache:getInstance(1)", testsupport::staticCount("ccs.ActionTimelineCache:getInstance", 1, 0)},
    });
}

TEST_F(TimelineExtrasLua, FrameEventHandlerGetsTheFrameAsItsClass)
{
    auto* timeline = keep(tl::ActionTimeline::create());
    global("timeline", timeline);
    auto* event = keep(tl::EventFrame::create());
    event->setEvent("boom");
    run("got = {} handler = function(frame) got[#got + 1] = tolua.type(frame) end "
        "timeline:setFrameEventCallFunc(handler)");
    check({
        {"timeline:setFrameEventCallFunc()",
         "<error: 'setFrameEventCallFunc' function of ActionTimeline has wrong number of arguments: 0, was "
         "expecting 1\n>"},
        {"ccs.ActionTimeline.setFrameEventCallFunc(scene, print)",
         "<error: invalid 'self' in function 'setFrameEventCallFunc'>"},
    });
    // Emitting from C++ needs no playing timeline. The handler must see the frame as
    // ccs.EventFrame, not as its base ccs.Frame.
    timeline->emitFrameEvent(event);
    EXPECT_EQ(eval("table.concat(got, ',')"), "ccs.EventFrame");
    // the id goes with the last copy of the callback
    ASSERT_TRUE(functionKept("handler"));
    // The global handler still holds the function, so the check below is about the id alone.
    timeline->clearFrameEventCallFunc();
    EXPECT_FALSE(functionKept("handler"));
}

} // namespace armaturelua_test

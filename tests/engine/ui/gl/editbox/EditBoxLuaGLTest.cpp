/*
 * Clicks and types into an edit box in a real GL window, then checks the order in which a C++
 * observer and a Lua handler hear of the editing. The fixture opens the window, runs a scene and
 * steps the director by hand. Both listeners append to the same log, the Lua side through a C
 * closure that carries the log's address, so one comparison proves the sequence.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/ui/editbox/EditBox.h"
#include "scripting/lua-engine/ToluaFix.h"

#include "engine/platform/ImageTestSupport.h"
#include "engine/ui/gl/EditBoxTyping.h"
#include "support/LuaTestHost.h"
#include "support/TestClock.h"

#include <string>
#include <vector>

namespace editboxluatest {

using Log = std::vector<std::string>;
using veved2d::ui::EditBox;

// The Lua engine of the test host with a window and a running scene.
class EditBoxLua : public testsupport::LuaTestHost {
protected:
    void SetUp() override
    {
        LuaTestHost::SetUp();
        director = veved2d::Director::getInstance();
        view = veved2d::GLViewImpl::createWithRect("veved-gl-test", veved2d::Rect(0, 0, 160, 120));
        ASSERT_NE(view, nullptr) << "no GL window (run under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1)";
        // Paired with the release in TearDown, so the view outlasts the director's own shutdown.
        view->retain();
        director->setOpenGLView(view);
        director->startAnimation();
        scene = veved2d::Scene::create();
        director->runWithScene(scene);
        frame();
    }

    void TearDown() override
    {
        if (veved2d::AutoreleasePool* pool = veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool())
            pool->clear();
        if (director) {
            director->end();
            director->mainLoop();
        }
        // Null when the window could not be made: the assertion leaves SetUp early, but TearDown
        // still runs.
        if (view)
            view->release();
        LuaTestHost::TearDown();
    }

    void frame()
    {
        clock.advanceMicroseconds(16667);
        director->mainLoop();
    }

    // Lua's note(text) appends to the log.
    static int note(lua_State* state)
    {
        // Upvalue 1 is the log's address, bound when the test pushes the closure.
        auto* log = static_cast<Log*>(lua_touserdata(state, lua_upvalueindex(1)));
        log->push_back(luaL_checkstring(state, 1));
        return 0;
    }

    testsupport::TestClock clock;
    veved2d::Director* director = nullptr;
    veved2d::GLViewImpl* view = nullptr;
    veved2d::Scene* scene = nullptr;
    Log log;
    editboxtyping::LoggingObserver observer{&log};
};

TEST_F(EditBoxLua, TheLuaHandlerHearsEachEventAfterTheObserver)
{
    const imagetest::Bytes image = imagetest::encodeRGBAPNG(4, 4, imagetest::Bytes(4 * 4 * 4, 200));
    EditBox* box = EditBox::create(veved2d::Size(100, 30), writeFile("box.png", std::string(image.begin(), image.end())));
    // The middle of the window, so the click at (80, 60) hits it whichever way y is counted.
    box->setPosition(veved2d::Vec2(80, 60));
    box->setInputMode(6);
    box->setObserver(&observer);
    scene->addChild(box);
    frame();

    lua_pushlightuserdata(L, &log);
    lua_pushcclosure(L, &EditBoxLua::note, 1);
    lua_setglobal(L, "note");
    // select('#', ...) counts the arguments after the name, so "lua began 2" means the name and
    // one more.
    ASSERT_EQ(run("function onEdit(name, ...) note('lua ' .. name .. ' ' .. (select('#', ...) + 1)) end"), 0);
    lua_getglobal(L, "onEdit");
    const int handler = toluafixRegisterFunction(L, lua_gettop(L));
    lua_pop(L, 1);
    box->registerScriptEditBoxHandler(handler);

    GLFWwindow* window = view->getWindow();
    editboxtyping::clickAt(window, 80, 60);
    editboxtyping::typeInto(window, U"o");
    editboxtyping::pressKey(window, GLFW_KEY_ENTER);
    // Enter gives the observer three calls before Lua hears of the end, and "action 0" has no Lua
    // counterpart.
    EXPECT_EQ(log, (Log{"began", "lua began 2", "changed o", "lua changed 2", "action 0", "ended", "return",
                        "lua ended 2", "lua return 2"}));

    // Unregistered: the observer alone.
    box->unregisterScriptEditBoxHandler();
    log.clear();
    editboxtyping::clickAt(window, 80, 60);
    EXPECT_EQ(log, Log{"began"});
}

} // namespace editboxluatest

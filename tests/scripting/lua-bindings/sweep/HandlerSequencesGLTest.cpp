// For every kind of handler a script can register: handlers that take
// their sender out of the scene, let go of it, reload its data or end what
// dispatched them, with the real event driven (touches through the view,
// physics steps, frames, transfers from a loopback server); see
// handlers.lua. The process must not end, and every kind's handlers must
// have been called.

#include "engine/base/settings/UserDefault.h"
#include "engine/base/events/EventAcceleration.h"
#include "engine/base/events/EventKeyboard.h"
#include "engine/base/events/EventMouse.h"
#include "engine/extensions/assets-manager/HotUpdateFixture.h"
#include "support/Finger.h"
#include "support/HttpTestServer.h"
#include "support/LuaApiSweep.h"
#include "support/NavMeshFiles.h"
#include "support/SpineFiles.h"
#include "support/WebSocketTestServer.h"
#include "tests/scripting/lua-bindings/armature/ArmatureLuaFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace veved2d;

namespace {

// The kinds handlers.lua drives, each a case.
const char* const kKinds[] = {"touch",      "widget",     "control",        "table",      "action",
                              "physics contact", "navigation", "armature", "timeline", "assets manager",
                              "network",    "skeleton",   "event listener", "draw",       "async load",
                              "menu",       "node event", "scheduler"};

// The using-declaration makes publishOn callable from writeFiles, which is outside that class
// hierarchy. It is called on the type itself, so no Manifests object is made.
struct Manifests : hotupdatetest::HotUpdateTest {
    using HotUpdateTest::publishOn;
};

// A library's own assertion aborts without the sanitizer's report: the run
// that was going on is printed all the same.
void printRunOnAbort(int)
{
    testsupport::sweep::printLastCall();
    // The default action goes back in before the raise; otherwise the second SIGABRT would enter
    // this handler again instead of ending the process.
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

// A script beside sweep.lua.
std::string sweepFile(const char* name)
{
    std::string path = VEVED_SWEEP_SCRIPT;
    // "/a/sweep.lua" with "forms.lua" gives "/a/forms.lua". Without a slash rfind returns npos,
    // npos + 1 wraps to 0, and the bare name is left.
    return path.substr(0, path.rfind('/') + 1) + name;
}

// The fields of a form's result, "a|b|...".
std::vector<std::string> fields(const std::string& result)
{
    std::vector<std::string> parts;
    // The test is <=, not <, so an empty last field still counts: "3||" gives "3", "" and "". Even
    // an empty result yields one field, which is why the tests may print parts[0] before they know
    // the count. After the last field bar equals the size, so at passes it and the loop ends.
    for (size_t at = 0, bar; at <= result.size(); at = bar + 1) {
        bar = result.find('|', at);
        if (bar == std::string::npos)
            bar = result.size();
        parts.push_back(result.substr(at, bar - at));
    }
    return parts;
}

class HandlerSequences : public armaturelua_test::ArmatureLua, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        ArmatureLua::SetUp();
        UserDefault::destroyInstance();
        testsupport::sweep::writeImage(root->tmp / "sweep.png");
        root->fs->setWritablePath(root->tmp.path());
        // install gets the address of this member, so it has to be one: a local would be gone by
        // the time a script asks for frames.
        draw = [this](int n) {
            for (int i = 0; i < n; ++i)
                frame();
        };
        ASSERT_EQ("", testsupport::sweep::install(L, &draw, [this] { luaconv_push_object(L, "cc.Scene", scene); }));
        // The fixture travels as upvalue 1 of the closure, where touchFromLua and eventFromLua
        // look it up. As light userdata it is a bare pointer that Lua never collects. The two
        // functions registered with lua_pushcfunction need no fixture.
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, &touchFromLua, 1);
        lua_setglobal(L, "sweep_touch");
        lua_pushcfunction(L, &waitFromLua);
        lua_setglobal(L, "sweep_wait");
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, &eventFromLua, 1);
        lua_setglobal(L, "sweep_event");
        lua_pushcfunction(L, &clearPoolFromLua);
        lua_setglobal(L, "sweep_clear_pool");
        // A fatal assertion in a helper only leaves the helper, so the macro is what stops SetUp
        // too. The call stands before the scripts are run, so that sweep_files is there even for
        // code at their top level.
        ASSERT_NO_FATAL_FAILURE(writeFiles());
        for (const char* script : {"handlers", "forms"}) {
            ASSERT_EQ(0, luaL_loadfile(L, sweepFile((std::string(script) + ".lua").c_str()).c_str()))
                << lua_tostring(L, -1);
            // Each script returns one value, which becomes a global named after the file; the
            // tests reach it as handlers.run or forms.treeEvents. On failure the message is on top
            // of the stack instead, and the assertion prints it.
            ASSERT_EQ(0, lua_pcall(L, 0, 1, 0)) << lua_tostring(L, -1);
            lua_setglobal(L, script);
        }
        std::signal(SIGABRT, &printRunOnAbort);
    }

    void TearDown() override
    {
        std::signal(SIGABRT, SIG_DFL);
        finger.lift(view, director);
        // The children go before the base fixture's TearDown, and the finger is lifted before
        // that, while the nodes it may be touching are still in the scene.
        scene->removeAllChildren();
        testsupport::pendingGLErrors();
        ArmatureLua::TearDown();
        UserDefault::destroyInstance();
    }

    void writeFiles()
    {
        armatureFile("hero");
        webSockets.setEcho(true);
        // Being static, the navigation file is built once per process and then written anew for
        // each test.
        static const std::string nav = testsupport::navmesh::buildTileCacheFile().bytes;
        // The server's update of two files; "missingManifest" names no file.
        const std::string shipped =
            root->tmp.write("shipped.manifest", Manifests::publishOn(server, {{"a.txt", {"alpha"}}, {"b.txt", {"beta"}}}));
        const std::pair<const char*, std::string> files[] = {
            {"armature", "hero.ExportJson"},
            {"image", root->tmp / "sweep.png"},
            {"skeleton", spine.json},
            {"atlas", spine.atlas},
            {"navMesh", root->tmp.write("scene.bin", nav)},
            {"navGeometry", root->tmp.write("scene.gset", testsupport::navmesh::offMeshText())},
            {"manifest", shipped},
            {"missingManifest", root->tmp.path() + "missing.manifest"},
            {"storage", root->tmp.path() + "store"},
            {"http", server.url("/files/a.txt")},
            {"webSocket", "ws://127.0.0.1:" + std::to_string(webSockets.port()) + "/"},
        };
        lua_newtable(L);
        for (const auto& [name, path] : files) {
            // With the value pushed on top, the table is at -2. lua_setfield pops the value, so
            // the table is on top again for the next entry and for lua_setglobal.
            lua_pushstring(L, path.c_str());
            lua_setfield(L, -2, name);
        }
        lua_setglobal(L, "sweep_files");
    }

    // Raise no Lua error while a C++ object lives in these frames.
    static int touchFromLua(lua_State* L)
    {
        static const struct {
            const char* name;
            testsupport::Finger::Phase phase;
        } kPhases[] = {{"began", testsupport::Finger::Phase::Begin},
                       {"moved", testsupport::Finger::Phase::Move},
                       {"ended", testsupport::Finger::Phase::End},
                       {"cancelled", testsupport::Finger::Phase::Cancel}};
        // All three arguments are checked before anything else happens, since a wrong one leaves
        // the function by a Lua error. The name stays valid while it is compared because the
        // argument is still on the Lua stack.
        const char* name = luaL_checkstring(L, 1);
        const float x = static_cast<float>(luaL_checknumber(L, 2));
        const float y = static_cast<float>(luaL_checknumber(L, 3));
        for (const auto& p : kPhases) {
            if (std::strcmp(name, p.name) == 0) {
                auto* self = static_cast<HandlerSequences*>(lua_touserdata(L, lua_upvalueindex(1)));
                self->finger.send(self->view, self->director, p.phase, Vec2(x, y));
                return 0;
            }
        }
        return luaL_error(L, "sweep_touch: unknown phase '%s'", name);
    }

    static int eventFromLua(lua_State* L)
    {
        const char* kind = luaL_checkstring(L, 1);
        // Unknown kinds are refused here because dispatchEvent takes whatever is neither "key" nor
        // "mouse" as an acceleration.
        if (std::strcmp(kind, "key") != 0 && std::strcmp(kind, "mouse") != 0 && std::strcmp(kind, "acceleration") != 0)
            return luaL_error(L, "sweep_event: unknown kind '%s'", kind);
        auto* self = static_cast<HandlerSequences*>(lua_touserdata(L, lua_upvalueindex(1)));
        self->dispatchEvent(kind);
        return 0;
    }

    void dispatchEvent(const char* kind)
    {
        EventDispatcher* dispatcher = director->getEventDispatcher();
        if (std::strcmp(kind, "key") == 0) {
            EventKeyboard down(EventKeyboard::KeyCode::KEY_ESCAPE, true);
            EventKeyboard up(EventKeyboard::KeyCode::KEY_ESCAPE, false);
            // Events live on this stack frame and are dispatched by pointer, so they last for the
            // dispatch and no longer. The release is sent even when a handler of the press has
            // removed its listener.
            dispatcher->dispatchEvent(&down);
            dispatcher->dispatchEvent(&up);
        } else if (std::strcmp(kind, "mouse") == 0) {
            for (auto type : {EventMouse::MouseEventType::MOUSE_DOWN, EventMouse::MouseEventType::MOUSE_MOVE,
                              EventMouse::MouseEventType::MOUSE_UP, EventMouse::MouseEventType::MOUSE_SCROLL}) {
                EventMouse event(type);
                event.setCursorPosition(80, 60);
                dispatcher->dispatchEvent(&event);
            }
        } else {
            Acceleration sample;
            sample.x = 0.5;
            EventAcceleration event(sample);
            dispatcher->dispatchEvent(&event);
        }
    }

    static int clearPoolFromLua(lua_State*)
    {
        // Clearing the pool in the middle of a handler drops its references at once instead of at
        // the end of the frame, so an object held by nothing else goes while its own handler may
        // still be running.
        if (AutoreleasePool* pool = AutoreleasePoolStack::getInstance()->getCurrentPool())
            pool->clear();
        return 0;
    }

    static int waitFromLua(lua_State* L)
    {
        const lua_Integer ms = luaL_optinteger(L, 1, 1);
        // The wait is held to 0 to 50 ms: -5 becomes 0, 200 becomes 50, and no argument means 1.
        // It blocks this thread, so no frame is drawn meanwhile, but other threads can go on.
        std::this_thread::sleep_for(std::chrono::milliseconds(ms < 0 ? 0 : (ms > 50 ? 50 : ms)));
        return 0;
    }

    std::function<void(int)> draw;
    testsupport::Finger finger;
    // Both servers are members, so they outlast TearDown and are destroyed only with the fixture.
    testsupport::HttpTestServer server;
    testsupport::WebSocketTestServer webSockets;
    spinetest::SpineFiles spine;
};

TEST_P(HandlerSequences, TheEventReachesHandlersThatUndoTheirSender)
{
    const std::string kind = GetParam();
    // eval is given an expression, so the two results are joined inside a function called on the
    // spot. The kind goes into a quoted Lua string, so a name in kKinds must hold no single quote.
    const std::string result =
        eval("(function() local n, problems = handlers.run('" + kind + "') return n .. '|' .. problems end)()");
    std::printf("handlers of kind %s: %s\n", kind.c_str(), result.c_str());
    const size_t bar = result.find('|');
    ASSERT_NE(std::string::npos, bar) << result;
    // atoi stops at the bar: "12|" reads as 12. An empty rest after the bar means that no run had
    // a problem.
    EXPECT_GT(std::atoi(result.c_str()), 0) << "no handler of kind " << kind << " was called";
    EXPECT_EQ("", result.substr(bar + 1)) << "runs whose handler was never called or whose act raised";
    EXPECT_TRUE(scene->isRunning());
}

// The form "during a script call": each row of the kind's senders that
// runs their handler from the script's call, with a handler that ends
// what dispatched it and lets go of the sender (forms.lua).
TEST_P(HandlerSequences, ARowWhoseCallRunsTheHandlerThatUndoesItsSender)
{
    const std::string kind = GetParam();
    const std::vector<std::string> parts = fields(
        eval("(function() local rows, calls, unreachable = forms.duringCalls('" + kind +
             "') return #rows .. '|' .. calls .. '|' .. table.concat(rows, ' ') .. '|' .. unreachable end)()"));
    ASSERT_EQ(4u, parts.size()) << parts[0];
    std::printf("during a script call, kind %s: %s rows of %s called reached: %s%s%s\n", kind.c_str(),
                parts[0].c_str(), parts[1].c_str(), parts[2].c_str(), parts[3].empty() ? "" : "; no row can: ",
                parts[3].c_str());
    // A kind may reach no row only if the script gives a reason in the fourth field: "0|5||reason"
    // passes, "0|5||" fails.
    if (parts[3].empty()) {
        EXPECT_GT(std::atoi(parts[0].c_str()), 0) << "no row of kind " << kind << " ran its handler during its call";
    }
    EXPECT_TRUE(scene->isRunning());
}

// The form "tree events": a node of every node class, and a Lua
// component, whose tree event handlers change the tree around them while
// they enter and leave a running scene (forms.lua).
class TreeEvents : public HandlerSequences {};

// The fixture's parameter is never read here, so a plain TEST_F under a suite name of its own will
// do.
TEST_F(TreeEvents, HandlersThatChangeTheTreeAroundThem)
{
    const std::string result = eval("(function() local reached, all, missed, left = forms.treeEvents()\n"
                                    "return #reached .. '|' .. all .. '|' .. table.concat(reached, ' ') .. '|' .. "
                                    "table.concat(missed, ' ') .. '|' .. table.concat(left, '; ') end)()");
    const std::vector<std::string> parts = fields(result);
    ASSERT_EQ(5u, parts.size()) << result;
    std::printf("tree events: %s of %s kinds reached: %s; no handler called: %s; left out: %s\n", parts[0].c_str(),
                parts[1].c_str(), parts[2].c_str(), parts[3].c_str(), parts[4].c_str());
    // Both counts are compared as text, which also prints them on failure. Kinds in the left-out
    // field are printed but do not fail the test.
    EXPECT_EQ(parts[1], parts[0]) << "kinds whose tree event handlers were never called: " << parts[3];
    EXPECT_TRUE(scene->isRunning());
}

// Every kind the script drives is a case here.
class HandlerKinds : public HandlerSequences {};

TEST_F(HandlerKinds, EveryKindIsACase)
{
    std::string expected;
    for (const char* kind : kKinds)
        expected += std::string(expected.empty() ? "" : ",") + kind;
    // The joined lists must agree in order as well as in content, so a kind added to the script
    // has to be added at the same place in kKinds.
    EXPECT_EQ(expected, eval("table.concat(handlers.kinds(), ',')"));
}

std::string kindName(const ::testing::TestParamInfo<const char*>& info)
{
    // GoogleTest takes only letters, digits and underscores in a parameter's name, so "physics
    // contact" becomes "physics_contact". Names must also stay distinct after the change.
    std::string name = info.param;
    for (char& c : name)
        if (c == ' ')
            c = '_';
    return name;
}

// Each of the 18 kinds runs through both TEST_P bodies, which makes 36 tests, each with its own
// fixture.
INSTANTIATE_TEST_SUITE_P(Kinds, HandlerSequences, ::testing::ValuesIn(kKinds), kindName);

} // namespace

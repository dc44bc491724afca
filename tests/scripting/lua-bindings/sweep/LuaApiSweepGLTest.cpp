// Every row of every class of the cc and ccui modules, on objects made every
// way the class offers, called with a fixed table of hostile arguments (see
// sweep.lua). A call may raise a Lua error or return; the process must not
// end. When it does, the sanitizer's report is followed by the call that
// was running.

#include "support/LuaApiSweep.h"
#include "support/LuaSceneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

using namespace veved2d;

namespace {

// Before main, while the process has its only thread.
const bool kIsolated = (testsupport::sweep::offline() = testsupport::sweep::isolateNetwork());

struct Part {
    const char* module;
    int part;
    int count;
};

void PrintTo(const Part& p, std::ostream* os)
{
    *os << p.module << " part " << p.part << "/" << p.count;
}

std::string nameOf(const ::testing::TestParamInfo<Part>& info)
{
    return std::string(info.param.module) + "_" + std::to_string(info.param.part);
}

class LuaApiSweep : public testsupport::LuaSceneFixture<testsupport::ResourceRootGLFixture>,
                    public ::testing::WithParamInterface<Part> {
protected:
    void SetUp() override
    {
        LuaSceneFixture::SetUp();
        testsupport::sweep::writeImage(root->tmp / "sweep.png");
        root->fs->setWritablePath(root->tmp.path());
        draw = [this](int n) {
            for (int i = 0; i < n; ++i) {
                if (director->getRunningScene() != scene)
                    director->replaceScene(scene);
                if (director->isPaused())
                    director->resume();
                // A stopped animation draws nothing and keeps every
                // autoreleased object until it starts again.
                if (!director->isValid())
                    director->startAnimation();
                frame();
            }
        };
        ASSERT_EQ("", testsupport::sweep::install(L, &draw, [this] { luaconv_push_object(L, "cc.Scene", scene); }));
    }

    void TearDown() override
    {
        // GL errors the hostile values caused are not this test's matter.
        testsupport::pendingGLErrors();
        LuaSceneFixture::TearDown();
    }

    std::function<void(int)> draw;
};

// The classes of the part (every count-th of the module's, sorted by name,
// from the part-th) and their own rows, counted from the module table.
struct Registered {
    int classes = 0;
    int rows = 0;
};

Registered registeredIn(lua_State* L, const Part& p)
{
    std::vector<std::string> names;
    lua_getglobal(L, p.module);
    const int module = lua_gettop(L);
    if (lua_istable(L, module)) {
        for (lua_pushnil(L); lua_next(L, module); lua_pop(L, 1)) {
            if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1) && lua_getmetatable(L, -1)) {
                names.emplace_back(lua_tostring(L, -3));
                lua_pop(L, 1);
            }
        }
    }
    std::sort(names.begin(), names.end());
    Registered r;
    for (size_t i = static_cast<size_t>(p.part); i < names.size(); i += static_cast<size_t>(p.count)) {
        ++r.classes;
        lua_getfield(L, module, names[i].c_str());
        lua_getmetatable(L, -1);
        for (lua_pushnil(L); lua_next(L, -2); lua_pop(L, 1)) {
            const char* key = lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : nullptr;
            if (key && lua_isfunction(L, -1) && key[0] != '.' && !(key[0] == '_' && key[1] == '_'))
                ++r.rows;
        }
        lua_pop(L, 2);
    }
    lua_settop(L, module - 1);
    return r;
}

TEST_P(LuaApiSweep, NoCallEndsTheProcess)
{
    const Part& p = GetParam();
    const Registered registered = registeredIn(L, p);
    const std::string code =
        "local s = sweep.sweep('" + std::string(p.module) + "', " + std::to_string(p.part) + ", " +
        std::to_string(p.count) +
        ")\n"
        "local r = s.reached\n"
        "return string.format('%d classes (%d reached), %d rows, %d calls (%d raised), %d objects made, %d "
        "skipped; rows reached: plain %d, new %d, singleton %d, accessor %d, subclass %d, inherited %d, lifetime %d, "
        "destroyed %d, static %d, within %d; value tables: %d rows, %d calls; receivers used: %d; unreached: %s', "
        "s.classes, s.classesReached, s.rows, s.calls, s.errors, s.made, #s.skipped, r.plain, r.new, r.singleton, "
        "r.accessor, r.subclass, r.inherited, r.lifetime, r.destroyed, r.static, r.within, s.tableRows, s.tableCalls, "
        "s.used, table.concat(s.unreached, ' '))";
    const std::string summary = eval("(function() " + code + " end)()");
    std::printf("%s part %d/%d%s: %d classes and %d rows registered; %s\n", p.module, p.part, p.count,
                kIsolated ? "" : " (network rows left out)", registered.classes, registered.rows, summary.c_str());
    EXPECT_EQ(std::string::npos, summary.find("<error")) << summary;
    EXPECT_TRUE(scene->isRunning());
    // Every class and row the module registers is swept or left out by name,
    // and every class gets a receiver or is listed as unreachable.
    EXPECT_GT(registered.classes, 0) << p.module << " registers nothing";
    const std::string expected = std::to_string(registered.classes) + " classes (";
    EXPECT_EQ(0u, summary.find(expected)) << summary;
    EXPECT_NE(std::string::npos, summary.find(", " + std::to_string(registered.rows) + " rows,")) << summary;
    EXPECT_EQ(summary.size() - std::string("unreached: ").size(), summary.rfind("unreached: ")) << summary;
    // Every part has rows that read value tables: the probes found their fields.
    const size_t tables = summary.find("value tables: ");
    ASSERT_NE(std::string::npos, tables) << summary;
    EXPECT_GT(std::atoi(summary.c_str() + tables + std::strlen("value tables: ")), 0) << summary;
}

std::vector<Part> parts()
{
    std::vector<Part> all;
    for (const testsupport::sweep::Module& m : testsupport::sweep::kModules)
        for (int i = 0; i < m.parts; ++i)
            all.push_back(Part{m.name, i, m.parts});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Modules, LuaApiSweep, ::testing::ValuesIn(parts()), nameOf);

// The functions the registration adds besides the swept modules' classes,
// counted from the global table: global functions; the functions of global
// tables and their metatables' rows; those of plain tables inside the
// swept modules. Globals of a bare state and the host's are left out.
int helperFunctions(lua_State* L)
{
    auto rows = [L](int table) {
        int n = 0;
        for (lua_pushnil(L); lua_next(L, table); lua_pop(L, 1)) {
            const char* key = lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : nullptr;
            if (key && lua_isfunction(L, -1) && key[0] != '.' && !(key[0] == '_' && key[1] == '_'))
                ++n;
        }
        return n;
    };
    int count = 0;
    lua_getglobal(L, "sweep_standard_globals");
    const int standard = lua_gettop(L);
    for (lua_pushnil(L); lua_next(L, LUA_GLOBALSINDEX); lua_pop(L, 1)) {
        if (lua_type(L, -2) != LUA_TSTRING)
            continue;
        const std::string name = lua_tostring(L, -2);
        lua_getfield(L, standard, name.c_str());
        const bool bare = lua_toboolean(L, -1);
        lua_pop(L, 1);
        if (bare || name.compare(0, 5, "sweep") == 0 || name == "scene")
            continue;
        const int value = lua_gettop(L);
        const bool module = std::any_of(std::begin(testsupport::sweep::kModules), std::end(testsupport::sweep::kModules),
                                        [&name](const testsupport::sweep::Module& m) { return name == m.name; });
        if (lua_isfunction(L, value)) {
            ++count;
        } else if (lua_istable(L, value) && module) {
            for (lua_pushnil(L); lua_next(L, value); lua_pop(L, 1)) {
                if (lua_type(L, -2) != LUA_TSTRING || !lua_istable(L, -1))
                    continue;
                if (lua_getmetatable(L, -1))
                    lua_pop(L, 1);
                else
                    count += rows(lua_gettop(L));
            }
        } else if (lua_istable(L, value)) {
            count += rows(value);
            if (lua_getmetatable(L, value)) {
                if (lua_istable(L, -1))
                    count += rows(lua_gettop(L));
                lua_pop(L, 1);
            }
        }
    }
    lua_settop(L, standard - 1);
    return count;
}

class LuaApiSweepHelpers : public LuaApiSweep {};

TEST_F(LuaApiSweepHelpers, NoCallEndsTheProcess)
{
    const int registered = helperFunctions(L);
    const std::string summary = eval(
        "(function() local s = sweep.sweepHelpers()\n"
        "return string.format('%d functions (%d reached), %d calls (%d raised), %d skipped; value tables: %d "
        "functions, %d calls', s.rows, s.reached.plain, s.calls, s.errors, #s.skipped, s.tableRows, s.tableCalls) "
        "end)()");
    std::printf("helpers: %d functions registered; %s\n", registered, summary.c_str());
    EXPECT_EQ(std::string::npos, summary.find("<error")) << summary;
    EXPECT_TRUE(scene->isRunning());
    EXPECT_GT(registered, 0);
    EXPECT_EQ(0u, summary.find(std::to_string(registered) + " functions (")) << summary;
}

} // namespace

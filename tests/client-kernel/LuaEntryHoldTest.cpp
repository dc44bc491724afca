// Every Lua function the engine and the kernel register runs inside the call
// hold: the registration as the game client makes it, every function
// reachable from the globals and the class tables walked. And the kernel's
// readers add what they read to the running call's hold.

#include "client-kernel/CCmd_Data.h"
#include "client-kernel/ClientSocket.h"
#include "client-kernel/Integer64.h"
#include "client-kernel/KernelModules.h"
#include "client-kernel/LuaKernelClasses.h"
#include "engine/base/AutoreleasePool.h"
#include "scripting/lua-bindings/binder/Binder.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"
#include "scripting/lua-engine/LuaCallHold.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "support/LuaTestHost.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <tolua++.h>

#include <set>
#include <string>
#include <vector>

namespace veved2d {
namespace {

class LuaEntryHold : public testsupport::LuaTestHost {
protected:
    void SetUp() override
    {
        LuaTestHost::SetUp();
        lua_register_all_modules(L);
        lua_getglobal(L, "_G");
        lua_register_kernel_modules(L);
        lua_pop(L, 1);
        lua_register_CCmd_Data(L);
        lua_register_Integer64(L);
        lua_register_CClientSocket(L);
    }
};

// The C functions reachable from the table on top (and its metatables); popped.
void collectFunctions(lua_State* L, std::set<lua_CFunction>& out, std::set<const void*>& seen)
{
    const int top = lua_gettop(L);
    if (lua_iscfunction(L, top)) {
        out.insert(lua_tocfunction(L, top));
    } else if (lua_istable(L, top) && seen.insert(lua_topointer(L, top)).second) {
        for (lua_pushnil(L); lua_next(L, top);)
            collectFunctions(L, out, seen);
        if (lua_getmetatable(L, top))
            collectFunctions(L, out, seen);
    }
    lua_settop(L, top - 1);
}

// What a bare state with the standard libraries and tolua++ (a class
// declared) holds: the libraries' own functions, not the engine's.
std::set<lua_CFunction> libraryFunctions()
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    tolua_open(L);
    tolua_usertype(L, "probe.Base");
    tolua_usertype(L, "probe.Class");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, "Class", "probe.Class", "probe.Base", nullptr);
    tolua_endmodule(L);
    std::set<lua_CFunction> functions;
    std::set<const void*> seen;
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    collectFunctions(L, functions, seen);
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    collectFunctions(L, functions, seen);
    lua_close(L);
    return functions;
}

struct Walk {
    lua_State* L = nullptr;
    std::set<lua_CFunction> libraries = libraryFunctions();
    std::set<const void*> seen;
    std::vector<std::string> unheld;
    std::set<lua_CFunction> reported;
    // declared rows kept behind the hand-written function that replaced them
    std::vector<std::string> replaced;
    int held = 0;
    int declared = 0;

    // The value on top, reached as path; popped.
    void visit(const std::string& path)
    {
        const int top = lua_gettop(L);
        if (lua_iscfunction(L, top)) {
            const lua_CFunction fn = lua_tocfunction(L, top);
            if (luahold_is_held(L, top))
                ++held;
            else if (binder::isDeclaredRow(L, top))
                ++declared;
            else if (!libraries.count(fn) && reported.insert(fn).second)
                unheld.push_back(path);
        } else if (lua_istable(L, top) && seen.insert(lua_topointer(L, top)).second) {
            for (lua_pushnil(L); lua_next(L, top);) {
                std::string key = lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : "";
                if (key.compare(0, 11, ".generated.") == 0)
                    replaced.push_back(path + "." + key.substr(11));
                // the class lookup and the collection, not calls a script makes
                const bool skipped = key.empty() || key == "__index" || key == "__newindex" || key == "__gc" ||
                                     key == ".collector" || key == "loaded" || key == "_G" || key == "_LOADED";
                if (skipped)
                    lua_pop(L, 1);
                else
                    visit(path + "." + key);
            }
            if (lua_getmetatable(L, top))
                visit(path + "<mt>");
        }
        lua_settop(L, top - 1);
    }
};

TEST_F(LuaEntryHold, EveryRegisteredFunctionRunsInTheHold)
{
    // the kernel's modules as scripts get them (LuaSocket's, which the
    // network module preloads, are the library's own)
    ASSERT_EQ(0, run("kernel_modules = {}\n"
                     "for _, name in ipairs({'devinfo', 'md5', 'oo', 'protocal'}) do\n"
                     "  kernel_modules[name] = require(name)\n"
                     "end"));
    Walk walk;
    walk.L = L;
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    walk.visit("_G");
    // every class's function table, by its Lua type name
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX)) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
            const std::string name = lua_tostring(L, -2);
            walk.visit("registry." + name);
        } else {
            lua_pop(L, 1);
        }
    }
    std::string list;
    for (const std::string& path : walk.unheld)
        list += " " + path;
    std::printf("registered functions: %d hand-written behind the hold, %d declared rows, %zu without it\n",
                walk.held, walk.declared, walk.unheld.size());
    std::string replaced;
    for (const std::string& path : walk.replaced)
        replaced += " " + path;
    EXPECT_TRUE(walk.unheld.empty()) << "registered without the hold:" << list;
    // a hand-written function keeps the declared row it replaced to itself
    EXPECT_TRUE(walk.replaced.empty()) << "declared rows left beside the function that replaced them:" << replaced;
    EXPECT_GT(walk.held, 300);
    EXPECT_GT(walk.declared, 1000);
}

// Calls the function behind the held entry from inside a frame of its own
// and reads the object's call holds as it returns.
lua_CFunction g_target = nullptr;
Ref* g_object = nullptr;
unsigned g_heldInside = 0;
int probe(lua_State* L)
{
    const int results = g_target(L);
    g_heldInside = g_object->getCallHolds();
    return results;
}

TEST_F(LuaEntryHold, TheKernelsReadersHoldTheirObjectsForTheCall)
{
    // Ref-derived, all three: a command is a Ref, an integer and a socket nodes
    const struct {
        const char* luaType;
        const char* make;
        const char* function;
        const char* call;
    } cases[] = {
        {"cc.CCmd_Data", "o = cc.CCmd_Data:create(8)", "getmain", "o:getmain()"},
        {"cc.Integer64", "o = cc.Integer64.new(5)", "getvalue", "o:getvalue()"},
        {"cc.CClientSocket", "o = cc.CClientSocket:createSocket(function() end)", "setdelaytime",
         "o:setdelaytime(5)"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(0, run(c.make)) << c.make;
        lua_getglobal(L, "o");
        g_object = luaManualObject(L, -1);
        lua_pop(L, 1);
        ASSERT_NE(nullptr, g_object) << c.make;
        ASSERT_EQ(0, luahold_held_count()) << "no call runs: nothing held";
        const unsigned count = g_object->getReferenceCount();
        // the probe in the function's place, the function kept
        luaL_getmetatable(L, c.luaType);
        lua_getfield(L, -1, c.function);
        g_target = luahold_target(L, -1);
        const int kept = luaL_ref(L, LUA_REGISTRYINDEX);
        ASSERT_NE(nullptr, g_target) << c.function << " is not behind the hold";
        luaclass_function(L, c.function, probe);
        lua_pop(L, 1);
        g_heldInside = 0;
        EXPECT_EQ(0, run(c.call)) << c.call;
        EXPECT_EQ(1u, g_heldInside) << c.call;
        EXPECT_EQ(0u, g_object->getCallHolds()) << c.call;
        EXPECT_EQ(count, g_object->getReferenceCount()) << c.call;
        EXPECT_EQ(0, luahold_held_count());
        // the function back
        luaL_getmetatable(L, c.luaType);
        lua_pushstring(L, c.function);
        lua_rawgeti(L, LUA_REGISTRYINDEX, kept);
        lua_rawset(L, -3);
        lua_pop(L, 1);
        luaL_unref(L, LUA_REGISTRYINDEX, kept);
        luaclass_forget_lookups(L);
    }
    ASSERT_EQ(0, run("o:closeSocket() o = nil"));
}

// The message handler: what the running calls hold when the error leaves
// the function that raised it, and the error's text.
int g_heldAtRaise = -1;
std::string g_raised;
int readHoldsAtRaise(lua_State* L)
{
    g_heldAtRaise = luahold_held_count();
    g_raised = lua_isstring(L, 1) ? lua_tostring(L, 1) : "";
    return 1;
}

TEST_F(LuaEntryHold, AnErrorRaisedByHandReleasesTheCallsObjectsFirst)
{
    ASSERT_EQ(0, run("a = cc.Integer64.new(5) zero = cc.Integer64.new(0) minus = cc.Integer64.new(-1)"));
    const struct {
        const char* call;
        const char* text;
    } cases[] = {
        {"return a / zero", "div by zero"},
        {"return a % zero", "mod by zero"},
        {"return a ^ minus", "pow by nagtive number -1"},
        {"return a:getstring(7)", "Unsupport base 7"},
    };
    for (const auto& c : cases) {
        g_heldAtRaise = -1;
        lua_pushcfunction(L, readHoldsAtRaise);
        ASSERT_EQ(0, luaL_loadstring(L, c.call)) << c.call;
        EXPECT_NE(0, lua_pcall(L, 0, 0, -2)) << c.call;
        lua_settop(L, 0);
        EXPECT_EQ(std::string("[string \"") + c.call + "\"]:1: " + c.text, g_raised) << "the text as before";
        EXPECT_EQ(0, g_heldAtRaise) << c.call << ": the operands are still held at the raise";
        EXPECT_EQ(0, luahold_held_count()) << c.call;
    }
    ASSERT_EQ(0, run("a, zero, minus = nil, nil, nil"));
}

} // namespace
} // namespace veved2d

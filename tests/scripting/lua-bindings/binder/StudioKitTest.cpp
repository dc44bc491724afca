// The pieces the studio, builder and extension modules share: their module
// steps and tables, map results, string-map and clip-table arguments,
// hand-written rows and the handler holder of engine callbacks.

#include "BindTestClasses.h"

#include "engine/base/Map.h"
#include "engine/editor-support/studio/timeline/ActionTimeline.h"
#include "scripting/lua-bindings/binder/BinderHandler.h"
#include "scripting/lua-bindings/binder/BinderStudio.h"
#include "scripting/lua-bindings/modules/ccs/StudioModules.h"
#include "scripting/lua-bindings/modules/ccs/StudioModuleManual.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "support/LuaChunks.h"
#include "support/LuaTestHost.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <functional>
#include <string>
#include <vector>

namespace studiokit_test {

using veved2d::binder::Call;
using vevedstudio::timeline::AnimationInfo;
using veved2d::LuaErrorRecord;

// Fixture with the bindtest classes registered in a fresh host state, so a test can push a Thing
// and call its bound methods from Lua.
class StudioKit : public testsupport::LuaTestHost {
protected:
    void SetUp() override
    {
        LuaTestHost::SetUp();
        // registerModule works with the global table on top of the stack; the pop after it
        // restores the height.
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        veved2d::binder::registerModule(L, bindtest::kModule);
        lua_pop(L, 1);
    }

    // The function the registry holds under the handler id, or nil.
    bool handlerAlive(int id)
    {
        // The registry's mapping table is keyed by integer id. An id that was released reads as
        // nil, which is not a function, so the answer is false.
        lua_pushstring(L, TOLUA_REFID_FUNCTION_MAPPING);
        lua_rawget(L, LUA_REGISTRYINDEX);
        lua_pushinteger(L, id);
        lua_rawget(L, -2);
        const bool alive = lua_isfunction(L, -1);
        // Each lua_rawget replaced its key with the value found, so just the mapping table and the
        // looked-up value are left to drop.
        lua_pop(L, 2);
        return alive;
    }
};

// Log of the steps that ran, in order. It is global because steps are plain functions without
// captures, so a test has to clear it before each run.
std::vector<std::string> g_ran;
int stepA(lua_State*)
{
    g_ran.push_back("a");
    return 1;
}
int stepB(lua_State* L)
{
    // every step runs with "_G" on top
    g_ran.push_back(lua_rawequal(L, -1, LUA_GLOBALSINDEX) ? "b on _G" : "b elsewhere");
    return 1;
}

TEST_F(StudioKit, ModuleStepsRunInOrderOnlyWithAGlobalTable)
{
    // The middle entry has no registrar: it must be passed over without ending the run, so three
    // entries leave two log lines.
    const veved2d::LuaRegistrar steps[] = {{"a", stepA}, {"later", nullptr}, {"b", stepB}};
    g_ran.clear();
    const int top = lua_gettop(L);
    // The result is 1 although nothing is left on the stack, as the height check after it shows;
    // the number does not tell how many steps ran.
    EXPECT_EQ(1, veved2d::luaRunModuleSteps(L, steps, 3));
    EXPECT_EQ(top, lua_gettop(L));
    EXPECT_EQ((std::vector<std::string>{"a", "b on _G"}), g_ran);

    // no "_G": nothing runs, nothing is registered
    g_ran.clear();
    // Without luaL_openlibs the base library is not loaded, and it is that library which sets
    // "_G"; this state therefore has no such global.
    lua_State* bare = luaL_newstate();
    EXPECT_EQ(1, veved2d::luaRunModuleSteps(bare, steps, 3));
    EXPECT_TRUE(g_ran.empty());
    EXPECT_EQ(1, veved2d::lua_register_vevedstudio_module(bare));
    EXPECT_EQ(1, veved2d::lua_register_extension_module(bare));
    EXPECT_EQ(1, veved2d::lua_register_vevedbuilder_module(bare));
    lua_getglobal(bare, "ccs");
    EXPECT_TRUE(lua_isnil(bare, -1));
    // The one value is the nil just pushed by lua_getglobal, so the runs before it left the stack
    // empty.
    EXPECT_EQ(1, lua_gettop(bare));
    lua_close(bare);
}

TEST_F(StudioKit, HostSlotsAreFilledAndRegisteringAgainChangesNothing)
{
    for (const char* slot :
         {"lua_register_vevedbuilder_module", "lua_register_vevedstudio_module", "lua_register_extension_module"}) {
        // Stays false both when the slot's name is not in the table and when its registrar is
        // null, so either mistake fails the check below.
        bool filled = false;
        for (size_t i = 0; i < veved2d::kLuaModuleRegistrarCount; ++i)
            if (std::string(veved2d::kLuaModuleRegistrars[i].name) == slot)
                filled = veved2d::kLuaModuleRegistrars[i].registrar != nullptr;
        EXPECT_TRUE(filled) << slot;
    }
    // The order is part of what is checked: the registrations of whole modules come before the
    // steps that extend single classes.
    const std::vector<std::string> studioSteps = {"lua_register_all_studio",
                                                  "lua_register_all_csloader",
                                                  "lua_extend_ArmatureAnimation",
                                                  "lua_extend_ArmatureDataManager",
                                                  "lua_extend_Bone",
                                                  "lua_extend_ActionTimelineCache",
                                                  "lua_extend_ActionTimeline",
                                                  "lua_register_csloader_manual",
                                                  "lua_register_CustomGUIReader"};
    // Has to be an ASSERT: the loop below indexes both lists by the same number and would read
    // past the shorter one if the counts differed.
    ASSERT_EQ(studioSteps.size(), veved2d::kLuaStudioStepCount);
    for (size_t i = 0; i < studioSteps.size(); ++i)
        EXPECT_EQ(studioSteps[i], veved2d::kLuaStudioSteps[i].name);
    EXPECT_STREQ("lua_register_all_builder", veved2d::kLuaBuilderSteps[0].name);
    EXPECT_STREQ("lua_register_all_extension", veved2d::kLuaExtensionSteps[0].name);

    EXPECT_STREQ("lua_veved2er_studio_", veved2d::kStudioModule.cPrefix);
    EXPECT_STREQ("lua_veved2er_csloader_", veved2d::kCsLoaderModule.cPrefix);
    EXPECT_STREQ("lua_veved2er_vevedbuilder_", veved2d::kBuilderModule.cPrefix);
    EXPECT_STREQ("lua_veved2er_extension_", veved2d::kExtensionModule.cPrefix);

    // as at launch: "ccs" made, "cc" keeps its identity, and a second
    // round of every step leaves the tables as they were
    ASSERT_EQ("", testsupport::runLua(L, "keptCc = cc"));
    veved2d::lua_register_all_modules(L);
    ASSERT_EQ("table", eval("type(ccs)"));
    EXPECT_EQ("true", eval("keptCc == cc"));
    // Keeps the tables themselves under other names. Lua compares tables by identity, so a second
    // round that replaced one with an equal copy would fail the comparison below.
    ASSERT_EQ("", testsupport::runLua(L, "keptCc, keptCcs, keptNode = cc, ccs, cc.Node"));
    const int top = lua_gettop(L);
    veved2d::lua_register_vevedbuilder_module(L);
    veved2d::lua_register_vevedstudio_module(L);
    veved2d::lua_register_extension_module(L);
    EXPECT_EQ(top, lua_gettop(L));
    EXPECT_EQ("true", eval("keptCc == cc and keptCcs == ccs and keptNode == cc.Node"));
}

TEST_F(StudioKit, ExtrasOfMissingClassesAddNothing)
{
    // Unlike a state without libraries, this one has "_G"; what it lacks is the classes, so a step
    // gets as far as looking its class up.
    lua_State* bare = luaL_newstate();
    luaL_openlibs(bare);
    for (size_t i = 0; i < veved2d::kLuaStudioExtraStepCount; ++i) {
        // The callback stands in for the store of the functions and fails the test when it is
        // reached at all, so a step must stop once its class is not found.
        veved2d::luaManualRunStep(bare, veved2d::kLuaStudioExtraSteps[i], [](lua_State*, const luaL_Reg*) {
            ADD_FAILURE() << "stored into a missing class";
        });
        // A class's metatable is found in the registry under the class name; nil here shows that
        // the step did not create the class while looking for it.
        lua_pushstring(bare, veved2d::kLuaStudioExtraSteps[i].luaClass);
        lua_rawget(bare, LUA_REGISTRYINDEX);
        EXPECT_TRUE(lua_isnil(bare, -1));
        lua_pop(bare, 1);
    }
    EXPECT_EQ(1, veved2d::lua_extend_ActionTimeline(bare));
    EXPECT_EQ(0, lua_gettop(bare));
    lua_close(bare);
}

// A Thing of a C++ class no Lua class is mapped to.
class Unmapped : public bindtest::Thing {};

TEST_F(StudioKit, MapResultsSkipNullAndUnregisteredValues)
{
    // Two entries go in and one comes out: "kept" maps to a registered class, while the class of
    // "unmapped" has no Lua name to be pushed under.
    veved2d::Map<std::string, bindtest::Thing*> map;
    auto* kept = bindtest::Thing::create();
    kept->tag = 7;
    auto* unmapped = new Unmapped();
    unmapped->autorelease();
    map.insert("kept", kept);
    map.insert("unmapped", unmapped);
    veved2d::binder::PushOf<decltype(map)>::push(L, map);
    lua_setglobal(L, "m");
    EXPECT_EQ("7", eval("m.kept:getTag()"));
    EXPECT_EQ("nil", eval("m.unmapped"));
    // Counts the keys as well, since reading m.unmapped as nil would not reveal an entry stored
    // under some other key.
    EXPECT_EQ("1", eval("(function() local n = 0 for _ in pairs(m) do n = n + 1 end return n end)()"));
    veved2d::Map<std::string, bindtest::Thing*> empty;
    ccmap_to_luaval(L, empty);
    // An empty map gives an empty table, not nil, so a script can run pairs over the result
    // without a test.
    EXPECT_TRUE(lua_istable(L, -1));
    lua_pop(L, 1);
}

// Reads the value of the expression through the kind, as a binding would.
template <class Kind>
bool readKind(lua_State* L, const std::string& expression, typename Kind::type& out, LuaErrorRecord& err)
{
    // The value stays on the stack after the read, together with whatever a failed read left
    // there, so the caller has to restore the height.
    luaL_dostring(L, ("return " + expression).c_str());
    Call c{L, err};
    const bool ok = Kind::read(c, lua_gettop(L), 0, out);
    return ok;
}

TEST_F(StudioKit, ClipTablesReadEveryFieldKind)
{
    // Numbers are cut toward zero (7.9 gives 7, -2.5 gives -2), numeric strings count as numbers,
    // and 1e20, past int's range, gives -2147483648. A field of another type reads as if missing:
    // "" or 0. Only a value that is not a table fails the conversion.
    struct Case {
        const char* table;
        bool converts;
        const char* name;
        int start, end;
    } cases[] = {
        {"{name = 'walk', startIndex = 3, endIndex = 9}", true, "walk", 3, 9},
        {"{}", true, "", 0, 0},
        {"{name = 12, startIndex = '4', endIndex = 7.9}", true, "12", 4, 7},
        {"{name = true, startIndex = {}, endIndex = 'x'}", true, "", 0, 0},
        {"{startIndex = -2.5, endIndex = 1e20}", true, "", -2, -2147483648},
        {"{name = 'run'}", true, "run", 0, 0},
        {"{name = 7, startIndex = 2.9, endIndex = -2.9}", true, "7", 2, -2},
        {"{name = {}, startIndex = '10'}", true, "", 10, 0},
        {"{name = 'ab\\0cd'}", true, "ab", 0, 0},
        {"'walk'", false, "kept", 1, 2},
        {"nil", false, "kept", 1, 2},
    };
    for (const Case& k : cases) {
        // The starting values differ from the defaults, which tells two outcomes apart: "{}"
        // overwrites them with "", 0 and 0, while a refused value leaves "kept", 1 and 2.
        AnimationInfo info("kept", 1, 2);
        int fired = 0;
        // A table has no field for the callback, so reading must leave it in place; calling it
        // below proves that it is still this one and not an empty function.
        info.clipEndCallBack = [&fired] { ++fired; };
        LuaErrorRecord err;
        const int top = lua_gettop(L);
        EXPECT_EQ(k.converts, readKind<veved2d::binder::AnimationInfoT>(L, k.table, info, err)) << k.table;
        lua_settop(L, top);
        // A value of the wrong type is reported by the false result alone. The record stays empty,
        // which leaves the choice of the error text to the caller.
        EXPECT_FALSE(err) << k.table;
        EXPECT_EQ(k.name, info.name) << k.table;
        EXPECT_EQ(k.start, info.startIndex) << k.table;
        EXPECT_EQ(k.end, info.endIndex) << k.table;
        ASSERT_TRUE(info.clipEndCallBack) << k.table;
        info.clipEndCallBack();
        EXPECT_EQ(1, fired);
    }
}

TEST_F(StudioKit, ClipTablesWithRaisingIndexLeakNothing)
{
    // __index gives the name, then raises for the indices
    AnimationInfo info("kept", 1, 2);
    LuaErrorRecord err;
    const int top = lua_gettop(L);
    // The name, 200 characters long, is already read when startIndex raises. The error must not
    // jump over that string's destructor, and the name must not reach info, which changes only
    // after a complete read.
    EXPECT_FALSE(readKind<veved2d::binder::AnimationInfoT>(
        L,
        "setmetatable({}, {__index = function(_, k) if k == 'name' then return string.rep('n', 200) end "
        "error('no ' .. k) end})",
        info, err));
    // The record holds only the kind of error; the raised value itself waits on top of the stack,
    // so it has to be read before lua_settop drops it.
    EXPECT_EQ(veved2d::LuaErrorText::LuaValue, err.text);
    EXPECT_NE(std::string::npos, std::string(lua_tostring(L, -1)).find("no startIndex"));
    lua_settop(L, top);
    EXPECT_EQ("kept", info.name);

    // through an inherited table the fields read as any other
    LuaErrorRecord err2;
    // Takes a record of its own, because the first one is still filled from the failed read.
    EXPECT_TRUE(readKind<veved2d::binder::AnimationInfoT>(
        L, "setmetatable({}, {__index = {name = 'run', startIndex = 5, endIndex = 6}})", info, err2));
    lua_settop(L, top);
    EXPECT_EQ("run", info.name);
    EXPECT_EQ(6, info.endIndex);

    // pushed back as a plain table
    veved2d::binder::PushOf<AnimationInfo>::push(L, AnimationInfo("idle", 10, 20));
    lua_setglobal(L, "clip");
    EXPECT_EQ("idle 10 20", eval("clip.name .. ' ' .. clip.startIndex .. ' ' .. clip.endIndex"));
    EXPECT_EQ("nil", eval("getmetatable(clip)"));
    // The length is given so that all five characters get into the string; a bare literal would
    // already end at the zero byte and the push would have nothing to cut.
    veved2d::binder::PushOf<AnimationInfo>::push(L, AnimationInfo(std::string("ab\0cd", 5), 1, 2));
    lua_setglobal(L, "clip");
    EXPECT_EQ("2", eval("#clip.name")) << "a zero byte ends the name";
}

TEST_F(StudioKit, StringMapArguments)
{
    std::map<std::string, std::string> out;
    LuaErrorRecord err;
    ASSERT_TRUE(
        readKind<veved2d::binder::StringMapT>(L, "{a = 'x', [2] = 3, skipped = true, [false] = 'no'}", out, err));
    lua_pop(L, 1);
    // The number key 2 and the number value 3 become the texts "2" and "3"; the entries with a
    // boolean as key or value are left out without failing the conversion.
    EXPECT_EQ((std::map<std::string, std::string>{{"a", "x"}, {"2", "3"}}), out);
    EXPECT_FALSE(readKind<veved2d::binder::StringMapT>(L, "'text'", out, err));
    lua_pop(L, 1);
}

// A hand-written row: counts and raises on its own, returns nothing.
int quietBody(lua_State* L, LuaErrorRecord& err)
{
    // The void pointer is taken as a Ref first, the type objects are pushed as, and only then
    // narrowed to Thing; a direct cast would skip any adjustment between the two.
    auto* thing = static_cast<bindtest::Thing*>(static_cast<veved2d::Ref*>(tolua_tousertype(L, 1, nullptr)));
    // Tests the receiver before the count, so a bad receiver gives the 'self' text whatever else
    // was passed. The userdata test keeps tables out.
    if (!thing || !lua_isuserdata(L, 1)) {
        err.set(veved2d::LuaErrorText::InvalidSelf, "quiet");
        return 0;
    }
    if (lua_gettop(L) != 2) {
        // The stack height includes the receiver, hence the minus 1: t:quiet() has height 1 and
        // reports 0 arguments.
        err.count(veved2d::LuaErrorText::CountNewline, "bt.Thing:quiet", lua_gettop(L) - 1, 1);
        return 0;
    }
    thing->tag = static_cast<int>(lua_tointeger(L, 2));
    return 0;
}

TEST_F(StudioKit, HandWrittenRowsReturnWhatTheyReturn)
{
    const veved2d::binder::Row rows[] = {veved2d::binder::written("quiet", veved2d::luaerr_guarded<quietBody>)};
    const veved2d::binder::ClassTable extra = veved2d::binder::classTable<bindtest::Thing>("", rows);
    // Adds the row to bt.Thing, which the fixture has already registered; the object pushed
    // afterwards finds "quiet" beside the bound methods.
    EXPECT_TRUE(veved2d::binder::extendClass(L, bindtest::kModule, extra));
    auto* thing = bindtest::Thing::create();
    luaconv_push_object(L, "bt.Thing", thing);
    lua_setglobal(L, "t");
    // select('#') tells no result from a nil result. A bound void method would hand back its
    // receiver and give 1; a written row passes on its own 0.
    EXPECT_EQ("0", eval("select('#', t:quiet(5))"));
    EXPECT_EQ(5, thing->tag);
    EXPECT_EQ("bt.Thing:quiet has wrong number of arguments: 0, was expecting 1\n", testsupport::runLua(L, "t:quiet()"));
    EXPECT_EQ("invalid 'self' in function 'quiet'", testsupport::runLua(L, "t.quiet({}, 1)"));
}

TEST_F(StudioKit, HandlerHolderReleasesItsIdWithTheLastCopy)
{
    ASSERT_EQ("", testsupport::runLua(L, "calls = 0; f = function() calls = calls + 1 end"));
    lua_getglobal(L, "f");
    const int id = toluafixRegisterFunction(L, lua_gettop(L));
    lua_pop(L, 1);
    ASSERT_GT(id, 0);
    // Id 0 stands for no handler and gives a null holder, so a caller has to test the pointer
    // before calling through it.
    EXPECT_EQ(nullptr, veved2d::binder::shareHandler(0));
    {
        std::function<void()> first;
        {
            auto holder = veved2d::binder::shareHandler(id);
            // The lambda captures the shared pointer by value, so each copy of the std::function
            // shares one holder. When the inner scope ends, this function alone keeps the id.
            first = [holder] { holder->call(); };
            EXPECT_EQ(0, holder->call(nullptr, 0));
        }
        std::vector<std::function<void()>> copies(3, first);
        copies[1]();
        // Dropping three of the four sharers must not release the id; first still holds it.
        copies.clear();
        EXPECT_TRUE(handlerAlive(id));
        first();
        // The two runs are copies[1] and first. The call with a null argument returned 0 without
        // running f, or the count would be 3.
        EXPECT_EQ("2", eval("calls"));
    }
    // With first gone the last share is gone, and the id leaves the mapping. The count stays at 2,
    // so releasing does not run the handler.
    EXPECT_FALSE(handlerAlive(id));
    EXPECT_EQ("2", eval("calls"));
}

} // namespace studiokit_test

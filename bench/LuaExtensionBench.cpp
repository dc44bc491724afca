// A 1,000-row table view scrolled end to end, row by row, through its Lua
// data source and delegate (created from Lua through the extension
// bindings), against the same table with a C++ data source and delegate;
// and one assets-manager event delivered to a Lua listener made by
// cc.EventListenerAssetsManagerEx:create, against a raw lua_pcall of the
// same Lua function.

#include "engine/base/script/ScriptSupport.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/extensions/GUI/TableView.h"
#include "engine/extensions/assets-manager/AssetsManagerEx.h"
#include "engine/extensions/assets-manager/EventAssetsManagerEx.h"
#include "engine/extensions/assets-manager/EventListenerAssetsManagerEx.h"
#include "scripting/lua-bindings/modules/ccs/StudioModules.h"
#include "scripting/lua-bindings/modules/cc/extensions/ExtensionManual.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaEngine.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using veved2d::extension::TableView;
using veved2d::extension::TableViewCell;

// With the row height below, the content is 1,000 * 30 = 30,000 high in a view of 300, so about
// ten rows show at a time.
constexpr int kRows = 1000;
// The Lua size handler returns a literal 30 that must agree with this, or the two tables scroll
// over different distances.
constexpr float kRowHeight = 30.0f;

// Sets the engine and registers the modules on every call, with no once-only flag, because the
// benchmarks that use it take the script engine out of the registry again when they finish.
lua_State* luaWithExtensions()
{
    veved2d::LuaEngine* engine = veved2d::LuaEngine::getInstance();
    veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    veved2d::lua_register_all_extension(L);
    lua_pop(L, 1);
    veved2d::lua_register_extension_manual(L);
    return L;
}

// Every row offset from the top of the table to its bottom: one recycling
// pass per row.
long scrollEndToEnd(TableView* table)
{
    // The step count follows from these two offsets. From -29,700 to 0, for example, the loop
    // makes 29,700 / 30 + 1 = 991 steps, since both ends are included.
    const float top = table->minContainerOffset().y;
    const float bottom = table->maxContainerOffset().y;
    long steps = 0;
    for (float y = top; y <= bottom; y += kRowHeight, ++steps)
        table->setContentOffset(veved2d::Vec2(0, y));
    // Callers add this up as the least number of scroll callbacks they expect and as the number of
    // items processed.
    return steps;
}

void BM_TableScrollLuaDataSource(benchmark::State& state)
{
    lua_State* L = luaWithExtensions();
    // The handlers give the same answers as CppRows: a counter for scrolls, a size of 100 by 30, a
    // dequeued cell or else a new one, and kRows. reloadData comes last because the table asks its
    // data source for these, so the handlers must be in place. The retain keeps the table alive
    // for the C++ loop.
    const std::string script = "scrolled = 0\n"
                               "benchTable = cc.TableView:create({width = 100, height = 300})\n"
                               "benchTable:setDelegate()\n"
                               "benchTable:registerScriptHandler(function() scrolled = scrolled + 1 end, 0)\n"
                               "benchTable:registerScriptHandler(function(v, i) return 100, 30 end, 6)\n"
                               "benchTable:registerScriptHandler(function(v, i)\n"
                               "  return v:dequeueCell() or cc.TableViewCell:new() end, 7)\n"
                               "benchTable:registerScriptHandler(function(v) return " + std::to_string(kRows) + " end, 8)\n"
                               "benchTable:retain()\n"
                               "benchTable:reloadData()";
    if (luaL_dostring(L, script.c_str()) != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_settop(L, 0);
        return;
    }
    lua_getglobal(L, "benchTable");
    // tolua hands back a void pointer, so it is first taken as the Ref it was pushed as and only
    // then cast down to TableView. A direct cast from void would miss any pointer adjustment
    // between the two classes.
    auto* table = static_cast<TableView*>(static_cast<veved2d::Ref*>(tolua_tousertype(L, -1, nullptr)));
    lua_pop(L, 1);
    long steps = 0;
    for (auto _ : state)
        steps += scrollEndToEnd(table);
    lua_getglobal(L, "scrolled");
    // At least one callback per step is required, not an exact number, because scrolled is counted
    // from before reloadData and may include calls made there.
    if (lua_tointeger(L, -1) < steps)
        state.SkipWithError("the Lua delegate missed scrolls");
    lua_pop(L, 1);
    // Gives up the script's retain while the script engine is still registered, since the table's
    // handlers are Lua functions.
    table->release();
    veved2d::ScriptEngineRegistry::getInstance()->removeScriptEngine();
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_TableScrollLuaDataSource);

// Plays both roles for one table, as the Lua handlers do. The table gets plain pointers to it, so
// it has to stay alive while the table scrolls.
struct CppRows : veved2d::extension::TableViewDataSource, veved2d::extension::TableViewDelegate {
    long scrolled = 0;
    veved2d::Size cellSizeForIndex(TableView*, ssize_t) override { return veved2d::Size(100, kRowHeight); }
    TableViewCell* cellForIndex(TableView* table, ssize_t) override
    {
        // A recycled cell is preferred and a new one made only when none is free, like the `or` in
        // the Lua handler. Cells get no content, so the timing covers the recycling and the
        // callbacks alone.
        TableViewCell* cell = table->dequeueCell();
        return cell ? cell : TableViewCell::create();
    }
    ssize_t cellCount(TableView*) override { return kRows; }
    void cellTouched(TableView*, TableViewCell*) override {}
    void scrollViewDidScroll(veved2d::extension::ScrollView*) override { ++scrolled; }
};

void BM_TableScrollCppDataSource(benchmark::State& state)
{
    CppRows rows;
    TableView* table = TableView::create(&rows, veved2d::Size(100, 300));
    table->retain();
    // Set before reloadData, in the same order as the Lua version, so both count scrolls from the
    // same point.
    table->setDelegate(&rows);
    table->reloadData();
    long steps = 0;
    for (auto _ : state)
        steps += scrollEndToEnd(table);
    if (rows.scrolled < steps)
        state.SkipWithError("the delegate missed scrolls");
    table->release();
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_TableScrollCppDataSource);

void BM_AssetsEventToLuaListener(benchmark::State& state)
{
    lua_State* L = luaWithExtensions();
    // Serves only as the sender that ties the event to the listener; no update is started on it.
    auto* manager = new veved2d::extension::AssetsManagerEx("none.manifest", "bench-store/");
    // A private dispatcher holds just this one listener, so no other listeners add to the time. It
    // is enabled explicitly because a disabled dispatcher delivers nothing.
    auto* dispatcher = new veved2d::EventDispatcher();
    dispatcher->setEnabled(true);
    luaconv_push_object(L, "cc.AssetsManagerEx", manager);
    lua_setglobal(L, "benchManager");
    if (luaL_dostring(L, "heard = 0\n"
                         "function onEvent(e) heard = heard + 1 end\n"
                         "benchListener = cc.EventListenerAssetsManagerEx:create(benchManager, onEvent)\n"
                         "benchListener:retain()") != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_settop(L, 0);
        return;
    }
    lua_getglobal(L, "benchListener");
    auto* listener = static_cast<veved2d::EventListener*>(static_cast<veved2d::Ref*>(tolua_tousertype(L, -1, nullptr)));
    lua_pop(L, 1);
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    // The name is derived from the manager, which is how the event finds the listener created for
    // that same manager. The event is built once and dispatched again on each iteration, so its
    // construction is not timed.
    veved2d::extension::EventAssetsManagerEx event(
        veved2d::extension::EventListenerAssetsManagerEx::eventNameOf(manager), manager,
        veved2d::extension::EventAssetsManagerEx::EventCode::PROGRESS, 50);
    for (auto _ : state)
        dispatcher->dispatchEvent(&event);
    lua_getglobal(L, "heard");
    // Exactly one call per dispatch is expected, so a duplicate delivery fails the check as well
    // as a lost one.
    if (lua_tointeger(L, -1) != static_cast<lua_Integer>(state.iterations()))
        state.SkipWithError("the Lua listener missed events");
    lua_pop(L, 1);
    // The listener leaves the dispatcher first. The releases then balance the two new expressions
    // and the script's retain, and the script engine goes last, after the objects that use it.
    dispatcher->removeAllEventListeners();
    dispatcher->release();
    listener->release();
    manager->release();
    veved2d::ScriptEngineRegistry::getInstance()->removeScriptEngine();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AssetsEventToLuaListener);

void BM_RawLuaPcall(benchmark::State& state)
{
    // A fresh state of its own keeps the engine and its bindings out of the baseline.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, "heard = 0 function onEvent(e) heard = heard + 1 end");
    for (auto _ : state) {
        lua_getglobal(L, "onEvent");
        // The handler ignores its argument, so any pointer will do; a light userdata passes one
        // without allocating an object.
        lua_pushlightuserdata(L, L);
        if (lua_pcall(L, 1, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
    // Reached after an error too, as the loop only breaks; closing the state also frees whatever
    // was left on its stack.
    lua_close(L);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawLuaPcall);

} // namespace

BENCHMARK_MAIN();

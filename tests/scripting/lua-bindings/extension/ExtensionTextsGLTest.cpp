/*
 * Pins down the Lua interface of the extension module: exact error texts and results for the
 * hand-written and the generated functions, and the lifetime of Lua functions stored as handlers.
 * The first two tests compare expressions with texts over objects that SetUp puts into globals.
 * The others register handlers from Lua, look up their ids in ScriptHandlerMgr by object and kind,
 * trigger them from C++ and read the log through calls(). An id of 0 means that no handler is
 * stored for that kind, and handlerAlive tells whether the function behind an id is still held.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/extensions/GUI/Control.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"
#include "scripting/lua-engine/CCBProxy.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"
#include "scripting/lua-engine/ToluaFix.h"

#include "scripting/lua-bindings/extension/ExtensionFixture.h"
#include "support/LuaBindingTexts.h"
#include "support/LuaFunctionIds.h"

#include <gtest/gtest.h>

#include <string>

namespace extensiontexts_test {

using namespace veved2d;
using testsupport::countText;
using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::overloadedCount;
using testsupport::staticCount;
using HandlerType = ScriptHandlerMgr::HandlerType;

// Gives the tests one ready object for most of the classes they call. The tests run no frames; the
// last one clears the autorelease pool by hand, once it has finished with the objects.
class ExtensionTexts : public extensiontest::ExtensionFixture {
protected:
    void SetUp() override
    {
        ExtensionFixture::SetUp();
        // These two are created in C++ and handed to Lua under a name, which also lets a test
        // fetch the same control back with peek.
        global("ctl", extension::Control::create());
        global("ps", PUParticleSystem3D::create());
        // The manifest name points to no existing file, so mgr has a local manifest object that is
        // not loaded. The older manager gets three short strings, which the getters are later
        // compared with.
        run(R"lua(
            sv = cc.ScrollView:create({width = 50, height = 50})
            tv = cc.TableView:create({width = 50, height = 50})
            mgr = cc.AssetsManagerEx:create("none.manifest", "store/")
            am = cc.AssetsManager:new("p", "v", "s")
            listener = cc.EventListenerAssetsManagerEx:new())lua");
    }
};

// Wraps a message the way a failed expression is reported, so raw("x") gives "<error: x>". It
// serves messages whose wording the shared text helpers do not build.
std::string raw(const std::string& text)
{
    return "<error: " + text + ">";
}

// The comparison is exact, so a trailing blank or line break is part of the expected text. Tidying
// up one of these messages in a binding makes its row fail.
TEST_F(ExtensionTexts, HandWrittenTextsWithTheirBlanks)
{
    // Calls written with a dot pass the receiver by hand, which is how the rows reach the 'self'
    // errors with a number or an object of another class. The data source of create may be a plain
    // node but not a string. A number in place of the size is no error and gives a width of 0.
    // select('#', ...) counts results, so the last row shows that setDelegate returns nothing at
    // all, not even nil.
    check({
        {"ctl:registerControlEventHandler(f)",
         countText("cc.Control:registerControlEventHandler function of Control", 1, 2, "\n")},
        {"ctl:unregisterControlEventHandler()",
         countText("cc.Control:unregisterControlEventHandler function of Control ", 0, 1, "\n")},
        {"sv:setDelegate(1)", raw("'setDelegate' function of ScrollView wrong number of arguments: 1, was expecting 0\n")},
        {"sv:registerScriptHandler(f)",
         countText("cc.ScrollView:registerScriptHandler function of ScrollView", 1, 2, "\n")},
        {"sv:unregisterScriptHandler()",
         countText("cc.ScrollView:unregisterScriptHandler function of ScrollView ", 0, 1, "\n")},
        {"tv:setDelegate(1)", raw("'setDelegate' function of TableView wrong number of arguments: 1, was expecting 0\n")},
        {"tv:setDataSource(1, 2)",
         raw("'setDataSource' function of TableView wrong number of arguments: 2, was expecting 0\n")},
        {"tv:registerScriptHandler(f)", countText("cc.TableView:registerScriptHandler", 1, 2, "\n")},
        {"tv:unregisterScriptHandler()", countText("cc.TableView:unregisterScriptHandler", 0, 1, "\n")},
        {"cc.TableView:create()", raw("'create' function of TableView wrong number of arguments: 0, was expecting 1\n")},
        {"am:setDelegate(f)", countText("cc.AssetsManager:setDelegate", 1, 2, "\n")},
        {"cc.EventListenerAssetsManagerEx:create(mgr)", methodCount("create", 1, 2)},
        {"ps:getParticlePool(1)", methodCount("cc.ParticleSystem3D:getParticlePool", 1, 0)},
        // receivers and unchecked object slots
        {"cc.ScrollView.setDelegate(1)", raw("invalid 'self' in function 'setDelegate'")},
        {"cc.Control.registerControlEventHandler(sv, f, 1)",
         raw("invalid 'self' in function 'registerControlEventHandler'")},
        {"cc.TableView.setDataSource(sv)", raw("invalid 'self' in function 'setDataSource'")},
        {"cc.AssetsManager.setDelegate(mgr, f, 0)", raw("invalid 'self' in function 'setDelegate'")},
        {"cc.ParticleSystem3D.getParticlePool(ctl)", raw("invalid 'self' in function 'getParticlePool'")},
        {"cc.TableView:create({width = 1, height = 1}, 'x')", invalidArgs("extension_TableView_create")},
        {"cc.EventListenerAssetsManagerEx:create(sv, f)",
         invalidArgs("extension_EventListenerAssetsManagerEx_create")},
        // results
        {"ps:getParticlePool()", "nil"},
        {"tolua.type(cc.TableView:create({width = 1, height = 1}, cc.Node:create()))", "cc.TableView"},
        {"cc.TableView:create(5):getViewSize().width", "0"},
        {"select('#', sv:setDelegate())", "0"},
    });
}

// Many generated setters return their object, which the rows use to chain a getter or to compare
// the result with the receiver.
TEST_F(ExtensionTexts, GeneratedTextsAndConstructors)
{
    // A function with optional arguments names its smallest count: the event constructor takes 3
    // to 9 here, yet the error for 10 says 3. Left-out arguments read back as zeros and empty
    // strings. The relative storage paths "s" and "store/" both land below the writable path with
    // one closing slash. The values 0.5 and 0.25 are exact in binary, so they survive a float
    // unchanged. The function given to init raises an error if called, so "true" also shows that
    // init only stores it.
    check({
        {"cc.AssetsManagerEx:new('a')", methodCount("cc.AssetsManagerEx:AssetsManagerEx", 1, 2)},
        {"cc.AssetsManagerEx:new({}, {})", invalidArgs("extension_AssetsManagerEx_constructor")},
        {"cc.AssetsManagerEx:create('a')", staticCount("cc.AssetsManagerEx:create", 1, 2)},
        {"cc.AssetsManager:create('a', 'b', 'c')", staticCount("cc.AssetsManager:create", 3, 6)},
        {"cc.AssetsManager:new('a', 'b', 'c', 'd')", methodCount("cc.AssetsManager:AssetsManager", 4, 0)},
        {"cc.AssetsManager:new('a', {})", invalidArgs("extension_AssetsManager_constructor")},
        {"cc.AssetsManager:new():getPackageUrl() .. '|' .. cc.AssetsManager:new():getStoragePath()", "|"},
        {"am:getPackageUrl() .. am:getVersionFileUrl()", "pv"},
        {"am:getStoragePath() == cc.FileUtils:getInstance():getWritablePath() .. 's/'", "true"},
        {"tolua.type(cc.AssetsManager:create('p', 'v', 's', f, f, f))", "cc.AssetsManager"},
        {"mgr:setVerifyCallback()", methodCount("cc.AssetsManagerEx:setVerifyCallback", 0, 1)},
        {"mgr:setVerifyCallback(function() end) == mgr", "true"},
        {"mgr:setVersionCompareHandle(nil, nil)", methodCount("cc.AssetsManagerEx:setVersionCompareHandle", 2, 1)},
        {"mgr:setMaxConcurrentTask('x')", invalidArgs("extension_AssetsManagerEx_setMaxConcurrentTask")},
        {"mgr:setMaxConcurrentTask(3):getMaxConcurrentTask()", "3"},
        {"mgr:getStoragePath() == cc.FileUtils:getInstance():getWritablePath() .. 'store/'", "true"},
        {"cc.EventAssetsManagerEx:new('e')", methodCount("cc.EventAssetsManagerEx:EventAssetsManagerEx", 1, 3)},
        {"cc.EventAssetsManagerEx:new('e', mgr, {})", invalidArgs("extension_EventAssetsManagerEx_constructor")},
        {"cc.EventAssetsManagerEx:new('e', mgr, {}, 1, 2, 3, 4, 5, 6, 7)",
         methodCount("cc.EventAssetsManagerEx:EventAssetsManagerEx", 10, 3)},
        {"(function() local e = cc.EventAssetsManagerEx:new('e', mgr, 5) return table.concat({tolua.type(e), "
         "e:getEventCode(), e:getPercent(), e:getPercentByFile(), '[' .. e:getAssetId() .. e:getMessage() .. ']', "
         "e:getCURLECode(), e:getCURLMCode(), tostring(e:getAssetsManagerEx() == mgr)}, ' ') end)()",
         "cc.EventAssetsManagerEx 5 0 0 [] 0 0 true"},
        {"(function() local e = cc.EventAssetsManagerEx:new('e', nil, 1, 0.5, 0.25, 'id', 'msg', 7, 8) "
         "return table.concat({tostring(e:getAssetsManagerEx()), e:getPercent(), e:getPercentByFile(), "
         "e:getAssetId(), e:getMessage(), e:getCURLECode(), e:getCURLMCode()}, ' ') end)()",
         "nil 0.5 0.25 id msg 7 8"},
        {"cc.EventListenerAssetsManagerEx:new(1)",
         methodCount("cc.EventListenerAssetsManagerEx:EventListenerAssetsManagerEx", 1, 0)},
        {"listener:init(mgr)", methodCount("cc.EventListenerAssetsManagerEx:init", 1, 2)},
        {"listener:init(mgr, function() error('called') end)", "true"},
        {"cc.Manifest.new", "nil"},
        {"type(mgr:getLocalManifest():getSearchPaths())", "table"},
        {"mgr:getLocalManifest():isLoaded()", "false"},
        // views
        {"sv:setBounceable(true, false)", methodCount("cc.ScrollView:setBounceable", 2, 1)},
        {"sv:setZoomScale('x')", methodCount("cc.ScrollView:setZoomScale", 1, 1)},
        {"sv:setContentOffset({x = 0, y = 0}, false, 1)", methodCount("cc.ScrollView:setContentOffset", 3, 1)},
        {"sv:setContainer('x')", invalidArgs("extension_ScrollView_setContainer")},
        {"cc.ScrollView:create(1, 2, 3)", overloadedCount("cc.ScrollView:create", 3, 1)},
        {"cc.ScrollView:new(1)", methodCount("cc.ScrollView:ScrollView", 1, 0)},
        {"cc.TableViewCell:create(1)", staticCount("cc.TableViewCell:create", 1, 0)},
        {"sv:setBounceable(false):setTouchEnabled(true) == sv", "true"},
        {"sv:isBounceable()", "false"},
        {"sv:setZoomScale(1, false) == sv", "true"},
        {"cc.TableViewCell:new():getIdx() .. ' ' .. cc.TableViewCell:create():setIdx(4):getIdx()", "-1 4"},
        {"tv:cellAtIndex('x')", invalidArgs("extension_TableView_cellAtIndex")},
        {"tostring(tv:cellAtIndex(0))", "nil"},
        {"tv:getViewSize().width .. ' ' .. tv:getPositionX()", "50 0"},
    });
}

// Bit n of the mask belongs to kind 7 + n: the mask 5 is 4 + 1, bits 0 and 2, so the function is
// stored under kinds 7 and 9 and kind 8 stays empty.
TEST_F(ExtensionTexts, ControlHandlersByMaskBit)
{
    // peek returns the C++ object behind the Lua global, the same one that the handler manager
    // uses as its key.
    auto* control = peek<extension::Control>("ctl");
    ScriptHandlerMgr* mgr = ScriptHandlerMgr::getInstance();
    auto kind = [](int k) { return static_cast<HandlerType>(k); };
    run("ctl:registerControlEventHandler(record('h'), 5)");
    const int id = mgr->getScriptHandler(control, kind(7));
    // Stops here if nothing was stored, because the comparison of the two ids below would mean
    // little with a 0.
    ASSERT_NE(0, id);
    // Every kind keeps an id of its own.
    EXPECT_NE(0, mgr->getScriptHandler(control, kind(9)));
    // With one shared id, removing the handler of one bit would also take the function away from
    // the other.
    EXPECT_NE(id, mgr->getScriptHandler(control, kind(9)));
    EXPECT_EQ(0, mgr->getScriptHandler(control, kind(8)));

    // Only bit 2 is sent, so the function runs once although it is registered for two bits.
    control->sendActionsForControlEvents(static_cast<extension::Control::EventType>(4));
    EXPECT_EQ("h(cc.Control, 4)", calls());

    // only the lowest bit goes; the other keeps a live function
    run("ctl:unregisterControlEventHandler(5)");
    // The lowest bit of 5 is bit 0, so kind 7 is emptied while kind 9 stays.
    EXPECT_EQ(0, mgr->getScriptHandler(control, kind(7)));
    const int kept = mgr->getScriptHandler(control, kind(9));
    ASSERT_NE(0, kept);
    EXPECT_TRUE(handlerAlive(kept));
    // Both bits are sent but only bit 2 has a handler left, hence a single call. The function
    // receives the whole mask that was sent, 5, and not its own bit 4.
    control->sendActionsForControlEvents(static_cast<extension::Control::EventType>(5));
    EXPECT_EQ("h(cc.Control, 5)", calls());

    // mask 0 stores nothing
    run("ctl:registerControlEventHandler(record('z'), 0)");
    // Kinds 7 to 15 cover bits 0 to 8. Kind 9 must still hold the same id as before, the others 0;
    // the kind is printed when a check fails.
    for (int k = 7; k <= 15; ++k)
        EXPECT_EQ(k == 9 ? kept : 0, mgr->getScriptHandler(control, kind(k))) << k;
}

TEST_F(ExtensionTexts, ControlHandlersKeepTheirOwnIdsAndMasksWithoutKindsKeepNone)
{
    // B on bit 0 replaces A there only: A still answers bit 1.
    run(R"lua(
        ctl:registerControlEventHandler(record('A'), 3)
        ctl:registerControlEventHandler(record('B'), 1))lua");
    // The mask 3 puts A on bits 0 and 1, and the mask 1 then gives bit 0 to B. Event 2 therefore
    // still reaches A, and event 1 reaches B alone.
    auto* control = peek<extension::Control>("ctl");
    control->sendActionsForControlEvents(static_cast<extension::Control::EventType>(2));
    EXPECT_EQ("A(cc.Control, 2)", calls());
    control->sendActionsForControlEvents(static_cast<extension::Control::EventType>(1));
    EXPECT_EQ("B(cc.Control, 1)", calls());

    // The builder proxy stores a document's handler the same way.
    auto* other = extension::Control::create();
    // A second control keeps the handlers of A and B out of this part, and the global name lets
    // the script below register on it.
    global("other", other);
    CCBProxy* proxy = CCBProxy::create();
    run("proxied = record('P')");
    lua_getglobal(L, "proxied");
    // Does by hand what a binding does with a function argument: the function is pushed,
    // registered under an id by its stack index, and popped again so that the stack is as before.
    const int handler = toluafixRegisterFunction(L, lua_gettop(L));
    lua_pop(L, 1);
    proxy->setCallback(other, handler, 3);
    // Q takes over bit 0 from the proxy's handler. If both bits shared one id, this would also
    // release P, which still has to answer event 2.
    run("other:registerControlEventHandler(record('Q'), 1)");
    other->sendActionsForControlEvents(static_cast<extension::Control::EventType>(2));
    EXPECT_EQ("P(cc.Control, 2)", calls());

    // A mask without bits 0 to 8 leaves the function-id map as it was.
    const int before = testsupport::storedLuaFunctions(L);
    // 1024 is bit 10, above the highest bit with a kind. If the binding registered the function
    // before looking at the mask, the map would grow by 100 here, with no handler entry through
    // which those functions could ever be released.
    run("for i = 1, 100 do ctl:registerControlEventHandler(function() end, 1024) end");
    // Counts the stored functions rather than looking up handlers, since a leftover function would
    // have no kind to be found under.
    EXPECT_EQ(before, testsupport::storedLuaFunctions(L));
}

// Handlers set through setDelegate belong to a delegate object that goes with its manager, and a
// listener's handler goes with the listener. The test collects the ids while the owners live and
// checks after their end that the functions are gone.
TEST_F(ExtensionTexts, LuaDelegateAndListenerHandlersGoWithTheirOwners)
{
    ScriptHandlerMgr* mgr = ScriptHandlerMgr::getInstance();
    auto kind = [](int k) { return static_cast<HandlerType>(k); };
    // The kinds 0, 1 and 2 given in Lua are stored as 31, 32 and 33. Kind 1 is left out on purpose
    // of the checks below, which expect 0 for 32.
    run("d = cc.AssetsManager:new() d:setDelegate(record('progress'), 0) d:setDelegate(record('failed'), 2)");
    auto* manager = peek<extension::AssetsManager>("d");
    // The manager knows its delegate by a base type. The cast gives null if there is no delegate
    // or if it is of another class, and the lines below need the Lua one.
    auto* delegate = dynamic_cast<LuaAssetsManagerDelegateProtocol*>(manager->getDelegate());
    ASSERT_NE(nullptr, delegate);
    const int progress = mgr->getScriptHandler(delegate, kind(31));
    const int failed = mgr->getScriptHandler(delegate, kind(33));
    EXPECT_NE(0, progress);
    EXPECT_NE(0, failed);
    EXPECT_EQ(0, mgr->getScriptHandler(delegate, kind(32)));
    // The delegate is called directly, so no download is needed. The success has no handler and
    // leaves no trace in the log, and the error code arrives in Lua as the number 3.
    delegate->notifyProgress(40);
    delegate->notifySuccess();
    delegate->notifyError(extension::AssetsManager::ErrorCode::UNZIP_ERROR);
    EXPECT_EQ("progress(40) failed(3)", calls());
    // one delegate; the same kind again replaces
    run("d:setDelegate(record('again'), 0)");
    // The delegate is reused for the second setDelegate, so the handler for errors stays in place,
    // while the function that was replaced is released.
    EXPECT_EQ(delegate, manager->getDelegate());
    EXPECT_FALSE(handlerAlive(progress));

    run("l = cc.EventListenerAssetsManagerEx:create(mgr, record('event'))");
    // Read after the replacement, because the id in progress is no longer valid. It is also the
    // starting point for working out the listener's id.
    const int again = mgr->getScriptHandler(delegate, kind(31));
    lua_getglobal(L, "l");
    // Makes sure that create returned an object; otherwise the dead id at the end would prove
    // nothing about a listener.
    ASSERT_TRUE(lua_isuserdata(L, -1));
    lua_pop(L, 1);
    // Relies on ids that count up by one, so no other function may be registered between the
    // second setDelegate and the creation of the listener.
    const int listenerId = again + 1; // the next id registered
    EXPECT_TRUE(handlerAlive(listenerId));
    // The Lua names go first, then clearing the pool drops the references that still hold the
    // manager and the listener. From here on manager and delegate must not be used; only the plain
    // ids are checked.
    run("d, l = nil, nil");
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    EXPECT_FALSE(handlerAlive(again));
    // The handler for errors was never replaced, so it shows that the end of the delegate releases
    // its other kinds too.
    EXPECT_FALSE(handlerAlive(failed));
    EXPECT_FALSE(handlerAlive(listenerId));
}

} // namespace extensiontexts_test

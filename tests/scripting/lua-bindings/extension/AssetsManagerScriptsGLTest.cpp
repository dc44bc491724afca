/*
 * Drives the two asset updaters from Lua scripts against a local HTTP test server and a temporary
 * folder, and checks what their handlers report. Most tests publish assets, which writes the
 * shipped manifest, let makeManager put a manager and its listener into Lua globals, and start an
 * update. Frames then run until a Lua condition over those globals holds, and the event strings,
 * the manager's state and the stored files are compared. The globals storage, kept, listener and
 * done link the steps: storage has to be set before a manager is made, and TearDown releases
 * whatever kept still lists.
 */
#include "engine/base/settings/UserDefault.h"
#include "engine/platform/files/FileUtils.h"

#include "engine/extensions/assets-manager/HotUpdateFixture.h"
#include "scripting/lua-bindings/extension/ExtensionFixture.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace assetsmanagerscripts_test {

using namespace veved2d;
using hotupdatetest::Asset;
using hotupdatetest::Assets;

// The manifest text of the engine's hot-update tests.
struct Manifests : hotupdatetest::HotUpdateTest {
    using HotUpdateTest::publishOn;
};

// A retained manager has one entry in the Lua table kept, and the current listener sits in the
// global listener. A test that releases a manager itself has to empty kept as well, or TearDown
// would release it a second time.
class AssetsManagerScripts : public extensiontest::ExtensionFixture {
protected:
    void SetUp() override
    {
        ExtensionFixture::SetUp();
        // With an empty path, storage would become the relative folder store/ instead of one
        // inside the temporary folder, so the set-up stops here.
        ASSERT_FALSE(tmp.path().empty());
        // The base SetUp has just set a writable path of its own, so this one has to come after
        // it. Dropping the UserDefault singleton next keeps an instance made under the former path
        // out of the test.
        FileUtils::getInstance()->setWritablePath(tmp.path());
        UserDefault::destroyInstance();
        run("storage = '" + tmp.path() + "store/'");
    }
    void TearDown() override
    {
        // The fallback to an empty table covers a test that ended before it made kept. The
        // listener goes first, so the releases after it can no longer report through it.
        run("if listener then cc.Director:getInstance():getEventDispatcher():removeEventListener(listener) end "
            "for _, o in ipairs(kept or {}) do o:release() end kept, listener = nil, nil");
        // A few frames after the releases let work still queued for the main loop run while the
        // Lua state exists, which is why the base TearDown comes last.
        for (int i = 0; i < 5; ++i)
            frame();
        UserDefault::destroyInstance();
        ExtensionFixture::TearDown();
    }

    // The server's version 1.1 of the assets, the shipped 1.0 without any.
    std::string publish(const Assets& assets)
    {
        // Returns the path that makeManager expects. The file name is fixed, so a second call in
        // one test overwrites the manifest of the first.
        return tmp.write("shipped.manifest", Manifests::publishOn(server, assets));
    }

    // A manager of the shipped manifest with a Lua listener that appends
    // "type:code:asset:percent" to `events`.
    void makeManager(const std::string& shipped)
    {
        // events and kept start afresh here but done does not, so a test that makes a second
        // manager removes the old listener and sets done to false first. Each event rewrites done:
        // code 6 makes it false, codes 7, 8 and 9 make it true. The percent is cut to a whole
        // number, so 50.9 would be stored as 50.
        run("shipped = '" + shipped + "'" + R"lua(
            events, kept = {}, {}
            mgr = cc.AssetsManagerEx:create(shipped, storage)
            mgr:retain()
            kept[#kept + 1] = mgr
            listener = cc.EventListenerAssetsManagerEx:create(mgr, function(e)
                events[#events + 1] = tolua.type(e) .. ":" .. e:getEventCode() .. ":" .. e:getAssetId() .. ":"
                                      .. math.floor(e:getPercent())
                done = e:getEventCode() >= 7
            end)
            cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(listener, 1))lua");
    }

    // Frames (with pauses for the transfer threads) until the Lua test holds.
    bool framesUntil(const std::string& condition, int maxFrames = 3000)
    {
        // The condition is tested before each frame, so one that already holds costs no frame.
        // With the default limit the loop gives up after 3000 frames and at least three seconds of
        // pauses; the last frame is not followed by another test.
        for (int i = 0; i < maxFrames; ++i) {
            if (eval(condition) == "true")
                return true;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // The first run of digits between two colons is the code: "cc.EventAssetsManagerEx:6:a.txt:50"
    // gives "6". Events of code 5 are skipped, so tests can compare the exact order of the others
    // without fixing how many of those arrive.
    std::string codes() { return eval("(function() local t = {} for _, e in ipairs(events) do "
                                      "local c = e:match(':(%d+):') if c ~= '5' then t[#t + 1] = c end end "
                                      "return table.concat(t, ' ') end)()"); }

    // Declared before the server, so the folder is destroyed after it.
    testsupport::TempDir tmp;
    testsupport::HttpTestServer server;
};

TEST_F(AssetsManagerScripts, HotUpdateThroughALuaListener)
{
    makeManager(publish({{"a.txt", {"alpha"}}, {"b.txt", {"beta"}}}));
    run("mgr:update()");
    ASSERT_TRUE(framesUntil("done == true"));
    // Two events of code 3 come first, then one 6 for each of the two assets, then a single 8 as
    // the end.
    EXPECT_EQ("3 3 6 6 8", codes());
    const std::string all = eval("table.concat(events, ' ')");
    // The two downloads may finish in either order, so both names are looked for anywhere in the
    // joined text and the percent is left open.
    for (const char* part : {"cc.EventAssetsManagerEx:6:a.txt:", "cc.EventAssetsManagerEx:6:b.txt:"})
        EXPECT_NE(std::string::npos, all.find(part)) << part << " in " << all;
    // The closing event belongs to no asset, hence the empty field between the two colons.
    EXPECT_EQ("cc.EventAssetsManagerEx:8::100", eval("events[#events]"));
    // the percents of the finished assets grow to 100
    EXPECT_EQ("50 100", eval("(function() local t = {} for _, e in ipairs(events) do "
                             "t[#t + 1] = e:match(':6:[^:]*:(%d+)$') end return table.concat(t, ' ') end)()"));
    EXPECT_EQ("alpha", testsupport::readAll(tmp.path() + "store/a.txt"));
    EXPECT_EQ("beta", testsupport::readAll(tmp.path() + "store/b.txt"));
    EXPECT_EQ("1.1", eval("mgr:getLocalManifest():getVersion()"));
    EXPECT_EQ("10", eval("mgr:getState()"));
}

TEST_F(AssetsManagerScripts, ATamperedAssetFailsWhateverTheLuaVerifyCallback)
{
    // The server sends "beta" while the manifest carries the MD5 of "other", so b.txt cannot
    // match; a.txt has no such mismatch.
    makeManager(publish({{"a.txt", {"alpha"}}, {"b.txt", {"beta", "", false, hotupdatetest::md5Of("other")}}}));
    run("mgr:setVerifyCallback(function() return true end) mgr:update()");
    // An error event of code 7 already sets done while the update is still in state 8. Waiting for
    // the state to change as well makes sure that the last entry of events is the closing 9.
    ASSERT_TRUE(framesUntil("done == true and mgr:getState() ~= 8"));
    EXPECT_NE(std::string::npos, eval("table.concat(events, ' ')").find(":7:b.txt:"));
    EXPECT_EQ("9", eval("events[#events]:match(':(%d+):')"));
    EXPECT_FALSE(testsupport::exists(tmp.path() + "store/b.txt"));
}

TEST_F(AssetsManagerScripts, AServerStoppedMidwayGivesErrorEvents)
{
    testsupport::HttpTestServer::Route held;
    held.body = "held";
    held.hold = true;
    const std::string shipped = publish({{"a.txt", {"alpha"}}, {"b.txt", {"held"}}});
    // Set after publish, so that the holding route takes the place of the one published for b.txt.
    server.setRoute("/files/b.txt", held);
    makeManager(shipped);
    run("mgr:update()");
    // The server may be stopped only once it really holds the request, otherwise the test would
    // cover a refused connection instead of a broken one. The count lives in C++, so framesUntil
    // cannot wait for it.
    for (int i = 0; i < 3000 && server.heldCount() == 0; ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(1, server.heldCount());
    server.stop();
    ASSERT_TRUE(framesUntil("done == true and mgr:getState() ~= 8"));
    EXPECT_NE(std::string::npos, eval("table.concat(events, ' ')").find(":7:b.txt:"));
    EXPECT_EQ("9", eval("events[#events]:match(':(%d+):')"));
}

// A handler that drops the manager while a call of it sends the event:
// checkUpdate in CURRENT (4) and in FAILED (3), update and
// downloadFailedAssets retrying a refused path (7).
TEST_F(AssetsManagerScripts, AHandlerMayDropTheManagerDuringItsCall)
{
    // Replaces the listener: on the code, the only reference goes.
    auto dropOn = [this](int code) {
        // The dropped flag limits the release to the first matching event. Emptying kept in the
        // same step stops TearDown from releasing the manager again.
        run("cc.Director:getInstance():getEventDispatcher():removeEventListener(listener) dropped = false "
            "listener = cc.EventListenerAssetsManagerEx:create(mgr, function(e) "
            "  if not dropped and e:getEventCode() == " + std::to_string(code) + " then "
            "    dropped = true kept = {} mgr:release() end end) "
            "cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(listener, 1)");
    };
    makeManager(publish({{"a.txt", {"alpha"}}}));
    run("mgr:update()");
    ASSERT_TRUE(framesUntil("done == true"));
    ASSERT_EQ("10", eval("mgr:getState()"));
    dropOn(4);
    // mgr is cleared only after the call has returned, because the handler still reads that global
    // to release the manager. No frame runs before the check, so the event has to be sent inside
    // checkUpdate itself.
    run("mgr:checkUpdate() mgr = nil");
    EXPECT_EQ("true", eval("dropped"));

    run("cc.Director:getInstance():getEventDispatcher():removeEventListener(listener) listener = nil");
    // A folder of its own keeps the files stored by the first manager away from this one, and done
    // still holds true from the first run.
    run("storage = '" + tmp.path() + "failed/' done = false");
    makeManager(publish({{"b.txt", {"beta", "", false, hotupdatetest::md5Of("other")}}}));
    run("mgr:update()");
    ASSERT_TRUE(framesUntil("done == true and mgr:getState() ~= 8"));
    dropOn(3);
    run("mgr:checkUpdate() mgr = nil");
    EXPECT_EQ("true", eval("dropped"));

    for (const char* retry : {"mgr:update()", "mgr:downloadFailedAssets()"}) {
        SCOPED_TRACE(retry);
        run("cc.Director:getInstance():getEventDispatcher():removeEventListener(listener) listener = nil");
        // Six letters of the method name make the folder distinct: "mgr:update()" gives
        // refusedupdate/ and "mgr:downloadFailedAssets()" gives refuseddownlo/.
        run("storage = '" + tmp.path() + "refused" + std::string(retry).substr(4, 6) + "/' done = false");
        // The path "../c.txt" leads out of the storage folder, so the asset is refused, and
        // refused again on the retry.
        makeManager(publish({{"c.txt", {"gamma", "../c.txt"}}}));
        run("mgr:update()");
        // Waits for the closing 9 itself, as done would already be true at the 7 before it.
        ASSERT_TRUE(framesUntil("table.concat(events, ' '):find(':9:') ~= nil")) << eval("table.concat(events, ' ')");
        dropOn(7);
        run(std::string(retry) + " mgr = nil");
        EXPECT_EQ("true", eval("dropped"));
    }
}

TEST_F(AssetsManagerScripts, OldManagerReportsThroughOneLuaDelegate)
{
    testsupport::HttpTestServer::Route route;
    route.body = "2";
    server.setRoute("/version", route);
    route.body = hotupdatetest::zipOf(tmp, {{"top.txt", "top"}, {"a/b.txt", "deep"}});
    server.setRoute("/pkg.zip", route);
    // The last argument of setDelegate picks the kind: 0 for progress, 1 for success, 2 for an
    // error. A progress value with a fraction is recorded as -1, while 0 stays 0 because it counts
    // as true in Lua. ok becomes true only if the success handler gets no argument at all.
    run("pkg, ver = '" + server.url("/pkg.zip") + "', '" + server.url("/version") + "'" + R"lua(
        kept, progress, ok, failed = {}, {}, false, nil
        am = cc.AssetsManager:new(pkg, ver, storage)
        am:retain()
        kept[#kept + 1] = am
        am:setDelegate(function(p) progress[#progress + 1] = math.floor(p) == p and p or -1 end, 0)
        am:setDelegate(function(...) ok = select('#', ...) == 0 end, 1)
        am:setDelegate(function(code) failed = code end, 2)
        started = am:checkUpdate())lua");
    EXPECT_EQ("true", eval("started"));
    // Ends on a failure too, so that a broken download shows its code below instead of using up
    // the frames.
    ASSERT_TRUE(framesUntil("ok or failed ~= nil"));
    EXPECT_EQ("true", eval("ok"));
    EXPECT_EQ("nil", eval("failed"));
    EXPECT_EQ("true", eval("#progress > 0 and progress[#progress] == 100"));
    // whole numbers only
    EXPECT_EQ("true", eval("(function() for _, p in ipairs(progress) do if p < 0 then return false end end "
                           "return true end)()"));
    EXPECT_EQ("top", testsupport::readAll(tmp.path() + "store/top.txt"));
    EXPECT_EQ("2", eval("am:getVersion()"));

    // an unreachable port: the error code (network error), nothing else
    run(R"lua(
        ok, failed = false, nil
        lost = cc.AssetsManager:new("http://127.0.0.1:1/pkg.zip", "http://127.0.0.1:1/version", storage .. "lost/")
        lost:retain()
        kept[#kept + 1] = lost
        lost:setDelegate(function(code) failed = code end, 2)
        lost:checkUpdate())lua");
    // ok was reset before this manager started, so its false below shows that no success was
    // reported.
    ASSERT_TRUE(framesUntil("failed ~= nil"));
    EXPECT_EQ("1", eval("failed"));
    EXPECT_EQ("false", eval("ok"));
}

TEST_F(AssetsManagerScripts, NewObjectsBeforeAnyInit)
{
    // The manager gets empty strings and the listener is never initialised. The manager is still
    // listed in kept, so TearDown releases it like the others.
    run(R"lua(
        kept = {}
        m = cc.AssetsManagerEx:new("", "")
        m:retain()
        kept[1] = m
        l = cc.EventListenerAssetsManagerEx:new()
        dispatcher = cc.Director:getInstance():getEventDispatcher())lua");
    // pcall turns a Lua error into false, so "true" means that the call came back without one. The
    // listener is added in the row before the dispatch, which sends an event with no manager.
    check({
        {"pcall(m.checkUpdate, m)", "true"},
        {"pcall(m.update, m)", "true"},
        {"pcall(m.downloadFailedAssets, m)", "true"},
        {"pcall(dispatcher.addEventListenerWithFixedPriority, dispatcher, l, 1)", "true"},
        {"pcall(dispatcher.dispatchEvent, dispatcher, cc.EventAssetsManagerEx:new('x', nil, 0))", "true"},
        {"pcall(cc.AssetsManager:new().checkUpdate, cc.AssetsManager:new())", "true"},
        {"cc.AssetsManager:new():checkUpdate()", "false"},
    });
    // Gives anything the calls left for the next frame a chance to run inside the test.
    frame();
}

} // namespace assetsmanagerscripts_test

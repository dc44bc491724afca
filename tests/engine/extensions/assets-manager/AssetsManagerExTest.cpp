/*
 * Exercises how an AssetsManagerEx picks its local manifest, checks and updates against a server,
 * refuses storage paths and limits where a manifest may come from. A typical test publishes on the
 * server, writes a shipped manifest and lets the fixture's make() build a manager whose events
 * land in the shared seen list. It then gives commands, runs frames until an expected code shows
 * up, and compares codes, state, files and the server's request log. Tests with several rounds
 * release the old managers and clear seen in between.
 */
#include "HotUpdateFixture.h"

#include "support/LogCapture.h"
#include "support/TlsFrontEnd.h"

#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace hotupdatetest {

using State = AssetsManagerEx::State;

// Digests and sizes are worked out from these contents, so publishing the same map under another
// version number changes the version and no file.
const Assets kShipped = {{"a.txt", {"alpha"}}, {"b.txt", {"beta"}}};

// Runs a table of server set-ups through a first check, then repeats the check where that one
// ended in CURRENT, NEEDS_UPDATE or FAILED. Routes stay on the one server from case to case, so a
// case sets again whatever route it depends on.
TEST_F(HotUpdateTest, ChecksFollowTheVersionFileThenTheManifest)
{
    struct Case {
        const char* name;
        std::function<std::string()> setUp; // the shipped manifest's path
        std::vector<int> codes;
        State state;
        std::vector<std::string> requested;
    };
    const std::vector<Case> cases = {
        {"equal version, other group versions",
         [&] {
             // The extra text goes into the version file as well as the manifest. The version
             // equals the shipped 1.0, so code 4 is expected despite a group entry the shipped
             // manifest lacks.
             publish("1.0", kShipped, ",\"groupVersions\":{\"g\":\"2\"}");
             return ship(kShipped);
         },
         {4}, State::CURRENT, {"/version.manifest"}},
        {"newer version file",
         [&] {
             publish("1.1", kShipped);
             return ship(kShipped);
         },
         {3}, State::NEEDS_UPDATE, {"/version.manifest"}},
        {"no version URL",
         [&] {
             publish("1.1", kShipped);
             return ship(kShipped, false);
         },
         {3}, State::NEEDS_UPDATE, {"/project.manifest"}},
        {"version file missing",
         [&] {
             publish("1.1", kShipped);
             // Must follow publish(), which sets a route for this same path and would replace the
             // 404.
             server.setRoute("/version.manifest", status(404));
             return ship(kShipped);
         },
         {3}, State::NEEDS_UPDATE, {"/version.manifest", "/project.manifest"}},
        {"manifest missing",
         [&] {
             server.setRoute("/project.manifest", status(404));
             return ship(kShipped, false);
         },
         {1}, State::FAILED, {"/project.manifest"}},
        {"manifest unreadable",
         [&] {
             testsupport::HttpTestServer::Route route;
             route.body = "{not json";
             server.setRoute("/project.manifest", route);
             return ship(kShipped, false);
         },
         {2}, State::UNCHECKED, {"/project.manifest"}},
        {"no manifest URL",
         [&] { return root.tmp.write("shipped/project.manifest", manifestJson("1.0", "", kShipped)); }, {1},
         State::UNCHECKED, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        // Taken before setUp() runs. The server's log covers the whole test, so this index marks
        // where the case's own requests begin.
        const size_t before = server.requestCount();
        // A storage folder per case keeps one case's downloaded manifest from becoming the next
        // one's cached manifest.
        AssetsManagerEx* manager = make(c.setUp(), root.tmp.path() + c.name);
        manager->checkUpdate();
        ASSERT_TRUE(runUntilCode({1, 2, 3, 4}));
        EXPECT_EQ(codes(), c.codes);
        EXPECT_EQ(manager->getState(), c.state);
        EXPECT_EQ(manager->getUpdateEntry(), AssetsManagerEx::UpdateEntry::NONE);
        std::vector<std::string> requested;
        const auto all = server.requests();
        // Neighbouring requests for one target count once: two for /version.manifest followed by
        // two for /project.manifest become two entries, as the table lists them.
        for (size_t i = before; i < all.size(); ++i)
            if (requested.empty() || requested.back() != all[i].target) // HEAD, then GET
                requested.push_back(all[i].target);
        EXPECT_EQ(requested, c.requested);
        // A second check repeats what the first found, without a transfer.
        if (c.state == State::NEEDS_UPDATE || c.state == State::CURRENT || c.state == State::FAILED) {
            seen.clear();
            manager->checkUpdate();
            // Read without running a frame, so the answer has to be sent from inside
            // checkUpdate(). The case with the missing manifest reported 1 the first time, yet its
            // repeat is expected to give 3.
            EXPECT_EQ(codes(), std::vector<int>{c.state == State::CURRENT ? 4 : 3});
            EXPECT_EQ(server.requestCount(), all.size());
        }
        releaseAll();
    }
}

// Holds the version file on the server so that a check is surely in flight, then gives two more
// commands and expects them to leave it alone.
TEST_F(HotUpdateTest, AChecksEntryStaysUntilItsTransferEnds)
{
    publish("1.1", kShipped);
    testsupport::HttpTestServer::Route held;
    held.body = "{\"version\":\"1.1\"}";
    held.hold = true;
    server.setRoute("/version.manifest", held);
    AssetsManagerEx* manager = make(ship(kShipped));
    manager->checkUpdate();
    ASSERT_TRUE(server.waitForHeld(1));
    EXPECT_EQ(manager->getState(), State::VERSION_DOWNLOADING);
    manager->checkUpdate();
    manager->update();
    EXPECT_EQ(manager->getUpdateEntry(), AssetsManagerEx::UpdateEntry::CHECK);
    server.releaseHeld();
    ASSERT_TRUE(runUntilCode({3}));
    // A single 3 shows that neither the repeated check nor update() sent an outcome of its own.
    EXPECT_EQ(codes(), std::vector<int>{3});
}

// Takes one storage folder through a newer cached manifest, an older one, a broken temporary one
// and a missing shipped one. The steps share files, so their order matters. S is the folder upd/
// and T its neighbour upd_temp/.
TEST_F(HotUpdateTest, ConstructionChoosesBetweenTheCachedAndTheShippedManifest)
{
    const std::string shipped = ship(kShipped, true, "1.0");
    // A cached manifest newer than the shipped one is the local one, and
    // S comes first in the search paths.
    root.tmp.write("upd/project.manifest", manifestJson("1.5", server.url("/files/"), kShipped));
    root.tmp.write("upd/a.txt", "cached alpha");
    AssetsManagerEx* manager = make(shipped);
    ASSERT_TRUE(manager->isInited());
    EXPECT_EQ(manager->getLocalManifest()->getVersion(), "1.5");
    EXPECT_EQ(root.fs->getSearchPaths().front(), storage);
    EXPECT_EQ(root.fs->fullPathForFilename("a.txt"), storage + "a.txt");
    EXPECT_EQ(manager->fullPathOf("a.txt"), storage + "a.txt");
    EXPECT_EQ(manager->fullPathOf("zzz"), "");
    releaseAll();

    // An older cached manifest goes with all of S.
    root.fs->setSearchPaths({});
    // The search paths were reset so that the first manager's entry does not linger. 0.9 is below
    // the shipped 1.0, so the shipped manifest has to win.
    root.tmp.write("upd/project.manifest", manifestJson("0.9", server.url("/files/"), kShipped));
    manager = make(shipped);
    EXPECT_EQ(manager->getLocalManifest()->getVersion(), "1.0");
    EXPECT_FALSE(has(storage + "a.txt"));
    EXPECT_TRUE(has(storage));
    releaseAll();

    // A temporary manifest that does not load wipes T.
    root.tmp.write("upd_temp/project.manifest.temp", "{broken");
    // A second file beside the broken manifest shows that the whole folder goes, not just the
    // manifest.
    root.tmp.write("upd_temp/part.bin", "x");
    manager = make(shipped);
    EXPECT_FALSE(has(temp));
    // No shipped manifest: event 0 for each command.
    releaseAll();
    seen.clear();
    manager = make(root.tmp.path() + "none.manifest");
    manager->checkUpdate();
    manager->update();
    EXPECT_EQ(codes(), (std::vector<int>{0, 0}));
}

// Tries empty, root and writable-folder paths in several spellings; a manager that refused its
// path must still take commands without touching disk or network.
TEST_F(HotUpdateTest, RefusedStoragePathsCreateAndRemoveNothing)
{
    const std::string shipped = ship(kShipped);
    root.tmp.write("writable/keep.txt", "the user's file");
    // Relative paths are taken below the writable path: "." is its root.
    for (const std::string& path : {std::string(), std::string("/"), std::string("//"), root.tmp.path() + "writable",
                                    root.tmp.path() + "writable/", std::string("."), std::string("./"),
                                    root.tmp.path() + "writable/sub/.."}) {
        SCOPED_TRACE("\"" + path + "\"");
        seen.clear();
        AssetsManagerEx* manager = make(shipped, path);
        EXPECT_FALSE(manager->isInited());
        manager->checkUpdate();
        manager->update();
        manager->downloadFailedAssets();
        manager->removeDownloadedVersion();
        // Four commands but three events: removeDownloadedVersion() reports nothing.
        EXPECT_EQ(codes(), (std::vector<int>{0, 0, 0}));
        EXPECT_EQ(manager->getLocalManifest(), nullptr);
        EXPECT_TRUE(has(root.tmp.path() + "writable/keep.txt"));
        // A temporary folder is named after the storage folder with _temp added, so these are the
        // neighbours that writable/ and / would have produced.
        EXPECT_FALSE(has(root.tmp.path() + "writable_temp"));
        EXPECT_FALSE(has("/_temp"));
        releaseAll();
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

// An older cached manifest beside storage that is or holds the writable
// folder would remove that folder with the game's saves.
TEST_F(HotUpdateTest, StorageHoldingTheWritableFolderIsRefused)
{
    const std::string shipped = ship(kShipped);
    // An older cached manifest makes construction clear the storage folder, so accepting one of
    // these paths could take the save with it. The copies lie where ".." and the link lead.
    const std::string older = manifestJson("0.9", server.url("/files/"), kShipped);
    root.tmp.write("project.manifest", older);
    root.tmp.write("writable/project.manifest", older);
    root.tmp.write("writable/save.dat", "the game's save");
    const std::string link = root.tmp.path() + "link";
    // The link's name says nothing of the writable folder, so comparing names is not enough; the
    // link has to be resolved.
    ASSERT_EQ(::symlink((root.tmp.path() + "writable").c_str(), link.c_str()), 0);
    // Relative entries start at writable/, so ".." is the temporary root and "../.." the folder
    // above it. The substr drops the final slash to give the same root in its other spelling.
    for (const std::string& path : {std::string(".."), std::string("../.."), root.tmp.path(),
                                    root.tmp.path().substr(0, root.tmp.path().size() - 1), std::string("/"), link,
                                    link + "/"}) {
        SCOPED_TRACE("\"" + path + "\"");
        seen.clear();
        AssetsManagerEx* manager = nullptr;
        const std::string logged = testsupport::logOf([&] { manager = make(shipped, path); });
        EXPECT_EQ(testsupport::lineCount(logged), 1) << logged;
        EXPECT_NE(logged.find("refused the storage path"), std::string::npos) << logged;
        EXPECT_FALSE(manager->isInited());
        manager->checkUpdate();
        manager->removeDownloadedVersion();
        EXPECT_EQ(codes(), std::vector<int>{0});
        EXPECT_EQ(at(root.tmp.path() + "writable/save.dat"), "the game's save");
        EXPECT_TRUE(has(root.tmp.path() + "project.manifest"));
        releaseAll();
    }
    // Folders below the writable one are accepted and created, nested ones too, and removing a
    // download there must leave the save alone.
    for (const std::string& path : {std::string("sub"), std::string("a/b")}) {
        SCOPED_TRACE(path);
        seen.clear();
        AssetsManagerEx* manager = make(shipped, path);
        EXPECT_TRUE(manager->isInited());
        EXPECT_TRUE(seen.empty());
        EXPECT_TRUE(has(root.tmp.path() + "writable/" + path));
        manager->removeDownloadedVersion();
        releaseAll();
    }
    EXPECT_EQ(at(root.tmp.path() + "writable/save.dat"), "the game's save");
}

// "sub.localhost" reaches this machine, yet it is no loopback host the
// transport rule names: a manifest redirected there is never fetched.
TEST_F(HotUpdateTest, ManifestRedirectsKeepToTheTransportRule)
{
    publish("1.1", {{"a.txt", {"new alpha"}}});
    testsupport::HttpTestServer::Route real;
    real.body = manifestJson("1.1", url("/files/"), {{"a.txt", {"new alpha"}}});
    server.setRoute("/real.manifest", real);
    // Same server and port under another host name, so the refusal can come from the name alone.
    const std::string elsewhere = "http://sub.localhost:" + std::to_string(server.port());
    server.setRedirect("/version.manifest", elsewhere + "/real.manifest");
    server.setRedirect("/project.manifest", elsewhere + "/real.manifest");
    AssetsManagerEx* manager = make(ship(kShipped));
    manager->update();
    // Waiting for 8 and 9 as well lets an update that went on regardless end the wait at once and
    // fail the comparison, instead of using up the frames.
    ASSERT_TRUE(runUntilCode({1, 8, 9}));
    EXPECT_EQ(codes(), std::vector<int>{1});
    EXPECT_NE(seen.back().message.find("Redirect refused"), std::string::npos) << seen.back().message;
    for (const auto& request : server.requests())
        EXPECT_NE(request.target, "/real.manifest");
    EXPECT_FALSE(has(storage + "project.manifest"));
    EXPECT_FALSE(has(storage + "a.txt"));

    // A redirect the rule allows is followed.
    releaseAll();
    seen.clear();
    // Replaces the manifest's redirect but not the version file's, which still leads to the
    // refused host. That is why the next manifest is shipped without a version URL.
    server.setRedirect("/project.manifest", url("/real.manifest"));
    manager = make(ship(kShipped, false));
    manager->update();
    ASSERT_TRUE(runUntilCode({1, 8, 9}));
    EXPECT_EQ(codes().back(), 8);
    EXPECT_EQ(at(storage + "a.txt"), "new alpha");
}

// Both listeners write into the same seen list, so an event that leaked to the second manager's
// listener would appear as a second 4.
TEST_F(HotUpdateTest, ListenersHearOnlyTheirManagerAndNeedOne)
{
    publish("1.0", kShipped);
    const std::string shipped = ship(kShipped);
    AssetsManagerEx* first = make(shipped, root.tmp.path() + "one");
    AssetsManagerEx* second = make(shipped, root.tmp.path() + "two");
    EXPECT_NE(first->getEventName(), second->getEventName());
    EXPECT_EQ(first->getEventName().rfind("__cc_assets_manager_", 0), 0u);
    first->checkUpdate();
    ASSERT_TRUE(runUntilCode({4}));
    EXPECT_EQ(codes(), std::vector<int>{4});
    EXPECT_EQ(second->getState(), State::UNCHECKED);

    // Never initialised: unavailable, so the dispatcher does not take it.
    auto* bare = new EventListenerAssetsManagerEx();
    EXPECT_FALSE(bare->checkAvailable());
    dispatcher()->addEventListenerWithFixedPriority(bare, 1);
    EXPECT_FALSE(bare->isRegistered());
    // The dispatcher did not take the listener, so the reference from new is still this test's to
    // drop.
    bare->release();
    EXPECT_EQ(EventListenerAssetsManagerEx::create(nullptr, [](EventAssetsManagerEx*) {})->checkAvailable(), false);
    EventAssetsManagerEx orphan("x", nullptr, EventAssetsManagerEx::EventCode::PROGRESS);
    EXPECT_EQ(orphan.getAssetsManagerEx(), nullptr);
}

TEST_F(HotUpdateTest, ManifestsComeOverTlsFromTheNamedServerOnly)
{
    // Plain http to another host is refused before any transfer.
    root.tmp.write("shipped/plain.manifest",
                   manifestJson("1.0", "http://updates.invalid/files/", kShipped,
                                "http://updates.invalid/project.manifest"));
    AssetsManagerEx* manager = make(root.tmp.path() + "shipped/plain.manifest", root.tmp.path() + "p");
    manager->update();
    // No frame has run, so the refusal is sent from within update().
    ASSERT_EQ(codes(), std::vector<int>{1});
    EXPECT_EQ(seen[0].message, "Manifest must be fetched over https");
    EXPECT_EQ(manager->getState(), State::UNCHECKED);
    releaseAll();

    // https to a certificate nobody vouches for: the downloader's refusal.
    seen.clear();
    publish("1.1", kShipped);
    // Stands before the plain server, so the published 1.1 is there to be fetched and the
    // certificate is what prevents it.
    testsupport::TlsFrontEnd tls(static_cast<uint16_t>(server.port()));
    ASSERT_TRUE(tls.ok());
    const std::string secure = "https://127.0.0.1:" + std::to_string(tls.port());
    root.tmp.write("shipped/tls.manifest",
                   manifestJson("1.0", secure + "/files/", kShipped, secure + "/project.manifest"));
    manager = make(root.tmp.path() + "shipped/tls.manifest", root.tmp.path() + "t");
    manager->update();
    ASSERT_TRUE(runUntilCode({1}));
    ASSERT_EQ(codes(), std::vector<int>{1});
    EXPECT_EQ(seen[0].assetId, "@manifest");
    EXPECT_FALSE(seen[0].message.empty());
    // Ruling out the first message shows that the URL passed the https rule and that the failure
    // came from the transfer, which also supplies the error code.
    EXPECT_NE(seen[0].message, "Manifest must be fetched over https");
    EXPECT_NE(seen[0].errorCode, 0);
    EXPECT_EQ(manager->getState(), State::FAILED);
    // The front end counts the refused handshake on its own thread, which
    // may come after the client has given up.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (tls.handshakeFailures() < 1 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(tls.handshakeFailures(), 1);
}

} // namespace hotupdatetest

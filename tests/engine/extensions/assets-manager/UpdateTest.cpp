/*
 * Runs AssetsManagerEx through whole updates against the local HTTP test server and checks the
 * events sent, the files stored and the requests made. A test usually publishes a remote manifest
 * with its assets, ships a local manifest, makes a manager over a storage folder, and runs the
 * loop until event 8 (finished) or 9 (ended incomplete). The fixture gathers events in `seen`
 * across managers, so tests that judge a later run clear it and note requestCount() first.
 * Releasing the managers in mid-update plays an app that goes away: what stays in storage and its
 * sibling folders is what the next manager starts from.
 */
#include "HotUpdateFixture.h"

#include "engine/base/process/AsyncTaskPool.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>

namespace hotupdatetest {

using State = AssetsManagerEx::State;

std::string filler(char c, size_t n)
{
    // Parentheses matter: with braces the initializer-list constructor would be chosen and n taken
    // for a character.
    return std::string(n, c);
}

// Gives the targets of the GET requests in the server's log, in log order, leaving out HEAD.
// `from` indexes the whole log, not the GETs alone, so a requestCount() taken before a run fits:
// after 5 logged requests, from = 5 starts at the sixth. A `from` at or past the end gives an
// empty list.
std::vector<std::string> getTargets(const testsupport::HttpTestServer& server, size_t from = 0)
{
    std::vector<std::string> out;
    // A copy of the log, so the bound and the elements read belong to the same list even if more
    // requests come in.
    const auto all = server.requests();
    for (size_t i = from; i < all.size(); ++i)
        if (all[i].method == "GET")
            out.push_back(all[i].target);
    return out;
}

// Compares the two lists by hand: a.txt is equal, b.txt changed, c.txt is new and stored under
// another path, d.txt is new, and gone.txt is missing from the remote side. That makes three
// downloads. The digest of d.txt is no digest at all, and the file is still expected to be
// accepted.
TEST_F(HotUpdateTest, AnUpdateFetchesAddedAndChangedAssetsAndKeepsRemovedOnes)
{
    const Assets shipped = {{"a.txt", {"alpha"}}, {"b.txt", {"beta"}}, {"gone.txt", {"old"}}};
    const Assets remote = {{"a.txt", {"alpha"}}, {"b.txt", {"beta 2"}}, {"c.txt", {"gamma", "sub/c.txt"}},
                           {"d.txt", {"delta", "", false, "not a digest"}}};
    // Puts the removed asset into storage beforehand; without it the later check that gone.txt
    // stays would have nothing to look at.
    root.tmp.write("upd/gone.txt", "old");
    publish("1.1", remote);
    AssetsManagerEx* manager = make(ship(shipped));
    manager->update();
    ASSERT_TRUE(runUntilCode({8, 9}));
    // codes() leaves out event 5, which is why the progress checks below walk `seen` instead.
    EXPECT_EQ(codes(), (std::vector<int>{3, 3, 6, 6, 6, 8}));
    EXPECT_EQ(manager->getState(), State::CURRENT);

    // The file count drives both percentages; one event 5 before each 6.
    std::vector<float> byFile;
    // Starts at 1 because each event 6 is judged by the event just before it.
    for (size_t i = 1; i < seen.size(); ++i) {
        if (seen[i].code != 6)
            continue;
        ASSERT_EQ(seen[i - 1].code, 5);
        EXPECT_EQ(seen[i - 1].percent, seen[i - 1].percentByFile);
        byFile.push_back(seen[i - 1].percentByFile);
    }
    ASSERT_EQ(byFile.size(), 3u);
    // One of three files is 33.33 %, two are 66.67 %. The last value must be exactly 100, so it is
    // compared without a tolerance.
    EXPECT_NEAR(byFile[0], 33.33f, 0.01f);
    EXPECT_NEAR(byFile[1], 66.67f, 0.01f);
    EXPECT_EQ(byFile[2], 100.0f);
    bool announced = false;
    for (const Seen& s : seen)
        announced = announced || s.message == "Start to update 3 files from remote package.";
    EXPECT_TRUE(announced);

    EXPECT_EQ(at(storage + "b.txt"), "beta 2");
    EXPECT_EQ(at(storage + "sub/c.txt"), "gamma");
    EXPECT_EQ(at(storage + "d.txt"), "delta");
    EXPECT_EQ(at(storage + "gone.txt"), "old");
    // An unchanged asset is not copied into storage; it goes on being read from the shipped
    // package.
    EXPECT_FALSE(has(storage + "a.txt"));
    EXPECT_FALSE(has(temp));
    // S holds the manifest and the assets only: the version file went with T.
    EXPECT_FALSE(has(storage + "version.manifest"));
    EXPECT_TRUE(has(storage + "project.manifest"));
    EXPECT_EQ(manager->getLocalManifest()->getVersion(), "1.1");
    // After a finish the remote manifest has become the local one, so a caller must expect null
    // here.
    EXPECT_EQ(manager->getRemoteManifest(), nullptr);
    // The bare name resolves into storage, which shows that the folder joined the search paths and
    // hides the shipped copy.
    EXPECT_EQ(root.fs->fullPathForFilename("b.txt"), storage + "b.txt");
    for (const std::string& target : getTargets(server))
        EXPECT_NE(target, "/files/a.txt");

    // The next construction takes the stored manifest.
    releaseAll();
    // Passes the shipped manifest's path again, yet version 1.1 is expected: the stored manifest
    // wins over the older shipped one.
    manager = make(root.tmp.path() + "shipped/project.manifest");
    EXPECT_EQ(manager->getLocalManifest()->getVersion(), "1.1");
}

// Two ways to need no download. With equal assets there is no difference at all; with only
// removals there is a difference, but it holds no file to fetch. Both must still install the new
// manifest and report version 1.1.
TEST_F(HotUpdateTest, AnUpdateWithNothingToFetchFinishesAtOnce)
{
    const Assets shipped = {{"a.txt", {"alpha"}}, {"b.txt", {"beta"}}};
    struct Case {
        const char* name;
        Assets remote;
        bool announced; // event 5 "Start to update 0 files" after event 8
    };
    const std::vector<Case> cases = {
        {"same assets", shipped, false},
        {"only removals", {{"a.txt", {"alpha"}}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        publish("1.1", c.remote);
        // One storage folder per case, since a manifest of 1.1 left by the first case would make
        // the second one up to date. The path has no trailing slash, and the files must still land
        // inside the folder.
        const std::string path = root.tmp.path() + c.name;
        AssetsManagerEx* manager = make(ship(shipped), path);
        manager->update();
        ASSERT_TRUE(runUntilCode({8, 9}));
        EXPECT_EQ(codes(), (std::vector<int>{3, 3, 8}));
        // Compares two truth values, so the row with false also proves that the message did not
        // come last.
        EXPECT_EQ(seen.back().message == "Start to update 0 files from remote package.", c.announced);
        EXPECT_EQ(manager->getLocalManifest()->getVersion(), "1.1");
        EXPECT_TRUE(has(path + "/project.manifest"));
        releaseAll();
    }
}

// Feeds onDownloadProgress by hand while the real transfers are held. The sizes are x 100, y
// published as 0 and z 100. Until y reports its 200 bytes the total is unknown and no event may go
// out; from then on the total is 400.
TEST_F(HotUpdateTest, BytesCountOnlyOnceEverySizeIsKnownAndPerWholePercent)
{
    // z never reports any progress below, so its 100 bytes can enter the total from the manifest
    // alone.
    const Assets remote = {{"x", {filler('x', 100)}}, {"y", {filler('y', 200), "", false, "", 0}},
                           {"z", {filler('z', 100)}}};
    publish("1.1", remote);
    for (const char* name : {"/files/x", "/files/y", "/files/z"}) {
        testsupport::HttpTestServer::Route held;
        // Held answers keep the real downloads from reporting progress of their own, which would
        // mix with the numbers passed in below.
        held.body = "late";
        held.hold = true;
        server.setRoute(name, held);
    }
    AssetsManagerEx* manager = make(ship({}));
    manager->update();
    ASSERT_TRUE(loop.runUntil([&] { return manager->getState() == State::UPDATING; }));
    seen.clear();
    // Returns the percentage of the event that the call raised, or -1 if it raised none. This
    // relies on the event being sent before onDownloadProgress returns.
    auto progress = [&](double total, double received, const char* id) {
        const size_t before = seen.size();
        manager->onDownloadProgress(total, received, "", id);
        return seen.size() > before ? seen.back().percent : -1.0f;
    };
    EXPECT_EQ(progress(100, 50, "x"), -1.0f); // y's size is still unknown
    EXPECT_EQ(progress(100, 10, "unknown"), -1.0f);
    // The 50 bytes of x raised no event when they were reported but were remembered: 50 / 400 is
    // 12.5 %.
    EXPECT_EQ(progress(200, 0, "y"), 12.5f);  // 50 of 400
    // 52 / 400 is 13 %. The next call makes 53 / 400 = 13.25 %, the same whole percent, and so
    // stays silent.
    EXPECT_EQ(progress(100, 52, "x"), 13.0f);
    EXPECT_EQ(progress(100, 53, "x"), -1.0f); // still 13 %
    // (53 + 100) / 400 is 38.25 %; the 53 counts although its own report raised no event.
    EXPECT_EQ(progress(200, 100, "y"), 38.25f);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().assetId, "y");
    server.releaseHeld();
}

// Each row publishes one asset under the key a.txt over a storage that already holds version
// 1.0.5. A refused row must leave the old file and the old manifest as they were and list a.txt as
// failed. The accepted rows show that the checks do not refuse too much.
TEST_F(HotUpdateTest, RefusedAssetsEndIncompleteWithNothingWrittenOutsideTheTemporaryFolder)
{
    testsupport::TempDir scratch;
    const std::string good = zipOf(scratch, {{"in/ok.txt", "fine"}});
    struct Case {
        const char* name;
        Asset asset;
        std::vector<int> codes;
        std::string message;
    };
    // `message` is the start of the expected text, and empty for the rows that succeed. A failed
    // unpack shows as event 10 followed by 7, while a bad digest or path gives 7 alone; both end
    // with 9.
    const std::vector<Case> cases = {
        {"wrong digest", {"new a", "", false, md5Of("something else")}, {3, 3, 7, 9},
         "Asset file verification failed after downloaded"},
        {"upper-case digest", {"new a", "", false, ""}, {3, 3, 6, 8}, ""},
        {"parent path", {"new a", "../evil.txt"}, {3, 3, 7, 9}, "Invalid asset path"},
        {"nested parent path", {"new a", "x/../../evil.txt"}, {3, 3, 7, 9}, "Invalid asset path"},
        {"absolute path", {"new a", "/tmp/evil.txt"}, {3, 3, 7, 9}, "Invalid asset path"},
        {"drive letter", {"new a", "C:/evil.txt"}, {3, 3, 7, 9}, "Invalid asset path"},
        {"the resume record's name", {"new a", "project.manifest.temp"}, {3, 3, 7, 9}, "Invalid asset path"},
        {"backslash parent", {"new a", "..\\\\evil.txt"}, {3, 3, 7, 9}, "Invalid asset path"},
        {"archive entry above", {zipOf(scratch, {{"../evil.txt", "out"}}), "pack.zip", true}, {3, 3, 10, 7, 9},
         "Unable to decompress file "},
        {"absolute archive entry", {zipOf(scratch, {{"/evil.txt", "out"}}), "pack.zip", true}, {3, 3, 10, 7, 9},
         "Unable to decompress file "},
        {"archive CRC error", {zipOf(scratch, {{"crc.txt", "content", true}}), "pack.zip", true}, {3, 3, 10, 7, 9},
         "Unable to decompress file "},
        {"not an archive", {"plain text", "pack.zip", true}, {3, 3, 10, 7, 9}, "Unable to decompress file "},
        {"good archive", {good, "pack.zip", true}, {3, 3, 6, 8}, ""},
    };
    // Version 1.0.5 lies between the shipped 1.0 and the published 1.1, so this manifest is newer
    // than the shipped one and an update is still due.
    const std::string cached = manifestJson("1.0.5", server.url("/files/"), {{"a.txt", {"old a"}}},
                                            server.url("/project.manifest"), server.url("/version.manifest"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        root.tmp.write("upd/project.manifest", cached);
        root.tmp.write("upd/a.txt", "old a");
        Asset asset = c.asset;
        // The digest depends on the content, so it is worked out here and not in the table. It is
        // the right digest in capitals, which the comparison must accept.
        if (std::string(c.name) == "upper-case digest") {
            asset.md5 = md5Of(asset.content);
            // std::toupper needs a value that fits unsigned char; a negative char passed straight
            // in would be undefined behaviour.
            for (char& ch : asset.md5)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
        // The key stays a.txt whatever path the row gives, which is why the failed jobs are looked
        // up under that name.
        publish("1.1", {{"a.txt", asset}});
        const size_t before = server.requestCount();
        AssetsManagerEx* manager = make(ship({{"a.txt", {"shipped a"}}}));
        manager->update();
        ASSERT_TRUE(runUntilCode({8, 9}));
        EXPECT_EQ(codes(), c.codes);
        for (const Seen& s : seen)
            if (s.code == 7 || s.code == 10) {
                // Compares just the beginning, so a message may go on with details such as a file
                // name.
                EXPECT_EQ(s.message.substr(0, c.message.size()), c.message);
                EXPECT_EQ(s.errorCode, 0);
            }
        // Where the climbing paths would end up: from the temporary folder, x/../../evil.txt goes
        // one level down and two up, which is this file beside it. The absolute archive entry
        // would end at /evil.txt.
        EXPECT_FALSE(has(root.tmp.path() + "evil.txt"));
        EXPECT_FALSE(has("/evil.txt"));
        if (c.codes.back() == 9) {
            EXPECT_EQ(manager->getState(), State::FAILED);
            EXPECT_EQ(at(storage + "a.txt"), "old a");
            EXPECT_EQ(at(storage + "project.manifest"), cached);
            EXPECT_EQ(manager->getFailedJobs().count("a.txt"), 1u);
            if (c.message == "Invalid asset path") {
                // A bad path is refused before any transfer starts, so the log shows the two
                // manifests and no asset.
                EXPECT_EQ(getTargets(server, before),
                          (std::vector<std::string>{"/version.manifest", "/project.manifest"}));
            }
        } else if (asset.compressed) {
            // The content of the archive is installed and the archive itself is not.
            EXPECT_EQ(at(storage + "in/ok.txt"), "fine");
            EXPECT_FALSE(has(storage + "pack.zip"));
        } else {
            EXPECT_EQ(at(storage + "a.txt"), "new a");
        }
        // The manager goes before its folders do; the next row then writes its starting state
        // afresh.
        releaseAll();
        root.fs->removeDirectory(storage);
        root.fs->removeDirectory(temp);
    }
}

// An update ends incomplete because b.txt answers 404; a second update() on the same manager must
// fetch b.txt alone once the route is mended.
TEST_F(HotUpdateTest, AFailedUpdateRetriesOnlyItsFailedAssets)
{
    publish("1.1", {{"a.txt", {"alpha"}}, {"b.txt", {"beta"}}});
    server.setRoute("/files/b.txt", status(404));
    AssetsManagerEx* manager = make(ship({}, false));
    // Both manifests loaded but nothing failed yet: nothing to retry.
    manager->checkUpdate();
    ASSERT_TRUE(runUntilCode({3}));
    manager->downloadFailedAssets();
    EXPECT_EQ(manager->getState(), State::NEEDS_UPDATE);
    // With an empty list of failures the retry must not run into the finishing step, which would
    // install a manifest without its assets.
    EXPECT_FALSE(has(storage + "project.manifest"));

    seen.clear();
    manager->update();
    ASSERT_TRUE(runUntilCode({9}));
    EXPECT_EQ(manager->getState(), State::FAILED);
    ASSERT_EQ(manager->getFailedJobs().size(), 1u);
    testsupport::HttpTestServer::Route fixed;
    fixed.body = "beta";
    server.setRoute("/files/b.txt", fixed);
    const size_t before = server.requestCount();
    seen.clear();
    manager->update();
    ASSERT_TRUE(runUntilCode({8, 9}));
    // No event 3 this time: the manager still has both manifests and goes straight to the failed
    // file.
    EXPECT_EQ(codes(), (std::vector<int>{6, 8}));
    EXPECT_EQ(getTargets(server, before), std::vector<std::string>{"/files/b.txt"});
    EXPECT_EQ(at(storage + "a.txt"), "alpha");
    EXPECT_EQ(at(storage + "b.txt"), "beta");
}

// Blocks the task pool so that the unpack stays queued, releases the manager, and then lets the
// pool go on. The unpack and the installation after it must still complete, so the manager has to
// keep itself alive until then.
TEST_F(HotUpdateTest, AManagerReleasedDuringAnUnpackStaysUntilItsCompletion)
{
    testsupport::TempDir scratch;
    publish("1.1", {{"pack.zip", {zipOf(scratch, {{"two.txt", "two"}}), "", true}}});
    testsupport::Gate gate;
    // Queued before the update starts, so the unpack has to wait behind it for as long as the gate
    // is shut.
    veved2d::AsyncTaskPool::getInstance()->enqueue(veved2d::AsyncTaskPool::TaskType::TASK_OTHER,
                                                   [&gate] { gate.pass(10000); });
    AssetsManagerEx* manager = make(ship({}));
    bool verified = false;
    // Marks the moment when the archive has arrived and its unpack comes next. Returning true
    // accepts the file; storing entry.compressed also checks that the callback gets the archive's
    // entry.
    manager->setVerifyCallback([&verified](const std::string&, veved2d::extension::Manifest::AssetEntry entry) {
        verified = entry.compressed;
        return true;
    });
    manager->update();
    ASSERT_TRUE(loop.runUntil([&] { return verified; }));
    // `manager` must not be used from here on, as the test no longer holds a reference to it.
    releaseAll();
    gate.open();
    EXPECT_TRUE(loop.runUntil([&] { return has(storage + "two.txt"); }));
}

// The first run is cut with a.txt and b.txt done and c.txt held. The second run must take the
// finished two from the temporary folder and fetch just the third.
TEST_F(HotUpdateTest, AStalledUpdateResumesWithTheFilesLeft)
{
    const Assets remote = {{"a.txt", {"alpha"}}, {"b.txt", {"beta"}}, {"c.txt", {"gamma"}}};
    publish("1.1", remote);
    const std::string shipped = ship({});
    ASSERT_TRUE(cutWhileHeld(shipped, "c.txt", "gamma", 2));
    testsupport::HttpTestServer::Route open;
    open.body = "gamma";
    server.setRoute("/files/c.txt", open);

    seen.clear();
    const size_t before = server.requestCount();
    AssetsManagerEx* manager = make(shipped);
    manager->update();
    ASSERT_TRUE(runUntilCode({8, 9}));
    EXPECT_EQ(codes(), (std::vector<int>{3, 3, 6, 8}));
    bool resumed = false;
    for (const Seen& s : seen)
        resumed = resumed || s.message == "Resuming from previous unfinished update, 1 files remains to be finished.";
    EXPECT_TRUE(resumed);
    // A resume asks for both manifests again before it goes on, since the remote side may have
    // changed in between.
    EXPECT_EQ(getTargets(server, before),
              (std::vector<std::string>{"/version.manifest", "/project.manifest", "/files/c.txt"}));
    for (const auto& [key, asset] : remote)
        EXPECT_EQ(at(storage + key), asset.content);
}

// Asset paths go into their URLs segment by segment, percent-encoded; the
// files keep their names. Fresh and resumed updates build them alike.
TEST_F(HotUpdateTest, AssetNamesArePercentEncodedInTheirUrls)
{
    // Plain names beside the form expected in the request. The slash stays a separator while the
    // space in the same name becomes %20, and the percent sign is itself encoded, so 100%.txt
    // turns into 100%25.txt. Characters outside ASCII are encoded byte by byte: 0xC3 0xA9 gives
    // %C3%A9.
    const std::pair<std::string, std::string> names[] = {
        {"ui/button normal.png", "ui/button%20normal.png"}, {"a#1.txt", "a%231.txt"},
        {"q?x.txt", "q%3Fx.txt"},                           {"100%.txt", "100%25.txt"},
        {"a+b.txt", "a%2Bb.txt"},                           {"\xc3\xa9t\xc3\xa9.txt", "%C3%A9t%C3%A9.txt"},
    };
    Assets remote;
    for (const auto& [name, encoded] : names)
        remote[name] = Asset("content of " + name);
    publish("1.1", remote);
    // The routes are keyed by the encoded target, while the body carries the plain name so that
    // expectStored can tell the files apart.
    auto serve = [&](bool hold) {
        for (const auto& [name, encoded] : names) {
            testsupport::HttpTestServer::Route file;
            file.body = "content of " + name;
            file.hold = hold;
            server.setRoute("/files/" + encoded, file);
        }
    };
    auto expectStored = [&] {
        for (const auto& [name, encoded] : names)
            EXPECT_EQ(at(storage + name), "content of " + name) << name;
    };

    // Fresh.
    serve(false);
    const std::string shipped = ship({});
    make(shipped)->update();
    ASSERT_TRUE(runUntilCode({8, 9}));
    EXPECT_EQ(codes().back(), 8);
    expectStored();
    std::vector<std::string> targets = getTargets(server);
    // Exactly one request per file: zero would mean a wrongly built URL, two a repeated download.
    for (const auto& [name, encoded] : names)
        EXPECT_EQ(std::count(targets.begin(), targets.end(), "/files/" + encoded), 1) << encoded;
    releaseAll();

    // Resumed: every transfer is held, the manager goes, a new one resumes.
    root.fs->setSearchPaths({});
    // A new folder is needed because the first one already holds version 1.1 and would leave
    // nothing to update.
    storage = root.tmp.path() + "again/";
    seen.clear();
    serve(true);
    make(shipped, storage)->update();
    // Waits until all the transfers are under way, so that none of them is finished when the
    // manager goes.
    ASSERT_TRUE(loop.runUntil([&] { return server.heldCount() == static_cast<int>(std::size(names)); }));
    // The manager goes before the held answers are let out; the other way round they could
    // complete the very update that is to be cut.
    releaseAll();
    server.releaseHeld();
    serve(false);
    seen.clear();
    const size_t before = server.requestCount();
    make(shipped, storage)->update();
    ASSERT_TRUE(runUntilCode({8, 9}));
    EXPECT_EQ(codes().back(), 8);
    bool resumed = false;
    // rfind with position 0 tests for a prefix, leaving the number of files in the message open.
    for (const Seen& s : seen)
        resumed = resumed || s.message.rfind("Resuming from previous unfinished update", 0) == 0;
    EXPECT_TRUE(resumed);
    expectStored();
    targets = getTargets(server, before);
    for (const auto& [name, encoded] : names)
        EXPECT_EQ(std::count(targets.begin(), targets.end(), "/files/" + encoded), 1) << encoded;
}

// An asset named like another's partial file: both arrive whole.
TEST_F(HotUpdateTest, AnAssetNamedLikeAPartialFileOfAnother)
{
    // A partial file of level.dat kept beside the assets would carry the very name of the other
    // asset, and one would overwrite the other.
    const Assets remote = {{"level.dat.tmp", {"the other file"}}, {"level.dat", {std::string(20000, 'L')}}};
    publish("1.1", remote);
    testsupport::HttpTestServer::Route slow;
    slow.body = std::string(20000, 'L');
    // 20000 bytes in chunks of 4000 make five pieces with pauses, so the partial file exists while
    // the other asset comes in.
    slow.slowChunk = 4000;
    slow.slowDelayMs = 20;
    server.setRoute("/files/level.dat", slow);
    AssetsManagerEx* manager = make(ship({}));
    manager->update();
    ASSERT_TRUE(runUntilCode({8, 9}));
    EXPECT_EQ(codes().back(), 8);
    EXPECT_FALSE(sawCode(7));
    for (const auto& [key, asset] : remote)
        EXPECT_EQ(at(storage + key), asset.content) << key;
    // Partial files live in a folder of their own next to storage, and it must be gone after a
    // finished update.
    EXPECT_FALSE(has(root.tmp.path() + "upd_parts"));
    (void)manager;
}

// A handler may drop the manager on any event its downloads send.
TEST_F(HotUpdateTest, AHandlerMayReleaseTheManagerOnAnyEvent)
{
    const Assets remote = {{"a.txt", {"alpha"}}, {"b.txt", {"beta"}}};
    for (int code : {3, 5, 6, 8}) {
        SCOPED_TRACE(code);
        releaseAll();
        root.fs->setSearchPaths({});
        storage = root.tmp.path() + "drop" + std::to_string(code) + "/";
        publish("1.1", remote);
        // Created directly and not through make(), so the test alone owns this reference and the
        // release in the handler gives it up.
        auto* manager = new AssetsManagerEx(ship({}), storage);
        bool dropped = false;
        auto* listener = EventListenerAssetsManagerEx::create(manager, [&](EventAssetsManagerEx* event) {
            // `dropped` guards against a second release, as an event may come more than once; code
            // 3 is sent twice in a normal update.
            if (!dropped && static_cast<int>(event->getEventCode()) == code) {
                dropped = true;
                manager->release();
            }
        });
        dispatcher()->addEventListenerWithFixedPriority(listener, 1);
        manager->update();
        EXPECT_TRUE(loop.runUntil([&] { return dropped; }));
        // Runs further frames so that callbacks still on their way arrive after the release; one
        // that touched a destroyed manager would show up here.
        for (int i = 0; i < 60; ++i)
            loop.frame();
        // The handler captures locals of this loop by reference, so it has to be removed before
        // they go out of scope.
        dispatcher()->removeEventListener(listener);
    }
}

// The same version published again with other files: the resume follows
// the remote manifest, keeps only what it has done with the remote digest,
// and installs the remote manifest.
TEST_F(HotUpdateTest, AResumeAfterTheVersionWasRepublishedInstallsTheRepublishedFiles)
{
    // The first run finishes a.txt and d.txt and is cut at b.txt. The second publication keeps the
    // version but changes a.txt and adds c.txt, so of the finished files d.txt alone may be
    // reused.
    publish("1.1", {{"a.txt", {"alpha 1"}}, {"b.txt", {"beta"}}, {"d.txt", {"delta"}}});
    const std::string shipped = ship({});
    ASSERT_TRUE(cutWhileHeld(shipped, "b.txt", "beta", 2));

    const Assets republished = {{"a.txt", {"alpha 2"}}, {"b.txt", {"beta"}}, {"c.txt", {"gamma"}}, {"d.txt", {"delta"}}};
    publish("1.1", republished);
    seen.clear();
    const size_t before = server.requestCount();
    make(shipped)->update();
    ASSERT_TRUE(runUntilCode({8, 9}));
    EXPECT_EQ(codes().back(), 8);
    EXPECT_FALSE(sawCode(7));
    for (const auto& [key, asset] : republished)
        EXPECT_EQ(at(storage + key), asset.content) << key;
    const std::vector<std::string> targets = getTargets(server, before);
    EXPECT_EQ(std::count(targets.begin(), targets.end(), "/files/d.txt"), 0) << "done with the remote digest";
    releaseAll();

    seen.clear();
    make(shipped)->checkUpdate();
    ASSERT_TRUE(runUntilCode({3, 4}));
    // A lone event 4 means up to date: the installed manifest equals the republished one, not the
    // one the first run started with.
    EXPECT_EQ(codes(), std::vector<int>{4});
}

// An update whose line dropped with half of a large file in the parts
// folder, started again: the partial file of the same digest is resumed with a
// range, any other starts from byte 0.
TEST_F(HotUpdateTest, AResumeContinuesAPartialFileOnlyWhenItsDigestIsUnchanged)
{
    constexpr size_t kHalf = 1024 * 1024;
    // Two different halves, so that a rest appended at the wrong offset shows in the content and
    // not just in the size.
    const std::string first = filler('a', kHalf) + filler('b', kHalf);
    // The second row keeps the size and changes the content, so a check by size alone would
    // wrongly resume. The third has the right partial file but a server that offers no ranges.
    const struct {
        const char* name;
        std::string content; // published for the second run
        bool ranges;         // whether the second run's server accepts ranges
        bool resumed;
    } rows[] = {
        {"digest unchanged", first, true, true},
        {"digest changed, same size", filler('c', 2 * kHalf), true, false},
        {"server without ranges", first, false, false},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        storage = root.tmp.path() + "resume" + std::to_string(n++) + "/";
        // Drops the trailing slash before adding the suffix: .../resume0/ gives
        // .../resume0_parts/big.bin.tmp.
        const std::string partial = storage.substr(0, storage.size() - 1) + "_parts/big.bin.tmp";
        publish("1.1", {{"big.bin", {first}}, {"a.txt", {"alpha"}}});
        const std::string shipped = ship({});
        testsupport::HttpTestServer::Route cut;
        cut.body = first;
        cut.acceptRanges = "bytes";
        cut.honourRange = true;
        // The server drops the connection after 1048576 body bytes, half the file, so the run ends
        // with 9 and leaves a partial file of that size.
        cut.closeAfter = static_cast<long>(kHalf);
        server.setRoute("/files/big.bin", cut);
        seen.clear();
        make(shipped)->update();
        ASSERT_TRUE(runUntilCode({8, 9}));
        EXPECT_EQ(codes().back(), 9);
        releaseAll();
        ASSERT_TRUE(testsupport::exists(partial));
        // The partial file must outlast its manager at full length; the range expected below
        // starts at this very offset.
        ASSERT_EQ(std::filesystem::file_size(partial), kHalf);

        publish("1.1", {{"big.bin", {row.content}}, {"a.txt", {"alpha"}}});
        testsupport::HttpTestServer::Route rest;
        rest.body = row.content;
        if (row.ranges) {
            rest.acceptRanges = "bytes";
            rest.honourRange = true;
        }
        // Set after publish(), which serves the same target with a route of its own.
        server.setRoute("/files/big.bin", rest);
        seen.clear();
        const size_t before = server.requestCount();
        make(shipped)->update();
        ASSERT_TRUE(runUntilCode({8, 9}));
        EXPECT_EQ(codes().back(), 8);
        EXPECT_EQ(at(storage + "big.bin"), row.content);
        std::vector<std::string> ranges;
        const auto all = server.requests();
        for (size_t i = before; i < all.size(); ++i)
            if (all[i].method == "GET" && all[i].target == "/files/big.bin")
                ranges.push_back(all[i].header("range"));
        // Exactly one GET per row. A resumed row asks from byte 1048576 on; the others send no
        // range and load the whole file again.
        EXPECT_EQ(ranges, std::vector<std::string>{row.resumed ? "bytes=1048576-" : ""});
        releaseAll();
    }
}

// A server that serves GET only answers HEAD with 501: the update still
// installs.
TEST_F(HotUpdateTest, AnUpdateFromAServerWithoutHeadInstalls)
{
    const Assets remote = {{"a.txt", {"alpha"}}, {"b.txt", {"beta"}}};
    publish("1.1", remote);
    for (const auto& [key, asset] : remote) {
        testsupport::HttpTestServer::Route route;
        route.body = asset.content;
        route.headStatus = 501;
        server.setRoute("/files/" + key, route);
    }
    make(ship({}))->update();
    ASSERT_TRUE(runUntilCode({8, 9}));
    // The refused HEAD leaves no trace in the events: this is the list of an ordinary update with
    // two files.
    EXPECT_EQ(codes(), (std::vector<int>{3, 3, 6, 6, 8}));
    for (const auto& [key, asset] : remote)
        EXPECT_EQ(at(storage + key), asset.content);
}

// The manager goes while both transfers are held, so no file is done. The list of files must
// already be on disk by then, or the second run could not report a resume with 2 files left.
TEST_F(HotUpdateTest, AnUpdateStoppedBeforeItsFirstSavePointResumesWithEveryFile)
{
    const Assets remote = {{"a.txt", {"alpha"}}, {"b.txt", {"beta"}}};
    publish("1.1", remote);
    for (const auto& [key, asset] : remote) {
        testsupport::HttpTestServer::Route held;
        held.body = asset.content;
        held.hold = true;
        server.setRoute("/files/" + key, held);
    }
    const std::string shipped = ship({});
    make(shipped)->update();
    ASSERT_TRUE(loop.runUntil([&] { return server.heldCount() == 2; }));
    releaseAll();
    server.releaseHeld();
    // Publishing again replaces the held routes with ones that answer at once.
    publish("1.1", remote);

    seen.clear();
    AssetsManagerEx* manager = make(shipped);
    manager->update();
    ASSERT_TRUE(runUntilCode({8, 9}));
    EXPECT_EQ(codes(), (std::vector<int>{3, 3, 6, 6, 8}));
    bool resumed = false;
    for (const Seen& s : seen)
        resumed = resumed || s.message == "Resuming from previous unfinished update, 2 files remains to be finished.";
    EXPECT_TRUE(resumed);
    for (const auto& [key, asset] : remote)
        EXPECT_EQ(at(storage + key), asset.content);
}

// Builds by hand the folders that an interrupted finish leaves: old manifest, old a.txt and new
// b.txt in storage, the new manifest and new a.txt still in the temporary folder. Constructing a
// manager must move the rest without update() and without any request.
TEST_F(HotUpdateTest, AFinishCutShortIsCompletedByTheNextConstruction)
{
    const std::string shipped = ship({{"a.txt", {"shipped a"}}});
    const std::string old = manifestJson("1.0.5", server.url("/files/"), {{"a.txt", {"old a"}}});
    root.tmp.write("upd/project.manifest", old);
    root.tmp.write("upd/a.txt", "old a");
    // Cut after b.txt moved: T still holds the renamed manifest and a.txt.
    root.tmp.write("upd/b.txt", "new b");
    root.tmp.write("upd_temp/a.txt", "new a");
    // The manifest under its final name is the sign that all downloads were done; an unfinished
    // update keeps it as project.manifest.temp.
    root.tmp.write("upd_temp/project.manifest",
                   manifestJson("1.1", server.url("/files/"), {{"a.txt", {"new a"}}, {"b.txt", {"new b"}}}));
    AssetsManagerEx* manager = make(shipped);
    EXPECT_EQ(manager->getLocalManifest()->getVersion(), "1.1");
    EXPECT_EQ(at(storage + "a.txt"), "new a");
    EXPECT_EQ(at(storage + "b.txt"), "new b");
    EXPECT_FALSE(has(temp));
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HotUpdateTest, ARelativeStoragePathLivesBelowTheWritablePath)
{
    const Assets remote = {{"a.txt", {"alpha"}}, {"b.txt", {"beta", "sub/b.txt"}}, {"c.txt", {"gamma"}}};
    publish("1.1", remote);
    AssetsManagerEx* manager = make(ship({}), "rel_store/");
    // The fixture's own `storage` and `temp` do not apply to this manager, so the checks use the
    // full path, including that of the sibling temporary folder.
    const std::string full = root.tmp.path() + "writable/rel_store/";
    EXPECT_EQ(manager->getStoragePath(), full);
    manager->update();
    ASSERT_TRUE(runUntilCode({8, 9}));
    EXPECT_EQ(codes(), (std::vector<int>{3, 3, 6, 6, 6, 8}));
    EXPECT_EQ(manager->getLocalManifest()->getVersion(), "1.1");
    EXPECT_EQ(at(full + "a.txt"), "alpha");
    EXPECT_EQ(at(full + "sub/b.txt"), "beta");
    EXPECT_EQ(at(full + "c.txt"), "gamma");
    EXPECT_FALSE(has(root.tmp.path() + "writable/rel_store_temp"));
}

// The downloads succeed and the move into storage fails. The manager must keep version 1.0 and
// leave the new manifest in the temporary folder, from where a later construction can finish.
TEST_F(HotUpdateTest, AMoveThatFailsKeepsTheOldManifestUntilTheNextConstructionFinishesIt)
{
    publish("1.1", {{"a.txt", {"alpha"}}, {"b.txt", {"beta"}}});
    const std::string shipped = ship({});
    // A folder with a file in it where b.txt must go: no rename replaces it.
    root.tmp.write("upd/b.txt/inside.txt", "in the way");
    AssetsManagerEx* manager = make(shipped);
    manager->update();
    ASSERT_TRUE(runUntilCode({8, 9}));
    // Two events 6 before the 9: both files arrived, and the failure belongs to the move alone.
    EXPECT_EQ(codes(), (std::vector<int>{3, 3, 6, 6, 9}));
    EXPECT_EQ(seen.back().message, "Unable to move downloaded files into storage");
    EXPECT_EQ(manager->getState(), State::FAILED);
    EXPECT_EQ(manager->getLocalManifest()->getVersion(), "1.0");
    EXPECT_FALSE(has(storage + "project.manifest"));
    EXPECT_TRUE(has(temp + "project.manifest"));
    EXPECT_EQ(at(storage + "b.txt/inside.txt"), "in the way");
    releaseAll();

    // Clears the obstacle; the construction below then completes the move without a call to
    // update().
    root.fs->removeDirectory(storage + "b.txt/");
    manager = make(shipped);
    EXPECT_EQ(manager->getLocalManifest()->getVersion(), "1.1");
    EXPECT_EQ(at(storage + "a.txt"), "alpha");
    EXPECT_EQ(at(storage + "b.txt"), "beta");
    EXPECT_FALSE(has(temp));
}

TEST_F(HotUpdateTest, ABadArchiveLeavesNothingInTheTemporaryFolder)
{
    testsupport::TempDir scratch;
    struct Case {
        const char* name;
        std::vector<ZipEntry> entries;
    };
    // The first two archives hold entries with names the manager uses for its own records. The
    // third fails after a good entry was unpacked, so that entry has to be taken away again.
    const std::vector<Case> cases = {
        {"an entry named like the manifest",
         {{"x.txt", "x"}, {"project.manifest", manifestJson("9.9", server.url("/files/"), {})}}},
        {"an entry named like the resume record", {{"x.txt", "x"}, {"project.manifest.temp", "{}"}}},
        {"a CRC error after a good entry", {{"x.txt", "x"}, {"crc.txt", "content", true}}},
    };
    const std::string shipped = ship({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        publish("1.1", {{"pack.zip", {zipOf(scratch, c.entries), "pack.zip", true}}});
        AssetsManagerEx* manager = make(shipped);
        manager->update();
        ASSERT_TRUE(runUntilCode({8, 9}));
        EXPECT_EQ(codes(), (std::vector<int>{3, 3, 10, 7, 9}));
        for (const ZipEntry& e : c.entries) {
            // The manager may keep its own project.manifest.temp in this folder, so a file of that
            // name proves nothing about the archive and is let through.
            EXPECT_FALSE(has(temp + e.name) && e.name != "project.manifest.temp") << e.name;
            EXPECT_FALSE(has(storage + e.name)) << e.name;
        }
        EXPECT_FALSE(has(temp + "project.manifest"));
        releaseAll();
        // Nothing there passes for a finish under way.
        manager = make(shipped);
        // Had the archive's project.manifest stayed in the temporary folder, this construction
        // could take it for a finish under way and install version 9.9.
        EXPECT_EQ(manager->getLocalManifest()->getVersion(), "1.0");
        EXPECT_FALSE(has(storage + "x.txt"));
        releaseAll();
        root.fs->removeDirectory(storage);
        root.fs->removeDirectory(temp);
    }
}

// The first run finishes a.txt and is cut while b.txt is held; the same version then comes back
// without b.txt. The resume must follow the new list and forget the job it had saved.
TEST_F(HotUpdateTest, AResumeDropsJobsTheRemoteManifestNoLongerLists)
{
    publish("1.1", {{"a.txt", {"alpha"}}, {"b.txt", {"beta"}}});
    testsupport::HttpTestServer::Route held;
    held.body = "beta";
    held.hold = true;
    server.setRoute("/files/b.txt", held);
    const std::string shipped = ship({});
    make(shipped)->update();
    ASSERT_TRUE(loop.runUntil([&] { return sawCode(6) && server.heldCount() == 1; }));
    releaseAll();
    server.releaseHeld();
    // The same version without b.txt; its old file still answers.
    publish("1.1", {{"a.txt", {"alpha"}}});
    // b.txt would still be served, so a wrong request for it would succeed and be caught by the
    // checks on files and requests below.
    testsupport::HttpTestServer::Route stale;
    stale.body = "stale";
    server.setRoute("/files/b.txt", stale);

    seen.clear();
    const size_t before = server.requestCount();
    AssetsManagerEx* manager = make(shipped);
    manager->update();
    ASSERT_TRUE(runUntilCode({8, 9}));
    // No event 6: a.txt was done in the first run and b.txt is dropped, so the update goes
    // straight to its finish.
    EXPECT_EQ(codes(), (std::vector<int>{3, 3, 8}));
    EXPECT_EQ(at(storage + "a.txt"), "alpha");
    EXPECT_FALSE(has(storage + "b.txt"));
    EXPECT_EQ(getTargets(server, before), (std::vector<std::string>{"/version.manifest", "/project.manifest"}));
}

} // namespace hotupdatetest

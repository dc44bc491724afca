/*
 * Drives the single-package updater from start to end against local servers. A check fetches a
 * version text, compares it with the version stored for the package URL, then downloads a zip and
 * unpacks it into storage by way of a staging folder. checkUpdate() only starts this work; results
 * reach a delegate while the test runs frames of the main loop, so tests wait before they look at
 * files. Installed versions live in the user defaults, which are reset for each test.
 */
#include "HotUpdateFixture.h"
#include "TlsBackend.h"

#include "engine/base/settings/UserDefault.h"
#include "engine/extensions/assets-manager/AssetsManager.h"
#include "support/LogCapture.h"
#include "support/LoopbackSockets.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <cstdint>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace simpleassets_test {

using hotupdatetest::ZipEntry;
using hotupdatetest::zipOf;
using veved2d::UserDefault;
using veved2d::extension::AssetsManager;
using veved2d::extension::AssetsManagerDelegateProtocol;
using Code = AssetsManager::ErrorCode;

// What the delegate heard, and whether a check was still running then.
class Recorder : public AssetsManagerDelegateProtocol {
public:
    void notifyError(Code code) override
    {
        errors.push_back(static_cast<int>(code));
        // Samples the manager's state at the moment of the notice, which a test could no longer
        // see afterwards. The pointer is null for a recorder that was not set up by make().
        downloadingWhenHeard = manager && manager->isDownloading();
    }
    void notifyProgress(int percent) override { progress.push_back(percent); }
    void notifySuccess() override
    {
        ++successes;
        downloadingWhenHeard = manager && manager->isDownloading();
    }
    // Counts results, successes plus errors, and leaves progress out; the waiting loops use it to
    // see that a check has reported.
    int heard() const { return successes + static_cast<int>(errors.size()); }

    AssetsManager* manager = nullptr;
    std::vector<int> errors;
    std::vector<int> progress;
    int successes = 0;
    bool downloadingWhenHeard = false;
};

// The settings key as the server side would compute it: FNV-1a 32 of the
// URL's bytes as a signed decimal.
std::string keyFor(const std::string& prefix, const std::string& url)
{
    // Unsigned 32-bit arithmetic wraps on overflow, which the hash depends on.
    std::uint32_t h = 2166136261u;
    // Reading bytes as unsigned keeps those above 127 from being sign-extended, which would alter
    // the upper bits of the hash.
    for (unsigned char c : url)
        h = (h ^ c) * 16777619u;
    // For "a" the hash is 3826002220, which as a signed number is 3826002220 - 4294967296 =
    // -468965076. The dash in such a key is therefore the minus sign; no separator is added, and a
    // positive value follows the prefix directly.
    return prefix + std::to_string(static_cast<std::int32_t>(h));
}

// Answers every request with one body and no size, closing the connection
// to end it.
class SizelessServer {
public:
    explicit SizelessServer(std::string body)
        : _body(std::move(body))
    {
        // The socket listens before the thread starts, so url() has its port, and clients can
        // connect, as soon as the constructor returns.
        _fd = testsupport::listenLoopback(_port);
        _thread = std::thread([this] {
            while (!_stop) {
                // The short wait brings the loop back to _stop regularly; a blocking accept would
                // keep the destructor waiting in join().
                const int c = testsupport::acceptWithin(_fd, 50);
                if (c < 0)
                    continue;
                std::string request;
                // Headers may arrive in pieces, so data is gathered up to the blank line. An empty
                // read, from a closed or silent client, ends the gathering and the answer is sent
                // anyway.
                while (request.find("\r\n\r\n") == std::string::npos) {
                    const std::string more = testsupport::receiveWithin(c, 4096, 2000);
                    if (more.empty())
                        break;
                    request += more;
                }
                // There is no Content-Length, so the client learns where the body ends only from
                // the connection closing.
                std::string answer = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
                // rfind from position 0 is a prefix test. An answer to HEAD has headers but no
                // body.
                if (request.rfind("HEAD", 0) != 0)
                    answer += _body;
                testsupport::sendAll(c, answer.data(), answer.size());
                ::close(c);
            }
        });
    }
    ~SizelessServer()
    {
        // The order matters: the flag ends the loop, join() waits for the thread, and only then is
        // the descriptor closed, so the thread never accepts on a closed one.
        _stop = true;
        _thread.join();
        ::close(_fd);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }

private:
    std::string _body;
    uint16_t _port = 0;
    int _fd = -1;
    // Atomic because the destructor sets it while the server thread reads it.
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

class SimpleAssets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(root.tmp.path().empty());
        // The user defaults take their file's path once per process.
        static testsupport::TempDir settings;
        // The folder is static, so the writable path is the same in each test and agrees with the
        // file path the user defaults fixed at first use.
        root.fs->setWritablePath(settings.path());
        // The old instance goes first, then its file, so that getInstance() below starts without
        // the versions an earlier test installed.
        UserDefault::destroyInstance();
        ::unlink((settings.path() + "UserDefault.xml").c_str());
        ASSERT_NE(UserDefault::getInstance(), nullptr);
        // Stops here if the defaults point anywhere else, before a test could write to another
        // settings file.
        ASSERT_EQ(UserDefault::getXMLFilePath(), settings.path() + "UserDefault.xml");
        storage = root.tmp.path() + "store/";
    }
    void TearDown() override
    {
        for (AssetsManager* m : managers)
            m->release();
        managers.clear();
        // Runs a few frames after the releases, so that work still queued is handled while the
        // user defaults and the servers exist.
        loop.runUntil([] { return false; }, 5);
        UserDefault::destroyInstance();
        loop.finish();
    }

    // Builds a manager, links it with its delegate in both directions and leaves its release to
    // TearDown(). An empty at selects the fixture's storage folder, so an empty storage path
    // cannot be tested through this argument.
    AssetsManager* make(const std::string& package, const std::string& version, Recorder& delegate,
                        const std::string& at = "")
    {
        auto* m = new AssetsManager(package.c_str(), version.c_str(), (at.empty() ? storage : at).c_str());
        m->setDelegate(&delegate);
        delegate.manager = m;
        managers.push_back(m);
        return m;
    }
    void publish(const std::string& path, const std::string& body)
    {
        testsupport::HttpTestServer::Route route;
        route.body = body;
        server.setRoute(path, route);
    }
    void publishZip(const std::string& path, const std::vector<ZipEntry>& entries)
    {
        publish(path, zipOf(root.tmp, entries));
    }
    // Publishes the package as the next version ("/pkg.zip"), checks, and
    // expects its unpack to fail.
    void checkFailingPackage(AssetsManager* m, Recorder& delegate, const std::vector<ZipEntry>& entries, int& version)
    {
        // The version has to differ from the installed one, otherwise the check would end with
        // NO_NEW_VERSION and never reach the package. The caller's counter moves on, so the next
        // package is offered as new too.
        publish("/version", std::to_string(version++));
        publishZip("/pkg.zip", entries);
        // Cleared so that the comparison below demands exactly one error from this check.
        delegate.errors.clear();
        check(m, delegate);
        EXPECT_EQ(delegate.errors, std::vector<int>{static_cast<int>(Code::UNZIP_ERROR)});
    }
    // Checks and runs frames until the delegate heard once more.
    void check(AssetsManager* m, Recorder& delegate)
    {
        // Taken before the check starts, so that a result arriving early is still counted as new.
        const int before = delegate.heard();
        ASSERT_TRUE(m->checkUpdate());
        // Both conditions are needed: a result must have been heard, and the manager must be idle
        // so that the next checkUpdate() is accepted. A failed ASSERT leaves only this helper; the
        // calling test goes on.
        ASSERT_TRUE(loop.runUntil([&] { return delegate.heard() > before && !m->isDownloading(); }, 8000));
    }
    std::string stored(const std::string& prefix, const std::string& url)
    {
        // Reads the user defaults under a key computed here, so the stored value is checked
        // without relying on the manager's own lookup.
        UserDefault* defaults = UserDefault::getInstance();
        return defaults ? defaults->getStringForKey(keyFor(prefix, url).c_str()) : "(no user defaults)";
    }
    // Counts repeats, since an updater may put the same folder in the search paths more than once.
    int countInSearchPaths(const std::string& path) const
    {
        const auto paths = root.fs->getSearchPaths();
        return static_cast<int>(std::count(paths.begin(), paths.end(), path));
    }

    testsupport::TempResourceRoot root;
    testsupport::MainThreadLoop loop;
    testsupport::HttpTestServer server;
    std::string storage;
    std::vector<AssetsManager*> managers;
};

TEST_F(SimpleAssets, KeysHashTheUrlWithFnv1a)
{
    // With no bytes to mix in, the result is the hash's starting value.
    EXPECT_EQ(AssetsManager::fnv1a32(""), 2166136261u);
    EXPECT_EQ(AssetsManager::fnv1a32("a"), 0xe40c292cu);
    EXPECT_EQ(AssetsManager::keyWithHash("current-version-code", "a"), "current-version-code-468965076");
}

TEST_F(SimpleAssets, AFirstCheckInstallsAndASecondFindsNoNewVersion)
{
    const std::string pkg = server.url("/pkg.zip");
    const std::string ver = server.url("/version");
    publish("/version", "2");
    publishZip("/pkg.zip", {{"a/b/c.txt", "deep"}, {"top.txt", "top"}});
    Recorder delegate;
    AssetsManager* m = make(pkg, ver, delegate);
    EXPECT_EQ(std::string(m->getStoragePath()), storage);

    ASSERT_TRUE(m->checkUpdate());
    EXPECT_TRUE(m->isDownloading());
    // A second call during a check returns false and leaves the running one alone, as the single
    // success below confirms.
    EXPECT_FALSE(m->checkUpdate()) << "a check is running";
    ASSERT_TRUE(loop.runUntil([&] { return delegate.heard() > 0; }, 8000));
    EXPECT_EQ(delegate.successes, 1);
    EXPECT_TRUE(delegate.errors.empty());
    // By the time the delegate hears the result the manager is no longer downloading.
    EXPECT_FALSE(delegate.downloadingWhenHeard);
    EXPECT_EQ(testsupport::readAll(storage + "a/b/c.txt"), "deep");
    EXPECT_EQ(testsupport::readAll(storage + "top.txt"), "top");
    // The version is filed under the package's URL, not under that of the version file.
    EXPECT_EQ(stored("current-version-code", pkg), "2");
    EXPECT_EQ(m->getVersion(), "2");
    EXPECT_EQ(root.fs->getSearchPaths().front(), storage);
    // After a successful install neither the downloaded package nor the staging folder may remain.
    EXPECT_FALSE(testsupport::exists(storage + "veved2er-update-temp-package.zip"));
    EXPECT_FALSE(testsupport::exists(m->stagingPath()));
    ASSERT_FALSE(delegate.progress.empty());
    EXPECT_EQ(delegate.progress.back(), 100);
    EXPECT_EQ(std::string(m->getVersionFileUrl()), ver);

    // The same version again: the path goes in front once more.
    check(m, delegate);
    EXPECT_EQ(delegate.errors, std::vector<int>{static_cast<int>(Code::NO_NEW_VERSION)});
    // The first install added the folder once and this check added it again, without removing the
    // earlier entry.
    EXPECT_EQ(countInSearchPaths(storage), 2);

    // A trailing line break is another version.
    publish("/version", "2\n");
    publishZip("/pkg.zip", {{"top.txt", "top 2"}});
    check(m, delegate);
    EXPECT_EQ(delegate.successes, 2);
    // The version text is compared and stored byte for byte, line break included, so "2\n" differs
    // from "2" and triggers an install.
    EXPECT_EQ(m->getVersion(), "2\n");
    EXPECT_EQ(testsupport::readAll(storage + "top.txt"), "top 2");
    EXPECT_EQ(testsupport::readAll(storage + "a/b/c.txt"), "deep") << "files the package leaves out stay";

    m->deleteVersion();
    EXPECT_EQ(m->getVersion(), "");
}

// The version file and the package keep to the transport rule through
// their redirects ("sub.localhost" reaches this machine but is refused).
TEST_F(SimpleAssets, RedirectsOfTheVersionAndThePackageKeepToTheTransportRule)
{
    // The port is the fixture server's own. If a redirect were followed, the request would show up
    // in its list, so a refusal can be told from an unreachable host.
    const std::string elsewhere = "http://sub.localhost:" + std::to_string(server.port());
    publish("/real-version", "2");
    publishZip("/real.zip", {{"top.txt", "top"}});
    server.setRedirect("/version", elsewhere + "/real-version");
    server.setRedirect("/pkg.zip", elsewhere + "/real.zip");
    Recorder delegate;
    AssetsManager* m = make(server.url("/pkg.zip"), server.url("/version"), delegate);
    check(m, delegate);
    EXPECT_EQ(delegate.successes, 0);
    EXPECT_EQ(delegate.errors, std::vector<int>{static_cast<int>(Code::NETWORK_ERROR)});

    // The version now redirects to an allowed address on the same server. This check gets past it
    // and fails only at the package's redirect, so both transfers are covered in turn.
    server.setRedirect("/version", server.url("/real-version"));
    check(m, delegate);
    EXPECT_EQ(delegate.successes, 0);
    EXPECT_EQ(delegate.errors.back(), static_cast<int>(Code::NETWORK_ERROR));
    // The final target of the package must not have been asked for at all; a download that was
    // discarded afterwards would not do.
    for (const auto& request : server.requests())
        EXPECT_NE(request.target, "/real.zip");
    EXPECT_FALSE(testsupport::exists(storage + "top.txt"));
}

// ".zip" is judged on the URL's path or on the URL without its fragment:
// a query or fragment does not hide it, and a link that names the package
// in its query installs too.
TEST_F(SimpleAssets, TheZipExtensionIsReadFromThePathOrTheWholeUrl)
{
    publish("/version", "3");
    // Each body names the path it was served from, so the installed file tells which resource was
    // fetched.
    publishZip("/pkg.zip", {{"got.txt", "pkg.zip"}});
    publishZip("/PKG.ZIP", {{"got.txt", "PKG.ZIP"}});
    publishZip("/download", {{"got.txt", "download"}});
    publishZip("/get.php", {{"got.txt", "get.php"}});
    // "/pkg.zip?v=3" passes by its path, "/download?file=pkg.zip" by the end of the whole URL.
    // With "#top" added, the fragment is cut off before that end is judged. Upper case counts in
    // both places.
    const struct {
        const char* package;
        const char* installed;
    } installs[] = {
        {"/pkg.zip?v=3", "pkg.zip"},
        {"/PKG.ZIP#x", "PKG.ZIP"},
        {"/download?file=pkg.zip", "download"},
        {"/get.php?name=update.ZIP", "get.php"},
        {"/download?file=pkg.zip#top", "download"},
    };
    int n = 0;
    for (const auto& row : installs) {
        SCOPED_TRACE(row.package);
        Recorder delegate;
        // A folder for each row, so that got.txt of an earlier row cannot satisfy a later one. The
        // package URLs differ as well, so none of them has a stored version yet.
        const std::string folder = root.tmp.path() + "s" + std::to_string(n++) + "/";
        AssetsManager* m = make(server.url(row.package), server.url("/version"), delegate, folder);
        check(m, delegate);
        EXPECT_EQ(delegate.successes, 1);
        EXPECT_TRUE(delegate.errors.empty());
        EXPECT_FALSE(delegate.progress.empty());
        EXPECT_EQ(testsupport::readAll(folder + "got.txt"), row.installed);
    }

    // Neither the path nor the end of the URL is ".zip" here, even though the second has the same
    // shape as an accepted one.
    for (const char* refused : {"/pkg.rar", "/download?file=pkg.rar"}) {
        SCOPED_TRACE(refused);
        Recorder delegate;
        AssetsManager* m = make(server.url(refused), server.url("/version"), delegate,
                                root.tmp.path() + "s" + std::to_string(n++));
        // The delegate is told nothing in this case, so a single log line is the only sign and is
        // checked for its text.
        const std::string logged = testsupport::logOf([&] {
            ASSERT_TRUE(m->checkUpdate());
            ASSERT_TRUE(loop.runUntil([&] { return !m->isDownloading(); }, 8000));
        });
        EXPECT_EQ(delegate.heard(), 0);
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
        EXPECT_NE(logged.find("does not end in \".zip\""), std::string::npos) << logged;
    }
    // The version file may be requested, but a refused package must not be.
    for (const auto& request : server.requests())
        EXPECT_TRUE(request.target != "/pkg.rar" && request.target != "/download?file=pkg.rar") << request.target;
}

TEST_F(SimpleAssets, PackageUrlsKeepTheirOwnVersionsAndUpperCaseZipCounts)
{
    publish("/version", "7");
    publishZip("/one.ZIP", {{"one.txt", "1"}});
    publishZip("/two.zip", {{"two.txt", "2"}});
    Recorder first, second;
    AssetsManager* a = make(server.url("/one.ZIP"), server.url("/version"), first);
    // The storage path is given without a closing slash, yet the file has to land in other/, not
    // beside it under a joined name.
    AssetsManager* b = make(server.url("/two.zip"), server.url("/version"), second, root.tmp.path() + "other");
    check(a, first);
    EXPECT_EQ(first.successes, 1);
    EXPECT_EQ(a->getVersion(), "7");
    // Both managers read the same version file, but installing the first package must not mark the
    // second as up to date.
    EXPECT_EQ(b->getVersion(), "") << "another URL, another key";
    check(b, second);
    EXPECT_EQ(second.successes, 1);
    EXPECT_EQ(testsupport::readAll(root.tmp.path() + "other/two.txt"), "2");

    // Not a zip package: the check ends without a word.
    Recorder third;
    AssetsManager* c = make(server.url("/pkg.tar"), server.url("/version"), third);
    ASSERT_TRUE(c->checkUpdate());
    // There is nothing to hear in this case, so the wait looks only at the manager becoming idle.
    ASSERT_TRUE(loop.runUntil([&] { return !c->isDownloading(); }, 8000));
    EXPECT_EQ(third.heard(), 0);
}

TEST_F(SimpleAssets, BadPackagesFailWithTheOldFilesAndVersionKept)
{
    const std::string pkg = server.url("/pkg.zip");
    publish("/version", "1");
    publishZip("/pkg.zip", {{"keep.txt", "old"}});
    Recorder delegate;
    AssetsManager* m = make(pkg, server.url("/version"), delegate);
    check(m, delegate);
    ASSERT_EQ(delegate.successes, 1);

    // Lies inside the temporary folder, where writing is possible, so a missing file means the
    // entry was refused and not that the system denied it.
    const std::string absolute = root.tmp.path() + "abs.txt";
    // A good keep.txt comes first in each package, so a bad entry is met only after usable
    // content. Storage must still hold the old text, which rules out installing entry by entry.
    // The true in the "crc" case marks an entry whose checksum does not match.
    const struct {
        const char* what;
        std::vector<ZipEntry> entries;
    } cases[] = {
        {"dot-dot", {{"keep.txt", "new"}, {"../outside.txt", "x"}}},
        {"absolute", {{"keep.txt", "new"}, {absolute, "x"}}},
        {"crc", {{"keep.txt", "new"}, {"bad.txt", "payload", true}}},
        {"staging name", {{"keep.txt", "new"}, {"veved2er-update-staging/x.txt", "x"}}},
    };
    // Version 1 is installed, so the failing packages are offered as 2, 3, 4 and 5.
    int version = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        checkFailingPackage(m, delegate, c.entries, version);
        EXPECT_FALSE(delegate.downloadingWhenHeard);
        // A failed package must not move the version on; it would then count as installed and not
        // be offered again.
        EXPECT_EQ(m->getVersion(), "1");
        EXPECT_EQ(stored("downloaded-version-code", pkg), "");
        EXPECT_EQ(testsupport::readAll(storage + "keep.txt"), "old");
        EXPECT_FALSE(testsupport::exists(storage + "bad.txt"));
        EXPECT_FALSE(testsupport::exists(root.tmp.path() + "outside.txt"));
        EXPECT_FALSE(testsupport::exists(absolute));
        EXPECT_TRUE(testsupport::exists(storage + "veved2er-update-temp-package.zip")) << "the package stays";
        // Unlike the downloaded zip, the staging folder is removed after a failure.
        EXPECT_FALSE(testsupport::exists(m->stagingPath()));
    }
}

// A package may turn a stored file into a folder and a folder into a file;
// a package that fails leaves storage exactly as it was.
TEST_F(SimpleAssets, PackagesReplaceFilesByFoldersAndBackOrChangeNothing)
{
    const std::string pkg = server.url("/pkg.zip");
    publish("/version", "1");
    publishZip("/pkg.zip", {{"old.txt", "a file"}, {"dir/inner.txt", "inside"}, {"keep.txt", "kept"}});
    Recorder delegate;
    AssetsManager* m = make(pkg, server.url("/version"), delegate);
    check(m, delegate);
    ASSERT_EQ(delegate.successes, 1);

    // A name ending in a slash is a folder entry. The first two packages ask for a file and a
    // folder to change places before the bad entry comes, so stopping halfway would show in
    // storage. The third uses the name of the updater's own undo folder.
    const struct {
        const char* what;
        std::vector<ZipEntry> entries;
    } failing[] = {
        {"file to folder, then a CRC error", {{"old.txt/", ""}, {"old.txt/x", "x"}, {"bad.txt", "p", true}}},
        {"folder to file, then a refused name", {{"dir", "now a file"}, {"a.txt", "a"}, {"../out.txt", "x"}}},
        {"the undo folder's name", {{"old.txt/x", "x"}, {"veved2er-update-staging.undo/y", "y"}}},
    };
    int version = 2;
    for (const auto& c : failing) {
        SCOPED_TRACE(c.what);
        checkFailingPackage(m, delegate, c.entries, version);
        EXPECT_EQ(testsupport::readAll(storage + "old.txt"), "a file");
        EXPECT_EQ(testsupport::readAll(storage + "dir/inner.txt"), "inside");
        // a.txt came before the refused name in its package and still must not appear.
        EXPECT_FALSE(testsupport::exists(storage + "a.txt"));
        EXPECT_FALSE(testsupport::exists(m->stagingPath()));
        EXPECT_FALSE(testsupport::exists(storage + "veved2er-update-staging.undo"));
    }

    // The counter stands at 5 after three failures, so this sound package is again a new version.
    publish("/version", std::to_string(version++));
    // Makes both exchanges in one package: old.txt becomes a folder and dir becomes a file,
    // replacing the folder with inner.txt in it.
    publishZip("/pkg.zip", {{"old.txt/", ""}, {"old.txt/x", "x"}, {"dir", "now a file"}, {"new.txt", "new"}});
    const int before = delegate.successes;
    check(m, delegate);
    EXPECT_EQ(delegate.successes, before + 1);
    EXPECT_EQ(testsupport::readAll(storage + "old.txt/x"), "x");
    EXPECT_EQ(testsupport::readAll(storage + "dir"), "now a file");
    EXPECT_EQ(testsupport::readAll(storage + "new.txt"), "new");
    EXPECT_EQ(testsupport::readAll(storage + "keep.txt"), "kept");
    EXPECT_FALSE(testsupport::exists(storage + "veved2er-update-staging.undo"));
}

TEST_F(SimpleAssets, APackageWithoutASizeReportsZeroPercent)
{
    publish("/version", "1");
    // Only the package comes from the server that gives no size; the version file still comes from
    // the ordinary one.
    SizelessServer sizeless(zipOf(root.tmp, {{"a.txt", std::string(100000, 'a')}}));
    Recorder delegate;
    AssetsManager* m = make(sizeless.url("/p.zip"), server.url("/version"), delegate);
    check(m, delegate);
    EXPECT_EQ(delegate.successes, 1);
    ASSERT_FALSE(delegate.progress.empty());
    // Without a total no share can be worked out, so even the last report stays at 0, whereas a
    // package with a known size ends at 100.
    for (int percent : delegate.progress)
        EXPECT_EQ(percent, 0);
}

TEST_F(SimpleAssets, TransferErrorsMapToTheirCodes)
{
    // A storage folder below a file cannot take the package.
    root.tmp.write("plain", "x");
    publish("/version", "1");
    publishZip("/pkg.zip", {{"a.txt", "a"}});
    Recorder fileError;
    AssetsManager* m = make(server.url("/pkg.zip"), server.url("/version"), fileError, root.tmp.path() + "plain/s");
    check(m, fileError);
    EXPECT_EQ(fileError.errors, std::vector<int>{static_cast<int>(Code::FILE_ERROR)});

    // Started only to obtain a port and then stopped, so the connection is refused at an address
    // that was valid a moment ago.
    testsupport::HttpTestServer closed;
    const std::string refused = closed.url("/version");
    closed.stop();
    Recorder networkError;
    AssetsManager* n = make(server.url("/pkg.zip"), refused, networkError);
    check(n, networkError);
    EXPECT_EQ(networkError.errors, std::vector<int>{static_cast<int>(Code::NETWORK_ERROR)});
    EXPECT_TRUE(networkError.progress.empty()) << "only the package reports progress";

    // Plain http to another host is refused before any transfer.
    Recorder plain;
    AssetsManager* p = make("https://example.invalid/p.zip", "http://example.invalid/v.txt", plain);
    // Starts as true so that the expectation below proves checkUpdate() itself returned false.
    bool started = true;
    const std::string log = testsupport::logOf([&] { started = p->checkUpdate(); });
    EXPECT_FALSE(started);
    EXPECT_EQ(plain.errors, std::vector<int>{static_cast<int>(Code::NETWORK_ERROR)});
    EXPECT_EQ(testsupport::lineCount(log), 1);
    EXPECT_NE(log.find("http://example.invalid/v.txt"), std::string::npos);

    Recorder plainPackage;
    // The version URL is allowed here, so the check starts and returns true; the package URL is
    // refused later, and the error arrives through the loop.
    AssetsManager* q = make("http://example.invalid/p.zip", server.url("/version").c_str(), plainPackage);
    check(q, plainPackage);
    EXPECT_EQ(plainPackage.errors, std::vector<int>{static_cast<int>(Code::NETWORK_ERROR)});
    // The new version had been read by then, but it must not be recorded without an installed
    // package.
    EXPECT_EQ(q->getVersion(), "");
}

TEST_F(SimpleAssets, AManagerReleasedDuringItsUnpackLivesUntilItsCompletion)
{
    publish("/version", "3");
    // Two hundred files make the unpack long enough for the release below to fall within it.
    std::vector<ZipEntry> many;
    for (int i = 0; i < 200; ++i)
        many.push_back({"f/" + std::to_string(i) + ".txt", std::string(512, static_cast<char>('a' + i % 26))});
    publishZip("/pkg.zip", many);
    Recorder delegate;
    // Built without make() because the test gives up its reference itself; TearDown() would
    // release it a second time. The recorder's manager pointer stays null, so its callbacks do not
    // touch an object that may be going away.
    auto* m = new AssetsManager(server.url("/pkg.zip").c_str(), server.url("/version").c_str(), storage.c_str());
    m->setDelegate(&delegate);
    ASSERT_TRUE(m->checkUpdate());
    // The unpack thread holds its own reference.
    ASSERT_TRUE(loop.runUntil([&] { return m->getReferenceCount() > 1 || delegate.heard() > 0; }, 8000));
    m->release();
    ASSERT_TRUE(loop.runUntil([&] { return delegate.heard() > 0; }, 8000));
    EXPECT_EQ(delegate.successes, 1);
    // File 199 is filled with letter 199 % 26 = 17, counted from 'a', which is 'r'.
    EXPECT_EQ(testsupport::readAll(storage + "f/199.txt"), std::string(512, 'r'));
}

TEST_F(SimpleAssets, CreateSkipsEmptyCallbacks)
{
    // Null strings and null callbacks are accepted; the manager then has no version URL and
    // checkUpdate() has nothing to start.
    AssetsManager* m = AssetsManager::create(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(m->checkUpdate()) << "no version file URL";
    EXPECT_EQ(std::string(m->getPackageUrl()), "");
    int errors = 0;
    AssetsManager* n = AssetsManager::create(server.url("/pkg.zip").c_str(), server.url("/missing").c_str(),
                                             storage.c_str(), [&](int) { ++errors; }, nullptr, nullptr);
    // Published after the manager was created: the version file is fetched only by checkUpdate().
    publish("/missing", "");
    ASSERT_TRUE(n->checkUpdate());
    ASSERT_TRUE(loop.runUntil([&] { return !n->isDownloading(); }, 8000));
    // The fetched version is "", and so is the stored one for a package never installed. They
    // match, so the error callback runs once, while the two null callbacks are passed over.
    EXPECT_EQ(errors, 1) << "an empty version file equals no installed version";
}

TEST_F(SimpleAssets, OverTlsACheckAndItsPackageInstallAndARedirectToHttpIsRefused)
{
    const std::string origin = hotupdatetest::tlsOrigin();
    testsupport::HttpTestServer& secure = hotupdatetest::tlsServer();
    testsupport::HttpTestServer::Route route;
    route.body = "7";
    secure.setRoute("/simple/version", route);
    route.body = zipOf(root.tmp, {{"tls.txt", "over tls"}});
    secure.setRoute("/simple/pkg.zip", route);
    Recorder delegate;
    AssetsManager* m = make(origin + "/simple/pkg.zip", origin + "/simple/version", delegate);
    check(m, delegate);
    EXPECT_EQ(delegate.successes, 1);
    EXPECT_TRUE(delegate.errors.empty());
    EXPECT_EQ(testsupport::readAll(storage + "tls.txt"), "over tls");
    EXPECT_EQ(m->getVersion(), "7");

    // https that answers with a way to plain http ends there.
    publish("/version", "8");
    // The plain server holds a valid version "8" at the target, so only the transport rule keeps
    // this check from going on.
    secure.setRedirect("/simple/moved", server.url("/version"));
    Recorder moved;
    AssetsManager* n = make(origin + "/simple/pkg2.zip", origin + "/simple/moved", moved);
    check(n, moved);
    EXPECT_EQ(moved.errors, std::vector<int>{static_cast<int>(Code::NETWORK_ERROR)});
    // No request may reach the plain server, neither from the install over TLS nor from the
    // refused redirect.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(SimpleAssets, SchemelessUrlsMakeNoRequest)
{
    const std::string bare = "localhost:" + std::to_string(server.port());
    publish("/version", "2");
    publishZip("/pkg.zip", {{"a.txt", "a"}});
    Recorder version;
    AssetsManager* m = make(bare + "/pkg.zip", bare + "/version", version);
    // A bad version URL is refused at once: the call returns false and the delegate has its error
    // without the loop running.
    EXPECT_FALSE(m->checkUpdate());
    EXPECT_EQ(version.errors, std::vector<int>{static_cast<int>(Code::NETWORK_ERROR)});
    EXPECT_EQ(server.requestCount(), 0u);

    Recorder package;
    // With a proper version URL the check starts, and the package URL is judged only after the
    // version is read, so this error has to be waited for.
    AssetsManager* n = make(bare + "/pkg.zip", server.url("/version"), package);
    check(n, package);
    EXPECT_EQ(package.errors, std::vector<int>{static_cast<int>(Code::NETWORK_ERROR)});
    // The version file was fetched, but nothing else may have been asked for, even though the bare
    // address points at a server that has the package.
    for (const auto& request : server.requests())
        EXPECT_EQ(request.target, "/version");
}

TEST_F(SimpleAssets, StoragePathsBelowTheWritablePathAndNeverTheRoot)
{
    publish("/version", "2");
    publishZip("/pkg.zip", {{"a.txt", "a"}});
    const std::string writable = root.fs->getWritablePath();
    // The delegates outlive the managers, whatever a check started.
    const char* const refusedPaths[] = {"", "/", "//", "/./"};
    Recorder delegates[4];
    for (int i = 0; i < 4; ++i) {
        const char* refused = refusedPaths[i];
        Recorder& delegate = delegates[i];
        SCOPED_TRACE(std::string("\"") + refused + "\"");
        // Created with a placeholder path and changed afterwards, because make() would turn an
        // empty one into the default storage.
        AssetsManager* m = make(server.url("/pkg.zip"), server.url("/version"), delegate, "x");
        m->setStoragePath(refused);
        bool started = true;
        const std::string log = testsupport::logOf([&] { started = m->checkUpdate(); });
        EXPECT_FALSE(started);
        // A refused storage path gives one log line and no notice to the delegate, unlike a
        // refused URL, which reports NETWORK_ERROR.
        EXPECT_EQ(testsupport::lineCount(log), 1);
        EXPECT_EQ(delegate.heard(), 0);
    }
    EXPECT_EQ(server.requestCount(), 0u);
    // A name without a folder refers to the working directory, which is where an empty storage
    // path would have put the package.
    EXPECT_FALSE(testsupport::exists("veved2er-update-temp-package.zip"));

    // Relative: below the writable path.
    Recorder relative;
    AssetsManager* r = make(server.url("/pkg.zip"), server.url("/version"), relative, "rel");
    EXPECT_EQ(std::string(r->getStoragePath()), writable + "rel/");
    check(r, relative);
    EXPECT_EQ(relative.successes, 1);
    EXPECT_EQ(testsupport::readAll(writable + "rel/a.txt"), "a");

    // The writable root itself: only the package and the staging folder go.
    root.fs->setSearchPaths({});
    publishZip("/pkg2.zip", {{"b.txt", "b"}});
    const std::string userFile = writable + "keep.txt";
    { std::ofstream(userFile) << "the user's"; }
    Recorder atRoot;
    // Storage and writable root are the same folder here, so clearing storage as a whole would
    // also delete keep.txt and rel/.
    AssetsManager* w = make(server.url("/pkg2.zip"), server.url("/version"), atRoot, writable);
    check(w, atRoot);
    EXPECT_EQ(atRoot.successes, 1);
    EXPECT_EQ(testsupport::readAll(writable + "b.txt"), "b");
    EXPECT_EQ(testsupport::readAll(userFile), "the user's");
    EXPECT_TRUE(testsupport::exists(writable + "rel/a.txt"));
    // Only what the updater itself created may be gone from the shared folder.
    EXPECT_FALSE(testsupport::exists(w->packagePath()));
    EXPECT_FALSE(testsupport::exists(w->stagingPath()));
    ::unlink(userFile.c_str());
    ::unlink((writable + "b.txt").c_str());
    // The writable folder is static and shared with the tests that run later, so the files made
    // here are removed by hand.
    root.fs->removeDirectory(writable + "rel/");
}

} // namespace simpleassets_test

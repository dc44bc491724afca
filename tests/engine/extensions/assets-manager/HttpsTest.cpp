/*
 * Checks which URLs count as fit for fetching a manifest and how an update behaves over TLS, with
 * servers on the loopback address. The transport rule is tested first as a plain function on URL
 * strings, then in a child process with the setting that relaxes it. The update tests publish on a
 * TLS server owned by a global test environment and run the loop until a listed event code
 * arrives. The fixture's own plain server serves as a witness: a request count of zero there shows
 * that nothing went over plain http.
 */
#include "HotUpdateFixture.h"
#include "TlsBackend.h"

#include "engine/extensions/assets-manager/AssetPaths.h"
#include "support/TempDir.h"
#include "support/TlsEnvironment.h"

#include <cstdlib>
#include <memory>

namespace hotupdatetest {

namespace {

using testsupport::TlsEnvironment;

// GoogleTest owns a registered environment, so this pointer is only borrowed and must not be
// deleted. Registering during static initialisation puts it ahead of RUN_ALL_TESTS, which is
// needed for its set-up to run before the tests.
TlsEnvironment* const kTls =
    static_cast<TlsEnvironment*>(::testing::AddGlobalTestEnvironment(new TlsEnvironment));

} // namespace

// Callable only once the environment has its server, so from running tests and not from static
// initialisers.
testsupport::HttpTestServer& tlsServer() { return *kTls->server; }
std::string tlsOrigin() { return "https://127.0.0.1:" + std::to_string(kTls->tls->port()); }

using veved2d::extension::manifestTransportAllowed;

TEST(TransportRule, HttpsOrAnExactLoopbackHost)
{
    // Scheme and host ignore case, ports do not matter, and the whole 127.x.x.x block counts as
    // loopback, hence 127.255.3.4.
    const char* const allowed[] = {
        "https://updates.example/project.manifest", "HTTPS://Updates.Example:8443/x", "http://localhost/x",
        "http://LOCALHOST:8080/x", "http://127.0.0.1:1/x", "http://127.255.3.4/x", "http://[::1]:80/x",
    };
    const char* const refused[] = {
        "",
        "localhost:8080/project.manifest", // no scheme: the transfer would guess http
        "updates.example/project.manifest",
        "//updates.example/x",
        "http:updates.example/x",
        "http:/updates.example/x",
        "http://updates.example/x",
        "http://127.evil.example/x",
        "http://127.0.0.1.evil.example/x",
        "http://localhost.evil.example/x",
        "http://127.0.0.1@evil.example/x",
        "http://[::2]/x",
        "http://128.0.0.1/x",
        "ftp://127.0.0.1/x",
        "file:///etc/passwd",
        "https://",
    };
    for (const char* url : allowed)
        EXPECT_TRUE(manifestTransportAllowed(url)) << url;
    for (const char* url : refused)
        EXPECT_FALSE(manifestTransportAllowed(url)) << url;
}

// The settings file is read once per process: a child of its own.
TEST(TransportRule, TheSettingAllowsPlainHttpToAnyHost)
{
    // This style starts the test program anew for the child instead of only forking, so a settings
    // file the parent has already read does not carry over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testsupport::TempDir dir;
    const std::string settings = dir.write("allow.txt", "VEVED_HOTUPDATE_ALLOW_HTTP=1\n");
    // The setting widens the hosts, not the syntax: a URL without a scheme and one with ftp stay
    // refused. _Exit leaves without running static destructors, and only code 0 passes.
    EXPECT_EXIT(
        {
            ::setenv("VEVED_SETTINGS_FILE", settings.c_str(), 1);
            const bool ok = manifestTransportAllowed("http://updates.example/project.manifest") &&
                            !manifestTransportAllowed("updates.example/project.manifest") &&
                            !manifestTransportAllowed("ftp://updates.example/x");
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Points web and origin at the TLS server after the base set-up, while server remains the plain
// one whose requests the tests count.
class HttpsUpdate : public HotUpdateTest {
protected:
    void SetUp() override
    {
        HotUpdateTest::SetUp();
        web = &tlsServer();
        origin = tlsOrigin();
    }
};

TEST_F(HttpsUpdate, AFullUpdateOverTlsWithTheSettingsAuthority)
{
    // The second asset's path differs from its key: "b.txt" must be stored as sub/b.txt.
    const Assets remote = {{"a.txt", {"alpha 2"}}, {"b.txt", {"beta", "sub/b.txt"}}};
    publish("1.1", remote);
    AssetsManagerEx* manager = make(ship({{"a.txt", {"alpha"}}}));
    manager->update();
    ASSERT_TRUE(runUntilCode({1, 8, 9}));
    EXPECT_EQ(codes(), (std::vector<int>{3, 3, 6, 6, 8}));
    EXPECT_EQ(manager->getLocalManifest()->getVersion(), "1.1");
    EXPECT_EQ(at(storage + "a.txt"), "alpha 2");
    EXPECT_EQ(at(storage + "sub/b.txt"), "beta");
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpsUpdate, ARedirectFromHttpsToHttpIsNotFollowed)
{
    publish("1.1", {{"a.txt", {"alpha"}}});
    // The first URL is https and passes the rule; only the redirect's target is plain http. The
    // refusal therefore has to come during the transfer, which is why the message below must
    // differ from the one given for a refused manifest URL.
    tlsServer().setRedirect("/moved.manifest", server.url("/project.manifest"));
    root.tmp.write("shipped/moved.manifest",
                   manifestJson("1.0", url("/files/"), {}, url("/moved.manifest")));
    AssetsManagerEx* manager = make(root.tmp.path() + "shipped/moved.manifest");
    manager->update();
    ASSERT_TRUE(runUntilCode({1, 8, 9}));
    ASSERT_EQ(codes(), std::vector<int>{1});
    EXPECT_EQ(seen[0].assetId, "@manifest");
    EXPECT_NE(seen[0].message, "Manifest must be fetched over https");
    EXPECT_EQ(manager->getState(), AssetsManagerEx::State::FAILED);
    EXPECT_EQ(server.requestCount(), 0u);
}

// A shipped manifest naming its server without a scheme: the transfer would
// guess plain http, so nothing is fetched.
TEST_F(HotUpdateTest, ASchemelessManifestUrlMakesNoRequest)
{
    const std::string bare = "localhost:" + std::to_string(server.port());
    publish("1.1", {{"a.txt", {"alpha"}}});
    // Both ways in are covered: with a version file the check starts there, without one at the
    // manifest itself.
    for (bool withVersionFile : {true, false}) {
        SCOPED_TRACE(withVersionFile ? "version file" : "manifest");
        // Events of the previous pass are dropped, so codes() shows this pass alone.
        seen.clear();
        root.tmp.write("shipped/bare.manifest",
                       manifestJson("1.0", bare + "/files/", {}, bare + "/project.manifest",
                                    withVersionFile ? bare + "/version.manifest" : ""));
        AssetsManagerEx* manager = make(root.tmp.path() + "shipped/bare.manifest");
        manager->update();
        // The condition is never true, so the loop uses up its whole time and a late second event
        // would still be caught.
        loop.runUntil([] { return false; }, 20);
        ASSERT_EQ(codes(), std::vector<int>{1});
        EXPECT_EQ(seen[0].message, "Manifest must be fetched over https");
        releaseAll();
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

} // namespace hotupdatetest

/*
 * Tests how manifests are read, compared, diffed and written back, using JSON text stored below a
 * temporary resource root. load() writes the text, reads it into a new Manifest and keeps that
 * object until TearDown() releases it, so tests work with borrowed pointers. Several tests look at
 * both sides of a manifest: the values parsed from it and the JSON document it keeps for writing.
 * The two can differ, for instance after a failed read.
 */
#include "engine/extensions/assets-manager/Manifest.h"

#include "support/TempResourceRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using veved2d::extension::DownloadJobs;
using veved2d::extension::Manifest;

namespace manifesttest {

class ManifestTest : public ::testing::Test {
protected:
    // A manifest object read from text written at name below the root.
    Manifest* load(const std::string& name, const std::string& json, bool versionOnly = false)
    {
        const std::string path = root.tmp.write(name, json);
        auto* manifest = new Manifest();
        // Recorded before the read, so the object is released at the end whether or not the text
        // parses.
        owned.push_back(manifest);
        if (versionOnly)
            manifest->loadVersionFromFile(path);
        else
            manifest->loadFromFile(path);
        return manifest;
    }
    void TearDown() override
    {
        // Gives back the one reference that new created; a test that released a loaded manifest
        // itself would drop it twice.
        for (Manifest* m : owned)
            m->release();
    }

    testsupport::TempResourceRoot root;
    std::vector<Manifest*> owned;
};

TEST_F(ManifestTest, VersionsCompareByNumbersOrByText)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // A missing part counts as zero ("1.2" equals "1.2.0"), a fifth part is ignored, and so is
    // text after a number ("1.2a"). "2" against "10" is -1 by number, though text order would say
    // the opposite. "beta" has no number and goes by text, where 'b' sorts after '1'. Eleven
    // digits, more than 32 bits hold, must still sort above "1".
    const Case cases[] = {
        {"1.2", "1.2.0", 0},   {"1.10", "1.9", 1},  {"1.0.0.0.5", "1.0.0.0", 0}, {"1.2a", "1.2", 0},
        {"beta", "1.0", 1},    {"", "1.0", -1},     {"", "", 0},                 {"2", "10", -1},
        {"99999999999", "1", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Manifest::compareVersions(c.a, c.b), c.sign) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, and 0 stays 0.
        EXPECT_EQ(Manifest::compareVersions(c.b, c.a), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST_F(ManifestTest, SameVersionIsTextAndGroupsWhileNotOlderUsesTheComparator)
{
    Manifest* a = load("a", R"({"version":"1.0","groupVersions":{"g":"1"}})");
    // "1.0.0" equals "1.0" to the comparator but is a different text, which is what separates the
    // two methods under test.
    Manifest* b = load("b", R"({"version":"1.0.0","groupVersions":{"g":"1"}})");
    Manifest* c = load("c", R"({"version":"1.0","groupVersions":{"g":"2"}})");
    Manifest* d = load("d", R"({"version":"1.0","groupVersions":{"g":1}})");
    EXPECT_FALSE(a->sameVersionAs(b));
    EXPECT_FALSE(a->sameVersionAs(c));
    EXPECT_TRUE(a->sameVersionAs(a));
    // A group version that is a number instead of a string reads as "0", while a group that is not
    // listed gives an empty string.
    EXPECT_EQ(d->getGroupVersion("g"), "0");
    EXPECT_EQ(d->getGroupVersion("unlisted"), "");
    EXPECT_TRUE(a->isNotOlderThan(b, nullptr));
    // Group g is "1" here against "2" in c, yet a still counts as not older: the equal main
    // versions decide.
    EXPECT_TRUE(a->isNotOlderThan(c, nullptr));
    // A comparator passed in replaces the built-in one: -1 makes a older although 1.0 and 1.0.0
    // are equal by number, and 0 is enough to pass.
    EXPECT_FALSE(a->isNotOlderThan(b, [](const std::string&, const std::string&) { return -1; }));
    EXPECT_TRUE(a->isNotOlderThan(b, [](const std::string&, const std::string&) { return 0; }));
}

TEST_F(ManifestTest, KeysOfTheWrongTypeTakeTheirDefaults)
{
    Manifest* m = load("a/b/project.manifest", R"({
        "packageUrl":"host/files", "remoteManifestUrl":7, "version":"1.0", "engineVersion":"3",
        "assets":{
            "plain":{"md5":"x"},
            "odd":{"path":"sub/odd.png","size":10.5,"compressed":"true","downloadState":1},
            "sized":{"size":12,"compressed":true,"downloadState":2},
            "notAnObject":5
        }})");
    ASSERT_TRUE(m->isLoaded());
    EXPECT_TRUE(m->isVersionLoaded());
    // A slash is added to the package URL so that asset paths can be appended directly.
    EXPECT_EQ(m->getPackageUrl(), "host/files/");
    EXPECT_EQ(m->getManifestFileUrl(), "");
    EXPECT_EQ(m->getManifestRoot(), root.tmp.path() + "a/b/");
    const auto& assets = m->getAssets();
    ASSERT_EQ(assets.size(), 4u);
    EXPECT_EQ(assets.at("plain").path, "plain");
    // 3 is the default for a missing state. It lies outside NOT_STARTED (0), IN_PROGRESS (1) and
    // DONE (2), so such an asset is not taken for unfinished.
    EXPECT_EQ(assets.at("plain").downloadState, 3);
    EXPECT_EQ(assets.at("odd").path, "sub/odd.png");
    // Only a whole number is accepted as a size: 10.5 falls back to 0, while 12 below is kept. In
    // the same way the string "true" does not count as a boolean.
    EXPECT_EQ(assets.at("odd").size, 0.0f);
    EXPECT_FALSE(assets.at("odd").compressed);
    EXPECT_EQ(assets.at("sized").size, 12.0f);
    EXPECT_TRUE(assets.at("sized").compressed);
    // A value that is not an object still makes an asset, with its key as the path.
    EXPECT_EQ(assets.at("notAnObject").path, "notAnObject");

    // Only NOT_STARTED and IN_PROGRESS assets are still to fetch.
    DownloadJobs jobs;
    m->collectUnfinishedJobs(jobs);
    // "odd" is in state 1 and qualifies; "sized" is done (2) and "plain" has the default 3. The
    // job's URL is the package URL plus the asset's path, and its target is the manifest's folder
    // plus the same path.
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs.at("odd").url, "host/files/sub/odd.png");
    EXPECT_EQ(jobs.at("odd").storagePath, root.tmp.path() + "a/b/sub/odd.png");

    // An empty package URL stays empty; a path without separator keeps the root.
    Manifest* empty = load("e", R"({"packageUrl":""})");
    EXPECT_EQ(empty->getPackageUrl(), "");
    root.tmp.write("plain.manifest", R"({"version":"2"})");
    // The bare file name below can only be found through the search paths.
    root.fs->setSearchPaths({root.tmp.path()});
    m->loadFromFile("plain.manifest");
    EXPECT_TRUE(m->isLoaded());
    EXPECT_EQ(m->getManifestRoot(), root.tmp.path() + "a/b/");
}

TEST_F(ManifestTest, SearchPathsPutTheFragmentsFirstAndSkipThoseLeavingTheRoot)
{
    root.fs->setSearchPaths({"/prev/"});
    // Read back rather than assumed, so the comparison holds whatever form the file utilities
    // store the path in.
    const std::vector<std::string> before = root.fs->getSearchPaths();
    // "x" gains a slash and 3 is skipped as no string. "a/../../b" starts inside but climbs out:
    // a, back to the root, then one level above it.
    Manifest* m = load("r/project.manifest", R"({"searchPaths":["x","y/",3,"../up","/abs","a/../../b"]})");
    const std::string r = root.tmp.path() + "r/";
    // This list has the root first and the fragments in reverse, unlike the installed order
    // checked below.
    EXPECT_EQ(m->getSearchPaths(), (std::vector<std::string>{r, r + "y/", r + "x/"}));
    auto then = [&before](std::vector<std::string> front) {
        front.insert(front.end(), before.begin(), before.end());
        return front;
    };
    m->installSearchPaths();
    EXPECT_EQ(root.fs->getSearchPaths(), then({r + "x/", r + "y/", r}));
    m->installSearchPaths();
    // A second install puts the fragments in front again, but the root, already present, is not
    // added twice.
    EXPECT_EQ(root.fs->getSearchPaths(), then({r + "x/", r + "y/", r + "x/", r + "y/", r}));
}

TEST_F(ManifestTest, AssetStatesGoIntoTheDocumentWrittenCompactly)
{
    Manifest* m = load("m", R"({ "version" : "1", "assets" : { "a" : { "md5" : "1" },
                                   "b" : { "downloadState" : 0 }, "c" : { "downloadState" : "x" } } })");
    // The three calls cover a member that is missing (added), one that holds a number
    // (overwritten) and one of the wrong type.
    m->setAssetState("a", Manifest::DownloadState::IN_PROGRESS);
    m->setAssetState("b", Manifest::DownloadState::DONE);
    m->setAssetState("c", Manifest::DownloadState::NOT_STARTED);
    // An unknown key is ignored; the written text below shows that no asset is created for it.
    m->setAssetState("missing", Manifest::DownloadState::DONE);
    EXPECT_EQ(m->getAssets().at("a").downloadState, 1);
    const std::string out = root.tmp.path() + "out.manifest";
    ASSERT_TRUE(m->writeToFile(out));
    // For "c" the string "x" is not replaced: a second downloadState is appended after it, leaving
    // a duplicate member.
    EXPECT_EQ(testsupport::readAll(out), R"({"version":"1","assets":{"a":{"md5":"1","downloadState":1},)"
                                         R"("b":{"downloadState":2},)"
                                         R"("c":{"downloadState":"x","downloadState":0}}})");
    // No ".part" file may be left beside the target after a successful write.
    EXPECT_FALSE(testsupport::exists(out + ".part"));

    // Reading the result back shows the effect of the duplicate: "c" yields "x", which has the
    // wrong type and so takes the default, not 0. "b" is done.
    Manifest* again = load("again", testsupport::readAll(out));
    DownloadJobs jobs;
    again->collectUnfinishedJobs(jobs);
    EXPECT_EQ(jobs.size(), 1u); // "a"; "c" keeps the first of its duplicate members
}

TEST_F(ManifestTest, FailedReadsLeaveBothFlagsFalseAndTheOldDocument)
{
    const std::string good = R"({"version":"1","assets":{"a":{}}})";
    struct Case {
        const char* text; // null: no file
        const char* written; // the document a later write gives
    };
    // Text that does not parse, or no file, leaves the former document in place. Valid JSON that
    // is not an object also fails to load, yet it replaces the document, so "[1,2]" is what a
    // later write gives.
    const Case cases[] = {
        {nullptr, nullptr}, {"", nullptr}, {"{\"version\":", nullptr}, {"[1,2]", "[1,2]"}, {"7", "7"},
    };
    for (const Case& c : cases) {
        const std::string label = c.text ? c.text : "(missing)";
        Manifest* m = load("good", good);
        ASSERT_TRUE(m->isLoaded());
        // Removed first so that the case without text finds no file, wherever it stands in the
        // table.
        const std::string path = root.tmp.path() + "bad";
        ::remove(path.c_str());
        if (c.text)
            root.tmp.write("bad", c.text);
        m->loadFromFile(path);
        EXPECT_FALSE(m->isLoaded()) << label;
        EXPECT_FALSE(m->isVersionLoaded()) << label;
        // The parsed assets are cleared even where the old document, which still lists "a", is
        // kept.
        EXPECT_TRUE(m->getAssets().empty()) << label;
        m->loadVersionFromFile(path);
        EXPECT_FALSE(m->isVersionLoaded()) << label;
        ASSERT_TRUE(m->writeToFile(root.tmp.path() + "w"));
        // A null in written stands for the original text. That text has no spaces, so the compact
        // output can be compared byte for byte.
        EXPECT_EQ(testsupport::readAll(root.tmp.path() + "w"), c.written ? c.written : good) << label;
    }
    // Nesting deep enough to exhaust the stack of a recursive walk is refused.
    Manifest* deep = load("deep", std::string(100000, '[') + std::string(100000, ']'));
    EXPECT_FALSE(deep->isLoaded());
}

TEST_F(ManifestTest, DiffsReportAddedRemovedAndChangedBothWays)
{
    // "same" has another path in b but an equal md5, and it must not be reported: the md5 alone
    // decides whether an asset changed.
    Manifest* a = load("a", R"({"assets":{"same":{"md5":"1"},"gone":{"md5":"2"},"edit":{"md5":"3","path":"old"}}})");
    Manifest* b = load("b", R"({"assets":{"same":{"md5":"1","path":"moved"},"edit":{"md5":"4","path":"new"},
                                "fresh":{"md5":"5"}}})");
    auto ab = a->diffAgainst(b);
    ASSERT_EQ(ab.size(), 3u);
    EXPECT_EQ(ab.at("gone").kind, Manifest::DiffKind::REMOVED);
    EXPECT_EQ(ab.at("edit").kind, Manifest::DiffKind::CHANGED);
    // A changed asset carries the entry of the manifest passed in: "new" from b here, and "old"
    // when the call is turned round.
    EXPECT_EQ(ab.at("edit").entry.path, "new");
    EXPECT_EQ(ab.at("fresh").kind, Manifest::DiffKind::ADDED);
    auto ba = b->diffAgainst(a);
    ASSERT_EQ(ba.size(), 3u);
    EXPECT_EQ(ba.at("gone").kind, Manifest::DiffKind::ADDED);
    EXPECT_EQ(ba.at("fresh").kind, Manifest::DiffKind::REMOVED);
    EXPECT_EQ(ba.at("edit").entry.path, "old");
}

} // namespace manifesttest

/*
 * Tests how a name becomes a full path: through the lookup dictionary, then each search path
 * combined with each resolution directory, with hits kept in a cache. The fixture's file system
 * records each disk test in probes, which lets the tests tell a cached answer from a fresh search
 * and check the order of the candidates. Several tests delete files after a lookup on purpose, to
 * show which calls empty the caches and which leave old answers in place.
 */
#include "engine/platform/files/FileUtils.h"

#include "engine/platform/files/FileUtilsTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

using veved2d::FileUtils;
using veved2d::Value;
using veved2d::ValueMap;
using Strings = std::vector<std::string>;

namespace {

class FileResolution : public platformtest::FileUtilsFixture {};

TEST_F(FileResolution, TriesSearchPathsThenResolutionOrdersAndCachesTheHit)
{
    const std::string root = tmp.path();
    tmp.write("a.png", "x");
    // The relative path is anchored at the root, and the root itself is added last, which makes
    // two search paths.
    fs->setSearchPaths({"res"});
    fs->setSearchResolutionsOrder({"hd", ""});
    ASSERT_EQ(fs->getSearchPaths(), (Strings{root + "res/", root}));

    fs->probes.clear();
    EXPECT_EQ(fs->fullPathForFilename("a.png"), root + "a.png");
    // Two search paths times two resolution entries give four candidates. The search path is the
    // outer loop, so both resolutions are tried under res/ before the root is.
    EXPECT_EQ(fs->probes, (Strings{root + "res/hd/a.png", root + "res/a.png", root + "hd/a.png", root + "a.png"}));

    fs->probes.clear();
    EXPECT_EQ(fs->fullPathForFilename("a.png"), root + "a.png");
    // No probe was recorded, so the answer came from the cache alone.
    EXPECT_TRUE(fs->probes.empty()) << "a hit is trusted without touching the disk";

    EXPECT_EQ(fs->fullPathForFilename("missing.png"), "");
    fs->probes.clear();
    EXPECT_EQ(fs->fullPathForFilename("missing.png"), "");
    // The second miss goes through all four candidates again, so a file that appears later can be
    // found.
    EXPECT_EQ(fs->probes.size(), 4u) << "misses are not cached";

    fs->probes.clear();
    EXPECT_EQ(fs->fullPathForFilename(""), "");
    EXPECT_TRUE(fs->probes.empty());
}

TEST_F(FileResolution, ResolutionDirectoryGoesAfterTheNamesDirectory)
{
    const std::string root = tmp.path();
    tmp.write("ui/hd/button.png", "x");
    // The name is split at its last slash and the resolution directory goes between the parts: ui/
    // + hd/ + button.png.
    fs->setSearchResolutionsOrder({"hd"});
    EXPECT_EQ(fs->fullPathForFilename("ui/button.png"), root + "ui/hd/button.png");
}

TEST_F(FileResolution, SearchPathForms)
{
    const std::string root = tmp.path();
    // Relative paths are anchored at the root, a missing trailing slash is added, and the root
    // goes last unless it is already present. Repeated entries are kept.
    struct Case {
        Strings given;
        Strings expected;
    } cases[] = {
        {{"res", "/abs/x"}, {root + "res/", "/abs/x/", root}},
        {{root}, {root}},
        {{root.substr(0, root.size() - 1)}, {root}},
        {{}, {root}},
        {{"res/", "res/"}, {root + "res/", root + "res/", root}},
    };
    for (const auto& c : cases) {
        fs->setSearchPaths(c.given);
        EXPECT_EQ(fs->getSearchPaths(), c.expected);
        EXPECT_EQ(fs->getOriginalSearchPaths(), c.given);
    }

    fs->setSearchPaths({"res"});
    fs->addSearchPath("front", true);
    // Appended after the root, which therefore need not be the last entry once paths have been
    // added.
    fs->addSearchPath("/back", false);
    EXPECT_EQ(fs->getSearchPaths(), (Strings{root + "front/", root + "res/", root, "/back/"}));
    // The original list keeps the caller's spelling and leaves out the root that was added
    // automatically.
    EXPECT_EQ(fs->getOriginalSearchPaths(), (Strings{"front", "res", "/back"}));
}

TEST_F(FileResolution, ResolutionOrderForms)
{
    fs->setSearchResolutionsOrder({"hd", "sd"});
    // An empty entry is appended when none was given, so files outside any resolution directory
    // are still found. The next case already has one and gets no second.
    EXPECT_EQ(fs->getSearchResolutionsOrder(), (Strings{"hd/", "sd/", ""}));
    fs->setSearchResolutionsOrder({"", "hd"});
    EXPECT_EQ(fs->getSearchResolutionsOrder(), (Strings{"", "hd/"}));
    fs->addSearchResolutionsOrder("x", true);
    // The slash is already there and is not doubled.
    fs->addSearchResolutionsOrder("y/");
    EXPECT_EQ(fs->getSearchResolutionsOrder(), (Strings{"x/", "", "hd/", "y/"}));
}

TEST_F(FileResolution, CachesSurviveAddingPathsUntilPurged)
{
    const std::string root = tmp.path();
    tmp.write("a.png", "x");
    tmp.write("better/a.png", "y");
    EXPECT_EQ(fs->fullPathForFilename("a.png"), root + "a.png");

    // Adding a path or a resolution does not empty the caches, so the better match is seen only
    // after the purge.
    fs->addSearchPath("better", true);
    fs->addSearchResolutionsOrder("hd", true);
    EXPECT_EQ(fs->fullPathForFilename("a.png"), root + "a.png");

    fs->purgeCachedEntries();
    EXPECT_EQ(fs->fullPathForFilename("a.png"), root + "better/a.png");

    // A cached name whose file went away still resolves until the caches are emptied.
    ASSERT_EQ(::unlink((root + "better/a.png").c_str()), 0);
    EXPECT_EQ(fs->fullPathForFilename("a.png"), root + "better/a.png");
    // Setting the whole order does empty the caches. The search then starts afresh, misses the
    // deleted file and falls back to the one in the root.
    fs->setSearchResolutionsOrder({"sd"});
    EXPECT_EQ(fs->fullPathForFilename("a.png"), root + "a.png");
}

TEST_F(FileResolution, AbsoluteNamesAreReturnedUntestedButExistenceTestsTheDisk)
{
    // A full path comes back without a disk test, so a result that isn't empty does not prove that
    // the file exists.
    EXPECT_EQ(fs->fullPathForFilename("/no/such/file.png"), "/no/such/file.png");
    EXPECT_FALSE(fs->isFileExist("/no/such/file.png"));
    const std::string real = tmp.write("real.txt", "x");
    EXPECT_TRUE(fs->isFileExist(real));
    EXPECT_TRUE(fs->isFileExist("real.txt"));
    EXPECT_FALSE(fs->isFileExist(tmp.path())) << "a directory is not a file";
    EXPECT_FALSE(fs->isDirectoryExist(real));
    EXPECT_TRUE(fs->isDirectoryExist(tmp.path()));

    // A leading slash or backslash is enough. A drive needs a letter, a colon and a separator, so
    // "C:" and "1:/a" are both relative.
    struct Case {
        const char* path;
        bool absolute;
    } cases[] = {
        {"/a", true},     {"//server/share", true}, {"\\a", true}, {"C:/a", true}, {"c:\\a", true},
        {"a/b", false},   {"C:", false},            {"1:/a", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fs->isAbsolutePath(c.path), c.absolute) << c.path;
}

TEST_F(FileResolution, BackslashSearchPathsResolveWithForwardSlashes)
{
    tmp.write("sub/dir/f.txt", "x");
    std::string backslashed = tmp.path() + "sub\\dir";
    // Backslashes are converted in the search path here and in the file name below.
    fs->setSearchPaths({backslashed});
    EXPECT_EQ(fs->fullPathForFilename("f.txt"), tmp.path() + "sub/dir/f.txt");
    fs->setSearchPaths({});
    EXPECT_EQ(fs->fullPathForFilename("sub\\dir\\f.txt"), tmp.path() + "sub/dir/f.txt");
}

TEST_F(FileResolution, LookupDictionaryRedirectsAndCachesUnderTheAskedName)
{
    const std::string root = tmp.path();
    tmp.write("b.png", "x");
    ValueMap dict;
    dict["a.png"] = Value("b.png");
    fs->setFilenameLookupDictionary(dict);
    EXPECT_EQ(fs->getNewFilename("a.png"), "b.png");
    EXPECT_EQ(fs->getNewFilename("c.png"), "c.png");
    EXPECT_EQ(fs->fullPathForFilename("a.png"), root + "b.png");
    fs->probes.clear();
    // The hit is stored under "a.png", the name asked for, so the second lookup needs no probe.
    EXPECT_EQ(fs->fullPathForFilename("a.png"), root + "b.png");
    EXPECT_TRUE(fs->probes.empty());

    // The directory of the second argument is joined to the name after the dictionary has been
    // applied; none of these files has to exist.
    EXPECT_EQ(fs->fullPathFromRelativeFile("a.png", "dir/sub/file.plist"), "dir/sub/b.png");
    EXPECT_EQ(fs->fullPathFromRelativeFile("x.png", "file.plist"), "x.png");
    // The two parts are simply joined, even for a name that starts with a slash, hence the double
    // slash.
    EXPECT_EQ(fs->fullPathFromRelativeFile("/abs.png", "d/f"), "d//abs.png");
}

TEST_F(FileResolution, LookupFileNeedsVersionOneMetadataAndFilenames)
{
    const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";
    const std::string good = "<key>metadata</key><dict><key>version</key><integer>1</integer></dict>"
                             "<key>filenames</key><dict><key>button.png</key><string>hd/button.png</string></dict>";
    // Each rejected body breaks one condition: another version, no metadata, metadata that is not
    // a dictionary, or no filenames.
    struct Case {
        const char* name;
        std::string body;
        bool installs;
    } cases[] = {
        {"good.plist", good, true},
        {"v2.plist",
         "<key>metadata</key><dict><key>version</key><integer>2</integer></dict>"
         "<key>filenames</key><dict><key>button.png</key><string>hd/button.png</string></dict>",
         false},
        {"nometa.plist", "<key>filenames</key><dict><key>button.png</key><string>hd/button.png</string></dict>", false},
        {"metastring.plist",
         "<key>metadata</key><string>1</string>"
         "<key>filenames</key><dict><key>button.png</key><string>hd/button.png</string></dict>",
         false},
        {"nofilenames.plist", "<key>metadata</key><dict><key>version</key><integer>1</integer></dict>", false},
    };
    for (const auto& c : cases) {
        // Clears the mapping left by the case before, which would otherwise make a rejected file
        // look as if it had been installed.
        fs->setFilenameLookupDictionary({});
        tmp.write(c.name, head + c.body + "</dict></plist>");
        // Captured and thrown away, so that messages from loading do not clutter the test output.
        testing::internal::CaptureStdout();
        fs->loadFilenameLookupDictionaryFromFile(c.name);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(fs->getNewFilename("button.png"), c.installs ? "hd/button.png" : "button.png") << c.name;
    }
    // Passes if the call returns at all; a missing file is no reason to crash.
    fs->loadFilenameLookupDictionaryFromFile("missing.plist");
}

TEST_F(FileResolution, ChangingTheRootMovesRelativeSearchPaths)
{
    testsupport::TempDir other;
    fs->setSearchPaths({"res"});
    const std::string otherRoot = other.path();
    // Passed without its trailing slash, which is added again.
    fs->setDefaultResourceRootPath(otherRoot.substr(0, otherRoot.size() - 1));
    EXPECT_EQ(fs->getDefaultResourceRootPath(), otherRoot);
    // The relative path follows the new root, and the old root is gone from the list.
    EXPECT_EQ(fs->getSearchPaths(), (Strings{otherRoot + "res/", otherRoot}));

    other.write("a.png", "x");
    EXPECT_EQ(fs->fullPathForFilename("a.png"), otherRoot + "a.png");
    ASSERT_EQ(::unlink((otherRoot + "a.png").c_str()), 0);
    // The file has been deleted, so getting its path once more shows that the cached entry
    // survived.
    fs->setDefaultResourceRootPath(otherRoot);
    EXPECT_EQ(fs->fullPathForFilename("a.png"), otherRoot + "a.png") << "the same root keeps the caches";
}

TEST_F(FileResolution, DirectoryLookupsAreCachedAndRetested)
{
    const std::string dir = tmp.makeDir("assets");
    EXPECT_EQ(fs->fullPathForDirectory("assets"), dir);
    EXPECT_EQ(fs->fullPathForDirectory("/abs/dir"), "/abs/dir");
    EXPECT_EQ(fs->fullPathForDirectory(""), "");
    EXPECT_EQ(fs->fullPathForDirectory("nothere"), "");

    EXPECT_TRUE(fs->isDirectoryExist("assets"));
    ASSERT_EQ(::rmdir(dir.c_str()), 0);
    // The cached path alone is not enough for an existence test: the disk is asked as well, while
    // the entry remains for fullPathForDirectory.
    EXPECT_FALSE(fs->isDirectoryExist("assets")) << "a cached directory is tested again";
    EXPECT_EQ(fs->fullPathForDirectory("assets"), dir) << "and stays cached";
}

TEST(FileUtilsSingleton, StartsWithTheResourcesRootAsOnlySearchPath)
{
    // Drops any instance that other tests have set up, so that the initial state is what gets
    // checked.
    FileUtils::destroyInstance();
    FileUtils* fs = FileUtils::getInstance();
    ASSERT_NE(fs, nullptr);
    const std::string root = fs->getDefaultResourceRootPath();
    // "Resources/" has 10 characters and at least a leading slash comes before it; the check also
    // keeps the subtraction below from wrapping round.
    ASSERT_GE(root.size(), 11u);
    EXPECT_EQ(root.substr(root.size() - 10), "Resources/");
    EXPECT_EQ(root[0], '/');
    EXPECT_EQ(fs->getSearchPaths(), Strings{root});
    EXPECT_EQ(fs->getSearchResolutionsOrder(), Strings{""});
    EXPECT_TRUE(fs->getOriginalSearchPaths().empty());
    EXPECT_TRUE(fs->isPopupNotify());
    FileUtils::destroyInstance();
    // Asking again after the instance is destroyed creates a new one.
    EXPECT_NE(FileUtils::getInstance(), nullptr);
    FileUtils::destroyInstance();
}

} // namespace

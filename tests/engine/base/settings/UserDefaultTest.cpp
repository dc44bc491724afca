/*
 * Tests the key-value store that keeps its entries as child elements of one XML file. Getters read
 * from the file and setters write it back, so tests can plant a file behind a live instance or
 * compare its bytes after a call. Much of the weight is on data loss: corrupt, unreadable or
 * unsaveable files must not cost the user what was there. The fixture drops the instance around
 * each test and deletes the file and its backup beforehand.
 */
#include "engine/base/settings/UserDefault.h"

#include "engine/platform/files/FileUtils.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <string>

using veved2d::Data;
using veved2d::FileUtils;
using veved2d::UserDefault;
using testsupport::exists;
using testsupport::readAll;

namespace {

// The file's path is fixed for the whole run, so every test shares one
// writable directory and starts from a missing file.
class UserDefaultStore : public ::testing::Test {
protected:
    static testsupport::TempDir& dir()
    {
        // Built on first use and kept to the end of the run, because the store's path cannot move
        // to another directory between tests.
        static testsupport::TempDir d;
        return d;
    }

    void SetUp() override
    {
        // The writable path has to be set before the store first works out its file path. The old
        // instance goes before the files are deleted, and the new one then starts from nothing.
        FileUtils::getInstance()->setWritablePath(dir().path());
        UserDefault::destroyInstance();
        ::unlink(file().c_str());
        ::unlink((file() + ".bak").c_str());
        ud = UserDefault::getInstance();
        ASSERT_NE(ud, nullptr);
        // Stops a test early if the store uses another file than the one the helpers read and
        // delete.
        ASSERT_EQ(UserDefault::getXMLFilePath(), file());
    }
    void TearDown() override { UserDefault::destroyInstance(); }

    static std::string file() { return dir().path() + "UserDefault.xml"; }

    UserDefault* ud = nullptr;
};

TEST_F(UserDefaultStore, NewInstallationHoldsAnEmptyRoot)
{
    EXPECT_TRUE(UserDefault::isXMLFileExist());
    EXPECT_EQ(readAll(file()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot/>\n");
}

TEST_F(UserDefaultStore, TypedValuesAndTheirTexts)
{
    ud->setIntegerForKey("n", 42);
    EXPECT_EQ(ud->getIntegerForKey("n"), 42);
    // The entry exists, so the default true is not used, and the text "42" does not count as true.
    EXPECT_FALSE(ud->getBoolForKey("n", true));
    EXPECT_EQ(ud->getStringForKey("n"), "42");

    ud->setDoubleForKey("d", 0.1);
    // Doubles are written with six decimals. The text 0.100000 parses back to the same double as
    // 0.1, but a value with more digits would be rounded.
    EXPECT_NE(readAll(file()).find("<d>0.100000</d>"), std::string::npos);
    EXPECT_DOUBLE_EQ(ud->getDoubleForKey("d"), 0.1);
    ud->setFloatForKey("f", 2.5f);
    EXPECT_EQ(ud->getFloatForKey("f"), 2.5f);
    ud->setDoubleForKey("big", 1e300);
    // In fixed notation 1e300 has 301 digits before the point, so the text buffer has to hold more
    // than 300 characters.
    EXPECT_GT(ud->getStringForKey("big").size(), 300u);

    ud->setBoolForKey("b", true);
    EXPECT_TRUE(ud->getBoolForKey("b"));
    ud->setBoolForKey("b", false);
    // The default is true so that the stored false can be told from a fallback.
    EXPECT_FALSE(ud->getBoolForKey("b", true));

    ud->setStringForKey("s", "a < b & c");
    EXPECT_EQ(ud->getStringForKey("s"), "a < b & c");
    EXPECT_EQ(ud->getIntegerForKey("s", 7), 0) << "a text that is not a number gives 0, not the default";

    // Zero bytes at both ends would be lost if the data were handled as a C string.
    const unsigned char raw[] = {0, 1, 2, 255, 0};
    Data bytes;
    bytes.copy(raw, sizeof(raw));
    ud->setDataForKey("data", bytes);
    Data back = ud->getDataForKey("data");
    ASSERT_EQ(back.getSize(), 5);
    EXPECT_EQ(std::memcmp(back.getBytes(), raw, 5), 0);

    UserDefault::destroyInstance();
    // `ud` dangles after the destroy, so the new instance is fetched directly.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("n"), 42) << "values live in the file";
}

// Every string reads back byte for byte: at once, after another setter has
// rewritten the file, and after a restart.
TEST_F(UserDefaultStore, StringsReadBackByteForByte)
{
    // Texts that XML handling tends to change: blanks alone may be dropped, \r\n and \r are turned
    // into \n by a parser, and <, & and > are markup.
    const char* const values[] = {"   ", "\t", " x ", "\r\n", "a\r\nb", "x\ry", "<&>", "\n", "a\n b"};
    int n = 0;
    for (const char* value : values) {
        const std::string key = "k" + std::to_string(n++);
        ud->setStringForKey(key.c_str(), value);
        EXPECT_EQ(ud->getStringForKey(key.c_str(), "default"), value) << key;
    }
    ud->setIntegerForKey("other", 1);
    // The first pass reads through the current instance, then replaces it; the second pass reads
    // the same keys through the new one.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "after another setter" : "after a restart");
        for (int i = 0; i < n; ++i) {
            const std::string key = "k" + std::to_string(i);
            EXPECT_EQ(ud->getStringForKey(key.c_str(), "default"), values[i]) << key;
        }
        UserDefault::destroyInstance();
        ud = UserDefault::getInstance();
    }
    // k0 is the three-space value: each space is written as a character reference so that the text
    // is not taken for layout.
    EXPECT_NE(readAll(file()).find("<k0>&#32;&#32;&#32;</k0>"), std::string::npos) << readAll(file());
    EXPECT_NE(readAll(file()).find("<k6>&lt;&amp;&gt;</k6>"), std::string::npos) << readAll(file());
}

// Numbers from the file: integers clamp to int, doubles past float's range
// give an infinity as floats, NaN stays.
TEST_F(UserDefaultStore, NumbersFromTheFileStayInTheirTypes)
{
    // 99999999999 is beyond the int maximum 2147483647, so reading must clamp instead of wrapping.
    // 1e300 fits a double but is far past the float maximum of about 3.4e38.
    ud->setStringForKey("huge", "99999999999");
    ud->setStringForKey("tiny", "-99999999999");
    ud->setStringForKey("far", "1e300");
    ud->setStringForKey("low", "-1e300");
    ud->setStringForKey("nan", "nan");
    EXPECT_EQ(ud->getIntegerForKey("huge"), 2147483647);
    // Written as a subtraction because 2147483648 is not an int literal, so its negation would
    // have a wider type.
    EXPECT_EQ(ud->getIntegerForKey("tiny"), -2147483647 - 1);
    EXPECT_EQ(ud->getFloatForKey("far"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ud->getFloatForKey("low"), -std::numeric_limits<float>::infinity());
    // NaN is unequal to itself, so an equality check would fail here.
    EXPECT_TRUE(std::isnan(ud->getFloatForKey("nan")));
}

TEST_F(UserDefaultStore, MissingOrEmptyEntriesGiveDefaults)
{
    // Holds an empty element, a duplicate key and a root with another name, none of which the
    // store writes itself.
    const std::string xml = "<?xml version=\"1.0\"?>\n<anyRoot><e/><k>first</k><k>second</k></anyRoot>\n";
    {
        FILE* fp = std::fopen(file().c_str(), "w");
        ASSERT_NE(fp, nullptr);
        std::fputs(xml.c_str(), fp);
        std::fclose(fp);
    }
    // The instance was created before this file was written, so the value shows that reads go to
    // the file. Of duplicate keys the first wins.
    EXPECT_EQ(ud->getStringForKey("k"), "first");
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // compile. An empty element, a missing one and a null key all give the default.
    for (const char* key : {"e", "absent", static_cast<const char*>(nullptr)}) {
        EXPECT_TRUE(ud->getBoolForKey(key, true));
        EXPECT_EQ(ud->getIntegerForKey(key, 5), 5);
        EXPECT_EQ(ud->getDoubleForKey(key, 1.5), 1.5);
        EXPECT_EQ(ud->getStringForKey(key, "def"), "def");
        EXPECT_TRUE(ud->getDataForKey(key).isNull());
    }
    // A null key is ignored by the setter as well.
    ud->setStringForKey(nullptr, "x");
    ud->setStringForKey("e", "filled");
    EXPECT_EQ(ud->getStringForKey("e"), "filled");
    EXPECT_NE(readAll(file()).find("<anyRoot>"), std::string::npos) << "the root keeps its name";
}

TEST_F(UserDefaultStore, DeletingRemovesOnlyAPresentKey)
{
    ud->setStringForKey("a", "1");
    ud->setStringForKey("b", "2");
    ud->deleteValueForKey("a");
    EXPECT_EQ(ud->getStringForKey("a", "gone"), "gone");
    EXPECT_EQ(ud->getStringForKey("b"), "2");

    const std::string before = readAll(file());
    // Saving puts a new file in place of the old one, so an unchanged inode shows that no save
    // took place, which equal content alone would not.
    struct stat st1;
    ASSERT_EQ(::stat(file().c_str(), &st1), 0);
    ud->deleteValueForKey("absent");
    struct stat st2;
    ASSERT_EQ(::stat(file().c_str(), &st2), 0);
    EXPECT_EQ(readAll(file()), before);
    EXPECT_EQ(st1.st_ino, st2.st_ino) << "the file was not rewritten";
}

TEST_F(UserDefaultStore, KeysThatAreNotElementNamesAreRefused)
{
    const std::string before = readAll(file());
    // Keys become element names, so an empty key, a leading digit or hyphen, a space and a markup
    // character are refused.
    for (const char* key : {"", "1abc", "a b", "a<b", "-x"}) {
        testing::internal::CaptureStdout();
        ud->setStringForKey(key, "v");
        const std::string logged = testing::internal::GetCapturedStdout();
        EXPECT_NE(logged.find("not a valid XML element name"), std::string::npos) << key;
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << key;
        // Output of the getter and the delete is captured and thrown away; the one-line check
        // covers the setter alone.
        testing::internal::CaptureStdout();
        EXPECT_EQ(ud->getStringForKey(key, "def"), "def");
        ud->deleteValueForKey(key);
        testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(readAll(file()), before);

    // Colon, underscore, digit, dot and hyphen are accepted after the first character.
    ud->setStringForKey("ns:key_1.x-y", "ok");
    EXPECT_EQ(ud->getStringForKey("ns:key_1.x-y"), "ok");
}

TEST_F(UserDefaultStore, ACorruptFileIsKeptBeforeItIsWrittenOver)
{
    // The level element is complete, but the root is never closed, so the document does not parse
    // and the getter returns its default of -1, not 7.
    const std::string corrupt = "<userDefaultRoot><level>7</level><name>x";
    {
        FILE* fp = std::fopen(file().c_str(), "w");
        ASSERT_NE(fp, nullptr);
        std::fputs(corrupt.c_str(), fp);
        std::fclose(fp);
    }
    EXPECT_EQ(ud->getIntegerForKey("level", -1), -1);
    EXPECT_FALSE(exists(file() + ".bak")) << "reading alone changes nothing";

    testing::internal::CaptureStdout();
    ud->setIntegerForKey("score", 3);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("UserDefault.xml.bak"), std::string::npos);
    // The backup holds the damaged text byte for byte, so nothing is lost when the new document
    // replaces it.
    EXPECT_EQ(readAll(file() + ".bak"), corrupt);
    EXPECT_EQ(ud->getIntegerForKey("score"), 3);
    EXPECT_FALSE(exists(file() + ".tmp"));
}

// Text after the root reads, but would be written back in a form that does
// not parse: the file is kept, the text dropped, the root's values stay and
// a value set reads back.
TEST_F(UserDefaultStore, AValueSetIntoAnOddDocumentReadsBack)
{
    const std::string odd = "<?F-8\"?><data><old>kept</old></data>\xc4\x91\xc1\xcb\xcd\xc3\xd0\x9b></userDefaultRoot>\n";
    {
        FILE* fp = std::fopen(file().c_str(), "wb");
        ASSERT_NE(fp, nullptr);
        // Written by length in binary mode, so the raw bytes reach the file unchanged for the
        // comparison with the backup.
        std::fwrite(odd.data(), 1, odd.size(), fp);
        std::fclose(fp);
    }
    EXPECT_EQ(ud->getStringForKey("old"), "kept");
    ud->setStringForKey("key", "value");
    EXPECT_EQ(ud->getStringForKey("key"), "value");
    EXPECT_EQ(ud->getStringForKey("old"), "kept");
    EXPECT_EQ(readAll(file() + ".bak"), odd);
}

TEST_F(UserDefaultStore, AFailedSaveLeavesTheFileWhole)
{
    ud->setStringForKey("keep", "me");
    const std::string before = readAll(file());
    // A save goes through a .tmp file beside the real one. A directory of that name makes opening
    // it fail, so the save stops before the real file is touched.
    ASSERT_EQ(::mkdir((file() + ".tmp").c_str(), 0700), 0);
    ud->setStringForKey("other", "value");
    ::rmdir((file() + ".tmp").c_str());
    EXPECT_EQ(readAll(file()), before);
    EXPECT_EQ(ud->getStringForKey("keep"), "me");
}

TEST_F(UserDefaultStore, AnUnreadableFileIsNotWrittenOver)
{
    // A directory in the file's place cannot be read, by root neither.
    ud->setStringForKey("keep", "me");
    ASSERT_EQ(::unlink(file().c_str()), 0);
    ASSERT_EQ(::mkdir(file().c_str(), 0700), 0);
    // A file inside keeps the directory from being removed by a plain rmdir, and its content shows
    // that nothing in the way was cleared to make room.
    const std::string inside = file() + "/inside";
    {
        FILE* fp = std::fopen(inside.c_str(), "w");
        ASSERT_NE(fp, nullptr);
        std::fputs("kept", fp);
        std::fclose(fp);
    }
    testing::internal::CaptureStdout();
    ud->setStringForKey("other", "value");
    // Deleting rewrites the file too, so it has to stop at the failed read just as the setter
    // does.
    ud->deleteValueForKey("keep");
    const std::string logged = testing::internal::GetCapturedStdout();
    EXPECT_NE(logged.find("cannot be read"), std::string::npos) << logged;
    EXPECT_EQ(ud->getStringForKey("other", "none"), "none");
    EXPECT_EQ(readAll(inside), "kept");
    EXPECT_FALSE(exists(file() + ".tmp"));
    ::unlink(inside.c_str());
    // Has to succeed, as the next part creates a regular file at the same path.
    ASSERT_EQ(::rmdir(file().c_str()), 0);

    // A file without read permission, where permissions bind.
    if (::geteuid() != 0) {
        ud->setStringForKey("keep", "me");
        const std::string before = readAll(file());
        // Mode 0200 allows writing but not reading. A store that took the failed read for an empty
        // file could write over it, losing the old entries.
        ASSERT_EQ(::chmod(file().c_str(), 0200), 0);
        testing::internal::CaptureStdout();
        ud->setStringForKey("other", "value");
        EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot be read"), std::string::npos);
        // Read permission comes back first, since the comparison reads the file itself.
        ASSERT_EQ(::chmod(file().c_str(), 0600), 0);
        EXPECT_EQ(readAll(file()), before);
    }
}

TEST_F(UserDefaultStore, SetDelegateReplacesTheInstance)
{
    // Overrides flush to count its calls; everything else is inherited from the real store.
    struct Custom : UserDefault {
        void flush() override { ++flushes; }
        int flushes = 0;
    };
    auto* custom = new Custom();
    UserDefault::setDelegate(custom);
    EXPECT_EQ(UserDefault::getInstance(), custom);
    custom->setStringForKey("k", "v");
    custom->deleteValueForKey("k");
    // One set and one delete together call flush once, so an override cannot count on a call for
    // each change.
    EXPECT_EQ(custom->flushes, 1);
}

} // namespace

/*
 * Runs the decompressors and the zip reader on real files in a temporary resource directory,
 * through relative names, absolute paths and the file utilities. The fixture sets up that
 * directory, and its helpers turn each malloc'ed result into a string, with "<null>" standing for
 * failure so that it differs from an empty result. Tests write their input with the builders of
 * ziptest, read it back and compare both the bytes and the reported length. Where input is refused
 * for its size, the log is captured too: one line is expected, naming the file or the member.
 */
#include "engine/base/codecs/ZipUtils.h"

#include "engine/base/RefTestSupport.h"
#include "engine/base/Utils.h"
#include "engine/base/codecs/ZipTestSupport.h"
#include "engine/platform/files/FileUtils.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TempResourceRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace zip_files_test {

using veved2d::Data;
using veved2d::FileUtils;
using veved2d::ZipFile;
using veved2d::ZipUtils;
using ziptest::Bytes;

// Bytes as a string, the form in which tmp.write is given file contents.
std::string text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Takes a malloc'ed result of the given length.
std::string adopt(unsigned char* out, long length)
{
    // Failure gets a text of its own, so an empty but successful result stays distinct. Otherwise
    // the buffer is owned here: it is copied, then freed.
    if (!out || length < 0)
        return "<null>";
    std::string s(reinterpret_cast<char*>(out), static_cast<size_t>(length));
    std::free(out);
    return s;
}

// The file-system singleton, resources in a temporary directory.
class ZipFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests may use tmp and
        // fs without checking them.
        ASSERT_FALSE(tmp.path().empty());
        ASSERT_NE(fs, nullptr);
    }

    int inflateCCZFile(const std::string& name, std::string* result)
    {
        // Starts as an address that malloc did not return. On success the call must have replaced
        // it, because adopt copies from it and frees it.
        unsigned char* out = reinterpret_cast<unsigned char*>(&out);
        const int n = ZipUtils::inflateCCZFile(name.c_str(), &out);
        *result = adopt(out, n);
        return n;
    }

    // Without an explicit limit SIZE_MAX applies, which no test file reaches.
    int inflateGZipFile(const std::string& path, std::string* result, size_t limit = SIZE_MAX)
    {
        unsigned char* out = reinterpret_cast<unsigned char*>(&out);
        const int n = ZipUtils::inflateGZipFile(path.c_str(), &out, limit);
        *result = adopt(out, n);
        return n;
    }

    // Must stay the first member: tmp and fs are initialised from it, and members are built in the
    // order of their declaration.
    testsupport::TempResourceRoot root;
    const testsupport::TempDir& tmp = root.tmp;
    FileUtils* fs = root.fs;
};

TEST_F(ZipFiles, CCZFilesThroughTheSearchPaths)
{
    const std::string content = ziptest::patterned(70000);
    const uint32_t n = static_cast<uint32_t>(content.size());
    const Bytes packed = ziptest::zlibCompress(content);
    // Version 2 is still accepted for "CCZ!", while the version 3 file below is recognised by its
    // signature but refused when inflated.
    tmp.write("plain.ccz", text(ziptest::cczBuffer("CCZ!", 0, 2, n, packed)));
    tmp.write("sub/secret.ccz", text(ziptest::encryptCCZp(ziptest::cczBuffer("CCZp", 0, 0, n, packed))));
    tmp.write("newer.ccz", text(ziptest::cczBuffer("CCZ!", 0, 3, n, packed)));
    tmp.write("empty.ccz", "");
    tmp.write("other.bin", ziptest::patterned(100));

    // Recognition and inflation are separate answers. "newer.ccz" shows the difference: isCCZFile
    // says true, yet the length is -1. For the empty, missing and foreign files both fail.
    struct Case {
        const char* name;
        bool isCCZ;
        int length;
    } cases[] = {
        {"plain.ccz", true, static_cast<int>(n)},
        {"sub/secret.ccz", true, static_cast<int>(n)},
        {"newer.ccz", true, -1},
        {"empty.ccz", false, -1},
        {"missing.ccz", false, -1},
        {"other.bin", false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZipUtils::isCCZFile(c.name), c.isCCZ) << c.name;
        std::string result;
        EXPECT_EQ(inflateCCZFile(c.name, &result), c.length) << c.name;
        // Compared inside EXPECT_TRUE so that a failure does not print 70000 characters.
        EXPECT_TRUE(result == (c.length < 0 ? "<null>" : content)) << c.name;
    }
    EXPECT_TRUE(ZipUtils::isCCZFile((tmp / "plain.ccz").c_str())) << "absolute paths too";
    EXPECT_FALSE(ZipUtils::isCCZFile(nullptr));
}

TEST_F(ZipFiles, GZipFilesOfEverySize)
{
    // Across the first 512 KiB read, exactly at it, and empty.
    for (size_t size : {size_t{1700000}, size_t{512 * 1024}, size_t{10}, size_t{0}}) {
        const std::string content = ziptest::patterned(size);
        // The same name is rewritten for each size. write returns the path, which inflateGZipFile
        // gets, while isGZipFile is given the bare name and has to find the file itself.
        const std::string path = tmp.write("f.gz", text(ziptest::gzipCompress(content)));
        EXPECT_TRUE(ZipUtils::isGZipFile("f.gz")) << size;
        std::string result;
        // For size 0 the call returns 0 together with a buffer: a null one would turn into
        // "<null>" and fail the comparison below.
        EXPECT_EQ(inflateGZipFile(path, &result), static_cast<int>(size));
        EXPECT_TRUE(result == content) << size;
    }

    std::string result;
    // Failure is -1 here, because 0 is a valid length for an empty file.
    EXPECT_EQ(inflateGZipFile(tmp / "missing.gz", &result), -1);
    EXPECT_EQ(result, "<null>");
    EXPECT_FALSE(ZipUtils::isGZipFile("missing.gz"));
    tmp.write("plain.txt", "not compressed");
    EXPECT_FALSE(ZipUtils::isGZipFile("plain.txt"));

    // A file cut short is an error, not a shorter result.
    const Bytes whole = ziptest::gzipCompress(ziptest::patterned(300000));
    // Half of the stream keeps the gzip header, so the file still looks right at the start and
    // only the missing end gives it away.
    const std::string cut = tmp.write("cut.gz", text(Bytes(whole.begin(), whole.begin() + whole.size() / 2)));
    EXPECT_EQ(inflateGZipFile(cut, &result), -1);
    EXPECT_EQ(result, "<null>");
}

TEST_F(ZipFiles, GZipFilePastTheLimitIsRefused)
{
    // The limit is inclusive: 700000 bytes pass at 700000 and fail at 699999. A limit of 0 still
    // admits an empty file.
    struct Case {
        size_t size;
        size_t limit;
        bool accepted;
    } cases[] = {
        {700000, 700000, true},
        {700000, 700001, true},
        {700000, 699999, false},
        {512 * 1024, 512 * 1024, true}, // exactly the first read
        {512 * 1024, 512 * 1024 - 1, false},
        {10, 0, false},
        {0, 0, true},
    };
    for (const Case& c : cases) {
        const std::string content = ziptest::patterned(c.size);
        const std::string path = tmp.write("f.gz", text(ziptest::gzipCompress(content)));
        std::string result;
        int n = 0;
        // n is assigned inside the lambda, so that one call yields both the result and the log.
        const std::string log = testsupport::logOf([&] { n = inflateGZipFile(path, &result, c.limit); });
        if (c.accepted) {
            EXPECT_EQ(n, static_cast<int>(c.size)) << c.size << " " << c.limit;
            EXPECT_TRUE(result == content) << c.size << " " << c.limit;
        } else {
            EXPECT_EQ(n, -1) << c.size << " " << c.limit;
            EXPECT_EQ(result, "<null>");
            // Exactly one line, so a refusal is neither silent nor reported twice, and it must
            // name the file.
            EXPECT_EQ(testsupport::lineCount(log), 1) << log;
            EXPECT_NE(log.find(path), std::string::npos) << log;
        }
    }
}

// Covers deflated and stored members, a large one and an empty one. The second entry is also
// picked by index below, so the order matters.
const std::vector<ziptest::Member> kMembers = {
    {"scripts/a.lua", "print('a')", false},
    {"scripts/sub/b.lua", ziptest::patterned(20000), false},
    {"scripts/empty.lua", "", true},
    {"Readme.txt", "read me", true},
};

TEST_F(ZipFiles, ArchiveFromAPath)
{
    const std::string path = tmp / "pack.zip";
    ziptest::writeZip(path, kMembers);

    ZipFile zip(path);
    for (const ziptest::Member& m : kMembers) {
        // Starts negative, so adopt reports "<null>" if the call leaves the size unset.
        ssize_t size = -1;
        unsigned char* bytes = zip.getFileData(m.name, &size);
        EXPECT_TRUE(adopt(bytes, size) == m.content) << m.name;

        // The old text must be replaced, not appended to; for the empty member the string has to
        // shrink to nothing.
        std::string intoString = "old";
        veved2d::ResizableBufferAdapter<std::string> stringBuffer(&intoString);
        EXPECT_TRUE(zip.getFileData(m.name, &stringBuffer)) << m.name;
        EXPECT_TRUE(intoString == m.content) << m.name;

        Data intoData;
        veved2d::ResizableBufferAdapter<Data> dataBuffer(&intoData);
        EXPECT_TRUE(zip.getFileData(m.name, &dataBuffer)) << m.name;
        EXPECT_TRUE(std::string(reinterpret_cast<char*>(intoData.getBytes()),
                                static_cast<size_t>(intoData.getSize())) == m.content)
            << m.name;
    }
    std::string untouched = "keep";
    veved2d::ResizableBufferAdapter<std::string> buffer(&untouched);
    EXPECT_FALSE(zip.getFileData("missing.lua", &buffer));
    // The cast picks the overload that takes a buffer, as a bare nullptr would fit the size
    // pointer as well. A null buffer is refused with false.
    EXPECT_FALSE(zip.getFileData("scripts/a.lua", static_cast<veved2d::ResizableBuffer*>(nullptr)));
    EXPECT_EQ(untouched, "keep");

    // The second argument is a name prefix: members outside it are treated as absent.
    ZipFile filtered(path, "scripts/sub/");
    EXPECT_TRUE(filtered.fileExists("scripts/sub/b.lua"));
    EXPECT_FALSE(filtered.fileExists("scripts/a.lua"));

    // Declared outside the lambda so that the object outlives the log capture and can be
    // questioned afterwards.
    std::unique_ptr<ZipFile> missing;
    const std::string log = reftest::capturedLog([&] { missing.reset(new ZipFile(tmp / "missing.zip")); });
    EXPECT_NE(log.find("missing.zip"), std::string::npos) << log;
    // A failed open still leaves an object that can be called: the filter reports false and reads
    // give null.
    EXPECT_FALSE(missing->setFilter(""));
    EXPECT_EQ(missing->getFileData("scripts/a.lua"), nullptr);
}

TEST_F(ZipFiles, ZipEntryReadsOnFileUtils)
{
    const std::string path = tmp / "pack.zip";
    ziptest::writeZip(path, kMembers);

    struct Case {
        // The failing rows cover a wrong letter case, an absent entry, an absent archive and an
        // empty archive path. The empty member must come back as "", not as a failure.
        std::string archive;
        const char* entry;
        std::string expected;
    } cases[] = {
        {path, "scripts/sub/b.lua", kMembers[1].content},
        {path, "Readme.txt", "read me"},
        {path, "scripts/empty.lua", ""},
        {path, "readme.txt", "<null>"}, // letter case counts
        {path, "scripts/none.lua", "<null>"},
        {tmp / "missing.zip", "Readme.txt", "<null>"},
        {"", "Readme.txt", "<null>"},
    };
    for (const Case& c : cases) {
        ssize_t size = -1;
        unsigned char* bytes = fs->readZipEntryBytes(c.archive, c.entry, &size);
        EXPECT_TRUE(adopt(bytes, size) == c.expected) << c.entry;
        if (!bytes) {
            // The size went in as -1, so 0 shows that a failed read resets it.
            EXPECT_EQ(size, 0) << c.entry;
        }
    }
}

// What fuzzing found, in an archive on disk: a member declaring about
// 4 GB behind a few compressed bytes is refused before anything is
// allocated, by the archive reader and by the file utilities alike.
TEST_F(ZipFiles, DeclaredSizesPastTheCompressedBytesAreRefusedOnDisk)
{
    const std::string path = tmp / "pack.zip";
    ziptest::writeZip(path, kMembers);
    Bytes bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string member = "scripts/sub/b.lua";
    // The real compressed size is kept and only the uncompressed one is raised, so the two no
    // longer fit together.
    ziptest::declareSizes(bytes, member, ziptest::compressedSizeOf(bytes, member), 4127195131u);
    const std::string bomb = tmp.write("bomb.zip", text(bytes));
    // A compressed size past the archive's end, on a stored member.
    ziptest::declareSizes(bytes, "Readme.txt", 1u << 30, 1u << 30);
    // Both declared sizes were set to 1 GiB, as a stored member has equal ones, which leaves the
    // end of the archive as the rule broken. The patched bytes still carry the earlier change to
    // the other member too.
    const std::string past = tmp.write("past.zip", text(bytes));

    for (const std::string& archive : {bomb, past}) {
        const std::string name = archive == bomb ? member : "Readme.txt";
        ZipFile zip(archive);
        // The false sizes do not hide the member: it is found by name, and the refusal comes only
        // when it is read.
        ASSERT_TRUE(zip.fileExists(name));
        ssize_t size = -1;
        // Set to a non-null address so that the null expected below has to come from the call.
        unsigned char* data = reinterpret_cast<unsigned char*>(&size);
        std::string log = testsupport::logOf([&] { data = zip.getFileData(name, &size); });
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0);
        EXPECT_EQ(testsupport::lineCount(log), 1) << log;
        EXPECT_NE(log.find(name), std::string::npos) << log;

        log = testsupport::logOf([&] { data = fs->readZipEntryBytes(archive, name, &size); });
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0);
        EXPECT_EQ(testsupport::lineCount(log), 1) << log;
        EXPECT_NE(log.find(name), std::string::npos) << log;
        // The members around it still read.
        data = zip.getFileData("scripts/a.lua", &size);
        // One refused member must not spoil the archive object for later reads.
        EXPECT_EQ(adopt(data, size), "print('a')");
    }
}

TEST_F(ZipFiles, FileMD5Hash)
{
    tmp.write("abc.txt", "abc");
    tmp.write("empty.txt", "");
    // The well-known MD5 digest of "abc", found by relative name here and by full path below.
    EXPECT_EQ(veved2d::utils::getFileMD5Hash("abc.txt"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(veved2d::utils::getFileMD5Hash(tmp / "abc.txt"), "900150983cd24fb0d6963f7d28e17f72");
    // An empty file gives an empty string, not the digest of no bytes, so the result alone does
    // not tell it from a missing file.
    EXPECT_EQ(veved2d::utils::getFileMD5Hash("empty.txt"), "");
    EXPECT_EQ(veved2d::utils::getFileMD5Hash("missing.txt"), "");
}

} // namespace zip_files_test

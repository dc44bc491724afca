/*
 * Tests the synchronous file operations against real files in a temporary directory: reading with
 * status codes, writing, creating, removing, renaming, listing and the writable path. Reads go
 * through an adapter that lets one reader fill either a string or a Data object. Much of the
 * checking concerns what must stay unchanged on failure, so buffers and rename targets are given
 * known contents first and compared afterwards.
 */
#include "engine/platform/files/FileUtils.h"

#include "engine/platform/files/FileUtilsTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using veved2d::Data;
using veved2d::FileReadStatus;
using veved2d::ResizableBufferAdapter;
using testsupport::exists;
using testsupport::readAll;
using Strings = std::vector<std::string>;

namespace {

class FileIO : public platformtest::FileUtilsFixture {
protected:
    FileReadStatus readInto(const std::string& name, std::string* out)
    {
        // The adapter writes through the pointer, so the contents appear in the caller's string.
        ResizableBufferAdapter<std::string> buf(out);
        return fs->readFileContents(name, &buf);
    }
};

TEST_F(FileIO, ReadStatusCodes)
{
    tmp.write("empty.bin", "");
    tmp.write("f.txt", "hello");
    tmp.makeDir("dir");
    // A plain open of a FIFO for reading waits until a writer appears. No writer comes here, so
    // the reader must find out what it is without blocking.
    ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);
    struct Case {
        std::string name;
        FileReadStatus status;
        std::string contents;
    } cases[] = {
        {"", FileReadStatus::NotFound, "keep"},
        {"missing.txt", FileReadStatus::OpenFailed, "keep"},
        {tmp / "missing.txt", FileReadStatus::OpenFailed, "keep"},
        {tmp / "dir", FileReadStatus::OpenFailed, "keep"},
        {tmp / "fifo", FileReadStatus::NotRegularFile, "keep"},
        {"empty.bin", FileReadStatus::Ok, "keep"},
        {"f.txt", FileReadStatus::Ok, "hello"},
        {tmp / "f.txt", FileReadStatus::Ok, "hello"},
    };
    for (const auto& c : cases) {
        // The marker shows whether the buffer was touched. It survives every failure and also the
        // empty file, which is reported as Ok without any bytes being stored.
        std::string out = "keep";
        EXPECT_EQ(readInto(c.name, &out), c.status) << c.name;
        EXPECT_EQ(out, c.contents) << c.name;
    }
}

TEST_F(FileIO, GenericReaderStatusCodes)
{
    tmp.write("f.txt", "hello");
    tmp.makeDir("dir");
    ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);
    struct Case {
        std::string name;
        FileReadStatus status;
    } cases[] = {
        {"", FileReadStatus::NotFound},
        {"missing.txt", FileReadStatus::NotFound},
        {tmp / "missing.txt", FileReadStatus::ReadFailed},
        {tmp / "dir", FileReadStatus::NotRegularFile},
        {tmp / "fifo", FileReadStatus::NotRegularFile},
        {"f.txt", FileReadStatus::Ok},
    };
    for (const auto& c : cases) {
        std::string out;
        ResizableBufferAdapter<std::string> buf(&out);
        // The qualified name bypasses virtual dispatch and runs the base class reader, whose codes
        // differ for some inputs: an absolute missing path is ReadFailed here but OpenFailed in
        // the platform's own reader.
        EXPECT_EQ(fs->FileUtils::readFileContents(c.name, &buf), c.status) << c.name;
        EXPECT_EQ(out, c.status == FileReadStatus::Ok ? "hello" : "") << c.name;
    }
}

TEST_F(FileIO, FilesOf4GiBAreTooLarge)
{
    const std::string path = tmp.write("huge.bin", "");
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // Sets the length to 4294967296 bytes, one more than 32 bits can count, without writing data.
    // The cast comes before the shift because an int can't hold the result.
    const bool sparse = ::ftruncate(fd, off_t(1) << 32) == 0;
    ::close(fd);
    if (!sparse)
        GTEST_SKIP() << "no sparse files here";
    std::string out = "keep";
    EXPECT_EQ(readInto(path, &out), FileReadStatus::TooLarge);
    // The size is refused before the buffer is resized, so no memory of that size is requested.
    EXPECT_EQ(out, "keep");
}

TEST_F(FileIO, WholeFileReadsKeepEveryByte)
{
    // The length is given because the literal contains zero bytes; without it the string would end
    // after "a".
    const std::string bytes("a\0b\0\0c", 6);
    tmp.write("zeros.bin", bytes);
    tmp.write("empty.bin", "");
    EXPECT_EQ(fs->getStringFromFile("zeros.bin"), bytes);
    Data d = fs->getDataFromFile("zeros.bin");
    ASSERT_EQ(d.getSize(), 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(d.getBytes()), 6), bytes);

    EXPECT_EQ(fs->getStringFromFile("empty.bin"), "");
    // An empty file gives a null Data, the same as no data at all.
    EXPECT_TRUE(fs->getDataFromFile("empty.bin").isNull());
    EXPECT_EQ(fs->getStringFromFile(""), "");

    // Starts at a value that can't be right, so the 0 must have been set by the failed read.
    ssize_t size = 99;
    EXPECT_EQ(fs->readFileBytes("missing.bin", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
    // The text mode changes nothing: all six bytes come back. The block belongs to the caller, who
    // releases it with free.
    unsigned char* block = fs->readFileBytes("zeros.bin", "rt", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 6), bytes);
    std::free(block);
}

TEST_F(FileIO, DataAdapterKeepsContentsUpToTheSmallerSize)
{
    Data d;
    d.copy(reinterpret_cast<const unsigned char*>("abcdef"), 6);
    ResizableBufferAdapter<Data> buf(&d);
    // Shrinking from 6 to 3 bytes keeps "abc"; resizing to 0 leaves the Data null, with no buffer.
    buf.resize(3);
    ASSERT_EQ(d.getSize(), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf.buffer()), 3), "abc");
    buf.resize(0);
    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(buf.buffer(), nullptr);
}

TEST_F(FileIO, Writes)
{
    const std::string path = tmp / "w.txt";
    EXPECT_TRUE(fs->writeStringToFile("abc", path));
    EXPECT_EQ(fs->getStringFromFile(path), "abc");
    EXPECT_EQ(readAll(path).size(), 3u);

    Data empty;
    // Writing empty data counts as success and cuts the three-byte file to nothing.
    EXPECT_TRUE(fs->writeDataToFile(empty, path));
    EXPECT_EQ(readAll(path), "");

    // Missing parent directories are not created by a write.
    EXPECT_FALSE(fs->writeStringToFile("abc", tmp / "nodir/w.txt"));
    EXPECT_FALSE(exists(tmp / "nodir"));
}

TEST_F(FileIO, FileExtension)
{
    // The extension runs from the last dot to the end, in lower case. A slash does not stop it, so
    // "a.b/c" gives ".b/c", and only ".gz" is left of "x.TAR.GZ".
    struct Case {
        const char* path;
        const char* ext;
    } cases[] = {{"Images/Hero.PNG", ".png"}, {"a.b/c", ".b/c"}, {"x.TAR.GZ", ".gz"}, {"noext", ""}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(fs->getFileExtension(c.path), c.ext) << c.path;
}

TEST_F(FileIO, CreateDirectory)
{
    EXPECT_TRUE(fs->createDirectory(tmp / "a/b/c"));
    EXPECT_TRUE(fs->isDirectoryExist(tmp / "a/b/c"));
    // Backslashes count as separators and a trailing slash is accepted; a and b already exist, so
    // only d is new.
    EXPECT_TRUE(fs->createDirectory(tmp / "a\\b\\d/"));
    EXPECT_TRUE(fs->isDirectoryExist(tmp / "a/b/d"));

    const std::string file = tmp.write("file", "x");
    EXPECT_TRUE(fs->createDirectory(file)) << "something of that name exists";
    EXPECT_FALSE(fs->isDirectoryExist(file));
    // A regular file can't be a parent, so nothing can be created below it.
    EXPECT_FALSE(fs->createDirectory(file + "/below"));
}

TEST_F(FileIO, RemoveDirectoryNeverFollowsLinks)
{
    // The link targets live in a separate temporary directory, so a removal that followed a link
    // would show up as lost data there.
    testsupport::TempDir outside;
    const std::string kept = outside.write("kept/precious.txt", "data");
    tmp.write("tree/a.txt", "a");
    const std::string readOnly = tmp.write("tree/sub/ro.txt", "r");
    // Removing a file needs write permission on its directory, not on the file, so a read-only
    // file must not stop the removal.
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    ASSERT_EQ(::symlink((outside.path() + "kept").c_str(), (tmp / "tree/sub/link").c_str()), 0);
    ASSERT_EQ(::symlink(kept.c_str(), (tmp / "tree/filelink").c_str()), 0);

    EXPECT_TRUE(fs->removeDirectory(tmp / "tree"));
    EXPECT_FALSE(exists(tmp / "tree"));
    EXPECT_EQ(readAll(kept), "data");

    // A link named as the directory itself is unlinked; its target stays.
    ASSERT_EQ(::symlink((outside.path() + "kept").c_str(), (tmp / "dirlink").c_str()), 0);
    // With the trailing slash the system would resolve the link to its target, so the slash has to
    // be dropped for the link itself to be removed.
    EXPECT_TRUE(fs->removeDirectory(tmp / "dirlink/"));
    EXPECT_FALSE(exists(tmp / "dirlink"));
    EXPECT_EQ(readAll(kept), "data");

    EXPECT_FALSE(fs->removeDirectory(tmp / "missing"));
    EXPECT_FALSE(fs->removeDirectory(tmp.write("plain.txt", "p")));
    EXPECT_FALSE(fs->removeDirectory("")) << "an empty path never means the working directory";
}

TEST_F(FileIO, RemoveRenameAndSize)
{
    const std::string a = tmp.write("a.txt", "aaa");
    const std::string b = tmp.write("b.txt", "bbbbb");
    EXPECT_EQ(fs->getFileSize(a), 3);
    EXPECT_EQ(fs->getFileSize(tmp / "missing"), 0);
    // Directories report 0, just as missing files do.
    EXPECT_EQ(fs->getFileSize(tmp.path()), 0);

    // The target already exists and is replaced.
    EXPECT_TRUE(fs->renameFile(a, b));
    EXPECT_FALSE(exists(a));
    EXPECT_EQ(readAll(b), "aaa");

    EXPECT_FALSE(fs->renameFile(tmp / "missing", b));
    EXPECT_EQ(readAll(b), "aaa") << "a failed rename leaves the target alone";

    EXPECT_TRUE(fs->renameFile(tmp.path(), "b.txt", "c.txt"));
    EXPECT_EQ(readAll(tmp / "c.txt"), "aaa");

    EXPECT_TRUE(fs->removeFile(tmp / "c.txt"));
    EXPECT_FALSE(exists(tmp / "c.txt"));
    EXPECT_FALSE(fs->removeFile(tmp / "c.txt"));
    // removeFile refuses a directory, even an empty one.
    EXPECT_FALSE(fs->removeFile(tmp.makeDir("d")));
}

TEST_F(FileIO, ListFiles)
{
    tmp.write("w/a.txt", "a");
    tmp.makeDir("w/sub");
    const std::string w = tmp / "w/";
    Strings expected{w + "./", w + "../", w + "a.txt", w + "sub/"};
    // Both sides are sorted because the order in which a directory is read is not defined.
    std::sort(expected.begin(), expected.end());

    Strings listed = fs->listFiles(w);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);

    listed = fs->listFiles("w");
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected) << "a relative directory is found through the search paths";

    EXPECT_TRUE(fs->listFiles("nothere").empty());
}

TEST_F(FileIO, ListFilesRecursivelyPutsEachDirectoryBeforeItsContents)
{
    tmp.write("w/a.txt", "a");
    tmp.write("w/sub/b.txt", "b");
    tmp.write("w/sub/deeper/c.txt", "c");
    // The link points back to the top directory, so following it would never reach an end.
    ASSERT_EQ(::symlink((tmp / "w").c_str(), (tmp / "w/sub/loop").c_str()), 0);
    const std::string w = tmp / "w/";

    Strings listed;
    fs->listFilesRecursively(w, &listed);
    // Gives an entry's position in the unsorted list; a missing entry gives the list's size.
    auto at = [&listed](const std::string& p) { return std::find(listed.begin(), listed.end(), p) - listed.begin(); };
    Strings sorted = listed;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (Strings{w + "a.txt", w + "sub/", w + "sub/b.txt", w + "sub/deeper/", w + "sub/deeper/c.txt",
                               w + "sub/loop/"}))
        << "no dot entries, and the link back up is listed but not entered";
    // The sorted comparison above loses the order, so it is checked separately on the original
    // list.
    EXPECT_LT(at(w + "sub/"), at(w + "sub/b.txt"));
    EXPECT_LT(at(w + "sub/deeper/"), at(w + "sub/deeper/c.txt"));

    Strings relative;
    // Unlike listFiles, this call does not look a relative name up in the search paths.
    fs->listFilesRecursively("w", &relative);
    EXPECT_TRUE(relative.empty()) << "a relative directory name resolves to nothing";
}

TEST_F(FileIO, WritablePath)
{
    const char* old = std::getenv("XDG_DATA_HOME");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", (tmp / "data").c_str(), 1);
    const std::string writable = fs->getWritablePath();
    // The environment is restored before the first assertion that can end the test, so a failure
    // does not leak into other tests.
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");

    ASSERT_EQ(writable.compare(0, (tmp / "data/").size(), tmp / "data/"), 0) << writable;
    EXPECT_EQ(writable.back(), '/');
    // The first slash after the data directory is also the last character, so exactly one folder
    // level was added.
    EXPECT_EQ(writable.find('/', (tmp / "data/").size()), writable.size() - 1) << "one folder named after the executable";
    EXPECT_TRUE(fs->isDirectoryExist(writable));

    // A path set by hand is returned as given, with no slash added and nothing looked up.
    fs->setWritablePath("/some/where");
    EXPECT_EQ(fs->getWritablePath(), "/some/where");
}

} // namespace

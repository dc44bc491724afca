/*
 * Exercises the file operations that take a callback: the work runs on the pool's IO worker and
 * the result is delivered on the main thread when the loop runs. Each test queues requests whose
 * callbacks come from keep, which store the value and note the arrival, then calls settle to run
 * the loop until enough have arrived. The tests rely on requests being carried out one after
 * another in the order they were queued.
 */
#include "engine/platform/files/FileUtils.h"

#include "engine/base/process/AsyncTaskPool.h"
#include "support/MainThreadLoop.h"
#include "support/TempDir.h"
#include "support/TempResourceRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace file_utils_async_test {

using veved2d::Data;
using veved2d::FileUtils;
using veved2d::Value;
using Strings = std::vector<std::string>;

// The real file-system singleton rooted in a temporary directory; the
// loop goes first, so the workers are joined before the singleton goes.
class FileUtilsAsync : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tmp.path().empty());
        ASSERT_NE(fs, nullptr);
    }

    // A callback that stores its result and records its name on arrival.
    template <typename T>
    std::function<void(T)> keep(const std::string& name, T* out)
    {
        // The callback holds raw pointers to the fixture and to the test's local variable, so a
        // test has to settle all its requests before that variable goes out of scope.
        return [this, name, out](T value) {
            *out = std::move(value);
            arrived.push_back(name);
            // Only noted here, so that a test can check it once for all its callbacks.
            if (!loop.onMainThread())
                offMainThread = true;
        };
    }

    // The count covers all arrivals since the test began, not those since the last call, so later
    // calls in a test pass growing totals. The result is false if the loop gives up first.
    bool settle(size_t count)
    {
        return loop.runUntil([&] { return arrived.size() >= count; });
    }

    static Strings sorted(Strings names)
    {
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members are destroyed in reverse order, so the loop must stay declared after the root; tmp
    // and fs are views into root and have to follow it as well.
    testsupport::TempResourceRoot root;
    const testsupport::TempDir& tmp = root.tmp;
    FileUtils* fs = root.fs;
    testsupport::MainThreadLoop loop;
    Strings arrived;
    bool offMainThread = false;
};

TEST_F(FileUtilsAsync, ReadsAndTestsCallBackOnTheMainThreadInOrder)
{
    tmp.write("a.txt", "hello");
    // Each result starts with a value that differs from the expected one, so a callback that never
    // ran can't pass for a correct answer.
    std::string text = "?", missing = "?";
    Data data;
    long size = -1;
    bool exists = false, missingExists = true;
    fs->getStringFromFile("a.txt", keep("string", &text));
    fs->getDataFromFile("a.txt", keep("data", &data));
    fs->getStringFromFile("missing.txt", keep("missing", &missing));
    fs->getFileSize("a.txt", keep("size", &size));
    fs->isFileExist("a.txt", keep("exists", &exists));
    fs->isFileExist("missing.txt", keep("missing exists", &missingExists));
    EXPECT_TRUE(arrived.empty()) << "callbacks wait for a scheduler update";

    ASSERT_TRUE(settle(6));
    // The arrival order equals the request order even though reads, size queries and existence
    // tests are mixed.
    EXPECT_EQ(arrived, (Strings{"string", "data", "missing", "size", "exists", "missing exists"}));
    EXPECT_FALSE(offMainThread);
    EXPECT_EQ(text, "hello");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.getBytes()), static_cast<size_t>(data.getSize())), "hello");
    EXPECT_EQ(missing, "");
    EXPECT_EQ(size, 5);
    EXPECT_TRUE(exists);
    EXPECT_FALSE(missingExists);
}

TEST_F(FileUtilsAsync, WritesCompleteInOrderWithCopiesOfTheirArguments)
{
    std::string text = "first";
    bool okA = false, okB1 = false, okB2 = false, okData = false, okMap = false, okVector = false, okNoDir = true;
    fs->writeStringToFile(text, tmp / "a.txt", keep("a", &okA));
    // The variable changes while the write may still be waiting, so the file can hold "first" only
    // if the call took its own copy. The clear calls below do the same for the other argument
    // types.
    text = "changed by the caller";
    fs->writeStringToFile("one", tmp / "b.txt", keep("b1", &okB1));
    // Two writes to one file: ending up with "two" shows that they were not reordered.
    fs->writeStringToFile("two", tmp / "b.txt", keep("b2", &okB2));

    Data data;
    data.copy(reinterpret_cast<const unsigned char*>("bytes"), 5);
    fs->writeDataToFile(data, tmp / "data.bin", keep("data", &okData));
    data.clear();
    veved2d::ValueMap map{{"key", Value("value")}};
    fs->writeValueMapToFile(map, tmp / "map.plist", keep("map", &okMap));
    map.clear();
    veved2d::ValueVector vector{Value(1), Value("s")};
    fs->writeValueVectorToFile(vector, tmp / "vector.plist", keep("vector", &okVector));
    vector.clear();
    // The parent directory is missing and is not created, so this write reports failure.
    fs->writeStringToFile("x", tmp / "no/such/dir.txt", keep("no dir", &okNoDir));

    ASSERT_TRUE(settle(7));
    EXPECT_EQ(arrived, (Strings{"a", "b1", "b2", "data", "map", "vector", "no dir"}));
    EXPECT_TRUE(okA && okB1 && okB2 && okData && okMap && okVector);
    EXPECT_FALSE(okNoDir);
    EXPECT_EQ(testsupport::readAll(tmp / "a.txt"), "first");
    EXPECT_EQ(testsupport::readAll(tmp / "b.txt"), "two");
    EXPECT_EQ(testsupport::readAll(tmp / "data.bin"), "bytes");
    EXPECT_EQ(fs->getValueMapFromFile(tmp / "map.plist").at("key").asString(), "value");
    const veved2d::ValueVector back = fs->getValueVectorFromFile(tmp / "vector.plist");
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].asString(), "s");
}

TEST_F(FileUtilsAsync, FileNamesResolveBeforeQueuingDirectoryNamesOnTheWorker)
{
    // The worker is held back while the file and the directory appear.
    testsupport::Gate hold;
    // The task blocks the IO worker at the gate, so the requests queued below can't start until
    // hold is opened.
    veved2d::AsyncTaskPool::getInstance()->enqueue(veved2d::AsyncTaskPool::TaskType::TASK_IO, [&] { hold.pass(); });
    bool fileSeen = true, dirSeen = false;
    long size = -1;
    fs->isFileExist("late.txt", keep("file", &fileSeen));
    fs->getFileSize("late.txt", keep("size", &size));
    fs->isDirectoryExist("lateDir", keep("dir", &dirSeen));
    // Written after the requests but before the worker runs. The file requests have already been
    // resolved to nothing, while the directory request has not yet searched.
    tmp.write("late.txt", "late");
    tmp.makeDir("lateDir");
    // Must come before settle, which would otherwise wait for a worker that is still held.
    hold.open();

    ASSERT_TRUE(settle(3));
    EXPECT_FALSE(fileSeen) << "resolved to nothing before the file was written";
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(dirSeen) << "searched by the worker";
}

TEST_F(FileUtilsAsync, DirectoriesListingsRenamesAndRemovals)
{
    bool created = false;
    fs->createDirectory(tmp / "d/sub", keep("create", &created));
    // The directory has to exist before the files below are written into it directly.
    ASSERT_TRUE(settle(1));
    EXPECT_TRUE(created);
    tmp.write("d/a.txt", "a");
    tmp.write("d/sub/b.txt", "b");

    Strings listed, recursive;
    fs->listFilesAsync("d", keep("list", &listed));
    fs->listFilesRecursivelyAsync("d", keep("recursive", &recursive));
    ASSERT_TRUE(settle(3));
    // The plain listing includes the two dot entries and stays on one level; the recursive one
    // leaves them out and descends. Both are sorted, as a directory has no fixed order.
    EXPECT_EQ(sorted(listed), (Strings{tmp / "d/../", tmp / "d/./", tmp / "d/a.txt", tmp / "d/sub/"}))
        << "found through the search paths";
    EXPECT_EQ(sorted(recursive), (Strings{tmp / "d/a.txt", tmp / "d/sub/", tmp / "d/sub/b.txt"}));

    bool renamed = false, renamedInDir = false;
    fs->renameFile(tmp / "d/a.txt", tmp / "d/c.txt", keep("rename", &renamed));
    // This form takes a directory and two names within it. It starts from c.txt, which exists only
    // once the rename before it is done.
    fs->renameFile(tmp / "d/", "c.txt", "e.txt", keep("rename in dir", &renamedInDir));
    ASSERT_TRUE(settle(5));
    EXPECT_TRUE(renamed && renamedInDir);
    EXPECT_EQ(testsupport::readAll(tmp / "d/e.txt"), "a");

    bool removedFile = false, removedMissing = true, removedDir = false;
    fs->removeFile("d/e.txt", keep("remove", &removedFile));
    fs->removeFile("d/none.txt", keep("remove missing", &removedMissing));
    fs->removeDirectory(tmp / "d/", keep("remove dir", &removedDir));
    // Five callbacks had arrived before, and these three make eight.
    ASSERT_TRUE(settle(8));
    EXPECT_TRUE(removedFile);
    EXPECT_FALSE(removedMissing);
    EXPECT_TRUE(removedDir);
    EXPECT_FALSE(testsupport::exists(tmp / "d"));
    EXPECT_FALSE(offMainThread);
}

TEST_F(FileUtilsAsync, AResetLetsTheRunningReadFinishBeforeTheFileSystemGoes)
{
    tmp.write("a.txt", "hello");
    testsupport::Gate started;
    std::string text = "?";
    // The task refers to the test's locals, which is sound only because the reset waits for the
    // running task to end.
    veved2d::AsyncTaskPool::getInstance()->enqueue(veved2d::AsyncTaskPool::TaskType::TASK_IO, [&] {
        started.open();
        // By now the main thread is inside the reset.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        text = FileUtils::getInstance()->getStringFromFile("a.txt");
    });
    // Waits until the task is running, so that the reset meets a read in progress and not one
    // still queued.
    ASSERT_TRUE(started.pass());
    veved2d::Director::getInstance()->reset();
    // Had the file system gone first, the task's getInstance call would have made a new one with
    // another root, where a.txt is not found.
    EXPECT_EQ(text, "hello") << "read through the file system rooted in the test directory";
}

TEST_F(FileUtilsAsync, AnEmptyCallbackStillRunsTheOperation)
{
    fs->writeStringToFile("quiet", tmp / "quiet.txt", std::function<void(bool)>());
    bool done = false;
    // The write has no callback to wait for. This request is queued behind it, so its arrival
    // shows that the write is done, and it is the only arrival to count.
    fs->isFileExist(tmp / "quiet.txt", keep("after", &done));
    ASSERT_TRUE(settle(1));
    EXPECT_TRUE(done);
    EXPECT_EQ(testsupport::readAll(tmp / "quiet.txt"), "quiet");
}

} // namespace file_utils_async_test

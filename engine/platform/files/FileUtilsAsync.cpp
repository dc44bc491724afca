/*
 * Runs file operations on the IO worker and hands their results back through callbacks. The
 * methods share one path: resolve a name on the calling thread where that applies, pack the
 * arguments into a function object, and give it to runOnIoThread with the callback. On the worker
 * the synchronous counterpart is called on the instance that is current at that moment, and the
 * pool's completion then delivers the result. No lambda captures this, so a queued operation does
 * not depend on the object it was called on.
 */
#include "engine/platform/files/FileUtils.h"

#include "engine/base/process/AsyncTaskPool.h"

#include <memory>
#include <utility>

namespace veved2d {

namespace fileutils_async {

// Queues the action on the IO worker; its result goes to the callback on
// the main thread, through the pool's completion (the pool hands it to the
// scheduler taken when queuing). The action owns its arguments.
template <typename R>
void runOnIoThread(std::function<R(const FileUtils*)> action, std::function<void(R)> callback)
{
    // Shared by both lambdas: the task writes it and the completion reads it later, so it has to
    // outlive this call. It starts value-initialised, so if the task finds no instance the
    // callback still gets a default such as "", false or 0.
    auto result = std::make_shared<R>();
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::TaskType::TASK_IO,
        [result, callback = std::move(callback)](void*) {
            // Calling an empty std::function throws, hence the test. The result can be moved out
            // because nothing reads it afterwards.
            if (callback)
                callback(std::move(*result));
        },
        nullptr,
        [action = std::move(action), result]() {
            // Looked up when the task runs. After replaceInstance the operation goes to the new
            // object, while a path resolved before queuing still reflects the old one's search
            // paths.
            if (const FileUtils* fs = FileUtils::getInstance())
                *result = action(fs);
        });
}

} // namespace fileutils_async

void FileUtils::getStringFromFile(const std::string& path, std::function<void(std::string)> callback) const
{
    const std::string fullPath = fullPathForFilename(path);
    // The result type is spelled out because R cannot be deduced from a lambda that still has to
    // convert to std::function.
    fileutils_async::runOnIoThread<std::string>(
        [fullPath](const FileUtils* fs) { return fs->getStringFromFile(fullPath); }, std::move(callback));
}

void FileUtils::getDataFromFile(const std::string& filename, std::function<void(Data)> callback) const
{
    const std::string fullPath = fullPathForFilename(filename);
    fileutils_async::runOnIoThread<Data>([fullPath](const FileUtils* fs) { return fs->getDataFromFile(fullPath); },
                                         std::move(callback));
}

void FileUtils::isFileExist(const std::string& filename, std::function<void(bool)> callback) const
{
    // A name that resolves to nothing is queued as "" instead of being answered here, so the
    // callback never fires inside this call and keeps its place in the order.
    const std::string fullPath = fullPathForFilename(filename);
    fileutils_async::runOnIoThread<bool>([fullPath](const FileUtils* fs) { return fs->isFileExist(fullPath); },
                                         std::move(callback));
}

void FileUtils::isDirectoryExist(const std::string& dirPath, std::function<void(bool)> callback) const
{
    // The capture copies dirPath, since the caller's string may be gone by the time the worker
    // runs.
    fileutils_async::runOnIoThread<bool>([dirPath](const FileUtils* fs) { return fs->isDirectoryExist(dirPath); },
                                         std::move(callback));
}

void FileUtils::createDirectory(const std::string& dirPath, std::function<void(bool)> callback) const
{
    fileutils_async::runOnIoThread<bool>([dirPath](const FileUtils* fs) { return fs->createDirectory(dirPath); },
                                         std::move(callback));
}

void FileUtils::removeDirectory(const std::string& dirPath, std::function<void(bool)> callback) const
{
    fileutils_async::runOnIoThread<bool>([dirPath](const FileUtils* fs) { return fs->removeDirectory(dirPath); },
                                         std::move(callback));
}

void FileUtils::removeFile(const std::string& filepath, std::function<void(bool)> callback) const
{
    const std::string fullPath = fullPathForFilename(filepath);
    fileutils_async::runOnIoThread<bool>([fullPath](const FileUtils* fs) { return fs->removeFile(fullPath); },
                                         std::move(callback));
}

void FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath,
                           std::function<void(bool)> callback) const
{
    // Both names go to the worker as given. The new one could not be looked up anyway, as its file
    // need not exist yet.
    fileutils_async::runOnIoThread<bool>(
        [oldfullpath, newfullpath](const FileUtils* fs) { return fs->renameFile(oldfullpath, newfullpath); },
        std::move(callback));
}

void FileUtils::renameFile(const std::string& path, const std::string& oldname, const std::string& name,
                           std::function<void(bool)> callback) const
{
    fileutils_async::runOnIoThread<bool>(
        [path, oldname, name](const FileUtils* fs) { return fs->renameFile(path, oldname, name); },
        std::move(callback));
}

void FileUtils::getFileSize(const std::string& filepath, std::function<void(long)> callback) const
{
    const std::string fullPath = fullPathForFilename(filepath);
    fileutils_async::runOnIoThread<long>([fullPath](const FileUtils* fs) { return fs->getFileSize(fullPath); },
                                         std::move(callback));
}

void FileUtils::listFilesAsync(const std::string& dirPath, std::function<void(std::vector<std::string>)> callback) const
{
    const std::string fullPath = fullPathForDirectory(dirPath);
    fileutils_async::runOnIoThread<std::vector<std::string>>(
        [fullPath](const FileUtils* fs) { return fs->listFiles(fullPath); }, std::move(callback));
}

void FileUtils::listFilesRecursivelyAsync(const std::string& dirPath,
                                          std::function<void(std::vector<std::string>)> callback) const
{
    const std::string fullPath = fullPathForDirectory(dirPath);
    fileutils_async::runOnIoThread<std::vector<std::string>>(
        [fullPath](const FileUtils* fs) {
            // The synchronous method appends through a pointer, so the task supplies a vector of
            // its own and no list is shared between the two threads.
            std::vector<std::string> files;
            fs->listFilesRecursively(fullPath, &files);
            return files;
        },
        std::move(callback));
}

void FileUtils::writeStringToFile(std::string dataStr, const std::string& fullPath,
                                  std::function<void(bool)> callback) const
{
    // The text comes in by value and is moved into the task, so a caller that passes a temporary
    // pays for no copy of it.
    fileutils_async::runOnIoThread<bool>([dataStr = std::move(dataStr), fullPath](
                                             const FileUtils* fs) { return fs->writeStringToFile(dataStr, fullPath); },
                                         std::move(callback));
}

void FileUtils::writeDataToFile(Data data, const std::string& fullPath, std::function<void(bool)> callback) const
{
    fileutils_async::runOnIoThread<bool>(
        [data = std::move(data), fullPath](const FileUtils* fs) { return fs->writeDataToFile(data, fullPath); },
        std::move(callback));
}

void FileUtils::writeValueMapToFile(ValueMap dict, const std::string& fullPath,
                                    std::function<void(bool)> callback) const
{
    // The task owns its map from here on, so later changes to the caller's map do not reach the
    // file.
    fileutils_async::runOnIoThread<bool>(
        [dict = std::move(dict), fullPath](const FileUtils* fs) { return fs->writeValueMapToFile(dict, fullPath); },
        std::move(callback));
}

void FileUtils::writeValueVectorToFile(ValueVector vecData, const std::string& fullPath,
                                       std::function<void(bool)> callback) const
{
    fileutils_async::runOnIoThread<bool>(
        [vecData = std::move(vecData), fullPath](const FileUtils* fs) {
            return fs->writeValueVectorToFile(vecData, fullPath);
        },
        std::move(callback));
}

} // namespace veved2d

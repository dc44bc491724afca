#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace veved2d {
namespace network {

class IDownloadTask {
public:
    virtual ~IDownloadTask() = default;
};

struct DownloaderHints {
    // 0: no limit.
    uint32_t countOfMaxProcessingTasks = 6;
    // Connect time-out; 0 leaves the library's default.
    int32_t timeoutInSeconds = 45;
    std::string tempFileNameSuffix = ".tmp";
    // When set, a file task's temporary file is named by it from the
    // storage path (main thread) instead of the path and the suffix.
    std::function<std::string(const std::string& storagePath)> tempFileName;
    // When set, every redirect a task's transfer would follow must pass it
    // (task identifier, absolute target URL; called on the worker thread):
    // a refused target gets no request and the task fails.
    std::function<bool(const std::string& identifier, const std::string& url)> redirectAllowed;
};

class DownloadTask {
public:
    static const int ERROR_NO_ERROR = 0;
    static const int ERROR_INVALID_PARAMS = -1;
    static const int ERROR_FILE_OP_FAILED = -2;
    static const int ERROR_IMPL_INTERNAL = -3;

    std::string identifier;
    std::string requestURL;
    // Empty for a data task.
    std::string storagePath;

    DownloadTask() = default;
    virtual ~DownloadTask() = default;

private:
    friend class Downloader;
    std::unique_ptr<IDownloadTask> _coTask;
};

// The back end: creates its object for each task and reports through the
// two functions, on the main thread.
class IDownloaderImpl {
public:
    virtual ~IDownloaderImpl() = default;

    std::function<void(const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                       int64_t totalBytesExpected)>
        onTaskProgress;
    std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal, const std::string& errorStr,
                       std::vector<unsigned char>& data)>
        onTaskFinished;

    virtual IDownloadTask* createTask(std::shared_ptr<const DownloadTask>& task) = 0;
};

// Downloads URLs into memory or files through the curl back end; every
// callback arrives on the main thread.
class Downloader {
public:
    Downloader();
    explicit Downloader(const DownloaderHints& hints);
    ~Downloader();

    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    std::function<void(const DownloadTask& task, std::vector<unsigned char>& data)> onDataTaskSuccess;
    std::function<void(const DownloadTask& task)> onFileTaskSuccess;
    std::function<void(const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                       int64_t totalBytesExpected)>
        onTaskProgress;
    std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal, const std::string& errorStr)>
        onTaskError;

    std::shared_ptr<const DownloadTask> createDownloadDataTask(const std::string& srcUrl,
                                                               const std::string& identifier = "");
    std::shared_ptr<const DownloadTask> createDownloadFileTask(const std::string& srcUrl,
                                                               const std::string& storagePath,
                                                               const std::string& identifier = "");

private:
    std::shared_ptr<const DownloadTask> startTask(const std::shared_ptr<DownloadTask>& task, bool valid,
                                                  const char* refusal);

    std::unique_ptr<IDownloaderImpl> _impl;
};

} // namespace network
} // namespace veved2d

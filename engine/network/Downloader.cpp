/*
 * Hands out download tasks and turns the back end's two reports into the four public callbacks. A
 * task is built and checked here, then given to the back end; its progress and result come back
 * later through the functions set in the constructor. A refused task never reaches the back end
 * and is reported at once.
 */
#include "engine/network/Downloader.h"

#include "engine/network/DownloaderCURL.h"

namespace veved2d {
namespace network {

Downloader::Downloader()
    : Downloader(DownloaderHints())
{
}

Downloader::Downloader(const DownloaderHints& hints)
{
    _impl.reset(new DownloaderCURL(hints));
    // The public callbacks are looked up at each report, so they may be set or changed after
    // construction; an unset one drops the report.
    _impl->onTaskProgress = [this](const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                                   int64_t totalBytesExpected) {
        if (onTaskProgress)
            onTaskProgress(task, bytesReceived, totalBytesReceived, totalBytesExpected);
    };
    _impl->onTaskFinished = [this](const DownloadTask& task, int errorCode, int errorCodeInternal,
                                   const std::string& errorStr, std::vector<unsigned char>& data) {
        // A result goes to exactly one kind of handler: the error code is judged first, then a
        // non-empty storagePath marks a file task, and what remains is a data task.
        if (errorCode != DownloadTask::ERROR_NO_ERROR) {
            if (onTaskError)
                onTaskError(task, errorCode, errorCodeInternal, errorStr);
        } else if (!task.storagePath.empty()) {
            if (onFileTaskSuccess)
                onFileTaskSuccess(task);
        } else if (onDataTaskSuccess) {
            onDataTaskSuccess(task, data);
        }
    };
}

Downloader::~Downloader()
{
    // The back end first: no callback may come once they are gone.
    _impl.reset();
}

std::shared_ptr<const DownloadTask> Downloader::startTask(const std::shared_ptr<DownloadTask>& task, bool valid,
                                                          const char* refusal)
{
    // The error handler runs before the null return, so the caller hears of a refusal while still
    // inside its create call.
    if (!valid) {
        if (onTaskError)
            onTaskError(*task, DownloadTask::ERROR_INVALID_PARAMS, 0, refusal);
        return nullptr;
    }
    std::shared_ptr<const DownloadTask> shared = task;
    // The task owns the back end's object from here on and deletes it with itself.
    task->_coTask.reset(_impl->createTask(shared));
    return shared;
}

std::shared_ptr<const DownloadTask> Downloader::createDownloadDataTask(const std::string& srcUrl,
                                                                       const std::string& identifier)
{
    auto task = std::make_shared<DownloadTask>();
    task->requestURL = srcUrl;
    task->identifier = identifier;
    return startTask(task, !srcUrl.empty(), "URL or is empty.");
}

std::shared_ptr<const DownloadTask> Downloader::createDownloadFileTask(const std::string& srcUrl,
                                                                       const std::string& storagePath,
                                                                       const std::string& identifier)
{
    auto task = std::make_shared<DownloadTask>();
    task->requestURL = srcUrl;
    task->storagePath = storagePath;
    task->identifier = identifier;
    return startTask(task, !srcUrl.empty() && !storagePath.empty(), "URL or storage path is empty.");
}

} // namespace network
} // namespace veved2d

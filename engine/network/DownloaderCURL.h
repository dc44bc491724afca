#pragma once

#include "engine/base/Retained.h"
#include "engine/network/Downloader.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace veved2d {

class Scheduler;

namespace network {

// The back end's state of one task, shared by the worker and the poll.
class DownloadTaskCURL : public IDownloadTask {
public:
    DownloadTaskCURL();
    ~DownloadTaskCURL() override;

    // False when the task is refused; the error fields say why. The
    // temporary name is tempName when given, else filename + tempSuffix.
    bool init(const std::string& filename, const std::string& tempSuffix, const std::string& tempName = "");

    std::mutex _mutex;
    bool _acceptRanges = false;
    bool _headerAchieved = false;
    int64_t _totalBytesExpected = 0;
    std::string _header;
    int64_t _bytesReceived = 0;
    int64_t _totalBytesReceived = 0;
    int _errCode = 0;
    int _errCodeInternal = 0;
    std::string _errDescription;
    std::string _fileName;
    std::string _tempFileName;
    std::vector<unsigned char> _buf;
    FILE* _fp = nullptr;
    // Checks each redirect target when set (worker thread); the easy handle
    // of the pass under way, and whether a target was refused.
    std::function<bool(const std::string&)> _redirectAllowed;
    void* _handle = nullptr;
    std::string _refusedRedirect;

    void setErrorProc(int code, int codeInternal, const std::string& desc);
    // The data writer of the content pass; a short count fails the transfer.
    size_t writeDataProc(const unsigned char* buffer, size_t size, size_t count);
    void initProc();

private:
    // Both the temporary and the final name are held while the task lives.
    bool _reservedTempName = false;
    bool _reservedFileName = false;
    friend class DownloaderCURL;
};

// Runs a downloader's tasks on one worker thread over curl's multi
// interface; a scheduled poll on the main thread reports them. At the
// process's end every worker is woken, leaves its transfers and is joined
// within ProcessEnd::kNetworkBound; nothing is reported then.
class DownloaderCURL : public IDownloaderImpl {
public:
    explicit DownloaderCURL(const DownloaderHints& hints);
    ~DownloaderCURL() override;

    IDownloadTask* createTask(std::shared_ptr<const DownloadTask>& task) override;

    class Impl;

private:
    void onSchedule(float);

    std::shared_ptr<Impl> _impl;
    // Cleared by the destructor: a callback of the poll may destroy the
    // downloader, and the poll then stops.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    char _schedulerKey[128];
    Retained<Scheduler> _scheduler;
};

// Whether header lines allow byte ranges: an "Accept-Ranges" line (the name
// in any case) whose value holds "bytes".
bool headerAcceptsByteRanges(const std::string& header);

// The scheme and host, both in lower case, as a transfer reads the URL
// (no scheme is guessed); false when it cannot be read that way or has no
// host.
bool transferUrlParts(const std::string& url, std::string& scheme, std::string& host);

// The path of the URL as a transfer reads it ("" when it cannot be read).
std::string transferUrlPath(const std::string& url);

// VEVED_TLS_CA_FILE: empty trusts the system's store, a file the
// authorities in it instead. Read once.
const std::string& trustedCaFile();

} // namespace network
} // namespace veved2d

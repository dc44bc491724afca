/*
 * Runs downloads with curl's multi interface on a worker thread and reports them on the main
 * thread. A task waits in the request queue, is moved by the worker into its transfer map and
 * process set, and ends in the finished queue, which the scheduled onSchedule empties. Each
 * transfer has two passes on one easy handle: a header request that learns the length and range
 * support, then, when bytes are missing, the content, resumed from the temporary file where
 * possible. The worker ends when it has nothing left to do, and the next task starts another. Impl
 * is shared with the worker, so it outlives its downloader until the transfers are released.
 */
#include "engine/network/DownloaderCURL.h"

#include "engine/base/Director.h"
#include "engine/base/process/ProcessEnd.h"
#include "engine/base/Scheduler.h"
#include "engine/base/settings/SettingsFile.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/base/process/WorkerThreads.h"

#include "VevedBuildSettings.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <utility>

namespace veved2d {
namespace network {

namespace {

// The temporary file names in use by file tasks of every downloader. Task
// destructors may run on a worker, hence the mutex; a worker can still end
// its task while the process exits, so the set is never destroyed.
struct TempNames {
    std::mutex mutex;
    std::set<std::string> names;
};

TempNames& tempNames()
{
    static TempNames* names = new TempNames;
    return *names;
}

// False when another live task holds the name. The test and the insertion are one step under the
// mutex, so two tasks cannot both win the same name.
bool reserveTempName(const std::string& name)
{
    TempNames& t = tempNames();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.names.insert(name).second;
}

void releaseTempName(const std::string& name)
{
    TempNames& t = tempNames();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.names.erase(name);
}

using TaskWrapper = std::pair<std::shared_ptr<const DownloadTask>, DownloadTaskCURL*>;

std::string lowerAscii(std::string text)
{
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // can hold for bytes above 127.
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// Walks the raw header text line by line. A line without a colon, such as the status line, is
// skipped; blanks between name and colon are cut, and name and value are compared in lower case,
// so "Accept-Ranges : Bytes" counts while "Accept-Ranges: none" does not.
bool headerAcceptsByteRanges(const std::string& header)
{
    size_t pos = 0;
    while (pos < header.size()) {
        size_t end = header.find('\n', pos);
        if (end == std::string::npos)
            end = header.size();
        const std::string line = header.substr(pos, end - pos);
        pos = end + 1;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        size_t nameEnd = colon;
        while (nameEnd > 0 && (line[nameEnd - 1] == ' ' || line[nameEnd - 1] == '\t'))
            --nameEnd;
        if (lowerAscii(line.substr(0, nameEnd)) != "accept-ranges")
            continue;
        if (lowerAscii(line.substr(colon + 1)).find("bytes") != std::string::npos)
            return true;
    }
    return false;
}

// Writes scheme and host, both in lower case, only when the whole URL parses and has a non-empty
// host; on false the two arguments keep what they held. With no flags given, curl refuses a URL
// without a scheme rather than guessing one.
bool transferUrlParts(const std::string& url, std::string& scheme, std::string& host)
{
    CURLU* parsed = curl_url();
    if (!parsed)
        return false;
    char* schemePart = nullptr;
    char* hostPart = nullptr;
    const bool ok = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                    curl_url_get(parsed, CURLUPART_SCHEME, &schemePart, 0) == CURLUE_OK &&
                    curl_url_get(parsed, CURLUPART_HOST, &hostPart, 0) == CURLUE_OK && hostPart && *hostPart;
    if (ok) {
        scheme = lowerAscii(schemePart);
        host = lowerAscii(hostPart);
    }
    // Reached on failure too: curl_free takes null, so parts that were never fetched need no test.
    curl_free(schemePart);
    curl_free(hostPart);
    curl_url_cleanup(parsed);
    return ok;
}

// Empty when the URL does not parse. The path comes back still percent-encoded, as no decoding
// flag is passed.
std::string transferUrlPath(const std::string& url)
{
    std::string path;
    CURLU* parsed = curl_url();
    if (!parsed)
        return path;
    char* part = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_PATH, &part, 0) == CURLUE_OK && part)
        path = part;
    curl_free(part);
    curl_url_cleanup(parsed);
    return path;
}

const std::string& trustedCaFile()
{
    // Read once, at the first call, and kept for the process: a later change of the setting has no
    // effect. The setting goes before the value built in, and an empty result makes
    // initCurlHandleProc leave curl's own certificate locations in place.
    static const std::string file = [] {
        std::string value;
        return settings::lookup("VEVED_TLS_CA_FILE", value) ? value : std::string(VEVED_TLS_CA_FILE);
    }();
    return file;
}

// ---- DownloadTaskCURL ----

DownloadTaskCURL::DownloadTaskCURL()
{
    initProc();
}

// Releases only the names this task reserved itself. After a failed init the refused name belongs
// to another live task and must stay in the set.
DownloadTaskCURL::~DownloadTaskCURL()
{
    if (_reservedTempName)
        releaseTempName(_tempFileName);
    if (_reservedFileName)
        releaseTempName(_fileName);
    if (_fp) {
        fclose(_fp);
        _fp = nullptr;
    }
}

// Puts the counters back to the state before the header pass. startQueued calls it again just
// before the transfer begins, so it must leave the names, the open file and the redirect check
// alone.
void DownloadTaskCURL::initProc()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _acceptRanges = false;
    _headerAchieved = false;
    _bytesReceived = 0;
    _totalBytesReceived = 0;
    _totalBytesExpected = 0;
    _errCode = 0;
    _errCodeInternal = 0;
    _header.clear();
    _header.reserve(384);
}

// Takes no lock. The worker's callers hold _mutex already, and taking it here would deadlock them;
// init and onSchedule call it while no worker has the task.
void DownloadTaskCURL::setErrorProc(int code, int codeInternal, const std::string& desc)
{
    _errCode = code;
    _errCodeInternal = codeInternal;
    _errDescription = desc;
}

// Prepares the task's target on the main thread. A false result also leaves the error in the task,
// and addTask reads it from there, so createTask need not look at the return value. An empty
// filename means a data task, which collects its bytes in _buf.
bool DownloadTaskCURL::init(const std::string& filename, const std::string& tempSuffix, const std::string& tempName)
{
    if (filename.empty()) {
        _buf.reserve(16384);
        return true;
    }
    _fileName = filename;
    _tempFileName = tempName.empty() ? filename + tempSuffix : tempName;

    // One set holds live tasks' temporary and final names: no task writes
    // or renames onto another's file.
    if (!reserveTempName(_tempFileName)) {
        setErrorProc(DownloadTask::ERROR_FILE_OP_FAILED, 0,
                     "More than one download file task write to same file:" + _tempFileName);
        return false;
    }
    // Each flag is set right after its own reservation, so a failure further down still gives back
    // exactly what was taken.
    _reservedTempName = true;
    if (!reserveTempName(_fileName)) {
        setErrorProc(DownloadTask::ERROR_FILE_OP_FAILED, 0,
                     "More than one download file task write to same file:" + _fileName);
        return false;
    }
    _reservedFileName = true;

    // The folder is cut from the temporary name, slash included: "save/a.zip.tmp" gives "save/". A
    // name without any slash is refused.
    const size_t found = _tempFileName.find_last_of("/\\");
    if (found == std::string::npos) {
        setErrorProc(DownloadTask::ERROR_INVALID_PARAMS, 0, "Can't find dirname in storagePath.");
        return false;
    }
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string dir = _tempFileName.substr(0, found + 1);
    if (!fileUtils->isDirectoryExist(dir) && !fileUtils->createDirectory(dir)) {
        setErrorProc(DownloadTask::ERROR_FILE_OP_FAILED, 0, "Can't create dir:" + dir);
        return false;
    }
    // Append mode keeps the bytes an earlier attempt left, which resuming depends on. It also
    // sends every write to the file's end, so after the truncation in initCurlHandleProc the
    // content starts at byte 0.
    _fp = fopen(fileUtils->getSuitableFOpen(_tempFileName).c_str(), "ab");
    if (!_fp) {
        setErrorProc(DownloadTask::ERROR_FILE_OP_FAILED, 0, "Can't open file:" + _tempFileName);
        return false;
    }
    return true;
}

// Returns the bytes really taken. When that is fewer than curl offered, as on a full disk, curl
// ends the transfer with a write error, which is how a failed fwrite becomes the task's error.
size_t DownloadTaskCURL::writeDataProc(const unsigned char* buffer, size_t size, size_t count)
{
    std::lock_guard<std::mutex> lock(_mutex);
    size_t written;
    if (_fp) {
        written = fwrite(buffer, size, count, _fp) * size;
    } else {
        written = size * count;
        // Grows to at least double, so many small pieces do not copy the buffer each time: 16384
        // bytes held and 16000 more give max(32768, 32384) = 32768.
        if (_buf.capacity() < _buf.size() + written)
            _buf.reserve(std::max(_buf.size() * 2, _buf.size() + written));
        _buf.insert(_buf.end(), buffer, buffer + written);
    }
    if (written) {
        // The first count is what has come since the last progress report, and onSchedule sets it
        // back to 0; the second runs on and includes the bytes a resumed file already had.
        _bytesReceived += static_cast<int64_t>(written);
        _totalBytesReceived += static_cast<int64_t>(written);
    }
    return written;
}

// ---- DownloaderCURL::Impl ----

namespace {

// The workers of every downloader: a worker may outlive its downloader (it
// ends its transfers first), so they are owned here and joined at the
// process's end. Never destroyed.
WorkerThreads& downloaderThreads()
{
    static WorkerThreads* threads = new WorkerThreads();
    return *threads;
}

} // namespace

// The state shared by the main thread and the worker, each part under its own mutex. The queues
// hold a shared pointer to the task beside the raw back-end pointer; the task owns that object, so
// the raw pointer stays valid as long as its pair exists.
class DownloaderCURL::Impl : public std::enable_shared_from_this<DownloaderCURL::Impl> {
public:
    DownloaderHints hints;

    // Under threadMutex: the generation of the worker that owns the
    // transfers (0: none), and its multi handle while it runs.
    std::mutex threadMutex;
    // Numbers rather than a flag: after stop() and a new run() the old worker may still be winding
    // down. It compares its own number with this one and sees that the transfers are no longer its
    // to report.
    uint64_t worker = 0;
    uint64_t lastWorker = 0;
    CURLM* workerMulti = nullptr;
    std::mutex requestMutex;
    std::deque<TaskWrapper> requestQueue;
    std::mutex processMutex;
    std::set<TaskWrapper> processSet;
    std::mutex finishedMutex;
    std::deque<TaskWrapper> finishedQueue;

    // A task whose init failed skips the worker and goes straight to the finished queue, so its
    // error arrives through onSchedule like any other and not inside the create call.
    void addTask(const std::shared_ptr<const DownloadTask>& task, DownloadTaskCURL* coTask)
    {
        if (coTask->_errCode == DownloadTask::ERROR_NO_ERROR) {
            std::lock_guard<std::mutex> lock(requestMutex);
            requestQueue.emplace_back(task, coTask);
        } else {
            std::lock_guard<std::mutex> lock(finishedMutex);
            finishedQueue.emplace_back(task, coTask);
        }
    }

    // Called after every addTask, in that order. The worker gives up ownership only under
    // threadMutex with the request queue seen empty, so either it still finds the new task or this
    // call finds worker at 0 and starts another.
    void run()
    {
        std::lock_guard<std::mutex> lock(threadMutex);
        if (worker != 0 || ProcessEnd::hasBegun())
            return;
        // The captured pointer keeps Impl alive for as long as the worker runs, even when the
        // downloader is destroyed meanwhile.
        auto self = shared_from_this();
        const uint64_t generation = ++lastWorker;
        worker = generation;
        try {
            downloaderThreads().start([self, generation] { self->workerProc(generation); });
        } catch (...) {
            // Without this a failed start would leave a number that no thread answers to, and
            // every later run() would return early.
            worker = 0;
            throw;
        }
    }

    // The worker leaves its transfers at once; it is woken when it waits.
    void stop()
    {
        std::lock_guard<std::mutex> lock(threadMutex);
        worker = 0;
        // A non-null handle under the lock is still valid, because workerProc sets this pointer
        // back to null under the same lock before it cleans the handle up.
        if (workerMulti)
            curl_multi_wakeup(workerMulti);
    }

    bool stoped()
    {
        std::lock_guard<std::mutex> lock(threadMutex);
        return worker == 0;
    }

    // A copy, so that the progress handlers run without processMutex and the worker can go on
    // adding and removing transfers.
    void getProcessTasks(std::vector<TaskWrapper>& out)
    {
        std::lock_guard<std::mutex> lock(processMutex);
        out.assign(processSet.begin(), processSet.end());
    }

    // Takes the results out as well as copying them, so each is reported by a single call of
    // onSchedule.
    void getFinishedTasks(std::vector<TaskWrapper>& out)
    {
        std::lock_guard<std::mutex> lock(finishedMutex);
        out.assign(finishedQueue.begin(), finishedQueue.end());
        finishedQueue.clear();
    }

private:
    static size_t outputHeaderCallback(void* buffer, size_t size, size_t count, void* userdata)
    {
        auto* coTask = static_cast<DownloadTaskCURL*>(userdata);
        std::lock_guard<std::mutex> lock(coTask->_mutex);
        coTask->_header.append(static_cast<const char*>(buffer), size * count);
        return size * count;
    }

    // The header lines of every answer, redirects included: a Location of
    // a 3xx answer is resolved against the URL it answers and checked
    // before the transfer follows it.
    static size_t redirectHeaderCallback(char* buffer, size_t size, size_t count, void* userdata)
    {
        auto* coTask = static_cast<DownloadTaskCURL*>(userdata);
        const size_t length = size * count;
        const std::string line(buffer, length);
        // The size less one leaves out the closing null: 9 characters are compared, and a shorter
        // line cannot match.
        static const char kLocation[] = "location:";
        if (line.size() < sizeof kLocation - 1 || lowerAscii(line.substr(0, sizeof kLocation - 1)) != kLocation)
            return length;
        CURL* handle = static_cast<CURL*>(coTask->_handle);
        long code = 0;
        char* current = nullptr;
        // The status line comes before the other header lines, so the code is known by now. A
        // Location on an answer outside 300 to 399 starts no redirect and passes unchecked.
        if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK || code < 300 || code > 399 ||
            curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &current) != CURLE_OK || !current)
            return length;
        std::string target = line.substr(sizeof kLocation - 1);
        const size_t first = target.find_first_not_of(" \t");
        const size_t last = target.find_last_not_of(" \t\r\n");
        // Cuts blanks and the line end: " /b.zip\r\n" becomes "/b.zip".
        target = first == std::string::npos ? std::string() : target.substr(first, last - first + 1);
        std::string resolved;
        if (CURLU* url = curl_url()) {
            char* full = nullptr;
            // Setting a second URL on the same handle resolves it against the first, so a relative
            // target becomes absolute before the check sees it.
            if (curl_url_set(url, CURLUPART_URL, current, 0) == CURLUE_OK &&
                curl_url_set(url, CURLUPART_URL, target.c_str(), 0) == CURLUE_OK &&
                curl_url_get(url, CURLUPART_URL, &full, 0) == CURLUE_OK && full)
                resolved = full;
            curl_free(full);
            curl_url_cleanup(url);
        }
        // The check runs before _mutex is taken, so a slow one does not hold up the main thread's
        // progress report. A target that could not be resolved counts as refused.
        if (!resolved.empty() && coTask->_redirectAllowed(resolved))
            return length;
        std::lock_guard<std::mutex> lock(coTask->_mutex);
        coTask->_refusedRedirect = resolved.empty() ? target : resolved;
        // Fewer bytes than were offered makes curl abort, so the request to the target is never
        // sent. The text stored above lets onTransferDone name the redirect instead of a plain
        // write error.
        return 0;
    }

    static size_t outputDataCallback(void* buffer, size_t size, size_t count, void* userdata)
    {
        return static_cast<DownloadTaskCURL*>(userdata)->writeDataProc(static_cast<unsigned char*>(buffer), size,
                                                                          count);
    }

    // The easy handle's options for one pass, in order.
    CURLcode initCurlHandleProc(CURL* handle, const TaskWrapper& wrapper, bool forContent)
    {
        const std::shared_ptr<const DownloadTask>& task = wrapper.first;
        DownloadTaskCURL* coTask = wrapper.second;
        CURLcode rc;
// Returns from the function at the first option curl rejects, so a transfer never starts with part
// of its options; both callers turn the code into the task's error.
#define VEVED_SET(option, value)                                                                                   \
    if ((rc = curl_easy_setopt(handle, option, value)) != CURLE_OK)                                                \
    return rc

        VEVED_SET(CURLOPT_URL, task->requestURL.c_str());
        if (forContent) {
            VEVED_SET(CURLOPT_WRITEFUNCTION, outputDataCallback);
        } else {
            VEVED_SET(CURLOPT_WRITEFUNCTION, outputHeaderCallback);
        }
        VEVED_SET(CURLOPT_WRITEDATA, coTask);
        VEVED_SET(CURLOPT_NOPROGRESS, 1L);
        // Turns an answer of 400 or above into CURLE_HTTP_RETURNED_ERROR. Without it an error page
        // would be stored as content, and the fallback for a refused HEAD would never be reached.
        VEVED_SET(CURLOPT_FAILONERROR, 1L);
        // Keeps curl from using signals for its time-outs, which does not work in a process with
        // several threads.
        VEVED_SET(CURLOPT_NOSIGNAL, 1L);

        if (!forContent) {
            // Together the two options send a HEAD request and pass its header lines to the write
            // function, which collects them in _header for getHeaderInfoProc.
            VEVED_SET(CURLOPT_HEADER, 1L);
            VEVED_SET(CURLOPT_NOBODY, 1L);
        } else {
            bool resume;
            int64_t from;
            {
                std::lock_guard<std::mutex> lock(coTask->_mutex);
                // Resuming needs both range support and bytes already on disk. With 400 bytes in
                // the temporary file the request starts at offset 400, and append mode puts the
                // rest behind them.
                resume = coTask->_acceptRanges && coTask->_totalBytesReceived > 0;
                from = coTask->_totalBytesReceived;
            }
            if (resume) {
                VEVED_SET(CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(from));
            } else if (coTask->_fp) {
                // From the first byte: the temporary file gets the content alone.
                fflush(coTask->_fp);
                // The flush comes first: bytes still in the stream's buffer would otherwise be
                // written after the cut and end up in front of the new content.
                if (ftruncate(fileno(coTask->_fp), 0) != 0)
                    return CURLE_WRITE_ERROR;
            }
        }
        if (hints.timeoutInSeconds) {
            VEVED_SET(CURLOPT_CONNECTTIMEOUT, static_cast<long>(hints.timeoutInSeconds));
        }
        // There is no limit on the whole duration; instead a transfer that stays below 1 byte per
        // second for 10 seconds is ended, so a large file may take as long as it keeps moving.
        VEVED_SET(CURLOPT_LOW_SPEED_LIMIT, 1L);
        VEVED_SET(CURLOPT_LOW_SPEED_TIME, 10L);
        VEVED_SET(CURLOPT_SSL_VERIFYHOST, 2L);
        VEVED_SET(CURLOPT_SSL_VERIFYPEER, 1L);
        if (!trustedCaFile().empty()) {
            // The configured file is to be the only source of certificates, so the folder curl may
            // have built in is cleared as well.
            VEVED_SET(CURLOPT_CAINFO, trustedCaFile().c_str());
            VEVED_SET(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
        }
        VEVED_SET(CURLOPT_FOLLOWLOCATION, 1L);
        // Five redirects are followed and a sixth fails the transfer.
        VEVED_SET(CURLOPT_MAXREDIRS, 5L);
        // Only http and https; a transfer begun on https stays on it.
        std::string scheme, host;
        const bool secure = transferUrlParts(task->requestURL, scheme, host) && scheme == "https";
        VEVED_SET(CURLOPT_PROTOCOLS_STR, "http,https");
        VEVED_SET(CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
        if (coTask->_redirectAllowed) {
            // The header callback receives only the task, so it needs the handle here to ask for
            // the status code and the current URL. Set in both passes, as the content request may
            // be redirected anew.
            coTask->_handle = handle;
            VEVED_SET(CURLOPT_HEADERFUNCTION, redirectHeaderCallback);
            VEVED_SET(CURLOPT_HEADERDATA, coTask);
        }
#undef VEVED_SET
        return CURLE_OK;
    }

    // After the header pass; false when the library's information could
    // not be read (the error is set then).
    bool getHeaderInfoProc(CURL* handle, const TaskWrapper& wrapper)
    {
        DownloadTaskCURL* coTask = wrapper.second;
        CURLcode rc;
        do {
            long httpResponseCode = 0;
            rc = curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &httpResponseCode);
            if (rc != CURLE_OK)
                break;
            if (httpResponseCode != 200) {
                char buf[256] = {0};
                snprintf(buf, sizeof(buf),
                         "When request url(%s) header info, return unexcept http response code(%ld)",
                         wrapper.first->requestURL.c_str(), httpResponseCode);
                std::lock_guard<std::mutex> lock(coTask->_mutex);
                coTask->setErrorProc(DownloadTask::ERROR_IMPL_INTERNAL, 0, buf);
            }

            curl_off_t contentLength = -1;
            rc = curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength);
            if (rc != CURLE_OK)
                break;
            // Curl gives -1 for an unknown length. That is stored as 0, so 0 stands for both an
            // unknown and an empty content, and the limit on the file's size below is not applied.
            const int64_t expected = contentLength > 0 ? static_cast<int64_t>(contentLength) : 0;

            bool acceptRanges;
            {
                std::lock_guard<std::mutex> lock(coTask->_mutex);
                acceptRanges = headerAcceptsByteRanges(coTask->_header);
            }
            int64_t fileSize = 0;
            // Asked only when ranges are supported: otherwise the old bytes are of no use, the
            // size stays 0 and the content pass empties the file.
            if (acceptRanges && !coTask->_tempFileName.empty())
                fileSize = FileUtils::getInstance()->getFileSize(coTask->_tempFileName);
            // A temporary file longer than the content cannot be resumed.
            if (expected > 0 && fileSize > expected)
                fileSize = 0;

            std::lock_guard<std::mutex> lock(coTask->_mutex);
            coTask->_totalBytesExpected = expected;
            coTask->_acceptRanges = acceptRanges;
            if (acceptRanges && fileSize > 0)
                coTask->_totalBytesReceived = fileSize;
            coTask->_headerAchieved = true;
        } while (false);

        if (rc != CURLE_OK) {
            std::lock_guard<std::mutex> lock(coTask->_mutex);
            coTask->setErrorProc(DownloadTask::ERROR_IMPL_INTERNAL, rc, curl_easy_strerror(rc));
        }
        return coTask->_headerAchieved;
    }

    // The header pass got 400, 403, 405 or 501: servers that serve GET only
    // answer HEAD so.
    static bool headRefused(CURL* handle, DownloadTaskCURL* coTask)
    {
        {
            std::lock_guard<std::mutex> lock(coTask->_mutex);
            // Once the header pass is over, the same code answers the GET itself and is a real
            // failure.
            if (coTask->_headerAchieved)
                return false;
        }
        long code = 0;
        return curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK &&
               (code == 400 || code == 403 || code == 405 || code == 501);
    }

    void moveToFinished(std::map<CURL*, TaskWrapper>& coTaskMap, CURL* handle, const TaskWrapper& wrapper)
    {
        // The handle must already be out of the multi handle, which onTransferDone sees to before
        // any path leads here.
        curl_easy_cleanup(handle);
        coTaskMap.erase(handle);
        {
            std::lock_guard<std::mutex> lock(processMutex);
            processSet.erase(wrapper);
        }
        std::lock_guard<std::mutex> lock(finishedMutex);
        // From this point the worker leaves the task alone, which is why onSchedule can read a
        // finished task without its mutex.
        finishedQueue.push_back(wrapper);
    }

    // Called once at the end of each pass. After the header pass it either puts the handle back
    // for the content and returns, or falls through to moveToFinished; after the content pass, and
    // on each error, it always ends there.
    void onTransferDone(CURLM* multi, std::map<CURL*, TaskWrapper>& coTaskMap, CURL* handle, CURLcode result)
    {
        auto found = coTaskMap.find(handle);
        if (found == coTaskMap.end())
            return;
        // A copy, not a reference: moveToFinished erases the map entry and still uses the pair
        // afterwards.
        const TaskWrapper wrapper = found->second;
        DownloadTaskCURL* coTask = wrapper.second;
        // Needed on both ways on: a handle must leave the multi handle before it can be added
        // again for the content or be cleaned up.
        curl_multi_remove_handle(multi, handle);

        do {
            const bool refusedHead = result == CURLE_HTTP_RETURNED_ERROR && headRefused(handle, coTask);
            if (refusedHead) {
                // Some servers (signed GET links) refuse HEAD alone: the
                // content comes from byte 0, without resume.
                std::lock_guard<std::mutex> lock(coTask->_mutex);
                // Marks the header pass as done, so the end of the coming GET is taken as the end
                // of the task and a second refusal is not retried.
                coTask->_headerAchieved = true;
                coTask->_acceptRanges = false;
                coTask->_totalBytesReceived = 0;
                coTask->_totalBytesExpected = 0;
                result = CURLE_OK;
            } else if (result != CURLE_OK) {
                std::lock_guard<std::mutex> lock(coTask->_mutex);
                if (!coTask->_refusedRedirect.empty())
                    coTask->setErrorProc(DownloadTask::ERROR_IMPL_INTERNAL, result,
                                         "Redirect refused: " + coTask->_refusedRedirect);
                else
                    coTask->setErrorProc(DownloadTask::ERROR_IMPL_INTERNAL, result, curl_easy_strerror(result));
                break;
            }
            if (!refusedHead) {
                bool headerAchieved;
                {
                    std::lock_guard<std::mutex> lock(coTask->_mutex);
                    headerAchieved = coTask->_headerAchieved;
                }
                // A header pass already done means that this was the content pass, so the task is
                // complete. Otherwise the header values are read now, and a failure to read them
                // ends the task with the error set there.
                if (headerAchieved || !getHeaderInfoProc(handle, wrapper))
                    break;
            }
            bool needContent;
            {
                std::lock_guard<std::mutex> lock(coTask->_mutex);
                // 400 of 1000 needs the content and 1000 of 1000 does not. The test for 0 covers
                // the unknown length, where 0 of 0 would otherwise look complete.
                needContent = coTask->_totalBytesReceived == 0
                    || coTask->_totalBytesReceived != coTask->_totalBytesExpected;
            }
            if (!needContent)
                break;
            // Drops the HEAD options, which would carry over into the GET, but keeps the open
            // connection for reuse. Every option is therefore set again by the next call.
            curl_easy_reset(handle);
            CURLcode rc = initCurlHandleProc(handle, wrapper, true);
            if (rc != CURLE_OK) {
                std::lock_guard<std::mutex> lock(coTask->_mutex);
                coTask->setErrorProc(DownloadTask::ERROR_IMPL_INTERNAL, rc, curl_easy_strerror(rc));
                break;
            }
            CURLMcode mrc = curl_multi_add_handle(multi, handle);
            // The task stays in the map and in processSet, so its progress goes on being reported
            // during the content pass.
            if (mrc == CURLM_OK)
                return;
            std::lock_guard<std::mutex> lock(coTask->_mutex);
            coTask->setErrorProc(DownloadTask::ERROR_IMPL_INTERNAL, mrc, curl_multi_strerror(mrc));
        } while (false);

        moveToFinished(coTaskMap, handle, wrapper);
    }

    // Fills the free places from the request queue. With a limit of 6 and 4 transfers running, two
    // more are started; the rest wait until transfers finish. A task that cannot start goes to the
    // finished queue with its error and takes no place.
    void startQueued(CURLM* multi, std::map<CURL*, TaskWrapper>& coTaskMap, uint32_t countOfMaxProcessingTasks)
    {
        while (countOfMaxProcessingTasks == 0 || coTaskMap.size() < countOfMaxProcessingTasks) {
            TaskWrapper wrapper;
            {
                std::lock_guard<std::mutex> lock(requestMutex);
                if (requestQueue.empty())
                    break;
                wrapper = requestQueue.front();
                requestQueue.pop_front();
            }
            DownloadTaskCURL* coTask = wrapper.second;
            coTask->initProc();

            CURL* handle = curl_easy_init();
            if (!handle) {
                {
                    std::lock_guard<std::mutex> lock(coTask->_mutex);
                    coTask->setErrorProc(DownloadTask::ERROR_IMPL_INTERNAL, 0, "Alloc curl handle failed.");
                }
                std::lock_guard<std::mutex> lock(finishedMutex);
                finishedQueue.push_back(wrapper);
                continue;
            }
            CURLcode rc = initCurlHandleProc(handle, wrapper, false);
            // The handle is added only when all its options were accepted; CURLM_OK stands in
            // otherwise, and the test below still catches the failure through rc.
            CURLMcode mrc = rc == CURLE_OK ? curl_multi_add_handle(multi, handle) : CURLM_OK;
            if (rc != CURLE_OK || mrc != CURLM_OK) {
                {
                    std::lock_guard<std::mutex> lock(coTask->_mutex);
                    if (rc != CURLE_OK)
                        coTask->setErrorProc(DownloadTask::ERROR_IMPL_INTERNAL, rc, curl_easy_strerror(rc));
                    else
                        coTask->setErrorProc(DownloadTask::ERROR_IMPL_INTERNAL, mrc, curl_multi_strerror(mrc));
                }
                curl_easy_cleanup(handle);
                std::lock_guard<std::mutex> lock(finishedMutex);
                finishedQueue.push_back(wrapper);
                continue;
            }
            coTaskMap[handle] = wrapper;
            std::lock_guard<std::mutex> lock(processMutex);
            processSet.insert(wrapper);
        }
    }

    // The worker's life: take ownership, run transfers until stopped, out of work or failed, then
    // release everything. At each exit, results are queued before ownership is given up, which is
    // what onSchedule relies on when it sees the worker stopped.
    void workerProc(uint64_t self)
    {
        const uint32_t countOfMaxProcessingTasks = hints.countOfMaxProcessingTasks;
        CURLM* multi = curl_multi_init();
        std::map<CURL*, TaskWrapper> coTaskMap;

        bool owned;
        {
            std::lock_guard<std::mutex> lock(threadMutex);
            // A stop() may have come before the thread got here; then the loop is skipped and the
            // multi handle is never published.
            owned = worker == self;
            if (owned)
                workerMulti = multi;
        }
        CURLMcode failure = multi ? CURLM_OK : CURLM_OUT_OF_MEMORY;
        while (owned && failure == CURLM_OK) {
            if (!coTaskMap.empty()) {
                long timeoutMs = -1;
                curl_multi_timeout(multi, &timeoutMs);
                // Curl answers -1 when it has no time-out of its own; a wait of one second is used
                // then. Network activity or the wake-up from stop() ends the wait earlier.
                if (timeoutMs < 0)
                    timeoutMs = 1000;
                failure = curl_multi_poll(multi, nullptr, 0, static_cast<int>(timeoutMs), nullptr);
                if (failure != CURLM_OK)
                    break;
                int running = 0;
                do {
                    failure = curl_multi_perform(multi, &running);
                } while (failure == CURLM_CALL_MULTI_PERFORM);
                if (failure != CURLM_OK)
                    break;
                int left = 0;
                while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                    // The handle and the result are passed by value because the message is no
                    // longer valid once the handle is removed from the multi handle.
                    if (message->msg == CURLMSG_DONE)
                        onTransferDone(multi, coTaskMap, message->easy_handle, message->data.result);
                }
            }

            startQueued(multi, coTaskMap, countOfMaxProcessingTasks);

            std::lock_guard<std::mutex> lock(threadMutex);
            // Ownership was taken away by stop(), perhaps with a newer worker already running, so
            // the transfers still in the map are dropped without a report.
            if (worker != self) {
                owned = false;
                break;
            }
            if (coTaskMap.empty()) {
                bool queued;
                {
                    std::lock_guard<std::mutex> requestLock(requestMutex);
                    // threadMutex is held while requestMutex is taken. addTask releases
                    // requestMutex before run() asks for threadMutex, so the two threads cannot
                    // block each other.
                    queued = !requestQueue.empty();
                }
                if (!queued) {
                    // Given up in the same locked section that saw the queue empty; releasing the
                    // lock in between could leave a new task with no worker. Here owned stays
                    // true, which is harmless: the map is empty, and the check at the end finds
                    // that worker is no longer this number.
                    worker = 0;
                    workerMulti = nullptr;
                    break;
                }
            }
        }
        {
            std::lock_guard<std::mutex> lock(threadMutex);
            // A newer worker may have published its own handle by now, and that one must stay.
            if (workerMulti == multi)
                workerMulti = nullptr;
        }

        for (auto& entry : coTaskMap) {
            // Curl wants each easy handle removed and cleaned up before the multi handle itself
            // goes.
            if (multi)
                curl_multi_remove_handle(multi, entry.first);
            curl_easy_cleanup(entry.first);
            const TaskWrapper& wrapper = entry.second;
            {
                std::lock_guard<std::mutex> lock(processMutex);
                processSet.erase(wrapper);
            }
            if (owned) {
                // The multi handle failed: every transfer fails with its text.
                {
                    std::lock_guard<std::mutex> lock(wrapper.second->_mutex);
                    wrapper.second->setErrorProc(DownloadTask::ERROR_IMPL_INTERNAL, failure,
                                                 curl_multi_strerror(failure));
                }
                std::lock_guard<std::mutex> lock(finishedMutex);
                finishedQueue.push_back(wrapper);
            }
        }
        coTaskMap.clear();
        if (multi)
            curl_multi_cleanup(multi);
        if (owned) {
            std::lock_guard<std::mutex> lock(threadMutex);
            // The failures are queued by now, so whoever sees the worker stopped also finds them.
            // The comparison protects the number of a newer worker.
            if (worker == self)
                worker = 0;
        }
    }
};

namespace {

// The downloaders alive, for the process's end.
struct LiveDownloaders {
    std::mutex mutex;
    // Weak pointers, so that this list does not keep the state of a destroyed downloader alive.
    std::vector<std::weak_ptr<DownloaderCURL::Impl>> impls;
};

LiveDownloaders& liveDownloaders()
{
    static LiveDownloaders* live = new LiveDownloaders();
    return *live;
}

// Every worker leaves its transfers and is joined within the bound.
bool endDownloads()
{
    // Strong pointers are gathered under the lock, and stop() is called after it is released.
    // Every worker is told to stop before the wait begins, so they wind down side by side within
    // one shared bound.
    std::vector<std::shared_ptr<DownloaderCURL::Impl>> impls;
    {
        LiveDownloaders& live = liveDownloaders();
        std::lock_guard<std::mutex> lock(live.mutex);
        for (auto& weak : live.impls)
            if (auto impl = weak.lock())
                impls.push_back(impl);
        live.impls.clear();
    }
    for (auto& impl : impls)
        impl->stop();
    impls.clear();
    // When a worker has not ended in time the library is left initialised, as the worker may still
    // be inside a curl call.
    if (!downloaderThreads().joinWithin(ProcessEnd::kNetworkBound))
        return false;
    curl_global_cleanup();
    return true;
}

} // namespace

// ---- DownloaderCURL ----

DownloaderCURL::DownloaderCURL(const DownloaderHints& hints)
    : _impl(std::make_shared<Impl>())
{
    // Main thread; the library counts the calls.
    static const CURLcode globalInit = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)globalInit;
    // A static, so the handler is registered once per process however many downloaders are
    // created.
    static const int ending = ProcessEnd::add("the downloaders", endDownloads);
    (void)ending;
    {
        LiveDownloaders& live = liveDownloaders();
        std::lock_guard<std::mutex> lock(live.mutex);
        // Entries of downloaders already gone are dropped here, which keeps the list from growing
        // when downloaders come and go.
        live.impls.erase(std::remove_if(live.impls.begin(), live.impls.end(),
                                        [](const std::weak_ptr<Impl>& weak) { return weak.expired(); }),
                         live.impls.end());
        live.impls.push_back(_impl);
    }
    // Set before any task exists, so the worker can read the hints later without a lock.
    _impl->hints = hints;
    _scheduler = Director::getInstance()->getScheduler();
    // The object's address makes the key differ between downloaders alive at the same time.
    snprintf(_schedulerKey, sizeof(_schedulerKey), "DownloaderCURL(%p)", static_cast<void*>(this));
    _scheduler->schedule([this](float dt) { onSchedule(dt); }, this, 0.1f, Scheduler::REPEAT_FOREVER, 0.0f, true,
                         _schedulerKey);
}

DownloaderCURL::~DownloaderCURL()
{
    *_alive = false;
    // Unscheduled first, so no further tick comes. The cleared flag above tells an onSchedule
    // already on the stack, when one of its handlers destroyed the downloader, to return without
    // touching members. Tasks still waiting or running get no callback.
    _scheduler->unschedule(_schedulerKey, this);
    _scheduler.reset();
    _impl->stop();
}

// Runs on the main thread and returns without waiting for the network. The caller owns the
// returned object, while the queues keep the task that will hold it.
IDownloadTask* DownloaderCURL::createTask(std::shared_ptr<const DownloadTask>& task)
{
    auto* coTask = new DownloadTaskCURL();
    const DownloaderHints& hints = _impl->hints;
    coTask->init(task->storagePath, hints.tempFileNameSuffix,
                 hints.tempFileName && !task->storagePath.empty() ? hints.tempFileName(task->storagePath)
                                                                  : std::string());
    if (_impl->hints.redirectAllowed) {
        // Copies of the check and the identifier are captured rather than the downloader, since
        // the worker may call this after the downloader is gone. It has to be in place before
        // addTask, when the worker can first see the task.
        coTask->_redirectAllowed = [check = _impl->hints.redirectAllowed, id = task->identifier](
                                       const std::string& url) { return check(id, url); };
    }
    _impl->addTask(task, coTask);
    _impl->run();
    // onSchedule pauses its own schedule once no worker is left, so each new task has to start it
    // again.
    _scheduler->resumeTarget(this);
    return coTask;
}

// Reports progress of running transfers, then completes the finished ones: closes the file, moves
// it into place and calls onTaskFinished. A handler may destroy this downloader, so the state is
// held by local copies and the flag is tested before members are used again.
void DownloaderCURL::onSchedule(float)
{
    // Once the process ends no script runs for a transfer.
    if (ProcessEnd::hasBegun())
        return;
    const std::shared_ptr<bool> alive = _alive;
    const std::shared_ptr<Impl> impl = _impl;
    std::vector<TaskWrapper> tasks;
    impl->getProcessTasks(tasks);
    for (auto& wrapper : tasks) {
        if (!*alive)
            return;
        DownloadTaskCURL& coTask = *wrapper.second;
        // The handler runs with the task's mutex held, so the counts it is given belong together;
        // the worker's next write for this task waits until it returns.
        std::lock_guard<std::mutex> lock(coTask._mutex);
        if (coTask._bytesReceived) {
            if (onTaskProgress)
                onTaskProgress(*wrapper.first, coTask._bytesReceived, coTask._totalBytesReceived,
                               coTask._totalBytesExpected);
            coTask._bytesReceived = 0;
        }
    }
    tasks.clear();

    // Seen stopped before the finished queue is taken: a worker queues its
    // last results before it stops, so none is left behind by the pause.
    if (!*alive)
        return;
    // Paused before any result handler runs: a handler that starts a new download resumes the
    // schedule through createTask, and a pause placed after the handlers would undo that.
    if (impl->stoped())
        _scheduler->pauseTarget(this);
    impl->getFinishedTasks(tasks);

    for (auto& wrapper : tasks) {
        if (!*alive)
            return;
        const DownloadTask& task = *wrapper.first;
        DownloadTaskCURL& coTask = *wrapper.second;

        // Bytes that came after the last progress report are reported first, so the handler sees
        // the final count before the result.
        if (coTask._bytesReceived) {
            if (onTaskProgress)
                onTaskProgress(task, coTask._bytesReceived, coTask._totalBytesReceived, coTask._totalBytesExpected);
            coTask._bytesReceived = 0;
            if (!*alive)
                return;
        }

        if (coTask._fp) {
            // Closed before the rename, so that buffered bytes reach the file and the complete
            // content gets the final name.
            fclose(coTask._fp);
            coTask._fp = nullptr;
            do {
                // After an error the temporary file stays on disk, where a later task with the
                // same temporary name can resume from it.
                if (coTask._fileName.empty() || coTask._errCode != DownloadTask::ERROR_NO_ERROR)
                    break;
                FileUtils* fileUtils = FileUtils::getInstance();
                if (fileUtils->isFileExist(coTask._fileName) && !fileUtils->removeFile(coTask._fileName)) {
                    coTask.setErrorProc(DownloadTask::ERROR_FILE_OP_FAILED, 0,
                                        "Can't remove old file: " + coTask._fileName);
                    break;
                }
                if (fileUtils->renameFile(coTask._tempFileName, coTask._fileName)) {
                    // The names are freed now and not with the task, so the success handler can
                    // already start another download to the same path. Clearing the flags keeps
                    // this task's destructor from releasing names a newer task has since reserved.
                    releaseTempName(coTask._tempFileName);
                    coTask._reservedTempName = false;
                    releaseTempName(coTask._fileName);
                    coTask._reservedFileName = false;
                    break;
                }
                coTask.setErrorProc(DownloadTask::ERROR_FILE_OP_FAILED, 0,
                                    "Can't renamefile from: " + coTask._tempFileName + " to: " + coTask._fileName);
            } while (false);
        }
        // Called for success and failure alike. The buffer is passed by reference and may be moved
        // out by the handler, as nothing here reads it afterwards.
        if (onTaskFinished)
            onTaskFinished(task, coTask._errCode, coTask._errCodeInternal, coTask._errDescription, coTask._buf);
    }
}

} // namespace network
} // namespace veved2d

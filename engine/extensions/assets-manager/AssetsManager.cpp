/*
 * Runs an update as a chain of callbacks: a version text is fetched, compared with the one stored
 * in the user defaults, and followed by a package download, an unpack on a worker thread and a
 * completion on the main thread. The downloading flag goes up when the check starts and comes down
 * on whichever path ends the chain, so one check runs at a time. Stored versions are keyed by a
 * hash of the package URL, and the new one is recorded only after a successful unpack. The URLs
 * and the storage path are read again at later steps, so they should stay unchanged while a check
 * runs.
 */
#include "engine/extensions/assets-manager/AssetsManager.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/process/ProcessEnd.h"
#include "engine/base/Scheduler.h"
#include "engine/base/settings/UserDefault.h"
#include "engine/base/process/WorkerThreads.h"
#include "engine/extensions/assets-manager/AssetPaths.h"
#include "engine/extensions/assets-manager/ZipExtract.h"
#include "engine/network/Downloader.h"
#include "engine/network/DownloaderCURL.h"
#include "engine/platform/files/FileUtils.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

namespace veved2d {
namespace extension {

namespace {

// These prefixes are part of the stored keys: changing one makes versions recorded by installed
// programs unreadable.
const char* const kCurrentVersionKey = "current-version-code";
const char* const kDownloadedVersionKey = "downloaded-version-code";
const char* const kPackageName = "veved2er-update-temp-package.zip";
const char* const kStagingName = "veved2er-update-staging/";

bool endsInZip(const std::string& text)
{
    // Without this check, size() - 4 would wrap around for shorter texts and substr would throw.
    if (text.size() < 4)
        return false;
    std::string extension = text.substr(text.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".zip";
}

// Whether the package URL names a ".zip" file, in any letter case: its path
// ends so ("pkg.zip?v=3"), or the URL without its fragment does (links that
// name the file in their query, "download?file=pkg.zip"). A text that is no
// transfer URL is judged up to its query or fragment (the transport rule
// refuses it later).
bool namesZipPackage(const std::string& url)
{
    std::string path = network::transferUrlPath(url);
    if (path.empty())
        path = url.substr(0, url.find_first_of("?#"));
    return endsInZip(path) || endsInZip(url.substr(0, url.find('#')));
}

// With a trailing "/"; a relative path is taken below the writable path.
// "" stays "" (refused by checkUpdate).
std::string storageFolder(const char* path)
{
    std::string text = path ? path : "";
    FileUtils* files = FileUtils::getInstance();
    if (!text.empty() && files && !files->isAbsolutePath(text))
        text = files->getWritablePath() + text;
    // The trailing "/" lets packagePath and stagingPath append their names directly.
    if (!text.empty() && text.back() != '/')
        text += '/';
    return text;
}

// "" and "/" (however written) would put the package and its files in the
// working folder or the root.
bool usableStorage(const std::string& path)
{
    // The first test refuses empty and all-slash texts; the normalised comparison also catches
    // spellings such as "/a/..", which reduces to "/".
    return path.find_first_not_of('/') != std::string::npos &&
           std::filesystem::path(path).lexically_normal() != std::filesystem::path("/");
}

// The three notifications through functions; an empty one is skipped.
class DelegateProtocolImpl : public AssetsManagerDelegateProtocol {
public:
    DelegateProtocolImpl(AssetsManager::ErrorCallback onError, AssetsManager::ProgressCallback onProgress,
                         AssetsManager::SuccessCallback onSuccess)
        : _onError(std::move(onError))
        , _onProgress(std::move(onProgress))
        , _onSuccess(std::move(onSuccess))
    {
    }
    void notifyError(AssetsManager::ErrorCode code) override
    {
        // The enum's number is passed on, so UNZIP_ERROR arrives as 3.
        if (_onError)
            _onError(static_cast<int>(code));
    }
    void notifyProgress(int percent) override
    {
        if (_onProgress)
            _onProgress(percent);
    }
    void notifySuccess() override
    {
        if (_onSuccess)
            _onSuccess();
    }

private:
    AssetsManager::ErrorCallback _onError;
    AssetsManager::ProgressCallback _onProgress;
    AssetsManager::SuccessCallback _onSuccess;
};

// The user defaults are missing when their file cannot be made: reads give
// empty texts and writes are logged.
std::string readSetting(const std::string& key)
{
    UserDefault* defaults = UserDefault::getInstance();
    return defaults ? defaults->getStringForKey(key.c_str()) : std::string();
}

void writeSettings(const std::vector<std::pair<std::string, std::string>>& values)
{
    UserDefault* defaults = UserDefault::getInstance();
    if (!defaults) {
        log("AssetsManager: no user defaults to store the version in");
        return;
    }
    for (const auto& [key, value] : values)
        defaults->setStringForKey(key.c_str(), value);
    // One flush after the loop covers all the pairs, so related values are saved together.
    defaults->flush();
}

// The version file and the package: each redirect keeps to the transport rule.
network::DownloaderHints transferHints()
{
    network::DownloaderHints hints;
    // Judges the redirect's target, not its origin: an https address that redirects to plain http
    // on a remote host is refused unless the setting permits http.
    hints.redirectAllowed = [](const std::string&, const std::string& url) { return manifestTransportAllowed(url); };
    return hints;
}

} // namespace

AssetsManager::AssetsManager(const char* packageUrl, const char* versionFileUrl, const char* storagePath)
    : _storagePath(storageFolder(storagePath))
    , _packageUrl(packageUrl ? packageUrl : "")
    , _versionFileUrl(versionFileUrl ? versionFileUrl : "")
    , _downloader(std::make_unique<network::Downloader>(transferHints()))
{
    // The callbacks capture this, which is sound because the downloader belongs to the manager.
    // The flag drops before the error is reported, so a delegate may start a new check from
    // notifyError.
    _downloader->onTaskError = [this](const network::DownloadTask&, int errorCode, int, const std::string&) {
        _isDownloading = false;
        failWith(errorCode == network::DownloadTask::ERROR_FILE_OP_FAILED ? ErrorCode::FILE_ERROR
                                                                          : ErrorCode::NETWORK_ERROR);
    };
    _downloader->onTaskProgress = [this](const network::DownloadTask& task, int64_t, int64_t totalBytesReceived,
                                         int64_t totalBytesExpected) {
        // Filtering by URL keeps a version file without a zip name from reporting progress. The
        // percentage multiplies before dividing: 50 of 200 bytes gives 5000 / 200 = 25, where
        // dividing first would give 0.
        if (!_delegate || !namesZipPackage(task.requestURL))
            return;
        // An unknown size reports 0 %.
        const int64_t percent = totalBytesExpected <= 0 ? 0 : totalBytesReceived * 100 / totalBytesExpected;
        _delegate->notifyProgress(static_cast<int>(percent));
    };
    _downloader->onDataTaskSuccess = [this](const network::DownloadTask&, std::vector<unsigned char>& data) {
        onVersionArrived(std::string(data.begin(), data.end()));
    };
    _downloader->onFileTaskSuccess = [this](const network::DownloadTask&) { startUnpack(); };
}

AssetsManager::~AssetsManager()
{
    if (_ownsDelegate)
        delete _delegate;
    // Cleared before the downloader goes, so a callback made during its teardown would find no
    // delegate to notify.
    _delegate = nullptr;
    _downloader.reset();
}

AssetsManager* AssetsManager::create(const char* packageUrl, const char* versionFileUrl, const char* storagePath,
                                     ErrorCallback errorCallback, ProgressCallback progressCallback,
                                     SuccessCallback successCallback)
{
    // The manager is autoreleased, so the caller must retain it to keep it through the downloads;
    // only the unpack step holds a reference of its own.
    auto* manager = new AssetsManager(packageUrl, versionFileUrl, storagePath);
    manager->_delegate = new DelegateProtocolImpl(std::move(errorCallback), std::move(progressCallback),
                                                  std::move(successCallback));
    manager->_ownsDelegate = true;
    manager->autorelease();
    return manager;
}

std::uint32_t AssetsManager::fnv1a32(const std::string& bytes)
{
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : bytes) {
        // The byte is mixed in before the multiplication, and the product wraps modulo 2^32. The
        // loop variable is unsigned so that bytes above 127 are not sign-extended into the hash.
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

std::string AssetsManager::keyWithHash(const char* prefix, const std::string& url)
{
    // The cast makes hashes from 2^31 upwards negative: 2166136261 is written as -2128831035.
    // Dropping it would change those keys and lose the versions stored under them.
    return std::string(prefix) + std::to_string(static_cast<std::int32_t>(fnv1a32(url)));
}

// Built from the current storage path on each call, so changing that path between download and
// unpack would make the unpack look in another folder.
std::string AssetsManager::packagePath() const { return _storagePath + kPackageName; }
std::string AssetsManager::stagingPath() const { return _storagePath + kStagingName; }

void AssetsManager::setStoragePath(const char* storagePath) { _storagePath = storageFolder(storagePath); }

void AssetsManager::setDelegate(AssetsManagerDelegateProtocol* delegate)
{
    // Setting the same delegate again must stop here: going on would delete an owned delegate and
    // then store the dangling pointer.
    if (delegate == _delegate)
        return;
    if (_ownsDelegate)
        delete _delegate;
    _ownsDelegate = false;
    _delegate = delegate;
}

std::string AssetsManager::getVersion() { return readSetting(keyWithHash(kCurrentVersionKey, _packageUrl)); }

void AssetsManager::deleteVersion()
{
    // The key is kept with an empty text, which getVersion returns like a missing version, so the
    // next non-empty version text counts as new.
    if (UserDefault* defaults = UserDefault::getInstance())
        defaults->setStringForKey(keyWithHash(kCurrentVersionKey, _packageUrl).c_str(), "");
}

void AssetsManager::failWith(ErrorCode code)
{
    if (_delegate)
        _delegate->notifyError(code);
}

bool AssetsManager::transportAllowed(const std::string& url)
{
    if (manifestTransportAllowed(url))
        return true;
    log("AssetsManager: refused %s: https only (plain http to a loopback host or with VEVED_HOTUPDATE_ALLOW_HTTP)",
        url.c_str());
    return false;
}

bool AssetsManager::checkUpdate()
{
    // The first two refusals return false without a notification; a refused transport also reports
    // NETWORK_ERROR.
    if (_versionFileUrl.empty() || _isDownloading)
        return false;
    if (!usableStorage(_storagePath)) {
        log("AssetsManager: refused the storage path \"%s\"", _storagePath.c_str());
        return false;
    }
    if (!transportAllowed(_versionFileUrl)) {
        failWith(ErrorCode::NETWORK_ERROR);
        return false;
    }
    // onVersionArrived appends to this text, so the result of an earlier check has to be cleared
    // first.
    _version.clear();
    // Raised before the task is created, so that an error reported from within that call could
    // still lower it.
    _isDownloading = true;
    _downloader->createDownloadDataTask(_versionFileUrl);
    return true;
}

void AssetsManager::onVersionArrived(const std::string& text)
{
    _version += text;
    // The texts are compared byte for byte, with no ordering: "1.2" and "1.2" plus a line break
    // differ, and a lower number than the installed one also counts as new.
    if (_version == getVersion()) {
        failWith(ErrorCode::NO_NEW_VERSION);
        // Files installed by an earlier run are only found once their folder is among the search
        // paths, so this is needed even when nothing new is fetched.
        installSearchPath();
        _isDownloading = false;
        return;
    }
    // This path ends the check without notifying the delegate; at most a log line tells of it.
    if (_versionFileUrl.empty() || _packageUrl.empty() || !namesZipPackage(_packageUrl)) {
        if (!_packageUrl.empty() && !namesZipPackage(_packageUrl))
            log("AssetsManager: the package URL does not end in \".zip\"; nothing installed");
        _isDownloading = false;
        return;
    }
    _downloadedVersion = readSetting(keyWithHash(kDownloadedVersionKey, _packageUrl));
    if (_downloadedVersion == _version) {
        startUnpack();
        return;
    }
    // The redirect rule covers later hops; this covers the package's first address, which may have
    // been set after the check began.
    if (!transportAllowed(_packageUrl)) {
        _isDownloading = false;
        failWith(ErrorCode::NETWORK_ERROR);
        return;
    }
    // The flag stays up from here until the download fails or finishUnpack runs.
    _downloader->createDownloadFileTask(_packageUrl, packagePath());
}

bool AssetsManager::uncompress(const std::string& packagePath, const std::string& storagePath,
                               const std::string& stagingPath, std::string* error)
{
    // An entry named like the staging folder (or the folder beside it that
    // keeps replaced entries) would land in it again. The package itself
    // may sit in the storage folder: only the staged files move.
    const std::string stagingName = std::filesystem::path(stagingPath).parent_path().filename().string();
    // The staging path ends in "/", so its parent_path is the folder itself and filename gives the
    // bare name. The filter returns false for an entry whose first segment is that name, or that
    // name with ".undo".
    return extractThroughStaging(
        packagePath, storagePath, stagingPath,
        [&stagingName](const std::string& relative) {
            // "a/b.png" gives "a"; with no separator the search returns npos and the whole name is
            // taken.
            const std::string first = relative.substr(0, relative.find_first_of("/\\"));
            return first != stagingName && first != stagingName + ".undo";
        },
        error);
}

namespace {

// The unpacking threads; the process's end waits for the one running (an
// unpack moves its staged files in as a whole or not at all), and its
// completion, which would record the version, is dropped.
WorkerThreads& unpackThreads()
{
    static WorkerThreads* threads =
        WorkerThreads::joinedAtEnd("the assets manager's unpacking", std::chrono::milliseconds(10000));
    return *threads;
}

} // namespace

void AssetsManager::startUnpack()
{
    // Both stay alive until the completion ran on the main thread.
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    scheduler->retain();
    retain();
    // The three paths are copied on the calling thread, and uncompress is static, so the worker
    // reads no member that the main thread might be changing.
    auto unpack = [this, scheduler, package = packagePath(), storage = _storagePath, staging = stagingPath()] {
        std::string error;
        const bool ok = uncompress(package, storage, staging, &error);
        // The result goes back through the scheduler because finishUnpack touches the members, the
        // user defaults, the search paths and the delegate, none of which are locked here.
        scheduler->performFunctionInVevedThread([this, scheduler, ok, error] {
            if (!ProcessEnd::hasBegun())
                finishUnpack(ok, error);
            // This may destroy the manager, so it comes after the last use of its members; the
            // scheduler is reached through the captured copy.
            release();
            scheduler->release();
        });
    };
    unpackThreads().start(std::move(unpack));
}

void AssetsManager::finishUnpack(bool ok, const std::string& error)
{
    _isDownloading = false;
    if (!ok) {
        log("AssetsManager: cannot unpack %s: %s", packagePath().c_str(), error.c_str());
        // The installed version's key is left alone, so the next check still sees the server's
        // version as new.
        writeSettings({{keyWithHash(kDownloadedVersionKey, _packageUrl), ""}});
        failWith(ErrorCode::UNZIP_ERROR);
        return;
    }
    // Written before the delegate hears of the success, so getVersion already returns the new
    // version inside notifySuccess.
    writeSettings(
        {{keyWithHash(kCurrentVersionKey, _packageUrl), _version}, {keyWithHash(kDownloadedVersionKey, _packageUrl), ""}});
    installSearchPath();
    // The package is deleted only on this path; after a failed unpack the file is left where it
    // was.
    std::remove(packagePath().c_str());
    if (_delegate)
        _delegate->notifySuccess();
}

void AssetsManager::installSearchPath()
{
    FileUtils* files = FileUtils::getInstance();
    std::vector<std::string> searchPaths = files->getSearchPaths();
    // Earlier search paths win, so a downloaded file hides a file of the same name further down
    // the list.
    searchPaths.insert(searchPaths.begin(), _storagePath);
    files->setSearchPaths(searchPaths);
}

} // namespace extension
} // namespace veved2d

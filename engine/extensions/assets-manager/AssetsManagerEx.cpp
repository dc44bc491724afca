/*
 * Brings a game's assets up to date: it compares the local manifest with the one on the server,
 * downloads the files that differ and installs them. S, the storage folder, holds installed files;
 * T, its "_temp" sibling, collects an update until it is complete. Control moves through _state:
 * version file, then manifest, then asset jobs, with each downloader callback starting the next
 * step. Asset jobs run from a queue, pass an optional background check and unpack, and end in one
 * function each for success and failure. When none is waiting, T is moved into S and the remote
 * manifest becomes the local one.
 */
#include "engine/extensions/assets-manager/AssetsManagerEx.h"

#include "engine/base/process/AsyncTaskPool.h"
#include "engine/base/Director.h"
#include "engine/base/KeepAlive.h"
#include "engine/base/Log.h"
#include "engine/base/settings/SettingsFile.h"
#include "engine/base/Utils.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/extensions/assets-manager/AssetPaths.h"
#include "engine/extensions/assets-manager/EventListenerAssetsManagerEx.h"
#include "engine/extensions/assets-manager/ZipExtract.h"
#include "engine/network/Downloader.h"
#include "engine/network/Uri.h"
#include "engine/platform/files/FileUtils.h"

#include "VevedBuildSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <set>

namespace veved2d {
namespace extension {

using Code = EventAssetsManagerEx::EventCode;

// These two ids share one space with the asset keys, because the download callbacks tell the tasks
// apart by identifier alone. For that reason startJob refuses an asset whose key equals either of
// them.
const std::string AssetsManagerEx::VERSION_ID = "@version";
const std::string AssetsManagerEx::MANIFEST_ID = "@manifest";

namespace {

const char* const kVerifyFailed = "Asset file verification failed after downloaded";
const char* const kInvalidPath = "Invalid asset path";
const char* const kNeedsHttps = "Manifest must be fetched over https";
// The two names carry meaning in T: under the temp name the manifest is the record of an
// unfinished download, under the final name it says that all files have arrived and only the move
// into S is left.
const char* const kTempManifestName = "project.manifest.temp";
const char* const kManifestName = "project.manifest";
const char* const kMoveFailed = "Unable to move downloaded files into storage";

// The manager's own files in T; an asset of that name would overwrite the
// resume record or pass for a finish under way.
bool isReservedName(const std::string& relative)
{
    // The last test is a prefix match that includes the dot: "project.manifest.temp.tmp" is
    // reserved, "project.manifest.template" is not.
    return relative == kManifestName || relative == kTempManifestName || relative == "version.manifest" ||
           relative.rfind(std::string(kTempManifestName) + ".", 0) == 0;
}

std::string withoutTrailingSeparators(std::string path)
{
    while (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

// The path with "." and ".." steps and doubled separators resolved, without
// a trailing separator ("/" gives "").
std::string normalFolder(const std::string& path)
{
    return withoutTrailingSeparators(std::filesystem::path(path).lexically_normal().string());
}

bool isDigest(const std::string& md5)
{
    // Exactly 32 hex digits. The characters are taken as unsigned because isxdigit is undefined
    // for negative values.
    return md5.size() == 32 &&
           std::all_of(md5.begin(), md5.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

bool sameDigest(const std::string& a, const std::string& b)
{
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has. Case is ignored, so "AB" matches "ab".
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Whether the folder is the other one or holds it: both taken as given
// (normalised) and as resolved on disk where they exist.
bool folderHolds(const std::string& outer, const std::string& inner)
{
    auto holds = [](const std::string& a, const std::string& b) {
        // The character after the prefix must be a separator: "/a/b" holds "/a/b/c" but not
        // "/a/bc". An empty outer path is what normalFolder makes of "/", and the root holds
        // everything.
        return a.empty() || b == a || (b.size() > a.size() && b.compare(0, a.size(), a) == 0 && b[a.size()] == '/');
    };
    std::error_code error;
    const std::string realOuter = normalFolder(std::filesystem::weakly_canonical(outer, error).string());
    // Saved at once, since the next weakly_canonical call reuses error and would wipe out a
    // failure of the first.
    const bool resolvedOuter = !error;
    const std::string realInner = normalFolder(std::filesystem::weakly_canonical(inner, error).string());
    const bool resolved = resolvedOuter && !error;
    return holds(normalFolder(outer), normalFolder(inner)) || (resolved && holds(realOuter, realInner));
}

// The format must have exactly one %d, which is why the count is narrowed to int. Text beyond 127
// characters is cut off by snprintf.
std::string formatCount(const char* format, size_t count)
{
    char text[128];
    std::snprintf(text, sizeof text, format, static_cast<int>(count));
    return text;
}

} // namespace

// One digest check and/or unpack on the task pool's worker.
struct AssetsManagerEx::BackgroundJob {
    std::string id;
    std::string path;
    bool checkDigest = false;
    bool unpack = false;
    std::string digest;
    std::string tempRoot;
    // Outside T, so a cut unpack never reaches S.
    std::string staging;
    bool verified = false;
    bool unpacked = false;
};

AssetsManagerEx* AssetsManagerEx::create(const std::string& manifestUrl, const std::string& storagePath)
{
    auto* manager = new AssetsManagerEx(manifestUrl, storagePath);
    // The manager goes back autoreleased, so a caller that wants to keep it has to retain it.
    manager->autorelease();
    return manager;
}

AssetsManagerEx::AssetsManagerEx(const std::string& manifestUrl, const std::string& storagePath)
    : _eventName(EventListenerAssetsManagerEx::eventNameOf(this))
    , _eventDispatcher(Director::getInstance()->getEventDispatcher())
    , _fileUtils(FileUtils::getInstance())
    , _manifestUrl(manifestUrl)
{
    network::DownloaderHints hints;
    hints.countOfMaxProcessingTasks = 32;
    hints.timeoutInSeconds = 45;
    hints.tempFileNameSuffix = ".tmp";
    // Partial files wait in a folder of their own, named from the target:
    // no temporary name equals an asset's, and a resume finds them.
    hints.tempFileName = [this](const std::string& target) {
        // Read when the downloader asks, not now: assignStoragePath sets these paths only further
        // down. With S "/data/game/", the target "/data/game_temp/img/a.png" gets the partial file
        // "/data/game_parts/img/a.png.tmp", the same name removeStaleTempFile builds.
        const std::string& root = _tempStoragePath;
        if (!root.empty() && target.compare(0, root.size(), root) == 0)
            return _partsPath + target.substr(root.size()) + ".tmp";
        return target + ".tmp";
    };
    // The manifests decide what gets installed: their redirects keep to the
    // transport rule too.
    hints.redirectAllowed = [](const std::string& id, const std::string& url) {
        return (id != VERSION_ID && id != MANIFEST_ID) || manifestTransportAllowed(url);
    };
    _downloader = std::make_shared<network::Downloader>(hints);
    // Each callback keeps the manager: the events it sends may run a
    // handler that drops it.
    _downloader->onTaskError = [this](const network::DownloadTask& task, int errorCode, int internalCode,
                                      const std::string& message) {
        KeepAlive keep(this);
        onDownloadError(task, errorCode, internalCode, message);
    };
    _downloader->onTaskProgress = [this](const network::DownloadTask& task, int64_t, int64_t totalReceived,
                                         int64_t totalExpected) {
        KeepAlive keep(this);
        // The argument order turns round here: onDownloadProgress takes the expected total before
        // the bytes received.
        onDownloadProgress(static_cast<double>(totalExpected), static_cast<double>(totalReceived), task.requestURL,
                           task.identifier);
    };
    _downloader->onFileTaskSuccess = [this](const network::DownloadTask& task) {
        KeepAlive keep(this);
        onDownloadSuccess(task.requestURL, task.storagePath, task.identifier);
    };

    // With a refused path the constructor stops before any manifest is read and before any folder
    // is created.
    if (!_fileUtils || !assignStoragePath(storagePath)) {
        sendEvent(Code::NO_LOCAL_MANIFEST);
        return;
    }
    _tempVersionPath = _tempStoragePath + "version.manifest";
    _cacheManifestPath = _storagePath + kManifestName;
    _tempManifestPath = _tempStoragePath + kTempManifestName;
    // A finish cut short left the renamed manifest in T: complete it first.
    if (_fileUtils->isFileExist(_tempStoragePath + kManifestName))
        moveTempFilesIntoStorage();
    // Runs after a completed move, so that chooseLocalManifest already finds the newly installed
    // manifest in S.
    setUpManifests();
}

AssetsManagerEx::~AssetsManagerEx()
{
    // The callbacks hold a plain pointer to the manager and the downloader is shared, so they are
    // cut before anything else goes. A late call would otherwise work on a destroyed object.
    if (_downloader) {
        _downloader->onTaskError = nullptr;
        _downloader->onTaskProgress = nullptr;
        _downloader->onFileTaskSuccess = nullptr;
    }
    _localManifest.reset();
    _tempManifest.reset();
    _remoteManifest.reset();
    _downloader.reset();
}

bool AssetsManagerEx::assignStoragePath(const std::string& storagePath)
{
    // A relative path is taken below the writable path. Never a root whose
    // removal would take the user's files with it.
    const std::string writable = _fileUtils->getWritablePath();
    const std::string full = _fileUtils->isAbsolutePath(storagePath) ? storagePath : writable + storagePath;
    // Removing S (an older cache, removeDownloadedVersion) must never take
    // the writable folder with it.
    if (writable.empty() || folderHolds(full, writable)) {
        log("AssetsManagerEx: refused the storage path \"%s\": it is or holds the writable folder",
            storagePath.c_str());
        return false;
    }
    _storagePath = full;
    if (_storagePath.back() != '/')
        _storagePath += '/';
    // T and the parts folder lie beside S, not in it: "/data/game/" gives "/data/game_temp/" and
    // "/data/game_parts/". Emptying S in chooseLocalManifest therefore leaves an unfinished update
    // alone.
    _tempStoragePath = _storagePath.substr(0, _storagePath.size() - 1) + "_temp/";
    _partsPath = _storagePath.substr(0, _storagePath.size() - 1) + "_parts/";
    _fileUtils->createDirectory(_storagePath);
    _fileUtils->createDirectory(_tempStoragePath);
    return true;
}

// The path comes from a manifest, so anything unsafe or reserved is ignored before it can reach
// removeFile. With keepPartial the finished file in T goes but the partial one stays for the
// downloader to resume.
void AssetsManagerEx::removeStaleTempFile(const std::string& relative, bool keepPartial)
{
    if (!isSafeRelativePath(relative) || isReservedName(relative))
        return;
    _fileUtils->removeFile(_tempStoragePath + relative);
    if (!keepPartial)
        _fileUtils->removeFile(_partsPath + relative + ".tmp");
}

// Both go together, as partial files are of use only with the record kept in T. T is not created
// again here; beginUpdate does that before it writes.
void AssetsManagerEx::removeTempFolders()
{
    _fileUtils->removeDirectory(_tempStoragePath);
    _fileUtils->removeDirectory(_partsPath);
}

// Three manifests are set up: the local one, the record of an unfinished update, and an empty
// remote one to be filled by downloads. Without a record file _tempManifest stays as an unloaded
// object, which beginUpdate treats as a fresh start; a record that exists but cannot be read costs
// T and the parts folder.
void AssetsManagerEx::setUpManifests()
{
    _inited = true;
    _localManifest.adopt(new Manifest());
    chooseLocalManifest();
    _tempManifest.adopt(new Manifest());
    _tempManifest->loadFromFile(_tempManifestPath);
    if (_fileUtils->isFileExist(_tempManifestPath) && !_tempManifest->isLoaded()) {
        removeTempFolders();
        _tempManifest.reset();
    }
    _remoteManifest.adopt(new Manifest());
}

// Picks the newer of the shipped manifest and the one cached in S by an earlier update. The
// shipped one is required: if it does not load, the cached one is dropped too and
// NO_LOCAL_MANIFEST is sent.
void AssetsManagerEx::chooseLocalManifest()
{
    Manifest* cached = nullptr;
    if (_fileUtils->isFileExist(_cacheManifestPath)) {
        cached = new Manifest(_cacheManifestPath);
        // A cached manifest that does not load is deleted, and the shipped one is used as if there
        // had been no update.
        if (!cached->isLoaded()) {
            _fileUtils->removeFile(_cacheManifestPath);
            cached->release();
            cached = nullptr;
        }
    }
    // The shipped manifest must not be found inside the storage folder.
    const std::vector<std::string> saved = _fileUtils->getSearchPaths();
    if (cached) {
        std::vector<std::string> paths = saved;
        for (const std::string& path : cached->getSearchPaths()) {
            auto it = std::find(paths.begin(), paths.end(), path);
            if (it != paths.end())
                paths.erase(it);
        }
        _fileUtils->setSearchPaths(paths);
    }
    _localManifest->loadFromFile(_manifestUrl);
    // The saved search paths go back before activateLocalManifest installs those of the chosen
    // manifest.
    if (cached)
        _fileUtils->setSearchPaths(saved);

    if (!_localManifest->isLoaded()) {
        if (cached)
            cached->release();
        sendEvent(Code::NO_LOCAL_MANIFEST);
        return;
    }
    if (cached) {
        // A tie goes to the shipped manifest. S is then emptied, manifest included, because its
        // files belong to a version that is no longer newer than the shipped one.
        if (_localManifest->isNotOlderThan(cached, _versionCompareHandle)) {
            _fileUtils->removeDirectory(_storagePath);
            _fileUtils->createDirectory(_storagePath);
            cached->release();
        } else {
            _localManifest = cached;
            // The assignment took its own reference, so the one from new is given up here.
            cached->release();
        }
    }
    activateLocalManifest();
}

void AssetsManagerEx::activateLocalManifest()
{
    // Points into the map owned by _localManifest. Whoever replaces that manifest must call this
    // function again, as finishUpdate does, or fullPathOf would read a map that is gone.
    _assets = &_localManifest->getAssets();
    _localManifest->installSearchPaths();
}

bool AssetsManagerEx::usable() const
{
    return _inited && _localManifest && _localManifest->isLoaded();
}

// Frees _updateEntry before dispatching, so a handler may call checkUpdate or update straight from
// the event. A found version ends a check but not an update; progress and finished assets end
// neither. ASSET_FAILED falls under the default, so the entry is already free while other
// downloads go on, and update() then relies on State::UPDATING to do nothing.
void AssetsManagerEx::sendEvent(Code code, const std::string& assetId, const std::string& message, int errorCode,
                                int internalCode)
{
    switch (code) {
    case Code::NEW_VERSION_AVAILABLE:
        if (_updateEntry == UpdateEntry::CHECK)
            _updateEntry = UpdateEntry::NONE;
        break;
    case Code::PROGRESS:
    case Code::ASSET_DONE:
        break;
    default:
        _updateEntry = UpdateEntry::NONE;
        break;
    }
    EventAssetsManagerEx event(_eventName, this, code, _percent, _percentByFile, assetId, message, errorCode,
                               internalCode);
    if (_eventDispatcher)
        _eventDispatcher->dispatchEvent(&event);
}

std::string AssetsManagerEx::fullPathOf(const std::string& key) const
{
    if (!_assets)
        return std::string();
    auto it = _assets->find(key);
    return it == _assets->end() ? std::string() : _storagePath + it->second.path;
}

void AssetsManagerEx::removeDownloadedVersion()
{
    if (_storagePath.empty())
        return;
    _fileUtils->removeDirectory(_storagePath);
    removeTempFolders();
}

// Asks for the version without installing. Once NEEDS_UPDATE, FAILED or CURRENT is reached, the
// answer comes from the state alone, with no new download. A call made while another check or
// update holds the entry is ignored.
void AssetsManagerEx::checkUpdate()
{
    if (_updateEntry != UpdateEntry::NONE)
        return;
    if (!usable()) {
        sendEvent(Code::NO_LOCAL_MANIFEST);
        return;
    }
    _updateEntry = UpdateEntry::CHECK;
    switch (_state) {
    case State::UNCHECKED:
    case State::VERSION_PENDING:
        fetchVersionFile();
        break;
    case State::NEEDS_UPDATE:
    case State::FAILED:
        sendEvent(Code::NEW_VERSION_AVAILABLE);
        break;
    case State::CURRENT:
        sendEvent(Code::ALREADY_CURRENT);
        break;
    default:
        break;
    }
}

// Takes up the work at whatever step _state shows, so it serves as first start, as continuation
// after checkUpdate and as retry. The entry UPDATE is what later makes readVersionFile and
// readManifestFile go on instead of stopping at the report.
void AssetsManagerEx::update()
{
    if (_updateEntry != UpdateEntry::NONE)
        return;
    if (!usable()) {
        sendEvent(Code::NO_LOCAL_MANIFEST);
        return;
    }
    _updateEntry = UpdateEntry::UPDATE;
    switch (_state) {
    case State::UNCHECKED:
        _state = State::VERSION_PENDING;
        fetchVersionFile();
        break;
    case State::VERSION_PENDING:
        fetchVersionFile();
        break;
    case State::VERSION_LOADED:
        readVersionFile();
        break;
    case State::MANIFEST_PENDING:
        fetchManifestFile();
        break;
    case State::MANIFEST_LOADED:
        readManifestFile();
        break;
    case State::NEEDS_UPDATE:
    case State::FAILED:
        // A failed manifest download also leads here with State::FAILED; as no remote manifest is
        // loaded then, the manifest is fetched again rather than the assets.
        if (!_remoteManifest->isLoaded()) {
            _state = State::MANIFEST_PENDING;
            fetchManifestFile();
        } else if (_state == State::NEEDS_UPDATE) {
            beginUpdate();
        } else if (_failedJobs.empty()) {
            // Reached after a failed move in finishUpdate, where no asset is left to retry. No
            // event would follow to free the entry, so it is freed by hand.
            _updateEntry = UpdateEntry::NONE;
        } else {
            // A failed update retries the assets that failed.
            startAssetDownloads(_failedJobs);
        }
        break;
    case State::UPDATING:
    case State::UNZIPPING:
    case State::CURRENT:
        _updateEntry = UpdateEntry::NONE;
        break;
    // The download under way finishes by itself, and with the entry left at UPDATE its result
    // leads on into the update.
    case State::VERSION_DOWNLOADING:
    case State::MANIFEST_DOWNLOADING:
        break;
    }
}

void AssetsManagerEx::downloadFailedAssets()
{
    startAssetDownloads(_failedJobs);
}

// On refusal it reports the failure and puts the state back to UNCHECKED, so the next checkUpdate
// or update starts over from the version file. Callers have to return at once.
bool AssetsManagerEx::manifestUrlAllowed(const std::string& url)
{
    // The manifests decide what gets installed.
    if (manifestTransportAllowed(url))
        return true;
    sendEvent(Code::MANIFEST_DOWNLOAD_FAILED, "", kNeedsHttps);
    _state = State::UNCHECKED;
    return false;
}

// The version file is a small first step that can save fetching the whole manifest. A local
// manifest that names no version file goes straight to the manifest.
void AssetsManagerEx::fetchVersionFile()
{
    if (_state != State::UNCHECKED && _state != State::VERSION_PENDING)
        return;
    const std::string url = _localManifest->getVersionFileUrl();
    if (url.empty()) {
        _state = State::MANIFEST_PENDING;
        fetchManifestFile();
        return;
    }
    if (!manifestUrlAllowed(url))
        return;
    // The state changes before the task exists, so that a callback arriving during the call would
    // not have its own state overwritten afterwards.
    _state = State::VERSION_DOWNLOADING;
    _downloader->createDownloadFileTask(url, _tempVersionPath, VERSION_ID);
}

void AssetsManagerEx::readVersionFile()
{
    if (_state != State::VERSION_LOADED)
        return;
    _remoteManifest->loadVersionFromFile(_tempVersionPath);
    // An unreadable version file is handled like a missing one: the full manifest decides.
    if (!_remoteManifest->isVersionLoaded()) {
        _state = State::MANIFEST_PENDING;
        fetchManifestFile();
        return;
    }
    if (_localManifest->isNotOlderThan(_remoteManifest.get(), _versionCompareHandle)) {
        _state = State::CURRENT;
        // With nothing to install, leftovers of an earlier unfinished update have no use either.
        removeTempFolders();
        sendEvent(Code::ALREADY_CURRENT);
        return;
    }
    _state = State::NEEDS_UPDATE;
    // Read before the event because a handler may call update() itself. That call already starts
    // the manifest download; testing the entry afterwards would find UPDATE and start a second
    // one.
    const bool updating = _updateEntry == UpdateEntry::UPDATE;
    sendEvent(Code::NEW_VERSION_AVAILABLE);
    if (updating) {
        _state = State::MANIFEST_PENDING;
        fetchManifestFile();
    }
}

void AssetsManagerEx::fetchManifestFile()
{
    if (_state != State::MANIFEST_PENDING)
        return;
    // The version file just read may name a newer manifest address, so it is preferred to the
    // local manifest's.
    const std::string url = _remoteManifest->isVersionLoaded() ? _remoteManifest->getManifestFileUrl()
                                                               : _localManifest->getManifestFileUrl();
    if (url.empty()) {
        sendEvent(Code::MANIFEST_DOWNLOAD_FAILED);
        _state = State::UNCHECKED;
        return;
    }
    if (!manifestUrlAllowed(url))
        return;
    _state = State::MANIFEST_DOWNLOADING;
    // The download replaces the resume record on disk. Its content is not lost, since
    // setUpManifests has read it into _tempManifest, and beginUpdate compares against that copy.
    _downloader->createDownloadFileTask(url, _tempManifestPath, MANIFEST_ID);
}

void AssetsManagerEx::readManifestFile()
{
    if (_state != State::MANIFEST_LOADED)
        return;
    _remoteManifest->loadFromFile(_tempManifestPath);
    if (!_remoteManifest->isLoaded()) {
        sendEvent(Code::MANIFEST_PARSE_FAILED);
        _state = State::UNCHECKED;
        return;
    }
    if (_localManifest->isNotOlderThan(_remoteManifest.get(), _versionCompareHandle)) {
        _state = State::CURRENT;
        removeTempFolders();
        sendEvent(Code::ALREADY_CURRENT);
        return;
    }
    _state = State::NEEDS_UPDATE;
    sendEvent(Code::NEW_VERSION_AVAILABLE);
    // If a handler of the event has already called update(), the state is past NEEDS_UPDATE and
    // beginUpdate returns without doing anything.
    if (_updateEntry == UpdateEntry::UPDATE)
        beginUpdate();
}

void AssetsManagerEx::onDownloadProgress(double total, double received, const std::string& /*url*/,
                                         const std::string& id)
{
    if (id == VERSION_ID || id == MANIFEST_ID) {
        _percent = total > 0 ? static_cast<float>(received * 100 / total) : 0.0f;
        sendEvent(Code::PROGRESS, id);
        return;
    }
    // Reports for ids outside the current set of jobs must not enter the totals.
    auto job = _downloadJobs.find(id);
    if (job == _downloadJobs.end())
        return;
    double sum = 0;
    auto own = _downloadedSize.find(id);
    if (own != _downloadedSize.end())
        own->second = received;
    for (const auto& entry : _downloadedSize)
        sum += entry.second;
    if (own == _downloadedSize.end()) {
        setTempState(id, Manifest::DownloadState::IN_PROGRESS);
        _downloadedSize[id] = received;
        // Assets without a size in the manifest add theirs at their first report, and the overall
        // percentage starts once all sizes are known. With sizes 100, 0 and 200 the sum begins at
        // 300 with two of three collected; a first report of 50 for the second asset makes it 350
        // and enables the total.
        if (job->second.size == 0) {
            _totalSize += total;
            ++_sizeCollected;
            if (_sizeCollected == _totalToDownload)
                _totalEnabled = true;
        }
    }
    if (_totalEnabled && _state == State::UPDATING) {
        const float current = _totalSize > 0 ? static_cast<float>(sum * 100 / _totalSize) : 0.0f;
        // One event per whole percent: going from 41.2 to 41.9 stays silent, reaching 42 is sent.
        if (std::trunc(current) != std::trunc(_percent)) {
            _percent = current;
            sendEvent(Code::PROGRESS, id);
        }
    }
}

// Sends a finished file the way it needs: version and manifest to their readers, assets through
// verification and unpacking to onJobSucceeded or onJobFailed. Each asset must end in exactly one
// of those two, or its download slot and waiting count are never given back.
void AssetsManagerEx::onDownloadSuccess(const std::string& /*url*/, const std::string& storagePath,
                                        const std::string& id)
{
    if (id == VERSION_ID) {
        _state = State::VERSION_LOADED;
        readVersionFile();
        return;
    }
    if (id == MANIFEST_ID) {
        _state = State::MANIFEST_LOADED;
        readManifestFile();
        return;
    }
    const Manifest::AssetEntry* remote = nullptr;
    if (_remoteManifest) {
        auto it = _remoteManifest->getAssets().find(id);
        if (it != _remoteManifest->getAssets().end())
            remote = &it->second;
    }
    if (!remote) {
        // Nothing vouches for a file the remote manifest does not list.
        _fileUtils->removeFile(storagePath);
        onJobFailed(id, kVerifyFailed, 0, 0);
        return;
    }
    // Copied because the callback below is outside code, and a reference into the manifest's map
    // might not outlive what it does.
    const Manifest::AssetEntry entry = *remote;
    if (_verifyCallback) {
        if (!_verifyCallback(storagePath, entry)) {
            onJobFailed(id, kVerifyFailed, 0, 0);
            return;
        }
        // The callback's verdict replaces the digest check, so only the unpacking is left for the
        // background.
        if (entry.compressed)
            runInBackground(id, storagePath, false, true, std::string());
        else
            onJobSucceeded(id, storagePath);
        return;
    }
    // Without a callback a digest in the manifest must match the file; any
    // other "md5" text is no digest and is taken as written.
    const bool checkDigest = isDigest(entry.md5);
    if (checkDigest || entry.compressed)
        runInBackground(id, storagePath, checkDigest, entry.compressed, entry.md5);
    else
        onJobSucceeded(id, storagePath);
}

void AssetsManagerEx::onDownloadError(const network::DownloadTask& task, int errorCode, int internalCode,
                                      const std::string& message)
{
    const std::string id = task.identifier;
    if (id == VERSION_ID) {
        // A missing version file is no error: the manifest still tells.
        _state = State::MANIFEST_PENDING;
        fetchManifestFile();
    } else if (id == MANIFEST_ID) {
        sendEvent(Code::MANIFEST_DOWNLOAD_FAILED, id, message, errorCode, internalCode);
        // With no remote manifest loaded, update() answers this state by fetching the manifest
        // again.
        _state = State::FAILED;
    } else {
        onJobFailed(id, message, errorCode, internalCode);
    }
}

// During an update _tempManifest and _remoteManifest are the same object, so the states set here
// are what saveTempManifest writes out as the resume record.
void AssetsManagerEx::setTempState(const std::string& id, Manifest::DownloadState state)
{
    if (_tempManifest)
        _tempManifest->setAssetState(id, state);
}

void AssetsManagerEx::saveTempManifest()
{
    if (_tempManifest)
        _tempManifest->writeToFile(_tempManifestPath);
}

// Turns the difference between the local and remote manifests into download jobs, either from
// scratch or on top of the record of an unfinished update of the same version. The counters are
// reset first because queueAllJobs adds to them.
void AssetsManagerEx::beginUpdate()
{
    if (_state != State::NEEDS_UPDATE)
        return;
    _state = State::UPDATING;
    _failedJobs.clear();
    _downloadJobs.clear();
    _nextSavePoint = 0;
    _percent = _percentByFile = 0;
    _totalToDownload = _totalWaitToDownload = 0;
    _totalSize = 0;
    _sizeCollected = 0;
    _downloadedSize.clear();
    _totalEnabled = false;

    // A resume takes the remote manifest as it is now: an asset the record
    // has done with the remote digest stays, every other one of the diff
    // gets a job (its stale files go first, its partial file only when the
    // record names another path or digest), and the record becomes the
    // remote manifest with those states.
    const bool resuming =
        _tempManifest && _tempManifest->isLoaded() && _tempManifest->sameVersionAs(_remoteManifest.get());
    if (resuming) {
        // Kept while T's record is replaced below.
        KeepAlive keepRecord(_tempManifest.get());
        const Manifest* record = _tempManifest.get();
        const auto changes = _localManifest->diffAgainst(_remoteManifest.get());
        std::set<std::string> kept;
        for (const auto& [key, change] : changes) {
            if (change.kind == Manifest::DiffKind::REMOVED)
                continue;
            const auto recorded = record->getAssets().find(key);
            // Say the record lists three files. One marked done with an unchanged digest is kept;
            // one half loaded with an unchanged digest gets a job that resumes its partial file;
            // one whose digest changed loses both files and starts from zero.
            const bool same = recorded != record->getAssets().end() && recorded->second.path == change.entry.path &&
                              sameDigest(recorded->second.md5, change.entry.md5);
            if (same && recorded->second.downloadState == static_cast<int>(Manifest::DownloadState::DONE)) {
                kept.insert(key);
                _remoteManifest->setAssetState(key, Manifest::DownloadState::DONE);
                continue;
            }
            // The partial file of the same content is resumed; the digest
            // check after the transfer still judges it.
            removeStaleTempFile(change.entry.path, same);
            _downloadJobs.emplace(key, DownloadJob{assetUrl(_remoteManifest->getPackageUrl(), change.entry.path),
                                                   _tempStoragePath + change.entry.path, key, change.entry.size});
            _remoteManifest->setAssetState(key, Manifest::DownloadState::NOT_STARTED);
        }
        // Done files the remote manifest no longer wants from T go too.
        for (const auto& [key, entry] : record->getAssets()) {
            if (entry.downloadState == static_cast<int>(Manifest::DownloadState::DONE) && !kept.count(key) &&
                !_downloadJobs.count(key))
                removeStaleTempFile(entry.path);
        }
        // Must come before the jobs start, so that the states they set land in the new record and
        // not in the old one.
        _tempManifest = _remoteManifest.get();
        _remoteManifest->writeToFile(_tempManifestPath);
        _totalToDownload = _totalWaitToDownload = static_cast<int>(_downloadJobs.size());
        const size_t count = _downloadJobs.size();
        // If every file was already done there are no jobs, and the pump goes straight on to
        // finishUpdate.
        queueAllJobs();
        sendEvent(Code::PROGRESS, "",
                  formatCount("Resuming from previous unfinished update, %d files remains to be finished.", count));
        return;
    }

    if (_tempManifest) {
        // This also deletes the manifest just downloaded into T. It is already loaded in
        // _remoteManifest and is written again below, once T has been recreated.
        removeTempFolders();
        _tempManifest.reset();
    }
    _fileUtils->createDirectory(_tempStoragePath);
    _tempManifest = _remoteManifest.get();
    const auto changes = _localManifest->diffAgainst(_remoteManifest.get());
    // A new version without changed files still has to be installed, or the local version would
    // stay behind and the same update would be found again.
    if (changes.empty()) {
        _remoteManifest->writeToFile(_tempManifestPath);
        finishUpdate();
        return;
    }
    for (const auto& [key, change] : changes) {
        if (change.kind == Manifest::DiffKind::REMOVED)
            continue;
        // Jobs write into T only, so the files in S stay as the local manifest describes them
        // until the whole set is there.
        _downloadJobs.emplace(key, DownloadJob{assetUrl(_remoteManifest->getPackageUrl(), change.entry.path),
                                               _tempStoragePath + change.entry.path, key, change.entry.size});
        _tempManifest->setAssetState(key, Manifest::DownloadState::NOT_STARTED);
    }
    // Written once the states are in, so a stop before the first save
    // point still resumes with every file.
    _remoteManifest->writeToFile(_tempManifestPath);
    const size_t count = _downloadJobs.size();
    _totalToDownload = _totalWaitToDownload = static_cast<int>(count);
    queueAllJobs();
    sendEvent(Code::PROGRESS, "", formatCount("Start to update %d files from remote package.", count));
}

// Runs the given jobs as a new round with fresh counters. _failedJobs is left as it is:
// onJobSucceeded removes an entry once its retry works, so whatever remains at the end has failed
// again.
void AssetsManagerEx::startAssetDownloads(const DownloadJobs& given)
{
    if (!_inited) {
        sendEvent(Code::NO_LOCAL_MANIFEST);
        return;
    }
    if (_state == State::UPDATING || !_localManifest || !_localManifest->isLoaded() || !_remoteManifest ||
        !_remoteManifest->isLoaded())
        return;
    // Nothing to retry: finishing now would install the remote manifest
    // without its files.
    if (given.empty())
        return;
    // The argument may be _failedJobs itself, which changes while the jobs run.
    const DownloadJobs jobs = given;
    _state = State::UPDATING;
    _downloadJobs = jobs;
    _downloadedSize.clear();
    _percent = _percentByFile = 0;
    _totalSize = 0;
    _sizeCollected = 0;
    _nextSavePoint = 0;
    _totalEnabled = false;
    _totalToDownload = _totalWaitToDownload = static_cast<int>(jobs.size());
    queueAllJobs();
}

// Expects the caller to have set _totalToDownload and _totalWaitToDownload and cleared the size
// sums. Jobs with a known size are summed up now; those without one are left for
// onDownloadProgress to add.
void AssetsManagerEx::queueAllJobs()
{
    _queue.clear();
    for (const auto& [id, job] : _downloadJobs) {
        _queue.push_back(id);
        if (job.size > 0) {
            _totalSize += job.size;
            ++_sizeCollected;
        }
    }
    if (_sizeCollected == _totalToDownload)
        _totalEnabled = true;
    pumpDownloadQueue();
}

bool AssetsManagerEx::startJob(const std::string& id)
{
    auto it = _downloadJobs.find(id);
    if (it == _downloadJobs.end())
        return false;
    const DownloadJob job = it->second;
    const std::string& root = _tempStoragePath;
    const bool inTemp = job.storagePath.compare(0, root.size(), root) == 0;
    const std::string relative = inTemp ? job.storagePath.substr(root.size()) : std::string();
    // The server names the files; none may land outside T.
    if (id == VERSION_ID || id == MANIFEST_ID || !inTemp || !isSafeRelativePath(relative) ||
        isReservedName(relative)) {
        // No slot has been taken yet, so the failure is only recorded. onJobFailed would give back
        // a slot that belongs to another download.
        recordFailure(id, kInvalidPath, 0, 0);
        return false;
    }
    // Counted before the task is created, so a failure reported during that call finds a slot to
    // give back.
    ++_currentTasks;
    _fileUtils->createDirectory(parentDirectory(job.storagePath));
    setTempState(id, Manifest::DownloadState::IN_PROGRESS);
    _downloader->createDownloadFileTask(job.url, job.storagePath, id);
    return true;
}

// Fills the free slots from the queue and finishes the round when nothing is left waiting.
// Starting a job can lead back here through an event handler or a callback; such an inner call
// only sets _pumpAgain, and the outer loop goes round once more instead of nesting.
void AssetsManagerEx::pumpDownloadQueue()
{
    if (_pumping) {
        _pumpAgain = true;
        return;
    }
    do {
        if (_totalWaitToDownload == 0) {
            onAllJobsFinished();
            return;
        }
        _pumping = true;
        _pumpAgain = false;
        // At least one job runs at a time, even if the limit is set to zero or below. Jobs are
        // taken from the back of the queue.
        while (_currentTasks < std::max(1, _maxConcurrentTask) && !_queue.empty()) {
            const std::string id = _queue.back();
            _queue.pop_back();
            startJob(id);
        }
        _pumping = false;
    } while (_pumpAgain);
    // Checked again because jobs refused by startJob lower the count without any later callback to
    // notice it.
    if (_totalWaitToDownload == 0) {
        onAllJobsFinished();
        return;
    }
    // Limits how often the record is written. With 20 files the first success gives 0.05, which is
    // above 0, so it saves and moves the mark to 0.1; the third gives 0.15 and saves again.
    if (_percentByFile / 100 > _nextSavePoint) {
        saveTempManifest();
        _nextSavePoint += 0.1f;
    }
}

void AssetsManagerEx::onJobSucceeded(const std::string& id, const std::string& /*storagePath*/)
{
    setTempState(id, Manifest::DownloadState::DONE);
    _failedJobs.erase(id);
    // Only ids of the current round count. With four jobs and one still waiting, three are done
    // and the percentage is 75.
    if (_downloadJobs.count(id)) {
        --_totalWaitToDownload;
        const int done = _totalToDownload - _totalWaitToDownload;
        _percentByFile = _totalToDownload > 0
                             ? 100.0f * static_cast<float>(done) / static_cast<float>(_totalToDownload)
                             : 100.0f;
        _percent = _percentByFile;
        sendEvent(Code::PROGRESS);
    }
    sendEvent(Code::ASSET_DONE, id);
    _currentTasks = std::max(0, _currentTasks - 1);
    pumpDownloadQueue();
}

// Books the failure without freeing a slot or pumping, which startJob needs and onJobFailed adds.
// The waiting count drops here too, so a round with failures still comes to its end.
void AssetsManagerEx::recordFailure(const std::string& id, const std::string& message, int errorCode,
                                    int internalCode)
{
    auto it = _downloadJobs.find(id);
    if (it != _downloadJobs.end()) {
        --_totalWaitToDownload;
        _failedJobs.emplace(id, it->second);
    }
    sendEvent(Code::ASSET_FAILED, id, message, errorCode, internalCode);
    // Set back so that the record never shows the file as done, and a resumed update fetches it
    // again.
    setTempState(id, Manifest::DownloadState::NOT_STARTED);
}

void AssetsManagerEx::onJobFailed(const std::string& id, const std::string& message, int errorCode,
                                  int internalCode)
{
    recordFailure(id, message, errorCode, internalCode);
    _currentTasks = std::max(0, _currentTasks - 1);
    pumpDownloadQueue();
}

void AssetsManagerEx::onAllJobsFinished()
{
    if (!_failedJobs.empty()) {
        // The finished files stay marked in the record, so even after a restart only the others
        // have to be loaded.
        saveTempManifest();
        _state = State::FAILED;
        sendEvent(Code::UPDATE_INCOMPLETE);
    } else if (_state == State::UPDATING) {
        finishUpdate();
    }
}

// Also called by the constructor to complete an interrupted move, so it must work on a T that is
// already partly emptied. A missing T means there is nothing to do and counts as success.
bool AssetsManagerEx::moveTempFilesIntoStorage()
{
    const std::string& temp = _tempStoragePath;
    if (!_fileUtils->isDirectoryExist(temp))
        return true;
    // The version file is T's alone. The manifest goes last: once it is in
    // S, all its files are.
    _fileUtils->removeFile(_tempVersionPath);
    const std::string manifest = temp + kManifestName;
    bool ok = moveTree(temp, _storagePath, kManifestName);
    if (ok && _fileUtils->isFileExist(manifest))
        ok = _fileUtils->renameFile(manifest, _cacheManifestPath);
    // T is kept when a step failed, since it still holds the files a later attempt has to move.
    if (ok)
        removeTempFolders();
    return ok;
}

void AssetsManagerEx::finishUpdate()
{
    // This rename is the mark the constructor looks for. From here on an interruption leads to
    // completing the move, not to resuming downloads.
    _fileUtils->renameFile(_tempStoragePath, kTempManifestName, kManifestName);
    if (!moveTempFilesIntoStorage()) {
        // The old manifest stays local; T keeps its renamed manifest, so the
        // next construction completes the move.
        _state = State::FAILED;
        sendEvent(Code::UPDATE_INCOMPLETE, "", kMoveFailed);
        return;
    }
    _localManifest = _remoteManifest.get();
    _remoteManifest.reset();
    // The manifest was loaded from T, which has just been removed, so its root is set to S before
    // activateLocalManifest installs the search paths.
    _localManifest->setRootPath(_storagePath);
    activateLocalManifest();
    _state = State::CURRENT;
    sendEvent(Code::UPDATE_DONE);
}

// Hashing and unpacking can take long, so they run on the pool. The worker receives copies of all
// it needs in the job and does not touch the manager's members.
void AssetsManagerEx::runInBackground(const std::string& id, const std::string& path, bool checkDigest,
                                      bool unpack, const std::string& digest)
{
    auto job = std::make_shared<BackgroundJob>();
    job->id = id;
    job->path = path;
    job->checkDigest = checkDigest;
    job->unpack = unpack;
    job->digest = digest;
    job->tempRoot = _tempStoragePath;
    job->staging = _storagePath.substr(0, _storagePath.size() - 1) + "_unpack/";
    // The manager stays until the completion has run.
    retain();
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::TaskType::TASK_OTHER,
        [this, job](void*) {
            onBackgroundJobDone(*job);
            // Balances the retain above. It stands last because it may destroy the manager.
            release();
        },
        nullptr,
        [job] {
            FileUtils* files = FileUtils::getInstance();
            if (job->checkDigest) {
                // The digest is checked before unpacking, so a file that does not match is deleted
                // without its content being extracted.
                job->verified = sameDigest(utils::getFileMD5Hash(job->path), job->digest);
                if (!job->verified) {
                    files->removeFile(job->path);
                    return;
                }
            }
            if (job->unpack) {
                const size_t separator = job->path.find_last_of("/\\");
                if (separator != std::string::npos) {
                    // Names are checked as paths below T: none may pass for
                    // the manager's own files.
                    const std::string folder = job->path.substr(0, separator + 1);
                    const std::string& root = job->tempRoot;
                    // For "/data/game_temp/res/pack.zip" this is "res/", and an entry "a.png" is
                    // checked as "res/a.png". For an archive directly in T it is empty, so an
                    // entry named "project.manifest" is refused there.
                    const std::string below =
                        folder.compare(0, root.size(), root) == 0 ? folder.substr(root.size()) : folder;
                    job->unpacked = extractThroughStaging(
                        job->path, folder, job->staging,
                        [&below](const std::string& relative) { return !isReservedName(below + relative); });
                }
                // The archive goes whether or not the unpacking worked, otherwise it would be
                // moved into S with the other files.
                files->removeFile(job->path);
            }
        });
}

void AssetsManagerEx::onBackgroundJobDone(const BackgroundJob& job)
{
    // Tested first because a failed digest also leaves unpacked false; the other order would
    // report it as an unzip error.
    if (job.checkDigest && !job.verified) {
        onJobFailed(job.id, kVerifyFailed, 0, 0);
        return;
    }
    if (job.unpack && !job.unpacked) {
        const std::string message = "Unable to decompress file " + job.path;
        _fileUtils->removeFile(job.path);
        sendEvent(Code::UNZIP_FAILED, "", message);
        // UNZIP_FAILED alone does no bookkeeping. This call records the job as failed, sends
        // ASSET_FAILED and frees the slot for the next download.
        onJobFailed(job.id, message, 0, 0);
        return;
    }
    onJobSucceeded(job.id, job.path);
}

} // namespace extension
} // namespace veved2d

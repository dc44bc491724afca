#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/WeakRef.h"
#include "engine/extensions/assets-manager/EventAssetsManagerEx.h"
#include "engine/extensions/assets-manager/Manifest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace veved2d {

class EventDispatcher;
class FileUtils;

namespace network {
class Downloader;
class DownloadTask;
} // namespace network

namespace extension {

// Keeps the downloadable resources up to date from a server that publishes
// manifests: checks for a newer version, downloads the changed assets into
// a temporary folder beside the storage folder, verifies and unpacks them,
// resumes an interrupted update, and moves the files into the storage folder
// once all of them arrived. Everything is reported through events.
class AssetsManagerEx : public Ref {
public:
    enum class State {
        UNCHECKED = 0,
        VERSION_PENDING = 1,
        VERSION_DOWNLOADING = 2,
        VERSION_LOADED = 3,
        MANIFEST_PENDING = 4,
        MANIFEST_DOWNLOADING = 5,
        MANIFEST_LOADED = 6,
        NEEDS_UPDATE = 7,
        UPDATING = 8,
        UNZIPPING = 9,
        CURRENT = 10,
        FAILED = 11,
    };

    enum class UpdateEntry : uint8_t {
        NONE = 0,
        CHECK = 1,
        UPDATE = 2,
    };

    static const std::string VERSION_ID;
    static const std::string MANIFEST_ID;

    using VerifyCallback = std::function<bool(const std::string&, Manifest::AssetEntry)>;

    static AssetsManagerEx* create(const std::string& manifestUrl, const std::string& storagePath);

    AssetsManagerEx(const std::string& manifestUrl, const std::string& storagePath);
    ~AssetsManagerEx() override;

    AssetsManagerEx(const AssetsManagerEx&) = delete;
    AssetsManagerEx& operator=(const AssetsManagerEx&) = delete;

    void checkUpdate();
    void update();
    void downloadFailedAssets();

    State getState() const { return _state; }
    UpdateEntry getUpdateEntry() const { return _updateEntry; }
    const std::string& getStoragePath() const { return _storagePath; }
    const std::string& getTempStoragePath() const { return _tempStoragePath; }
    const Manifest* getLocalManifest() const { return _localManifest.get(); }
    const Manifest* getRemoteManifest() const { return _remoteManifest.get(); }
    const DownloadJobs& getFailedJobs() const { return _failedJobs; }
    const std::string& getEventName() const { return _eventName; }
    bool isInited() const { return _inited; }

    int getMaxConcurrentTask() const { return _maxConcurrentTask; }
    void setMaxConcurrentTask(int max) { _maxConcurrentTask = max; }

    // With a callback set it alone decides whether a downloaded file is
    // accepted; an empty one restores the check of the manifest's digest.
    void setVerifyCallback(const VerifyCallback& callback) { _verifyCallback = callback; }
    void setVersionCompareHandle(const Manifest::VersionCompare& handle) { _versionCompareHandle = handle; }

    // S + the local asset's path, or "" for a key the local manifest lacks.
    std::string fullPathOf(const std::string& key) const;
    void removeDownloadedVersion();

    virtual void onDownloadError(const network::DownloadTask& task, int errorCode, int internalCode,
                                 const std::string& message);
    virtual void onDownloadProgress(double total, double received, const std::string& url, const std::string& id);
    virtual void onDownloadSuccess(const std::string& url, const std::string& storagePath, const std::string& id);

private:
    struct BackgroundJob;

    void sendEvent(EventAssetsManagerEx::EventCode code, const std::string& assetId = "",
                   const std::string& message = "", int errorCode = 0, int internalCode = 0);

    bool assignStoragePath(const std::string& storagePath);
    void setUpManifests();
    // T and the folder of partial files.
    void removeTempFolders();
    // An asset's file in T and its partial file, when its path is one a
    // job could have written.
    void removeStaleTempFile(const std::string& relative, bool keepPartial = false);
    void chooseLocalManifest();
    void activateLocalManifest();
    bool usable() const;

    void fetchVersionFile();
    void readVersionFile();
    void fetchManifestFile();
    void readManifestFile();
    bool manifestUrlAllowed(const std::string& url);

    void beginUpdate();
    void startAssetDownloads(const DownloadJobs& jobs);
    void queueAllJobs();
    void pumpDownloadQueue();
    bool startJob(const std::string& id);
    void saveTempManifest();
    void onJobSucceeded(const std::string& id, const std::string& storagePath);
    void onJobFailed(const std::string& id, const std::string& message, int errorCode, int internalCode);
    void recordFailure(const std::string& id, const std::string& message, int errorCode, int internalCode);
    void onAllJobsFinished();
    void finishUpdate();
    bool moveTempFilesIntoStorage();
    void runInBackground(const std::string& id, const std::string& path, bool checkDigest, bool unpack,
                         const std::string& digest);
    void onBackgroundJobDone(const BackgroundJob& job);
    void setTempState(const std::string& id, Manifest::DownloadState state);

    std::string _eventName;
    // The director's at construction; events are dropped once it is gone.
    WeakRef<EventDispatcher> _eventDispatcher;
    FileUtils* _fileUtils;
    State _state = State::UNCHECKED;
    std::shared_ptr<network::Downloader> _downloader;
    // Into the local manifest, which this manager owns; set again whenever
    // another one becomes the local manifest.
    const std::unordered_map<std::string, Manifest::AssetEntry>* _assets = nullptr;
    std::string _storagePath;
    std::string _tempStoragePath;
    // Beside S and T: the partial files of the transfers under way.
    std::string _partsPath;
    std::string _tempVersionPath;
    std::string _cacheManifestPath;
    std::string _tempManifestPath;
    std::string _manifestUrl;
    // Owned, one reference each; the temporary manifest may be the remote
    // or the local one.
    Retained<Manifest> _localManifest;
    Retained<Manifest> _tempManifest;
    Retained<Manifest> _remoteManifest;
    UpdateEntry _updateEntry = UpdateEntry::NONE;
    DownloadJobs _downloadJobs;
    DownloadJobs _failedJobs;
    std::vector<std::string> _queue;
    int _maxConcurrentTask = 32;
    int _currentTasks = 0;
    float _percent = 0;
    float _percentByFile = 0;
    bool _totalEnabled = false;
    int _sizeCollected = 0;
    double _totalSize = 0;
    std::unordered_map<std::string, double> _downloadedSize;
    int _totalToDownload = 0;
    int _totalWaitToDownload = 0;
    float _nextSavePoint = 0;
    Manifest::VersionCompare _versionCompareHandle;
    VerifyCallback _verifyCallback;
    bool _inited = false;
    // A queue pass asked for while one runs (a transfer refused at once).
    bool _pumping = false;
    bool _pumpAgain = false;
};

} // namespace extension
} // namespace veved2d

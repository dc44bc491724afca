#pragma once

#include "engine/scene2d/nodes/Node.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace veved2d {

namespace network {
class Downloader;
}

namespace extension {

class AssetsManagerDelegateProtocol;

// The single-package updater: fetches a version text, and when it differs
// from the installed one downloads one zip package into the storage folder,
// unpacks it on a thread of its own, records the version and puts the
// storage folder in front of the search paths. Draws nothing.
class AssetsManager : public Node {
public:
    enum class ErrorCode { FILE_ERROR = 0, NETWORK_ERROR = 1, NO_NEW_VERSION = 2, UNZIP_ERROR = 3 };

    // Null pointers count as empty strings.
    AssetsManager(const char* packageUrl = nullptr, const char* versionFileUrl = nullptr,
                  const char* storagePath = nullptr);
    ~AssetsManager() override;

    using ErrorCallback = std::function<void(int)>;
    using ProgressCallback = std::function<void(int)>;
    using SuccessCallback = std::function<void()>;

    // A manager with a delegate of its own calling the three functions.
    static AssetsManager* create(const char* packageUrl, const char* versionFileUrl, const char* storagePath,
                                 ErrorCallback errorCallback, ProgressCallback progressCallback,
                                 SuccessCallback successCallback);

    // False when there is no version file URL, a check is running or the
    // storage path is "" or "/".
    virtual bool checkUpdate();
    // Nothing: a check downloads and installs on its own.
    virtual void update() {}
    using Node::update;

    // The installed version, empty when none.
    std::string getVersion();
    void deleteVersion();

    const char* getPackageUrl() const { return _packageUrl.c_str(); }
    void setPackageUrl(const char* packageUrl) { _packageUrl = packageUrl ? packageUrl : ""; }
    const char* getStoragePath() const { return _storagePath.c_str(); }
    // A "/" is appended when missing; a relative path is taken below the
    // writable path. "" and "/" are kept but refused by checkUpdate.
    void setStoragePath(const char* storagePath);
    const char* getVersionFileUrl() const { return _versionFileUrl.c_str(); }
    void setVersionFileUrl(const char* versionFileUrl) { _versionFileUrl = versionFileUrl ? versionFileUrl : ""; }
    // Stored only; the downloader keeps its own time-out.
    unsigned int getConnectionTimeout() const { return _connectionTimeout; }
    void setConnectionTimeout(unsigned int timeout) { _connectionTimeout = timeout; }
    // Not owned; the delegate create made goes when another one is set.
    void setDelegate(AssetsManagerDelegateProtocol* delegate);
    AssetsManagerDelegateProtocol* getDelegate() const { return _delegate; }
    bool isDownloading() const { return _isDownloading.load(); }

    // The user-default key of a setting for a package URL: the prefix and
    // the URL's 32-bit FNV-1a hash as a signed decimal number.
    static std::string keyWithHash(const char* prefix, const std::string& url);
    static std::uint32_t fnv1a32(const std::string& bytes);

    // Where the package is downloaded to and the staging folder it is
    // unpacked into before its files move into the storage folder.
    std::string packagePath() const;
    std::string stagingPath() const;

    // Unpacks the package into the staging folder and moves the files into
    // the storage folder; false, with the storage folder as it was, when an
    // entry is refused or damaged. Safe on any thread.
    static bool uncompress(const std::string& packagePath, const std::string& storagePath,
                           const std::string& stagingPath, std::string* error = nullptr);

protected:
    void onVersionArrived(const std::string& text);
    void startUnpack();
    void finishUnpack(bool ok, const std::string& error);
    void installSearchPath();
    void failWith(ErrorCode code);
    bool transportAllowed(const std::string& url);

    std::string _storagePath;
    std::string _version;
    std::string _packageUrl;
    std::string _versionFileUrl;
    std::string _downloadedVersion;
    std::unique_ptr<network::Downloader> _downloader;
    unsigned int _connectionTimeout = 0;
    AssetsManagerDelegateProtocol* _delegate = nullptr;
    std::atomic<bool> _isDownloading{false};
    bool _ownsDelegate = false;
};

class AssetsManagerDelegateProtocol {
public:
    virtual ~AssetsManagerDelegateProtocol() = default;
    virtual void notifyError(AssetsManager::ErrorCode) {}
    virtual void notifyProgress(int) {}
    virtual void notifySuccess() {}
};

} // namespace extension
} // namespace veved2d

#pragma once

#include "engine/base/Ref.h"

#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace veved2d {

class FileUtils;

namespace extension {

struct DownloadJob {
    std::string url;
    std::string storagePath;
    std::string id;
    float size = 0;
};

using DownloadJobs = std::unordered_map<std::string, DownloadJob>;

// One version of the downloadable resources, read from a manifest or version
// file. The parsed document is kept so that download states can be written
// into it and saved again.
class Manifest : public Ref {
public:
    enum class DownloadState {
        NOT_STARTED = 0,
        IN_PROGRESS = 1,
        DONE = 2,
        UNTRACKED = 3,
    };

    enum class DiffKind {
        ADDED = 0,
        REMOVED = 1,
        CHANGED = 2,
    };

    struct AssetEntry {
        std::string md5;
        std::string path;
        bool compressed = false;
        float size = 0;
        int downloadState = static_cast<int>(DownloadState::UNTRACKED);
    };

    struct AssetChange {
        AssetEntry entry;
        DiffKind kind = DiffKind::ADDED;
    };

    using VersionCompare = std::function<int(const std::string&, const std::string&)>;

    explicit Manifest(const std::string& path = "");
    ~Manifest() override;

    void loadFromFile(const std::string& path);
    void loadVersionFromFile(const std::string& path);

    bool isVersionLoaded() const { return _versionLoaded; }
    bool isLoaded() const { return _loaded; }

    const std::string& getPackageUrl() const { return _packageUrl; }
    const std::string& getManifestFileUrl() const { return _remoteManifestUrl; }
    const std::string& getVersionFileUrl() const { return _remoteVersionUrl; }
    const std::string& getVersion() const { return _version; }
    const std::string& getEngineVersion() const { return _engineVersion; }
    const std::string& getManifestRoot() const { return _manifestRoot; }

    const std::unordered_map<std::string, AssetEntry>& getAssets() const { return _assets; }
    const std::vector<std::string>& getGroups() const { return _groups; }
    const std::unordered_map<std::string, std::string>& getGroupVersions() const { return _groupVersions; }
    // "" for a group the manifest does not list.
    std::string getGroupVersion(const std::string& group) const;

    void setRootPath(const std::string& path) { _manifestRoot = path; }

    // The root, then each search-path fragment from the last to the first.
    std::vector<std::string> getSearchPaths() const;
    // Puts this manifest's search paths in front of the global ones.
    void installSearchPaths();

    bool sameVersionAs(const Manifest* other) const;
    bool isNotOlderThan(const Manifest* other, const VersionCompare& compare) const;
    std::unordered_map<std::string, AssetChange> diffAgainst(const Manifest* other) const;
    void collectUnfinishedJobs(DownloadJobs& jobs) const;
    void setAssetState(const std::string& key, DownloadState state);
    // The document as compact JSON, through a temporary file renamed over
    // path; false when it could not be written.
    bool writeToFile(const std::string& path) const;

    void clearFields();

    // Sign of the comparison of two "%d.%d.%d.%d" versions; text order when
    // either does not start with a number.
    static int compareVersions(const std::string& a, const std::string& b);

private:
    bool readJson(const std::string& path);
    void readVersionKeys();
    void readManifestKeys();

    bool _versionLoaded = false;
    bool _loaded = false;
    FileUtils* _fileUtils;
    std::string _manifestRoot;
    std::string _packageUrl;
    std::string _remoteManifestUrl;
    std::string _remoteVersionUrl;
    std::string _version;
    std::vector<std::string> _groups;
    std::unordered_map<std::string, std::string> _groupVersions;
    std::string _engineVersion;
    std::unordered_map<std::string, AssetEntry> _assets;
    std::vector<std::string> _searchPaths;
    rapidjson::Document _document;
};

} // namespace extension
} // namespace veved2d

/*
 * Reads a manifest or version file from JSON into plain fields and compares two such versions.
 * Both loaders go through readJson, which resets the old fields and accepts only an object of
 * limited depth; the key readers then copy out what they find and leave defaults for the rest. The
 * parsed document stays beside the fields, because download states are written into both and
 * writeToFile saves the document, not the fields. Comparing manifests yields the changed assets,
 * and the stored states yield the jobs an interrupted update still has to run.
 */
#include "engine/extensions/assets-manager/Manifest.h"

#include "engine/base/Log.h"
#include "engine/extensions/assets-manager/AssetPaths.h"
#include "engine/platform/files/FileUtils.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace veved2d {
namespace extension {

namespace {

constexpr size_t kMaxDepth = 256;

// Passes the length along, so a string with an embedded NUL is not cut short.
std::string text(const rapidjson::Value& value)
{
    return std::string(value.GetString(), value.GetStringLength());
}

// The object must really be a JSON object, as FindMember requires. The result points into the
// document and is good only until that changes.
const rapidjson::Value* member(const rapidjson::Value& object, const char* name)
{
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// Leaves out untouched when the member is missing or not a string, so callers can set a default
// first.
bool readString(const rapidjson::Value& object, const char* name, std::string& out)
{
    const rapidjson::Value* value = member(object, name);
    if (!value || !value->IsString())
        return false;
    out = text(*value);
    return true;
}

// The writer and the value walks recurse; a document nested deeper than this
// is refused like one that does not parse.
bool shallowEnough(const rapidjson::Value& root)
{
    // Uses its own stack instead of recursion, so checking a deep document cannot exhaust the call
    // stack. The root counts as depth 1: 256 levels pass, 257 are refused.
    std::vector<std::pair<const rapidjson::Value*, size_t>> pending{{&root, 1}};
    while (!pending.empty()) {
        auto [value, depth] = pending.back();
        pending.pop_back();
        if (depth > kMaxDepth)
            return false;
        if (value->IsObject()) {
            for (auto it = value->MemberBegin(); it != value->MemberEnd(); ++it)
                pending.emplace_back(&it->value, depth + 1);
        } else if (value->IsArray()) {
            for (auto it = value->Begin(); it != value->End(); ++it)
                pending.emplace_back(&*it, depth + 1);
        }
    }
    return true;
}

// Reads up to four "%d" parts separated by "."; -1 when the text ends before
// the first (the C library's end-of-input answer), else the parts read.
int scanVersion(const std::string& version, int parts[4])
{
    const char* p = version.c_str();
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            // A part must be followed directly by a dot to go on: "1-2" stops here with one part
            // read.
            if (*p != '.')
                break;
            ++p;
        }
        // strtol would skip blanks itself, but the end-of-text test below has to see what follows
        // them.
        while (std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (*p == '\0')
            return count == 0 ? -1 : count;
        char* end = nullptr;
        errno = 0;
        long value = std::strtol(p, &end, 10);
        // No digits here: "1.2.x" ends with the two parts 1 and 2, and the caller's remaining
        // entries keep their zeros.
        if (end == p)
            break;
        // long can be wider than int, so an oversized number is pinned to the limit instead of
        // wrapping round.
        parts[i] = static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
        ++count;
        p = end;
    }
    return count;
}

} // namespace

// A failed load is not reported here; callers have to check isLoaded().
Manifest::Manifest(const std::string& path)
    : _fileUtils(FileUtils::getInstance())
{
    if (!path.empty())
        loadFromFile(path);
}

Manifest::~Manifest() = default;

// The fields of an earlier load are reset before anything is read, so after a false result they no
// longer describe the old file.
bool Manifest::readJson(const std::string& path)
{
    clearFields();
    if (!_fileUtils || !_fileUtils->isFileExist(path))
        return false;
    const std::string content = _fileUtils->getStringFromFile(path);
    if (content.empty())
        return false;
    rapidjson::Document parsed;
    // The iterative parser does not recurse on nesting, so a very deep file reaches the depth
    // check instead of overflowing the stack.
    parsed.Parse<rapidjson::kParseIterativeFlag>(content.data(), content.size());
    if (parsed.HasParseError() || !shallowEnough(parsed))
        return false;
    _document.Swap(parsed);
    return _document.IsObject();
}

void Manifest::loadFromFile(const std::string& path)
{
    if (!readJson(path))
        return;
    // Keeps the separator: "/data/res/a.manifest" gives the root "/data/res/", to which asset
    // paths are appended directly. A path without a separator leaves the root as it was.
    const size_t separator = path.find_last_of("/\\");
    if (separator != std::string::npos)
        _manifestRoot = path.substr(0, separator + 1);
    readManifestKeys();
}

void Manifest::loadVersionFromFile(const std::string& path)
{
    if (readJson(path))
        readVersionKeys();
}

// Every key is optional. An object without "version" still counts as loaded, with an empty
// version.
void Manifest::readVersionKeys()
{
    readString(_document, "remoteManifestUrl", _remoteManifestUrl);
    readString(_document, "remoteVersionUrl", _remoteVersionUrl);
    readString(_document, "version", _version);
    readString(_document, "engineVersion", _engineVersion);
    const rapidjson::Value* groups = member(_document, "groupVersions");
    if (groups && groups->IsObject()) {
        for (auto it = groups->MemberBegin(); it != groups->MemberEnd(); ++it) {
            const std::string name = text(it->name);
            // The vector keeps the file's order, which sameVersionAs compares; the map serves the
            // lookup by name.
            _groups.push_back(name);
            // A version that is not a string is stored as "0", so the group still counts as
            // listed.
            _groupVersions.emplace(name, it->value.IsString() ? text(it->value) : std::string("0"));
        }
    }
    _versionLoaded = true;
}

void Manifest::readManifestKeys()
{
    readVersionKeys();
    std::string packageUrl;
    if (readString(_document, "packageUrl", packageUrl)) {
        if (!packageUrl.empty() && packageUrl.back() != '/')
            packageUrl += '/';
        _packageUrl = packageUrl;
    }
    const rapidjson::Value* assets = member(_document, "assets");
    if (assets && assets->IsObject()) {
        for (auto it = assets->MemberBegin(); it != assets->MemberEnd(); ++it) {
            const std::string key = text(it->name);
            AssetEntry entry;
            // The key doubles as the path unless the asset names its own below.
            entry.path = key;
            const rapidjson::Value& asset = it->value;
            if (asset.IsObject()) {
                readString(asset, "md5", entry.md5);
                readString(asset, "path", entry.path);
                const rapidjson::Value* compressed = member(asset, "compressed");
                entry.compressed = compressed && compressed->IsTrue();
                const rapidjson::Value* size = member(asset, "size");
                // A fractional size, or one beyond the int range, is ignored and stays 0.
                if (size && size->IsInt())
                    entry.size = static_cast<float>(size->GetInt());
                // Without a stored state the entry stays UNTRACKED, and collectUnfinishedJobs
                // passes over it.
                const rapidjson::Value* state = member(asset, "downloadState");
                if (state && state->IsInt())
                    entry.downloadState = state->GetInt();
            }
            // emplace keeps the first entry if the file repeats a key.
            _assets.emplace(key, entry);
        }
    }
    const rapidjson::Value* paths = member(_document, "searchPaths");
    if (paths && paths->IsArray()) {
        for (auto it = paths->Begin(); it != paths->End(); ++it) {
            if (!it->IsString())
                continue;
            const std::string fragment = text(*it);
            // "" is the manifest's own folder; anything else must stay below it.
            if (!fragment.empty() && !isSafeRelativePath(fragment)) {
                log("Manifest: search path \"%s\" leaves the manifest's folder, skipped", fragment.c_str());
                continue;
            }
            _searchPaths.push_back(fragment);
        }
    }
    _loaded = true;
}

std::string Manifest::getGroupVersion(const std::string& group) const
{
    auto it = _groupVersions.find(group);
    return it == _groupVersions.end() ? std::string() : it->second;
}

// With root "/r/" and fragments "a" and "b/" this gives "/r/", "/r/b/", "/r/a/".
std::vector<std::string> Manifest::getSearchPaths() const
{
    std::vector<std::string> paths{_manifestRoot};
    for (auto it = _searchPaths.rbegin(); it != _searchPaths.rend(); ++it) {
        std::string path = *it;
        if (!path.empty() && path.back() != '/')
            path += '/';
        paths.push_back(_manifestRoot + path);
    }
    return paths;
}

// Inserts at the front one by one, so the last insertion is searched first. With root "/r/" and
// fragments "a" and "b", the list begins "/r/a/", "/r/b/", "/r/": the first fragment wins over the
// second, and both win over the root.
void Manifest::installSearchPaths()
{
    if (!_fileUtils)
        return;
    std::vector<std::string> paths = _fileUtils->getSearchPaths();
    bool changed = false;
    // A root that is already listed keeps its place.
    if (std::find(paths.begin(), paths.end(), _manifestRoot) == paths.end()) {
        paths.insert(paths.begin(), _manifestRoot);
        changed = true;
    }
    for (auto it = _searchPaths.rbegin(); it != _searchPaths.rend(); ++it) {
        std::string path = *it;
        if (!path.empty() && path.back() != '/')
            path += '/';
        paths.insert(paths.begin(), _manifestRoot + path);
        changed = true;
    }
    if (changed)
        _fileUtils->setSearchPaths(paths);
}

// Groups must match in order as well as in name and version. A null manifest is never the same.
bool Manifest::sameVersionAs(const Manifest* other) const
{
    if (!other || _version != other->_version || _groups.size() != other->_groups.size())
        return false;
    for (size_t i = 0; i < _groups.size(); ++i) {
        const std::string& name = _groups[i];
        if (name != other->_groups[i] || getGroupVersion(name) != other->getGroupVersion(name))
            return false;
    }
    return true;
}

int Manifest::compareVersions(const std::string& a, const std::string& b)
{
    int left[4] = {0, 0, 0, 0};
    int right[4] = {0, 0, 0, 0};
    if (scanVersion(a, left) == 0 || scanVersion(b, right) == 0) {
        const int order = std::strcmp(a.c_str(), b.c_str());
        return order > 0 ? 1 : order < 0 ? -1 : 0;
    }
    for (int i = 0; i < 4; ++i) {
        if (left[i] != right[i])
            return left[i] > right[i] ? 1 : -1;
    }
    return 0;
}

bool Manifest::isNotOlderThan(const Manifest* other, const VersionCompare& compare) const
{
    if (!other)
        return true;
    // A custom comparison replaces the built-in one entirely; only the sign of its result counts.
    const int order = compare ? compare(_version, other->_version) : compareVersions(_version, other->_version);
    return order >= 0;
}

// Call it on the old manifest with the new one as other. ADDED and CHANGED carry the new entry,
// which is the one to download, while REMOVED carries the old one. Only the digests decide whether
// an asset changed, so a different path or size alone is not reported.
std::unordered_map<std::string, Manifest::AssetChange> Manifest::diffAgainst(const Manifest* other) const
{
    std::unordered_map<std::string, AssetChange> changes;
    if (!other)
        return changes;
    for (const auto& [key, entry] : _assets) {
        auto it = other->_assets.find(key);
        if (it == other->_assets.end())
            changes.emplace(key, AssetChange{entry, DiffKind::REMOVED});
        else if (it->second.md5 != entry.md5)
            changes.emplace(key, AssetChange{it->second, DiffKind::CHANGED});
    }
    for (const auto& [key, entry] : other->_assets) {
        if (_assets.find(key) == _assets.end())
            changes.emplace(key, AssetChange{entry, DiffKind::ADDED});
    }
    return changes;
}

void Manifest::collectUnfinishedJobs(DownloadJobs& jobs) const
{
    for (const auto& [key, entry] : _assets) {
        // IN_PROGRESS is collected too: a transfer that was cut off has to run again.
        if (entry.downloadState == static_cast<int>(DownloadState::DONE) ||
            entry.downloadState == static_cast<int>(DownloadState::UNTRACKED))
            continue;
        // Plain concatenation, so the root must already be set and end with a separator. A job
        // already in the map under this key is kept.
        jobs.emplace(key, DownloadJob{assetUrl(_packageUrl, entry.path), _manifestRoot + entry.path, key, entry.size});
    }
}

// Changes the field and the document together; without the second step the next writeToFile would
// save the old state. Unknown keys are ignored.
void Manifest::setAssetState(const std::string& key, DownloadState state)
{
    auto found = _assets.find(key);
    if (found == _assets.end())
        return;
    found->second.downloadState = static_cast<int>(state);
    if (!_document.IsObject())
        return;
    auto assets = _document.FindMember("assets");
    if (assets == _document.MemberEnd() || !assets->value.IsObject())
        return;
    // Refers to the key's characters without copying them, which is enough for a lookup.
    rapidjson::Value name(key.data(), static_cast<rapidjson::SizeType>(key.size()));
    auto asset = assets->value.FindMember(name);
    if (asset == assets->value.MemberEnd() || !asset->value.IsObject())
        return;
    auto current = asset->value.FindMember("downloadState");
    if (current != asset->value.MemberEnd() && current->value.IsInt()) {
        current->value.SetInt(static_cast<int>(state));
        return;
    }
    // The new member must come from the document's own allocator, since it lives as long as the
    // document.
    asset->value.AddMember("downloadState", rapidjson::Value(static_cast<int>(state)), _document.GetAllocator());
}

bool Manifest::writeToFile(const std::string& path) const
{
    if (!_fileUtils)
        return false;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    _document.Accept(writer);
    // Writing beside the target first means a failed write leaves the previous file at path
    // intact.
    const std::string part = path + ".part";
    if (!_fileUtils->writeStringToFile(std::string(buffer.GetString(), buffer.GetSize()), part))
        return false;
    if (_fileUtils->renameFile(part, path))
        return true;
    _fileUtils->removeFile(part);
    return false;
}

// Does nothing before the first successful load. The manifest root is kept, as it may have been
// set through setRootPath.
void Manifest::clearFields()
{
    if (!_versionLoaded && !_loaded)
        return;
    _groups.clear();
    _groupVersions.clear();
    _remoteManifestUrl.clear();
    _remoteVersionUrl.clear();
    _version.clear();
    _engineVersion.clear();
    _versionLoaded = false;
    // Assets and search paths are filled only by a full load, so a version-only load has none to
    // drop.
    if (_loaded) {
        _assets.clear();
        _searchPaths.clear();
        _loaded = false;
    }
}

} // namespace extension
} // namespace veved2d

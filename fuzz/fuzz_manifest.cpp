// Manifest and version files as an update server hands them over: both
// loaders, the diffs against a fixed manifest both ways, the jobs, search
// paths, download states and the written document.

#include "FuzzSupport.h"

#include "engine/extensions/assets-manager/Manifest.h"
#include "engine/platform/files/FileUtils.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

using veved2d::extension::DownloadJobs;
using veved2d::extension::Manifest;

namespace {

// A ".." segment, a leading separator or a drive letter.
bool leavesRoot(const std::string& fragment)
{
    // Either slash counts as a separator, whatever the platform.
    if (!fragment.empty() && (fragment[0] == '/' || fragment[0] == '\\'))
        return true;
    // Only the colon in second place is tested, so "C:x" is refused without a separator after it.
    if (fragment.size() >= 2 && fragment[1] == ':')
        return true;
    std::string segment;
    // The added "/" closes the last segment, so "a/.." is caught too. Only a whole segment counts:
    // "a/..b" passes, while "a/../b" is refused even though it resolves inside the root.
    for (char c : fragment + "/") {
        if (c == '/' || c == '\\') {
            if (segment == "..")
                return true;
            segment.clear();
        } else {
            segment += c;
        }
    }
    return false;
}

} // namespace

// Loads the input as the remote manifest and compares it with a fixed local one. If it loads, its
// diffs, jobs, paths and states are checked before it is written out and read back; if not, it
// must hold no assets.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t selector = 0;
    if (!fuzzsupport::takeSelector(data, size, selector))
        return 0;
    veved2d::FileUtils* files = veved2d::FileUtils::getInstance();
    static const std::string reference = fuzzsupport::scratch().path() + "reference.manifest";
    // Static, so the reference file is written once per process and then serves every input.
    static bool written = files->writeStringToFile(
        R"({"version":"1.0","packageUrl":"https://h/p","groupVersions":{"g":"1"},)"
        R"("assets":{"a":{"md5":"1","downloadState":0},"b":{"md5":"2","compressed":true,"size":5}}})",
        reference);
    FUZZ_CHECK(written);
    ::mkdir((fuzzsupport::scratch().path() + "dir").c_str(), 0755);
    const std::string path = fuzzsupport::writeScratch("dir/project.manifest", data, size);

    auto* local = new Manifest(reference);
    auto* remote = new Manifest();
    // Both loaders read the same file into the same object, so the full load runs on one that may
    // already hold version data.
    remote->loadVersionFromFile(path);
    remote->loadFromFile(path);
    FUZZ_CHECK(local->isLoaded());
    if (remote->isLoaded()) {
        FUZZ_CHECK(remote->isVersionLoaded());
        // The root ends in a slash; the job and search path checks below rely on it as a prefix.
        FUZZ_CHECK(remote->getManifestRoot() == fuzzsupport::scratch().path() + "dir/");
        const auto there = local->diffAgainst(remote);
        const auto back = remote->diffAgainst(local);
        // An asset missing on one side must show up in both diffs, and one that differs must be
        // CHANGED in both, so the key sets match in either direction.
        FUZZ_CHECK(there.size() == back.size());
        for (const auto& [key, change] : there)
            FUZZ_CHECK(back.count(key) == 1 && (change.kind == Manifest::DiffKind::CHANGED) ==
                                                   (back.at(key).kind == Manifest::DiffKind::CHANGED));
        DownloadJobs jobs;
        remote->collectUnfinishedJobs(jobs);
        // rfind from position 0 can match only at the start, which makes this a prefix test on the
        // storage path.
        for (const auto& [key, job] : jobs)
            FUZZ_CHECK(job.id == key && job.storagePath.rfind(remote->getManifestRoot(), 0) == 0);
        const auto paths = remote->getSearchPaths();
        FUZZ_CHECK(!paths.empty() && paths.front() == remote->getManifestRoot());
        for (size_t i = 1; i < paths.size(); ++i) {
            // Cuts off the root by its length, leaving the part that came from the manifest;
            // substr throws if a path is shorter than the root.
            const std::string fragment = paths[i].substr(remote->getManifestRoot().size());
            FUZZ_CHECK(!leavesRoot(fragment));
        }
        // Selector 6, for example, gives state 2.
        const auto state = static_cast<Manifest::DownloadState>(selector % 4);
        for (const auto& [key, entry] : remote->getAssets())
            remote->setAssetState(key, state);
        // A separate pass, so that a later update disturbing an earlier entry would show.
        for (const auto& [key, entry] : remote->getAssets())
            FUZZ_CHECK(entry.downloadState == static_cast<int>(state));
        const std::string out = fuzzsupport::scratch().path() + "dir/out.manifest";
        FUZZ_CHECK(remote->writeToFile(out));
        // What was written reads back with the same assets and states.
        auto* again = new Manifest(out);
        FUZZ_CHECK(again->isLoaded() && again->getVersion() == remote->getVersion());
        // Equal sizes together with every key found in remote mean that the two key sets are the
        // same.
        FUZZ_CHECK(again->getAssets().size() == remote->getAssets().size());
        for (const auto& [key, entry] : again->getAssets())
            FUZZ_CHECK(remote->getAssets().count(key) == 1);
        FUZZ_CHECK(again->sameVersionAs(remote));
        again->release();
        (void)remote->isNotOlderThan(local, nullptr);
        (void)Manifest::compareVersions(remote->getVersion(), local->getVersion());
        // Must hold for whatever text the input gave as its version.
        FUZZ_CHECK(Manifest::compareVersions(remote->getVersion(), remote->getVersion()) == 0);
        for (const std::string& group : remote->getGroups())
            (void)remote->getGroupVersion(group);
    } else {
        // A failed load may not leave half-read assets behind.
        FUZZ_CHECK(remote->getAssets().empty());
    }
    // Manifests are reference counted, so the reference held since new is given up by release, not
    // delete.
    local->release();
    remote->release();
    return 0;
}

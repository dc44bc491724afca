#include "engine/extensions/assets-manager/ZipExtract.h"

#include "engine/extensions/assets-manager/AssetPaths.h"
#include "engine/platform/FileUtils.h"

#include <unzip.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace veved2d {
namespace extension {

namespace {

constexpr size_t kMaxNameLength = 512;
constexpr size_t kChunk = 8192;

struct ArchiveCloser {
    void operator()(void* archive) const { unzClose(static_cast<unzFile>(archive)); }
};

bool fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

bool extractEntry(unzFile archive, const FileUtils* files, const std::string& full, std::string* error)
{
    if (unzOpenCurrentFile(archive) != UNZ_OK)
        return fail(error, "cannot open entry " + full);
    FILE* out = std::fopen(files->getSuitableFOpen(full).c_str(), "wb");
    if (!out) {
        unzCloseCurrentFile(archive);
        return fail(error, "cannot write " + full);
    }
    std::vector<char> buffer(kChunk);
    bool ok = true;
    for (;;) {
        const int read = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (read < 0) {
            ok = fail(error, "cannot read entry " + full);
            break;
        }
        if (read == 0)
            break;
        if (std::fwrite(buffer.data(), 1, static_cast<size_t>(read), out) != static_cast<size_t>(read)) {
            ok = fail(error, "short write to " + full);
            break;
        }
    }
    if (std::fclose(out) != 0 && ok)
        ok = fail(error, "short write to " + full);
    // Closing checks the entry's CRC once it was read to its end.
    const int closed = unzCloseCurrentFile(archive);
    if (ok && closed != UNZ_OK)
        ok = fail(error, closed == UNZ_CRCERROR ? "CRC error in " + full : "cannot close entry " + full);
    return ok;
}

} // namespace

bool extractZipArchive(const std::string& archivePath, const std::string& root, std::string* error,
                       const EntryFilter& accept)
{
    const FileUtils* files = FileUtils::getInstance();
    if (!files || root.empty() || (root.back() != '/' && root.back() != '\\'))
        return fail(error, "no folder to unpack into");
    std::unique_ptr<void, ArchiveCloser> archive(unzOpen(files->getSuitableFOpen(archivePath).c_str()));
    if (!archive)
        return fail(error, "cannot open archive " + archivePath);
    unz_global_info info;
    if (unzGetGlobalInfo(archive.get(), &info) != UNZ_OK)
        return fail(error, "cannot read archive " + archivePath);
    for (uLong i = 0; i < info.number_entry; ++i) {
        char name[kMaxNameLength];
        unz_file_info entry;
        if (unzGetCurrentFileInfo(archive.get(), &entry, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            return fail(error, "cannot read entry information");
        name[sizeof name - 1] = '\0';
        const std::string entryName(name);
        if (entry.size_filename >= sizeof name)
            return fail(error, "entry name too long");
        const bool isFolder = !entryName.empty() && (entryName.back() == '/' || entryName.back() == '\\');
        const std::string relative = isFolder ? entryName.substr(0, entryName.size() - 1) : entryName;
        if (!isSafeRelativePath(relative) || (accept && !accept(relative)))
            return fail(error, "refused entry name \"" + entryName + "\"");
        const std::string full = root + entryName;
        const std::string folder = parentDirectory(full);
        if (isFolder) {
            if (!files->createDirectory(folder))
                return fail(error, "cannot create " + folder);
        } else {
            if (!files->isDirectoryExist(folder) && !files->createDirectory(folder))
                return fail(error, "cannot create " + folder);
            if (!extractEntry(archive.get(), files, full, error))
                return false;
        }
        if (i + 1 < info.number_entry && unzGoToNextFile(archive.get()) != UNZ_OK)
            return fail(error, "cannot move to the next entry");
    }
    return true;
}

bool extractThroughStaging(const std::string& archivePath, const std::string& root, const std::string& staging,
                           const EntryFilter& accept, std::string* error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    bool ok = !ec;
    if (!ok)
        fail(error, "cannot create " + staging);
    ok = ok && extractZipArchive(archivePath, staging, error, accept);
    ok = ok && moveTree(staging, root, std::string(), error);
    fs::remove_all(staging, ec);
    return ok;
}

} // namespace extension
} // namespace veved2d

/*
 * Unpacks a zip archive and installs its contents without leaving a half-done result.
 * extractThroughStaging first unpacks everything into a staging folder, where extractZipArchive
 * checks each entry's name before writing it and minizip checks its CRC. Only after the whole
 * archive came out well does installStaged move the entries into the real folder, noting each move
 * in a journal. If a move fails, the journal is played back in reverse.
 */
#include "engine/extensions/assets-manager/ZipExtract.h"

#include "engine/extensions/assets-manager/AssetPaths.h"
#include "engine/platform/files/FileUtils.h"

#include <unzip.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace veved2d {
namespace extension {

namespace {

// Includes the terminating NUL, so the longest accepted entry name has 511 characters.
constexpr size_t kMaxNameLength = 512;
constexpr size_t kChunk = 8192;

struct ArchiveCloser {
    void operator()(void* archive) const { unzClose(static_cast<unzFile>(archive)); }
};

// Returns false in every case, so callers can set the message and the result in one statement. The
// error pointer may be null.
bool fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

// Works on the archive's current entry. On failure a partly written file can remain, which the
// staging folder's removal takes care of.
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
    // Buffered data may reach the disk only now, so closing can fail as well. An earlier error
    // keeps its message.
    if (std::fclose(out) != 0 && ok)
        ok = fail(error, "short write to " + full);
    // Closing checks the entry's CRC once it was read to its end.
    const int closed = unzCloseCurrentFile(archive);
    if (ok && closed != UNZ_OK)
        ok = fail(error, closed == UNZ_CRCERROR ? "CRC error in " + full : "cannot close entry " + full);
    return ok;
}

} // namespace

// Stops at the first bad entry and leaves the earlier ones in root, so partial output is the
// caller's to remove. An archive without entries succeeds.
bool extractZipArchive(const std::string& archivePath, const std::string& root, std::string* error,
                       const EntryFilter& accept)
{
    const FileUtils* files = FileUtils::getInstance();
    // Entry names are appended to root as they are, so it must end with a separator.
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
        // minizip adds no terminator when the name fills the buffer.
        name[sizeof name - 1] = '\0';
        const std::string entryName(name);
        if (entry.size_filename >= sizeof name)
            return fail(error, "entry name too long");
        const bool isFolder = !entryName.empty() && (entryName.back() == '/' || entryName.back() == '\\');
        // The name check and the filter see a folder without its trailing separator: "img/" is
        // tested as "img".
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
        // Moving past the last entry would report an error, so the step is skipped there.
        if (i + 1 < info.number_entry && unzGoToNextFile(archive.get()) != UNZ_OK)
            return fail(error, "cannot move to the next entry");
    }
    return true;
}

namespace {

namespace fs = std::filesystem;

// The moves of one install, for undoing them: each target, and where what
// it replaced was put (empty: nothing was there).
struct InstallJournal {
    struct Step {
        fs::path target;
        fs::path saved;
    };
    std::vector<Step> steps;
    fs::path undoFolder;
    size_t savedCount = 0;

    // Runs backwards, so each place is cleared of what was installed before the saved entry
    // returns to it. Errors are ignored so that the remaining steps are still tried.
    void undo()
    {
        std::error_code ec;
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
            fs::remove_all(it->target, ec);
            if (!it->saved.empty())
                fs::rename(it->saved, it->target, ec);
        }
        steps.clear();
    }
};

// Moves every staged entry into root: folders found in both merge, any
// other entry replaces what is at its place (a file a folder, a folder a
// file), which is kept aside until the install is done.
bool installStaged(const fs::path& from, const fs::path& to, InstallJournal& journal, std::string* error)
{
    std::error_code ec;
    // A failure to open or advance the listing ends the loop and is reported after it.
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path target = to / it->path().filename();
        std::error_code typeEc;
        const bool isFolder = it->symlink_status(typeEc).type() == fs::file_type::directory;
        // symlink_status does not follow links, so a link to a folder is set aside as a link and
        // never merged into.
        const fs::file_type existing = fs::symlink_status(target, typeEc).type();
        if (isFolder && existing == fs::file_type::directory) {
            if (!installStaged(it->path(), target, journal, error))
                return false;
            continue;
        }
        // A folder that has no counterpart in root gets here too and moves whole, with a single
        // rename.
        InstallJournal::Step step{target, fs::path()};
        std::error_code moveEc;
        if (existing != fs::file_type::not_found) {
            if (journal.savedCount == 0)
                fs::create_directories(journal.undoFolder, moveEc);
            // Numbers instead of names keep equal file names from different folders apart: a/x and
            // b/x become 0 and 1.
            step.saved = journal.undoFolder / std::to_string(journal.savedCount++);
            if (!moveEc)
                fs::rename(target, step.saved, moveEc);
            if (moveEc)
                return fail(error, "cannot set aside " + target.string() + ": " + moveEc.message());
        }
        // Recorded before the move: if the rename fails, undo() still has to put back what was
        // just set aside.
        journal.steps.push_back(step);
        fs::rename(it->path(), target, moveEc);
        if (moveEc)
            return fail(error, "cannot move " + it->path().string() + " into place: " + moveEc.message());
    }
    if (ec)
        return fail(error, "cannot list " + from.string() + ": " + ec.message());
    return true;
}

} // namespace

// staging must end with a separator, which extractZipArchive demands of its root. It should lie on
// the same file system as root, since installing works by renames. Whatever staging held before is
// deleted.
bool extractThroughStaging(const std::string& archivePath, const std::string& root, const std::string& staging,
                           const EntryFilter& accept, std::string* error)
{
    std::error_code ec;
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    bool ok = !ec;
    if (!ok)
        fail(error, "cannot create " + staging);
    ok = ok && extractZipArchive(archivePath, staging, error, accept);
    if (ok) {
        InstallJournal journal;
        // Stripping the separators puts the undo folder beside staging: "/s/tmp/" gives
        // "/s/tmp.undo". Inside staging it would itself be listed and installed.
        std::string bare = staging;
        while (!bare.empty() && (bare.back() == '/' || bare.back() == '\\'))
            bare.pop_back();
        journal.undoFolder = fs::path(bare + ".undo");
        // Leftovers of an earlier run could otherwise collide with the numbered names used for
        // saving.
        fs::remove_all(journal.undoFolder, ec);
        ok = installStaged(fs::path(staging), fs::path(root), journal, error);
        // A failed install leaves root as it was.
        if (!ok)
            journal.undo();
        // Comes after the undo, which takes the saved entries from this folder.
        fs::remove_all(journal.undoFolder, ec);
    }
    fs::remove_all(staging, ec);
    return ok;
}

} // namespace extension
} // namespace veved2d

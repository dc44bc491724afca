/*
 * Carries out the platform side of FileUtils with POSIX calls. Paths pass through toUnixPath on
 * their way to the system, so callers may use either separator. init has to run first: it finds
 * the executable's directory, which gives the resource root and the last fallback of
 * getWritablePath. The lookup overrides only convert separators and leave the search to the base
 * class, while the size, remove and rename operations take the path as given, without a search.
 * Listing and recursive removal both read directories through DirectoryReader.
 */
#include "engine/platform/files/FileUtilsWin32.h"

#include "engine/base/Log.h"
#include "engine/platform/win32/WideText.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <set>
#include <utility>

namespace veved2d {

namespace fileutils_posix {

// Ends in "/" once set, so names are appended directly. It is filled by executableDirectory and
// stays empty if both the executable's path and the working directory are unknown.
std::string s_executableDirectory;

// The executable's path, or "" when the system does not tell it.
std::string executablePath()
{
    std::string buf(PATH_MAX, '\0');
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", &buf[0], buf.size());
        if (n < 0)
            return std::string();
        // readlink cuts a long target short without an error and adds no terminator. A result that
        // fills the buffer may therefore be incomplete: 4096 bytes in a 4096-byte buffer leads to
        // another try with 8192, while 4095 is accepted.
        if (static_cast<size_t>(n) < buf.size()) {
            buf.resize(static_cast<size_t>(n));
            return buf;
        }
        buf.resize(buf.size() * 2);
    }
}

void executableDirectory()
{
    if (!s_executableDirectory.empty())
        return;
    std::string exe = executablePath();
    size_t pos = exe.find_last_of('/');
    if (pos != std::string::npos) {
        // Keeps the slash: "/opt/demo/app" gives "/opt/demo/".
        s_executableDirectory = exe.substr(0, pos + 1);
        return;
    }
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof(cwd))) {
        s_executableDirectory = cwd;
        if (s_executableDirectory.back() != '/')
            s_executableDirectory += '/';
    }
    log("FileUtilsWin32: the executable's path is unknown, using %s", s_executableDirectory.c_str());
}

bool hasBackslash(const std::string& path)
{
    return path.find('\\') != std::string::npos;
}

bool statPath(const std::string& path, struct stat* st)
{
    return !path.empty() && ::stat(path.c_str(), st) == 0;
}

// Creates the directory and every missing parent with the given mode.
bool makeDirectories(const std::string& path, mode_t mode)
{
    std::string prefix;
    size_t start = 0;
    while (start < path.size()) {
        size_t slash = path.find('/', start);
        size_t end = slash == std::string::npos ? path.size() : slash + 1;
        prefix.append(path, start, end - start);
        start = end;
        // Each pass extends the prefix by one component with its slash, so "/a/b/" is handled as
        // "/", "/a/" and "/a/b/". The root needs no creation.
        if (prefix == "/")
            continue;
        struct stat st;
        if (statPath(prefix, &st)) {
            if (!S_ISDIR(st.st_mode))
                return false;
            continue;
        }
        // EEXIST is accepted because another process may create the directory between the stat and
        // the mkdir. Whether it really is a directory is settled by the next pass or by the final
        // check.
        if (::mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return statPath(path, &st) && S_ISDIR(st.st_mode);
}

// Stops at one character so that "/" survives, while "/a/b//" becomes "/a/b". The removal code
// relies on this: lstat on "link/" would follow the link instead of describing it.
std::string withoutTrailingSlashes(const std::string& path)
{
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    return path.substr(0, end);
}

// One enumeration of a directory's entries, "." and ".." included.
class DirectoryReader {
public:
    // The initialiser of _dir uses _path, so _path must stay declared before it. A directory that
    // cannot be opened leaves _dir null, and next then returns false at once.
    explicit DirectoryReader(const std::string& path)
        : _path(withoutTrailingSlashes(path)), _dir(path.empty() ? nullptr : ::opendir(_path.c_str()))
    {
    }
    ~DirectoryReader()
    {
        if (_dir)
            ::closedir(_dir);
    }
    // A copy would close the same DIR twice.
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    bool isOpen() const { return _dir != nullptr; }

    // The next entry's name and full path; false at the end or on an error.
    bool next(std::string* name, std::string* fullPath, bool* isDirectory, bool* isLink)
    {
        if (!_dir)
            return false;
        errno = 0;
        struct dirent* entry = ::readdir(_dir);
        if (!entry)
            return false;
        *name = entry->d_name;
        *fullPath = _path == "/" ? "/" + *name : _path + "/" + *name;
        struct stat st;
        // lstat describes the entry itself, so a link is recognised as one. A link to a directory
        // reports both flags, a dangling link only isLink. If lstat fails, the type recorded in
        // the directory entry decides.
        const bool known = ::lstat(fullPath->c_str(), &st) == 0;
        *isLink = known && S_ISLNK(st.st_mode);
        if (*isLink)
            *isDirectory = ::stat(fullPath->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        else
            *isDirectory = known ? S_ISDIR(st.st_mode) : entry->d_type == DT_DIR;
        return true;
    }

private:
    std::string _path;
    DIR* _dir;
};

bool isDotEntry(const std::string& name)
{
    return name == "." || name == "..";
}

// Directory links are followed, so each directory is remembered by device and inode and its
// contents are listed once. With "/a/loop" linking to "/a", the walk adds "/a/loop/" and the
// nested call returns immediately instead of going round forever.
void listRecursively(const std::string& dirPath, std::vector<std::string>* files,
                     std::set<std::pair<dev_t, ino_t>>* visited)
{
    struct stat st;
    if (!statPath(dirPath, &st) || !visited->emplace(st.st_dev, st.st_ino).second)
        return;
    // Stays open while subdirectories are walked, so one directory handle is in use per level of
    // depth.
    DirectoryReader reader(dirPath);
    std::string name, fullPath;
    bool isDirectory = false, isLink = false;
    while (reader.next(&name, &fullPath, &isDirectory, &isLink)) {
        if (isDotEntry(name))
            continue;
        if (isDirectory) {
            fullPath += '/';
            files->push_back(fullPath);
            listRecursively(fullPath, files, visited);
        } else {
            files->push_back(fullPath);
        }
    }
}

} // namespace fileutils_posix

// Replacing single bytes is sound for UTF-8, where the bytes of a multi-byte character are never
// equal to an ASCII one. "a\b\c" becomes "a/b/c".
std::string toUnixPath(const std::string& path)
{
    std::string out = path;
    // Search paths can be long and hold no backslash: find() skips to each one.
    for (size_t at = out.find('\\'); at != std::string::npos; at = out.find('\\', at + 1))
        out[at] = '/';
    return out;
}

FileUtilsWin32::FileUtilsWin32() = default;

FileUtilsWin32::~FileUtilsWin32() = default;

bool FileUtilsWin32::init()
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    fileutils_posix::executableDirectory();
    // Set before the base initialisation, so that anything it derives from the root sees the final
    // value.
    _defaultResRootPath = fileutils_posix::s_executableDirectory + "Resources/";
    return FileUtils::init();
}

// Accepts a leading slash of either kind or a drive prefix with something after it: "/x", "\x" and
// "C:/x" are absolute, "C:" and "x/y" are not. The letter test is written out so that it does not
// depend on the locale.
bool FileUtilsWin32::isAbsolutePath(const std::string& path) const
{
    if (!path.empty() && (path[0] == '/' || path[0] == '\\'))
        return true;
    const unsigned char first = path.empty() ? 0 : static_cast<unsigned char>(path[0]);
    const bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
    return path.size() > 2 && letter && path[1] == ':';
}

bool FileUtilsWin32::isFileExistAtPath(const std::string& filename) const
{
    // The lock guards _defaultResRootPath, to which relative names are attached below. The mutex
    // is recursive, so a caller that already holds it can get here.
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (filename.empty())
        return false;
    struct stat st;
    // An absolute path without backslashes is tested without building a copy. Anything that exists
    // and is not a directory counts as a file, and links are followed.
    if (isAbsolutePath(filename) && !fileutils_posix::hasBackslash(filename))
        return fileutils_posix::statPath(filename, &st) && !S_ISDIR(st.st_mode);
    const std::string path = toUnixPath(isAbsolutePath(filename) ? filename : _defaultResRootPath + filename);
    return fileutils_posix::statPath(path, &st) && !S_ISDIR(st.st_mode);
}

bool FileUtilsWin32::isDirectoryExistAtPath(const std::string& dirPath) const
{
    struct stat st;
    return fileutils_posix::statPath(toUnixPath(dirPath), &st) && S_ISDIR(st.st_mode);
}

std::string FileUtilsWin32::findFileInSearchPath(const std::string& filename, const std::string& resolutionDirectory,
                                                 const std::string& searchPath) const
{
    using fileutils_posix::hasBackslash;
    // The usual case has no backslash in any part and passes the strings on without three
    // conversions.
    if (!hasBackslash(filename) && !hasBackslash(resolutionDirectory) && !hasBackslash(searchPath))
        return FileUtils::findFileInSearchPath(filename, resolutionDirectory, searchPath);
    return FileUtils::findFileInSearchPath(toUnixPath(filename), toUnixPath(resolutionDirectory),
                                           toUnixPath(searchPath));
}

std::string FileUtilsWin32::findFileInDirectory(const std::string& directory, const std::string& filename) const
{
    using fileutils_posix::hasBackslash;
    if (!hasBackslash(directory) && !hasBackslash(filename))
        return FileUtils::findFileInDirectory(directory, filename);
    return FileUtils::findFileInDirectory(toUnixPath(directory), toUnixPath(filename));
}

FileReadStatus FileUtilsWin32::readFileContents(const std::string& filename, ResizableBuffer* buffer) const
{
    if (filename.empty())
        return FileReadStatus::NotFound;
    // The name is resolved by the installed singleton, which may be a different object from this
    // one; this object serves only when there is none.
    const FileUtils* fs = getInstance();
    const std::string fullPath = toUnixPath((fs ? fs : this)->fullPathForFilename(filename));
    if (fullPath.empty())
        return FileReadStatus::OpenFailed;

    // Non-blocking so that a FIFO cannot hold the reader up; no effect on
    // regular files.
    const int fd = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return FileReadStatus::OpenFailed;
    // Type and size are taken from the open descriptor, so they describe the very file that is
    // read even if the path is replaced meanwhile.
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return FileReadStatus::ReadFailed;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return S_ISDIR(st.st_mode) ? FileReadStatus::OpenFailed : FileReadStatus::NotRegularFile;
    }
    const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
    // Files of 4 GiB and more are refused before any memory is requested; 4294967295 bytes is the
    // largest size let through.
    if (fileSize >= (uint64_t(1) << 32)) {
        ::close(fd);
        return FileReadStatus::TooLarge;
    }
    const size_t size = static_cast<size_t>(fileSize);
    if (size == 0) {
        ::close(fd);
        return FileReadStatus::Ok;
    }
    try {
        buffer->resize(size);
    } catch (const std::bad_alloc&) {
    }
    auto* bytes = static_cast<unsigned char*>(buffer->buffer());
    if (!bytes) {
        ::close(fd);
        log("FileUtilsWin32::readFileContents: out of memory for %zu bytes of %s", size, fullPath.c_str());
        return FileReadStatus::ReadFailed;
    }
    size_t got = 0;
    while (got < size) {
        // read may return fewer bytes than asked or be interrupted by a signal, so the loop goes
        // on until the size is reached. Zero means the file ended early.
        ssize_t n = ::read(fd, bytes + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // If the file shrinks from 100 to 60 bytes after the size was taken, the buffer is cut to the
    // 60 that arrived and the read is reported as failed.
    if (got < size) {
        buffer->resize(got);
        return FileReadStatus::ReadFailed;
    }
    return FileReadStatus::Ok;
}

// A path that was set wins. Otherwise a directory named after the executable is created under the
// user's data directory: "/opt/demo/app" with HOME "/home/u" gives "/home/u/.local/share/app/". If
// that cannot be made, the executable's own directory is returned. The result is not stored, so
// each call without a set path works it out again.
std::string FileUtilsWin32::getWritablePath() const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (!_writablePath.empty())
        return _writablePath;

    const std::string exe = fileutils_posix::executablePath();
    const size_t slash = exe.find_last_of('/');
    if (slash != std::string::npos && slash + 1 < exe.size()) {
        std::string base;
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        // Only absolute values are used, since a relative one would make the result depend on the
        // working directory. The same test guards HOME and the password entry.
        if (dataHome && dataHome[0] == '/') {
            base = dataHome;
        } else {
            const char* home = std::getenv("HOME");
            if (!home || home[0] != '/') {
                const struct passwd* pw = ::getpwuid(::getuid());
                home = pw ? pw->pw_dir : nullptr;
            }
            if (home && home[0] == '/')
                base = std::string(home) + "/.local/share";
        }
        if (!base.empty()) {
            std::string candidate = base + "/" + exe.substr(slash + 1) + "/";
            // Mode 0700 keeps newly created directories private to the user.
            if (fileutils_posix::makeDirectories(candidate, 0700))
                return candidate;
        }
    }
    if (slash != std::string::npos)
        return exe.substr(0, slash + 1);
    return fileutils_posix::s_executableDirectory;
}

std::string FileUtilsWin32::getSuitableFOpen(const std::string& filenameUtf8) const
{
    return convertUtf8ToAnsi(toUnixPath(filenameUtf8));
}

// Gives 0 for a missing path or anything but a regular file, so 0 alone does not tell these from
// an empty file.
long FileUtilsWin32::getFileSize(const std::string& filepath) const
{
    struct stat st;
    if (!fileutils_posix::statPath(toUnixPath(filepath), &st) || !S_ISREG(st.st_mode))
        return 0;
    return static_cast<long>(st.st_size);
}

bool FileUtilsWin32::createDirectory(const std::string& dirPath) const
{
    const std::string path = toUnixPath(dirPath);
    if (isDirectoryExist(path))
        return true;
    struct stat st;
    if (fileutils_posix::statPath(path, &st))
        return true;

    // The loop drops empty components, so a leading slash has to be put in beforehand or an
    // absolute path would turn relative. "/a//b" is built up as "/", "/a/", "/a/b".
    std::string prefix = !path.empty() && path[0] == '/' ? "/" : "";
    size_t start = 0;
    while (start < path.size()) {
        size_t slash = path.find('/', start);
        size_t end = slash == std::string::npos ? path.size() : slash + 1;
        const bool emptyComponent = slash == start;
        if (!emptyComponent) {
            prefix.append(path, start, end - start);
            if (!isDirectoryExist(prefix) && ::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
                return false;
        }
        start = end;
    }
    return true;
}

// Deletes depth first and stops at the first failure; what was removed by then stays removed.
bool FileUtilsWin32::removeDirectory(const std::string& dirPath) const
{
    const std::string path = toUnixPath(dirPath);
    if (path.empty())
        return false;
    const std::string self = fileutils_posix::withoutTrailingSlashes(path);
    struct stat st;
    if (::lstat(self.c_str(), &st) != 0)
        return false;
    // For a link only the link goes; the directory it points to keeps its contents. The same holds
    // for links met during the walk.
    if (S_ISLNK(st.st_mode))
        return ::unlink(self.c_str()) == 0;
    if (!S_ISDIR(st.st_mode))
        return false;

    bool ok = true;
    {
        // The inner scope closes the directory before rmdir is called on it.
        fileutils_posix::DirectoryReader reader(self);
        std::string name, fullPath;
        bool isDirectory = false, isLink = false;
        while (ok && reader.next(&name, &fullPath, &isDirectory, &isLink)) {
            // Without this the walk would descend into "..", and so into the parent directory.
            if (fileutils_posix::isDotEntry(name))
                continue;
            if (isDirectory && !isLink)
                ok = removeDirectory(fullPath + "/");
            else
                ok = ::unlink(fullPath.c_str()) == 0;
        }
    }
    return ok && ::rmdir(self.c_str()) == 0;
}

bool FileUtilsWin32::removeFile(const std::string& filepath) const
{
    const std::string path = toUnixPath(filepath);
    // unlink removes a link itself, not its target.
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool FileUtilsWin32::renameFile(const std::string& oldfullpath, const std::string& newfullpath) const
{
    const std::string from = toUnixPath(oldfullpath);
    const std::string to = toUnixPath(newfullpath);
    // rename replaces an existing file at the new path in one step, and fails when the two paths
    // lie on different file systems.
    return !from.empty() && !to.empty() && ::rename(from.c_str(), to.c_str()) == 0;
}

bool FileUtilsWin32::renameFile(const std::string& path, const std::string& oldname, const std::string& name) const
{
    // The parts are joined as they are, so path must bring its own separator: "/a/" with "x" and
    // "y" renames "/a/x" to "/a/y".
    return renameFile(path + oldname, path + name);
}

// The dot entries are kept here, unlike in the recursive listing: "/a/" holding one file x yields
// "/a/./", "/a/../" and "/a/x", in the order the system returns them.
std::vector<std::string> FileUtilsWin32::listFiles(const std::string& dirPath) const
{
    std::vector<std::string> files;
    const std::string fullPath = toUnixPath(fullPathForDirectory(dirPath));
    if (!isDirectoryExist(fullPath))
        return files;
    fileutils_posix::DirectoryReader reader(fullPath);
    std::string name, entryPath;
    bool isDirectory = false, isLink = false;
    while (reader.next(&name, &entryPath, &isDirectory, &isLink)) {
        if (isDirectory)
            entryPath += '/';
        files.push_back(entryPath);
    }
    return files;
}

void FileUtilsWin32::listFilesRecursively(const std::string& dirPath, std::vector<std::string>* files) const
{
    if (!files)
        return;
    const std::string fullPath = toUnixPath(fullPathForFilename(dirPath));
    if (!isDirectoryExist(fullPath))
        return;
    // Starts empty for each call. Entries are added to whatever the caller's vector already holds,
    // and the starting directory itself is not among them.
    std::set<std::pair<dev_t, ino_t>> visited;
    fileutils_posix::listRecursively(fullPath, files, &visited);
}

} // namespace veved2d

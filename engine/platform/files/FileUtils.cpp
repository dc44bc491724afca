/*
 * Finds, reads and writes files through one shared instance. A relative name is translated by the
 * lookup dictionary, then tried in each search path with each resolution directory, and the first
 * hit is cached under the name asked for. Reading whole files resolves the name this way before
 * opening it, while writing takes the path as given. The search lists, the dictionary and the
 * caches share one mutex, which is recursive because methods that hold it call others that lock it
 * again. Replacing the dictionary, the root or a whole search list drops the caches, as their
 * paths depend on them.
 */
#include "engine/platform/files/FileUtils.h"

#include "engine/base/Log.h"
#include "engine/base/codecs/ZipUtils.h"
#include "engine/platform/files/FileUtilsWin32.h"
#include "engine/platform/xml/Plist.h"

#include <minizip/unzip.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace veved2d {

namespace fileutils_base {

bool s_popupNotify = true;

// An empty path stays empty: a slash added to it would turn "relative to here" into the file
// system root.
void appendSlash(std::string& path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
}

} // namespace fileutils_base

// Afterwards the Data has exactly the asked size, or is cleared if memory ran out. Existing bytes
// are kept up to the smaller size, which readFileContents relies on when it cuts a short read.
void ResizableBufferAdapter<Data>::resize(size_t size)
{
    if (static_cast<ssize_t>(size) == _buffer->getSize())
        return;
    // Size 0 is handled apart because realloc with 0 may free the block and return null, which
    // would look like a failure.
    if (size == 0) {
        _buffer->clear();
        return;
    }
    auto* block = static_cast<unsigned char*>(std::realloc(_buffer->getBytes(), size));
    // A failed realloc leaves the old block allocated, so it is released here; the null buffer
    // then tells the caller.
    if (!block) {
        _buffer->clear();
        return;
    }
    // realloc has already moved or extended the old block, so only the pointer and the size are
    // replaced.
    _buffer->fastSet(block, static_cast<ssize_t>(size));
}

FileUtils* FileUtils::s_sharedFileUtils = nullptr;

// Created on first use. If init fails the result is null and the next call tries again, so callers
// in this class fall back to themselves.
FileUtils* FileUtils::getInstance()
{
    if (s_sharedFileUtils)
        return s_sharedFileUtils;
    s_sharedFileUtils = new FileUtilsWin32();
    if (!s_sharedFileUtils->init()) {
        delete s_sharedFileUtils;
        s_sharedFileUtils = nullptr;
    }
    return s_sharedFileUtils;
}

void FileUtils::destroyInstance()
{
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

// Takes ownership of the instance and deletes the previous one, so pointers to the old one become
// invalid. Passing null makes the next getInstance create a default one. The equality test keeps
// the current instance from being deleted and then stored again.
void FileUtils::replaceInstance(FileUtils* instance)
{
    if (instance == s_sharedFileUtils)
        return;
    delete s_sharedFileUtils;
    s_sharedFileUtils = instance;
}

FileUtils::FileUtils() = default;

FileUtils::~FileUtils() = default;

// Starts with the root as the only search path and an empty resolution directory. Both lists need
// an entry, as the lookups loop over their combinations and would otherwise try nothing.
bool FileUtils::init()
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    _searchPathArray.push_back(_defaultResRootPath);
    _searchResolutionsOrderArray.push_back("");
    return true;
}

// The caller must hold _mutex.
void FileUtils::clearCachesLocked() const
{
    _fullPathCache.clear();
    _fullPathCacheDir.clear();
}

void FileUtils::purgeCachedEntries()
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    clearCachesLocked();
}

// --- reading ---

std::string FileUtils::getStringFromFile(const std::string& filename) const
{
    std::string s;
    ResizableBufferAdapter<std::string> buf(&s);
    // The status is dropped: a missing file and an empty one both give an empty string, and a
    // short read gives the part that was read.
    readFileContents(filename, &buf);
    return s;
}

Data FileUtils::getDataFromFile(const std::string& filename) const
{
    Data d;
    ResizableBufferAdapter<Data> buf(&d);
    readFileContents(filename, &buf);
    return d;
}

// Resolves the name, checks the file, then sizes the buffer from stat and reads in one go. Each
// failing step has its own exit, and after the file is open each exit closes it.
FileReadStatus FileUtils::readFileContents(const std::string& filename, ResizableBuffer* buffer) const
{
    if (filename.empty())
        return FileReadStatus::NotFound;
    // The shared instance does the resolving, so its search paths count even when another object
    // is called; without one this object serves.
    const FileUtils* fs = getInstance();
    if (!fs)
        fs = this;
    const std::string fullPath = fs->fullPathForFilename(filename);
    if (fullPath.empty())
        return FileReadStatus::NotFound;
    const std::string path = fs->getSuitableFOpen(fullPath);

    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return FileReadStatus::ReadFailed;
    // Directories, pipes and devices are turned away before opening: their size says nothing about
    // what a read gives, and opening a pipe could block.
    if (!S_ISREG(st.st_mode))
        return FileReadStatus::NotRegularFile;

    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp)
        return FileReadStatus::OpenFailed;
    const size_t size = static_cast<size_t>(st.st_size);
    // An empty file is a success, and the buffer is left as it came.
    if (size == 0) {
        std::fclose(fp);
        return FileReadStatus::Ok;
    }
    try {
        buffer->resize(size);
    } catch (const std::bad_alloc&) {
    }
    // The Data adapter shows a failed allocation by a null buffer and not by a throw, so the
    // buffer itself is tested.
    if (!buffer->buffer()) {
        std::fclose(fp);
        log("FileUtils::readFileContents: out of memory for %zu bytes of %s", size, fullPath.c_str());
        return FileReadStatus::ReadFailed;
    }
    const size_t got = std::fread(buffer->buffer(), 1, size, fp);
    std::fclose(fp);
    // The file may have shrunk since stat. The buffer is cut to the bytes that were read, so no
    // unfilled tail is left, but the status still reports the failure.
    if (got < size) {
        buffer->resize(got);
        return FileReadStatus::ReadFailed;
    }
    return FileReadStatus::Ok;
}

// The caller owns the returned block and releases it with free, since the Data adapter allocates
// with realloc. On failure the result is null and the size 0; partly read bytes are freed with the
// local Data.
unsigned char* FileUtils::readFileBytes(const std::string& filename, const char* /*mode*/, ssize_t* size) const
{
    Data d;
    ResizableBufferAdapter<Data> buf(&d);
    if (readFileContents(filename, &buf) != FileReadStatus::Ok) {
        if (size)
            *size = 0;
        return nullptr;
    }
    ssize_t taken = 0;
    // Detaches the block from the Data, whose destructor would otherwise release it on return.
    unsigned char* bytes = d.takeBuffer(&taken);
    if (size)
        *size = taken;
    return bytes;
}

// Returns one entry unpacked into a malloc block that the caller frees, or null. The archive path
// is used as given, without the search paths, and the entry name is matched with case.
unsigned char* FileUtils::readZipEntryBytes(const std::string& zipFilePath, const std::string& filename,
                                            ssize_t* size) const
{
    // Set first, so that each failing return below leaves 0.
    if (size)
        *size = 0;
    if (zipFilePath.empty())
        return nullptr;
    const FileUtils* fs = getInstance();
    const std::string path = (fs ? fs : this)->getSuitableFOpen(zipFilePath);
    unzFile zip = unzOpen(path.c_str());
    if (!zip)
        return nullptr;
    struct stat status;
    // A failed stat counts as an archive size of 0 in the size check below.
    const uint64_t archiveSize = stat(path.c_str(), &status) == 0 && status.st_size > 0
                                     ? static_cast<uint64_t>(status.st_size)
                                     : 0;

    constexpr int kEntryNameLength = 260;
    char entryName[kEntryNameLength];
    unz_file_info info;
    unsigned char* block = nullptr;
    // The declared size is checked before a block of it is allocated.
    if (unzLocateFile(zip, filename.c_str(), 1) == UNZ_OK &&
        unzGetCurrentFileInfo(zip, &info, entryName, sizeof(entryName), nullptr, 0, nullptr, 0) == UNZ_OK &&
        ZipUtils::acceptsZipMemberSize(filename, info.compression_method, info.compressed_size,
                                       info.uncompressed_size, archiveSize, ZipFile::kMaxMemberSize) &&
        unzOpenCurrentFile(zip) == UNZ_OK) {
        const uLong entrySize = info.uncompressed_size;
        // One byte is allocated for an empty entry, so that it gives a non-null block with size 0
        // and can be told from a failure.
        block = static_cast<unsigned char*>(std::malloc(entrySize > 0 ? entrySize : 1));
        // After a failed allocation nothing is read, but the entry is still closed below. The
        // result is signed because the library reports errors as negative values.
        const int read =
            block && entrySize > 0 ? unzReadCurrentFile(zip, block, static_cast<unsigned>(entrySize)) : 0;
        // A short read or a checksum error would hand out bytes that are not the entry.
        const int closed = unzCloseCurrentFile(zip);
        if (block && (read < 0 || static_cast<uLong>(read) != entrySize || closed != UNZ_OK)) {
            std::free(block);
            block = nullptr;
        }
        if (block && size)
            *size = static_cast<ssize_t>(entrySize);
    }
    unzClose(zip);
    return block;
}

// --- lookup dictionary ---

void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename)
{
    // Resolved with the dictionary still in force, as the new one is installed only at the end.
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty())
        return;
    ValueMap dict = getValueMapFromFile(fullPath);
    if (dict.empty())
        return;
    auto metadata = dict.find("metadata");
    if (metadata == dict.end() || metadata->second.getType() != Value::Type::MAP) {
        log("FileUtils::loadFilenameLookupDictionaryFromFile: %s has no metadata dictionary", fullPath.c_str());
        return;
    }
    const ValueMap& meta = metadata->second.asValueMap();
    auto version = meta.find("version");
    // Only version 1 is accepted; another one leaves the current dictionary as it is, without a
    // log line.
    if (version == meta.end() || version->second.asInt() != 1)
        return;
    auto filenames = dict.find("filenames");
    if (filenames == dict.end() || filenames->second.getType() != Value::Type::MAP) {
        log("FileUtils::loadFilenameLookupDictionaryFromFile: %s has no filenames dictionary", fullPath.c_str());
        return;
    }
    // Replaces the earlier dictionary as a whole; entries are not merged.
    setFilenameLookupDictionary(filenames->second.asValueMap());
}

void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    // Cached paths were found through names translated by the old dictionary, so they must not
    // outlive it.
    clearCachesLocked();
    _filenameLookupDict = filenameLookupDict;
}

std::string FileUtils::getNewFilename(const std::string& filename) const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    auto it = _filenameLookupDict.find(filename);
    // One step only: with a mapped to b and b mapped to c, asking for a gives b. A name without an
    // entry comes back unchanged.
    if (it == _filenameLookupDict.end())
        return filename;
    return it->second.asString();
}

// --- resolution ---

std::string FileUtils::fullPathForFilename(const std::string& filename) const
{
    if (filename.empty())
        return std::string();
    // An absolute path is returned without checking that it exists, so a non-empty result does not
    // prove there is a file.
    if (isAbsolutePath(filename))
        return filename;

    // Held through the whole search, so the lists cannot change under the loops.
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    auto cached = _fullPathCache.find(filename);
    // A hit is not checked on disk again; after a file is moved or removed, purgeCachedEntries
    // makes the next call search anew.
    if (cached != _fullPathCache.end())
        return cached->second;

    const std::string newFilename = getNewFilename(filename);
    // The search path outranks the resolution: with paths A/ and B/ and resolutions hd/ and empty,
    // the order is A/hd/, A/, B/hd/, B/.
    for (const auto& searchPath : _searchPathArray) {
        for (const auto& resolution : _searchResolutionsOrderArray) {
            std::string fullPath = findFileInSearchPath(newFilename, resolution, searchPath);
            if (!fullPath.empty()) {
                // The key is the name asked for, not the translated one, matching the lookup
                // above. Misses are not stored, so a file created later is found, at the cost of a
                // full search per miss.
                _fullPathCache.emplace(filename, fullPath);
                return fullPath;
            }
        }
    }
    return std::string();
}

// The resolution directory goes between the name's own directory and the file: img/a.png with hd/
// in /res/ becomes /res/img/hd/a.png. A name without a slash is looked for in /res/hd/.
std::string FileUtils::findFileInSearchPath(const std::string& filename, const std::string& resolutionDirectory,
                                            const std::string& searchPath) const
{
    const size_t pos = filename.find_last_of('/');
    if (pos == std::string::npos)
        return findFileInDirectory(searchPath + resolutionDirectory, filename);
    std::string directory = searchPath;
    directory.append(filename, 0, pos + 1);
    directory += resolutionDirectory;
    return findFileInDirectory(directory, filename.substr(pos + 1));
}

std::string FileUtils::findFileInDirectory(const std::string& directory, const std::string& filename) const
{
    std::string path = directory;
    fileutils_base::appendSlash(path);
    path += filename;
    if (isFileExistAtPath(path))
        return path;
    return std::string();
}

// Puts the name beside another file: a.png relative to ui/main.plist gives ui/a.png. Nothing is
// searched or checked for existence. If the other file has no directory, the translated name
// stands alone.
std::string FileUtils::fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile) const
{
    const size_t pos = relativeFile.find_last_of('/');
    std::string path = pos == std::string::npos ? std::string() : relativeFile.substr(0, pos + 1);
    return path + getNewFilename(filename);
}

std::string FileUtils::fullPathForDirectory(const std::string& dirPath) const
{
    if (dirPath.empty())
        return std::string();
    if (isAbsolutePath(dirPath))
        return dirPath;

    std::lock_guard<std::recursive_mutex> lock(_mutex);
    auto cached = _fullPathCacheDir.find(dirPath);
    if (cached != _fullPathCacheDir.end())
        return cached->second;

    std::string name = dirPath;
    fileutils_base::appendSlash(name);
    for (const auto& searchPath : _searchPathArray) {
        for (const auto& resolution : _searchResolutionsOrderArray) {
            // The resolution comes last, as for files: img with hd/ in /res/ gives /res/img/hd/.
            // The slash added to the name above keeps the two parts from running together.
            std::string candidate = searchPath + name + resolution;
            if (isDirectoryExistAtPath(candidate)) {
                _fullPathCacheDir.emplace(dirPath, candidate);
                return candidate;
            }
        }
    }
    return std::string();
}

// An absolute path is checked on disk each time; a relative one may be answered from the cache.
bool FileUtils::isFileExist(const std::string& filename) const
{
    if (isAbsolutePath(filename))
        return isFileExistAtPath(filename);
    return !fullPathForFilename(filename).empty();
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const
{
    if (isAbsolutePath(dirPath))
        return isDirectoryExistAtPath(dirPath);

    std::lock_guard<std::recursive_mutex> lock(_mutex);
    auto cached = _fullPathCacheDir.find(dirPath);
    // Unlike a cached file, a cached directory is checked on disk again, so one removed since then
    // gives false.
    if (cached != _fullPathCacheDir.end())
        return isDirectoryExistAtPath(cached->second);

    for (const auto& searchPath : _searchPathArray) {
        for (const auto& resolution : _searchResolutionsOrderArray) {
            // An absolute candidate comes back unchanged; a relative one is searched for in turn,
            // which locks the mutex again and can fill the cache itself.
            std::string candidate = fullPathForDirectory(searchPath + dirPath + resolution);
            if (isDirectoryExistAtPath(candidate)) {
                _fullPathCacheDir.emplace(dirPath, candidate);
                return true;
            }
        }
    }
    return false;
}

// --- search paths and resolution orders ---

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    // The comparison is with the stored form, which has trailing slashes and the empty entry. A
    // list equal to it keeps the caches.
    if (searchResolutionsOrder == _searchResolutionsOrderArray)
        return;
    clearCachesLocked();
    _searchResolutionsOrderArray.clear();
    bool hasEmpty = false;
    for (const auto& entry : searchResolutionsOrder) {
        std::string order = entry;
        if (order.empty())
            hasEmpty = true;
        fileutils_base::appendSlash(order);
        _searchResolutionsOrderArray.push_back(std::move(order));
    }
    // The plain directory must stay reachable, so an empty entry is added last if none was given:
    // hd alone becomes hd/ and then empty.
    if (!hasEmpty)
        _searchResolutionsOrderArray.emplace_back();
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    std::string entry = order;
    fileutils_base::appendSlash(entry);
    // In front, the directory is tried before the others within each search path; at the back it
    // comes after them, the plain directory included.
    if (front)
        _searchResolutionsOrderArray.insert(_searchResolutionsOrderArray.begin(), std::move(entry));
    else
        _searchResolutionsOrderArray.push_back(std::move(entry));
}

std::vector<std::string> FileUtils::getSearchResolutionsOrder() const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return _searchResolutionsOrderArray;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    const std::vector<std::string> given = searchPaths; // the argument may be _originalSearchPaths itself
    // Kept as given, without the root, so that setDefaultResourceRootPath can build the full paths
    // again.
    _originalSearchPaths = given;
    clearCachesLocked();
    _searchPathArray.clear();
    bool hasRoot = false;
    for (const auto& entry : given) {
        // With root /app/, the entries mods and /data become /app/mods/ and /data/, and /app/
        // follows as the last resort.
        std::string path = isAbsolutePath(entry) ? std::string() : _defaultResRootPath;
        path += entry;
        // An empty entry stands for the root itself, which is taken as it is.
        if (!entry.empty())
            fileutils_base::appendSlash(path);
        if (path == _defaultResRootPath)
            hasRoot = true;
        _searchPathArray.push_back(std::move(path));
    }
    // Root files stay reachable whatever list is given. A caller who lists the root keeps the
    // place chosen for it.
    if (!hasRoot)
        _searchPathArray.push_back(_defaultResRootPath);
}

void FileUtils::addSearchPath(const std::string& path, bool front)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    std::string full = isAbsolutePath(path) ? path : _defaultResRootPath + path;
    fileutils_base::appendSlash(full);
    if (front) {
        // Both lists get the entry at the same end, so their orders agree when the full paths are
        // built again from the originals.
        _originalSearchPaths.insert(_originalSearchPaths.begin(), path);
        _searchPathArray.insert(_searchPathArray.begin(), std::move(full));
    } else {
        _originalSearchPaths.push_back(path);
        _searchPathArray.push_back(std::move(full));
    }
}

// Gives the full paths in search order, with the root and slashes added; getOriginalSearchPaths
// gives the entries as they were passed in.
std::vector<std::string> FileUtils::getSearchPaths() const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return _searchPathArray;
}

std::vector<std::string> FileUtils::getOriginalSearchPaths() const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return _originalSearchPaths;
}

void FileUtils::setDefaultResourceRootPath(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    // The stored root ends in a slash, so the comparison matches only a path written the same way.
    if (path == _defaultResRootPath)
        return;
    clearCachesLocked();
    _defaultResRootPath = path;
    fileutils_base::appendSlash(_defaultResRootPath);
    // Moves the relative entries to the new root: after a change from /a/ to /b, mods is searched
    // in /b/mods/. Absolute entries keep their place. The mutex is locked a second time in there.
    setSearchPaths(_originalSearchPaths);
}

std::string FileUtils::getDefaultResourceRootPath() const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return _defaultResRootPath;
}

// A copy made under the lock; later lookups do not change it.
std::unordered_map<std::string, std::string> FileUtils::getFullPathCache() const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return _fullPathCache;
}

void FileUtils::setWritablePath(const std::string& writablePath)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    _writablePath = writablePath;
}

void FileUtils::setPopupNotify(bool notify)
{
    // The flag lives outside the class instances, so it survives replaceInstance and
    // destroyInstance.
    fileutils_base::s_popupNotify = notify;
}

bool FileUtils::isPopupNotify() const
{
    return fileutils_base::s_popupNotify;
}

// --- plists ---

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const
{
    // A maker per call keeps the parsing state of one plist apart from the next.
    DictMaker maker;
    return maker.readDictionaryFromFile(fullPathForFilename(filename));
}

ValueMap FileUtils::getValueMapFromData(const char* filedata, int filesize) const
{
    DictMaker maker;
    return maker.readDictionaryFromData(filedata, filesize);
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const
{
    DictMaker maker;
    return maker.readArrayFromFile(fullPathForFilename(filename));
}

bool FileUtils::writeToFile(const ValueMap& dict, const std::string& fullPath) const
{
    return writeValueMapToFile(dict, fullPath);
}

bool FileUtils::writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) const
{
    const FileUtils* fs = getInstance();
    // The callback builds the root element in the document that writePlistFile supplies. It holds
    // the map by reference, so it must not be kept beyond this call.
    return writePlistFile(
        [&dict](tinyxml2::XMLDocument* doc) { return elementForDictionary(dict, doc); },
        (fs ? fs : this)->getSuitableFOpen(fullPath));
}

bool FileUtils::writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath) const
{
    const FileUtils* fs = getInstance();
    return writePlistFile(
        [&vecData](tinyxml2::XMLDocument* doc) { return elementForArray(vecData, doc); },
        (fs ? fs : this)->getSuitableFOpen(fullPath));
}

// --- writing ---

bool FileUtils::writeStringToFile(const std::string& dataStr, const std::string& fullPath) const
{
    // Lends the string's bytes to a Data without copying them. The const_cast is acceptable
    // because writeDataToFile only reads them.
    Data lent;
    lent.fastSet(reinterpret_cast<unsigned char*>(const_cast<char*>(dataStr.data())),
                 static_cast<ssize_t>(dataStr.size()));
    const bool ok = writeDataToFile(lent, fullPath);
    // The string still owns its bytes, so they must be detached before the Data is destroyed and
    // tries to free them.
    lent.fastSet(nullptr, 0);
    return ok;
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) const
{
    const FileUtils* fs = getInstance();
    const std::string path = (fs ? fs : this)->getSuitableFOpen(fullPath);
    // Opening with "wb" empties an existing file at once, so a write that fails later does not
    // leave the old contents.
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp)
        return false;
    const size_t size = static_cast<size_t>(data.getSize());
    // Empty data still creates an empty file, without passing a possibly null pointer to fwrite.
    const size_t written = size ? std::fwrite(data.getBytes(), 1, size, fp) : 0;
    // Buffered bytes may reach the disk only at fclose, so a full disk can show up here even when
    // fwrite reported the full size.
    const bool closed = std::fclose(fp) == 0;
    return closed && written == size;
}

// --- helpers and neutral platform operations ---

std::string FileUtils::getFileExtension(const std::string& filePath) const
{
    const size_t pos = filePath.find_last_of('.');
    if (pos == std::string::npos)
        return std::string();
    // The dot is kept and only the last one counts: Pack.TAR.GZ gives .gz. No dot gives an empty
    // string.
    std::string ext = filePath.substr(pos);
    // tolower is undefined for negative values, which a plain char can hold for bytes of UTF-8
    // text, hence the cast.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Paths about to be opened by the readers and writers above pass through here; this version leaves
// them as they are.
std::string FileUtils::getSuitableFOpen(const std::string& filenameUtf8) const
{
    return filenameUtf8;
}

// An empty path counts as relative.
bool FileUtils::isAbsolutePath(const std::string& path) const
{
    return !path.empty() && path[0] == '/';
}

// Where this answer is used, fullPathForDirectory finds nothing for a relative path.
bool FileUtils::isDirectoryExistAtPath(const std::string& /*dirPath*/) const
{
    return false;
}

bool FileUtils::createDirectory(const std::string& /*dirPath*/) const
{
    return false;
}

bool FileUtils::removeDirectory(const std::string& /*dirPath*/) const
{
    return false;
}

bool FileUtils::removeFile(const std::string& /*filepath*/) const
{
    return false;
}

bool FileUtils::renameFile(const std::string& /*oldfullpath*/, const std::string& /*newfullpath*/) const
{
    return false;
}

bool FileUtils::renameFile(const std::string& /*path*/, const std::string& /*oldname*/,
                           const std::string& /*name*/) const
{
    return false;
}

// The 0 cannot be told from the size of an empty file.
long FileUtils::getFileSize(const std::string& /*filepath*/) const
{
    return 0;
}

std::vector<std::string> FileUtils::listFiles(const std::string& /*dirPath*/) const
{
    return std::vector<std::string>();
}

// The list is neither read nor changed, so earlier entries stay in it.
void FileUtils::listFilesRecursively(const std::string& /*dirPath*/, std::vector<std::string>* /*files*/) const
{
}

} // namespace veved2d

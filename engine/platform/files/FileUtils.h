#pragma once

#include "engine/base/Data.h"
#include "engine/base/Value.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace veved2d {

// Destination of a whole-file read.
class ResizableBuffer {
public:
    virtual ~ResizableBuffer() {}
    virtual void resize(size_t size) = 0;
    // The first byte, or null when the buffer holds nothing.
    virtual void* buffer() const = 0;
};

template <typename T>
class ResizableBufferAdapter;

template <>
class ResizableBufferAdapter<std::string> : public ResizableBuffer {
public:
    explicit ResizableBufferAdapter(std::string* buffer) : _buffer(buffer) {}
    void resize(size_t size) override { _buffer->resize(size); }
    void* buffer() const override { return _buffer->empty() ? nullptr : &_buffer->front(); }

private:
    std::string* _buffer;
};

template <>
class ResizableBufferAdapter<Data> : public ResizableBuffer {
public:
    explicit ResizableBufferAdapter(Data* buffer) : _buffer(buffer) {}
    // Keeps the contents up to the smaller size. When memory runs out the
    // Data is left empty, so buffer() is null.
    void resize(size_t size) override;
    void* buffer() const override { return _buffer->getBytes(); }

private:
    Data* _buffer;
};

// Result of FileUtils::readFileContents.
enum class FileReadStatus {
    Ok = 0,
    NotFound = 1,
    OpenFailed = 2,
    ReadFailed = 3,
    TooLarge = 5,
    NotRegularFile = 7
};

// The process-wide file-system service: search paths, resolution orders, the
// filename lookup dictionary and the full-path caches, whole-file reads and
// writes, plists, and the file-system operations that a platform supplies.
// Paths are UTF-8 with "/" separators; directory paths kept here end in "/".
//
// The forms taking a callback return at once: the operation runs on the IO
// worker of the async task pool (through getInstance) and the callback gets
// its result on the main thread during a later scheduler update; operations
// queued in order call back in that order. Where noted, the name is resolved
// on the calling thread before queuing (a name that resolves to nothing is
// passed on as ""); every argument is copied. With an empty callback the
// operation still runs and its result is dropped.
class FileUtils {
public:
    // The singleton, created (and initialised) on first use; null when the
    // platform's initialisation fails.
    static FileUtils* getInstance();
    static void destroyInstance();
    // Installs the given object (not initialised here) in place of the
    // current one, which is deleted.
    static void replaceInstance(FileUtils* instance);

    virtual ~FileUtils();

    virtual void purgeCachedEntries();

    // Resolved.
    virtual void getStringFromFile(const std::string& path, std::function<void(std::string)> callback) const;
    virtual std::string getStringFromFile(const std::string& filename) const;
    // Resolved.
    virtual void getDataFromFile(const std::string& filename, std::function<void(Data)> callback) const;
    virtual Data getDataFromFile(const std::string& filename) const;
    virtual FileReadStatus readFileContents(const std::string& filename, ResizableBuffer* buffer) const;
    // A malloc'ed copy of the file that the caller frees, or null; the mode
    // is not used (files are always read as bytes).
    virtual unsigned char* readFileBytes(const std::string& filename, const char* mode, ssize_t* size) const;
    // A malloc'ed copy of one entry of a zip archive (name compared with
    // case), or null with *size 0. The archive path is not resolved.
    virtual unsigned char* readZipEntryBytes(const std::string& zipFilePath, const std::string& filename,
                                             ssize_t* size) const;

    // Full path of an existing file, or "" (an absolute name comes back
    // untested).
    virtual std::string fullPathForFilename(const std::string& filename) const;
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);
    virtual std::string fullPathFromRelativeFile(const std::string& filename,
                                                 const std::string& relativeFile) const;

    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    virtual std::vector<std::string> getSearchResolutionsOrder() const;

    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    void addSearchPath(const std::string& path, bool front = false);
    virtual std::vector<std::string> getSearchPaths() const;
    virtual std::vector<std::string> getOriginalSearchPaths() const;

    void setDefaultResourceRootPath(const std::string& path);
    std::string getDefaultResourceRootPath() const;

    virtual std::string getWritablePath() const = 0;
    virtual void setWritablePath(const std::string& writablePath);
    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify() const;

    virtual ValueMap getValueMapFromFile(const std::string& filename) const;
    virtual ValueMap getValueMapFromData(const char* filedata, int filesize) const;

    virtual bool writeToFile(const ValueMap& dict, const std::string& fullPath) const;
    virtual void writeStringToFile(std::string dataStr, const std::string& fullPath,
                                   std::function<void(bool)> callback) const;
    virtual bool writeStringToFile(const std::string& dataStr, const std::string& fullPath) const;
    virtual void writeDataToFile(Data data, const std::string& fullPath, std::function<void(bool)> callback) const;
    virtual bool writeDataToFile(const Data& data, const std::string& fullPath) const;
    virtual void writeValueMapToFile(ValueMap dict, const std::string& fullPath,
                                     std::function<void(bool)> callback) const;
    virtual bool writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) const;
    virtual void writeValueVectorToFile(ValueVector vecData, const std::string& fullPath,
                                        std::function<void(bool)> callback) const;
    virtual bool writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath) const;

    virtual std::string getSuitableFOpen(const std::string& filenameUtf8) const;
    virtual ValueVector getValueVectorFromFile(const std::string& filename) const;

    // Resolved.
    virtual void isFileExist(const std::string& filename, std::function<void(bool)> callback) const;
    virtual bool isFileExist(const std::string& filename) const;
    virtual std::string getFileExtension(const std::string& filePath) const;
    virtual bool isAbsolutePath(const std::string& path) const;
    // Not resolved here: the worker's isDirectoryExist searches.
    virtual void isDirectoryExist(const std::string& dirPath, std::function<void(bool)> callback) const;
    virtual bool isDirectoryExist(const std::string& dirPath) const;

    virtual void createDirectory(const std::string& dirPath, std::function<void(bool)> callback) const;
    virtual bool createDirectory(const std::string& dirPath) const;
    virtual void removeDirectory(const std::string& dirPath, std::function<void(bool)> callback) const;
    virtual bool removeDirectory(const std::string& dirPath) const;
    // Resolved.
    virtual void removeFile(const std::string& filepath, std::function<void(bool)> callback) const;
    virtual bool removeFile(const std::string& filepath) const;
    virtual void renameFile(const std::string& oldfullpath, const std::string& newfullpath,
                            std::function<void(bool)> callback) const;
    virtual bool renameFile(const std::string& oldfullpath, const std::string& newfullpath) const;
    virtual void renameFile(const std::string& path, const std::string& oldname, const std::string& name,
                            std::function<void(bool)> callback) const;
    virtual bool renameFile(const std::string& path, const std::string& oldname, const std::string& name) const;
    // Resolved.
    virtual void getFileSize(const std::string& filepath, std::function<void(long)> callback) const;
    virtual long getFileSize(const std::string& filepath) const;

    // Entries as full paths, directories marked by a trailing "/".
    virtual std::vector<std::string> listFiles(const std::string& dirPath) const;
    // Resolved with fullPathForDirectory.
    virtual void listFilesAsync(const std::string& dirPath,
                                std::function<void(std::vector<std::string>)> callback) const;
    // Appends every entry below the directory, each directory before its
    // contents.
    virtual void listFilesRecursively(const std::string& dirPath, std::vector<std::string>* files) const;
    // Resolved with fullPathForDirectory; the entries arrive in a fresh vector.
    virtual void listFilesRecursivelyAsync(const std::string& dirPath,
                                           std::function<void(std::vector<std::string>)> callback) const;

    virtual std::string getNewFilename(const std::string& filename) const;

    // Full path of an existing directory (ending in "/"), or "".
    virtual std::string fullPathForDirectory(const std::string& dirPath) const;

    // A copy of the file full-path cache: requested name -> full path.
    std::unordered_map<std::string, std::string> getFullPathCache() const;

protected:
    FileUtils();

    virtual bool init();
    virtual bool isFileExistAtPath(const std::string& filename) const = 0;
    virtual bool isDirectoryExistAtPath(const std::string& dirPath) const;
    virtual std::string findFileInSearchPath(const std::string& filename, const std::string& resolutionDirectory,
                                             const std::string& searchPath) const;
    virtual std::string findFileInDirectory(const std::string& directory, const std::string& filename) const;

    // Empties both full-path caches; the caller holds the lock.
    void clearCachesLocked() const;

    mutable std::recursive_mutex _mutex;
    ValueMap _filenameLookupDict;
    std::vector<std::string> _searchResolutionsOrderArray;
    std::vector<std::string> _searchPathArray;
    std::vector<std::string> _originalSearchPaths;
    std::string _defaultResRootPath;
    mutable std::unordered_map<std::string, std::string> _fullPathCache;
    mutable std::unordered_map<std::string, std::string> _fullPathCacheDir;
    std::string _writablePath;

    static FileUtils* s_sharedFileUtils;
};

} // namespace veved2d

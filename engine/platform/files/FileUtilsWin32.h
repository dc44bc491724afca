#pragma once

#include "engine/platform/files/FileUtils.h"

#include <string>

namespace veved2d {

// A copy of the path with every "\\" turned into "/".
std::string toUnixPath(const std::string& path);

// The concrete file system that FileUtils::getInstance creates, built on the
// POSIX calls (stat, open/read, opendir, mkdir, rename, unlink). A path is
// absolute when it begins with "/" (or "\\") or with a drive letter and ":";
// every path handed to the system has its "\\" turned into "/".
class FileUtilsWin32 : public FileUtils {
    friend class FileUtils;

public:
    ~FileUtilsWin32() override;

    // The callback forms of the base class stay visible beside the overrides.
    using FileUtils::createDirectory;
    using FileUtils::getFileSize;
    using FileUtils::removeDirectory;
    using FileUtils::removeFile;
    using FileUtils::renameFile;

    FileReadStatus readFileContents(const std::string& filename, ResizableBuffer* buffer) const override;

    // The path set with setWritablePath; otherwise $XDG_DATA_HOME (or
    // ~/.local/share) + "/" + the executable's name + "/", created with its
    // parents, or the executable's directory when that fails.
    std::string getWritablePath() const override;
    std::string getSuitableFOpen(const std::string& filenameUtf8) const override;
    bool isAbsolutePath(const std::string& path) const override;

    bool createDirectory(const std::string& dirPath) const override;
    // Symbolic links inside the tree are unlinked, never followed; a link
    // given as the directory itself is unlinked.
    bool removeDirectory(const std::string& dirPath) const override;
    bool removeFile(const std::string& filepath) const override;
    // Replaces an existing target atomically.
    bool renameFile(const std::string& oldfullpath, const std::string& newfullpath) const override;
    bool renameFile(const std::string& path, const std::string& oldname, const std::string& name) const override;
    long getFileSize(const std::string& filepath) const override;

    std::vector<std::string> listFiles(const std::string& dirPath) const override;
    // Each directory is descended once per listing, so links that lead back
    // into the tree cannot make it loop.
    void listFilesRecursively(const std::string& dirPath, std::vector<std::string>* files) const override;

protected:
    FileUtilsWin32();

    bool init() override;
    bool isFileExistAtPath(const std::string& filename) const override;
    bool isDirectoryExistAtPath(const std::string& dirPath) const override;
    std::string findFileInSearchPath(const std::string& filename, const std::string& resolutionDirectory,
                                     const std::string& searchPath) const override;
    std::string findFileInDirectory(const std::string& directory, const std::string& filename) const override;
};

} // namespace veved2d

#pragma once

#include <string>

// Receives project files pushed by a development tool below its root
// directory (the writable path's "debugruntime/"). Only the root directory
// exists so far; nothing listens.
class UploadServer {
public:
    static UploadServer* getInstance();
    static void destroyInstance();

    std::string getRootDirectory() const { return _rootDirectory; }

private:
    UploadServer();
    std::string _rootDirectory;
};

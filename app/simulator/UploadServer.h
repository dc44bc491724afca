#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "engine/base/Retained.h"

namespace veved2d {
class Scheduler;
}

// Reads until n bytes arrived; false when the peer closed or the socket
// failed first.
bool receiveAll(int socket, void* buffer, size_t n);
// Writes until n bytes left; false when the socket failed first.
bool sendAll(int socket, const void* data, size_t n);

// Receives project files pushed by a development tool below its root
// directory (the writable path's "debugruntime/"): a receive thread reads
// and decodes chunks from its one connection, a write thread writes them,
// a response thread sends each file's answer back to the connection it came
// on. The modification times of the files received are kept in
// "fileinfo_debug.json".
class UploadServer {
public:
    static UploadServer* getInstance();
    static void destroyInstance();

    // Binds 127.0.0.1 unless the settings reader gives a bind address, then
    // starts the three threads.
    bool listen(int port);
    void stop();

    void loadFileInfo();
    void saveFileInfo();
    // A copy of the record, in its order: file name, modification time text.
    std::vector<std::pair<std::string, std::string>> getFileInfo() const;
    void removeFileInfo(const std::string& fileName);

    std::string getCurrentFile() const;
    std::string getRootDirectory() const { return _rootDirectory; }

    // Whether a client's file name stays below the root directory: not
    // empty, relative, without "\\", ":", NUL or a ".." component, and
    // resolving (links followed) inside the root.
    bool isFileNameAllowed(const std::string& fileName) const;

    // The receive thread's work on one connected socket: reads chunks until
    // the peer leaves, the stream fails or the server stops.
    void serveConnection(int socket);
    // The write thread's work: writes every queued chunk, then returns.
    void writePending();
    // The receive thread waits before queueing a chunk while more content
    // bytes than the limit (2 * kMaxChunkSize at first) wait to be written.
    void setQueueLimit(uint64_t bytes);
    uint64_t getQueuedBytes() const;

    // Largest content and decompressed size of one chunk.
    static constexpr uint64_t kMaxChunkSize = 256ull * 1024 * 1024;
    // Largest encoded answer message.
    static constexpr size_t kMaxAnswerSize = 1006;

private:
    struct FileEntry;
    struct ResponseEntry;

    UploadServer();
    ~UploadServer();

    void receiveThread();
    void writeThread();
    void responseThread();
    // Takes the first queued chunk; the queue's lock is held.
    FileEntry popFileEntry();
    bool writeEntry(const FileEntry& entry);
    void sendResponse(const ResponseEntry& entry);
    void queueAnswer(uint64_t connection, const std::string& fileName, int result, int errorNumber);
    void closeConnection();

    int _listenSocket = -1;
    // The threads' ending at the process's end (ProcessEnd).
    int _ending = 0;
    std::thread _responseThread;
    std::thread _receiveThread;
    std::thread _writeThread;
    std::atomic<bool> _receiveRunning{false};
    std::atomic<bool> _receiveStop{false};
    std::atomic<bool> _writeRunning{false};
    std::atomic<bool> _writeStop{false};
    std::atomic<bool> _responseRunning{false};
    std::atomic<bool> _responseStop{false};

    std::list<FileEntry> _fileQueue;
    std::list<ResponseEntry> _responseQueue;
    mutable std::mutex _fileQueueMutex;
    std::mutex _responseQueueMutex;
    std::condition_variable _fileQueued;
    std::condition_variable _fileTaken;
    uint64_t _queuedBytes = 0;
    uint64_t _queueLimit = 2 * kMaxChunkSize;
    std::condition_variable _responseQueued;

    rapidjson::Document _fileInfo;
    mutable std::mutex _fileInfoMutex;
    veved2d::Retained<veved2d::Scheduler> _saveScheduler;

    std::string _currentFile;
    mutable std::mutex _currentFileMutex;
    std::string _receiveFailedFile;
    std::string _writeFailedFile;
    std::string _rootDirectory;

    // The live connection: its socket and serial (sockets are reused, the
    // serial never). Answers go only to the serial that sent the chunk.
    std::mutex _connectionMutex;
    std::condition_variable _connectionIdle;
    int _connectionSocket = -1;
    uint64_t _connectionSerial = 0;
    uint64_t _lastSerial = 0;
    // Answers being sent on the socket; it closes when none is.
    int _connectionUsers = 0;
};

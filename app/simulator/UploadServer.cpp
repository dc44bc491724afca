/*
 * Takes files over one TCP connection and writes them below the root directory on worker threads,
 * answering over the same connection. A chunk goes from serveConnection, which decodes and
 * inflates it, through the file queue to writeEntry, and the outcome goes through the response
 * queue to sendResponse. The queues, the connection and the record of modification times have
 * separate mutexes, while a serial number ties an answer to the connection its chunk came from.
 * listen() starts the threads and stop() must join them before the listening socket is closed or
 * listen() can succeed again.
 */
#include "app/simulator/UploadServer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

#include <rapidjson/filereadstream.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "app/SimulatorSettingsReader.h"
#include "app/simulator/RuntimeFileTransfer.pb.h"
#include "engine/base/console/Console.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/process/ProcessEnd.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/files/FileUtilsWin32.h"

namespace {

UploadServer* s_uploadServer = nullptr;

const char kChunkMagic[] = "RuntimeSend:";
// Counts the characters of kChunkMagic without its terminating NUL, which is not sent.
constexpr size_t kMagicLength = 12;
// 1 MiB, the piece size for reading content. It must stay above 65535, the longest header a 16-bit
// length can announce, because headers are read into the same buffer.
constexpr size_t kWorkBufferSize = 1048576;
constexpr auto kQueuePoll = std::chrono::milliseconds(500);
const char kFileInfoName[] = "fileinfo_debug.json";
const char kSaveKey[] = "fileinfo";

// Creates every missing directory of the path up to its last "/".
bool createUploadDirectories(const std::string& path)
{
    // The search starts at index 1 so that a leading "/" is not taken for a directory:
    // "/a/b/c.txt" creates "/a", then "/a/b". EEXIST counts as success because the directory may
    // appear between access and mkdir.
    std::string partial;
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        partial.assign(path, 0, slash);
        if (::access(partial.c_str(), F_OK) != 0 && ::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
            std::perror("mkdir error");
            return false;
        }
    }
    return true;
}

// The normal form of a path, without a trailing "/".
std::string normalUploadPath(const std::filesystem::path& path)
{
    std::string text = path.lexically_normal().string();
    // lexically_normal keeps a trailing separator, which would upset the prefix comparison in
    // isFileNameAllowed. The size test leaves a lone "/" intact.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// Size of the largest answer that can carry this file name.
size_t largestAnswerSize(const std::string& fileName)
{
    runtime::FileSendComplete answer;
    answer.set_file_name(fileName);
    answer.set_result(runtime::FileSendComplete_RESULTTYPE_FWRITE_ERROR);
    // A negative number is used because protobuf encodes a negative int32 as a ten-byte varint,
    // longer than any positive one.
    answer.set_error_num(INT32_MIN);
    return answer.ByteSizeLong();
}

} // namespace

bool receiveAll(int socket, void* buffer, size_t n)
{
    // recv may deliver fewer bytes than asked for, so the loop continues behind what has arrived.
    // With n of 0 it succeeds without touching the socket.
    auto* bytes = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::recv(socket, bytes + done, n - done, 0);
        if (got > 0) {
            done += static_cast<size_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            // 0: the peer left; an error, a time-out among them, ends it too.
            return false;
        }
    }
    return true;
}

bool sendAll(int socket, const void* data, size_t n)
{
    const auto* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < n) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error; otherwise SIGPIPE would
        // by default end the process.
        const ssize_t sent = ::send(socket, bytes + done, n - done, MSG_NOSIGNAL);
        if (sent > 0) {
            done += static_cast<size_t>(sent);
        } else if (sent == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
            // A full send buffer is no failure: the loop pauses a millisecond and tries the same
            // remainder again. A shutdown of the socket ends this through the error branch.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// One chunk on its way from the receive thread to the write thread. By the time it is queued,
// content holds the inflated bytes, and connection holds the serial its answer must go to.
struct UploadServer::FileEntry {
    runtime::FileSendProtos header;
    std::string content;
    uint64_t connection = 0;
};

struct UploadServer::ResponseEntry {
    runtime::FileSendComplete message;
    uint64_t connection = 0;
};

UploadServer* UploadServer::getInstance()
{
    if (!s_uploadServer)
        s_uploadServer = new UploadServer();
    return s_uploadServer;
}

void UploadServer::destroyInstance()
{
    // Deleting null does nothing, so a call without an instance has no effect. The reset pointer
    // lets a later getInstance() build a new server.
    delete s_uploadServer;
    s_uploadServer = nullptr;
}

UploadServer::UploadServer()
{
    // File names are appended to the root directly, so it must end in "/".
    _rootDirectory = veved2d::toUnixPath(veved2d::FileUtils::getInstance()->getWritablePath() + "debugruntime/");
    if (_rootDirectory.empty() || _rootDirectory.back() != '/')
        _rootDirectory += '/';
    // RapidJSON's member functions need an object, so the record is made one even if
    // loadFileInfo() is never called.
    _fileInfo.SetObject();
}

UploadServer::~UploadServer()
{
    // The threads use the members, so they are joined before anything is torn down. The scheduled
    // save captures this and must be removed as well, or it would run on a deleted object.
    stop();
    if (_saveScheduler) {
        _saveScheduler->unschedule(kSaveKey, this);
        _saveScheduler.reset();
    }
}

bool UploadServer::listen(int port)
{
    // The socket stays set after its one connection has ended, so listening again needs stop()
    // first. This also prevents assigning to a std::thread that is still joinable, which would
    // terminate the process.
    if (_listenSocket >= 0)
        return false;
    char service[16];
    std::snprintf(service, sizeof(service), "%d", port);

    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* results = nullptr;
    const int rc = ::getaddrinfo(nullptr, service, &hints, &results);
    if (rc != 0) {
        std::fprintf(stderr, "net_listen error for %s: %s\n", service, ::gai_strerror(rc));
        return false;
    }

    // Without a configured bind address only the loopback is served.
    const std::string bindAddress = SimulatorSettingsReader::getInstance()->getBindAddress();
    int listenSocket = -1;
    int bindErrno = 0;
    for (addrinfo* ai = results; ai && listenSocket < 0; ai = ai->ai_next) {
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) {
            bindErrno = errno;
            continue;
        }
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        auto* address = reinterpret_cast<sockaddr_in*>(ai->ai_addr);
        const char* host = bindAddress.empty() ? "127.0.0.1" : bindAddress.c_str();
        // The wildcard address from getaddrinfo is overwritten here while its port is kept.
        // inet_pton takes dotted IPv4 text, so a host name as bind address fails with EINVAL.
        if (::inet_pton(AF_INET, host, &address->sin_addr) != 1) {
            bindErrno = EINVAL;
        } else if (::bind(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
            listenSocket = fd;
            break;
        } else {
            bindErrno = errno;
        }
        ::close(fd);
    }
    ::freeaddrinfo(results);
    if (listenSocket < 0) {
        // close and freeaddrinfo may change errno, so the reason saved in the loop is restored for
        // perror.
        errno = bindErrno;
        std::perror("net_listen:");
        return false;
    }
    if (::listen(listenSocket, 1) != 0) {
        std::perror("net_listen:");
        ::close(listenSocket);
        return false;
    }

    // The address is read back from the socket because port 0 lets the system choose one; the log
    // then shows the real port.
    sockaddr_in bound;
    std::memset(&bound, 0, sizeof(bound));
    socklen_t boundLength = sizeof(bound);
    ::getsockname(listenSocket, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    char text[INET_ADDRSTRLEN] = {0};
    if (::inet_ntop(AF_INET, &bound.sin_addr, text, sizeof(text)))
        veved2d::log("Console: listening on  %s : %d", text, ntohs(bound.sin_port));
    else
        std::perror("inet_ntop");

    _listenSocket = listenSocket;
    // An earlier stop() leaves these flags true, so they are cleared before the threads start;
    // otherwise the new threads would end at once.
    _receiveStop = false;
    _writeStop = false;
    _responseStop = false;
    _receiveRunning = true;
    _writeRunning = true;
    _responseRunning = true;
    _receiveThread = std::thread([this] { receiveThread(); });
    _writeThread = std::thread([this] { writeThread(); });
    _responseThread = std::thread([this] { responseThread(); });
    veved2d::ProcessEnd::remove(_ending);
    _ending = veved2d::ProcessEnd::add("the upload server", [this] {
        stop();
        return true;
    });
    return true;
}

void UploadServer::stop()
{
    veved2d::ProcessEnd::remove(_ending);
    _ending = 0;
    // The flags are set before any wake-up, so a thread that wakes finds its reason to leave. The
    // joins come last, after everything that could block a thread has been released.
    _receiveStop = true;
    _writeStop = true;
    _responseStop = true;
    // Shutting the sockets down ends a receive thread in accept or recv.
    if (_listenSocket >= 0)
        ::shutdown(_listenSocket, SHUT_RDWR);
    {
        std::lock_guard<std::mutex> lock(_connectionMutex);
        if (_connectionSocket >= 0)
            ::shutdown(_connectionSocket, SHUT_RDWR);
    }
    {
        // The lock closes the gap between a waiter testing its condition and going to sleep. The
        // receive thread waits on _fileTaken without a time-out, so a notification lost in that
        // gap would leave the join below hanging.
        std::lock_guard<std::mutex> lock(_fileQueueMutex);
        _fileQueued.notify_all();
        _fileTaken.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(_responseQueueMutex);
        _responseQueued.notify_all();
    }
    if (_receiveThread.joinable())
        _receiveThread.join();
    if (_writeThread.joinable())
        _writeThread.join();
    if (_responseThread.joinable())
        _responseThread.join();
    // Closing waits until the receive thread is joined, since the descriptor number could
    // otherwise be reused while accept still refers to it.
    if (_listenSocket >= 0) {
        ::close(_listenSocket);
        _listenSocket = -1;
    }
}

void UploadServer::receiveThread()
{
    // One connection is accepted per listen(), after which the thread ends. An accept that fails
    // because stop() shut the socket down is not reported.
    int socket = -1;
    do {
        socket = ::accept4(_listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
    } while (socket < 0 && errno == EINTR && !_receiveStop);
    if (socket >= 0)
        serveConnection(socket);
    else if (!_receiveStop)
        std::perror("accept");
    _receiveRunning = false;
}

void UploadServer::serveConnection(int socket)
{
    // The socket is published under the lock that stop() takes after setting its flag. So either
    // stop() sees the socket and shuts it down, or the test below sees the flag.
    uint64_t serial;
    {
        std::lock_guard<std::mutex> lock(_connectionMutex);
        serial = ++_lastSerial;
        _connectionSocket = socket;
        _connectionSerial = serial;
        _connectionUsers = 0;
    }
    // A stop that came before the socket was known could not shut it down.
    if (_receiveStop) {
        closeConnection();
        return;
    }

    std::unique_ptr<unsigned char[]> work(new unsigned char[kWorkBufferSize]);
    // Reads and discards n bytes so that the stream stands at the next chunk's magic. For 2.5 MiB
    // it reads pieces of 1, 1 and 0.5 MiB.
    const auto skip = [&](uint64_t n) {
        while (n > 0) {
            const size_t piece = n < kWorkBufferSize ? static_cast<size_t>(n) : kWorkBufferSize;
            if (!receiveAll(socket, work.get(), piece))
                return false;
            n -= piece;
        }
        return true;
    };

    bool first = true;
    while (!_receiveStop) {
        char magic[kMagicLength];
        if (!receiveAll(socket, magic, kMagicLength))
            break;
        const bool firstBlock = first;
        first = false;
        if (std::memcmp(magic, kChunkMagic, kMagicLength) != 0) {
            // A web page can send requests to the loopback: the chunks of a
            // request's body are never read.
            if (firstBlock && veved2d::Console::Utility::isHttpRequestLine(std::string(magic, kMagicLength), true)) {
                veved2d::log("UploadServer: an HTTP request came, connection closed");
                break;
            }
            // Twelve unknown bytes are dropped as a block and the next twelve are read, so reading
            // lines up again when a magic starts a multiple of twelve bytes further on.
            continue;
        }
        unsigned char lengths[4];
        if (!receiveAll(socket, lengths, sizeof(lengths)))
            break;
        // The length is little-endian in the last two of the four bytes: 0x2c 0x01 gives 44 + 256
        // = 300. The first two are read to keep the position but are not used.
        const size_t headerLength = lengths[2] | (static_cast<size_t>(lengths[3]) << 8);
        if (!receiveAll(socket, work.get(), headerLength))
            break;
        FileEntry entry;
        entry.connection = serial;
        entry.header.ParsePartialFromArray(work.get(), static_cast<int>(headerLength));
        const runtime::FileSendProtos& header = entry.header;
        const std::string& fileName = header.file_name();
        const uint64_t contentSize = header.content_size();

        // Checked before any content is read or stored. The connection is closed instead of
        // skipping such an amount; exactly 256 MiB is still accepted.
        if (contentSize > kMaxChunkSize) {
            veved2d::log("UploadServer: content_size %llu of %s is over the limit, connection closed",
                         static_cast<unsigned long long>(contentSize), fileName.c_str());
            break;
        }
        bool drop = false;
        // Package 1 starts a file afresh and forgets the last failure. If package 2 of a file
        // cannot be inflated, that failure is answered once and its packages 3, 4 and so on are
        // read off and dropped without another answer.
        if (header.package_seq() == 1)
            _receiveFailedFile.clear();
        else if (fileName == _receiveFailedFile)
            drop = true;
        // Tested before the content is taken, because any later outcome must fit into an answer.
        // With its 18 leading bytes, the largest answer block is 1006 + 18 = 1024 bytes.
        if (!drop && largestAnswerSize(fileName) > kMaxAnswerSize) {
            veved2d::log("UploadServer: file name of %zu bytes is too long to be answered, chunk dropped",
                         fileName.size());
            drop = true;
        }
        if (drop) {
            if (!skip(contentSize))
                break;
            continue;
        }

        // The content grows only as its bytes arrive.
        bool complete = true;
        // A piece is at most 1 MiB, so a header announcing 256 MiB with nothing behind it costs
        // one piece. A content size of 0 skips the loop and leaves the content empty.
        while (entry.content.size() < contentSize) {
            const size_t have = entry.content.size();
            const uint64_t left = contentSize - have;
            const size_t piece = left < kWorkBufferSize ? static_cast<size_t>(left) : kWorkBufferSize;
            entry.content.resize(have + piece);
            if (!receiveAll(socket, &entry.content[have], piece)) {
                complete = false;
                break;
            }
        }
        if (!complete)
            break;

        if (header.compress_type() == runtime::FileSendProtos_CompressType_ZIP) {
            const uint64_t uncompressSize = header.uncompress_size();
            // The content has already been read from the socket, so the failure paths from here on
            // can continue with the next chunk without skipping anything.
            if (uncompressSize > kMaxChunkSize) {
                queueAnswer(serial, fileName, runtime::FileSendComplete_RESULTTYPE_UNCOMPRESS_ERROR, Z_MEM_ERROR);
                continue;
            }
            // zlib inflates at most 1032 bytes per input byte: a larger
            // declared size cannot be filled, so it is not allocated.
            const uint64_t reachable = static_cast<uint64_t>(entry.content.size()) * 1032 + 1024;
            const uint64_t capacity = uncompressSize < reachable ? uncompressSize : reachable;
            // The nothrow form turns a failed allocation into an answer instead of an exception
            // that would leave the thread. At least one byte is allocated even for a capacity of
            // 0.
            std::unique_ptr<Bytef[]> inflated(new (std::nothrow) Bytef[capacity ? capacity : 1]);
            if (!inflated) {
                queueAnswer(serial, fileName, runtime::FileSendComplete_RESULTTYPE_UNCOMPRESS_ERROR, Z_MEM_ERROR);
                continue;
            }
            // Goes in as the buffer's capacity and comes out as the number of bytes produced. That
            // number, not the declared size, decides how much is kept.
            uLongf inflatedLength = static_cast<uLongf>(capacity);
            const int zrc = ::uncompress(inflated.get(), &inflatedLength,
                                         reinterpret_cast<const Bytef*>(entry.content.data()),
                                         static_cast<uLong>(entry.content.size()));
            if (zrc != Z_OK) {
                queueAnswer(serial, fileName, runtime::FileSendComplete_RESULTTYPE_UNCOMPRESS_ERROR, zrc);
                continue;
            }
            entry.content.assign(reinterpret_cast<const char*>(inflated.get()), inflatedLength);
        }

        // The writer is let catch up before more content is held.
        std::unique_lock<std::mutex> lock(_fileQueueMutex);
        // The limit is tested before this chunk is added, so the queue can exceed it by one chunk:
        // by default up to 512 + 256 = 768 MiB. A chunk larger than the limit can therefore still
        // pass.
        _fileTaken.wait(lock, [this] { return _queuedBytes <= _queueLimit || _receiveStop; });
        // The wait ends above the limit only when the server is stopping, so the chunk is given
        // up.
        if (_queuedBytes > _queueLimit)
            break;
        // The size must be added before the move, which leaves the entry's content unspecified.
        _queuedBytes += entry.content.size();
        _fileQueue.push_back(std::move(entry));
        _fileQueued.notify_all();
    }
    closeConnection();
}

void UploadServer::closeConnection()
{
    // wait releases the lock, so sendResponse can count itself out meanwhile. Closing earlier
    // could let the descriptor number be reused and send the rest of an answer to an unrelated
    // socket.
    std::unique_lock<std::mutex> lock(_connectionMutex);
    if (_connectionSocket < 0)
        return;
    // Wakes an answer being sent; the socket closes once no sender uses it.
    ::shutdown(_connectionSocket, SHUT_RDWR);
    _connectionIdle.wait(lock, [this] { return _connectionUsers == 0; });
    ::close(_connectionSocket);
    _connectionSocket = -1;
    _connectionSerial = 0;
}

void UploadServer::writeThread()
{
    while (!_writeStop) {
        std::unique_lock<std::mutex> lock(_fileQueueMutex);
        _fileQueued.wait_for(lock, kQueuePoll, [this] { return !_fileQueue.empty() || _writeStop; });
        if (_fileQueue.empty())
            continue;
        FileEntry entry = popFileEntry();
        // Unlocked before the disk is touched, so the receive thread can queue further chunks
        // during a slow write. Chunks still queued when the thread stops remain in the queue.
        lock.unlock();
        writeEntry(entry);
    }
    _writeRunning = false;
}

void UploadServer::writePending()
{
    for (;;) {
        std::unique_lock<std::mutex> lock(_fileQueueMutex);
        if (_fileQueue.empty())
            return;
        FileEntry entry = popFileEntry();
        lock.unlock();
        writeEntry(entry);
    }
}

UploadServer::FileEntry UploadServer::popFileEntry()
{
    FileEntry entry = std::move(_fileQueue.front());
    _fileQueue.pop_front();
    // The size is read from the moved-to entry. The bytes stop counting when the chunk is taken,
    // so the one being written is not part of _queuedBytes.
    _queuedBytes -= entry.content.size();
    _fileTaken.notify_all();
    return entry;
}

void UploadServer::setQueueLimit(uint64_t bytes)
{
    std::lock_guard<std::mutex> lock(_fileQueueMutex);
    _queueLimit = bytes;
    // A raised limit may already release a waiting receive thread, so it is woken to test again.
    _fileTaken.notify_all();
}

uint64_t UploadServer::getQueuedBytes() const
{
    std::lock_guard<std::mutex> lock(_fileQueueMutex);
    return _queuedBytes;
}

bool UploadServer::writeEntry(const FileEntry& entry)
{
    // Package 1 creates or truncates the file and later packages append, which relies on the queue
    // keeping their order. Success is answered for package 1 alone; later packages answer only
    // when they fail. After a failure the file's remaining packages are ignored until a package 1
    // arrives.
    const runtime::FileSendProtos& header = entry.header;
    const std::string& fileName = header.file_name();
    const bool first = header.package_seq() == 1;
    if (first)
        _writeFailedFile.clear();
    else if (fileName == _writeFailedFile)
        return false;

    if (!isFileNameAllowed(fileName)) {
        veved2d::log("UploadServer: file name %s refused, it leaves the upload directory", fileName.c_str());
        queueAnswer(entry.connection, fileName, runtime::FileSendComplete_RESULTTYPE_FOPEN_ERROR, EACCES);
        return false;
    }

    const std::string fullPath = _rootDirectory + fileName;
    {
        std::lock_guard<std::mutex> lock(_currentFileMutex);
        _currentFile = fileName;
    }
    // The result is not needed: if a directory is missing, fopen below fails and its errno goes
    // into the answer.
    createUploadDirectories(fullPath);
    FILE* file = std::fopen(fullPath.c_str(), first ? "wb" : "ab");
    if (!file) {
        queueAnswer(entry.connection, fileName, runtime::FileSendComplete_RESULTTYPE_FOPEN_ERROR, errno);
        return false;
    }
    if (!entry.content.empty()) {
        // A short fwrite need not set errno, so it is cleared first and EIO stands in when it is
        // still 0. The value is saved before fclose can change it.
        errno = 0;
        if (std::fwrite(entry.content.data(), 1, entry.content.size(), file) != entry.content.size()) {
            const int error = errno ? errno : EIO;
            std::fclose(file);
            queueAnswer(entry.connection, fileName, runtime::FileSendComplete_RESULTTYPE_FWRITE_ERROR, error);
            return false;
        }
    }
    std::fclose(file);

    if (first) {
        // The largest 64-bit value has 20 digits, so with the NUL it fits into 24 characters.
        char timeText[24];
        std::snprintf(timeText, sizeof(timeText), "%llu",
                      static_cast<unsigned long long>(header.modified_time()));
        {
            std::lock_guard<std::mutex> lock(_fileInfoMutex);
            auto& allocator = _fileInfo.GetAllocator();
            // This key refers to fileName without copying it, which is enough for a lookup. The
            // stored name and time are copied through the allocator because they outlive the
            // entry.
            const rapidjson::Value key(rapidjson::StringRef(fileName.data(), fileName.size()));
            auto member = _fileInfo.FindMember(key);
            // AddMember does not look for duplicates, so the old member is erased first. A file
            // sent again thereby moves to the end of the record.
            if (member != _fileInfo.MemberEnd())
                _fileInfo.EraseMember(member);
            _fileInfo.AddMember(rapidjson::Value(fileName.data(), static_cast<rapidjson::SizeType>(fileName.size()),
                                                 allocator),
                                rapidjson::Value(timeText, allocator), allocator);
        }
        queueAnswer(entry.connection, fileName, runtime::FileSendComplete_RESULTTYPE_SUCCESS, 0);
    }
    return true;
}

void UploadServer::queueAnswer(uint64_t connection, const std::string& fileName, int result, int errorNumber)
{
    // The two names need no lock as long as each belongs to one thread: uncompress errors come
    // from the receiving side, fopen and fwrite errors from the writing side. New calls must keep
    // that split.
    if (result == runtime::FileSendComplete_RESULTTYPE_RECV_ERROR
        || result == runtime::FileSendComplete_RESULTTYPE_UNCOMPRESS_ERROR)
        _receiveFailedFile = fileName;
    else if (result == runtime::FileSendComplete_RESULTTYPE_FOPEN_ERROR
             || result == runtime::FileSendComplete_RESULTTYPE_FWRITE_ERROR)
        _writeFailedFile = fileName;
    ResponseEntry entry;
    entry.connection = connection;
    entry.message.set_file_name(fileName);
    entry.message.set_result(static_cast<runtime::FileSendComplete_RESULTTYPE>(result));
    entry.message.set_error_num(errorNumber);
    std::lock_guard<std::mutex> lock(_responseQueueMutex);
    _responseQueue.push_back(std::move(entry));
    _responseQueued.notify_all();
}

void UploadServer::responseThread()
{
    while (!_responseStop) {
        std::unique_lock<std::mutex> lock(_responseQueueMutex);
        _responseQueued.wait_for(lock, kQueuePoll, [this] { return !_responseQueue.empty() || _responseStop; });
        if (_responseQueue.empty())
            continue;
        ResponseEntry entry = std::move(_responseQueue.front());
        _responseQueue.pop_front();
        lock.unlock();
        sendResponse(entry);
    }
    _responseRunning = false;
}

void UploadServer::sendResponse(const ResponseEntry& entry)
{
    const std::string encoded = entry.message.SerializeAsString();
    // The block is the magic in bytes 0 to 11, four bytes of which only byte 14 is set, the
    // message length in little-endian order at 16 and 17, and the message from 18. A message of
    // 300 bytes gives 0x2c and 0x01.
    std::string block(18 + encoded.size(), '\0');
    std::memcpy(&block[0], kChunkMagic, kMagicLength);
    block[14] = 2;
    block[16] = static_cast<char>(encoded.size() & 0xff);
    block[17] = static_cast<char>((encoded.size() >> 8) & 0xff);
    std::memcpy(&block[18], encoded.data(), encoded.size());

    int socket = -1;
    {
        std::lock_guard<std::mutex> lock(_connectionMutex);
        // The descriptor alone is not enough, as a later connection may get the same number.
        // Counting the user here keeps closeConnection from closing the socket, while sending
        // without the lock lets stop() still shut it down.
        if (_connectionSocket >= 0 && _connectionSerial == entry.connection) {
            socket = _connectionSocket;
            ++_connectionUsers;
        }
    }
    const std::string& fileName = entry.message.file_name();
    if (socket < 0) {
        veved2d::log("UploadServer: answer for %s dropped, its client left", fileName.c_str());
        return;
    }
    sendAll(socket, block.data(), block.size());
    {
        std::lock_guard<std::mutex> lock(_connectionMutex);
        --_connectionUsers;
        _connectionIdle.notify_all();
    }
    veved2d::log("responseFile:%s,result:%d", fileName.c_str(), static_cast<int>(entry.message.result()));
}

bool UploadServer::isFileNameAllowed(const std::string& fileName) const
{
    if (fileName.empty() || fileName[0] == '/')
        return false;
    // The explicit length 3 brings the NUL into the set; without it the text would end before the
    // NUL.
    if (fileName.find_first_of(std::string("\\:\0", 3)) != std::string::npos)
        return false;
    size_t start = 0;
    for (;;) {
        const size_t slash = fileName.find('/', start);
        const size_t end = slash == std::string::npos ? fileName.size() : slash;
        // Whole components are compared, the last one included: "a/../b" and "a/.." are refused,
        // while "a..b" passes.
        if (fileName.compare(start, end - start, "..") == 0)
            return false;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }

    // Links followed: where the path really leads must stay below the root.
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path fullPath(_rootDirectory + fileName);
    // The root is resolved like the target, so a root that is itself reached through a link still
    // compares equal. weakly_canonical also accepts paths whose last parts do not exist yet.
    const std::string root = normalUploadPath(fs::weakly_canonical(fs::path(_rootDirectory), error));
    if (error)
        return false;
    fs::path resolved = fs::weakly_canonical(fullPath, error);
    if (error)
        return false;
    // A link at the end that leads nowhere yet would be created wherever it points.
    if (fs::is_symlink(fs::symlink_status(fullPath, error))) {
        // canonical fails when the target does not exist, so a dangling link is refused; an
        // existing target goes through the comparison below.
        resolved = fs::canonical(fullPath, error);
        if (error)
            return false;
    }
    const std::string target = normalUploadPath(resolved);
    // The separator test keeps "/w/debugruntime2/x" from passing for root "/w/debugruntime". The
    // size test refuses the root itself, which a name such as "." resolves to.
    return target.size() > root.size() + 1 && target.compare(0, root.size(), root) == 0
        && target[root.size()] == '/';
}

void UploadServer::loadFileInfo()
{
    rapidjson::Document record;
    FILE* file = std::fopen((_rootDirectory + kFileInfoName).c_str(), "rb");
    if (file) {
        std::unique_ptr<char[]> buffer(new char[65536]);
        rapidjson::FileReadStream stream(file, buffer.get(), 65536);
        record.ParseStream(stream);
        std::fclose(file);
    }
    // A file that is missing, cannot be parsed or holds something other than an object gives an
    // empty record. After fclose the pointer serves merely as a sign that the file was opened.
    if (!file || record.HasParseError() || !record.IsObject())
        record.SetObject();
    {
        std::lock_guard<std::mutex> lock(_fileInfoMutex);
        // Parsing is done before the lock is taken, so the write thread waits just for the swap.
        // The previous record is released with the local document.
        _fileInfo.Swap(record);
    }

    veved2d::Scheduler* scheduler = veved2d::Director::getInstance()->getScheduler();
    // The scheduler used is retained, so that the save can be removed from that same one even if
    // the director has another by then.
    if (_saveScheduler != scheduler) {
        if (_saveScheduler)
            _saveScheduler->unschedule(kSaveKey, this);
        _saveScheduler = scheduler;
    }
    // Repeats every five seconds until the destructor or a change of scheduler removes it; stop()
    // leaves it running.
    scheduler->schedule([this](float) { saveFileInfo(); }, this, 5.0f, veved2d::Scheduler::REPEAT_FOREVER, 0.0f,
                        false, kSaveKey);
}

void UploadServer::saveFileInfo()
{
    // The record is turned into text under the lock and written after its release, so the disk
    // does not hold up the write thread. If the file cannot be opened, this save is skipped and
    // the record stays in memory.
    rapidjson::StringBuffer text;
    {
        std::lock_guard<std::mutex> lock(_fileInfoMutex);
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        _fileInfo.Accept(writer);
    }
    FILE* file = std::fopen((_rootDirectory + kFileInfoName).c_str(), "w");
    if (!file)
        return;
    std::fwrite(text.GetString(), 1, text.GetSize(), file);
    std::fclose(file);
}

std::vector<std::pair<std::string, std::string>> UploadServer::getFileInfo() const
{
    std::vector<std::pair<std::string, std::string>> copy;
    std::lock_guard<std::mutex> lock(_fileInfoMutex);
    for (auto member = _fileInfo.MemberBegin(); member != _fileInfo.MemberEnd(); ++member) {
        // A loaded file may hold values of other types, on which GetString is not allowed, so they
        // are left out of the copy.
        if (!member->value.IsString())
            continue;
        copy.emplace_back(std::string(member->name.GetString(), member->name.GetStringLength()),
                          std::string(member->value.GetString(), member->value.GetStringLength()));
    }
    return copy;
}

void UploadServer::removeFileInfo(const std::string& fileName)
{
    // Changes the record in memory and leaves the uploaded file alone; the next save carries the
    // change to disk. An unknown name does nothing.
    std::lock_guard<std::mutex> lock(_fileInfoMutex);
    const rapidjson::Value key(rapidjson::StringRef(fileName.data(), fileName.size()));
    auto member = _fileInfo.FindMember(key);
    if (member != _fileInfo.MemberEnd())
        _fileInfo.EraseMember(member);
}

std::string UploadServer::getCurrentFile() const
{
    // The write thread may assign the name at any moment, so it is copied under the lock. It is
    // the last name that passed the check, and it stays set after the write ends.
    std::lock_guard<std::mutex> lock(_currentFileMutex);
    return _currentFile;
}

#pragma once

// The director's debug console serving a local socket in the scratch
// directory, with its writable path (where uploads land) there too; each
// input is sent by a new client that then closes its side and reads the
// replies to the end, and the main-thread work queued meanwhile is run.

#include "FuzzSupport.h"

#include "engine/base/console/Console.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/files/FileUtils.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace consolefuzz {

inline std::string& socketPath()
{
    static std::string path;
    return path;
}

inline std::string uploadDirectory()
{
    return fuzzsupport::scratch().path() + "writable/";
}

// Once per process; returns the console so that a target can add commands.
inline veved2d::Console* startConsole()
{
    ::mkdir(uploadDirectory().c_str(), 0700);
    veved2d::FileUtils::getInstance()->setWritablePath(uploadDirectory());
    socketPath() = fuzzsupport::scratch().path() + "console.sock";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    FUZZ_CHECK(listener >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    FUZZ_CHECK(socketPath().size() < sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath().c_str(), socketPath().size() + 1);
    FUZZ_CHECK(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    FUZZ_CHECK(::listen(listener, 4) == 0);
    veved2d::Console* console = veved2d::Director::getInstance()->getConsole();
    FUZZ_CHECK(console->listenOnFileDescriptor(listener));
    return console;
}

// Uploads stay plain files directly in the writable directory.
inline void checkUploads()
{
    DIR* dir = ::opendir(uploadDirectory().c_str());
    FUZZ_CHECK(dir != nullptr);
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info;
        FUZZ_CHECK(::lstat((uploadDirectory() + name).c_str(), &info) == 0);
        FUZZ_CHECK(S_ISREG(info.st_mode));
        FUZZ_CHECK(name.find_first_of(":/\\?%*<>\"|\r\n\t") == std::string::npos);
    }
    ::closedir(dir);
}

inline void sendAndDrain(const std::string& bytes)
{
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    FUZZ_CHECK(client >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath().c_str(), socketPath().size() + 1);
    FUZZ_CHECK(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    ::shutdown(client, SHUT_WR);
    // The console closes the client once it has read everything ("exit"
    // closes it earlier).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        FUZZ_CHECK(std::chrono::steady_clock::now() < deadline);
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buffer[1024];
        if (::recv(client, buffer, sizeof buffer, 0) <= 0)
            break;
    }
    ::close(client);
    // The main-thread half of the commands, as the next frame runs it.
    veved2d::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
    checkUploads();
}

} // namespace consolefuzz

// Command lines sent to the debug console: a console with a few commands
// (sub-commands, help texts, the upload receiver) listens on a local
// socket in the scratch directory; each input is sent by a new client that
// then closes its side and reads the replies to the end.

#include "FuzzSupport.h"

#include "engine/base/Console.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using veved2d::Console;

namespace {

std::string g_socketPath;

void checkArgs(int fd, const std::string& args)
{
    // Command lines are split at the separator before the words are.
    FUZZ_CHECK(args.find('|') == std::string::npos);
    Console::Utility::isFloat(args);
    Console::Utility::split(args, ',');
    Console::Utility::sendText(fd, Console::Utility::trim(args) + "\n");
}

void startConsole()
{
    g_socketPath = fuzzsupport::scratch().path() + "console.sock";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    FUZZ_CHECK(listener >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    FUZZ_CHECK(g_socketPath.size() < sizeof address.sun_path);
    std::memcpy(address.sun_path, g_socketPath.c_str(), g_socketPath.size() + 1);
    FUZZ_CHECK(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    FUZZ_CHECK(::listen(listener, 4) == 0);

    Console* console = new Console(); // serves until the process ends
    Console::Command fps("fps", "Turn on / off the FPS. Args: [-h | help | on | off | ]", checkArgs);
    fps.addSubCommand(Console::Command("on", "Display the FPS on the bottom-left corner.", checkArgs));
    fps.addSubCommand(Console::Command("off", "Hide the FPS.", checkArgs));
    console->addCommand(fps);
    console->addCommand(Console::Command("echo", "Sends the arguments back.", checkArgs));
    console->addCommand(Console::Command("upload", "upload file. Args: [filename base64_encoded_data]",
                                         [](int fd, const std::string&) {
                                             Console::Utility::sendText(fd, std::string("upload\n"));
                                         }));
    console->addCommand(Console::Command("nohelp", "", checkArgs));
    FUZZ_CHECK(console->listenOnFileDescriptor(listener));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (startConsole(), true);
    (void)started;
    if (size > 4096)
        return 0;
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    FUZZ_CHECK(client >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, g_socketPath.c_str(), g_socketPath.size() + 1);
    FUZZ_CHECK(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(client, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    ::shutdown(client, SHUT_WR);
    // The console closes the client once it has read everything.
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
    return 0;
}

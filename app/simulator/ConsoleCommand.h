#pragma once

#include <cstdint>
#include <string>

class UploadServer;

// The debug console's "sendrequest" command: a tool sends a JSON request on
// the console, the work runs on the main thread and the reply goes back to
// that connection alone, framed as 0x01, the JSON length in decimal, ":"
// and the JSON text.
class ConsoleCommand {
public:
    static ConsoleCommand* getInstance();
    static void destroyInstance();

    // Adds "sendrequest" to the director's console and starts the console
    // and the upload server on the settings reader's address and ports.
    void init();

    // Console thread: queues the request for the main thread.
    void onSendCommand(int fd, const std::string& args);

    // Main thread: the framed reply to the request, or "" when it has no
    // "cmd" (not JSON included).
    std::string handleRequest(const std::string& text);

private:
    ConsoleCommand() = default;
    UploadServer* uploadServer();

    UploadServer* _fileserver = nullptr;
};

// The address the debug servers answer on: the settings reader's bind
// address, "127.0.0.1" without one.
std::string getLocalIPAddress();

#pragma once

#include "engine/base/Ref.h"

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace veved2d {

// A plain-text TCP console: clients get a prompt, type command lines
// ("cmd args|cmd2 args") and read the replies; log lines can be mirrored
// to them. One listener thread serves every client.
class Console : public Ref {
public:
    // Text helpers shared by the commands.
    class Utility {
    public:
        // Sends in pieces of at most 512 bytes; returns the sum of the send
        // results. The prompt text itself is refused (nothing is sent).
        // Sends never block for long: a client that has not taken the text
        // within half a second is shut down (one log line) and dropped by
        // the listener.
        static ssize_t sendText(int fd, const char* bytes, size_t length);
        static ssize_t sendText(int fd, const std::string& text);
        // Formats (at most 16385 characters, longer output is cut) and sends.
        static void sendFormatted(int fd, const char* format, ...)
#if defined(__GNUC__)
            __attribute__((format(printf, 2, 3)))
#endif
            ;
        // Sends the prompt unchanged.
        static void sendPrompt(int fd);

        // The prompt shared by every console, initially "> ".
        static std::string getPrompt();
        static void setPrompt(const std::string& prompt);

        // The pieces std::getline yields with this delimiter.
        static std::vector<std::string> split(const std::string& text, char delimiter);
        static std::string trimLeft(const std::string& text);
        static std::string trimRight(const std::string& text);
        static std::string trim(const std::string& text);
        // True when the whole text reads as a float, no white space allowed.
        static bool isFloat(const std::string& text);

        // Whether the line reads as an HTTP request line: a method token,
        // a target and "HTTP/<digit>.<digit>", one space apart, then an
        // optional CR and LF. With `cut` the line goes on past the text,
        // and a beginning that fits so far is enough once the target's
        // first byte ("/" or "*") is in.
        static bool isHttpRequestLine(const std::string& line, bool cut = false);
        // Whether the line is an HTTP "Host:" header (any letter case).
        static bool isHttpHostLine(const std::string& line);
    };

    // One registry entry: a word, its help line, an optional action and
    // second-level words. Copies are deep.
    class Command {
    public:
        using Callback = std::function<void(int fd, const std::string& args)>;

        Command();
        Command(const std::string& name, const std::string& help);
        Command(const std::string& name, const std::string& help, const Callback& callback);
        Command(const Command& other);
        Command(Command&& other) noexcept;
        Command& operator=(const Command& other);
        Command& operator=(Command&& other) noexcept;
        ~Command();

        // Stores a copy, replacing a sub-command of the same name.
        void addSubCommand(const Command& subCmd);
        Command* getSubCommand(const std::string& subCmdName) const;
        void delSubCommand(const std::string& subCmdName);

        void setCallback(const Callback& callback) { _callback = callback; }

        // "help"/"-h" print the help; otherwise the sub-command named by the
        // first word runs, or this command's own callback. Callbacks get the
        // whole argument text.
        void dispatch(int fd, const std::string& args) const;
        void printHelp(int fd, const std::string& args) const;

        const std::string& getName() const { return _name; }
        const std::string& getHelp() const { return _help; }
        const Callback& getCallback() const { return _callback; }
        const std::map<std::string, std::unique_ptr<Command>>& getSubCommands() const
        {
            return _subCommands;
        }

    private:
        std::string _name;
        std::string _help;
        Callback _callback;
        std::map<std::string, std::unique_ptr<Command>> _subCommands;
    };

    Console();
    ~Console() override;

    // Registry. addCommand stores a copy and replaces a command of the same
    // name; the lookups return null for unknown names.
    void addCommand(const Command& cmd);
    void addSubCommand(const std::string& cmdName, const Command& subCmd);
    void delCommand(const std::string& cmdName);
    void delSubCommand(const std::string& cmdName, const std::string& subCmdName);
    Command* getCommand(const std::string& cmdName);
    Command* getSubCommand(const std::string& cmdName, const std::string& subCmdName);

    // Binds the bind address (IPv4 loopback when none is set) and starts the
    // listener. False when resolving or binding fails or when already started.
    bool listenOnTCP(int port);
    // Starts the listener loop on a socket that already listens. On success
    // the console owns and finally closes the socket.
    bool listenOnFileDescriptor(int fd);
    // Ends the listener loop and waits for its thread: the listening socket
    // and the clients are shut down, so the listener's waits end at once.
    void stop();

    bool isIpv6Server() const { return _isIpv6Server; }
    // A numeric address used by the next listenOnTCP.
    void setBindAddress(const std::string& address);

    virtual char getCommandSeparator() const { return _commandSeparator; }
    virtual void setCommandSeparator(char separator) { _commandSeparator = separator; }

    // Log lines are mirrored to the clients while this is on (off at start).
    bool isForwardingDebugMessages() const { return _sendDebugStrings; }
    void setForwardDebugMessages(bool on) { _sendDebugStrings = on; }

    // Sends the bytes to fd (one send that neither blocks nor raises
    // SIGPIPE) when it is one of the connected clients; -1 otherwise. The
    // client is not dropped meanwhile. Any thread.
    ssize_t sendToClient(int fd, const char* bytes, size_t length);

    // Every accepted connection gets its own serial (socket numbers are
    // reused); 0 when fd is not a connected client. Any thread.
    uint64_t getClientSerial(int fd) const;
    // Queues fn for the main thread with the asking client's serial; the
    // text fn returns, unless empty, goes to that client alone, without a
    // prompt, when it is still connected. The console itself may be gone by
    // then. Any thread.
    void queueReply(int fd, std::function<std::string()> fn);

    // Queues a copy of the text for the clients when forwarding is on and
    // the listener loop runs; otherwise nothing. Any thread.
    void log(const char* text);

private:
    using CommandMap = std::map<std::string, std::unique_ptr<Command>>;

    // What work queued for the main thread may still use after the console
    // has gone: the connected clients with their serials.
    struct SharedState {
        mutable std::mutex mutex;
        std::vector<int> fds;
        std::vector<uint64_t> serials;
        uint64_t nextSerial = 1;

        uint64_t serialOf(int fd) const;
        // The text, then the prompt unless withPrompt is false, when fd is
        // still that connection.
        bool sendReport(int fd, uint64_t serial, const std::string& text, bool withPrompt = true) const;
    };

    // The built-in commands.
    void createCommandAllocator();
    void createCommandConfig();
    void createCommandDebugMsg();
    void createCommandDirector();
    void createCommandExit();
    void createCommandFileUtils();
    void createCommandFps();
    void createCommandHelp();
    void createCommandProjection();
    void createCommandResolution();
    void createCommandSceneGraph();
    void createCommandTexture();
    void createCommandTouch();
    void createCommandUpload();
    void createCommandVersion();

    // Queues fn for the main thread with the asking client's serial; fn
    // returns the report that is sent to that client alone.
    void queueReport(int fd, std::function<std::string()> fn);
    void commandTouchSubCommandTap(int fd, const std::string& args);
    void commandTouchSubCommandSwipe(int fd, const std::string& args);
    void commandUploadReceive(int fd);
    bool isClient(int fd) const;

    // The heading, then "\t<name><tabs><help>\n" for every entry with help.
    static void sendCommandList(int fd, const CommandMap& commands, const std::string& heading);

    void loop();
    void acceptClient();
    // Reads and runs what a ready client sent; false when it must be dropped.
    bool serveClient(int fd);
    // Reads the client's first line whole and refuses a connection that
    // speaks HTTP (one log line); the line is kept for parseCommand.
    bool admitClient(int fd);
    bool parseCommand(int fd);
    // Empty on success, otherwise the text to send to the client.
    std::string runCommand(int fd, const std::string& command);
    void sendDebugMessages();
    // Removes the client from the watched set and the client list and
    // closes its socket.
    void removeClient(int fd);
    void commandUpload(int fd);

    // A negative timeout waits for ever; a timed-out read fails with
    // ETIMEDOUT. Bytes kept from the first line come first.
    ssize_t receiveByte(int fd, char* out, int timeoutMs = -1);
    ssize_t receiveSocketByte(int fd, char* out, int timeoutMs);
    ssize_t readBytes(int fd, char* buffer, size_t maxBytes, bool* more, int timeoutMs = -1);
    ssize_t readLine(int fd, char* buffer, size_t maxLength);

    char _commandSeparator = '|';
    // Set before the listener starts; closed by it at its end and shut down
    // by stop(), both under the shared lock.
    int _listenfd = -1;
    // The clients are written by the listener thread under the lock;
    // stop() shuts them down under it.
    std::shared_ptr<SharedState> _shared = std::make_shared<SharedState>();
    std::vector<int> _watched;
    // Per client, listener thread only: whether its first line was looked
    // at, and what of it is still to be read.
    struct ClientInput {
        bool admitted = false;
        std::string pending;
        size_t offset = 0;
    };
    std::map<int, ClientInput> _inputs;
    std::thread _thread;
    // The listener's ending at the process's end (ProcessEnd).
    int _ending = 0;
    std::atomic<bool> _running{false};
    std::atomic<bool> _endThread{false};
    bool _isIpv6Server = false;

    std::mutex _commandsMutex;
    CommandMap _commands;

    std::atomic<bool> _sendDebugStrings{false};
    std::mutex _debugStringsMutex;
    std::vector<std::string> _debugStrings;

    std::string _bindAddress;
};

} // namespace veved2d

/*
 * Runs a text command console over TCP. One listener thread polls the listening socket and its
 * clients, screens the first line of each connection for HTTP, cuts lines into commands and runs
 * each from a copy of its registry entry. Other threads queue debug text, which that same thread
 * sends out between polls. The client descriptors and their serials are shared under one mutex and
 * the command registry under another, while the watched list and the kept input are used by the
 * listener without a lock. Stopping raises a flag, shuts the sockets down to wake the thread and
 * then joins it.
 */
#include "engine/base/console/Console.h"

#include "engine/base/Log.h"
#include "engine/base/process/ProcessEnd.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace veved2d {

namespace console_detail {

constexpr size_t kSendPiece = 512;
constexpr size_t kLineBuffer = 512;
// The length of "upload". This much of a line is read first, so that the command is recognised
// while the data after it is still unread.
constexpr size_t kCommandHead = 6;
// The listening socket takes one of these places, which leaves 63 for clients.
constexpr size_t kMaxWatched = 64;
// With no socket active, the loop still comes round this often to send queued debug text and look
// at the end flag.
constexpr int kPollTimeoutMs = 1000;
// How often a blocked read looks at the end request.
constexpr int kReadSliceMs = 200;
constexpr int kListenBacklog = 50;
// One byte goes to the terminator, so formatted output is cut at 16385 characters.
constexpr size_t kFormatLimit = 16386;
// How long one send call may wait for a client to take its output.
constexpr int kSendBudgetMs = 500;
// The most of a connection's first line that is read before it runs, and
// how long the rest of it is waited for.
constexpr size_t kFirstLineLimit = 4096;
// The wait begins anew with each byte, as it is passed to every single read.
constexpr int kFirstLineIdleMs = 1000;

// A function-local static is built on first use, so the prompt can be used during static
// initialisation too.
std::mutex& promptMutex()
{
    static std::mutex m;
    return m;
}

// Hands out a reference to shared text: hold promptMutex for as long as it is used.
std::string& promptText()
{
    static std::string prompt = "> ";
    return prompt;
}

// After these errors the socket is still usable; a peek that finds no data yet gives EAGAIN, for
// instance.
bool isTransientError(int err)
{
    return err == EINTR || err == EAGAIN || err == EWOULDBLOCK;
}

void logHttpRefused(int fd)
{
    veved2d::log("Console: client %d sent an HTTP request, connection closed", fd);
}

// The characters of an HTTP token (a method name).
bool isTokenChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

using SteadyClock = std::chrono::steady_clock;

// The steady clock keeps the deadline in place when the system time is changed.
SteadyClock::time_point sendDeadline()
{
    return SteadyClock::now() + std::chrono::milliseconds(kSendBudgetMs);
}

// Sends without blocking past the deadline; returns the count sent, or -1
// when the socket failed before anything went out. A client that has not
// taken the bytes by the deadline is shut down, so that the listener drops
// it and later sends to it fail at once.
ssize_t sendBounded(int fd, const char* bytes, size_t length, SteadyClock::time_point deadline)
{
    if (length == 0)
        return 0;
    size_t sent = 0;
    while (sent < length) {
        // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE, which ends the
        // process by default. MSG_DONTWAIT turns a full socket buffer into EAGAIN, so that the
        // wait happens in the poll below.
        ssize_t n = ::send(fd, bytes + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Only the remainder of the budget is waited for: if 200 ms have gone, the poll gets
            // at most 300.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
            if (left > 0) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, static_cast<int>(left));
                continue;
            }
            // The descriptor is shut down but not closed here. Its number stays taken until the
            // listener removes the client, so it cannot come to mean another connection meanwhile.
            veved2d::log("Console: client %d does not read its output, dropped", fd);
            ::shutdown(fd, SHUT_RDWR);
        }
        break;
    }
    return sent > 0 ? static_cast<ssize_t>(sent) : -1;
}

} // namespace console_detail

// ---------------------------------------------------------------- Utility

ssize_t Console::Utility::sendText(int fd, const char* bytes, size_t length)
{
    const std::string prompt = getPrompt();
    // Text equal to the prompt is refused; prompts go out through sendPrompt, which skips this
    // test.
    if (length == prompt.size() && std::memcmp(bytes, prompt.data(), length) == 0) {
        std::fprintf(stderr, "bad parameter error: a buffer is the prompt string.\n");
        return 0;
    }
    // One deadline covers all pieces, so a long text gets 500 ms in total and not for each piece.
    const auto deadline = console_detail::sendDeadline();
    ssize_t total = 0;
    // A text of 1200 bytes goes out as 512, 512 and 176.
    for (size_t offset = 0; offset < length; offset += console_detail::kSendPiece) {
        size_t piece = std::min(console_detail::kSendPiece, length - offset);
        total += console_detail::sendBounded(fd, bytes + offset, piece, deadline);
    }
    return total;
}

ssize_t Console::Utility::sendText(int fd, const std::string& text)
{
    return sendText(fd, text.data(), text.size());
}

void Console::Utility::sendFormatted(int fd, const char* format, ...)
{
    char buffer[console_detail::kFormatLimit];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (n < 0)
        return;
    // vsnprintf returns the length the whole text would have had, so 20000 characters give n =
    // 20000 but only 16385 are in the buffer.
    size_t length = std::min(static_cast<size_t>(n), sizeof(buffer) - 1);
    sendText(fd, buffer, length);
}

void Console::Utility::sendPrompt(int fd)
{
    const std::string prompt = getPrompt();
    console_detail::sendBounded(fd, prompt.data(), prompt.size(), console_detail::sendDeadline());
}

// Returns a copy, so no caller holds the lock while it waits on a socket.
std::string Console::Utility::getPrompt()
{
    std::lock_guard<std::mutex> lock(console_detail::promptMutex());
    return console_detail::promptText();
}

void Console::Utility::setPrompt(const std::string& prompt)
{
    std::lock_guard<std::mutex> lock(console_detail::promptMutex());
    console_detail::promptText() = prompt;
}

std::vector<std::string> Console::Utility::split(const std::string& text, char delimiter)
{
    std::vector<std::string> pieces;
    std::istringstream stream(text);
    std::string piece;
    // Empty pieces in the middle are kept and a trailing delimiter adds none: "a;;b;" gives "a",
    // "" and "b". Empty text gives no pieces at all.
    while (std::getline(stream, piece, delimiter))
        pieces.push_back(piece);
    return pieces;
}

std::string Console::Utility::trimLeft(const std::string& text)
{
    size_t start = 0;
    // isspace is undefined for negative values, which a plain char can hold, hence the cast.
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    return text.substr(start);
}

std::string Console::Utility::trimRight(const std::string& text)
{
    size_t end = text.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(0, end);
}

std::string Console::Utility::trim(const std::string& text)
{
    return trimLeft(trimRight(text));
}

bool Console::Utility::isFloat(const std::string& text)
{
    std::istringstream stream(text);
    float value = 0.0f;
    // noskipws makes leading space a failure, and reaching the end shows that nothing follows the
    // number: "1.5" passes, " 1.5" and "1.5x" do not.
    stream >> std::noskipws >> value;
    return stream.eof() && !stream.fail();
}

// Walks once through the line with i: method, space, target, space, version and an optional line
// end. "GET / HTTP/1.1" passes; "help" fails because the first word runs to the end. With cut set,
// a line that stops early also passes if its target starts with "/" or "*".
bool Console::Utility::isHttpRequestLine(const std::string& line, bool cut)
{
    const size_t n = line.size();
    size_t i = 0;
    while (i < n && console_detail::isTokenChar(line[i]))
        ++i;
    if (i == 0 || i == n || line[i] != ' ')
        return false;
    // Steps over the space and remembers where the target starts, to tell an empty target and to
    // look at its first character.
    const size_t target = ++i;
    while (i < n && line[i] != ' ' && line[i] != '\r' && line[i] != '\n')
        ++i;
    if (i == target)
        return false;
    // Where the text ends early, a cut line still reads as a request.
    const bool fitsSoFar = cut && (line[target] == '/' || line[target] == '*');
    if (i == n)
        return fitsSoFar;
    if (line[i++] != ' ')
        return false;
    // "HTTP/", a digit, ".", a digit.
    const char* version = "HTTP/#.#";
    // In the pattern "#" stands for one digit; other characters must match exactly, case included.
    for (const char* v = version; *v; ++v, ++i) {
        if (i == n)
            return fitsSoFar;
        const bool match = *v == '#' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0 : line[i] == *v;
        if (!match)
            return false;
    }
    if (i < n && line[i] == '\r')
        ++i;
    if (i < n && line[i] == '\n')
        ++i;
    // Anything left after the line end means this is not a request line.
    return i == n;
}

bool Console::Utility::isHttpHostLine(const std::string& line)
{
    return line.size() >= 5 && ::strncasecmp(line.c_str(), "host:", 5) == 0;
}

// ---------------------------------------------------------------- Command

Console::Command::Command() = default;

// The callback stays empty, which dispatch tests for before calling.
Console::Command::Command(const std::string& name, const std::string& help)
    : _name(name)
    , _help(help)
{
}

Console::Command::Command(const std::string& name, const std::string& help, const Callback& callback)
    : _name(name)
    , _help(help)
    , _callback(callback)
{
}

Console::Command::Command(const Command& other)
    : _name(other._name)
    , _help(other._help)
    , _callback(other._callback)
{
    // Sub-commands are owned through unique_ptr, so each is copied into a new object. This
    // recurses through the copy constructor, and the two trees share nothing.
    for (const auto& entry : other._subCommands)
        _subCommands.emplace(entry.first, std::make_unique<Command>(*entry.second));
}

Console::Command::Command(Command&& other) noexcept
    : _name(std::move(other._name))
    , _help(std::move(other._help))
    , _callback(std::move(other._callback))
    , _subCommands(std::move(other._subCommands))
{
    // A moved-from std::function has an unspecified value; clearing it makes sure the source no
    // longer holds a callback.
    other._callback = nullptr;
}

Console::Command& Console::Command::operator=(const Command& other)
{
    if (this != &other) {
        // The copy is finished before anything here changes, so an exception while copying leaves
        // this command as it was.
        Command copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Console::Command& Console::Command::operator=(Command&& other) noexcept
{
    if (this != &other) {
        _name = std::move(other._name);
        _help = std::move(other._help);
        _callback = std::move(other._callback);
        other._callback = nullptr;
        _subCommands = std::move(other._subCommands);
    }
    return *this;
}

Console::Command::~Command() = default;

void Console::Command::addSubCommand(const Command& subCmd)
{
    // Replaces a sub-command of the same name, and pointers to the old one become invalid.
    _subCommands[subCmd._name] = std::make_unique<Command>(subCmd);
}

// The returned pointer stays owned by this command and is good until that sub-command is replaced
// or deleted.
Console::Command* Console::Command::getSubCommand(const std::string& subCmdName) const
{
    auto it = _subCommands.find(subCmdName);
    return it == _subCommands.end() ? nullptr : it->second.get();
}

void Console::Command::delSubCommand(const std::string& subCmdName)
{
    _subCommands.erase(subCmdName);
}

// args comes without the command's own name. Its first word picks the sub-command, whose callback
// still receives the whole text: for "on 2" the key is "on" and the callback gets "on 2".
void Console::Command::dispatch(int fd, const std::string& args) const
{
    std::string key = args;
    size_t space = args.find(' ');
    if (space != std::string::npos && space != 0)
        key = args.substr(0, space);

    // Tested before the lookup, so a sub-command named "help" or "-h" would not be reached.
    if (key == "help" || key == "-h") {
        printHelp(fd, args);
        return;
    }
    // A sub-command found without a callback does nothing; the command's own callback runs only
    // when no sub-command matches.
    auto it = _subCommands.find(key);
    if (it != _subCommands.end()) {
        if (it->second->_callback)
            it->second->_callback(fd, args);
    } else if (_callback) {
        _callback(fd, args);
    }
}

void Console::Command::printHelp(int fd, const std::string& /*args*/) const
{
    if (!_help.empty())
        Utility::sendText(fd, _help + "\n");
    if (!_subCommands.empty())
        sendCommandList(fd, _subCommands, "");
}

// ---------------------------------------------------------------- Console

Console::Console()
{
    createCommandAllocator();
    createCommandConfig();
    createCommandDebugMsg();
    createCommandDirector();
    createCommandExit();
    createCommandFileUtils();
    createCommandFps();
    createCommandHelp();
    createCommandProjection();
    createCommandResolution();
    createCommandSceneGraph();
    createCommandTexture();
    createCommandTouch();
    createCommandUpload();
    createCommandVersion();
}

Console::~Console()
{
    unsetLogConsole(this);
    // The thread works on this object's members, so it has to end before they are destroyed.
    // Destroying a std::thread that is still joinable would also terminate the process.
    stop();
}

void Console::sendCommandList(int fd, const CommandMap& commands, const std::string& heading)
{
    Utility::sendText(fd, heading);
    for (const auto& entry : commands) {
        const Command& cmd = *entry.second;
        // A command without help text is left out of the list but can still be run.
        if (cmd.getHelp().empty())
            continue;
        std::string line = "\t" + cmd.getName();
        size_t length = cmd.getName().size();
        // Lines the help texts up at column 32 with tab stops of 8: after the leading tab, a name
        // of 10 characters ends at column 18 and gets 3 - 1 = 2 tabs. The test also keeps the
        // unsigned subtraction from wrapping for names of 32 characters or more.
        if (length < 24)
            line.append(3 - length / 8, '\t');
        line += cmd.getHelp();
        line += '\n';
        Utility::sendText(fd, line);
    }
}

void Console::addCommand(const Command& cmd)
{
    // Copied before the lock is taken, to keep the time under it short.
    auto copy = std::make_unique<Command>(cmd);
    std::lock_guard<std::mutex> lock(_commandsMutex);
    // An earlier command of this name is destroyed, along with what getCommand returned for it.
    _commands[cmd.getName()] = std::move(copy);
}

void Console::addSubCommand(const std::string& cmdName, const Command& subCmd)
{
    std::lock_guard<std::mutex> lock(_commandsMutex);
    // An unknown command name is ignored without a message.
    auto it = _commands.find(cmdName);
    if (it != _commands.end())
        it->second->addSubCommand(subCmd);
}

void Console::delCommand(const std::string& cmdName)
{
    std::lock_guard<std::mutex> lock(_commandsMutex);
    _commands.erase(cmdName);
}

void Console::delSubCommand(const std::string& cmdName, const std::string& subCmdName)
{
    std::lock_guard<std::mutex> lock(_commandsMutex);
    auto it = _commands.find(cmdName);
    if (it != _commands.end())
        it->second->delSubCommand(subCmdName);
}

// The lock covers the lookup but not the use of the result: the pointer dies when the command is
// replaced or deleted.
Console::Command* Console::getCommand(const std::string& cmdName)
{
    std::lock_guard<std::mutex> lock(_commandsMutex);
    auto it = _commands.find(cmdName);
    return it == _commands.end() ? nullptr : it->second.get();
}

Console::Command* Console::getSubCommand(const std::string& cmdName, const std::string& subCmdName)
{
    std::lock_guard<std::mutex> lock(_commandsMutex);
    auto it = _commands.find(cmdName);
    return it == _commands.end() ? nullptr : it->second->getSubCommand(subCmdName);
}

// Read when listenOnTCP starts, so a change does not move a console that is already listening.
void Console::setBindAddress(const std::string& address)
{
    _bindAddress = address;
}

bool Console::listenOnTCP(int port)
{
    char service[16];
    std::snprintf(service, sizeof(service), "%d", port);

    // Without a bind address only the IPv4 loopback is served.
    const std::string host = _bindAddress.empty() ? "127.0.0.1" : _bindAddress;

    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Numeric forms only: no name lookup takes place, and a host name such as "localhost" is an
    // error.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;

    addrinfo* results = nullptr;
    int rc = ::getaddrinfo(host.c_str(), service, &hints, &results);
    if (rc != 0) {
        std::fprintf(stderr, "net_listen error for %s: %s\n", service, ::gai_strerror(rc));
        return false;
    }

    int listenfd = -1;
    // Keeps the cause of the last failure, since the later close and freeaddrinfo calls may
    // overwrite errno.
    int bindErrno = 0;
    for (addrinfo* ai = results; ai; ai = ai->ai_next) {
        // SOCK_CLOEXEC keeps programs started through exec from inheriting the socket and holding
        // the port.
        int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) {
            bindErrno = errno;
            continue;
        }
        // Lets the port be bound again soon after a restart, while old connections are still in
        // TIME_WAIT.
        int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
            listenfd = fd;
            break;
        }
        bindErrno = errno;
        ::close(fd);
    }
    ::freeaddrinfo(results);

    if (listenfd < 0) {
        errno = bindErrno;
        std::perror("net_listen:");
        return false;
    }
    if (::listen(listenfd, console_detail::kListenBacklog) != 0) {
        std::perror("net_listen:");
        ::close(listenfd);
        return false;
    }

    // The bound address, with the port the system chose for port 0.
    sockaddr_storage bound;
    std::memset(&bound, 0, sizeof(bound));
    socklen_t boundLength = sizeof(bound);
    ::getsockname(listenfd, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    char text[INET6_ADDRSTRLEN] = {0};
    if (bound.ss_family == AF_INET6) {
        _isIpv6Server = true;
        const auto* sin6 = reinterpret_cast<const sockaddr_in6*>(&bound);
        if (::inet_ntop(AF_INET6, &sin6->sin6_addr, text, sizeof(text)))
            veved2d::log("Console: IPV6 server is listening on [%s]:%d", text, ntohs(sin6->sin6_port));
        else
            std::perror("inet_ntop");
    } else {
        _isIpv6Server = false;
        const auto* sin = reinterpret_cast<const sockaddr_in*>(&bound);
        if (::inet_ntop(AF_INET, &sin->sin_addr, text, sizeof(text)))
            veved2d::log("Console: IPV4 server is listening on %s:%d", text, ntohs(sin->sin_port));
        else
            std::perror("inet_ntop");
    }

    // The descriptor passes to the listener thread only on success, and the loop closes it at its
    // end. When refused, it is still ours to close.
    if (!listenOnFileDescriptor(listenfd)) {
        ::close(listenfd);
        return false;
    }
    return true;
}

bool Console::listenOnFileDescriptor(int fd)
{
    // Both tests are needed: _running is set by the thread itself a little after it starts, and a
    // thread whose loop has ended stays joinable until stop joins it.
    if (_running || _thread.joinable()) {
        veved2d::log("Console already started. 'stop' it before calling 'listen' again");
        return false;
    }
    // The descriptor and the flag must be set before the thread starts, because it reads both at
    // once.
    _listenfd = fd;
    _endThread = false;
    _thread = std::thread(&Console::loop, this);
    // The entry's callback captures this object, so stop takes it out again by the number kept in
    // _ending.
    _ending = ProcessEnd::add("the debug console", [this] {
        stop();
        return true;
    });
    return true;
}

void Console::stop()
{
    if (!_thread.joinable())
        return;
    // Raised before the sockets are shut down, so that the woken loop finds it set.
    _endThread = true;
    // A command asking from the listener thread: the loop ends by itself.
    if (_thread.get_id() == std::this_thread::get_id())
        return;
    ProcessEnd::remove(_ending);
    _ending = 0;
    {
        // Wakes the listener out of its poll and any wait on a client at once.
        std::lock_guard<std::mutex> lock(_shared->mutex);
        // The loop closes this socket and sets -1 under the same mutex, so a number already
        // closed, and perhaps reused, is not shut down here.
        if (_listenfd >= 0)
            ::shutdown(_listenfd, SHUT_RDWR);
        for (int fd : _shared->fds)
            ::shutdown(fd, SHUT_RDWR);
    }
    // Joined after the mutex is released: the loop takes that mutex on its way out, and joining
    // under it would deadlock.
    _thread.join();
}

void Console::log(const char* text)
{
    // Text is not kept for later: while the loop is not running or debug output is off, it is
    // dropped.
    if (!text || !_sendDebugStrings || !_running)
        return;
    std::lock_guard<std::mutex> lock(_debugStringsMutex);
    // Stores a copy and returns; the caller does not wait for the network.
    _debugStrings.emplace_back(text);
}

void Console::loop()
{
    _running = true;
    // The listening socket stays at index 0, and the poll list is built in the same order, so
    // ready[0] is always the listener.
    _watched.assign(1, _listenfd);

    std::vector<pollfd> ready;
    std::vector<int> dropped;
    while (!_endThread) {
        // Rebuilt for each round, because clients come and go in between.
        ready.clear();
        for (int fd : _watched)
            ready.push_back(pollfd{fd, POLLIN, 0});

        int count = ::poll(ready.data(), ready.size(), console_detail::kPollTimeoutMs);
        if (count < 0) {
            if (errno != EINTR)
                veved2d::log("Abnormal error in poll()\n");
            continue;
        }
        if (count > 0) {
            if (ready[0].revents & POLLIN) {
                acceptClient();
                // poll counts ready descriptors, so 0 here means the listener was the only one and
                // no client needs a look.
                if (--count == 0)
                    continue;
            }

            dropped.clear();
            for (size_t i = 1; i < ready.size() && count > 0; ++i) {
                if (!ready[i].revents)
                    continue;
                const int fd = ready[i].fd;
                // A command may have closed a client meanwhile.
                if (!isClient(fd))
                    continue;
                char probe;
                // Peeks at one byte without taking it: 0 means the peer closed, while a byte means
                // there is input for serveClient to read.
                ssize_t waiting = ::recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
                if (waiting == 0 || (waiting < 0 && !console_detail::isTransientError(errno))) {
                    // The peer has gone.
                    dropped.push_back(fd);
                    continue;
                }
                // Commands run on this thread, so a slow one holds up the other clients and new
                // connections.
                if (waiting > 0 && !serveClient(fd))
                    dropped.push_back(fd);
                --count;
            }
            for (int fd : dropped)
                removeClient(fd);
        }

        // Also reached after a poll that timed out, which is how queued text gets out when no
        // client is typing.
        sendDebugMessages();
    }

    {
        // Closing under the lock keeps stop, sendToClient and sendReport from using a number that
        // the system may already have given to something else.
        std::lock_guard<std::mutex> lock(_shared->mutex);
        for (int fd : _shared->fds)
            ::close(fd);
        _shared->fds.clear();
        _shared->serials.clear();
        ::close(_listenfd);
        _listenfd = -1;
    }
    _watched.clear();
    _inputs.clear();
    {
        std::lock_guard<std::mutex> lock(_debugStringsMutex);
        // Messages not yet sent are discarded and do not turn up in a later session.
        _debugStrings.clear();
    }
    _running = false;
}

void Console::acceptClient()
{
    sockaddr_storage peer;
    socklen_t peerLength = sizeof(peer);
    int fd = ::accept4(_listenfd, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    if (std::find(_watched.begin(), _watched.end(), fd) == _watched.end()
        && _watched.size() < console_detail::kMaxWatched)
        _watched.push_back(fd);
    // The system reuses descriptor numbers, so a fresh entry keeps an earlier client's state from
    // carrying over.
    _inputs[fd] = ClientInput();
    {
        std::lock_guard<std::mutex> lock(_shared->mutex);
        // The two vectors run in parallel: a client's descriptor and serial share one index, so
        // both must be changed together. The serial tells apart connections that had the same
        // number.
        _shared->fds.push_back(fd);
        _shared->serials.push_back(_shared->nextSerial++);
    }
    // Sent after the lock is released, since it may wait for the client.
    Utility::sendPrompt(fd);
}

ssize_t Console::sendToClient(int fd, const char* bytes, size_t length)
{
    // Held during the send as well, so the client cannot be closed between the check and the
    // write.
    std::lock_guard<std::mutex> lock(_shared->mutex);
    if (std::find(_shared->fds.begin(), _shared->fds.end(), fd) == _shared->fds.end())
        return -1;
    // A single attempt that does not wait: it may send fewer bytes than asked, or give -1 when the
    // socket buffer is full.
    return ::send(fd, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Takes no lock itself; the caller must hold the mutex. Gives 0 for a descriptor that is not a
// client.
uint64_t Console::SharedState::serialOf(int fd) const
{
    auto it = std::find(fds.begin(), fds.end(), fd);
    return it == fds.end() ? 0 : serials[static_cast<size_t>(it - fds.begin())];
}

uint64_t Console::getClientSerial(int fd) const
{
    std::lock_guard<std::mutex> lock(_shared->mutex);
    return _shared->serialOf(fd);
}

bool Console::SharedState::sendReport(int fd, uint64_t serial, const std::string& text, bool withPrompt) const
{
    std::lock_guard<std::mutex> lock(mutex);
    // A report for descriptor 7 with serial 3 is dropped if 7 now belongs to serial 9. Serial 0 is
    // tested apart, because serialOf also gives 0 for a missing client and the two would match.
    if (serial == 0 || serialOf(fd) != serial) {
        veved2d::log("Console: client %d has gone, a report to it is dropped", fd);
        return false;
    }
    // The mutex stays locked while sending, so a client that does not read can hold it for about
    // 500 ms, and as long again for the prompt.
    Utility::sendText(fd, text);
    if (withPrompt)
        Utility::sendPrompt(fd);
    return true;
}

// Takes the shared mutex, so it must not be called with that mutex held.
bool Console::isClient(int fd) const
{
    std::lock_guard<std::mutex> lock(_shared->mutex);
    return std::find(_shared->fds.begin(), _shared->fds.end(), fd) != _shared->fds.end();
}

void Console::removeClient(int fd)
{
    std::lock_guard<std::mutex> lock(_shared->mutex);
    auto it = std::find(_shared->fds.begin(), _shared->fds.end(), fd);
    // A second removal ends here, which keeps the descriptor from being closed twice.
    if (it == _shared->fds.end())
        return;
    _watched.erase(std::remove(_watched.begin(), _watched.end(), fd), _watched.end());
    _inputs.erase(fd);
    // The serial goes first: its index comes from the iterator into fds, which the erase after it
    // invalidates.
    _shared->serials.erase(_shared->serials.begin() + (it - _shared->fds.begin()));
    _shared->fds.erase(it);
    ::close(fd);
}

void Console::sendDebugMessages()
{
    std::vector<std::string> messages;
    {
        // If a logging thread holds the lock, this round is skipped and the text stays queued for
        // the next.
        std::unique_lock<std::mutex> lock(_debugStringsMutex, std::try_to_lock);
        if (!lock.owns_lock() || _debugStrings.empty())
            return;
        // Takes the whole queue at once, so that logging threads do not wait while it is sent.
        messages.swap(_debugStrings);
    }
    std::vector<int> fds;
    {
        std::lock_guard<std::mutex> lock(_shared->mutex);
        // A copy, for the same reason: the sends below can wait on slow clients and must not hold
        // the shared mutex.
        fds = _shared->fds;
    }
    for (const std::string& message : messages) {
        for (int fd : fds)
            Utility::sendText(fd, message);
    }
}

ssize_t Console::receiveByte(int fd, char* out, int timeoutMs)
{
    auto it = _inputs.find(fd);
    // Bytes kept by admitClient come before those on the socket, so the commands see the stream in
    // its original order.
    if (it != _inputs.end() && it->second.offset < it->second.pending.size()) {
        ClientInput& input = it->second;
        *out = input.pending[input.offset++];
        // Emptied with the last byte, because serveClient takes an empty pending as the sign that
        // nothing is left to run.
        if (input.offset == input.pending.size()) {
            input.pending.clear();
            input.offset = 0;
        }
        return 1;
    }
    return receiveSocketByte(fd, out, timeoutMs);
}

ssize_t Console::receiveSocketByte(int fd, char* out, int timeoutMs)
{
    // Waits in slices so that stop() is not held up by a client that sent
    // part of a line.
    const auto deadline = console_detail::SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (_endThread) {
            // Callers retry on EINTR; this other code makes them give up when the console is
            // stopping.
            errno = ECANCELED;
            return -1;
        }
        pollfd p{fd, POLLIN, 0};
        int rc = ::poll(&p, 1, console_detail::kReadSliceMs);
        if (rc == 0) {
            // A negative timeout waits without limit. The deadline is looked at only when a slice
            // ends, so a wait of 1000 ms can last nearly one slice of 200 ms longer.
            if (timeoutMs >= 0 && console_detail::SteadyClock::now() >= deadline) {
                errno = ETIMEDOUT;
                return -1;
            }
            continue;
        }
        if (rc < 0)
            return -1;
        return ::recv(fd, out, 1, 0);
    }
}

// Reads until a newline, which is taken but not stored, or until maxBytes. With a limit of 6,
// "help" and a newline give 4 with *more false; "upload x" gives 6 with *more true and the rest
// unread. No terminator is written, and 0 means an empty line or a closed peer.
ssize_t Console::readBytes(int fd, char* buffer, size_t maxBytes, bool* more, int timeoutMs)
{
    *more = false;
    size_t stored = 0;
    while (stored < maxBytes) {
        char c;
        ssize_t rc = receiveByte(fd, &c, timeoutMs);
        if (rc == 1) {
            buffer[stored] = c;
            if (c == '\n')
                return static_cast<ssize_t>(stored);
            ++stored;
        } else if (rc == 0) {
            return 0;
        } else if (errno != EINTR) {
            return -1;
        }
    }
    *more = true;
    return static_cast<ssize_t>(maxBytes);
}

ssize_t Console::readLine(int fd, char* buffer, size_t maxLength)
{
    size_t n = 0;
    // Leaves room for the terminator. Unlike in readBytes, the newline is stored.
    while (n + 1 < maxLength) {
        char c;
        ssize_t rc = receiveByte(fd, &c);
        if (rc == 1) {
            buffer[n++] = c;
            if (c == '\n')
                break;
        } else if (rc == 0) {
            // The text received before the close is terminated too, since parseCommand rejects
            // only negative results and goes on to run it.
            buffer[n] = '\0';
            return 0;
        } else if (errno != EINTR) {
            buffer[n] = '\0';
            return -1;
        }
    }
    buffer[n] = '\0';
    return static_cast<ssize_t>(n);
}

bool Console::serveClient(int fd)
{
    auto it = _inputs.find(fd);
    if (it != _inputs.end() && !it->second.admitted) {
        // Set before the check, so that the screening takes place once for each connection.
        it->second.admitted = true;
        if (!admitClient(fd))
            return false;
    }
    // The kept first line may hold several lines: all of it runs now.
    for (;;) {
        if (!parseCommand(fd))
            return false;
        // Looked up again, as a command may have removed the client and made the old iterator
        // invalid.
        it = _inputs.find(fd);
        // Pending bytes have already left the socket, so poll would not report them; returning
        // early would leave them waiting for new input. A client already removed gives true, as
        // there is nothing left to drop.
        if (!isClient(fd) || it == _inputs.end() || it->second.pending.empty())
            return true;
    }
}

bool Console::admitClient(int fd)
{
    // A web page can send requests to the loopback: nothing of a request
    // (its body least of all) may run as commands.
    std::string line;
    bool ended = false;
    bool stalled = false;
    // Reads straight from the socket and past the kept input, which this function fills at its
    // end.
    while (!ended && line.size() < console_detail::kFirstLineLimit) {
        char c = 0;
        const ssize_t rc = receiveSocketByte(fd, &c, console_detail::kFirstLineIdleMs);
        if (rc == 1) {
            line += c;
            ended = c == '\n';
        } else if (rc == 0) {
            // The peer closed: what came is looked at as a whole line.
            break;
        } else if (errno == ETIMEDOUT) {
            // The rest is read as it comes, like any line.
            stalled = true;
            break;
        } else if (errno != EINTR) {
            return false;
        }
    }
    // Only a line that stalled or reached 4096 bytes without a newline counts as cut. One ended by
    // the peer closing is judged as complete.
    const bool cut = stalled || (!ended && line.size() >= console_detail::kFirstLineLimit);
    if (Utility::isHttpRequestLine(line, cut) || Utility::isHttpHostLine(line)) {
        console_detail::logHttpRefused(fd);
        return false;
    }
    // The bytes are handed back through the kept input, so parseCommand reads them as if they had
    // not been looked at.
    ClientInput& input = _inputs[fd];
    input.pending = std::move(line);
    input.offset = 0;
    return true;
}

bool Console::parseCommand(int fd)
{
    char buffer[console_detail::kLineBuffer];
    bool more = false;
    ssize_t head = readBytes(fd, buffer, console_detail::kCommandHead, &more);
    if (head < 0)
        return false;

    // True for *more means that six bytes came without a newline, so the buffer is full enough to
    // compare.
    if (more && std::memcmp(buffer, "upload", console_detail::kCommandHead) == 0) {
        char next = 0;
        // The space is taken here, and what follows it stays on the connection for the receiver to
        // read.
        if (receiveByte(fd, &next) == 1 && next == ' ')
            commandUpload(fd);
        else
            Utility::sendText(fd, std::string("upload: invalid args! Type 'help' for options\n"));
        Utility::sendPrompt(fd);
        return true;
    }

    if (!more) {
        // Without *more fewer than six bytes are stored, so the terminator fits.
        buffer[head] = '\0';
    } else {
        // Written right behind the six bytes already read, so the buffer ends up holding the line
        // as one string.
        ssize_t rest = readLine(fd, buffer + console_detail::kCommandHead,
                                sizeof(buffer) - console_detail::kCommandHead);
        if (rest < 0) {
            // A read cut short by stop() ends the client quietly.
            if (!_endThread) {
                Utility::sendPrompt(fd);
                Utility::sendText(fd, std::string("Unknown error!\n"));
            }
            return false;
        }
    }

    // A header line of a request that came on a plain client's connection.
    if (Utility::isHttpHostLine(buffer)) {
        console_detail::logHttpRefused(fd);
        return false;
    }

    // The pieces run in order, and an unknown command stops those after it. An empty line has no
    // pieces and just brings a new prompt.
    for (const std::string& piece : Utility::split(buffer, _commandSeparator)) {
        std::string error = runCommand(fd, Utility::trim(piece));
        // "exit" closed the connection: nothing more goes to that socket.
        if (!isClient(fd))
            return true;
        if (!error.empty()) {
            Utility::sendText(fd, error);
            break;
        }
    }
    Utility::sendPrompt(fd);
    return true;
}

std::string Console::runCommand(int fd, const std::string& command)
{
    std::vector<std::string> words = Utility::split(command, ' ');
    // Splitting empty text gives no words, so a piece that held nothing but white space is
    // answered as unknown.
    if (words.empty())
        return "Unknown command. Type 'help' for options\n";

    // The command runs from a copy, so the registry may change meanwhile.
    Command cmd;
    {
        std::lock_guard<std::mutex> lock(_commandsMutex);
        auto it = _commands.find(Utility::trim(words[0]));
        if (it == _commands.end())
            return "Unknown command " + command + ". Type 'help' for options\n";
        cmd = *it->second;
    }

    std::string args;
    // Joins the words after the name again, each trimmed: "name 960 640" passes "960 640" on.
    for (size_t i = 1; i < words.size(); ++i) {
        if (i > 1)
            args += ' ';
        args += Utility::trim(words[i]);
    }
    // Called without the registry lock, so a command may itself add or delete commands.
    cmd.dispatch(fd, args);
    // An empty string means the command was found; what its callback did is not reported back.
    return {};
}

void Console::commandUpload(int fd)
{
    // The receiver is the callback of the registered "upload" command.
    Command::Callback receiver;
    {
        std::lock_guard<std::mutex> lock(_commandsMutex);
        auto it = _commands.find("upload");
        if (it != _commands.end())
            receiver = it->second->getCallback();
    }
    // The callback was copied under the lock and runs outside it, as an upload can take long. It
    // gets no arguments, because the rest of the line is still unread on the connection.
    if (receiver)
        receiver(fd, std::string());
}

} // namespace veved2d

/*
 * Runs external programs as child processes and follows them from the frame loop. The service
 * keeps tasks by name; run() spawns the child with pipes on its standard streams and schedules
 * update(), which collects output and polls for the exit. Both the natural end and stop() pass
 * through cleanup(), which closes the pipes, marks the task completed and dispatches the event
 * named after it. A completed task cannot be run again, since run() accepts idle tasks only.
 */
#include "app/simulator/PlayerTaskServiceWin.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/base/Director.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"

extern char** environ;

namespace player {

namespace {

void closeFd(int& fd)
{
    if (fd >= 0) {
        ::close(fd);
        // Marking it closed makes repeated calls harmless and keeps a number the system has since
        // reused from being closed.
        fd = -1;
    }
}

// Pipes whose parent ends are not inherited and do not block.
bool makePipe(int fds[2])
{
    return ::pipe2(fds, O_CLOEXEC) == 0;
}

std::vector<char*> argvOf(std::vector<std::string>& args)
{
    // The pointers refer into args, so that vector must stay alive and unchanged until the spawn
    // call returns; the null entry ends the list.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    return argv;
}

} // namespace

PlayerTaskWin* PlayerTaskWin::create(const std::string& name, const std::string& executePath,
                                     const std::string& commandLineArguments)
{
    auto* task = new PlayerTaskWin(name, executePath, commandLineArguments);
    // The caller gets no reference of its own: whoever wants to keep the task must retain it, as
    // run() does while the child lives.
    task->autorelease();
    return task;
}

PlayerTaskWin::~PlayerTaskWin()
{
    // A running task holds itself, so this runs only after the clean-up.
    closeFd(_outputRead);
    closeFd(_inputWrite);
}

std::vector<std::string> PlayerTaskWin::splitArguments(const std::string& text)
{
    std::vector<std::string> args;
    std::string current;
    // Tracked apart from current being empty, so that a bare pair of quotes still yields an empty
    // argument.
    bool inArgument = false;
    bool quoted = false;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\\') {
            size_t n = 0;
            while (i < text.size() && text[i] == '\\') {
                ++n;
                ++i;
            }
            inArgument = true;
            if (i < text.size() && text[i] == '"') {
                // Each pair of backslashes before a quote gives one, and an odd one left over
                // makes the quote literal. Three give one backslash and a quote character; two
                // give one backslash, and the quote is then handled as a delimiter.
                current.append(n / 2, '\\');
                if (n % 2) {
                    current += '"';
                    ++i;
                }
            } else {
                current.append(n, '\\');
            }
            continue;
        }
        if (c == '"') {
            inArgument = true;
            // Inside quotes a doubled quote stands for one literal quote and the quoting goes on.
            if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                current += '"';
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument) {
                args.push_back(current);
                current.clear();
                inArgument = false;
            }
            ++i;
            continue;
        }
        current += c;
        inArgument = true;
        ++i;
    }
    if (inArgument)
        args.push_back(current);
    return args;
}

bool PlayerTaskWin::run()
{
    if (!isIdle()) {
        veved2d::log("PlayerTaskWin::run() - task is not idle");
        return false;
    }

    int output[2] = {-1, -1};
    int input[2] = {-1, -1};
    if (!makePipe(output) || !makePipe(input)) {
        veved2d::log("PlayerTaskWin::run() - create stdout handle failed, for execute %s", _executePath.c_str());
        closeFd(output[0]);
        closeFd(output[1]);
        closeFd(input[0]);
        closeFd(input[1]);
        // A failed start also completes the task and dispatches its event; _holdsSelf is still
        // false, so no reference is released.
        cleanup();
        return false;
    }
    ::fcntl(output[0], F_SETFL, ::fcntl(output[0], F_GETFL) | O_NONBLOCK);

    std::vector<std::string> args = splitArguments(_commandLineArguments);
    args.insert(args.begin(), _executePath);
    std::vector<char*> argv = argvOf(args);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates do not carry close-on-exec, so the child keeps these streams while the
    // original pipe ends close at exec.
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, _executePath.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);

    // The child's ends belong to the child now.
    closeFd(output[1]);
    closeFd(input[0]);
    _outputRead = output[0];
    _inputWrite = input[1];

    if (rc != 0) {
        veved2d::log("PlayerTaskWin::run() - create process failed, for execute %s", _executePath.c_str());
        cleanup();
        return false;
    }

    _pid = pid;
    _state = STATE_RUNNING;
    retain();  // kept until the process ends, whoever lets go of the task meanwhile
    // Tells cleanup() that there is a reference to give back, so that it is released exactly once.
    _holdsSelf = true;
    veved2d::Director::getInstance()->getScheduler()->scheduleUpdate(this, 0, false);
    return true;
}

void PlayerTaskWin::drainOutput()
{
    if (_outputRead < 0)
        return;
    char buffer[4096];
    while (true) {
        // The loop ends on zero, which is end of file, or on an error other than EINTR, such as
        // EAGAIN when the non-blocking pipe is empty.
        ssize_t n = ::read(_outputRead, buffer, sizeof(buffer) - 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // The limit is tested before appending, so the text can pass 16384 bytes by up to one read
        // of 4095.
        if (_output.size() <= kOutputLimit)
            _output.append(buffer, static_cast<size_t>(n));
    }
}

void PlayerTaskWin::update(float dt)
{
    _lifetime += dt;
    drainOutput();
    if (_pid <= 0)
        return;
    int status = 0;
    pid_t done = ::waitpid(_pid, &status, WNOHANG);
    // Zero means the child is still running, so the next frame looks again.
    if (done == 0)
        return;
    if (done == _pid) {
        // A normal exit gives its own code; death by a signal gives 128 plus its number, so
        // SIGKILL (9) gives 137.
        if (WIFEXITED(status))
            _resultCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            _resultCode = 128 + WTERMSIG(status);
    } else {
        _resultCode = errno;
    }
    // Cleared once the child is reaped: the system may reuse the id, and a later stop() must not
    // kill another process.
    _pid = 0;
    drainOutput();  // what it wrote just before it ended
    veved2d::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
    cleanup();
}

void PlayerTaskWin::stop()
{
    if (_pid > 0) {
        ::kill(_pid, SIGKILL);
        int status = 0;
        // Waits until the child is reaped, so that no zombie remains; an interrupting signal just
        // restarts the wait.
        while (::waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
        }
        _pid = 0;
        _resultCode = -1;
    }
    veved2d::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
    cleanup();
}

void PlayerTaskWin::cleanup()
{
    closeFd(_outputRead);
    closeFd(_inputWrite);
    _state = STATE_COMPLETED;
    veved2d::log("CMD: %s", _output.c_str());
    // The pipes are closed and the state is set before the event goes out, so a listener finds a
    // finished task.
    veved2d::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(_name, nullptr);
    if (_holdsSelf) {
        _holdsSelf = false;
        release();  // may be the last reference: nothing after this
    }
}

void PlayerTaskWin::runInTerminal()
{
    std::vector<std::string> args = splitArguments(_commandLineArguments);
    args.insert(args.begin(), _executePath);
    // Each insert goes to the front, so the final order is the terminal, -e, the program, then its
    // arguments.
    args.insert(args.begin(), "-e");
    args.insert(args.begin(), "x-terminal-emulator");
    std::vector<char*> argv = argvOf(args);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "x-terminal-emulator", nullptr, nullptr, argv.data(), environ) != 0)
        veved2d::log("PlayerTaskWin::runInTerminal() - can not open a terminal for %s", _executePath.c_str());
}

// ---------------------------------------------------------------------------

PlayerTaskServiceWin::~PlayerTaskServiceWin()
{
    // Kills and reaps children still running; otherwise their tasks would stay alive through their
    // own reference after the map lets go.
    for (auto& entry : _tasks)
        entry.second->stop();
    _tasks.clear();
}

PlayerTask* PlayerTaskServiceWin::createTask(const std::string& name, const std::string& executePath,
                                             const std::string& commandLineArguments)
{
    if (_tasks.find(name) != _tasks.end())
        reportAssert("Task already exists.");
    PlayerTaskWin* task = PlayerTaskWin::create(name, executePath, commandLineArguments);
    _tasks.insert(name, task);
    return task;
}

PlayerTask* PlayerTaskServiceWin::getTask(const std::string& name)
{
    auto it = _tasks.find(name);
    return it == _tasks.end() ? nullptr : it->second;
}

void PlayerTaskServiceWin::removeTask(const std::string& name)
{
    auto it = _tasks.find(name);
    if (it == _tasks.end()) {
        reportAssert("Invalid iterator!");
        return;
    }
    // A completed task is not stopped again, because stop() would dispatch its event once more.
    if (!it->second->isCompleted())
        it->second->stop();
    _tasks.erase(name);
}

} // namespace player

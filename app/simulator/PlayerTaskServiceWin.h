#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "app/simulator/PlayerProtocol.h"
#include "engine/base/Map.h"
#include "engine/base/Ref.h"

namespace player {

// An external program run for the game's tools; its end is announced by a
// custom event named after the task.
class PlayerTask : public veved2d::Ref {
public:
    enum { STATE_IDLE = 0, STATE_RUNNING = 1, STATE_COMPLETED = 2 };

    ~PlayerTask() override = default;

    virtual bool run() = 0;
    virtual void stop() = 0;
    virtual void runInTerminal() = 0;

    std::string getName() const { return _name; }
    std::string getExecutePath() const { return _executePath; }
    std::string getCommandLineArguments() const { return _commandLineArguments; }
    std::string getOutput() const { return _output; }
    int getState() const { return _state; }
    bool isIdle() const { return _state == STATE_IDLE; }
    bool isRunning() const { return _state == STATE_RUNNING; }
    bool isCompleted() const { return _state == STATE_COMPLETED; }
    float getLifetime() const { return _lifetime; }
    int getResultCode() const { return _resultCode; }

protected:
    PlayerTask(const std::string& name, const std::string& executePath, const std::string& commandLineArguments)
        : _name(name), _executePath(executePath), _commandLineArguments(commandLineArguments)
    {
    }

    std::string _name;
    std::string _executePath;
    std::string _commandLineArguments;
    std::string _output;
    float _lifetime = 0.0f;
    int _state = STATE_IDLE;
    int _resultCode = 0;
};

// Runs the program as a child process with an argument vector (no shell),
// its standard output and error collected through a pipe between frames.
class PlayerTaskWin : public PlayerTask {
public:
    // Output kept per task; what comes after is read and dropped, so the
    // child never blocks on a full pipe.
    static constexpr size_t kOutputLimit = 16384;

    static PlayerTaskWin* create(const std::string& name, const std::string& executePath,
                                 const std::string& commandLineArguments);
    ~PlayerTaskWin() override;

    bool run() override;
    void stop() override;
    // Opens the program in a terminal window ("x-terminal-emulator -e").
    void runInTerminal() override;

    // Per frame while running: collects output, then looks for the exit.
    virtual void update(float dt);

    // Splits an arguments text the way a Windows program's command line is
    // split: whitespace separates, double quotes group, backslashes escape
    // only before a quote.
    static std::vector<std::string> splitArguments(const std::string& text);

protected:
    PlayerTaskWin(const std::string& name, const std::string& executePath, const std::string& commandLineArguments)
        : PlayerTask(name, executePath, commandLineArguments)
    {
    }

private:
    void drainOutput();
    void cleanup();

    pid_t _pid = 0;
    int _outputRead = -1;
    int _inputWrite = -1;
    bool _holdsSelf = false;
};

class PlayerTaskServiceProtocol : public PlayerServiceProtocol {
public:
    virtual PlayerTask* createTask(const std::string& name, const std::string& executePath,
                                   const std::string& commandLineArguments) = 0;
    virtual PlayerTask* getTask(const std::string& name) = 0;
    virtual void removeTask(const std::string& name) = 0;
};

class PlayerTaskServiceWin : public PlayerTaskServiceProtocol {
public:
    explicit PlayerTaskServiceWin(WindowHandle hwnd) : _hwnd(hwnd) {}
    ~PlayerTaskServiceWin() override;

    PlayerTask* createTask(const std::string& name, const std::string& executePath,
                           const std::string& commandLineArguments) override;
    PlayerTask* getTask(const std::string& name) override;
    void removeTask(const std::string& name) override;

private:
    [[maybe_unused]] WindowHandle _hwnd;
    veved2d::Map<std::string, PlayerTaskWin*> _tasks;
};

} // namespace player

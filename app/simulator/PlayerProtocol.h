#pragma once

namespace player {

class PlayerFileDialogServiceProtocol;
class PlayerMessageBoxServiceProtocol;
class PlayerMenuServiceProtocol;
class PlayerEditBoxServiceProtocol;
class PlayerTaskServiceProtocol;

// The window a player and its services belong to (the GLFW window here).
using WindowHandle = void*;

// Common base of the desktop services.
class PlayerServiceProtocol {
public:
    virtual ~PlayerServiceProtocol() = default;
};

// The one player of the process: hands out the desktop services.
class PlayerProtocol {
public:
    virtual ~PlayerProtocol();

    virtual PlayerFileDialogServiceProtocol* getFileDialogService() = 0;
    virtual PlayerMessageBoxServiceProtocol* getMessageBoxService() = 0;
    virtual PlayerMenuServiceProtocol* getMenuService() = 0;
    virtual PlayerEditBoxServiceProtocol* getEditBoxService() = 0;
    virtual PlayerTaskServiceProtocol* getTaskService() = 0;

    static PlayerProtocol* getInstance();
    static void destroyInstance();

protected:
    PlayerProtocol();
};

// A violated precondition of the player code: offered to the script engine,
// logged as "Assert failed: %s" when no script engine takes it.
void reportAssert(const char* message);

} // namespace player

/*
 * Declares the concrete player, which holds a pointer to each desktop service and gives them out
 * through the base interface.
 */
#pragma once

#include "app/simulator/PlayerProtocol.h"
#include "engine/base/Ref.h"

namespace player {

// Declarations are enough for the pointers below; converting them to their protocol types needs
// the full classes, so the getters are defined in the source file.
class PlayerMenuServiceWin;
class PlayerMessageBoxServiceWin;
class PlayerFileDialogServiceWin;
class PlayerEditBoxServiceWin;
class PlayerTaskServiceWin;

// The desktop player of the simulator window: owns its five services.
class PlayerWin : public PlayerProtocol, public veved2d::Ref {
public:
    static PlayerWin* create(WindowHandle hwnd);
    ~PlayerWin() override;

    PlayerFileDialogServiceProtocol* getFileDialogService() override;
    PlayerMessageBoxServiceProtocol* getMessageBoxService() override;
    PlayerMenuServiceProtocol* getMenuService() override;
    PlayerEditBoxServiceProtocol* getEditBoxService() override;
    PlayerTaskServiceProtocol* getTaskService() override;

    // Gives the concrete type without a cast; the player still owns the service.
    PlayerMenuServiceWin* getMenuServiceWin() const { return _menuService; }
    WindowHandle getWindowHandle() const { return _hwnd; }

private:
    // Private, so that players are made through create(), which also sets up the services.
    PlayerWin() = default;
    void initServices();

    PlayerMenuServiceWin* _menuService = nullptr;
    PlayerMessageBoxServiceWin* _messageBoxService = nullptr;
    PlayerFileDialogServiceWin* _fileDialogService = nullptr;
    PlayerEditBoxServiceWin* _editBoxService = nullptr;
    PlayerTaskServiceWin* _taskService = nullptr;
    WindowHandle _hwnd = nullptr;
};

} // namespace player

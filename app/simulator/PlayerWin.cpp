/*
 * Builds the desktop player with its five services and deletes them along with it. create() is the
 * way in: the base constructor registers the process's one player, the window handle is stored,
 * and initServices() then passes that handle to each service.
 */
#include "app/simulator/PlayerWin.h"

#include <cstdlib>

#include "app/simulator/PlayerEditBoxServiceWin.h"
#include "app/simulator/PlayerFileDialogServiceWin.h"
#include "app/simulator/PlayerMenuServiceWin.h"
#include "app/simulator/PlayerMessageBoxServiceWin.h"
#include "app/simulator/PlayerTaskServiceWin.h"
#include "engine/base/Log.h"

namespace player {

PlayerWin* PlayerWin::create(WindowHandle hwnd)
{
    auto* player = new PlayerWin();
    player->_hwnd = hwnd;
    player->initServices();
    // Not autoreleased, unlike a task: the player lives until it is released or destroyInstance()
    // deletes it.
    return player;
}

PlayerWin::~PlayerWin()
{
    // The task service goes first, because stopping its tasks dispatches their events while the
    // other services still exist.
    delete _taskService;
    delete _editBoxService;
    delete _fileDialogService;
    delete _messageBoxService;
    delete _menuService;
}

void PlayerWin::initServices()
{
    // The menu service is created first, so a set pointer shows that this has already run.
    if (_menuService) {
        veved2d::log("CAN'T INITIALIZATION SERVICES MORE THAN ONCE");
        std::abort();
    }
    _menuService = new PlayerMenuServiceWin(_hwnd);
    _messageBoxService = new PlayerMessageBoxServiceWin(_hwnd);
    _fileDialogService = new PlayerFileDialogServiceWin(_hwnd);
    _editBoxService = new PlayerEditBoxServiceWin(_hwnd);
    _taskService = new PlayerTaskServiceWin(_hwnd);
}

PlayerFileDialogServiceProtocol* PlayerWin::getFileDialogService() { return _fileDialogService; }
PlayerMessageBoxServiceProtocol* PlayerWin::getMessageBoxService() { return _messageBoxService; }
PlayerMenuServiceProtocol* PlayerWin::getMenuService() { return _menuService; }
PlayerEditBoxServiceProtocol* PlayerWin::getEditBoxService() { return _editBoxService; }
PlayerTaskServiceProtocol* PlayerWin::getTaskService() { return _taskService; }

} // namespace player

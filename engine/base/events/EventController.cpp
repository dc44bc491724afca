/*
 * Builds game controller events in two forms, chosen by the type of the last argument: an int key
 * code implies connected, while a bool connection state sets the key code to 0.
 */
#include "engine/base/events/EventController.h"

namespace veved2d {

EventController::EventController(ControllerEventType type, Controller* controller, int keyCode)
    : Event(Type::GAME_CONTROLLER)
    , _controllerEventType(type)
    , _controller(controller)
    , _keyCode(keyCode)
    , _isConnected(true)
{
}

EventController::EventController(ControllerEventType type, Controller* controller, bool isConnected)
    : Event(Type::GAME_CONTROLLER)
    , _controllerEventType(type)
    , _controller(controller)
    , _keyCode(0)
    , _isConnected(isConnected)
{
}

EventController::~EventController() = default;

} // namespace veved2d

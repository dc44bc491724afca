/*
 * Turns controller events into connection, key and axis callbacks. The handler installed by init
 * switches on the controller event type, and for buttons compares the current key status with the
 * previous one to choose a callback. An empty callback is skipped, so a listener sets just those
 * it needs.
 */
#include "engine/base/events/EventListenerController.h"

#include "engine/base/Controller.h"
#include "engine/base/events/EventController.h"

namespace veved2d {

const std::string EventListenerController::LISTENER_ID = "__cc_controller";

EventListenerController* EventListenerController::create()
{
    return listener_detail::create<EventListenerController>();
}

EventListenerController::EventListenerController() = default;

EventListenerController::~EventListenerController() = default;

bool EventListenerController::init()
{
    auto listener = [this](Event* event) {
        // A custom event may carry this listener's name.
        if (event->getType() != Event::Type::GAME_CONTROLLER)
            return;
        auto* controllerEvent = static_cast<EventController*>(event);
        Controller* controller = controllerEvent->getController();
        const int keyCode = controllerEvent->getKeyCode();
        switch (controllerEvent->getControllerEventType()) {
        case EventController::ControllerEventType::CONNECTION:
            if (controllerEvent->isConnected()) {
                if (onConnected)
                    onConnected(controller, event);
            } else if (onDisconnected) {
                onDisconnected(controller, event);
            }
            break;
        case EventController::ControllerEventType::BUTTON_STATUS_CHANGED: {
            // The key statuses below are read through the controller, so a null one ends here. The
            // connection and axis cases pass the pointer on untested.
            if (!controller)
                break;
            const bool pressed = controller->getKeyStatus(keyCode).isPressed;
            const bool wasPressed = controller->getPreviousKeyStatus(keyCode).isPressed;
            // Two snapshots give the transition: pressed now but not before is down, the reverse
            // is up, and pressed in both is a repeat. Released in both calls nothing.
            if (onKeyDown && pressed && !wasPressed)
                onKeyDown(controller, keyCode, event);
            else if (onKeyUp && !pressed && wasPressed)
                onKeyUp(controller, keyCode, event);
            else if (onKeyRepeat && pressed && wasPressed)
                onKeyRepeat(controller, keyCode, event);
            break;
        }
        case EventController::ControllerEventType::AXIS_STATUS_CHANGED:
            if (onAxisEvent)
                onAxisEvent(controller, keyCode, event);
            break;
        default:
            break;
        }
    };
    return EventListener::init(Type::GAME_CONTROLLER, LISTENER_ID, listener);
}

bool EventListenerController::checkAvailable()
{
    // create() leaves the callbacks empty, so the listener can be registered first and given its
    // callbacks afterwards.
    return true;
}

EventListenerController* EventListenerController::clone()
{
    return nullptr;
}

} // namespace veved2d

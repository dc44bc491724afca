/*
 * Splits keyboard events into pressed and released callbacks. The handler set by init tests the
 * event's direction and passes the key code and the event to the matching callback.
 */
#include "engine/base/events/EventListenerKeyboard.h"

namespace veved2d {

const std::string EventListenerKeyboard::LISTENER_ID = "__cc_keyboard";

EventListenerKeyboard* EventListenerKeyboard::create()
{
    return listener_detail::create<EventListenerKeyboard>();
}

EventListenerKeyboard::EventListenerKeyboard() = default;

EventListenerKeyboard::~EventListenerKeyboard() = default;

bool EventListenerKeyboard::init()
{
    auto listener = [this](Event* event) {
        // A custom event may carry this listener's name.
        if (event->getType() != Event::Type::KEYBOARD)
            return;
        auto* keyboardEvent = static_cast<EventKeyboard*>(event);
        // The direction is settled first: a press with no onKeyPressed is dropped and does not
        // fall through to onKeyReleased.
        if (keyboardEvent->isPressed()) {
            if (onKeyPressed)
                onKeyPressed(keyboardEvent->getKeyCode(), event);
        } else if (onKeyReleased) {
            onKeyReleased(keyboardEvent->getKeyCode(), event);
        }
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, listener);
}

bool EventListenerKeyboard::checkAvailable()
{
    return onKeyPressed || onKeyReleased;
}

EventListenerKeyboard* EventListenerKeyboard::clone()
{
    EventListenerKeyboard* ret = create();
    if (!ret)
        return nullptr;
    // Either callback may be empty here; the clone is available exactly when this listener is.
    ret->onKeyPressed = onKeyPressed;
    ret->onKeyReleased = onKeyReleased;
    return ret;
}

} // namespace veved2d

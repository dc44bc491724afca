/*
 * Turns mouse events into calls to a listener's four public callbacks. init registers one lambda
 * with the base class; the lambda looks up the callback by the event's mouse type each time it
 * runs, so callbacks may be set or replaced after create. clone builds a new listener and copies
 * the callbacks into it.
 */
#include "engine/base/events/EventListenerMouse.h"

#include "engine/base/events/EventMouse.h"

namespace veved2d {

const std::string EventListenerMouse::LISTENER_ID = "__cc_mouse";

EventListenerMouse* EventListenerMouse::create()
{
    return listener_detail::create<EventListenerMouse>();
}

EventListenerMouse::EventListenerMouse() = default;

EventListenerMouse::~EventListenerMouse() = default;

bool EventListenerMouse::init()
{
    auto listener = [this](Event* event) {
        // A custom event may carry this listener's name.
        if (event->getType() != Event::Type::MOUSE)
            return;
        auto* mouseEvent = static_cast<EventMouse*>(event);
        const ccMouseCallback* callback = nullptr;
        switch (mouseEvent->getMouseEventType()) {
        case EventMouse::MouseEventType::MOUSE_DOWN:
            callback = &onMouseDown;
            break;
        case EventMouse::MouseEventType::MOUSE_UP:
            callback = &onMouseUp;
            break;
        case EventMouse::MouseEventType::MOUSE_MOVE:
            callback = &onMouseMove;
            break;
        case EventMouse::MouseEventType::MOUSE_SCROLL:
            callback = &onMouseScroll;
            break;
        default:
            break;
        }
        // Calling an empty std::function throws, so an event whose callback is unset is dropped
        // here.
        if (callback && *callback)
            (*callback)(mouseEvent);
    };
    return EventListener::init(Type::MOUSE, LISTENER_ID, listener);
}

bool EventListenerMouse::checkAvailable()
{
    return true;
}

EventListenerMouse* EventListenerMouse::clone()
{
    // The listener is made anew rather than copied, because a copied lambda would still point at
    // the original's callbacks.
    EventListenerMouse* ret = create();
    if (!ret)
        return nullptr;
    ret->onMouseDown = onMouseDown;
    ret->onMouseUp = onMouseUp;
    ret->onMouseMove = onMouseMove;
    ret->onMouseScroll = onMouseScroll;
    return ret;
}

} // namespace veved2d

/*
 * Reports focus changes to a callback that takes the two widgets, the loser first. The callback is
 * assigned after create(), and has to be set before the listener counts as available.
 */
#include "engine/base/events/EventListenerFocus.h"

#include "engine/base/events/EventFocus.h"

namespace veved2d {

const std::string EventListenerFocus::LISTENER_ID = "__cc_focus_event";

EventListenerFocus* EventListenerFocus::create()
{
    return listener_detail::create<EventListenerFocus>();
}

EventListenerFocus::EventListenerFocus() = default;

EventListenerFocus::~EventListenerFocus() = default;

bool EventListenerFocus::init()
{
    auto listener = [this](Event* event) {
        // A custom event may carry this listener's name; a callback cleared
        // after registration is not called.
        if (event->getType() != Event::Type::FOCUS || !onFocusChanged)
            return;
        auto* focusEvent = static_cast<EventFocus*>(event);
        onFocusChanged(focusEvent->getWidgetLoseFocus(), focusEvent->getWidgetGetFocus());
    };
    return EventListener::init(Type::FOCUS, LISTENER_ID, listener);
}

bool EventListenerFocus::checkAvailable()
{
    // The base test would pass after init even with no callback, as init installs its own handler.
    return onFocusChanged != nullptr;
}

EventListenerFocus* EventListenerFocus::clone()
{
    EventListenerFocus* ret = create();
    if (!ret)
        return nullptr;
    // create() leaves the callback empty; without this copy the clone would fail checkAvailable.
    ret->onFocusChanged = onFocusChanged;
    return ret;
}

} // namespace veved2d

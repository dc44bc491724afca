/*
 * Delivers custom events to a callback typed for them. The event name doubles as the listener ID,
 * which is how a dispatch under that name finds this listener.
 */
#include "engine/base/events/EventListenerCustom.h"

#include "engine/base/events/EventCustom.h"

namespace veved2d {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback)
{
    return listener_detail::create<EventListenerCustom>(eventName, callback);
}

EventListenerCustom::EventListenerCustom() = default;

EventListenerCustom::~EventListenerCustom() = default;

bool EventListenerCustom::init(const ListenerID& listenerId, const std::function<void(EventCustom*)>& callback)
{
    _onCustomEvent = callback;
    // Holds this rather than a copy of the callback, so it must not outlive the listener.
    auto listener = [this](Event* event) {
        // A custom listener may carry the name of another family's events.
        if (event->getType() != Event::Type::CUSTOM || !_onCustomEvent)
            return;
        _onCustomEvent(static_cast<EventCustom*>(event));
    };
    return EventListener::init(Type::CUSTOM, listenerId, listener);
}

bool EventListenerCustom::checkAvailable()
{
    // init sets the base callback even when the given one is empty, so the second test is what
    // rejects an empty callback.
    return EventListener::checkAvailable() && _onCustomEvent != nullptr;
}

EventListenerCustom* EventListenerCustom::clone()
{
    return create(_listenerID, _onCustomEvent);
}

} // namespace veved2d

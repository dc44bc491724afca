/*
 * Adapts acceleration events to a typed callback. Creation wraps the callback in a generic handler
 * stored in the base class, which filters by event type and passes on the acceleration data.
 */
#include "engine/base/events/EventListenerAcceleration.h"

namespace veved2d {

const std::string EventListenerAcceleration::LISTENER_ID = "__cc_acceleration";

EventListenerAcceleration* EventListenerAcceleration::create(const ccAccelerationCallback& callback)
{
    return listener_detail::create<EventListenerAcceleration>(callback);
}

EventListenerAcceleration::EventListenerAcceleration() = default;

EventListenerAcceleration::~EventListenerAcceleration() = default;

bool EventListenerAcceleration::init(const ccAccelerationCallback& callback)
{
    // Captures this and reads onAccelerationEvent at each event, so replacing the callback later
    // takes effect.
    auto listener = [this](Event* event) {
        // A custom event may carry this listener's name.
        if (event->getType() != Event::Type::ACCELERATION || !onAccelerationEvent)
            return;
        onAccelerationEvent(static_cast<EventAcceleration*>(event)->getAcceleration(), event);
    };
    if (!EventListener::init(Type::ACCELERATION, LISTENER_ID, listener))
        return false;
    onAccelerationEvent = callback;
    return true;
}

bool EventListenerAcceleration::checkAvailable()
{
    return true;
}

EventListenerAcceleration* EventListenerAcceleration::clone()
{
    // Going through create gives the copy a handler bound to itself, not to this listener.
    return create(onAccelerationEvent);
}

} // namespace veved2d

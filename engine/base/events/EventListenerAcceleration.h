/*
 * Declares the listener for acceleration events, filed under one fixed listener ID.
 */
#pragma once

#include "engine/base/events/EventAcceleration.h"
#include "engine/base/events/EventListener.h"

namespace veved2d {

class EventListenerAcceleration : public EventListener {
public:
    static const std::string LISTENER_ID;

    using ccAccelerationCallback = std::function<void(Acceleration*, Event*)>;

    static EventListenerAcceleration* create(const ccAccelerationCallback& callback);

    EventListenerAcceleration();
    ~EventListenerAcceleration() override;
    bool init(const ccAccelerationCallback& callback);

    // Always true.
    bool checkAvailable() override;
    EventListenerAcceleration* clone() override;

    // Public and may be reassigned after creation; while it is empty, events are dropped without a
    // call, although the listener still counts as available.
    ccAccelerationCallback onAccelerationEvent;
};

} // namespace veved2d

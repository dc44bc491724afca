/*
 * Carries an accelerometer sample inside an event; getAcceleration points into the event itself,
 * so the pointer is good only while the event lives.
 */
#pragma once

#include "engine/base/events/Event.h"

namespace veved2d {

// One accelerometer sample.
struct Acceleration {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

class EventAcceleration : public Event {
public:
    explicit EventAcceleration(const Acceleration& acc);
    ~EventAcceleration() override;

    Acceleration* getAcceleration() { return &_acc; }

private:
    Acceleration _acc;
};

} // namespace veved2d

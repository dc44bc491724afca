/*
 * Tags the event as ACCELERATION and stores its own copy of the sample.
 */
#include "engine/base/events/EventAcceleration.h"

namespace veved2d {

EventAcceleration::EventAcceleration(const Acceleration& acc)
    : Event(Type::ACCELERATION)
    , _acc(acc)
{
}

EventAcceleration::~EventAcceleration() = default;

} // namespace veved2d

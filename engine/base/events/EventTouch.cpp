/*
 * Starts a touch event as BEGAN, with room reserved for MAX_TOUCHES pointers.
 */
#include "engine/base/events/EventTouch.h"

namespace veved2d {

EventTouch::EventTouch()
    : Event(Type::TOUCH)
    , _eventCode(EventCode::BEGAN)
{
    _touches.reserve(MAX_TOUCHES);
}

EventTouch::~EventTouch() = default;

} // namespace veved2d

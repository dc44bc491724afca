#pragma once

#include "engine/base/events/Event.h"

#include <vector>

namespace veved2d {

class Touch;

// Touches that went down, moved, were lifted or were cancelled together.
// The touches are not retained.
class EventTouch : public Event {
public:
    // The most touches the view tracks at once.
    static constexpr int MAX_TOUCHES = 15;

    enum class EventCode {
        BEGAN,
        MOVED,
        ENDED,
        CANCELLED,
    };

    EventTouch();
    ~EventTouch() override;

    EventCode getEventCode() const { return _eventCode; }
    void setEventCode(EventCode eventCode) { _eventCode = eventCode; }

    const std::vector<Touch*>& getTouches() const { return _touches; }
    // The view appends to the list while it builds the event.
    std::vector<Touch*>& getTouches() { return _touches; }

private:
    EventCode _eventCode;
    // Plain: the view's touches of one dispatch, which the view keeps until the dispatch returns.
    std::vector<Touch*> _touches;
};

} // namespace veved2d

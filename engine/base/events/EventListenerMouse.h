/*
 * Declares a mouse listener whose owner assigns up to four callbacks, one per kind of mouse event:
 * button down, button up, move and scroll.
 */
#pragma once

#include "engine/base/events/EventListener.h"

namespace veved2d {

class EventMouse;

class EventListenerMouse : public EventListener {
public:
    static const std::string LISTENER_ID;

    using ccMouseCallback = std::function<void(EventMouse*)>;

    static EventListenerMouse* create();

    EventListenerMouse();
    ~EventListenerMouse() override;
    bool init();

    // Always true.
    bool checkAvailable() override;
    EventListenerMouse* clone() override;

    // May stay empty; events of that kind are then ignored.
    ccMouseCallback onMouseDown;
    ccMouseCallback onMouseUp;
    ccMouseCallback onMouseMove;
    ccMouseCallback onMouseScroll;
};

} // namespace veved2d

/*
 * Declares the controller listener, whose callbacks are public fields assigned after create().
 */
#pragma once

#include "engine/base/events/EventListener.h"

namespace veved2d {

class Controller;

class EventListenerController : public EventListener {
public:
    static const std::string LISTENER_ID;

    using ccConnectionCallback = std::function<void(Controller*, Event*)>;
    using ccKeyCallback = std::function<void(Controller*, int, Event*)>;

    static EventListenerController* create();

    EventListenerController();
    ~EventListenerController() override;
    bool init();

    // Always true.
    bool checkAvailable() override;
    // Controller listeners are not copied: always null.
    EventListenerController* clone() override;

    // These callbacks start empty and are looked up at each event, so they can be set or cleared
    // while the listener is registered.
    ccConnectionCallback onConnected;
    ccConnectionCallback onDisconnected;
    ccKeyCallback onKeyDown;
    ccKeyCallback onKeyUp;
    ccKeyCallback onKeyRepeat;
    // The int is the key code carried by the axis event.
    ccKeyCallback onAxisEvent;
};

} // namespace veved2d

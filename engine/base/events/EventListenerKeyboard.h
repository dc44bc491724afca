/*
 * Declares the keyboard listener, with separate callbacks for a key going down and coming up.
 */
#pragma once

#include "engine/base/events/EventKeyboard.h"
#include "engine/base/events/EventListener.h"

namespace veved2d {

class EventListenerKeyboard : public EventListener {
public:
    static const std::string LISTENER_ID;

    using ccKeyCallback = std::function<void(EventKeyboard::KeyCode, Event*)>;

    static EventListenerKeyboard* create();

    EventListenerKeyboard();
    ~EventListenerKeyboard() override;
    bool init();

    // True when at least one callback is set.
    bool checkAvailable() override;
    EventListenerKeyboard* clone() override;

    // Looked up at each event, so either callback can be changed or cleared after registration.
    ccKeyCallback onKeyPressed;
    ccKeyCallback onKeyReleased;
};

} // namespace veved2d

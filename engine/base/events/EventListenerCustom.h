#pragma once

#include "engine/base/events/EventListener.h"

namespace veved2d {

class EventCustom;

// Hears the custom events dispatched under its name.
class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName,
                                       const std::function<void(EventCustom*)>& callback);

    EventListenerCustom();
    ~EventListenerCustom() override;
    bool init(const ListenerID& listenerId, const std::function<void(EventCustom*)>& callback);

    // True when the callback is set.
    bool checkAvailable() override;
    EventListenerCustom* clone() override;

protected:
    std::function<void(EventCustom*)> _onCustomEvent;
};

} // namespace veved2d

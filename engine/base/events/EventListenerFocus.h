#pragma once

#include "engine/base/events/EventListener.h"

namespace veved2d {

namespace ui {
class Widget;
}

class EventListenerFocus : public EventListener {
public:
    static const std::string LISTENER_ID;

    // (widget losing focus, widget getting focus)
    using ccFocusCallback = std::function<void(ui::Widget*, ui::Widget*)>;

    static EventListenerFocus* create();

    EventListenerFocus();
    ~EventListenerFocus() override;
    bool init();

    // True when onFocusChanged is set.
    bool checkAvailable() override;
    EventListenerFocus* clone() override;

    ccFocusCallback onFocusChanged;
};

} // namespace veved2d

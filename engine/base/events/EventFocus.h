#pragma once

#include "engine/base/Retained.h"
#include "engine/base/events/Event.h"

namespace veved2d {

namespace ui {
class Widget;
}

// Focus moving from one widget to another; the event holds both widgets,
// so a listener may remove one while later listeners still get it.
class EventFocus : public Event {
public:
    EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus);
    ~EventFocus() override;

    ui::Widget* getWidgetLoseFocus() const { return _widgetLoseFocus.get(); }
    ui::Widget* getWidgetGetFocus() const { return _widgetGetFocus.get(); }

private:
    Retained<ui::Widget> _widgetGetFocus;
    Retained<ui::Widget> _widgetLoseFocus;
};

} // namespace veved2d

#pragma once

#include "engine/base/events/Event.h"

namespace veved2d {

namespace ui {
class Widget;
}

// Focus moving from one widget to another; the widgets are not owned.
class EventFocus : public Event {
public:
    EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus);
    ~EventFocus() override;

    ui::Widget* getWidgetLoseFocus() const { return _widgetLoseFocus; }
    ui::Widget* getWidgetGetFocus() const { return _widgetGetFocus; }

private:
    // Plain: an event record, made and dispatched in one call by the widget that changes the focus.
    ui::Widget* _widgetGetFocus;
    // Plain: as above.
    ui::Widget* _widgetLoseFocus;
};

} // namespace veved2d

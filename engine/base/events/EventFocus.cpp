/*
 * Builds the focus-change event: tags it FOCUS and stores the two widgets that listeners later
 * read back.
 */
#include "engine/base/events/EventFocus.h"

#include "engine/ui/widget/Widget.h"

namespace veved2d {

EventFocus::EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)
    : Event(Type::FOCUS)
    , _widgetGetFocus(widgetGetFocus)
    , _widgetLoseFocus(widgetLoseFocus)
{
}

EventFocus::~EventFocus() = default;

} // namespace veved2d

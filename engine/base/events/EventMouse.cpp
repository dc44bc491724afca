/*
 * Keeps the cursor's current, previous and start points for one mouse event; setCursorPosition
 * shifts them and the getters return them unconverted.
 */
#include "engine/base/events/EventMouse.h"

namespace veved2d {

EventMouse::EventMouse(MouseEventType mouseEventCode)
    : Event(Type::MOUSE)
    , _mouseEventType(mouseEventCode)
    , _mouseButton(BUTTON_UNSET)
    , _x(0.0f)
    , _y(0.0f)
    , _scrollX(0.0f)
    , _scrollY(0.0f)
    , _startPointCaptured(false)
{
}

EventMouse::~EventMouse() = default;

void EventMouse::setCursorPosition(float x, float y)
{
    _x = x;
    _y = y;
    // Must run before _point changes. After (10,20) and then (13,24), the previous point is
    // (10,20) and getDelta gives (3,4).
    _prevPoint = _point;
    _point.x = x;
    _point.y = y;
    if (!_startPointCaptured) {
        _startPoint = _point;
        _startPointCaptured = true;
    }
}

Vec2 EventMouse::getLocation() const
{
    return _point;
}

Vec2 EventMouse::getPreviousLocation() const
{
    return _prevPoint;
}

Vec2 EventMouse::getStartLocation() const
{
    return _startPoint;
}

Vec2 EventMouse::getDelta() const
{
    return getLocation() - getPreviousLocation();
}

} // namespace veved2d

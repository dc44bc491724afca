#pragma once

#include "engine/base/events/Event.h"

namespace veved2d {

class Controller;

// A controller connecting or disconnecting, or one of its buttons or axes
// changing. The controller is not owned.
class EventController : public Event {
public:
    enum class ControllerEventType {
        CONNECTION,
        BUTTON_STATUS_CHANGED,
        AXIS_STATUS_CHANGED,
    };

    // Connected is true.
    EventController(ControllerEventType type, Controller* controller, int keyCode);
    // The key code is 0.
    EventController(ControllerEventType type, Controller* controller, bool isConnected);
    ~EventController() override;

    ControllerEventType getControllerEventType() const { return _controllerEventType; }
    Controller* getController() const { return _controller; }

    int getKeyCode() const { return _keyCode; }
    void setKeyCode(int keyCode) { _keyCode = keyCode; }

    void setConnectStatus(bool isConnected) { _isConnected = isConnected; }
    bool isConnected() const { return _isConnected; }

private:
    ControllerEventType _controllerEventType;
    Controller* _controller;
    int _keyCode;
    bool _isConnected;
};

} // namespace veved2d

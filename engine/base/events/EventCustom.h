#pragma once

#include "engine/base/events/Event.h"

#include <string>

namespace veved2d {

// An event dispatched under its own name. The user data is not owned.
class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName);
    ~EventCustom() override;

    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

    const std::string& getEventName() const { return _eventName; }

protected:
    void* _userData;
    std::string _eventName;
};

} // namespace veved2d

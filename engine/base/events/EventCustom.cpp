/*
 * Builds a named custom event whose user data stays null until set.
 */
#include "engine/base/events/EventCustom.h"

namespace veved2d {

EventCustom::EventCustom(const std::string& eventName)
    : Event(Type::CUSTOM)
    , _userData(nullptr)
    , _eventName(eventName)
{
}

EventCustom::~EventCustom() = default;

} // namespace veved2d

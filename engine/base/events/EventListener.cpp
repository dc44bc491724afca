/*
 * Holds the state shared by the listener kinds; init sets type, ID and callback and leaves the
 * listener enabled, unpaused and unregistered.
 */
#include "engine/base/events/EventListener.h"

namespace veved2d {

EventListener::EventListener()
    : _type(Type::UNKNOWN)
    , _isRegistered(false)
    , _fixedPriority(0)
    , _node(nullptr)
    , _paused(false)
    , _isEnabled(true)
{
}

EventListener::~EventListener() = default;

bool EventListener::init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback)
{
    // The fixed priority and node are not touched here.
    _onEvent = callback;
    _type = type;
    _listenerID = listenerID;
    _isRegistered = false;
    _paused = false;
    _isEnabled = true;
    return true;
}

bool EventListener::checkAvailable()
{
    return _onEvent != nullptr;
}

} // namespace veved2d

/*
 * Keeps an observer's enabled state across restarts: the first value given to setEnabled becomes
 * the original, and notifyStart goes back to it.
 */
#include "engine/scene3d/particles/PUObserver.h"

namespace veved2d {

void PUObserver::setEnabled(bool enabled)
{
    _enabled = enabled;
    // After setEnabled(false) and then setEnabled(true), the original stays false, so the next
    // notifyStart disables the observer again.
    if (!_originalEnabledSet) {
        _originalEnabled = enabled;
        _originalEnabledSet = true;
    }
}

void PUObserver::notifyStart()
{
    _eventHandlersExecuted = false;
    _observeNow = true;
    // With no earlier setEnabled call, this one also fixes the original at its initial value.
    setEnabled(_originalEnabled);
}

void PUObserver::copyAttributesTo(PUObserver* observer)
{
    if (!observer)
        return;
    observer->_name = _name;
    observer->_observerType = _observerType;
    observer->_particleTypeToObserve = _particleTypeToObserve;
    observer->_particleTypeToObserveSet = _particleTypeToObserveSet;
    observer->_particleSystem = _particleSystem;
    observer->_observerScale = _observerScale;
    observer->_observeInterval = _observeInterval;
    observer->_observeIntervalRemainder = _observeIntervalRemainder;
    observer->_observeIntervalSet = _observeIntervalSet;
    observer->_observeUntilEvent = _observeUntilEvent;
    observer->_eventHandlersExecuted = _eventHandlersExecuted;
    observer->_enabled = _enabled;
    observer->_originalEnabled = _originalEnabled;
    observer->_originalEnabledSet = _originalEnabledSet;
}

} // namespace veved2d

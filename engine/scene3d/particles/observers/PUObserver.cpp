/*
 * Gates and dispatches observation for one observer: each update passes through the interval gate,
 * then the particle type filter, then the subclass's observe(), and a true result runs the handler
 * list in order. preUpdateObserver() must come before the frame's updateObserver() calls, because
 * it sets the flag they all read. The observer holds references to its handlers, while each
 * handler points back to it, so every path that drops a handler clears that pointer first.
 */
#include "engine/scene3d/particles/observers/PUObserver.h"

#include "engine/scene3d/particles/observers/PUEventHandlers.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"

namespace veved2d {

PUObserver::~PUObserver() { destroyAllEventHandlers(); }

void PUObserver::setParticleSystem(PUParticleSystem3D* system) { _particleSystem = system; }

PUParticleSystem3D* PUObserver::getParticleSystem() const { return _particleSystem; }

void PUObserver::setEnabled(bool enabled)
{
    _enabled = enabled;
    if (!_originalEnabledSet) {
        _originalEnabled = enabled;
        _originalEnabledSet = true;
    }
}

// The interval remainder is kept across a restart. If no enabled state was recorded yet, this
// records the current original value, so a later setEnabled(false) lasts only until the next
// start.
void PUObserver::notifyStart()
{
    _eventHandlersExecuted = false;
    _observeNow = true;
    setEnabled(_originalEnabled);
}

// Copies run state as well as settings, writing the fields directly so that setEnabled() cannot
// record a new original value. Handlers are appended to those the target already has.
void PUObserver::copyAttributesTo(PUObserver* observer)
{
    if (!observer)
        return;
    observer->_name = _name;
    observer->_observerType = _observerType;
    observer->_particleTypeToObserve = _particleTypeToObserve;
    observer->_particleTypeToObserveSet = _particleTypeToObserveSet;
    observer->_particleSystem = _particleSystem;
    // Must precede the handler loop, since addEventHandler() passes this scale on to each copy.
    observer->_observerScale = _observerScale;
    observer->_observeInterval = _observeInterval;
    observer->_observeIntervalRemainder = _observeIntervalRemainder;
    observer->_observeIntervalSet = _observeIntervalSet;
    observer->_observeUntilEvent = _observeUntilEvent;
    observer->_eventHandlersExecuted = _eventHandlersExecuted;
    observer->_enabled = _enabled;
    observer->_originalEnabled = _originalEnabled;
    observer->_originalEnabledSet = _originalEnabledSet;
    for (PUEventHandler* handler : _eventHandlers) {
        if (PUEventHandler* copy = PUEventHandlerManager::Instance()->createEventHandler(handler->getEventHandlerType())) {
            handler->copyAttributesTo(copy);
            observer->addEventHandler(copy);
        }
    }
}

void PUObserver::notifyRescaled(const Vec3& scale)
{
    _observerScale = scale;
    for (PUEventHandler* handler : _eventHandlers)
        handler->notifyRescaled(scale);
}

void PUObserver::preUpdateObserver(float deltaTime)
{
    if (!_enabled || !_observeIntervalSet)
        return;
    // With an interval of 0.05 and steps of 0.016, the remainder goes 0 to -0.016, which opens the
    // gate and leaves 0.034; then 0.018 and 0.002 keep it shut, and -0.014 opens it again.
    _observeIntervalRemainder -= deltaTime;
    if (_observeIntervalRemainder < 0.0f) {
        _observeNow = true;
        // Adds one interval only, so after a long step the gate stays open on following frames
        // until the remainder catches up.
        _observeIntervalRemainder += _observeInterval;
    } else {
        _observeNow = false;
    }
}

void PUObserver::updateObserver(PUParticle3D* particle, float timeElapsed, bool firstParticle)
{
    if (!_enabled)
        return;
    // Runs before the type filter, so the first particle counts even when its type is not
    // observed.
    if (firstParticle)
        firstParticleUpdate(particle, timeElapsed);
    if (!_particleTypeToObserveSet || (particle && particle->particleType == _particleTypeToObserve))
        handleObserve(particle, timeElapsed);
}

void PUObserver::handleObserve(PUParticle3D* particle, float timeElapsed)
{
    // observe() comes last, so a condition that keeps state is not evaluated while the gate is
    // shut.
    if (_enabled && _observeNow && !(_observeUntilEvent && _eventHandlersExecuted) && observe(particle, timeElapsed))
        handleEvent(particle, timeElapsed);
}

void PUObserver::handleEvent(PUParticle3D* particle, float timeElapsed)
{
    // Returns before the executed flag is set, so an observer without handlers keeps observing
    // even with observe-until-event on.
    if (_eventHandlers.empty())
        return;
    // Retained while they run: a handler may stop the system or change the
    // list.
    Vector<PUEventHandler*> handlers = _eventHandlers;
    for (PUEventHandler* handler : handlers)
        handler->handle(_particleSystem, particle, timeElapsed);
    _eventHandlersExecuted = true;
}

void PUObserver::addEventHandler(PUEventHandler* eventHandler)
{
    if (!eventHandler)
        return;
    _eventHandlers.pushBack(eventHandler);
    eventHandler->setParentObserver(this);
    eventHandler->notifyRescaled(_observerScale);
}

PUEventHandler* PUObserver::createEventHandler(const std::string& eventHandlerType)
{
    PUEventHandler* handler = PUEventHandlerManager::Instance()->createEventHandler(eventHandlerType);
    addEventHandler(handler);
    return handler;
}

void PUObserver::removeEventHandler(PUEventHandler* eventHandler)
{
    if (!eventHandler || !_eventHandlers.contains(eventHandler))
        return;
    // Cleared before the erase, which may release the last reference.
    eventHandler->setParentObserver(nullptr);
    _eventHandlers.eraseObject(eventHandler);
}

void PUObserver::destroyEventHandler(PUEventHandler* eventHandler) { removeEventHandler(eventHandler); }

void PUObserver::destroyEventHandler(size_t index)
{
    if (index < static_cast<size_t>(_eventHandlers.size()))
        removeEventHandler(_eventHandlers.at(static_cast<ssize_t>(index)));
}

void PUObserver::destroyAllEventHandlers()
{
    // A handler kept elsewhere must not point back here.
    for (PUEventHandler* handler : _eventHandlers)
        handler->setParentObserver(nullptr);
    _eventHandlers.clear();
}

PUEventHandler* PUObserver::getEventHandler(size_t index) const
{
    return index < static_cast<size_t>(_eventHandlers.size()) ? _eventHandlers.at(static_cast<ssize_t>(index)) : nullptr;
}

PUEventHandler* PUObserver::getEventHandler(const std::string& name) const
{
    if (name.empty())
        return nullptr;
    for (PUEventHandler* handler : _eventHandlers)
        if (handler->getName() == name)
            return handler;
    return nullptr;
}

} // namespace veved2d

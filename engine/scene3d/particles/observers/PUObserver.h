#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/Vec3.h"
#include "engine/scene3d/particles/observers/PUEventHandler.h"
#include "engine/scene3d/particles/system/PUParticle3D.h"

#include <string>

namespace veved2d {

class PUParticleSystem3D;

// Watches the particles of a PU system for a condition and runs its event
// handlers when it holds.
class PUObserver : public Ref {
public:
    static constexpr float DEFAULT_INTERVAL = 0.05f;

    ~PUObserver() override;

    virtual bool isEnabled() const { return _enabled; }
    // The first call also stores the value as the one a start restores.
    virtual void setEnabled(bool enabled);
    virtual void notifyStart();
    virtual void notifyStop() {}
    // Also passed to every handler.
    virtual void notifyRescaled(const Vec3& scale);
    // The interval gate.
    virtual void preUpdateObserver(float deltaTime);
    virtual void updateObserver(PUParticle3D* particle, float timeElapsed, bool firstParticle);
    virtual void postUpdateObserver(float /*deltaTime*/) {}
    virtual void firstParticleUpdate(PUParticle3D* /*particle*/, float /*timeElapsed*/) {}
    virtual bool observe(PUParticle3D* particle, float timeElapsed) = 0;
    virtual void copyAttributesTo(PUObserver* observer);
    virtual void handleObserve(PUParticle3D* particle, float timeElapsed);
    // Runs the handlers in order; an empty list runs nothing.
    virtual void handleEvent(PUParticle3D* particle, float timeElapsed);

    // Retains the handler and makes this its observer.
    void addEventHandler(PUEventHandler* eventHandler);
    // Null for an unknown type.
    PUEventHandler* createEventHandler(const std::string& eventHandlerType);
    void removeEventHandler(PUEventHandler* eventHandler);
    void destroyEventHandler(PUEventHandler* eventHandler);
    // Nothing for an index outside the list.
    void destroyEventHandler(size_t index);
    void destroyAllEventHandlers();
    // Null for an index outside the list.
    PUEventHandler* getEventHandler(size_t index) const;
    // The first of that name; null for an empty name or none.
    PUEventHandler* getEventHandler(const std::string& name) const;
    size_t getNumEventHandlers() const { return _eventHandlers.size(); }
    bool hasEventHandlersExecuted() const { return _eventHandlersExecuted; }

    bool getOriginalEnabled() const { return _originalEnabled; }
    void resetOriginalEnabled() { _originalEnabledSet = false; }

    void setParticleSystem(PUParticleSystem3D* system);
    // Null once the system is gone.
    PUParticleSystem3D* getParticleSystem() const;
    const std::string& getObserverType() const { return _observerType; }
    void setObserverType(const std::string& observerType) { _observerType = observerType; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const Vec3& getObserverScale() const { return _observerScale; }

    void setParticleTypeToObserve(PUParticleType type)
    {
        _particleTypeToObserve = type;
        _particleTypeToObserveSet = true;
    }
    PUParticleType getParticleTypeToObserve() const { return _particleTypeToObserve; }
    bool isParticleTypeToObserveSet() const { return _particleTypeToObserveSet; }
    void setObserveInterval(float observeInterval)
    {
        _observeInterval = observeInterval;
        _observeIntervalSet = true;
    }
    float getObserveInterval() const { return _observeInterval; }
    void setObserveUntilEvent(bool observeUntilEvent) { _observeUntilEvent = observeUntilEvent; }
    bool isObserveUntilEvent() const { return _observeUntilEvent; }

protected:
    // Weak: the system owns its observers.
    WeakRef<PUParticleSystem3D> _particleSystem;
    std::string _observerType;
    std::string _name;
    bool _enabled = true;
    bool _originalEnabled = true;
    bool _originalEnabledSet = false;
    bool _observeNow = true;
    bool _observeUntilEvent = false;
    bool _eventHandlersExecuted = false;
    Vec3 _observerScale{1.0f, 1.0f, 1.0f};
    Vector<PUEventHandler*> _eventHandlers;
    PUParticleType _particleTypeToObserve = PUParticleType::Visual;
    bool _particleTypeToObserveSet = false;
    float _observeInterval = DEFAULT_INTERVAL;
    float _observeIntervalRemainder = 0.0f;
    bool _observeIntervalSet = false;
};

} // namespace veved2d

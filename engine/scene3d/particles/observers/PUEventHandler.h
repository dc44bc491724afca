#pragma once

#include "engine/base/Ref.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/Vec3.h"

#include <string>

namespace veved2d {

class PUObserver;
class PUParticle3D;
class PUParticleSystem3D;

// An action of an observer, run when the observer's condition holds.
class PUEventHandler : public Ref {
public:
    ~PUEventHandler() override = default;

    virtual void notifyRescaled(const Vec3& scale) { _eventHandlerScale = scale; }
    // particle may be null for a condition of the whole system.
    virtual void handle(PUParticleSystem3D* particleSystem, PUParticle3D* particle, float timeElapsed) = 0;
    virtual void copyAttributesTo(PUEventHandler* eventHandler);

    // Null once the observer is gone.
    PUObserver* getParentObserver() const;
    void setParentObserver(PUObserver* observer);
    const std::string& getEventHandlerType() const { return _eventHandlerType; }
    void setEventHandlerType(const std::string& type) { _eventHandlerType = type; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const Vec3& getEventHandlerScale() const { return _eventHandlerScale; }

protected:
    // Weak: the observer owns its handlers.
    WeakRef<PUObserver> _parentObserver;
    std::string _eventHandlerType;
    std::string _name;
    Vec3 _eventHandlerScale{1.0f, 1.0f, 1.0f};
};

} // namespace veved2d

#pragma once

#include "engine/base/Ref.h"
#include "engine/base/math/Vec3.h"

#include <string>

namespace veved2d {

class PUParticle3D;
class PUParticleSystem3D;

// Per-particle logic: a system holds templates and every particle gets
// clones of them.
class PUBehaviour : public Ref {
public:
    static PUBehaviour* create();

    ~PUBehaviour() override = default;

    virtual void notifyRescaled(const Vec3& scale) { _behaviourScale = scale; }
    virtual void prepare() {}
    virtual void unprepare() {}
    virtual void processParticle(PUParticle3D* /*particle*/, float /*timeElapsed*/) {}
    virtual void initParticleForEmission(PUParticle3D* /*particle*/) {}
    virtual void initParticleForExpiration(PUParticle3D* /*particle*/, float /*timeElapsed*/) {}
    // A new autoreleased behaviour with this one's attributes.
    virtual PUBehaviour* clone();
    virtual void copyAttributesTo(PUBehaviour* behaviour);

    void setParticleSystem(PUParticleSystem3D* system) { _particleSystem = system; }
    PUParticleSystem3D* getParticleSystem() const { return _particleSystem; }
    const std::string& getBehaviourType() const { return _behaviourType; }
    void setBehaviourType(const std::string& behaviourType) { _behaviourType = behaviourType; }
    const Vec3& getBehaviourScale() const { return _behaviourScale; }

protected:
    PUParticleSystem3D* _particleSystem = nullptr;
    std::string _behaviourType;
    Vec3 _behaviourScale{1.0f, 1.0f, 1.0f};
};

} // namespace veved2d

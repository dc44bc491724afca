#pragma once

#include "engine/base/math/Vec3.h"
#include "engine/scene3d/particles/system/PUParticle3D.h"
#include "engine/scene3d/particles/system/Particle3DAffector.h"

#include <string>
#include <vector>

namespace veved2d {

class PUParticleSystem3D;

// Base of the PU affectors: what they share and the hooks the PU system
// drives them through.
class PUAffector : public Particle3DAffector {
public:
    enum class AffectSpecialisation { Default = 0, TtlIncrease = 1, TtlDecrease = 2 };

    ~PUAffector() override = default;

    virtual void notifyStart() {}
    virtual void notifyStop() {}
    virtual void notifyPause() {}
    virtual void notifyResume() {}
    virtual void notifyRescaled(const Vec3& scale) { _affectorScale = scale; }
    virtual void prepare() {}
    virtual void unprepare() {}
    virtual void preUpdateAffector(float /*deltaTime*/) {}
    virtual void updatePUAffector(PUParticle3D* /*particle*/, float /*deltaTime*/) {}
    virtual void postUpdateAffector(float /*deltaTime*/) {}
    virtual void firstParticleUpdate(PUParticle3D* /*particle*/, float /*deltaTime*/) {}
    virtual void initParticleForEmission(PUParticle3D* /*particle*/) {}
    virtual void copyAttributesTo(PUAffector* affector);

    // firstParticleUpdate for the first particle, then the type's work unless
    // the particle's emitter is excluded.
    void process(PUParticle3D* particle, float delta, bool firstParticle);
    float calculateAffectSpecialisationFactor(const PUParticle3D* particle) const;

    void addEmitterToExclude(const std::string& emitterName);
    void removeEmitterToExclude(const std::string& emitterName);
    const std::vector<std::string>& getEmittersToExclude() const { return _excludedEmitters; }

    // The owning PU system, or null when there is none (or a plain one).
    PUParticleSystem3D* getPUParticleSystem() const;
    const Vec3& getDerivedPosition();

    const Vec3& getLocalPosition() const { return _position; }
    void setLocalPosition(const Vec3& position) { _position = position; }
    const Vec3& getAffectorScale() const { return _affectorScale; }
    void setAffectorScale(const Vec3& scale) { _affectorScale = scale; }
    AffectSpecialisation getAffectSpecialisation() const { return _affectSpecialisation; }
    void setAffectSpecialisation(AffectSpecialisation specialisation) { _affectSpecialisation = specialisation; }
    const std::string& getAffectorType() const { return _affectorType; }
    void setAffectorType(const std::string& affectorType) { _affectorType = affectorType; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    float getMass() const { return _mass; }
    void setMass(float mass) { _mass = mass; }

protected:
    Vec3 _position;
    Vec3 _affectorScale{1.0f, 1.0f, 1.0f};
    Vec3 _derivedPosition;
    AffectSpecialisation _affectSpecialisation = AffectSpecialisation::Default;
    std::string _affectorType;
    std::vector<std::string> _excludedEmitters;
    std::string _name;
    float _mass = 1.0f;
};

} // namespace veved2d

#pragma once

#include "engine/base/Ref.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/Vec3.h"
#include "engine/scene3d/particles/script/PUScriptTranslator.h"

#include <memory>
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

    void setParticleSystem(PUParticleSystem3D* system);
    // Null once the system is gone.
    PUParticleSystem3D* getParticleSystem() const;
    const std::string& getBehaviourType() const { return _behaviourType; }
    void setBehaviourType(const std::string& behaviourType) { _behaviourType = behaviourType; }
    const Vec3& getBehaviourScale() const { return _behaviourScale; }

protected:
    // Weak: the system owns its templates, and the particles of its pools
    // the clones.
    WeakRef<PUParticleSystem3D> _particleSystem;
    std::string _behaviourType;
    Vec3 _behaviourScale{1.0f, 1.0f, 1.0f};
};

// Keeps its particle on the master particle it was emitted for, until the
// master expires or the master's pool is gone.
class PUSlaveBehaviour : public PUBehaviour {
public:
    static PUSlaveBehaviour* create();

    void processParticle(PUParticle3D* particle, float timeElapsed) override;
    PUSlaveBehaviour* clone() override;

    // The token is the pool's (PUParticleSystem3D::getPoolToken).
    void setMasterParticle(PUParticle3D* master, std::weak_ptr<char> poolToken);
    // Null once the master's pool is gone.
    PUParticle3D* getMasterParticle() const;

protected:
    PUParticle3D* _masterParticle = nullptr;
    std::weak_ptr<char> _masterPoolToken;
};

// The slave behaviour takes no properties.
class PUSlaveBehaviourTranslator : public PUScriptTranslator {
};

// Makes behaviours and finds their translators by type word.
class PUBehaviourManager {
public:
    static PUBehaviourManager* Instance();
    static PUBehaviourManager* getInstance() { return Instance(); }

    // A new autoreleased behaviour, or null for an unknown word.
    PUBehaviour* createBehaviour(const std::string& type) const;
    PUScriptTranslator* getTranslator(const std::string& type) const;

private:
    PUBehaviourManager() = default;

    PUSlaveBehaviourTranslator _slaveTranslator;
};

} // namespace veved2d

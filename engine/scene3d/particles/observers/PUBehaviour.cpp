/*
 * Implements the behaviour base class, the slave behaviour that copies its master's position and
 * direction, and the manager that maps a type word to both an object and its translator. A slave
 * holds its master as a raw pointer plus a weak pool token, and the token is tested before the
 * pointer is followed.
 */
#include "engine/scene3d/particles/observers/PUBehaviour.h"

#include "engine/scene3d/particles/system/PUParticleSystem3D.h"

namespace veved2d {

PUBehaviour* PUBehaviour::create()
{
    auto* behaviour = new PUBehaviour();
    behaviour->autorelease();
    return behaviour;
}

void PUBehaviour::setParticleSystem(PUParticleSystem3D* system)
{
    _particleSystem = system;
}

PUParticleSystem3D* PUBehaviour::getParticleSystem() const
{
    return _particleSystem;
}

PUBehaviour* PUBehaviour::clone()
{
    PUBehaviour* behaviour = PUBehaviour::create();
    copyAttributesTo(behaviour);
    return behaviour;
}

void PUBehaviour::copyAttributesTo(PUBehaviour* behaviour)
{
    if (!behaviour)
        return;
    behaviour->_particleSystem = _particleSystem;
    behaviour->_behaviourType = _behaviourType;
    behaviour->_behaviourScale = _behaviourScale;
}

PUSlaveBehaviour* PUSlaveBehaviour::create()
{
    auto* behaviour = new PUSlaveBehaviour();
    behaviour->autorelease();
    return behaviour;
}

PUSlaveBehaviour* PUSlaveBehaviour::clone()
{
    // The base copy does not carry the master over, so a clone follows nothing until
    // setMasterParticle is called on it.
    PUSlaveBehaviour* behaviour = PUSlaveBehaviour::create();
    copyAttributesTo(behaviour);
    return behaviour;
}

void PUSlaveBehaviour::setMasterParticle(PUParticle3D* master, std::weak_ptr<char> poolToken)
{
    _masterParticle = master;
    _masterPoolToken = std::move(poolToken);
}

PUParticle3D* PUSlaveBehaviour::getMasterParticle() const
{
    // An expired token means the pool's memory is gone, so the pointer must not even be compared
    // through its fields.
    return _masterParticle && !_masterPoolToken.expired() ? _masterParticle : nullptr;
}

void PUSlaveBehaviour::processParticle(PUParticle3D* particle, float /*timeElapsed*/)
{
    PUParticle3D* master = getMasterParticle();
    if (!master) {
        // Forgetting the pointer makes later calls stop at the first test.
        _masterParticle = nullptr;
        return;
    }
    // An expired master still has memory but no useful position, so the slave stays where it last
    // was.
    if (!particle || master->hasEventFlags(PUParticle3D::PEF_EXPIRED))
        return;
    particle->position = master->position;
    particle->direction = master->direction;
}

PUBehaviourManager* PUBehaviourManager::Instance()
{
    static PUBehaviourManager manager;
    return &manager;
}

PUBehaviour* PUBehaviourManager::createBehaviour(const std::string& type) const
{
    return type == "Slave" ? PUSlaveBehaviour::create() : nullptr;
}

PUScriptTranslator* PUBehaviourManager::getTranslator(const std::string& type) const
{
    return type == "Slave" ? const_cast<PUSlaveBehaviourTranslator*>(&_slaveTranslator) : nullptr;
}

} // namespace veved2d

/*
 * Implements what PU affectors share. Particles pass through process, which filters them by
 * emitter name before handing them to the type's updatePUAffector; the other methods supply a
 * lifetime-based factor, a derived position and the copying of common settings.
 */
#include "engine/scene3d/particles/affectors/PUAffector.h"

#include "engine/scene3d/particles/emitters/PUEmitter.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"

#include <algorithm>

namespace veved2d {

void PUAffector::process(PUParticle3D* particle, float delta, bool firstParticle)
{
    // Comes before the exclusion test, so the hook runs even when the first particle's emitter is
    // excluded.
    if (firstParticle)
        firstParticleUpdate(particle, delta);
    // A particle without a parent emitter cannot be excluded.
    if (!_excludedEmitters.empty() && particle->parentEmitter) {
        const std::string& emitterName = particle->parentEmitter->getName();
        if (std::find(_excludedEmitters.begin(), _excludedEmitters.end(), emitterName) != _excludedEmitters.end())
            return;
    }
    updatePUAffector(particle, delta);
}

float PUAffector::calculateAffectSpecialisationFactor(const PUParticle3D* particle) const
{
    if (!particle)
        return 1.0f;
    // At a timeFraction of 0.25, TtlIncrease gives 0.25, TtlDecrease 0.75 and the default 1.
    switch (_affectSpecialisation) {
    case AffectSpecialisation::TtlIncrease:
        return particle->timeFraction;
    case AffectSpecialisation::TtlDecrease:
        return 1.0f - particle->timeFraction;
    default:
        return 1.0f;
    }
}

void PUAffector::addEmitterToExclude(const std::string& emitterName)
{
    // Keeps names unique, so removeEmitterToExclude need erase only one match.
    if (std::find(_excludedEmitters.begin(), _excludedEmitters.end(), emitterName) == _excludedEmitters.end())
        _excludedEmitters.push_back(emitterName);
}

void PUAffector::removeEmitterToExclude(const std::string& emitterName)
{
    auto found = std::find(_excludedEmitters.begin(), _excludedEmitters.end(), emitterName);
    if (found != _excludedEmitters.end())
        _excludedEmitters.erase(found);
}

PUParticleSystem3D* PUAffector::getPUParticleSystem() const
{
    return dynamic_cast<PUParticleSystem3D*>(_particleSystem.get());
}

// Recomputed on each call into a member; a reference kept by the caller changes with the next
// call.
const Vec3& PUAffector::getDerivedPosition()
{
    PUParticleSystem3D* system = getPUParticleSystem();
    _derivedPosition = system ? systemDerivedPosition(system, _affectorScale, _position) : _position;
    return _derivedPosition;
}

void PUAffector::copyAttributesTo(PUAffector* affector)
{
    if (!affector || affector == this)
        return;
    affector->_name = _name;
    affector->_affectorType = _affectorType;
    affector->_position = _position;
    affector->_isEnabled = _isEnabled;
    affector->_particleSystem = _particleSystem;
    affector->_affectorScale = _affectorScale;
    affector->_affectSpecialisation = _affectSpecialisation;
    affector->_excludedEmitters = _excludedEmitters;
}

} // namespace veved2d

/*
 * Steers particles by changing their direction; the vortex also turns their position and
 * orientation. Work shared by all particles of an update is done once in preUpdateAffector, where
 * an affector has one, and updatePUAffector then applies it to a single particle, so that order
 * has to hold. Jet, vortex and scale velocity each own a dynamic attribute: the setter replaces
 * it, the destructor deletes it and a copy gets a clone. The force field keeps its settings in its
 * own members and hands them to _forceField, at the latest in prepare. The translators fill all
 * this from script properties and child objects.
 */
#include "engine/scene3d/particles/affectors/PUForceAffectors.h"

#include "engine/base/math/Mat4.h"
#include "engine/scene3d/particles/script/PUScriptKeywords.h"
#include "engine/scene3d/particles/system/PUComponentFactory.h"
#include "engine/scene3d/particles/system/PUDynamicAttribute.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"
#include "engine/scene3d/particles/system/PURandom.h"

#include <cmath>

namespace veved2d {

namespace {

constexpr float kTwoPi = 6.283185307179586f;

} // namespace

// LinearForce

PULinearForceAffector* PULinearForceAffector::create() { return autoreleasedComponent(new PULinearForceAffector()); }

// The time step is folded in once here, so adding the force costs one multiplication per particle.
void PULinearForceAffector::preUpdateAffector(float deltaTime) { _scaledVector = _forceVector * deltaTime; }

void PULinearForceAffector::updatePUAffector(PUParticle3D* particle, float /*deltaTime*/)
{
    // Adding uses the step scaled by time. Averaging uses the raw force and ignores deltaTime:
    // from rest with a force of (0, 10, 0), the y component runs 5, 7.5, 8.75 and closes in on 10
    // with each update.
    if (_forceApplication == FA_ADD)
        particle->direction += _scaledVector * calculateAffectSpecialisationFactor(particle);
    else
        particle->direction = (particle->direction + _forceVector) / 2.0f;
}

// SineForce

PUSineForceAffector* PUSineForceAffector::create() { return autoreleasedComponent(new PUSineForceAffector()); }

void PUSineForceAffector::setFrequencyMin(float frequency)
{
    _frequencyMin = frequency;
    // The current frequency moves only if the new minimum lies above the maximum; otherwise it
    // stays until preUpdateAffector draws another at the end of a cycle.
    if (frequency > _frequencyMax)
        _frequency = frequency;
}

void PUSineForceAffector::setFrequencyMax(float frequency)
{
    _frequencyMax = frequency;
    // The first cycle after this call runs at the maximum; random values come in once a full turn
    // is done.
    _frequency = frequency;
}

void PUSineForceAffector::preUpdateAffector(float deltaTime)
{
    // The frequency acts as radians per unit of time: at frequency 1 and a deltaTime of 0.1 the
    // first update reaches angle 0.1, whose sine 0.0998 gives about 0.00998 of the force.
    _angle += deltaTime * _frequency;
    const float s = std::sin(_angle);
    _scaledVector = _forceVector * (deltaTime * s);
    // Checked after the sine is taken, so this update still uses the old angle. The angle restarts
    // at 0 and the excess is dropped: 6.3 does not become 0.0168. A new frequency is drawn only
    // here, where the sine is near zero, which avoids a jump in the force.
    if (_angle > kTwoPi) {
        _angle = 0.0f;
        if (_frequencyMin != _frequencyMax)
            _frequency = randomRange(_frequencyMin, _frequencyMax);
    }
}

// The sine step was computed once for the whole update, so under FA_ADD every particle gets the
// same push, whatever its position or age.
void PUSineForceAffector::updatePUAffector(PUParticle3D* particle, float /*deltaTime*/)
{
    if (_forceApplication == FA_ADD)
        particle->direction += _scaledVector;
    else
        particle->direction = (particle->direction + _forceVector) / 2.0f;
}

void PUSineForceAffector::copyAttributesTo(PUAffector* affector)
{
    PUBaseForceAffector::copyAttributesTo(affector);
    auto* sine = dynamic_cast<PUSineForceAffector*>(affector);
    if (!sine || sine == this)
        return;
    sine->_frequencyMin = _frequencyMin;
    sine->_frequencyMax = _frequencyMax;
    // Copied directly, as are the limits, because setFrequencyMax would put the running frequency
    // back to the maximum. With the angle copied too, the target goes on at the same point of the
    // wave.
    sine->_frequency = _frequency;
    sine->_angle = _angle;
}

// Gravity

PUGravityAffector* PUGravityAffector::create() { return autoreleasedComponent(new PUGravityAffector()); }

// The result is dropped on purpose: the call is there to refresh _derivedPosition, which
// updatePUAffector reads for each particle.
void PUGravityAffector::preUpdateAffector(float /*deltaTime*/) { getDerivedPosition(); }

void PUGravityAffector::updatePUAffector(PUParticle3D* particle, float deltaTime)
{
    const Vec3 d = _derivedPosition - particle->position;
    const float r2 = d.lengthSquared();
    // A particle exactly at the centre has no direction to be pulled in and would divide by zero;
    // the negated form also skips a NaN distance.
    if (!(r2 > 0.0f))
        return;
    PUParticleSystem3D* system = getPUParticleSystem();
    // Without an owning system the velocity scale is neutral.
    const float scaleVelocity = system ? system->getParticleSystemScaleVelocity() : 1.0f;
    const float force = scaleVelocity * _gravity * particle->mass * _mass / r2;
    // d is not normalised, so its length cancels one power of the distance. With all factors at 1,
    // distance 2 gives 1/4 times 2, or 0.5 per unit of time, and distance 4 gives 0.25.
    particle->direction += d * (force * deltaTime * calculateAffectSpecialisationFactor(particle));
}

// No check for copying onto itself is needed, since assigning a plain number to itself changes
// nothing.
void PUGravityAffector::copyAttributesTo(PUAffector* affector)
{
    PUAffector::copyAttributesTo(affector);
    if (auto* gravity = dynamic_cast<PUGravityAffector*>(affector))
        gravity->_gravity = _gravity;
}

// Jet

PUJetAffector* PUJetAffector::create() { return autoreleasedComponent(new PUJetAffector()); }

// Starts with an owned attribute of constant value 1, so the jet works before any script value is
// set.
PUJetAffector::PUJetAffector() : _dynAcceleration(newFixedPUAttribute(1.0f)) {}

PUJetAffector::~PUJetAffector() { delete _dynAcceleration; }

// Takes ownership: the attribute handed in is deleted by the destructor or by a later replacement,
// so the caller must not keep or share it.
void PUJetAffector::setDynAcceleration(PUDynamicAttribute* attribute) { replacePUAttribute(_dynAcceleration, attribute); }

void PUJetAffector::updatePUAffector(PUParticle3D* particle, float deltaTime)
{
    // The acceleration is looked up by the particle's own timeFraction, so particles of different
    // age can be pushed differently. With no attribute it is 0 and the direction stays as it is.
    _scaled = (_dynAcceleration ? _dynAcceleration->getValue(particle->timeFraction) : 0.0f) * deltaTime;
    // A particle at rest has no direction to speed up along, so it starts along its initial one.
    // Otherwise the direction grows in proportion: an acceleration of 2 with a deltaTime of 0.1
    // multiplies it by 1.2.
    const Vec3 along = particle->direction.isZero() ? particle->initialDirection : particle->direction;
    particle->direction += along * _scaled;
}

void PUJetAffector::copyAttributesTo(PUAffector* affector)
{
    PUAffector::copyAttributesTo(affector);
    auto* jet = dynamic_cast<PUJetAffector*>(affector);
    // The target needs a clone, because both destructors delete their attribute and a shared one
    // would be deleted twice.
    if (jet && jet != this)
        jet->setDynAcceleration(clonePUAttribute(_dynAcceleration));
}

// Vortex

PUVortexAffector* PUVortexAffector::create() { return autoreleasedComponent(new PUVortexAffector()); }

PUVortexAffector::PUVortexAffector()
    : _rotationVector(PUDefaultVortexAffectorRotationVector), _dynRotationSpeed(newFixedPUAttribute(1.0f))
{
}

PUVortexAffector::~PUVortexAffector() { delete _dynRotationSpeed; }

void PUVortexAffector::setRotationSpeed(PUDynamicAttribute* attribute)
{
    replacePUAttribute(_dynRotationSpeed, attribute);
}

// Builds the single rotation that all particles share in this update. The angle is speed times
// deltaTime, so a speed of 2 and a deltaTime of 0.1 turn by 0.2.
void PUVortexAffector::preUpdateAffector(float deltaTime)
{
    // Read at the system's time and not at a particle's age, because the whole vortex turns as
    // one.
    const float speed = _dynRotationSpeed ? _dynRotationSpeed->getValue(puSystemTime(*this)) : 0.0f;
    // The axis is given relative to the particle system. With an owning system it is turned by
    // that system's orientation below; without one it is used as it stands.
    Vec3 axis = _rotationVector;
    if (PUParticleSystem3D* system = getPUParticleSystem()) {
        Mat4 turn;
        Mat4::createRotation(system->getDerivedOrientation(), &turn);
        turn.transformVector(_rotationVector, &axis);
    }
    // A zero axis has no rotation; its quaternion would shrink the particles.
    if (axis.isZero())
        _rotation = Quaternion();
    else
        Quaternion::createFromAxisAngle(axis, speed * deltaTime, &_rotation);
    // Refreshes _derivedPosition, the centre that updatePUAffector turns particles about.
    getDerivedPosition();
}

void PUVortexAffector::updatePUAffector(PUParticle3D* particle, float /*deltaTime*/)
{
    // A frozen particle keeps its position, direction and orientation.
    if (particle->frozen)
        return;
    Mat4 rotation;
    Mat4::createRotation(_rotation, &rotation);
    Vec3 offset;
    // Only the offset from the centre is turned, and the centre is added back after that. With the
    // centre at (10, 0, 0) and a particle at (12, 0, 0), a quarter turn about z takes the offset
    // (2, 0, 0) to (0, 2, 0) and the particle to (10, 2, 0).
    rotation.transformVector(particle->position - _derivedPosition, &offset);
    particle->position = _derivedPosition + offset;
    Vec3 direction;
    // The direction has to turn by the same amount, or the particle would keep heading the old way
    // and leave the swirl.
    rotation.transformVector(particle->direction, &direction);
    particle->direction = direction;
    particle->orientation = _rotation * particle->orientation;
}

void PUVortexAffector::copyAttributesTo(PUAffector* affector)
{
    PUAffector::copyAttributesTo(affector);
    auto* vortex = dynamic_cast<PUVortexAffector*>(affector);
    if (!vortex || vortex == this)
        return;
    vortex->_rotationVector = _rotationVector;
    // Stands in until the target's own preUpdateAffector computes its rotation.
    vortex->_rotation = _rotation;
    vortex->setRotationSpeed(clonePUAttribute(_dynRotationSpeed));
}

// ScaleVelocity

PUScaleVelocityAffector* PUScaleVelocityAffector::create()
{
    return autoreleasedComponent(new PUScaleVelocityAffector());
}

PUScaleVelocityAffector::PUScaleVelocityAffector() : _dynScaleVelocity(newFixedPUAttribute(1.0f)) {}

PUScaleVelocityAffector::~PUScaleVelocityAffector() { delete _dynScaleVelocity; }

void PUScaleVelocityAffector::setDynScaleVelocity(PUDynamicAttribute* attribute)
{
    replacePUAttribute(_dynScaleVelocity, attribute);
}

// Adds to the speed rather than multiplying it: direction (3, 4, 0) has length 5, and a value of
// 10 with a deltaTime of 0.1 makes ds 1, so the result is (3.6, 4.8, 0) with length 6. A negative
// value slows the particle down.
void PUScaleVelocityAffector::updatePUAffector(PUParticle3D* particle, float deltaTime)
{
    // The attribute runs either over the system's time since its start, the same for all
    // particles, or over the particle's own timeFraction.
    const float at = _sinceStartSystem ? puSystemTime(*this) : particle->timeFraction;
    const float ds = (_dynScaleVelocity ? _dynScaleVelocity->getValue(at) : 0.0f) * deltaTime;
    const Vec3 old = particle->direction;
    const float length = old.length();
    // A still particle has no direction to scale along.
    if (!(length > 0.0f))
        return;
    const Vec3 next = old + old / length * ds;
    // A slowdown larger than the speed would reverse the particle: (3, 4, 0) with ds = -10 becomes
    // (-3, -4, 0). With the flag set such a step is dropped whole and the old direction stays. A
    // component that lands exactly on 0 does not count as a flip.
    if (_stopAtFlip) {
        auto flips = [](float a, float b) { return (a < 0.0f && b > 0.0f) || (a > 0.0f && b < 0.0f); };
        if (flips(old.x, next.x) || flips(old.y, next.y) || flips(old.z, next.z))
            return;
    }
    particle->direction = next;
}

void PUScaleVelocityAffector::copyAttributesTo(PUAffector* affector)
{
    PUAffector::copyAttributesTo(affector);
    auto* scale = dynamic_cast<PUScaleVelocityAffector*>(affector);
    if (!scale || scale == this)
        return;
    // Cloned because each affector deletes its own attribute.
    scale->setDynScaleVelocity(clonePUAttribute(_dynScaleVelocity));
    scale->_sinceStartSystem = _sinceStartSystem;
    scale->_stopAtFlip = _stopAtFlip;
}

// ForceField

PUForceFieldAffector* PUForceFieldAffector::create() { return autoreleasedComponent(new PUForceFieldAffector()); }

PUForceFieldAffector::PUForceFieldAffector()
    : _worldSize(PUDefaultForceFieldAffectorWorldSize), _movement(PUDefaultForceFieldAffectorMovement)
{
}

// Like the setters below, stores the value for prepare and copies, and passes it to the live field
// at once unless generation is suppressed.
void PUForceFieldAffector::setForceFieldType(int type)
{
    _forceFieldType = type;
    if (!_suppressGeneration)
        _forceField.setForceFieldType(type);
}

void PUForceFieldAffector::setOctaves(uint16_t octaves)
{
    _octaves = octaves;
    if (!_suppressGeneration)
        _forceField.setOctaves(octaves);
}

void PUForceFieldAffector::setFrequency(double frequency)
{
    _frequency = frequency;
    if (!_suppressGeneration)
        _forceField.setFrequency(frequency);
}

void PUForceFieldAffector::setAmplitude(double amplitude)
{
    _amplitude = amplitude;
    if (!_suppressGeneration)
        _forceField.setAmplitude(amplitude);
}

void PUForceFieldAffector::setPersistence(double persistence)
{
    _persistence = persistence;
    if (!_suppressGeneration)
        _forceField.setPersistence(persistence);
}

void PUForceFieldAffector::setForceFieldSize(unsigned int size)
{
    _forceFieldSize = size;
    if (!_suppressGeneration)
        _forceField.setForceFieldSize(size);
}

void PUForceFieldAffector::setWorldSize(const Vec3& worldSize)
{
    _worldSize = worldSize;
    if (!_suppressGeneration)
        _forceField.setWorldSize(worldSize);
}

void PUForceFieldAffector::setMovement(const Vec3& movement)
{
    _movement = movement;
    // This flag is shared with setMovementFrequency, so whichever of the two is called last
    // decides it.
    _movementSet = !movement.isZero();
}

void PUForceFieldAffector::setMovementFrequency(float frequency)
{
    _movementFrequency = frequency;
    _movementSet = frequency > 0.0f;
}

// Hands the stored settings to the field in one go, including those set while generation was
// suppressed. It also records the base position that preUpdateAffector moves the field around, so
// it has to run before the field starts to move.
void PUForceFieldAffector::prepare()
{
    _forceField.initialise(_forceFieldType, getDerivedPosition(), _forceFieldSize, _octaves, _frequency, _amplitude,
                           _persistence, _worldSize);
    _basePosition = _forceField.getForceFieldPositionBase();
}

void PUForceFieldAffector::preUpdateAffector(float deltaTime)
{
    // A movement frequency of 0 or less has no period to move in.
    if (!_movementSet || !(_movementFrequency > 0.0f) || deltaTime > _movementFrequency)
        return;
    // Both the timer and deltaTime are at most one period here, so their sum is at most two and a
    // single subtraction brings it back within one. That is why longer time steps are turned away
    // above.
    _timeSinceLastUpdate += deltaTime;
    if (_timeSinceLastUpdate > _movementFrequency)
        _timeSinceLastUpdate -= _movementFrequency;
    // _movementFrequency serves as the length of one swing. With a period of 2, a time of 0.5
    // gives the sine of a quarter turn, which is 1 and the full movement; a time of 1.5 gives -1.
    _displacement = _movement * std::sin(_timeSinceLastUpdate * kTwoPi / _movementFrequency);
    // Set from the fixed base and not from the last position, so the swings do not add up to a
    // drift.
    _forceField.setForceFieldPositionBase(_basePosition + _displacement);
}

void PUForceFieldAffector::updatePUAffector(PUParticle3D* particle, float deltaTime)
{
    // _force is a member used as scratch space and holds the result for this particle only.
    _forceField.determineForce(particle->position, _force, _delta);
    if (_ignoreNegativeX)
        _force.x = 0.0f;
    if (_ignoreNegativeY)
        _force.y = 0.0f;
    if (_ignoreNegativeZ)
        _force.z = 0.0f;
    particle->direction += _force * (deltaTime * _scaleForce);
}

// Writes the members directly, so the target's live field is not touched. _forceField and
// _basePosition are not copied; the target gets its own from prepare.
void PUForceFieldAffector::copyAttributesTo(PUAffector* affector)
{
    PUAffector::copyAttributesTo(affector);
    auto* field = dynamic_cast<PUForceFieldAffector*>(affector);
    if (!field || field == this)
        return;
    field->_forceFieldType = _forceFieldType;
    field->_delta = _delta;
    field->_scaleForce = _scaleForce;
    field->_octaves = _octaves;
    field->_frequency = _frequency;
    field->_amplitude = _amplitude;
    field->_persistence = _persistence;
    field->_forceFieldSize = _forceFieldSize;
    field->_worldSize = _worldSize;
    field->_ignoreNegativeX = _ignoreNegativeX;
    field->_ignoreNegativeY = _ignoreNegativeY;
    field->_ignoreNegativeZ = _ignoreNegativeZ;
    field->_movement = _movement;
    field->_movementSet = _movementSet;
    field->_movementFrequency = _movementFrequency;
    field->_timeSinceLastUpdate = _timeSinceLastUpdate;
}

// Translators

bool PUSineForceAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    // Properties apply in script order, and a maximum also sets the running frequency. What is not
    // taken here goes to the base force translator.
    const bool handled = readAffectorProperty<PUSineForceAffector>(
        compiler, node, [](PUSineForceAffector& sine, const PUAffectorProperty& p) {
            float value = 0.0f;
            if (p.is("min_frequency", "sinef_aff_frequency_min") && p.real(&value))
                sine.setFrequencyMin(value);
            else if (p.is("max_frequency", "sinef_aff_frequency_max") && p.real(&value))
                sine.setFrequencyMax(value);
            else
                return false;
            return true;
        });
    return handled || PUBaseForceAffectorTranslator::translateChildProperty(compiler, node);
}

bool PUGravityAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    return readAffectorProperty<PUGravityAffector>(compiler, node, [](PUGravityAffector& gravity,
                                                                      const PUAffectorProperty& p) {
        float value = 0.0f;
        if (!p.is("gravity") || !p.real(&value))
            return false;
        gravity.setGravity(value);
        return true;
    });
}

bool PUJetAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    return readAffectorProperty<PUJetAffector>(compiler, node, [](PUJetAffector& jet, const PUAffectorProperty& p) {
        // The name is checked first because fixedAttribute creates a new object, and one made for
        // another property would have no owner. A value that is not a real gives null and so
        // false.
        PUDynamicAttribute* attribute = p.is("acceleration", "jet_aff_accel") ? p.fixedAttribute() : nullptr;
        if (!attribute)
            return false;
        jet.setDynAcceleration(attribute);
        return true;
    });
}

// Handles the attribute written as a child object; translateChildProperty takes the same names
// with a plain number. A known word counts as handled even if no attribute comes out of it, and
// the jet then keeps its old one.
bool PUJetAffectorTranslator::translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    return readAffectorAttributeObject<PUJetAffector>(compiler, node, {"acceleration", "jet_aff_accel"},
                                                      &PUJetAffector::setDynAcceleration);
}

bool PUVortexAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    return readAffectorProperty<PUVortexAffector>(compiler, node, [](PUVortexAffector& vortex,
                                                                     const PUAffectorProperty& p) {
        Vec3 axis;
        if (p.is("rotation_axis", "vortex_aff_vector") && p.vector(&axis)) {
            vortex.setRotationVector(axis);
            return true;
        }
        // An axis that could not be read ends up here too, matches neither speed name and returns
        // false.
        PUDynamicAttribute* attribute = p.is("rotation_speed", "vortex_aff_speed") ? p.fixedAttribute() : nullptr;
        if (!attribute)
            return false;
        vortex.setRotationSpeed(attribute);
        return true;
    });
}

bool PUVortexAffectorTranslator::translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    // Only the speed can be given as an object; the axis is a plain vector property.
    return readAffectorAttributeObject<PUVortexAffector>(compiler, node, {"rotation_speed", "vortex_aff_speed"},
                                                         &PUVortexAffector::setRotationSpeed);
}

bool PUScaleVelocityAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    return readAffectorProperty<PUScaleVelocityAffector>(
        compiler, node, [](PUScaleVelocityAffector& scale, const PUAffectorProperty& p) {
            bool flag = false;
            // The two flags return early, so an attribute is created only for velocity_scale. A
            // flag name with an unreadable value falls through to false.
            if (p.is("since_start_system") && p.flag(&flag)) {
                scale.setSinceStartSystem(flag);
                return true;
            }
            if (p.is("stop_at_flip") && p.flag(&flag)) {
                scale.setStopAtFlip(flag);
                return true;
            }
            PUDynamicAttribute* attribute = p.is("velocity_scale") ? p.fixedAttribute() : nullptr;
            if (!attribute)
                return false;
            scale.setDynScaleVelocity(attribute);
            return true;
        });
}

bool PUScaleVelocityAffectorTranslator::translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    return readAffectorAttributeObject<PUScaleVelocityAffector>(compiler, node, {"velocity_scale"},
                                                                &PUScaleVelocityAffector::setDynScaleVelocity);
}

bool PUForceFieldAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    return readAffectorProperty<PUForceFieldAffector>(compiler, node, [](PUForceFieldAffector& field,
                                                                         const PUAffectorProperty& p) {
        float value = 0.0f;
        unsigned int count = 0;
        bool flag = false;
        Vec3 vector;
        std::string word;
        // Values reach the field when the affector is prepared.
        field.suppressGeneration(true);
        // Starts as true and is cleared by an unknown word or property. A single exit lets the
        // suppression below be lifted on every path.
        bool applied = true;
        if (p.is("forcefield_type") && p.word(&word)) {
            if (word == "realtime")
                field.setForceFieldType(PUForceField::FF_REALTIME_CALC);
            else if (word == "matrix")
                field.setForceFieldType(PUForceField::FF_MATRIX_CALC);
            else
                applied = false;
        } else if (p.is("delta") && p.real(&value)) {
            field.setDelta(value);
        } else if (p.is("force") && p.real(&value)) {
            field.setScaleForce(value);
        } else if (p.is("octaves") && p.uint(&count)) {
            // The setter takes 16 bits, so the count is narrowed here.
            field.setOctaves(static_cast<uint16_t>(count));
        } else if (p.is("frequency") && p.real(&value)) {
            field.setFrequency(value);
        } else if (p.is("amplitude") && p.real(&value)) {
            field.setAmplitude(value);
        } else if (p.is("persistence") && p.real(&value)) {
            field.setPersistence(value);
        } else if (p.is("forcefield_size") && p.uint(&count)) {
            field.setForceFieldSize(count);
        } else if (p.is("worldsize") && p.vector(&vector)) {
            field.setWorldSize(vector);
        } else if (p.is("ignore_negative_x") && p.flag(&flag)) {
            field.setIgnoreNegativeX(flag);
        } else if (p.is("ignore_negative_y") && p.flag(&flag)) {
            field.setIgnoreNegativeY(flag);
        } else if (p.is("ignore_negative_z") && p.flag(&flag)) {
            field.setIgnoreNegativeZ(flag);
        } else if (p.is("movement") && p.vector(&vector)) {
            field.setMovement(vector);
        } else if (p.is("movement_frequency") && p.real(&value)) {
            field.setMovementFrequency(value);
        } else {
            applied = false;
        }
        // From here on setters called from code reach the live field directly again.
        field.suppressGeneration(false);
        return applied;
    });
}

} // namespace veved2d

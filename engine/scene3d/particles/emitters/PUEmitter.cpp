/*
 * Decides how many particles an emitter releases per frame and gives each new particle its
 * starting state. calculateRequestedParticles turns the emission rate into whole particles and
 * runs the enabled and disabled phases; initParticleForEmission then fills in one particle. Values
 * that may change over time come from dynamic attributes, which the emitter owns and reads at the
 * system's elapsed time. Before a run, prepare resolves the emitted entity and notifyStart resets
 * the counters. After an update, postUpdateEmitter records how far the emitter moved, which
 * makeParticleLocal uses to carry particles along.
 */
#include "engine/scene3d/particles/emitters/PUEmitter.h"

#include "engine/base/math/Mat4.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"
#include "engine/scene3d/particles/system/PURandom.h"

#include <algorithm>
#include <cmath>

namespace veved2d {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kTwoPi = 6.2831853f;

// The caller owns the new attribute.
PUDynamicAttributeFixed* fixedValue(float value)
{
    auto* attribute = new PUDynamicAttributeFixed();
    attribute->setValue(value);
    return attribute;
}

// Replaces an owned attribute.
void replaceAttribute(PUDynamicAttribute*& slot, PUDynamicAttribute* attribute)
{
    // Setting the same pointer again must do nothing, or the attribute would be deleted and then
    // kept.
    if (slot == attribute)
        return;
    delete slot;
    slot = attribute;
}

// Gives the caller an attribute of its own, and passes null through for a slot that was cleared.
PUDynamicAttribute* cloneOf(PUDynamicAttribute* attribute)
{
    return attribute ? attribute->clone() : nullptr;
}

// Turns v around the axis by an angle in radians.
Vec3 rotated(const Vec3& axis, float angle, const Vec3& v)
{
    Mat4 rotation;
    Mat4::createRotation(Quaternion(axis, angle), &rotation);
    Vec3 out;
    rotation.transformVector(v, &out);
    return out;
}

} // namespace

// Gives every attribute a fixed default so that none starts as null. This does not raise the Set
// flags; the setters do that, and duration, repeat delay and own dimensions count only once their
// flag is up.
PUEmitter::PUEmitter()
    : _dynAngle(fixedValue(DEFAULT_ANGLE))
    , _dynEmissionRate(fixedValue(DEFAULT_EMISSION_RATE))
    , _dynTotalTimeToLive(fixedValue(DEFAULT_TIME_TO_LIVE))
    , _dynParticleMass(fixedValue(DEFAULT_MASS))
    , _dynVelocity(fixedValue(DEFAULT_VELOCITY))
    , _dynDuration(fixedValue(DEFAULT_DURATION))
    , _dynRepeatDelay(fixedValue(DEFAULT_REPEAT_DELAY))
    , _dynParticleAllDimensions(fixedValue(DEFAULT_DIMENSIONS))
    , _dynParticleWidth(fixedValue(DEFAULT_DIMENSIONS))
    , _dynParticleHeight(fixedValue(DEFAULT_DIMENSIONS))
    , _dynParticleDepth(fixedValue(DEFAULT_DIMENSIONS))
{
}

// The emitter is the sole owner of its attributes, which is why copies receive clones and the
// setters delete what they replace. Slots may be null, which delete accepts.
PUEmitter::~PUEmitter()
{
    for (PUDynamicAttribute* attribute :
         {_dynAngle, _dynEmissionRate, _dynTotalTimeToLive, _dynParticleMass, _dynVelocity, _dynDuration,
          _dynRepeatDelay, _dynParticleAllDimensions, _dynParticleWidth, _dynParticleHeight, _dynParticleDepth})
        delete attribute;
}

// Gives null when no system is attached or when it is of another kind, so callers have to check.
PUParticleSystem3D* PUEmitter::getPUParticleSystem() const
{
    return dynamic_cast<PUParticleSystem3D*>(_particleSystem.get());
}

// The time at which dynamic attributes are read; 0 without a system, so they can be evaluated
// before the emitter is attached.
float PUEmitter::systemTime() const
{
    PUParticleSystem3D* system = getPUParticleSystem();
    return system ? system->getTimeElapsedSinceStart() : 0.0f;
}

// Rounds down and clamps, so 3.9 gives 3 and 70000 gives 65535. The negated test also turns NaN
// into 0. Without the limits the cast would be undefined for values outside the range of uint16_t.
uint16_t PUEmitter::toParticleCount(float count)
{
    if (!(count > 0.0f))
        return 0;
    if (count >= 65535.0f)
        return 65535;
    return static_cast<uint16_t>(count);
}

// The first call also fixes the state that notifyStart returns to. Later switches, including those
// made by calculateRequestedParticles, leave that original state alone.
void PUEmitter::setEnabled(bool enabled)
{
    _isEnabled = enabled;
    if (!_originalEnabledSet) {
        _originalEnabled = enabled;
        _originalEnabledSet = true;
    }
    initTimeBased();
}

// Loads the countdown for the phase just entered: the duration when enabled, the repeat delay when
// disabled. Attributes are read anew each time, so a varying one can give every cycle another
// length.
void PUEmitter::initTimeBased()
{
    const float time = systemTime();
    if (_isEnabled) {
        if (_dynDurationSet && _dynDuration)
            _durationRemain = _dynDuration->getValue(time);
        if (_durationRemain > 0.0f)
            _repeatDelayRemain = 0.0f;
    } else if (_dynRepeatDelaySet && _dynRepeatDelay) {
        _repeatDelayRemain = _dynRepeatDelay->getValue(time);
    }
}

// Returns the emitter to its configured state for a new run.
void PUEmitter::notifyStart()
{
    _remainder = 0.0f;
    _durationRemain = 0.0f;
    _repeatDelayRemain = 0.0f;
    _forceEmission = _originalForceEmission;
    _forceEmissionExecuted = false;
    // Has to come last: it reloads the countdown of the current phase, which the resets above
    // would otherwise wipe out.
    setEnabled(_originalEnabled);
}

// Looks up the emitted emitter or technique by name once and marks it for emission. If nothing is
// found, _emitsEntity stays null and the next call tries again.
void PUEmitter::prepare()
{
    PUParticleSystem3D* system = getPUParticleSystem();
    if (!_emitsEntity && system) {
        if (_emitsType == PUParticleType::Emitter) {
            if (PUEmitter* emitter = system->getEmitter(_emitsName)) {
                emitter->setMarkedForEmission(true);
                _emitsEntity = emitter;
            }
        } else if (_emitsType == PUParticleType::Technique) {
            if (PUParticleSystem3D* parent = system->getParentParticleSystem()) {
                // A technique is searched among the children of the parent system, that is, among
                // this system's siblings. The search ends at the first child with the name, even
                // if that child is not a particle system.
                for (Node* child : parent->getChildren()) {
                    if (child->getName() != _emitsName)
                        continue;
                    if (auto* technique = dynamic_cast<PUParticleSystem3D*>(child)) {
                        technique->setMarkedForEmission(true);
                        _emitsEntity = technique;
                    }
                    break;
                }
            }
        }
    }
    // Without this the first postUpdateEmitter would measure the move from an outdated position.
    _latestPosition = getDerivedPosition();
}

// Keeps the present force setting for the next notifyStart and allows the single burst to happen
// again.
void PUEmitter::unprepare()
{
    _originalForceEmission = _forceEmission;
    _forceEmissionExecuted = false;
}

// Stores the move since the last call. Going from x = 3 to x = 5 leaves a difference of 2, which
// makeParticleLocal adds to a particle. The position is copied first because getDerivedPosition
// returns a reference to a member.
void PUEmitter::postUpdateEmitter(float /*deltaTime*/)
{
    const Vec3 derived = getDerivedPosition();
    _latestPositionDiff = derived - _latestPosition;
    _latestPosition = derived;
}

// Returns the particles due for this frame and moves the emitter between its phases. Emission is
// worked out before the duration is reduced, so the frame in which the duration ends still emits.
// When the repeat delay runs out the emitter is enabled, but its first particles come with the
// next call.
uint16_t PUEmitter::calculateRequestedParticles(float timeElapsed)
{
    uint16_t requested = 0;
    if (_isEnabled) {
        if (_dynEmissionRate) {
            const float rate = _dynEmissionRate->getValue(systemTime());
            // Forced emission releases the whole rate as one burst, independent of frame time, and
            // then nothing until _forceEmissionExecuted is cleared.
            if (_forceEmission) {
                if (!_forceEmissionExecuted) {
                    requested = toParticleCount(rate);
                    _forceEmissionExecuted = true;
                }
            } else {
                // Fractions are carried over so that low rates still emit. At a rate of 25 and
                // frames of 0.03 the remainder is 0.75 and gives 0 particles; the next frame makes
                // it 1.5, which gives 1 and leaves 0.5.
                _remainder += rate * timeElapsed;
                requested = toParticleCount(_remainder);
            }
            _remainder -= requested;
        }
        if (_dynDurationSet) {
            _durationRemain -= timeElapsed;
            // setEnabled loads the repeat delay at the same time. If no delay was set, nothing
            // here enables the emitter again.
            if (_durationRemain <= 0.0f)
                setEnabled(false);
        }
    } else if (_dynRepeatDelaySet) {
        _repeatDelayRemain -= timeElapsed;
        if (_repeatDelayRemain <= 0.0f)
            setEnabled(true);
    }
    return requested;
}

// A marked emitter, or one without a system, uses its _position unchanged; otherwise the system's
// transform and the emitter scale are applied. The result is a reference to a member that the next
// call overwrites, so copy it to keep it.
const Vec3& PUEmitter::getDerivedPosition()
{
    PUParticleSystem3D* system = getPUParticleSystem();
    _derivedPosition = _isMarkedForEmission || !system ? _position
                                                       : systemDerivedPosition(system, _emitterScale, _position);
    return _derivedPosition;
}

// Shifts the particle by the emitter's last move when _keepLocal is on. True means there is
// nothing more to do, which also covers a null particle; false means the particle was not moved.
bool PUEmitter::makeParticleLocal(PUParticle3D* particle)
{
    if (!particle)
        return true;
    if (!_keepLocal)
        return false;
    particle->position += _latestPositionDiff;
    return true;
}

// Keeps the given vector in _originalParticleDirection, while the working direction is normalised.
// The up vector is rebuilt with it, because randomDeviant needs an axis at right angles to the
// direction.
void PUEmitter::setParticleDirection(const Vec3& direction)
{
    _particleDirection = direction;
    _originalParticleDirection = direction;
    _particleDirection.normalize();
    _upVector = perpendicularVector(_particleDirection);
    _upVector.normalize();
}

// Setting either end switches emission from the single orientation to the range, so both ends
// should be given. The colour and texture coordinate ranges below work the same way.
void PUEmitter::setParticleOrientationRangeStart(const Quaternion& orientation)
{
    _particleOrientationRangeStart = orientation;
    _particleOrientationRangeSet = true;
}

void PUEmitter::setParticleOrientationRangeEnd(const Quaternion& orientation)
{
    _particleOrientationRangeEnd = orientation;
    _particleOrientationRangeSet = true;
}

void PUEmitter::setParticleColorRangeStart(const Vec4& color)
{
    _particleColorRangeStart = color;
    _particleColorRangeSet = true;
}

void PUEmitter::setParticleColorRangeEnd(const Vec4& color)
{
    _particleColorRangeEnd = color;
    _particleColorRangeSet = true;
}

void PUEmitter::setParticleTextureCoordsRangeStart(uint16_t coords)
{
    _particleTextureCoordsRangeStart = coords;
    _particleTextureCoordsRangeSet = true;
}

void PUEmitter::setParticleTextureCoordsRangeEnd(uint16_t coords)
{
    _particleTextureCoordsRangeEnd = coords;
    _particleTextureCoordsRangeSet = true;
}

// The dynamic attribute setters take ownership: the old attribute is deleted and the new one must
// not be deleted by the caller.
void PUEmitter::setDynAngle(PUDynamicAttribute* attribute) { replaceAttribute(_dynAngle, attribute); }
void PUEmitter::setDynEmissionRate(PUDynamicAttribute* attribute) { replaceAttribute(_dynEmissionRate, attribute); }
void PUEmitter::setDynTotalTimeToLive(PUDynamicAttribute* attribute)
{
    replaceAttribute(_dynTotalTimeToLive, attribute);
}
void PUEmitter::setDynParticleMass(PUDynamicAttribute* attribute) { replaceAttribute(_dynParticleMass, attribute); }
void PUEmitter::setDynVelocity(PUDynamicAttribute* attribute) { replaceAttribute(_dynVelocity, attribute); }

void PUEmitter::setDynDuration(PUDynamicAttribute* attribute)
{
    replaceAttribute(_dynDuration, attribute);
    // The flag has to be up before initTimeBased, which ignores a duration that does not count as
    // set. Calling it here makes a change take effect in the running phase.
    _dynDurationSet = true;
    initTimeBased();
}

void PUEmitter::setDynRepeatDelay(PUDynamicAttribute* attribute)
{
    replaceAttribute(_dynRepeatDelay, attribute);
    _dynRepeatDelaySet = true;
    initTimeBased();
}

void PUEmitter::setDynParticleAllDimensions(PUDynamicAttribute* attribute)
{
    replaceAttribute(_dynParticleAllDimensions, attribute);
    _dynParticleAllDimensionsSet = true;
}

void PUEmitter::setDynParticleWidth(PUDynamicAttribute* attribute)
{
    replaceAttribute(_dynParticleWidth, attribute);
    _dynParticleWidthSet = true;
}

void PUEmitter::setDynParticleHeight(PUDynamicAttribute* attribute)
{
    replaceAttribute(_dynParticleHeight, attribute);
    _dynParticleHeightSet = true;
}

void PUEmitter::setDynParticleDepth(PUDynamicAttribute* attribute)
{
    replaceAttribute(_dynParticleDepth, attribute);
    _dynParticleDepthSet = true;
}

void PUEmitter::setEmitsName(const std::string& emitsName)
{
    _emitsName = emitsName;
    // Forgets the entity found under the old name, since prepare searches only while this is null.
    _emitsEntity = nullptr;
}

// Also becomes the value that notifyStart restores, and allows a new burst.
void PUEmitter::setForceEmission(bool forceEmission)
{
    _forceEmission = forceEmission;
    _originalForceEmission = forceEmission;
    _forceEmissionExecuted = false;
}

// Crosses v with the x axis, or with the y axis when v is almost parallel to x and the first
// product vanishes. For example (0, 1, 0) gives (0, 0, -1), while (1, 0, 0) needs the second
// product and gives (0, 0, 1).
Vec3 PUEmitter::perpendicularVector(const Vec3& v)
{
    Vec3 perpendicular;
    Vec3::cross(v, Vec3(1.0f, 0.0f, 0.0f), &perpendicular);
    if (perpendicular.lengthSquared() < 1e-12f)
        Vec3::cross(v, Vec3(0.0f, 1.0f, 0.0f), &perpendicular);
    perpendicular.normalize();
    return perpendicular;
}

// Tilts v by an angle in radians toward a random side. The up vector is first spun around v by a
// random part of a full turn and then serves as the axis for the tilt. With v = (0, 1, 0), a
// perpendicular up and 0.5236 (30 degrees), y is always 0.866 while x and z vary.
Vec3 PUEmitter::randomDeviant(const Vec3& v, float angle, const Vec3& up)
{
    Vec3 axis = up.isZero() ? perpendicularVector(v) : up;
    axis = rotated(v, kTwoPi * randomFloat01(), axis);
    return rotated(axis, angle, v);
}

// Returns radians. A fixed angle is the limit of the spread: 20 degrees gives a random value
// between 0 and about 0.349, which fills the cone instead of only its surface. Values of other
// attribute types are used as they come.
float PUEmitter::generateAngle()
{
    if (!_dynAngle)
        return 0.0f;
    float angle = _dynAngle->getValue(systemTime()) * kDegreesToRadians;
    if (_dynAngle->getType() == PUDynamicAttributeType::Fixed)
        angle *= randomFloat01();
    return angle;
}

// The order matters for direction and velocity: the direction is stored first and then multiplied
// by the velocity. The time to live is written to both fields, because the life already spent is
// the difference between them.
void PUEmitter::initParticleForEmission(PUParticle3D* particle)
{
    particle->parentEmitter = this;
    initParticlePosition(particle);
    initParticleDirection(particle);
    initParticleVelocity(particle);
    initParticleOrientation(particle);
    initParticleMass(particle);
    initParticleColor(particle);
    initParticleTextureCoords(particle);
    particle->totalTimeToLive = calculateTotalTimeToLive();
    particle->timeToLive = particle->totalTimeToLive;
    initParticleDimensions(particle);
}

void PUEmitter::initParticlePosition(PUParticle3D* particle)
{
    particle->position = getDerivedPosition();
    particle->initialPosition = particle->position;
    particle->latestPosition = particle->position;
}

void PUEmitter::initParticleDirection(PUParticle3D* particle)
{
    const float angle = generateAngle();
    particle->direction = angle != 0.0f ? randomDeviant(_particleDirection, angle, _upVector) : _particleDirection;
    // Recorded before the velocity is applied, so these two fields describe the plain direction.
    particle->initialDirection = particle->direction;
    particle->initialDirectionLength = particle->direction.length();
}

// Builds the speed into the direction. A direction of (0, 1, 0) with a velocity of 5 becomes (0,
// 5, 0) with a scaled length of 5, while initialDirection stays (0, 1, 0). The fallback of 1
// leaves the direction as it is.
void PUEmitter::initParticleVelocity(PUParticle3D* particle)
{
    const float velocity = getDynamicValueOrDefault(_dynVelocity, systemTime(), 1.0f);
    particle->direction *= velocity;
    particle->initialVelocity = velocity;
    particle->initialScaledDirectionLength = particle->direction.length();
}

void PUEmitter::initParticleOrientation(PUParticle3D* particle)
{
    if (_particleOrientationRangeSet) {
        // One random factor blends the two ends as a whole, so the result lies on the path between
        // them.
        Quaternion::lerp(_particleOrientationRangeStart, _particleOrientationRangeEnd, randomFloat01(),
                         &particle->orientation);
    } else {
        particle->orientation = _particleOrientation;
    }
    particle->initialOrientation = particle->orientation;
}

void PUEmitter::initParticleMass(PUParticle3D* particle)
{
    particle->mass = getDynamicValueOrDefault(_dynParticleMass, systemTime(), PUParticle3D::DEFAULT_MASS);
}

void PUEmitter::initParticleColor(PUParticle3D* particle)
{
    if (_particleColorRangeSet) {
        // Sorts the two ends per channel, so a start of 0.8 and an end of 0.2 still give a range
        // from 0.2 to 0.8. Each channel draws its own random number, so the colours fill the whole
        // box between the ends and not just a straight blend.
        auto between = [](float a, float b) { return randomRange(std::min(a, b), std::max(a, b)); };
        particle->color.x = between(_particleColorRangeStart.x, _particleColorRangeEnd.x);
        particle->color.y = between(_particleColorRangeStart.y, _particleColorRangeEnd.y);
        particle->color.z = between(_particleColorRangeStart.z, _particleColorRangeEnd.z);
        particle->color.w = between(_particleColorRangeStart.w, _particleColorRangeEnd.w);
    } else {
        particle->color = _particleColor;
    }
    particle->initialColor = particle->color;
}

void PUEmitter::initParticleTextureCoords(PUParticle3D* particle)
{
    if (_particleTextureCoordsRangeSet) {
        particle->textureCoordsCurrent =
            randomWholeBetween(_particleTextureCoordsRangeStart, _particleTextureCoordsRangeEnd);
    } else {
        particle->textureCoordsCurrent = _particleTextureCoords;
    }
}

float PUEmitter::calculateTotalTimeToLive()
{
    return getDynamicValueOrDefault(_dynTotalTimeToLive, systemTime(), PUParticle3D::DEFAULT_TTL);
}

// Picks the size by precedence: one value for all dimensions, then separate width, height and
// depth, then the system's defaults. Each result is multiplied by the emitter scale of its axis,
// so a value of 4 at scale (1, 2, 1) gives 4, 8, 4.
void PUEmitter::initParticleDimensions(PUParticle3D* particle)
{
    const float time = systemTime();
    const Vec3& s = _emitterScale;
    if (_dynParticleAllDimensionsSet && _dynParticleAllDimensions) {
        const float value = _dynParticleAllDimensions->getValue(time);
        particle->setOwnDimensions(value * s.x, value * s.y, value * s.z);
        return;
    }
    if (!_dynParticleWidthSet && !_dynParticleHeightSet && !_dynParticleDepthSet) {
        PUParticleSystem3D* system = getPUParticleSystem();
        // Without a system there are no defaults to read, and the particle keeps the size it has.
        if (!system)
            return;
        particle->width = system->getDefaultWidth() * s.x;
        particle->height = system->getDefaultHeight() * s.y;
        particle->depth = system->getDefaultDepth() * s.z;
        // The fields were assigned one by one, so the radius that depends on them is updated
        // afterwards.
        particle->calculateBoundingSphereRadius();
        return;
    }
    auto valueOf = [time](bool set, PUDynamicAttribute* attribute) {
        // Once one dimension is set the defaults no longer apply: a width of 10 on its own gives
        // height and depth 0.
        return set && attribute ? attribute->getValue(time) : 0.0f;
    };
    particle->setOwnDimensions(valueOf(_dynParticleWidthSet, _dynParticleWidth) * s.x,
                               valueOf(_dynParticleHeightSet, _dynParticleHeight) * s.y,
                               valueOf(_dynParticleDepthSet, _dynParticleDepth) * s.z);
}

// Copies the configuration, not the progress of a run. The countdowns, the emission remainder and
// the latest position are left out; notifyStart and prepare set them on the target.
void PUEmitter::copyAttributesTo(PUEmitter* emitter)
{
    if (!emitter || emitter == this)
        return;
    emitter->setName(_name);
    emitter->setEmitterType(_emitterType);
    // The setter also drops the target's resolved entity, so the target has to go through prepare
    // to find its own.
    emitter->setEmitsName(_emitsName);
    emitter->setEmitsType(_emitsType);
    emitter->_position = _position;
    // Assigned directly because setEnabled would reload the countdowns and could record a new
    // original state.
    emitter->_isEnabled = _isEnabled;
    emitter->_originalEnabled = _originalEnabled;
    emitter->_originalEnabledSet = _originalEnabledSet;
    emitter->_particleDirection = _particleDirection;
    emitter->_originalParticleDirection = _originalParticleDirection;
    emitter->_particleOrientation = _particleOrientation;
    emitter->_particleOrientationRangeStart = _particleOrientationRangeStart;
    emitter->_particleOrientationRangeEnd = _particleOrientationRangeEnd;
    emitter->_particleOrientationRangeSet = _particleOrientationRangeSet;
    emitter->_isMarkedForEmission = _isMarkedForEmission;
    emitter->_particleSystem = _particleSystem;
    emitter->_autoDirection = _autoDirection;
    emitter->setForceEmission(_forceEmission);
    emitter->_dynDurationSet = _dynDurationSet;
    emitter->_dynRepeatDelaySet = _dynRepeatDelaySet;
    emitter->_dynParticleAllDimensionsSet = _dynParticleAllDimensionsSet;
    emitter->_dynParticleWidthSet = _dynParticleWidthSet;
    emitter->_dynParticleHeightSet = _dynParticleHeightSet;
    emitter->_dynParticleDepthSet = _dynParticleDepthSet;
    emitter->_emitterScale = _emitterScale;
    emitter->_particleColor = _particleColor;
    emitter->_particleColorRangeStart = _particleColorRangeStart;
    emitter->_particleColorRangeEnd = _particleColorRangeEnd;
    emitter->_particleColorRangeSet = _particleColorRangeSet;
    emitter->_particleTextureCoords = _particleTextureCoords;
    emitter->_particleTextureCoordsRangeStart = _particleTextureCoordsRangeStart;
    emitter->_particleTextureCoordsRangeEnd = _particleTextureCoordsRangeEnd;
    emitter->_particleTextureCoordsRangeSet = _particleTextureCoordsRangeSet;
    emitter->_keepLocal = _keepLocal;

    // The target gets clones, as both emitters delete their attributes. Attributes with a Set flag
    // are cloned only when the flag is up; otherwise the target keeps its own, which the copied
    // flag marks as not set.
    replaceAttribute(emitter->_dynEmissionRate, cloneOf(_dynEmissionRate));
    replaceAttribute(emitter->_dynTotalTimeToLive, cloneOf(_dynTotalTimeToLive));
    replaceAttribute(emitter->_dynVelocity, cloneOf(_dynVelocity));
    if (_dynDurationSet)
        replaceAttribute(emitter->_dynDuration, cloneOf(_dynDuration));
    if (_dynRepeatDelaySet)
        replaceAttribute(emitter->_dynRepeatDelay, cloneOf(_dynRepeatDelay));
    replaceAttribute(emitter->_dynParticleMass, cloneOf(_dynParticleMass));
    replaceAttribute(emitter->_dynAngle, cloneOf(_dynAngle));
    if (_dynParticleAllDimensionsSet)
        replaceAttribute(emitter->_dynParticleAllDimensions, cloneOf(_dynParticleAllDimensions));
    if (_dynParticleWidthSet)
        replaceAttribute(emitter->_dynParticleWidth, cloneOf(_dynParticleWidth));
    if (_dynParticleHeightSet)
        replaceAttribute(emitter->_dynParticleHeight, cloneOf(_dynParticleHeight));
    if (_dynParticleDepthSet)
        replaceAttribute(emitter->_dynParticleDepth, cloneOf(_dynParticleDepth));
}

} // namespace veved2d

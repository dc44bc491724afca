/*
 * Decides where new particles start and which way they head for box, circle, line, mesh, point,
 * position-list, slave and sphere emitters, and fills those emitters from script properties. The
 * base emitter supplies the particle count, which some types here cut down. initParticlePosition
 * has to run before initParticleDirection, because the circle, line and sphere types keep the
 * vector drawn for the position and reuse it as the automatic direction. notifyStart rewinds the
 * progress kept along a circle, line or list. The slave type instead emits one particle in
 * response to each accepted particle of another technique. The translators at the end map property
 * names to setters.
 */
#include "engine/scene3d/particles/emitters/PUEmitters.h"

#include "engine/base/Random.h"
#include "engine/base/math/Mat4.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/scene3d/particles/system/PUComponentFactory.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"
#include "engine/scene3d/particles/system/PURandom.h"

#include <cmath>
#include <random>

namespace veved2d {

namespace {

// One full turn in radians, kept in double so that wrapping the circle angle is computed in double
// and narrowed to float only at the end.
constexpr double kCircleTwoPi = 6.283185307179586;

Vec3 turnedBy(const Quaternion& q, const Vec3& v)
{
    Mat4 rotation;
    Mat4::createRotation(q, &rotation);
    Vec3 out;
    rotation.transformVector(v, &out);
    return out;
}

// Without an owning system this yields the unrotated orientation, so an emitter on its own still
// places particles, just along the world axes.
Quaternion systemOrientation(PUEmitter* emitter)
{
    PUParticleSystem3D* system = emitter->getPUParticleSystem();
    return system ? system->getDerivedOrientation() : Quaternion();
}

Vec3 scaledBy(const Vec3& a, const Vec3& b) { return Vec3(a.x * b.x, a.y * b.y, a.z * b.z); }

Vec3 symmetricRandoms() { return Vec3(randomFloatMinus1To1(), randomFloatMinus1To1(), randomFloatMinus1To1()); }

// The shortest rotation turning the Y axis onto the direction.
Quaternion rotationFromYTo(const Vec3& direction)
{
    // Tested before normalizing, since a zero vector has no direction to turn to; it leaves Y
    // where it is.
    if (direction.lengthSquared() == 0.0f)
        return Quaternion();
    Vec3 to = direction;
    to.normalize();
    const Vec3 from(0.0f, 1.0f, 0.0f);
    const float d = from.dot(to);
    // Already along Y. Rounding in normalize can push the dot product slightly above 1, hence the
    // comparison with >= and not ==.
    if (d >= 1.0f)
        return Quaternion();
    // Opposite to Y the cross product vanishes and s below goes to 0, so the division has no
    // usable result. Any axis perpendicular to Y serves for the half turn; X is taken.
    if (d < -0.999999f)
        return Quaternion(Vec3(1.0f, 0.0f, 0.0f), static_cast<float>(kCircleTwoPi / 2));
    // Half-angle form of the quaternion, which needs no acos or sin. For direction (1, 0, 0): d =
    // 0, s = 1.414, the cross product is (0, 0, -1), and the result is (0, 0, -0.707, 0.707), a
    // turn of -90 degrees about Z that takes Y onto X.
    const float s = std::sqrt((1.0f + d) * 2.0f);
    Vec3 axis;
    Vec3::cross(from, to, &axis);
    Quaternion q(axis.x / s, axis.y / s, axis.z / s, s * 0.5f);
    // Removes the rounding error left by the division, so that the quaternion stays a pure
    // rotation.
    q.normalize();
    return q;
}

// The direction v for a zero angle, else v deviated by it; the initial
// direction follows.
void deviatedDirection(PUParticle3D* particle, float angle, const Vec3& v, const Vec3& up)
{
    particle->direction = angle == 0.0f ? v : PUEmitter::randomDeviant(v, angle, up);
    particle->initialDirection = particle->direction;
}

} // namespace

// A zero normal stands for no tilt: rotationFromYTo maps it to the identity, and the circle lies
// in the XZ plane.
const Vec3 PUCircleEmitter::DEFAULT_NORMAL(0.0f, 0.0f, 0.0f);
const Vec3 PULineEmitter::DEFAULT_END(0.0f, 0.0f, 0.0f);
const Vec3 PUMeshSurfaceEmitter::DEFAULT_SCALE(1.0f, 1.0f, 1.0f);

// Box

CCPUBoxEmitter* CCPUBoxEmitter::create() { return autoreleasedComponent(new CCPUBoxEmitter()); }

// The half extent is stored with the width because random factors from -1 to 1 are multiplied by
// it: a width of 10 gives offsets from -5 to 5. Both fields must change together.
void CCPUBoxEmitter::setWidth(float width)
{
    _width = width;
    _xRange = width * 0.5f;
}

void CCPUBoxEmitter::setHeight(float height)
{
    _height = height;
    _yRange = height * 0.5f;
}

void CCPUBoxEmitter::setDepth(float depth)
{
    _depth = depth;
    _zRange = depth * 0.5f;
}

void CCPUBoxEmitter::initParticlePosition(PUParticle3D* particle)
{
    // Separate statements fix the order of the draws as x, y, z; as arguments of one constructor
    // call their order would be unspecified.
    const float s1 = randomFloatMinus1To1();
    const float s2 = randomFloatMinus1To1();
    const float s3 = randomFloatMinus1To1();
    // The offset is scaled along the box's own axes before the system's rotation is applied. Half
    // extent 5, factor 0.5 and scale 2 give an offset of 5.
    const Vec3 p(s1 * _xRange * _emitterScale.x, s2 * _yRange * _emitterScale.y, s3 * _zRange * _emitterScale.z);
    particle->position = getDerivedPosition() + turnedBy(systemOrientation(this), p);
    // The start is stored as well, so that it stays known once the particle has moved.
    particle->initialPosition = particle->position;
}

CCPUBoxEmitter* CCPUBoxEmitter::clone()
{
    CCPUBoxEmitter* emitter = create();
    copyAttributesTo(emitter);
    return emitter;
}

// The base attributes are copied even when the target is another type of emitter; the box fields
// follow only if the cast succeeds. A field added to the class has to be added here too, or clones
// lose it.
void CCPUBoxEmitter::copyAttributesTo(PUEmitter* emitter)
{
    PUEmitter::copyAttributesTo(emitter);
    auto* box = dynamic_cast<CCPUBoxEmitter*>(emitter);
    if (!box || box == this)
        return;
    box->_width = _width;
    box->_height = _height;
    box->_depth = _depth;
    box->_xRange = _xRange;
    box->_yRange = _yRange;
    box->_zRange = _zRange;
}

// Circle

PUCircleEmitter* PUCircleEmitter::create() { return autoreleasedComponent(new PUCircleEmitter()); }

PUCircleEmitter::PUCircleEmitter() : _normal(DEFAULT_NORMAL) {}

// The angle advances with the particles in stepping mode, so the configured start is kept apart
// and notifyStart can return to it.
void PUCircleEmitter::setCircleAngle(float angle)
{
    _circleAngle = angle;
    _originalCircleAngle = angle;
}

// The normal and the rotation derived from it must agree: placement reads only _orientation, so
// writing _normal alone would not tilt the circle.
void PUCircleEmitter::setNormal(const Vec3& normal)
{
    _orientation = rotationFromYTo(normal);
    _normal = normal;
}

// Puts the stepping angle back to its configured start, so a restarted emitter repeats the same
// sequence of points.
void PUCircleEmitter::notifyStart()
{
    PUEmitter::notifyStart();
    _circleAngle = _originalCircleAngle;
}

void PUCircleEmitter::initParticlePosition(PUParticle3D* particle)
{
    float angle;
    if (_random) {
        // generate_canonical draws from 0 up to but not including 1, which spreads the angle over
        // one turn without counting its start twice.
        angle = static_cast<float>(std::generate_canonical<double, 64>(getRandomEngine()) * kCircleTwoPi);
    } else {
        // Advances before use, so the first particle sits one step past the start angle.
        _circleAngle += _step;
        // One subtraction is enough for steps of up to a full turn: from 6.0 a step of 1.0 gives
        // 7.0, which wraps to about 0.717.
        if (_circleAngle > kCircleTwoPi)
            _circleAngle = static_cast<float>(_circleAngle - kCircleTwoPi);
        angle = _circleAngle;
    }
    // The point on the unit circle is kept in members, because initParticleDirection takes the
    // outward direction from it.
    _x = std::cos(angle);
    _z = std::sin(angle);
    const Quaternion orientation = systemOrientation(this) * _orientation;
    // The scale acts in the circle's own plane, before any rotation, so unequal x and z factors
    // turn the circle into an ellipse.
    const Vec3 p(_radius * _x * _emitterScale.x, 0.0f, _radius * _z * _emitterScale.z);
    particle->position = getDerivedPosition() + turnedBy(orientation, p);
    particle->initialPosition = particle->position;
}

// With automatic direction the particle heads outward from the centre, through the point its
// position was computed from. Otherwise the base chooses the direction.
void PUCircleEmitter::initParticleDirection(PUParticle3D* particle)
{
    if (!_autoDirection) {
        PUEmitter::initParticleDirection(particle);
        return;
    }
    const float angle = generateAngle();
    // Relies on _x and _z from the preceding initParticlePosition call for the same particle.
    // Neither the radius nor the scale enters, so the vector has length 1.
    const Vec3 v = turnedBy(_orientation, Vec3(_x, 0.0f, _z));
    if (angle == 0.0f)
        particle->direction = v;
    else
        deviatedDirection(particle, angle, v, _upVector);
}

PUCircleEmitter* PUCircleEmitter::clone()
{
    PUCircleEmitter* emitter = create();
    copyAttributesTo(emitter);
    return emitter;
}

// The normal is copied together with its rotation, and the current angle together with the
// original one, so the clone continues from the same point and also restarts from the same place.
void PUCircleEmitter::copyAttributesTo(PUEmitter* emitter)
{
    PUEmitter::copyAttributesTo(emitter);
    auto* circle = dynamic_cast<PUCircleEmitter*>(emitter);
    if (!circle || circle == this)
        return;
    circle->_radius = _radius;
    circle->_circleAngle = _circleAngle;
    circle->_originalCircleAngle = _originalCircleAngle;
    circle->_step = _step;
    circle->_random = _random;
    circle->_normal = _normal;
    circle->_orientation = _orientation;
}

// Line

PULineEmitter* PULineEmitter::create() { return autoreleasedComponent(new PULineEmitter()); }

PULineEmitter::PULineEmitter() : _end(DEFAULT_END) {}

// Keeps the unscaled length in step with the end point. The scaled length used for placement is a
// separate value, computed in notifyRescaled.
void PULineEmitter::setEnd(const Vec3& end)
{
    _end = end;
    _length = end.length();
}

// Rewinds the walk along the line. Without resetting _keepEmitting, a line once walked to its end
// would request no particles after a restart.
void PULineEmitter::notifyStart()
{
    PUEmitter::notifyStart();
    _incrementsLeft = 0.0f;
    _keepEmitting = true;
    _first = true;
}

// Placement reads the scaled fields and not the configured ones, so changes to the end, the
// increments or the deviation take effect only when this runs again.
void PULineEmitter::notifyRescaled(const Vec3& scale)
{
    PUEmitter::notifyRescaled(scale);
    const float length = scale.length();
    _scaledEnd = scaledBy(_end, scale);
    _scaledMaxDeviation = _maxDeviation * length;
    _scaledMinIncrement = _minIncrement * length;
    // Despite its name this holds the span between the two increments, not the larger one. With a
    // minimum of 2, a maximum of 5 and a scale length of 1 it is 3, and a step of random * 3 + 2
    // then lies between 2 and 5. A span of 0 or less selects random placement.
    _scaledMaxIncrement = (_maxIncrement - _minIncrement) * length;
    _scaledLength = _scaledEnd.length();
}

// The end of the line stops emission only in incremental mode; with random placement the base
// count passes through unchanged.
uint16_t PULineEmitter::calculateRequestedParticles(float timeElapsed)
{
    const uint16_t requested = PUEmitter::calculateRequestedParticles(timeElapsed);
    return _scaledMaxIncrement > 0.0f && !_keepEmitting ? 0 : requested;
}

// Has two modes. With a positive increment span the particles walk from the start towards the end
// in random steps; otherwise each lands at a random fraction of the line. A positive deviation
// then pushes them sideways.
void PULineEmitter::initParticlePosition(PUParticle3D* particle)
{
    if (_autoDirection || (_scaledMaxDeviation > 0.0f && !_first)) {
        Vec3 perpendicular;
        // The cross product with a random vector is at right angles to the line, which gives a
        // random sideways direction. It is stored because initParticleDirection uses it as the
        // automatic direction, which is why automatic direction needs it even for the first
        // particle.
        Vec3::cross(_end, symmetricRandoms(), &perpendicular);
        perpendicular.normalize();
        _perpendicular = perpendicular;
    }
    float fraction = 0.0f;
    // Written as a negation so that a NaN span also takes the random placement.
    if (!(_scaledMaxIncrement > 0.0f)) {
        fraction = randomFloat01();
    } else if (!_first) {
        // Holds the distance covered so far, not what remains. On a scaled line of length 10 with
        // a minimum of 2 and a span of 3, a draw of 0.5 adds 3.5 and the fraction becomes 0.35.
        // The first particle skips this and stays at fraction 0.
        _incrementsLeft += randomFloat01() * _scaledMaxIncrement + _scaledMinIncrement;
        // Reaching the length exactly ends the walk too. The flag makes
        // calculateRequestedParticles return 0 from its next call until notifyStart.
        if (!(_scaledLength > _incrementsLeft))
            _keepEmitting = false;
        // A line of length 0 has no fraction to give.
        fraction = _scaledLength > 0.0f ? _incrementsLeft / _scaledLength : 0.0f;
    }
    const Vec3 derived = getDerivedPosition();
    if (_scaledMaxDeviation > 0.0f && _keepEmitting) {
        // The first particle marks the exact start of the line, without any deviation.
        if (_first) {
            particle->position = derived;
            particle->initialPosition = derived;
        } else {
            const Vec3 base = derived + _scaledEnd * fraction;
            particle->position = base + _perpendicular * (randomFloat01() * _scaledMaxDeviation);
            // The start is recorded on the line itself, without the sideways offset that the
            // position has.
            particle->initialPosition = base;
        }
    } else {
        particle->position = derived + _scaledEnd * fraction;
        particle->initialPosition = particle->position;
    }
    // Cleared only after both uses above; from the next particle on, steps and deviation apply.
    _first = false;
}

void PULineEmitter::initParticleDirection(PUParticle3D* particle)
{
    if (!_autoDirection) {
        PUEmitter::initParticleDirection(particle);
        return;
    }
    // _perpendicular comes from initParticlePosition, which computes a fresh one for every
    // particle while automatic direction is on.
    deviatedDirection(particle, generateAngle(), _perpendicular, _upVector);
}

PULineEmitter* PULineEmitter::clone()
{
    PULineEmitter* emitter = create();
    copyAttributesTo(emitter);
    return emitter;
}

// The scaled fields and the progress along the line are not copied here: the first come from
// notifyRescaled, the second from notifyStart.
void PULineEmitter::copyAttributesTo(PUEmitter* emitter)
{
    PUEmitter::copyAttributesTo(emitter);
    auto* line = dynamic_cast<PULineEmitter*>(emitter);
    if (!line || line == this)
        return;
    line->setEnd(_end);
    line->_length = _length;
    line->setMinIncrement(_minIncrement);
    line->setMaxIncrement(_maxIncrement);
    line->setMaxDeviation(_maxDeviation);
}

// Mesh surface

PUMeshSurfaceEmitter* PUMeshSurfaceEmitter::create() { return autoreleasedComponent(new PUMeshSurfaceEmitter()); }

PUMeshSurfaceEmitter::PUMeshSurfaceEmitter() : _scale(DEFAULT_SCALE) {}

// With doBuild false only the name is stored, and the mesh information is built later by prepare.
void PUMeshSurfaceEmitter::setMeshName(const std::string& meshName, bool doBuild)
{
    _meshName = meshName;
    if (doBuild)
        build();
}

// Drops the old information first, so an empty name leaves a null pointer, which
// calculateRequestedParticles answers with 0. The distribution is taken as it stands at this call.
void PUMeshSurfaceEmitter::build()
{
    _meshInfo.reset();
    if (_meshName.empty())
        return;
    _meshInfo.reset(new PUMeshInfo());
    _meshInfo->distribution = _distribution;
}

// Rebuilding here picks up a distribution that was set after the name.
void PUMeshSurfaceEmitter::prepare()
{
    PUEmitter::prepare();
    if (!_meshName.empty())
        build();
}

uint16_t PUMeshSurfaceEmitter::calculateRequestedParticles(float timeElapsed)
{
    // Without triangles there is no place to emit at.
    return _meshInfo && !_meshInfo->triangles.empty() ? PUEmitter::calculateRequestedParticles(timeElapsed) : 0;
}

void PUMeshSurfaceEmitter::initParticlePosition(PUParticle3D* /*particle*/)
{
    // No triangles are ever loaded: the particle keeps its record's place.
    _directionSet = false;
}

void PUMeshSurfaceEmitter::initParticleDirection(PUParticle3D* particle)
{
    if (!_directionSet)
        PUEmitter::initParticleDirection(particle);
}

PUMeshSurfaceEmitter* PUMeshSurfaceEmitter::clone()
{
    PUMeshSurfaceEmitter* emitter = create();
    copyAttributesTo(emitter);
    return emitter;
}

// The mesh information is owned by one emitter and is not shared; the clone builds its own from
// the copied name in prepare.
void PUMeshSurfaceEmitter::copyAttributesTo(PUEmitter* emitter)
{
    PUEmitter::copyAttributesTo(emitter);
    auto* mesh = dynamic_cast<PUMeshSurfaceEmitter*>(emitter);
    if (!mesh || mesh == this)
        return;
    mesh->_meshName = _meshName;
    mesh->_distribution = _distribution;
    mesh->_scale = _scale;
    mesh->_orientation = _orientation;
}

// Point

PUPointEmitter* PUPointEmitter::create() { return autoreleasedComponent(new PUPointEmitter()); }

PUPointEmitter* PUPointEmitter::clone()
{
    PUPointEmitter* emitter = create();
    copyAttributesTo(emitter);
    return emitter;
}

// Position

PUPositionEmitter* PUPositionEmitter::create() { return autoreleasedComponent(new PUPositionEmitter()); }

// The list is walked once per start, so a restart has to begin again at its first entry.
void PUPositionEmitter::notifyStart()
{
    PUEmitter::notifyStart();
    _index = 0;
}

// In list order each position is used once, and the count is limited to what is left: with 5
// positions, _index at 3 and 10 requested, the result is 2. Random mode has no such end.
uint16_t PUPositionEmitter::calculateRequestedParticles(float timeElapsed)
{
    if (_positionList.empty())
        return 0;
    const uint16_t requested = PUEmitter::calculateRequestedParticles(timeElapsed);
    if (_randomized)
        return requested;
    if (_index >= _positionList.size())
        return 0;
    const size_t left = _positionList.size() - _index;
    // The smaller value cannot exceed the 16-bit request, so the narrowing loses nothing even for
    // a very long list.
    return static_cast<uint16_t>(std::min<size_t>(requested, left));
}

void PUPositionEmitter::initParticlePosition(PUParticle3D* particle)
{
    // Also protects the subtraction below: size() - 1 on an empty list would wrap round to a huge
    // index.
    if (_positionList.empty())
        return;
    size_t index;
    if (_randomized) {
        index = static_cast<size_t>(randomFloat01() * static_cast<float>(_positionList.size() - 1));
    } else {
        // Past the end of the list the particle keeps the position it already has.
        if (_index >= _positionList.size())
            return;
        index = _index++;
    }
    // The listed positions are offsets from the emitter, scaled per axis.
    particle->position = getDerivedPosition() + scaledBy(_positionList[index], _emitterScale);
    particle->initialPosition = particle->position;
}

PUPositionEmitter* PUPositionEmitter::clone()
{
    PUPositionEmitter* emitter = create();
    copyAttributesTo(emitter);
    return emitter;
}

// The progress through the list stays behind: the clone gets the positions but not the place
// reached in them.
void PUPositionEmitter::copyAttributesTo(PUEmitter* emitter)
{
    PUEmitter::copyAttributesTo(emitter);
    auto* position = dynamic_cast<PUPositionEmitter*>(emitter);
    if (!position || position == this)
        return;
    position->_randomized = _randomized;
    position->_positionList = _positionList;
}

// Slave

PUSlaveEmitter* PUSlaveEmitter::create() { return autoreleasedComponent(new PUSlaveEmitter()); }

// The flag turns on the filter in particleEmitted; while it is unset, particles from any emitter
// of the master technique are followed.
void PUSlaveEmitter::setMasterEmitterName(const std::string& name)
{
    _masterEmitterName = name;
    _masterEmitterNameSet = true;
}

// Searches the direct children of the parent system, so the master must be a sibling of the
// slave's own technique. The first match wins; without a system, a parent or a match the result is
// null.
PUParticleSystem3D* PUSlaveEmitter::findMasterTechnique() const
{
    PUParticleSystem3D* system = getPUParticleSystem();
    PUParticleSystem3D* parent = system ? system->getParentParticleSystem() : nullptr;
    if (!parent)
        return nullptr;
    for (Node* child : parent->getChildren())
        if (auto* technique = dynamic_cast<PUParticleSystem3D*>(child))
            if (technique->getName() == _masterTechniqueName)
                return technique;
    return nullptr;
}

// The master is looked up by name at this moment. If it is not yet among the siblings, no listener
// is registered and the slave follows nothing until it is prepared again.
void PUSlaveEmitter::prepare()
{
    PUEmitter::prepare();
    if (PUParticleSystem3D* master = findMasterTechnique())
        master->addListener(this);
    // Enabled only while it follows a master's emission.
    _isEnabled = false;
}

void PUSlaveEmitter::unprepare()
{
    PUEmitter::unprepare();
    // The master is searched again and not remembered, so its name and its place under the parent
    // must be the same as in prepare for the listener to be removed.
    if (PUParticleSystem3D* master = findMasterTechnique())
        master->removeListener(this);
    PUEmitter::unprepare();
}

// Disabled after the base start, so that starting the system does not make the slave emit by
// itself.
void PUSlaveEmitter::notifyStart()
{
    PUEmitter::notifyStart();
    setEnabled(false);
}

// Called for a particle of the master. It captures that particle's state in members and then
// forces a single emission, during which the init methods below read those members.
void PUSlaveEmitter::particleEmitted(PUParticleSystem3D* particleSystem, PUParticle3D* particle)
{
    // Emissions that reach it while its own runs (its own particles, or a
    // ring of slaves) are not followed.
    if (_emitting || !particle)
        return;
    // With a master emitter named, a particle without a parent emitter cannot match and is
    // skipped.
    if (_masterEmitterNameSet && (!particle->parentEmitter || particle->parentEmitter->getName() != _masterEmitterName))
        return;
    PUParticleSystem3D* system = getPUParticleSystem();
    if (!system)
        return;
    _masterPosition = particle->position;
    _masterDirection = particle->direction;
    _masterParticle = particle;
    // The master particle is held as a plain pointer, so a weak token of its pool goes with it and
    // can show when the pool is gone. Without a system the token is empty, which counts as
    // expired.
    _masterPoolToken = particleSystem ? particleSystem->getPoolToken() : std::weak_ptr<char>();
    _isEnabled = true;
    // Raised around the forced emission, since that can report new particles back to this method;
    // without it such a chain could recurse without end.
    _emitting = true;
    system->forceEmission(this, 1);
    _emitting = false;
    _isEnabled = false;
}

// The expiry of a master particle needs no action here, as the slave's particles live on
// independently.
void PUSlaveEmitter::particleExpired(PUParticleSystem3D* /*particleSystem*/, PUParticle3D* /*particle*/) {}

// Uses the master's position as it is; the slave's own position and scale play no part.
void PUSlaveEmitter::initParticlePosition(PUParticle3D* particle)
{
    particle->position = _masterPosition;
    particle->initialPosition = _masterPosition;
}

// Copies the master's heading with its length, then gives the master particle to the behaviours of
// type Slave, so that they can follow it after emission.
void PUSlaveEmitter::initParticleDirection(PUParticle3D* particle)
{
    particle->direction = _masterDirection;
    particle->initialDirection = _masterDirection;
    particle->initialDirectionLength = _masterDirection.length();
    for (PUBehaviour* behaviour : particle->behaviours)
        if (behaviour->getBehaviourType() == "Slave")
            if (auto* slave = dynamic_cast<PUSlaveBehaviour*>(behaviour))
                slave->setMasterParticle(_masterParticle, _masterPoolToken);
}

PUSlaveEmitter* PUSlaveEmitter::clone()
{
    PUSlaveEmitter* emitter = create();
    copyAttributesTo(emitter);
    return emitter;
}

// Only the names and the filter flag are copied. The captured master state belongs to an emission
// in progress, and the listener is registered when the clone is prepared.
void PUSlaveEmitter::copyAttributesTo(PUEmitter* emitter)
{
    PUEmitter::copyAttributesTo(emitter);
    auto* slave = dynamic_cast<PUSlaveEmitter*>(emitter);
    if (!slave || slave == this)
        return;
    slave->_masterTechniqueName = _masterTechniqueName;
    slave->_masterEmitterName = _masterEmitterName;
    slave->_masterEmitterNameSet = _masterEmitterNameSet;
}

// Sphere surface

PUSphereSurfaceEmitter* PUSphereSurfaceEmitter::create() { return autoreleasedComponent(new PUSphereSurfaceEmitter()); }

// A random vector is brought to length 1 and then scaled, so unequal scale factors make the sphere
// an ellipsoid. The vector (0, 1, 0) with radius 5 and scale (1, 2, 1) gives the offset (0, 10,
// 0).
void PUSphereSurfaceEmitter::initParticlePosition(PUParticle3D* particle)
{
    _randomVector = symmetricRandoms();
    _randomVector.normalize();
    const Vec3 p = scaledBy(_randomVector, _emitterScale) * _radius;
    particle->position = getDerivedPosition() + turnedBy(systemOrientation(this), p);
    particle->initialPosition = particle->position;
}

void PUSphereSurfaceEmitter::initParticleDirection(PUParticle3D* particle)
{
    if (!_autoDirection) {
        PUEmitter::initParticleDirection(particle);
        return;
    }
    // The unscaled, unrotated unit vector from initParticlePosition serves as the outward
    // direction, so the position must have been set first.
    deviatedDirection(particle, generateAngle(), _randomVector, _upVector);
}

PUSphereSurfaceEmitter* PUSphereSurfaceEmitter::clone()
{
    PUSphereSurfaceEmitter* emitter = create();
    copyAttributesTo(emitter);
    return emitter;
}

void PUSphereSurfaceEmitter::copyAttributesTo(PUEmitter* emitter)
{
    PUEmitter::copyAttributesTo(emitter);
    auto* sphere = dynamic_cast<PUSphereSurfaceEmitter*>(emitter);
    if (sphere && sphere != this)
        sphere->_radius = _radius;
}

// Translators

namespace {

// The property, the emitter it fills, and a reader of its one real value.
struct EmitterProperty {
    PUScriptCompiler* compiler;
    // A reference into the script tree: the object is meant to live only during one reader call
    // and must not outlast the node.
    const PUPropertyAbstractNode& prop;

    // The second name is an optional alias. It is tested for null first, because comparing a
    // string with a null pointer is undefined.
    bool is(const char* a, const char* b = nullptr) const { return prop.name == a || (b && prop.name == b); }
    bool real(float* value) const
    {
        const PUAbstractNode* v = singleValueOf(compiler, prop, PUValueKind::Real);
        return v && PUScriptTranslator::readFloat(*v, value);
    }
    bool flag(bool* value) const
    {
        const PUAbstractNode* v = singleValueOf(compiler, prop, PUValueKind::Bool);
        return v && PUScriptTranslator::readBool(*v, value);
    }
    bool word(std::string* value) const
    {
        const PUAbstractNode* v = singleValueOf(compiler, prop, PUValueKind::String);
        return v && PUScriptTranslator::readString(*v, value);
    }
    bool vector(Vec3* value) const
    {
        // Requires exactly three values, checked before they are read, so shorter or longer lists
        // are refused.
        return PUScriptTranslator::validateProperty(compiler, &prop, prop.name, PUValueKind::Vec3)
               && prop.values.size() == 3
               && PUScriptTranslator::readVec3(prop.values.begin(), prop.values.end(), value);
    }
};

// Runs the reader on the emitter of the node when it is of the type.
template <class Emitter, class Read>
bool readEmitterProperty(PUScriptCompiler* compiler, PUAbstractNode* node, Read read)
{
    // A property whose component is missing or of another type is reported as not handled and
    // changes nothing.
    auto* emitter = dynamic_cast<Emitter*>(componentOfProperty<PUEmitter>(node));
    if (!emitter)
        return false;
    // The node must be a property node: static_cast takes that on trust from the caller.
    return read(*emitter, EmitterProperty{compiler, *static_cast<PUPropertyAbstractNode*>(node)});
}

} // namespace

bool CCPUBoxEmitterTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    // Name and value are tested in one condition, so a known name with an unreadable value fails
    // like an unknown one, and the result is false without any setter being called. The other
    // translators follow the same pattern.
    return readEmitterProperty<CCPUBoxEmitter>(compiler, node, [](CCPUBoxEmitter& box, const EmitterProperty& p) {
        float value = 0.0f;
        if (p.is("box_width", "box_em_width") && p.real(&value))
            box.setWidth(value);
        else if (p.is("box_height", "box_em_height") && p.real(&value))
            box.setHeight(value);
        else if (p.is("box_depth", "box_em_depth") && p.real(&value))
            box.setDepth(value);
        else
            return false;
        return true;
    });
}

bool PUCircleEmitterTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    // The angle and the step are passed on unconverted and end up in std::cos and std::sin, so
    // scripts give them in radians.
    return readEmitterProperty<PUCircleEmitter>(compiler, node, [](PUCircleEmitter& circle, const EmitterProperty& p) {
        float value = 0.0f;
        bool flag = false;
        Vec3 normal;
        if (p.is("radius", "circle_em_radius") && p.real(&value))
            circle.setRadius(value);
        else if (p.is("step", "circle_em_step") && p.real(&value))
            circle.setStep(value);
        else if (p.is("angle", "circle_em_angle") && p.real(&value))
            circle.setCircleAngle(value);
        else if (p.is("emit_random", "circle_em_random") && p.flag(&flag))
            circle.setRandom(flag);
        else if (p.is("normal", "circle_em_normal")
                 && PUScriptTranslator::readVec3(p.prop.values.begin(), p.prop.values.end(), &normal))
            circle.setNormal(normal);
        else
            return false;
        return true;
    });
}

bool PULineEmitterTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    // The two increments may come in either order, because their difference is formed only later,
    // in notifyRescaled.
    return readEmitterProperty<PULineEmitter>(compiler, node, [](PULineEmitter& line, const EmitterProperty& p) {
        float value = 0.0f;
        Vec3 end;
        if (p.is("end", "line_em_end") && p.vector(&end))
            line.setEnd(end);
        else if (p.is("max_increment", "line_em_max_increment") && p.real(&value))
            line.setMaxIncrement(value);
        else if (p.is("min_increment", "line_em_min_increment") && p.real(&value))
            line.setMinIncrement(value);
        else if (p.is("max_deviation", "line_em_max_deviation") && p.real(&value))
            line.setMaxDeviation(value);
        else
            return false;
        return true;
    });
}

bool PUMeshSurfaceEmitterTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    return readEmitterProperty<PUMeshSurfaceEmitter>(
        compiler, node, [](PUMeshSurfaceEmitter& mesh, const EmitterProperty& p) {
            std::string word;
            Vec3 scale;
            if (p.is("mesh_name", "mesh_surface_mesh_name") && p.word(&word)) {
                mesh.setMeshName(word);
            } else if (p.is("mesh_surface_distribution") && p.word(&word)) {
                // The words are matched exactly, including case. An unknown one returns false and
                // leaves the distribution as it was.
                if (word == "homogeneous")
                    mesh.setDistribution(PUMeshSurfaceEmitter::HOMOGENEOUS);
                else if (word == "heterogeneous_1")
                    mesh.setDistribution(PUMeshSurfaceEmitter::HETEROGENEOUS_1);
                else if (word == "heterogeneous_2")
                    mesh.setDistribution(PUMeshSurfaceEmitter::HETEROGENEOUS_2);
                else if (word == "edge")
                    mesh.setDistribution(PUMeshSurfaceEmitter::EDGE);
                else
                    return false;
            } else if (p.is("mesh_surface_scale") && p.vector(&scale)) {
                mesh.setScale(scale);
            } else {
                return false;
            }
            return true;
        });
}

bool PUPositionEmitterTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    // random_position chooses between random picks and a single pass through the list in order.
    return readEmitterProperty<PUPositionEmitter>(
        compiler, node, [](PUPositionEmitter& emitter, const EmitterProperty& p) {
            Vec3 position;
            bool flag = false;
            if (p.is("add_position") && p.vector(&position))
                emitter.addPosition(position);
            else if (p.is("random_position") && p.flag(&flag))
                emitter.setRandomized(flag);
            else
                return false;
            return true;
        });
}

bool PUSlaveEmitterTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    // The technique name selects the sibling to listen to, while the emitter name is optional and
    // narrows that to the particles of one emitter.
    return readEmitterProperty<PUSlaveEmitter>(compiler, node, [](PUSlaveEmitter& slave, const EmitterProperty& p) {
        std::string word;
        if (p.is("master_technique_name") && p.word(&word))
            slave.setMasterTechniqueName(word);
        else if (p.is("master_emitter_name") && p.word(&word))
            slave.setMasterEmitterName(word);
        else
            return false;
        return true;
    });
}

bool PUSphereSurfaceEmitterTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    return readEmitterProperty<PUSphereSurfaceEmitter>(
        compiler, node, [](PUSphereSurfaceEmitter& sphere, const EmitterProperty& p) {
            float value = 0.0f;
            if (p.is("radius", "sphere_surface_em_radius") && p.real(&value))
                sphere.setRadius(value);
            else
                return false;
            return true;
        });
}

} // namespace veved2d

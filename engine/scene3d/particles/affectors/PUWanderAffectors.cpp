/*
 * Moves or steers live particles a little on each frame: random jitter, sideways drift around a
 * line, travel along a spline, chains of followers and a pull toward the group's mean. In the
 * timed affectors preUpdateAffector decides whether this frame acts, updatePUAffector applies it
 * to one particle, and postUpdateAffector in the header clears the trigger. The trigger, the
 * previous position and the running sum belong to the affector and are shared by its particles, so
 * the order of calls matters. Copying runs the base class first and then casts the target, so a
 * target of another type gets no more than the base attributes. The translators at the end pass
 * script properties to the setters.
 */
#include "engine/scene3d/particles/affectors/PUWanderAffectors.h"

#include "engine/renderer/shaders/GLProgram.h"
#include "engine/scene3d/particles/script/PUScriptKeywords.h"
#include "engine/scene3d/particles/system/PUComponentFactory.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"
#include "engine/scene3d/particles/system/PURandom.h"

#include <algorithm>
#include <cmath>

namespace veved2d {

// Randomiser

PURandomiser* PURandomiser::create() { return autoreleasedComponent(new PURandomiser()); }

PURandomiser::PURandomiser()
    : _maxDeviationX(PUDefaultRandomiserMaxDeviation.x), _maxDeviationY(PUDefaultRandomiserMaxDeviation.y),
      _maxDeviationZ(PUDefaultRandomiserMaxDeviation.z)
{
}

// Arms the trigger that updatePUAffector reads. One step at most is taken off per frame, so a long
// frame leaves a backlog: with a step of 0.1 and a frame of 0.35 the timer drops to 0.25, and the
// following frames go on triggering until it is used up.
void PURandomiser::preUpdateAffector(float deltaTime)
{
    PUParticleSystem3D* system = getPUParticleSystem();
    // The timer stands still while no particle is alive, so an idle system builds up no backlog.
    if (!system || system->getAliveParticleCount() <= 0)
        return;
    _timeSinceLastUpdate += deltaTime;
    if (_timeSinceLastUpdate > _timeStep) {
        _timeSinceLastUpdate -= _timeStep;
        _update = true;
    }
}

void PURandomiser::updatePUAffector(PUParticle3D* particle, float /*deltaTime*/)
{
    if (!_update || !getPUParticleSystem())
        return;
    // Direction changes ignore the affector scale and also reach frozen particles; position
    // changes are scaled per axis and skip frozen ones. With a deviation of 2 on x and a random
    // value of -0.5, direction.x changes by -1, or position.x by -1 times the x scale.
    if (_randomDirection) {
        particle->direction += Vec3(randomFloatMinus1To1() * _maxDeviationX, randomFloatMinus1To1() * _maxDeviationY,
                                    randomFloatMinus1To1() * _maxDeviationZ);
    } else if (!particle->frozen) {
        const Vec3& S = _affectorScale;
        particle->position += Vec3(randomFloatMinus1To1() * _maxDeviationX * S.x,
                                   randomFloatMinus1To1() * _maxDeviationY * S.y,
                                   randomFloatMinus1To1() * _maxDeviationZ * S.z);
    }
}

void PURandomiser::copyAttributesTo(PUAffector* affector)
{
    PUAffector::copyAttributesTo(affector);
    auto* randomiser = dynamic_cast<PURandomiser*>(affector);
    if (!randomiser || randomiser == this)
        return;
    randomiser->_maxDeviationX = _maxDeviationX;
    randomiser->_maxDeviationY = _maxDeviationY;
    randomiser->_maxDeviationZ = _maxDeviationZ;
    // The setter also fills the copy's timer to one full step, so the copy need not wait a whole
    // step before its timer triggers.
    randomiser->setTimeStep(_timeStep);
    randomiser->_randomDirection = _randomDirection;
}

// Line

PULineAffector* PULineAffector::create() { return autoreleasedComponent(new PULineAffector()); }

PULineAffector::PULineAffector() : _end(PUDefaultLineAffectorEnd) {}

// Keeps the scaled value used by updatePUAffector in step with the plain one. The factor is the
// length of the scale vector: a deviation of 10 at scale (2, 1, 2) becomes 30.
void PULineAffector::setMaxDeviation(float deviation)
{
    _maxDeviation = deviation;
    _scaledMaxDeviation = deviation * _affectorScale.length();
}

// Starts from the unscaled deviation, so repeated rescaling does not compound.
void PULineAffector::notifyRescaled(const Vec3& scale) { _scaledMaxDeviation = scale.length() * _maxDeviation; }

void PULineAffector::preUpdateAffector(float deltaTime)
{
    PUParticleSystem3D* system = getPUParticleSystem();
    if (!system)
        return;
    if (system->getAliveParticleCount() > 0) {
        _timeSinceLastUpdate += deltaTime;
        // The remainder in one step: a loop would not end for a zero step or
        // take long for a huge frame; a step of 0 or less acts every frame.
        if (!(_timeStep > 0.0f)) {
            _timeSinceLastUpdate = 0.0f;
            _update = true;
        } else if (_timeSinceLastUpdate > _timeStep) {
            // With a step of 0.1 and 0.35 on the timer, 0.05 is left: whole steps that were missed
            // are dropped, not made up in later frames.
            _timeSinceLastUpdate = std::fmod(_timeSinceLastUpdate, _timeStep);
            _update = true;
        }
    }
    // Runs on every frame, triggered or not, and before the particles, which take their sideways
    // direction from _end.
    system->rotationOffset(_end);
}

// On a triggered frame a random draw lets about half of the particles move toward a random point
// near their initial position. The first particle of the pass is left out through _first.
void PULineAffector::updatePUAffector(PUParticle3D* particle, float /*deltaTime*/)
{
    PUParticleSystem3D* system = getPUParticleSystem();
    if (!system)
        return;
    system->rotationOffset(particle->initialPosition);
    if (_update && randomFloat01() > 0.5f && !_first) {
        Vec3 perpendicular;
        // The cross product with a random vector is at right angles to _end, so the target lies in
        // the plane through initialPosition across the line, at most _scaledMaxDeviation away.
        Vec3::cross(_end, Vec3(randomFloatMinus1To1(), randomFloatMinus1To1(), randomFloatMinus1To1()),
                    &perpendicular);
        perpendicular.normalize();
        const Vec3 target = particle->initialPosition + perpendicular * (randomFloat01() * _scaledMaxDeviation);
        // A drift of 0.25 takes a quarter of the target and three quarters of the old position.
        // The default drift of 0 makes this blend return the old position.
        particle->position = target * _drift + particle->position * _oneMinusDrift;
        system->rotationOffset(particle->position);
    }
    _first = false;
}

void PULineAffector::copyAttributesTo(PUAffector* affector)
{
    PUAffector::copyAttributesTo(affector);
    auto* line = dynamic_cast<PULineAffector*>(affector);
    if (!line || line == this)
        return;
    // Uses the setter so that the scaled deviation is worked out from the target's own scale.
    line->setMaxDeviation(_maxDeviation);
    line->_end = _end;
    line->_timeStep = _timeStep;
    line->_drift = _drift;
    line->_oneMinusDrift = _oneMinusDrift;
}

// PathFollower

PUPathFollower* PUPathFollower::create() { return autoreleasedComponent(new PUPathFollower()); }

// Adds the stretch of spline covered in this frame instead of placing the particle on the path, so
// its start position and other motion are kept. With a total life of 4, 3 left and a frame of 0.5,
// the stretch runs from 0.25 to 0.375.
void PUPathFollower::updatePUAffector(PUParticle3D* particle, float deltaTime)
{
    if (_spline.getNumControlPoints() == 0)
        return;
    const float total = particle->totalTimeToLive;
    const float lived = total - particle->timeToLive;
    // A particle without a life counts as at its end.
    const float t0 = total > 0.0f ? lived / total : 1.0f;
    // Capped at 1, the end of the spline, for a last frame that reaches past the end of the life.
    const float t1 = total > 0.0f ? std::min(1.0f, (lived + deltaTime) / total) : 1.0f;
    const Vec3 step = _spline.interpolate(t1) - _spline.interpolate(t0);
    particle->position += Vec3(step.x * _affectorScale.x, step.y * _affectorScale.y, step.z * _affectorScale.z);
}

void PUPathFollower::copyAttributesTo(PUAffector* affector)
{
    PUAffector::copyAttributesTo(affector);
    auto* path = dynamic_cast<PUPathFollower*>(affector);
    if (!path || path == this)
        return;
    // The old points have to go first, or the copied path would be added behind them. The self
    // check above matters here, since clearing would empty the source.
    path->_spline.clearControlPoints();
    for (unsigned short i = 0; i < _spline.getNumControlPoints(); ++i)
        path->_spline.addControlPoint(_spline.getControlPoint(i));
}

// ParticleFollower

PUParticleFollower* PUParticleFollower::create() { return autoreleasedComponent(new PUParticleFollower()); }

// Pulls a particle to the scaled minimum distance from the one before it, along the line between
// them. With limits of 10 and 100 at a scale near 1, a particle 25 away is brought to about 10;
// one nearer than 10 or farther than 100 stays put.
void PUParticleFollower::updatePUAffector(PUParticle3D* particle, float /*deltaTime*/)
{
    if (!_first) {
        const Vec3 offset = particle->position - _positionPreviousParticle;
        const float d = offset.length();
        const float scale = (_affectorScale.x + _affectorScale.y + _affectorScale.z) * 0.3333f;
        // d > a · minimum keeps d above 0 unless the minimum is negative.
        if (d > 0.0f && d > scale * _minDistance && d < scale * _maxDistance)
            particle->position = _positionPreviousParticle + offset * (scale * _minDistance / d);
    }
    // Stored after the move, so the next particle measures from the corrected position and the
    // particles form a chain in processing order.
    _positionPreviousParticle = particle->position;
    _first = false;
}

void PUParticleFollower::copyAttributesTo(PUAffector* affector)
{
    PUAffector::copyAttributesTo(affector);
    auto* follower = dynamic_cast<PUParticleFollower*>(affector);
    if (!follower || follower == this)
        return;
    follower->_minDistance = _minDistance;
    follower->_maxDistance = _maxDistance;
}

// FlockCentering

PUFlockCenteringAffector* PUFlockCenteringAffector::create()
{
    return autoreleasedComponent(new PUFlockCenteringAffector());
}

// Turns the sum gathered in the last pass into the average for this one, then restarts the sum.
// Without particles in the last pass the affector's own position stands in, which also avoids a
// division by zero.
void PUFlockCenteringAffector::preUpdateAffector(float /*deltaTime*/)
{
    _average = _count == 0.0f ? getDerivedPosition() : _sum / _count;
    _sum = Vec3(0.0f, 0.0f, 0.0f);
    _count = 0.0f;
}

void PUFlockCenteringAffector::updatePUAffector(PUParticle3D* particle, float deltaTime)
{
    _sum += particle->position;
    _count += 1.0f;
    // The pull grows with distance: an average of 10 and a position of 2 on x add 4 to direction.x
    // in a frame of 0.5.
    particle->direction += (_average - particle->position) * deltaTime;
}

void PUFlockCenteringAffector::copyAttributesTo(PUAffector* affector)
{
    PUAffector::copyAttributesTo(affector);
    auto* flock = dynamic_cast<PUFlockCenteringAffector*>(affector);
    if (!flock || flock == this)
        return;
    // With the running totals copied, the target's first average comes from the source's
    // particles.
    flock->_sum = _sum;
    flock->_average = _average;
    flock->_count = _count;
}

// VelocityMatching

PUVelocityMatchingAffector* PUVelocityMatchingAffector::create()
{
    return autoreleasedComponent(new PUVelocityMatchingAffector());
}

void PUVelocityMatchingAffector::copyAttributesTo(PUAffector* affector)
{
    PUAffector::copyAttributesTo(affector);
    if (auto* matching = dynamic_cast<PUVelocityMatchingAffector*>(affector))
        matching->_radius = _radius;
}

// Translators

bool PURandomiserTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    // A property answers to either of two names. A known name whose value cannot be read ends in
    // false, just like an unknown name.
    return readAffectorProperty<PURandomiser>(compiler, node, [](PURandomiser& randomiser, const PUAffectorProperty& p) {
        float value = 0.0f;
        bool flag = false;
        if (p.is("max_deviation_x", "rand_aff_max_deviation_x") && p.real(&value))
            randomiser.setMaxDeviationX(value);
        else if (p.is("max_deviation_y", "rand_aff_max_deviation_y") && p.real(&value))
            randomiser.setMaxDeviationY(value);
        else if (p.is("max_deviation_z", "rand_aff_max_deviation_z") && p.real(&value))
            randomiser.setMaxDeviationZ(value);
        else if (p.is("time_step", "rand_aff_time_step") && p.real(&value))
            randomiser.setTimeStep(value);
        else if (p.is("use_direction", "rand_aff_direction") && p.flag(&flag))
            randomiser.setRandomDirection(flag);
        else
            return false;
        return true;
    });
}

bool PULineAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    return readAffectorProperty<PULineAffector>(compiler, node, [](PULineAffector& line, const PUAffectorProperty& p) {
        float value = 0.0f;
        Vec3 end;
        if (p.is("max_deviation", "line_aff_max_deviation") && p.real(&value))
            line.setMaxDeviation(value);
        else if (p.is("time_step", "line_aff_time_step") && p.real(&value))
            line.setTimeStep(value);
        else if (p.is("end", "line_aff_end") && p.vector(&end))
            line.setEnd(end);
        else if (p.is("drift", "line_aff_drift") && p.real(&value))
            line.setDrift(value);
        else
            return false;
        return true;
    });
}

bool PUPathFollowerTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    return readAffectorProperty<PUPathFollower>(compiler, node, [](PUPathFollower& path, const PUAffectorProperty& p) {
        Vec3 point;
        if (!p.is("path_follower_point") || !p.vector(&point))
            return false;
        // Every occurrence adds one more point, so a path is written as a repeated property in
        // travel order.
        path.addPoint(point);
        return true;
    });
}

bool PUParticleFollowerTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    return readAffectorProperty<PUParticleFollower>(compiler, node, [](PUParticleFollower& follower,
                                                                       const PUAffectorProperty& p) {
        float value = 0.0f;
        if (p.is("min_distance", "follower_min_distance") && p.real(&value))
            follower.setMinDistance(value);
        else if (p.is("max_distance", "follower_max_distance") && p.real(&value))
            follower.setMaxDistance(value);
        else
            return false;
        return true;
    });
}

bool PUVelocityMatchingAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    return readAffectorProperty<PUVelocityMatchingAffector>(
        compiler, node, [](PUVelocityMatchingAffector& matching, const PUAffectorProperty& p) {
            float value = 0.0f;
            if (!p.is("radius", "velocity_matching_radius") || !p.real(&value))
                return false;
            matching.setRadius(value);
            return true;
        });
}

} // namespace veved2d

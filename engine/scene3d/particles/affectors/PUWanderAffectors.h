/*
 * Declares affectors that make particles wander, and the translators that fill them from scripts.
 * Settings are plain members with setters, while timers, triggers and running sums sit beside them
 * as state that lasts between calls. An update pass is expected to run preUpdateAffector, then
 * firstParticleUpdate ahead of the first particle, then updatePUAffector per particle and
 * postUpdateAffector last. Setters that do more than assign keep a derived member in step, so code
 * inside these classes should not write such a setting directly.
 */
#pragma once

#include "engine/scene3d/particles/affectors/PUBaseAffectors.h"
#include "engine/scene3d/particles/system/PUSpline.h"

namespace veved2d {

// Jitters the direction or the position of particles every time step.
class PURandomiser : public PUAffector {
public:
    static PURandomiser* create();
    PURandomiser();

    float getMaxDeviationX() const { return _maxDeviationX; }
    void setMaxDeviationX(float deviation) { _maxDeviationX = deviation; }
    float getMaxDeviationY() const { return _maxDeviationY; }
    void setMaxDeviationY(float deviation) { _maxDeviationY = deviation; }
    float getMaxDeviationZ() const { return _maxDeviationZ; }
    void setMaxDeviationZ(float deviation) { _maxDeviationZ = deviation; }
    float getTimeStep() const { return _timeStep; }
    // The time since the last update becomes it too.
    void setTimeStep(float step)
    {
        _timeStep = step;
        // A full timer lets the next frame with live particles trigger at once: with a step of 0.5
        // and a frame of 0.02 it reaches 0.52, which is over the step, and 0.02 remains.
        _timeSinceLastUpdate = step;
    }
    bool isRandomDirection() const { return _randomDirection; }
    void setRandomDirection(bool flag) { _randomDirection = flag; }

    void preUpdateAffector(float deltaTime) override;
    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    // Ends the trigger after one pass; otherwise the jitter would repeat on every frame regardless
    // of the time step.
    void postUpdateAffector(float /*deltaTime*/) override { _update = false; }
    void copyAttributesTo(PUAffector* affector) override;

private:
    // Largest change per axis and update, in either direction, since it is multiplied by a random
    // value from -1 to 1.
    float _maxDeviationX;
    float _maxDeviationY;
    float _maxDeviationZ;
    float _timeSinceLastUpdate = 0.0f;
    float _timeStep = 0.0f;
    // Selects what is jittered: true changes the direction, false the position.
    bool _randomDirection = true;
    // Starts out true, so the first pass jitters without waiting for the timer.
    bool _update = true;
};

// Keeps particles near the line from their initial position along the end
// vector, drifting sideways at random.
class PULineAffector : public PUAffector {
public:
    static PULineAffector* create();
    PULineAffector();

    float getMaxDeviation() const { return _maxDeviation; }
    // Also refreshes _scaledMaxDeviation, the value the update really uses.
    void setMaxDeviation(float deviation);
    const Vec3& getEnd() const { return _end; }
    void setEnd(const Vec3& end) { _end = end; }
    float getTimeStep() const { return _timeStep; }
    void setTimeStep(float step) { _timeStep = step; }
    float getDrift() const { return _drift; }
    // Stores both blend weights, which must add up to 1. A drift of 0 ignores the random target
    // and a drift of 1 jumps straight to it.
    void setDrift(float drift)
    {
        _drift = drift;
        _oneMinusDrift = 1.0f - drift;
    }

    void notifyRescaled(const Vec3& scale) override;
    void preUpdateAffector(float deltaTime) override;
    // Marks the start of a pass, so that updatePUAffector leaves its first particle out of the
    // drift.
    void firstParticleUpdate(PUParticle3D* /*particle*/, float /*deltaTime*/) override { _first = true; }
    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void postUpdateAffector(float /*deltaTime*/) override { _update = false; }
    void copyAttributesTo(PUAffector* affector) override;

private:
    float _maxDeviation = 1.0f;
    // Cache of _maxDeviation times the length of the affector scale; setMaxDeviation and
    // notifyRescaled both rewrite it.
    float _scaledMaxDeviation = 1.0f;
    Vec3 _end;
    float _timeSinceLastUpdate = 0.0f;
    // A value of 0 or less makes the affector act on every frame.
    float _timeStep = 0.1f;
    float _drift = 0.0f;
    float _oneMinusDrift = 1.0f;
    bool _update = true;
    bool _first = true;
};

// Moves particles along a spline over their life.
class PUPathFollower : public PUAffector {
public:
    static PUPathFollower* create();

    void addPoint(const Vec3& point) { _spline.addControlPoint(point); }
    void clearPoints() { _spline.clearControlPoints(); }
    unsigned short getNumPoints() const { return _spline.getNumControlPoints(); }
    // The index is handed on as it is and must be below getNumPoints().
    const Vec3& getPoint(unsigned short index) const { return _spline.getControlPoint(index); }

    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    // Used only through differences between two of its points, so the path is relative and
    // shifting all control points together changes nothing.
    PUSpline _spline;
};

// Keeps each particle near the one processed before it.
class PUParticleFollower : public PUAffector {
public:
    static PUParticleFollower* create();

    float getMinDistance() const { return _minDistance; }
    void setMinDistance(float distance) { _minDistance = distance; }
    float getMaxDistance() const { return _maxDistance; }
    void setMaxDistance(float distance) { _maxDistance = distance; }

    // Without this call the first particle would be measured against the last one of the previous
    // pass.
    void firstParticleUpdate(PUParticle3D* /*particle*/, float /*deltaTime*/) override { _first = true; }
    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    float _minDistance = 10.0f;
    // Close to the largest finite float, so by default there is no practical upper limit. A scale
    // that overflows it to infinity still lets any finite distance through.
    float _maxDistance = 3.4028200e38f;
    Vec3 _positionPreviousParticle;
    bool _first = false;
};

// Steers particles towards the mean position of the last frame.
class PUFlockCenteringAffector : public PUAffector {
public:
    static PUFlockCenteringAffector* create();

    void preUpdateAffector(float deltaTime) override;
    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    // Collects positions during the current pass, while _average holds the result of the pass
    // before. Keeping them apart gives all particles of a pass the same target.
    Vec3 _sum;
    Vec3 _average;
    // Number of particles in _sum, held as a float because it is used as a divisor.
    float _count = 0.0f;
};

// Stored and copied only.
class PUVelocityMatchingAffector : public PUAffector {
public:
    static PUVelocityMatchingAffector* create();

    float getRadius() const { return _radius; }
    void setRadius(float radius) { _radius = radius; }

    void copyAttributesTo(PUAffector* affector) override;

private:
    float _radius = 100.0f;
};

class PURandomiserTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PULineAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUPathFollowerTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUParticleFollowerTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

// Adds no property of its own, as the flock affector has no setter to fill.
class PUFlockCenteringAffectorTranslator : public PUScriptTranslator {};

class PUVelocityMatchingAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

} // namespace veved2d

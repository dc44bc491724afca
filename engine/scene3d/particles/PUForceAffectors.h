/*
 * Declares six affectors that change how particles move, and a script translator for each.
 * PUAffector::process calls updatePUAffector for a particle unless its emitter is excluded;
 * preUpdateAffector gets no particle, so its work belongs to the frame as a whole. The linear,
 * sine and gravity affectors work from plain vectors and numbers, while jet, vortex and scale
 * velocity hold a PUDynamicAttribute. The translators split the same way: those of the last three
 * also override translateChildObject, the others deal with child properties alone.
 */
#pragma once

#include "engine/base/math/Quaternion.h"
#include "engine/scene3d/particles/PUBaseAffectors.h"

namespace veved2d {

class PUDynamicAttribute;

// Adds the force vector times the frame time, or averages with it.
class PULinearForceAffector : public PUBaseForceAffector {
public:
    static PULinearForceAffector* create();

    // This class adds no fields, so it needs no copyAttributesTo of its own: the inherited one
    // covers all it has.
    void preUpdateAffector(float deltaTime) override;
    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
};

// A force vector scaled by a sine that runs at a frequency drawn anew each cycle.
class PUSineForceAffector : public PUBaseForceAffector {
public:
    static PUSineForceAffector* create();

    float getFrequencyMin() const { return _frequencyMin; }
    // Above the maximum, the frequency becomes it too.
    void setFrequencyMin(float frequency);
    float getFrequencyMax() const { return _frequencyMax; }
    // The frequency becomes it.
    void setFrequencyMax(float frequency);
    float getFrequency() const { return _frequency; }
    float getAngle() const { return _angle; }

    void preUpdateAffector(float deltaTime) override;
    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    // The PUAffector copy knows nothing of the angle and the frequencies, so this class needs its
    // own override. The parameter is the base type, and a cast to this class is needed before
    // these private fields can be reached.
    void copyAttributesTo(PUAffector* affector) override;

private:
    float _angle = 361.0f;
    float _frequencyMin = 1.0f;
    float _frequencyMax = 1.0f;
    // The frequency in use, kept apart from the two limits it is drawn between. Both frequency
    // setters can overwrite it, so changing a limit can also change the cycle that is running.
    float _frequency = 1.0f;
};

// Pulls particles towards its derived position, falling off with 1 / distance.
class PUGravityAffector : public PUAffector {
public:
    static PUGravityAffector* create();

    float getGravity() const { return _gravity; }
    // Stored as given, with no range check, so zero and negative values reach the update too.
    void setGravity(float gravity) { _gravity = gravity; }

    void preUpdateAffector(float deltaTime) override;
    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    float _gravity = 1.0f;
};

// Accelerates particles along their direction (the initial one when still).
class PUJetAffector : public PUAffector {
public:
    static PUJetAffector* create();
    // Constructor and destructor are defined out of line, where PUDynamicAttribute can be a
    // complete type; this header sees only its forward declaration.
    PUJetAffector();
    ~PUJetAffector() override;

    PUDynamicAttribute* getDynAcceleration() const { return _dynAcceleration; }
    void setDynAcceleration(PUDynamicAttribute* attribute);

    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    float _scaled = 0.0f;
    PUDynamicAttribute* _dynAcceleration = nullptr;
};

// Turns particles about an axis through its derived position.
class PUVortexAffector : public PUAffector {
public:
    static PUVortexAffector* create();
    PUVortexAffector();
    ~PUVortexAffector() override;

    const Vec3& getRotationVector() const { return _rotationVector; }
    // Stored as given: the vector is not normalised here, and _rotation is not refreshed by this
    // call.
    void setRotationVector(const Vec3& vector) { _rotationVector = vector; }
    PUDynamicAttribute* getRotationSpeed() const { return _dynRotationSpeed; }
    void setRotationSpeed(PUDynamicAttribute* attribute);

    void preUpdateAffector(float deltaTime) override;
    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    Vec3 _rotationVector;
    // Separate state from the axis and the speed attribute, so a change to either leaves it as it
    // was until it is computed again.
    Quaternion _rotation;
    PUDynamicAttribute* _dynRotationSpeed = nullptr;
};

// Lengthens or shortens the direction by a scale per second.
class PUScaleVelocityAffector : public PUAffector {
public:
    static PUScaleVelocityAffector* create();
    PUScaleVelocityAffector();
    ~PUScaleVelocityAffector() override;

    PUDynamicAttribute* getDynScaleVelocity() const { return _dynScaleVelocity; }
    void setDynScaleVelocity(PUDynamicAttribute* attribute);
    bool isSinceStartSystem() const { return _sinceStartSystem; }
    // This setter and setStopAtFlip only store their flag; particles already moving are not
    // touched until the next update.
    void setSinceStartSystem(bool flag) { _sinceStartSystem = flag; }
    bool isStopAtFlip() const { return _stopAtFlip; }
    void setStopAtFlip(bool flag) { _stopAtFlip = flag; }

    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    PUDynamicAttribute* _dynScaleVelocity = nullptr;
    bool _sinceStartSystem = false;
    bool _stopAtFlip = false;
};

// Adds nothing: the linear affector has no settings beyond those of the base force affector, so
// the base translator is enough.
class PULinearForceAffectorTranslator : public PUBaseForceAffectorTranslator {};

class PUSineForceAffectorTranslator : public PUBaseForceAffectorTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

// Derives straight from PUScriptTranslator, as the gravity affector is not a base force affector;
// child objects are left to the inherited translateChildObject.
class PUGravityAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUJetAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUVortexAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUScaleVelocityAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

} // namespace veved2d

/*
 * Declares particle affectors that alter how particles move, along with the translators that read
 * their settings from a script. Work is split by signature: preUpdateAffector gets only the frame
 * time, so it suits values shared by a whole frame, while updatePUAffector gets one particle and
 * changes it. The linear and sine affectors take their force vector from a common base; the others
 * derive from PUAffector directly. Three of them own a PUDynamicAttribute through a raw pointer,
 * and the force field affector holds a PUForceField by value, keeping its own copy of the field's
 * settings beside it.
 */
#pragma once

#include "engine/base/math/Quaternion.h"
#include "engine/scene3d/particles/affectors/PUBaseAffectors.h"
#include "engine/scene3d/particles/affectors/PUForceField.h"

namespace veved2d {

// A forward declaration is enough because only pointers appear here. The destructors of the owning
// classes are declared without a body, since deleting the attribute needs its complete type.
class PUDynamicAttribute;

// Adds the force vector times the frame time, or averages with it.
class PULinearForceAffector : public PUBaseForceAffector {
public:
    static PULinearForceAffector* create();

    // No copyAttributesTo override goes with these two, because the class adds no fields of its
    // own to copy.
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
    // There is no matching setter: from outside, the value is changed only through the two bounds.
    float getFrequency() const { return _frequency; }
    float getAngle() const { return _angle; }

    void preUpdateAffector(float deltaTime) override;
    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    float _angle = 361.0f;
    float _frequencyMin = 1.0f;
    float _frequencyMax = 1.0f;
    // Both bounds also start at 1, so a draw between them has no spread and gives 1 until one of
    // them is changed.
    float _frequency = 1.0f;
};

// Pulls particles towards its derived position, falling off with 1 / distance.
class PUGravityAffector : public PUAffector {
public:
    static PUGravityAffector* create();

    float getGravity() const { return _gravity; }
    // Stored as given, without a range check, so zero and negative values are kept too.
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
    PUJetAffector();
    ~PUJetAffector() override;

    // The pointer is borrowed and may be null. Since a replaced attribute is deleted, don't keep
    // it across a call to setDynAcceleration.
    PUDynamicAttribute* getDynAcceleration() const { return _dynAcceleration; }
    void setDynAcceleration(PUDynamicAttribute* attribute);

    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    float _scaled = 0.0f;
    PUDynamicAttribute* _dynAcceleration = nullptr; // Plain: owned alone, deleted on replacement.
};

// Turns particles about an axis through its derived position.
class PUVortexAffector : public PUAffector {
public:
    static PUVortexAffector* create();
    PUVortexAffector();
    ~PUVortexAffector() override;

    const Vec3& getRotationVector() const { return _rotationVector; }
    void setRotationVector(const Vec3& vector) { _rotationVector = vector; }
    PUDynamicAttribute* getRotationSpeed() const { return _dynRotationSpeed; }
    void setRotationSpeed(PUDynamicAttribute* attribute);

    // Runs without a particle, so what it works out must hold for all particles of the frame.
    void preUpdateAffector(float deltaTime) override;
    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    Vec3 _rotationVector;
    // Kept as a member, so that a rotation prepared once in preUpdateAffector can serve the
    // particle updates that follow.
    Quaternion _rotation;
    PUDynamicAttribute* _dynRotationSpeed = nullptr; // Plain: owned alone, deleted on replacement.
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
    void setSinceStartSystem(bool flag) { _sinceStartSystem = flag; }
    bool isStopAtFlip() const { return _stopAtFlip; }
    void setStopAtFlip(bool flag) { _stopAtFlip = flag; }

    // There is no per-frame step in this class: the work is done for each particle, from the
    // attribute and the two flags.
    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    PUDynamicAttribute* _dynScaleVelocity = nullptr; // Plain: owned alone, deleted on replacement.
    bool _sinceStartSystem = false;
    bool _stopAtFlip = false;
};

// Pushes particles along the gradient of a noise field, optionally moving it.
class PUForceFieldAffector : public PUAffector {
public:
    static PUForceFieldAffector* create();
    PUForceFieldAffector();

    // These forward to the field at once unless suppressed.
    int getForceFieldType() const { return _forceFieldType; }
    // These setters have bodies elsewhere because they must reach _forceField as well as the
    // member here, unlike the plain stores for scale and the negative flags.
    void setForceFieldType(int type);
    uint16_t getOctaves() const { return _octaves; }
    void setOctaves(uint16_t octaves);
    double getFrequency() const { return _frequency; }
    void setFrequency(double frequency);
    double getAmplitude() const { return _amplitude; }
    void setAmplitude(double amplitude);
    double getPersistence() const { return _persistence; }
    void setPersistence(double persistence);
    unsigned int getForceFieldSize() const { return _forceFieldSize; }
    void setForceFieldSize(unsigned int size);
    const Vec3& getWorldSize() const { return _worldSize; }
    void setWorldSize(const Vec3& worldSize);
    // Stored only.
    float getDelta() const { return _delta; }
    void setDelta(float delta) { _delta = delta; }
    float getScaleForce() const { return _scaleForce; }
    // Belongs to this class and not to the noise field, so a change leaves the field's factory and
    // its noise settings untouched.
    void setScaleForce(float scale) { _scaleForce = scale; }
    bool getIgnoreNegativeX() const { return _ignoreNegativeX; }
    void setIgnoreNegativeX(bool flag) { _ignoreNegativeX = flag; }
    bool getIgnoreNegativeY() const { return _ignoreNegativeY; }
    void setIgnoreNegativeY(bool flag) { _ignoreNegativeY = flag; }
    bool getIgnoreNegativeZ() const { return _ignoreNegativeZ; }
    void setIgnoreNegativeZ(bool flag) { _ignoreNegativeZ = flag; }
    const Vec3& getMovement() const { return _movement; }
    void setMovement(const Vec3& movement);
    float getMovementFrequency() const { return _movementFrequency; }
    void setMovementFrequency(float frequency);
    bool isMovementSet() const { return _movementSet; }
    // Only flips the flag. Turning suppression off does not by itself send the field the values
    // set in the meantime; those wait in the members of this object.
    void suppressGeneration(bool suppress) { _suppressGeneration = suppress; }

    // Gives direct write access. Settings changed through this reference bypass the copies held
    // here, so getOctaves and its neighbours won't show them.
    PUForceField& getForceField() { return _forceField; }

    // Resets the elapsed time alone; _displacement and _basePosition keep their values through
    // this call.
    void notifyStart() override { _timeSinceLastUpdate = 0.0f; }
    void prepare() override;
    void preUpdateAffector(float deltaTime) override;
    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    // PUForceField holds its factory in a unique_ptr and so can't be copied, which makes this
    // class non-copyable too. Duplicates have to go through copyAttributesTo.
    PUForceField _forceField;
    int _forceFieldType = PUForceField::FF_REALTIME_CALC;
    // PUForceField::determineForce reads its delta in box units, where a full side is 1. A delta
    // of 1 there compares the noise at 1.5 and -0.5 for a point mapped to 0.5.
    float _delta = 1.0f;
    float _scaleForce = 400.0f;
    uint16_t _octaves = 2;
    double _frequency = 1.0;
    double _amplitude = 1.0;
    // Above 1, finer octaves outweigh coarse ones. In PUNoise3D::noise, amplitude 1 with two
    // octaves and persistence 3 gives weights 1 and 3.
    double _persistence = 3.0;
    // The on-demand factory ignores the size when it generates, so this value has no effect on its
    // forces.
    unsigned int _forceFieldSize = 64;
    Vec3 _worldSize;
    bool _ignoreNegativeX = false;
    bool _ignoreNegativeY = false;
    bool _ignoreNegativeZ = false;
    Vec3 _movement;
    bool _movementSet = false;
    float _movementFrequency = 5.0f;
    float _timeSinceLastUpdate = 0.0f;
    Vec3 _displacement;
    Vec3 _basePosition;
    Vec3 _force;
    bool _suppressGeneration = false;
};

// Empty because the linear affector has no settings beyond those of the base class.
class PULinearForceAffectorTranslator : public PUBaseForceAffectorTranslator {};

class PUSineForceAffectorTranslator : public PUBaseForceAffectorTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUGravityAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

// Overrides the object hook as well as the property hook, as do the translators of the other two
// affectors that own a PUDynamicAttribute.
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

// The property hook is enough here: the settings are numbers, flags and vectors, with no owned
// attribute object.
class PUForceFieldAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

} // namespace veved2d

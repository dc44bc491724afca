/*
 * Declares affectors that alter a particle's look from frame to frame, and the script translators
 * that fill them in. Settings sit in the affector, while running values such as the current frame,
 * the angle or an own speed live in the particle. Attribute setters take over the pointer they
 * get, getters lend it, and copyAttributesTo gives the target clones. Set flags separate a default
 * from a value that was given, and the update methods choose their path by them.
 */
#pragma once

#include "engine/base/math/Vec4.h"
#include "engine/scene3d/particles/affectors/PUBaseAffectors.h"

#include <cstdint>
#include <map>

namespace veved2d {

// Colours particles from a map of life fractions to colours.
class PUColorAffector : public PUAffector {
public:
    // CAO_SET writes the map's colour as it is. CAO_MULTIPLY scales the particle's initial colour
    // by it, so an entry of (1, 1, 1, 1) leaves that colour unchanged.
    enum ColorOperation { CAO_MULTIPLY = 0, CAO_SET = 1 };
    using ColorMap = std::map<float, Vec4>;

    static PUColorAffector* create();

    // Adds or replaces the entry of that time.
    void addColor(float timeFraction, const Vec4& color) { _colorMap[timeFraction] = color; }
    const ColorMap& getTimeAndColor() const { return _colorMap; }
    // With no entries left, updatePUAffector does nothing and particles keep the colour they have.
    void clearColorMap() { _colorMap.clear(); }
    int getColorOperation() const { return _colorOperation; }
    // Takes a plain int; a value other than CAO_SET works as CAO_MULTIPLY in the update.
    void setColorOperation(int operation) { _colorOperation = operation; }

    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    // Sorted by life fraction, 0 at birth and 1 at the end. The search for the neighbouring
    // entries relies on that order.
    ColorMap _colorMap;
    int _colorOperation = CAO_SET;
};

// Grows or shrinks particles per axis or on all three.
class PUScaleAffector : public PUAffector {
public:
    static PUScaleAffector* create();
    PUScaleAffector();
    ~PUScaleAffector() override;

    // The pointer still belongs to the affector and dangles once setDynScaleX stores another
    // attribute.
    PUDynamicAttribute* getDynScaleX() const { return _dynScaleX; }
    // Takes ownership, so the attribute must come from new and must not be given to a second slot.
    void setDynScaleX(PUDynamicAttribute* attribute);
    PUDynamicAttribute* getDynScaleY() const { return _dynScaleY; }
    void setDynScaleY(PUDynamicAttribute* attribute);
    PUDynamicAttribute* getDynScaleZ() const { return _dynScaleZ; }
    void setDynScaleZ(PUDynamicAttribute* attribute);
    PUDynamicAttribute* getDynScaleXYZ() const { return _dynScaleXYZ; }
    void setDynScaleXYZ(PUDynamicAttribute* attribute);
    bool isSinceStartSystem() const { return _sinceStartSystem; }
    // True evaluates the attributes at the time since the system started, so particles share one
    // time base; false uses each particle's timeFraction.
    void setSinceStartSystem(bool flag) { _sinceStartSystem = flag; }

    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    float valueOf(PUDynamicAttribute* attribute, const PUParticle3D& particle) const;

    PUDynamicAttribute* _dynScaleX = nullptr; // Plain: owned alone, deleted on replacement.
    PUDynamicAttribute* _dynScaleY = nullptr; // Plain: owned alone, deleted on replacement.
    PUDynamicAttribute* _dynScaleZ = nullptr; // Plain: owned alone, deleted on replacement.
    PUDynamicAttribute* _dynScaleXYZ = nullptr; // Plain: owned alone, deleted on replacement.
    // The slots hold defaults from the constructor, so a null test cannot tell whether a scale was
    // given; these flags can.
    bool _dynScaleXSet = false;
    bool _dynScaleYSet = false;
    bool _dynScaleZSet = false;
    // Takes precedence over the three flags above.
    bool _dynScaleXYZSet = false;
    bool _sinceStartSystem = false;
};

// Turns the particles' texture about the view axis.
class PUTextureRotator : public PUAffector {
public:
    static PUTextureRotator* create();
    PUTextureRotator();
    ~PUTextureRotator() override;

    bool isUseOwnRotationSpeed() const { return _useOwnRotationSpeed; }
    // True uses the zRotationSpeed stored in each particle at emission; false evaluates the speed
    // attribute on each update.
    void setUseOwnRotationSpeed(bool flag) { _useOwnRotationSpeed = flag; }
    PUDynamicAttribute* getRotation() const { return _dynRotation; }
    void setRotation(PUDynamicAttribute* attribute);
    PUDynamicAttribute* getRotationSpeed() const { return _dynRotationSpeed; }
    void setRotationSpeed(PUDynamicAttribute* attribute);

    void initParticleForEmission(PUParticle3D* particle) override;
    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    bool _useOwnRotationSpeed = false;
    // Angle of the latest particle update. It is overwritten for each particle and carries nothing
    // to the next.
    float _scaledRotationSpeed = 0.0f;
    // One full turn in radians, taken off zRotation once that exceeds it.
    float _twoPiRad = 6.2831855f;
    PUDynamicAttribute* _dynRotation = nullptr; // Plain: owned alone, deleted on replacement.
    PUDynamicAttribute* _dynRotationSpeed = nullptr; // Plain: owned alone, deleted on replacement.
};

// Steps the particles' texture-atlas frame over their life.
class PUTextureAnimator : public PUAffector {
public:
    // Looping restarts after the end frame, up and down reverses at both ends, and random draws a
    // frame at each step.
    enum TextureAnimationType { TAT_LOOP = 0, TAT_UP_DOWN = 1, TAT_RANDOM = 2 };

    static PUTextureAnimator* create();

    float getAnimationTimeStep() const { return _animationTimeStep; }
    // The flag, not the value, selects the shared clock, so even a step of 0 turns off the step
    // derived from each particle's life.
    void setAnimationTimeStep(float step)
    {
        _animationTimeStep = step;
        _animationTimeStepSet = true;
    }
    int getTextureAnimationType() const { return _textureAnimationType; }
    void setTextureAnimationType(int type) { _textureAnimationType = type; }
    uint16_t getTextureCoordsStart() const { return _textureCoordsStart; }
    void setTextureCoordsStart(uint16_t start) { _textureCoordsStart = start; }
    uint16_t getTextureCoordsEnd() const { return _textureCoordsEnd; }
    void setTextureCoordsEnd(uint16_t end) { _textureCoordsEnd = end; }
    bool isStartRandom() const { return _startRandom; }
    void setStartRandom(bool flag) { _startRandom = flag; }

    void initParticleForEmission(PUParticle3D* particle) override;
    void preUpdateAffector(float deltaTime) override;
    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    void advance(PUParticle3D* particle) const;
    uint16_t randomCoordinate() const;

    float _animationTimeStep = 0.0f;
    bool _animationTimeStepSet = false;
    // Time gathered towards the next shared step; it stays unused while each particle counts for
    // itself.
    float _animationTimeStepCount = 0.0f;
    // True during a frame in which the shared step has elapsed, which tells updatePUAffector to
    // advance.
    bool _nextIndex = false;
    int _textureAnimationType = TAT_LOOP;
    // First frame of the range; the end frame below is included too, so 0 and 0 mean a single
    // frame.
    uint16_t _textureCoordsStart = 0;
    uint16_t _textureCoordsEnd = 0;
    bool _startRandom = true;
};

// Spins the particles' geometry about a set axis or their own.
class PUGeometryRotator : public PUAffector {
public:
    static PUGeometryRotator* create();
    PUGeometryRotator();
    ~PUGeometryRotator() override;

    bool isUseOwnRotationSpeed() const { return _useOwnRotationSpeed; }
    void setUseOwnRotationSpeed(bool flag) { _useOwnRotationSpeed = flag; }
    PUDynamicAttribute* getRotationSpeed() const { return _dynRotationSpeed; }
    void setRotationSpeed(PUDynamicAttribute* attribute);
    const Vec3& getRotationAxis() const { return _rotationAxis; }
    // Fixes one axis for the particles. Those emitted from then on get no random axis or
    // orientation.
    void setRotationAxis(const Vec3& axis)
    {
        _rotationAxis = axis;
        _rotationAxisSet = true;
    }
    bool isRotationAxisSet() const { return _rotationAxisSet; }

    void initParticleForEmission(PUParticle3D* particle) override;
    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    float _scaledRotationSpeed = 0.0f;
    bool _useOwnRotationSpeed = false;
    PUDynamicAttribute* _dynRotationSpeed = nullptr; // Plain: owned alone, deleted on replacement.
    // Used for turning while _rotationAxisSet is true; otherwise the particle's own rotationAxis
    // counts.
    Vec3 _rotationAxis;
    bool _rotationAxisSet = false;
};

// Points each particle at the one before it in the frame.
class PUAlignAffector : public PUAffector {
public:
    static PUAlignAffector* create();

    bool isResize() const { return _resize; }
    // True also makes the particle's height its distance to the previous particle.
    void setResize(bool resize) { _resize = resize; }

    void firstParticleUpdate(PUParticle3D* particle, float deltaTime) override;
    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    bool _resize = false;
    // Borrowed, not owned, and moved on as each particle is updated.
    PUParticle3D* _previousParticle = nullptr;
};

// Colour entries and the operation are plain properties, so there is no object form.
class PUColorAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

// Reads a scale given as a number through the property method and one given as an attribute object
// through the object method.
class PUScaleAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

// Start rotation and speed can each be a number or an attribute object, hence both overrides.
class PUTextureRotatorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

// The settings read here are plain values, so the property method is enough.
class PUTextureAnimatorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

// The speed may be a number or an attribute object, while the axis and the flag are plain
// properties.
class PUGeometryRotatorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUAlignAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

} // namespace veved2d

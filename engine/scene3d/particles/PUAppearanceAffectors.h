/*
 * Lets particles change colour, size and texture angle over their lives, with script translators
 * that fill in the settings. An affector holds settings that serve many particles; the current
 * colour, size and angle live in the PUParticle3D passed to each update. Settings reach another
 * affector through copyAttributesTo, and dynamic attributes given to a setter pass into the
 * affector's ownership.
 */
#pragma once

#include "engine/base/math/Vec4.h"
#include "engine/scene3d/particles/PUBaseAffectors.h"

#include <map>

namespace veved2d {

// Colours particles from a map of life fractions to colours.
class PUColorAffector : public PUAffector {
public:
    // CAO_MULTIPLY scales the particle's initial colour by the map's colour; CAO_SET puts the
    // map's colour in its place.
    enum ColorOperation { CAO_MULTIPLY = 0, CAO_SET = 1 };
    using ColorMap = std::map<float, Vec4>;

    static PUColorAffector* create();

    // Adds or replaces the entry of that time.
    void addColor(float timeFraction, const Vec4& color) { _colorMap[timeFraction] = color; }
    const ColorMap& getTimeAndColor() const { return _colorMap; }
    void clearColorMap() { _colorMap.clear(); }
    int getColorOperation() const { return _colorOperation; }
    // The value is not checked: an update treats CAO_SET as set and every other number as
    // multiply.
    void setColorOperation(int operation) { _colorOperation = operation; }

    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    // Sorted by key, which the search for the neighbouring entries in an update relies on.
    ColorMap _colorMap;
    int _colorOperation = CAO_SET;
};

// Grows or shrinks particles per axis or on all three.
class PUScaleAffector : public PUAffector {
public:
    static PUScaleAffector* create();
    PUScaleAffector();
    ~PUScaleAffector() override;

    // Lent, not given: the affector's destructor deletes the attribute, so a caller must not.
    PUDynamicAttribute* getDynScaleX() const { return _dynScaleX; }
    void setDynScaleX(PUDynamicAttribute* attribute);
    PUDynamicAttribute* getDynScaleY() const { return _dynScaleY; }
    void setDynScaleY(PUDynamicAttribute* attribute);
    PUDynamicAttribute* getDynScaleZ() const { return _dynScaleZ; }
    void setDynScaleZ(PUDynamicAttribute* attribute);
    PUDynamicAttribute* getDynScaleXYZ() const { return _dynScaleXYZ; }
    void setDynScaleXYZ(PUDynamicAttribute* attribute);
    bool isSinceStartSystem() const { return _sinceStartSystem; }
    void setSinceStartSystem(bool flag) { _sinceStartSystem = flag; }

    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    float valueOf(PUDynamicAttribute* attribute, const PUParticle3D& particle) const;

    PUDynamicAttribute* _dynScaleX = nullptr;
    PUDynamicAttribute* _dynScaleY = nullptr;
    PUDynamicAttribute* _dynScaleZ = nullptr;
    PUDynamicAttribute* _dynScaleXYZ = nullptr;
    // True once the matching setter has run. The attributes are filled with defaults from the
    // start, so they cannot tell by themselves whether an axis was configured.
    bool _dynScaleXSet = false;
    bool _dynScaleYSet = false;
    bool _dynScaleZSet = false;
    bool _dynScaleXYZSet = false;
    // Picks the clock for sampling: system time when true, the particle's timeFraction when false.
    bool _sinceStartSystem = false;
};

// Turns the particles' texture about the view axis.
class PUTextureRotator : public PUAffector {
public:
    static PUTextureRotator* create();
    PUTextureRotator();
    ~PUTextureRotator() override;

    bool isUseOwnRotationSpeed() const { return _useOwnRotationSpeed; }
    void setUseOwnRotationSpeed(bool flag) { _useOwnRotationSpeed = flag; }
    PUDynamicAttribute* getRotation() const { return _dynRotation; }
    void setRotation(PUDynamicAttribute* attribute);
    PUDynamicAttribute* getRotationSpeed() const { return _dynRotationSpeed; }
    void setRotationSpeed(PUDynamicAttribute* attribute);

    void initParticleForEmission(PUParticle3D* particle) override;
    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    // When true, updates use the speed stored in the particle at emission; when false they sample
    // _dynRotationSpeed each time.
    bool _useOwnRotationSpeed = false;
    // The step of the latest update, overwritten for each particle; it carries nothing from one to
    // the next.
    float _scaledRotationSpeed = 0.0f;
    // One full turn in radians, so angles and speeds are in radians too.
    float _twoPiRad = 6.2831855f;
    PUDynamicAttribute* _dynRotation = nullptr;
    PUDynamicAttribute* _dynRotationSpeed = nullptr;
};

// Has no object form, as a colour entry is a flat list of values and the operation a single word.
class PUColorAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

// Takes an axis either as a property with a fixed value or as a nested object that describes the
// attribute.
class PUScaleAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

// Accepts plain and prefixed words, such as rotation_speed and tex_rot_speed, in both forms; the
// switch to the particle's own speed is a property only.
class PUTextureRotatorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

} // namespace veved2d

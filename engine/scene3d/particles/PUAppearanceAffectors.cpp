/*
 * Changes the look of particles on each update: colour by life fraction, size by growth rates and
 * texture angle by rotation speed. Each affector can be filled in from a particle script by its
 * translator further down, which passes the values it reads to the affector's setters. The scale
 * and rotation affectors own their dynamic attributes, so copying clones them and destruction
 * deletes them. The rotator also acts at emission, where it stores the starting angle and speed
 * that later updates build on.
 */
#include "engine/scene3d/particles/PUAppearanceAffectors.h"

#include "engine/scene3d/particles/PUComponentFactory.h"
#include "engine/scene3d/particles/PUDynamicAttribute.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace veved2d {

// Colour

PUColorAffector* PUColorAffector::create() { return autoreleasedComponent(new PUColorAffector()); }

// Blends between the two map entries around the particle's life fraction. With entries at 0.0 and
// 0.5, a total life of 10 and 7.5 of it left, t is 0.25, so the colour lies halfway (0.25 / 0.5)
// between them. An empty map leaves the particle's colour as it is.
void PUColorAffector::updatePUAffector(PUParticle3D* particle, float /*deltaTime*/)
{
    if (_colorMap.empty())
        return;
    // A particle without a life counts as at its end.
    const float t = particle->totalTimeToLive > 0.0f
                        ? (particle->totalTimeToLive - particle->timeToLive) / particle->totalTimeToLive
                        : 1.0f;
    // upper_bound finds the first entry later than t, so the one before it is in force; at t = 0.5
    // an entry at exactly 0.5 is chosen.
    auto first = _colorMap.upper_bound(t);
    if (first != _colorMap.begin())
        first = std::prev(first);
    auto second = std::next(first);
    Vec4 color = first->second;
    // Past the last entry there is nothing to blend towards and its colour holds. Map keys are
    // distinct, so the divisor below cannot be zero.
    if (second != _colorMap.end()) {
        const float fraction = (t - first->first) / (second->first - first->first);
        color = first->second + (second->second - first->second) * fraction;
    }
    if (_colorOperation == CAO_SET) {
        particle->color = color;
    } else {
        // Multiplies by the initial colour, not the current one; otherwise the factor would
        // compound with each update.
        const Vec4& initial = particle->initialColor;
        particle->color = Vec4(color.x * initial.x, color.y * initial.y, color.z * initial.z, color.w * initial.w);
    }
}

void PUColorAffector::copyAttributesTo(PUAffector* affector)
{
    PUAffector::copyAttributesTo(affector);
    // The base copy has run for whatever kind of affector was passed; the colour settings follow
    // only when the target is a colour affector too.
    auto* color = dynamic_cast<PUColorAffector*>(affector);
    if (!color || color == this)
        return;
    color->_colorMap = _colorMap;
    color->_colorOperation = _colorOperation;
}

// Scale

PUScaleAffector* PUScaleAffector::create() { return autoreleasedComponent(new PUScaleAffector()); }

// These 1.0 defaults can be read through the getters, but updates skip them: an attribute counts
// only once its setter has run and put a new one in place.
PUScaleAffector::PUScaleAffector()
    : _dynScaleX(newFixedPUAttribute(1.0f)), _dynScaleY(newFixedPUAttribute(1.0f)),
      _dynScaleZ(newFixedPUAttribute(1.0f)), _dynScaleXYZ(newFixedPUAttribute(1.0f))
{
}

PUScaleAffector::~PUScaleAffector()
{
    for (PUDynamicAttribute* attribute : {_dynScaleX, _dynScaleY, _dynScaleZ, _dynScaleXYZ})
        delete attribute;
}

// Hands the attribute to the affector, which deletes it in its destructor, and marks the axis as
// in use. No setter clears the mark; only copyAttributesTo can, from a source where it is off. The
// other scale setters work alike.
void PUScaleAffector::setDynScaleX(PUDynamicAttribute* attribute)
{
    replacePUAttribute(_dynScaleX, attribute);
    _dynScaleXSet = true;
}

void PUScaleAffector::setDynScaleY(PUDynamicAttribute* attribute)
{
    replacePUAttribute(_dynScaleY, attribute);
    _dynScaleYSet = true;
}

void PUScaleAffector::setDynScaleZ(PUDynamicAttribute* attribute)
{
    replacePUAttribute(_dynScaleZ, attribute);
    _dynScaleZSet = true;
}

void PUScaleAffector::setDynScaleXYZ(PUDynamicAttribute* attribute)
{
    replacePUAttribute(_dynScaleXYZ, attribute);
    _dynScaleXYZSet = true;
}

// Samples the attribute on one of two clocks: the particle system's time with _sinceStartSystem,
// else the particle's own timeFraction. A null attribute gives 0 and so adds no growth.
float PUScaleAffector::valueOf(PUDynamicAttribute* attribute, const PUParticle3D& particle) const
{
    if (!attribute)
        return 0.0f;
    return attribute->getValue(_sinceStartSystem ? puSystemTime(*this) : particle.timeFraction);
}

// Adds growth to the current size, so the effect builds up over updates. The xyz attribute, once
// set, wins over the single axes, and only it is weighted by the specialisation factor.
void PUScaleAffector::updatePUAffector(PUParticle3D* particle, float deltaTime)
{
    const Vec3& S = _affectorScale;
    float width = 0.0f, height = 0.0f, depth = 0.0f;
    if (_dynScaleXYZSet) {
        // With factor 1, deltaTime 0.5 and a value of -6, d is -3; at scale 1 a width of 5 shrinks
        // to 2, while a width of 2 would become -1 and is held at 0.
        const float d = calculateAffectSpecialisationFactor(particle) * deltaTime * valueOf(_dynScaleXYZ, *particle);
        width = std::max(0.0f, particle->width + d * S.x);
        height = std::max(0.0f, particle->height + d * S.y);
        depth = std::max(0.0f, particle->depth + d * S.z);
    } else {
        if (_dynScaleXSet)
            width = std::max(0.0f, particle->width + deltaTime * valueOf(_dynScaleX, *particle) * S.x);
        if (_dynScaleYSet)
            height = std::max(0.0f, particle->height + deltaTime * valueOf(_dynScaleY, *particle) * S.y);
        if (_dynScaleZSet)
            depth = std::max(0.0f, particle->depth + deltaTime * valueOf(_dynScaleZ, *particle) * S.z);
    }
    particle->setOwnDimensions(width, height, depth);
}

void PUScaleAffector::copyAttributesTo(PUAffector* affector)
{
    PUAffector::copyAttributesTo(affector);
    auto* scale = dynamic_cast<PUScaleAffector*>(affector);
    if (!scale || scale == this)
        return;
    // Each side needs its own attributes, since both destructors delete what they hold. The fields
    // are written directly because the setters would mark all four as set; the flags are carried
    // over as they are instead.
    replacePUAttribute(scale->_dynScaleX, clonePUAttribute(_dynScaleX));
    replacePUAttribute(scale->_dynScaleY, clonePUAttribute(_dynScaleY));
    replacePUAttribute(scale->_dynScaleZ, clonePUAttribute(_dynScaleZ));
    replacePUAttribute(scale->_dynScaleXYZ, clonePUAttribute(_dynScaleXYZ));
    scale->_dynScaleXSet = _dynScaleXSet;
    scale->_dynScaleYSet = _dynScaleYSet;
    scale->_dynScaleZSet = _dynScaleZSet;
    scale->_dynScaleXYZSet = _dynScaleXYZSet;
    scale->_sinceStartSystem = _sinceStartSystem;
}

// TextureRotator

PUTextureRotator* PUTextureRotator::create() { return autoreleasedComponent(new PUTextureRotator()); }

// Until these are replaced, particles start unturned and rotate at a fixed speed of 10.
PUTextureRotator::PUTextureRotator()
    : _dynRotation(newFixedPUAttribute(0.0f)), _dynRotationSpeed(newFixedPUAttribute(10.0f))
{
}

PUTextureRotator::~PUTextureRotator()
{
    delete _dynRotation;
    delete _dynRotationSpeed;
}

void PUTextureRotator::setRotation(PUDynamicAttribute* attribute) { replacePUAttribute(_dynRotation, attribute); }

void PUTextureRotator::setRotationSpeed(PUDynamicAttribute* attribute)
{
    replacePUAttribute(_dynRotationSpeed, attribute);
}

// The angle is sampled at the system time, so particles emitted at different moments can start at
// different angles, while the speed is sampled at the particle's own timeFraction. A missing
// attribute counts as 0.
void PUTextureRotator::initParticleForEmission(PUParticle3D* particle)
{
    particle->zRotation = _dynRotation ? _dynRotation->getValue(puSystemTime(*this)) : 0.0f;
    particle->zRotationSpeed = _dynRotationSpeed ? _dynRotationSpeed->getValue(particle->timeFraction) : 0.0f;
}

void PUTextureRotator::updatePUAffector(PUParticle3D* particle, float deltaTime)
{
    // The particle's own speed was stored at emission, so later changes of the attribute do not
    // reach it; without that option the attribute is sampled anew on each update.
    const float speed = _useOwnRotationSpeed
                            ? particle->zRotationSpeed
                            : (_dynRotationSpeed ? _dynRotationSpeed->getValue(particle->timeFraction) : 0.0f);
    _scaledRotationSpeed = speed * deltaTime;
    particle->zRotation += _scaledRotationSpeed;
    // Takes off one full turn, which suffices while a step is shorter than that. At speed 10 and
    // deltaTime 0.02 the step is 0.2, so 6.2 becomes 6.4 and then about 0.117.
    if (particle->zRotation > _twoPiRad)
        particle->zRotation -= _twoPiRad;
}

void PUTextureRotator::copyAttributesTo(PUAffector* affector)
{
    PUAffector::copyAttributesTo(affector);
    auto* rotator = dynamic_cast<PUTextureRotator*>(affector);
    if (!rotator || rotator == this)
        return;
    // The setters put clones in place of the target's attributes, so the two rotators share
    // nothing that would be deleted twice.
    rotator->setRotation(clonePUAttribute(_dynRotation));
    rotator->setRotationSpeed(clonePUAttribute(_dynRotationSpeed));
    rotator->_useOwnRotationSpeed = _useOwnRotationSpeed;
}

// Translators

bool PUColorAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    return readAffectorProperty<PUColorAffector>(compiler, node, [](PUColorAffector& color,
                                                                    const PUAffectorProperty& p) {
        std::string word;
        if (p.is("time_colour", "colour_aff_time_colour")) {
            const auto& values = p.prop.values;
            // A time followed by three or four colour components.
            if (values.size() != 4 && values.size() != 5)
                return false;
            float time = 0.0f;
            // A NaN key would break the map's order.
            if (!PUScriptTranslator::readFloat(*values.front(), &time) || !std::isfinite(time))
                return false;
            // With three components the fourth stays 0: the values 0.5 1 0 0 store (1, 0, 0, 0) at
            // time 0.5.
            float components[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            int i = 0;
            for (auto it = std::next(values.begin()); it != values.end(); ++it, ++i)
                PUScriptTranslator::readFloat(**it, &components[i]);
            color.addColor(time, Vec4(components[0], components[1], components[2], components[3]));
            return true;
        }
        if (p.is("colour_operation") && p.word(&word)) {
            // An unknown word returns false and leaves the operation unchanged.
            if (word == "set")
                color.setColorOperation(PUColorAffector::CAO_SET);
            else if (word == "multiply")
                color.setColorOperation(PUColorAffector::CAO_MULTIPLY);
            else
                return false;
            return true;
        }
        return false;
    });
}

namespace {

// Ties a script word to the setter it feeds. The property and the object translator walk the same
// table, so a row added there serves both forms.
struct ScaleRow {
    const char* word;
    void (PUScaleAffector::*set)(PUDynamicAttribute*);
};

const ScaleRow kScaleRows[] = {
    {"xyz_scale", &PUScaleAffector::setDynScaleXYZ},
    {"x_scale", &PUScaleAffector::setDynScaleX},
    {"y_scale", &PUScaleAffector::setDynScaleY},
    {"z_scale", &PUScaleAffector::setDynScaleZ},
};

} // namespace

bool PUScaleAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    return readAffectorProperty<PUScaleAffector>(compiler, node, [](PUScaleAffector& scale,
                                                                    const PUAffectorProperty& p) {
        bool flag = false;
        if (p.is("since_start_system") && p.flag(&flag)) {
            scale.setSinceStartSystem(flag);
            return true;
        }
        for (const ScaleRow& row : kScaleRows) {
            if (!p.is(row.word))
                continue;
            PUDynamicAttribute* attribute = p.fixedAttribute();
            // Stops before the setter, which would otherwise mark the axis as set with no
            // attribute behind it.
            if (!attribute)
                return false;
            (scale.*row.set)(attribute);
            return true;
        }
        return false;
    });
}

bool PUScaleAffectorTranslator::translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    // Each row is offered the node in turn, and the first that takes it ends the search; false
    // means none did.
    for (const ScaleRow& row : kScaleRows)
        if (readAffectorAttributeObject<PUScaleAffector>(compiler, node, {row.word}, row.set))
            return true;
    return false;
}

bool PUTextureRotatorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    return readAffectorProperty<PUTextureRotator>(compiler, node, [](PUTextureRotator& rotator,
                                                                     const PUAffectorProperty& p) {
        bool flag = false;
        if (p.is("use_own_rotation", "tex_rot_use_own_rotation") && p.flag(&flag)) {
            rotator.setUseOwnRotationSpeed(flag);
            return true;
        }
        // Both words share the reading below, so the flag remembers which setter gets the
        // attribute.
        const bool speed = p.is("rotation_speed", "tex_rot_speed");
        if (!speed && !p.is("rotation", "tex_rot_rotation"))
            return false;
        PUDynamicAttribute* attribute = p.fixedAttribute();
        if (!attribute)
            return false;
        if (speed)
            rotator.setRotationSpeed(attribute);
        else
            rotator.setRotation(attribute);
        return true;
    });
}

bool PUTextureRotatorTranslator::translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    // Speed is tried first; the rotation reading runs only when that returns false.
    return readAffectorAttributeObject<PUTextureRotator>(compiler, node, {"rotation_speed", "tex_rot_speed"},
                                                         &PUTextureRotator::setRotationSpeed)
           || readAffectorAttributeObject<PUTextureRotator>(compiler, node, {"rotation", "tex_rot_rotation"},
                                                            &PUTextureRotator::setRotation);
}

} // namespace veved2d

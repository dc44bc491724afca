/*
 * Changes how particles look while they live: colour, size, texture rotation, atlas frame,
 * geometry rotation and alignment. Affectors that need a start value write it into the particle in
 * initParticleForEmission, and updatePUAffector then changes that particle by one frame. Rates and
 * curves come in as PUDynamicAttribute objects, which the affector owns, deletes and clones when
 * it is copied. The translators at the end match script words, turn a plain number into a fixed
 * attribute and hand it to the affector's setters.
 */
#include "engine/scene3d/particles/affectors/PUAppearanceAffectors.h"

#include "engine/scene3d/particles/script/PUScriptKeywords.h"
#include "engine/scene3d/particles/system/PUComponentFactory.h"
#include "engine/scene3d/particles/system/PUDynamicAttribute.h"
#include "engine/scene3d/particles/system/PURandom.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace veved2d {

// Colour

PUColorAffector* PUColorAffector::create() { return autoreleasedComponent(new PUColorAffector()); }

// Blends the two map entries around the particle's age and writes the result to the particle. With
// a total life of 4 and 3 left, t is 1 / 4 = 0.25.
void PUColorAffector::updatePUAffector(PUParticle3D* particle, float /*deltaTime*/)
{
    // An empty map has no entry to read, and stepping on from its end would be undefined. The
    // particle keeps its colour.
    if (_colorMap.empty())
        return;
    // A particle without a life counts as at its end.
    const float t = particle->totalTimeToLive > 0.0f
                        ? (particle->totalTimeToLive - particle->timeToLive) / particle->totalTimeToLive
                        : 1.0f;
    // upper_bound gives the first key above t, so one step back lands on the last key at or below
    // t. With keys 0, 0.5 and 1 and t = 0.5 it finds 1, and first becomes 0.5.
    auto first = _colorMap.upper_bound(t);
    if (first != _colorMap.begin())
        first = std::prev(first);
    // This is end() once t has reached the last key; the last colour then holds unblended.
    auto second = std::next(first);
    Vec4 color = first->second;
    if (second != _colorMap.end()) {
        // Map keys are distinct and sorted, so the divisor is above zero. Between keys 0.2 and
        // 0.6, t = 0.3 gives 0.1 / 0.4 = 0.25, a quarter of the way to the second colour.
        const float fraction = (t - first->first) / (second->first - first->first);
        color = first->second + (second->second - first->second) * fraction;
    }
    if (_colorOperation == CAO_SET) {
        particle->color = color;
    } else {
        // Multiplying by the initial colour, not the current one, keeps the effect from
        // compounding frame after frame.
        const Vec4& initial = particle->initialColor;
        particle->color = Vec4(color.x * initial.x, color.y * initial.y, color.z * initial.z, color.w * initial.w);
    }
}

// A target of another type gets just what the base class copies.
void PUColorAffector::copyAttributesTo(PUAffector* affector)
{
    PUAffector::copyAttributesTo(affector);
    auto* color = dynamic_cast<PUColorAffector*>(affector);
    if (!color || color == this)
        return;
    color->_colorMap = _colorMap;
    color->_colorOperation = _colorOperation;
}

// Scale

PUScaleAffector* PUScaleAffector::create() { return autoreleasedComponent(new PUScaleAffector()); }

// Fills the four slots with a fixed 1 so that they start non-null. The set flags stay false, so
// the update does not read a slot until its setter is called.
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

// Takes ownership of the attribute and deletes the one it replaces. The flag makes
// updatePUAffector read this axis, unless the common XYZ scale is set.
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

// Raising this flag makes the update ignore the per-axis attributes, whichever setter ran first.
void PUScaleAffector::setDynScaleXYZ(PUDynamicAttribute* attribute)
{
    replacePUAttribute(_dynScaleXYZ, attribute);
    _dynScaleXYZSet = true;
}

// Evaluates the attribute at the system's elapsed time or at the particle's timeFraction, as
// _sinceStartSystem chooses. Null counts as a rate of 0.
float PUScaleAffector::valueOf(PUDynamicAttribute* attribute, const PUParticle3D& particle) const
{
    if (!attribute)
        return 0.0f;
    return attribute->getValue(_sinceStartSystem ? puSystemTime(*this) : particle.timeFraction);
}

// The attributes are rates of growth, not factors. With an x value of 3, deltaTime 0.5 and an
// affector scale of 1, a width of 2 becomes 3.5.
void PUScaleAffector::updatePUAffector(PUParticle3D* particle, float deltaTime)
{
    const Vec3& S = _affectorScale;
    float width = 0.0f, height = 0.0f, depth = 0.0f;
    // The common scale wins over the per-axis ones, and this is the one branch that weighs the
    // change by the specialisation factor.
    if (_dynScaleXYZSet) {
        const float d = calculateAffectSpecialisationFactor(particle) * deltaTime * valueOf(_dynScaleXYZ, *particle);
        // Clamped so that shrinking cannot give a negative size: width 1 with d = -1.5 ends at 0.
        // An affector scale of (1, 2, 1) makes the height change twice as fast as the width.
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

// Gives the target clones, since both affectors delete what they hold and a shared pointer would
// be freed twice.
void PUScaleAffector::copyAttributesTo(PUAffector* affector)
{
    PUAffector::copyAttributesTo(affector);
    auto* scale = dynamic_cast<PUScaleAffector*>(affector);
    if (!scale || scale == this)
        return;
    // Fills the slots directly, because the setters would raise the set flags even for untouched
    // defaults.
    replacePUAttribute(scale->_dynScaleX, clonePUAttribute(_dynScaleX));
    replacePUAttribute(scale->_dynScaleY, clonePUAttribute(_dynScaleY));
    replacePUAttribute(scale->_dynScaleZ, clonePUAttribute(_dynScaleZ));
    replacePUAttribute(scale->_dynScaleXYZ, clonePUAttribute(_dynScaleXYZ));
    // The flags must travel with the attributes, as the target's update decides by them what to
    // read.
    scale->_dynScaleXSet = _dynScaleXSet;
    scale->_dynScaleYSet = _dynScaleYSet;
    scale->_dynScaleZSet = _dynScaleZSet;
    scale->_dynScaleXYZSet = _dynScaleXYZSet;
    scale->_sinceStartSystem = _sinceStartSystem;
}

// TextureRotator

PUTextureRotator* PUTextureRotator::create() { return autoreleasedComponent(new PUTextureRotator()); }

PUTextureRotator::PUTextureRotator()
    : _dynRotation(newFixedPUAttribute(0.0f)), _dynRotationSpeed(newFixedPUAttribute(10.0f))
{
}

PUTextureRotator::~PUTextureRotator()
{
    delete _dynRotation;
    delete _dynRotationSpeed;
}

// Takes ownership of the start angle. It is read at emission, so a change affects particles
// emitted afterwards.
void PUTextureRotator::setRotation(PUDynamicAttribute* attribute) { replacePUAttribute(_dynRotation, attribute); }

void PUTextureRotator::setRotationSpeed(PUDynamicAttribute* attribute)
{
    replacePUAttribute(_dynRotationSpeed, attribute);
}

// Samples the start angle at the system time and the speed at the particle's timeFraction. The
// stored speed is what updatePUAffector uses when _useOwnRotationSpeed is set.
void PUTextureRotator::initParticleForEmission(PUParticle3D* particle)
{
    particle->zRotation = _dynRotation ? _dynRotation->getValue(puSystemTime(*this)) : 0.0f;
    particle->zRotationSpeed = _dynRotationSpeed ? _dynRotationSpeed->getValue(particle->timeFraction) : 0.0f;
}

void PUTextureRotator::updatePUAffector(PUParticle3D* particle, float deltaTime)
{
    // An own speed stays as it was drawn at emission. Otherwise the attribute is evaluated afresh,
    // so a curve can change the speed over the particle's life.
    const float speed = _useOwnRotationSpeed
                            ? particle->zRotationSpeed
                            : (_dynRotationSpeed ? _dynRotationSpeed->getValue(particle->timeFraction) : 0.0f);
    _scaledRotationSpeed = speed * deltaTime;
    particle->zRotation += _scaledRotationSpeed;
    // Takes off a full turn so that the angle does not keep growing: 6.2 plus 0.2 gives 6.4, which
    // becomes about 0.117.
    if (particle->zRotation > _twoPiRad)
        particle->zRotation -= _twoPiRad;
}

// Hands clones to the setters, which take ownership and free the target's old attributes.
void PUTextureRotator::copyAttributesTo(PUAffector* affector)
{
    PUAffector::copyAttributesTo(affector);
    auto* rotator = dynamic_cast<PUTextureRotator*>(affector);
    if (!rotator || rotator == this)
        return;
    rotator->setRotation(clonePUAttribute(_dynRotation));
    rotator->setRotationSpeed(clonePUAttribute(_dynRotationSpeed));
    rotator->_useOwnRotationSpeed = _useOwnRotationSpeed;
}

// TextureAnimator

PUTextureAnimator* PUTextureAnimator::create() { return autoreleasedComponent(new PUTextureAnimator()); }

uint16_t PUTextureAnimator::randomCoordinate() const
{
    return randomWholeBetween(_textureCoordsStart, _textureCoordsEnd);
}

// Chooses the first frame and, unless a common time step was set, spreads the animation over the
// particle's life. It takes timeToLive as the full life, so it has to run before that counts down.
void PUTextureAnimator::initParticleForEmission(PUParticle3D* particle)
{
    particle->textureCoordsCurrent = _startRandom ? randomCoordinate() : _textureCoordsStart;
    if (_animationTimeStepSet)
        return;
    // With frames 0 to 3 the span is 3. Looping shows 4 frames, each for a quarter of the life; up
    // and down shows 0 1 2 3 2 1 0, which is 3 * 2 + 1 = 7 steps. The random type gets the whole
    // life as its step.
    const float span = static_cast<float>(_textureCoordsEnd) - static_cast<float>(_textureCoordsStart);
    if (_textureAnimationType == TAT_LOOP)
        particle->textureAnimationTimeStep = particle->timeToLive / (span + 1.0f);
    else if (_textureAnimationType == TAT_UP_DOWN)
        particle->textureAnimationTimeStep = particle->timeToLive / (span * 2.0f + 1.0f);
    else
        particle->textureAnimationTimeStep = particle->timeToLive;
}

// Runs the clock that the particles share when a time step was set. It has to run ahead of the
// frame's updatePUAffector calls, which read _nextIndex.
void PUTextureAnimator::preUpdateAffector(float deltaTime)
{
    if (!_animationTimeStepSet)
        return;
    // Cleared on each call, or one elapsed step would advance the particles in later frames too.
    _nextIndex = false;
    _animationTimeStepCount += deltaTime;
    // The time past the step counts towards the next one. With a step of 0.1 and a deltaTime of
    // 0.06 the count goes to 0.06, then 0.12, which steps and leaves 0.02.
    if (_animationTimeStepCount > _animationTimeStep) {
        _nextIndex = true;
        _animationTimeStepCount -= _animationTimeStep;
    }
}

// Advances the particle either on the shared signal, which moves the particles together, or on its
// own counter against the step worked out at emission.
void PUTextureAnimator::updatePUAffector(PUParticle3D* particle, float deltaTime)
{
    if (_animationTimeStepSet) {
        if (_nextIndex)
            advance(particle);
        return;
    }
    particle->textureAnimationTimeStepCount += deltaTime;
    if (particle->textureAnimationTimeStepCount > particle->textureAnimationTimeStep) {
        particle->textureAnimationTimeStepCount -= particle->textureAnimationTimeStep;
        advance(particle);
    }
}

// Moves the particle on by one frame. Frame and direction live in the particle, so one affector
// can serve many particles at different points of the animation.
void PUTextureAnimator::advance(PUParticle3D* particle) const
{
    uint16_t& current = particle->textureCoordsCurrent;
    if (_textureAnimationType == TAT_LOOP) {
        // The end frame belongs to the loop: with 0 to 3, frame 3 is shown and then goes back to
        // 0.
        current = current < _textureCoordsEnd ? static_cast<uint16_t>(current + 1) : _textureCoordsStart;
    } else if (_textureAnimationType == TAT_UP_DOWN) {
        // At either end the direction turns and the frame moves in the same step, so an end frame
        // is not held twice: 2, 3, 2 and later 1, 0, 1.
        if (particle->textureAnimationDirectionUp) {
            if (current >= _textureCoordsEnd) {
                particle->textureAnimationDirectionUp = false;
                --current;
            } else {
                ++current;
            }
        } else {
            if (current <= _textureCoordsStart) {
                particle->textureAnimationDirectionUp = true;
                ++current;
            } else {
                --current;
            }
        }
    } else {
        current = randomCoordinate();
    }
}

// Copies the settings but not _animationTimeStepCount or _nextIndex, so the target's shared clock
// keeps its own position.
void PUTextureAnimator::copyAttributesTo(PUAffector* affector)
{
    PUAffector::copyAttributesTo(affector);
    auto* animator = dynamic_cast<PUTextureAnimator*>(affector);
    if (!animator || animator == this)
        return;
    animator->_animationTimeStep = _animationTimeStep;
    animator->_animationTimeStepSet = _animationTimeStepSet;
    animator->_textureAnimationType = _textureAnimationType;
    animator->_textureCoordsStart = _textureCoordsStart;
    animator->_textureCoordsEnd = _textureCoordsEnd;
    animator->_startRandom = _startRandom;
}

// GeometryRotator

PUGeometryRotator* PUGeometryRotator::create() { return autoreleasedComponent(new PUGeometryRotator()); }

// The axis gets a default while its flag stays false, so the particles' own axes are used until
// setRotationAxis is called.
PUGeometryRotator::PUGeometryRotator()
    : _dynRotationSpeed(newFixedPUAttribute(10.0f)), _rotationAxis(PUDefaultGeometryRotatorAxis)
{
}

PUGeometryRotator::~PUGeometryRotator() { delete _dynRotationSpeed; }

void PUGeometryRotator::setRotationSpeed(PUDynamicAttribute* attribute)
{
    replacePUAttribute(_dynRotationSpeed, attribute);
}

// Without a set axis the particle gets its own random axis and start orientation; with one, its
// orientation is left as it is.
void PUGeometryRotator::initParticleForEmission(PUParticle3D* particle)
{
    if (!_rotationAxisSet) {
        Quaternion orientation(randomFloatMinus1To1(), randomFloatMinus1To1(), randomFloatMinus1To1(),
                               randomFloatMinus1To1());
        // Random components rarely have length 1, which a rotation quaternion needs; the axis
        // below is normalised likewise.
        orientation.normalize();
        particle->orientation = orientation;
        Vec3 axis(randomFloatMinus1To1(), randomFloatMinus1To1(), randomFloatMinus1To1());
        axis.normalize();
        particle->rotationAxis = axis;
    }
    if (_useOwnRotationSpeed && _dynRotationSpeed)
        particle->rotationSpeed = _dynRotationSpeed->getValue(particle->timeFraction);
}

// Builds this frame's rotation and puts it on top of the particle's orientation, so the turns add
// up. Speed 10 with deltaTime 0.02 gives an angle of 0.2.
void PUGeometryRotator::updatePUAffector(PUParticle3D* particle, float deltaTime)
{
    const float speed = _useOwnRotationSpeed
                            ? particle->rotationSpeed
                            : (_dynRotationSpeed ? _dynRotationSpeed->getValue(particle->timeFraction) : 0.0f);
    _scaledRotationSpeed = deltaTime * speed;
    // A set axis overrides the particle's own, even one drawn at emission before the axis was set.
    const Vec3& axis = _rotationAxisSet ? _rotationAxis : particle->rotationAxis;
    // A zero axis has no rotation; its quaternion would shrink the orientation.
    if (axis.isZero())
        return;
    Quaternion q;
    Quaternion::createFromAxisAngle(axis, _scaledRotationSpeed, &q);
    particle->orientation = q * particle->orientation;
}

void PUGeometryRotator::copyAttributesTo(PUAffector* affector)
{
    PUAffector::copyAttributesTo(affector);
    auto* rotator = dynamic_cast<PUGeometryRotator*>(affector);
    if (!rotator || rotator == this)
        return;
    rotator->setRotationSpeed(clonePUAttribute(_dynRotationSpeed));
    rotator->_useOwnRotationSpeed = _useOwnRotationSpeed;
    // The axis needs its flag, which decides both the axis used for turning and whether new
    // particles are randomised.
    rotator->_rotationAxis = _rotationAxis;
    rotator->_rotationAxisSet = _rotationAxisSet;
}

// Align

PUAlignAffector* PUAlignAffector::create() { return autoreleasedComponent(new PUAlignAffector()); }

// Starts the chain: updatePUAffector aligns a particle to the one stored here and then stores that
// particle in turn.
void PUAlignAffector::firstParticleUpdate(PUParticle3D* particle, float /*deltaTime*/) { _previousParticle = particle; }

// The result depends on the order in which particles are updated. Without a previous particle it
// returns before storing one, so firstParticleUpdate has to come first.
void PUAlignAffector::updatePUAffector(PUParticle3D* particle, float /*deltaTime*/)
{
    if (!_previousParticle)
        return;
    // Runs from this particle to the previous one. From (0, 0, 0) to (0, 3, 4) it has length 5 and
    // direction (0, 0.6, 0.8).
    Vec3 d = _previousParticle->position - particle->position;
    // The length has to be read before normalize, which would make it 1. It becomes the height,
    // while width and depth are passed back unchanged.
    if (_resize)
        particle->setOwnDimensions(particle->width, d.length(), particle->depth);
    d.normalize();
    particle->orientation.x = d.x;
    particle->orientation.y = d.y;
    particle->orientation.z = d.z;
    _previousParticle = particle;
}

// Leaves out _previousParticle, which belongs to this affector's own pass over the particles.
// Copying onto itself is harmless here, so there is no check for it.
void PUAlignAffector::copyAttributesTo(PUAffector* affector)
{
    PUAffector::copyAttributesTo(affector);
    if (auto* align = dynamic_cast<PUAlignAffector*>(affector))
        align->_resize = _resize;
}

// Translators

bool PUColorAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    return readAffectorProperty<PUColorAffector>(compiler, node, [](PUColorAffector& color,
                                                                    const PUAffectorProperty& p) {
        std::string word;
        if (p.is("time_colour", "colour_aff_time_colour")) {
            const auto& values = p.prop.values;
            // The time comes first, then three or four colour components. With four values in all,
            // the last component stays 0.
            if (values.size() != 4 && values.size() != 5)
                return false;
            float time = 0.0f;
            // A NaN key would break the map's order.
            if (!PUScriptTranslator::readFloat(*values.front(), &time) || !std::isfinite(time))
                return false;
            float components[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            int i = 0;
            for (auto it = std::next(values.begin()); it != values.end(); ++it, ++i)
                PUScriptTranslator::readFloat(**it, &components[i]);
            // The values 0.5 1 0 0 1 store the colour (1, 0, 0, 1) at half the life.
            color.addColor(time, Vec4(components[0], components[1], components[2], components[3]));
            return true;
        }
        if (p.is("colour_operation") && p.word(&word)) {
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

// Ties a script word to its setter, so the property form and the object form below share one
// table.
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
            // A new attribute owned by the caller, or null if the value is not a single number.
            // The setter takes it over, so it must not be deleted here.
            PUDynamicAttribute* attribute = p.fixedAttribute();
            if (!attribute)
                return false;
            (scale.*row.set)(attribute);
            return true;
        }
        return false;
    });
}

// Takes the same words written as objects and stops at the first row that accepts the node.
bool PUScaleAffectorTranslator::translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node)
{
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
        // The word is settled before fixedAttribute allocates, since returning false after that
        // would leak the attribute.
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
    return readAffectorAttributeObject<PUTextureRotator>(compiler, node, {"rotation_speed", "tex_rot_speed"},
                                                         &PUTextureRotator::setRotationSpeed)
           || readAffectorAttributeObject<PUTextureRotator>(compiler, node, {"rotation", "tex_rot_rotation"},
                                                            &PUTextureRotator::setRotation);
}

// Each branch tests the word and reads its value in one condition, so a known word with a bad
// value falls through to the final return false.
bool PUTextureAnimatorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    return readAffectorProperty<PUTextureAnimator>(compiler, node, [](PUTextureAnimator& animator,
                                                                      const PUAffectorProperty& p) {
        float value = 0.0f;
        unsigned int coordinate = 0;
        bool flag = false;
        std::string word;
        if (p.is("time_step", "time_step_animation") && p.real(&value)) {
            // Setting a step switches the animator from a step per particle life to the shared
            // clock in preUpdateAffector.
            animator.setAnimationTimeStep(value);
        } else if (p.is("start_texture_coords_range", "texture_coords_start") && p.uint(&coordinate)) {
            animator.setTextureCoordsStart(static_cast<uint16_t>(coordinate));
        } else if (p.is("end_texture_coords_range", "texture_coords_end") && p.uint(&coordinate)) {
            animator.setTextureCoordsEnd(static_cast<uint16_t>(coordinate));
        } else if (p.is("texture_animation_type") && p.word(&word)) {
            if (word == "loop")
                animator.setTextureAnimationType(PUTextureAnimator::TAT_LOOP);
            else if (word == "up_down")
                animator.setTextureAnimationType(PUTextureAnimator::TAT_UP_DOWN);
            else if (word == "random")
                animator.setTextureAnimationType(PUTextureAnimator::TAT_RANDOM);
            else
                return false;
        } else if (p.is("texture_start_random") && p.flag(&flag)) {
            animator.setStartRandom(flag);
        } else {
            return false;
        }
        return true;
    });
}

bool PUGeometryRotatorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    return readAffectorProperty<PUGeometryRotator>(compiler, node, [](PUGeometryRotator& rotator,
                                                                      const PUAffectorProperty& p) {
        bool flag = false;
        Vec3 axis;
        if (p.is("use_own_rotation", "geom_rot_use_own_rotation") && p.flag(&flag)) {
            rotator.setUseOwnRotationSpeed(flag);
            return true;
        }
        // A scripted axis also turns off the random axis and orientation that particles get at
        // emission.
        if (p.is("rotation_axis", "geom_rot_axis") && p.vector(&axis)) {
            rotator.setRotationAxis(axis);
            return true;
        }
        // Null stands for another word as well as for a bad number; both are refused alike.
        PUDynamicAttribute* attribute =
            p.is("rotation_speed", "geom_rot_rotation_speed") ? p.fixedAttribute() : nullptr;
        if (!attribute)
            return false;
        rotator.setRotationSpeed(attribute);
        return true;
    });
}

// The speed alone has an object form; the flag and the axis are read as properties.
bool PUGeometryRotatorTranslator::translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    return readAffectorAttributeObject<PUGeometryRotator>(compiler, node,
                                                          {"rotation_speed", "geom_rot_rotation_speed"},
                                                          &PUGeometryRotator::setRotationSpeed);
}

bool PUAlignAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    return readAffectorProperty<PUAlignAffector>(compiler, node, [](PUAlignAffector& align,
                                                                    const PUAffectorProperty& p) {
        bool flag = false;
        if (!p.is("resize", "align_aff_resize") || !p.flag(&flag))
            return false;
        align.setResize(flag);
        return true;
    });
}

} // namespace veved2d

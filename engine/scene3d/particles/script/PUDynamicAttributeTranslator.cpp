/*
 * Builds a fixed, random, curved or oscillating attribute from a script object. The object's name
 * selects the kind, then its children are walked once and a known property is applied only when it
 * suits that kind. The result is left both in the translator and in the node's context, which is
 * how the emitter translator can still reach it once its local translator is gone.
 */
#include "engine/scene3d/particles/script/PUDynamicAttributeTranslator.h"

#include "engine/scene3d/particles/script/PUScriptKeywords.h"
#include "engine/scene3d/particles/system/PUDynamicAttribute.h"

namespace veved2d {

namespace {

PUDynamicAttribute* createFor(const std::string& name)
{
    if (name == kw_dyn_random)
        return new PUDynamicAttributeRandom();
    if (name == kw_dyn_curved_linear)
        return new PUDynamicAttributeCurved(PUInterpolationType::Linear);
    if (name == kw_dyn_curved_spline)
        return new PUDynamicAttributeCurved(PUInterpolationType::Spline);
    if (name == kw_dyn_oscillate)
        return new PUDynamicAttributeOscillate();
    // Any other name gives a fixed attribute, so the result is never null.
    return new PUDynamicAttributeFixed();
}

} // namespace

void PUDynamicAttributeTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    if (!node || node->type != PUAbstractNodeType::Object)
        return;
    auto* obj = static_cast<PUObjectAbstractNode*>(node);
    PUDynamicAttribute* attribute = createFor(obj->name);
    _dynamicAttribute = attribute;
    // A cast that does not match the kind just made gives null, and that null is the test below
    // for whether a property applies.
    auto* random = dynamic_cast<PUDynamicAttributeRandom*>(attribute);
    auto* curved = dynamic_cast<PUDynamicAttributeCurved*>(attribute);
    auto* oscillate = dynamic_cast<PUDynamicAttributeOscillate*>(attribute);

    for (PUAbstractNode* child : obj->children) {
        if (child->type == PUAbstractNodeType::Object) {
            translateNestedObject(compiler, child);
            continue;
        }
        if (child->type != PUAbstractNodeType::Property) {
            onUnknownNode(compiler, child);
            continue;
        }
        auto* prop = static_cast<PUPropertyAbstractNode*>(child);
        const std::string& name = prop->name;
        float value = 0.0f;
        // Reads a single real when the attribute is of the wanted kind.
        auto real = [&](const void* kind) {
            // The kind is tested first, so for an attribute of another kind the property is
            // neither validated nor read: a minimum given to a curve is dropped silently.
            return kind && validateProperty(compiler, prop, name, PUValueKind::Real) &&
                   readFloat(*prop->values.front(), &value);
        };
        if (name == kw_min) {
            if (real(random))
                random->setMin(value);
        } else if (name == kw_max) {
            if (real(random))
                random->setMax(value);
        } else if (name == kw_control_point) {
            Vec2 point;
            if (curved && validateProperty(compiler, prop, name, PUValueKind::Vec2) &&
                readVec2(prop->values.begin(), prop->values.end(), &point))
                curved->addControlPoint(point.x, point.y);
        } else if (name == kw_oscillate_frequency) {
            if (real(oscillate))
                oscillate->setFrequency(value);
        } else if (name == kw_oscillate_phase) {
            if (real(oscillate))
                oscillate->setPhase(value);
        } else if (name == kw_oscillate_base) {
            if (real(oscillate))
                oscillate->setBase(value);
        } else if (name == kw_oscillate_amplitude) {
            if (real(oscillate))
                oscillate->setAmplitude(value);
        } else if (name == kw_oscillate_type) {
            std::string word;
            if (oscillate && validateProperty(compiler, prop, name, PUValueKind::String) &&
                readString(*prop->values.front(), &word)) {
                // Any other word keeps the oscillation type the attribute already had.
                if (word == kw_sine)
                    oscillate->setOscillationType(PUOscillationType::Sine);
                else if (word == kw_square)
                    oscillate->setOscillationType(PUOscillationType::Square);
            }
        } else {
            // Reached only for names outside the list above; a known name on the wrong kind of
            // attribute is not reported here.
            onUnknownProperty(compiler, prop);
        }
    }

    // Has to follow the loop, once all the control points have been added.
    if (curved)
        curved->processControlPoints();
    obj->context = _dynamicAttribute;
}

PUDynamicAttribute* PUDynamicAttributeTranslator::getDynamicAttribute() const
{
    return _dynamicAttribute;
}

} // namespace veved2d

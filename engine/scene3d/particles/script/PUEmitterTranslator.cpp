/*
 * Turns an emitter script object into an engine emitter. translatePUComponent drives the work
 * through callbacks that create the emitter and apply the shared properties and child objects. A
 * table links attribute words to emitter setters, so the same word works with a plain number,
 * which becomes a fixed attribute, or as a child object, which goes through the dynamic attribute
 * translator. The callbacks share the emitter through a member, so creation has to come before the
 * others.
 */
#include "engine/scene3d/particles/script/PUEmitterTranslator.h"

#include "engine/scene3d/particles/script/PUDynamicAttributeTranslator.h"
#include "engine/scene3d/particles/script/PUTechniqueTranslator.h"
#include "engine/scene3d/particles/system/PUComponentFactory.h"
#include "engine/scene3d/particles/system/PUDynamicAttribute.h"
#include "engine/scene3d/particles/system/PUEmitterFactory.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"

namespace veved2d {

namespace {

// The attributes an emitter takes as a real or as a child object.
struct AttributeRow {
    // Matched against a property's name and also against a child object's class.
    const char* word;
    void (PUEmitter::*set)(PUDynamicAttribute*);
    void (PUEmitter::*markSet)(bool); // the attribute's flag, or none
};

// A row with a flag setter gets that flag raised along with the value: "duration" calls
// setDynDuration and then setDynDurationSet(true), while "mass" calls setDynParticleMass alone.
const AttributeRow kAttributes[] = {
    {"emission_rate", &PUEmitter::setDynEmissionRate, nullptr},
    {"time_to_live", &PUEmitter::setDynTotalTimeToLive, nullptr},
    {"mass", &PUEmitter::setDynParticleMass, nullptr},
    {"velocity", &PUEmitter::setDynVelocity, nullptr},
    {"duration", &PUEmitter::setDynDuration, &PUEmitter::setDynDurationSet},
    {"repeat_delay", &PUEmitter::setDynRepeatDelay, &PUEmitter::setDynRepeatDelaySet},
    {"angle", &PUEmitter::setDynAngle, nullptr},
    {"all_particle_dimensions", &PUEmitter::setDynParticleAllDimensions, &PUEmitter::setDynParticleAllDimensionsSet},
    {"particle_width", &PUEmitter::setDynParticleWidth, &PUEmitter::setDynParticleWidthSet},
    {"particle_height", &PUEmitter::setDynParticleHeight, &PUEmitter::setDynParticleHeightSet},
    {"particle_depth", &PUEmitter::setDynParticleDepth, &PUEmitter::setDynParticleDepthSet},
};

// An exact match by linear search; null tells the callers that the word is not an attribute.
const AttributeRow* attributeRow(const std::string& word)
{
    for (const AttributeRow& row : kAttributes)
        if (word == row.word)
            return &row;
    return nullptr;
}

void setAttribute(PUEmitter* emitter, const AttributeRow& row, PUDynamicAttribute* attribute)
{
    (emitter->*row.set)(attribute);
    if (row.markSet)
        (emitter->*row.markSet)(true);
}

// The common emitter properties; false for another name or bad values.
bool commonEmitterProperty(PUScriptCompiler* compiler, PUEmitter* emitter, const PUPropertyAbstractNode& prop)
{
    const std::string& name = prop.name;
    const auto& values = prop.values;
    auto one = [&](PUValueKind kind) { return singleValueOf(compiler, prop, kind); };
    auto quaternion = [&](Quaternion* q) {
        // Unlike the colour helper below, this checks only the count and leaves the rest to
        // readQuaternion.
        return values.size() == 4 && PUScriptTranslator::readQuaternion(values.begin(), values.end(), q);
    };
    auto colour = [&](Vec4* c) {
        return PUScriptTranslator::validateProperty(compiler, &prop, name, PUValueKind::Colour)
               && PUScriptTranslator::readVec4(values.begin(), values.end(), c);
    };
    // Keeps the low 16 bits of the value, so 7 stays 7 and 65537 becomes 1. The output is written
    // only on success.
    auto coords = [&](uint16_t* out) {
        unsigned int value = 0;
        const PUAbstractNode* v = one(PUValueKind::UInt);
        if (!v || !PUScriptTranslator::readUInt(*v, &value))
            return false;
        *out = static_cast<uint16_t>(value & 0xFFFFu);
        return true;
    };

    // Attribute words are tried before the plain names below. "mass 2.5" finds its row, reads 2.5
    // and gives the emitter a fixed attribute holding 2.5.
    if (const AttributeRow* row = attributeRow(name)) {
        float value = 0.0f;
        const PUAbstractNode* v = one(PUValueKind::Real);
        if (!v || !PUScriptTranslator::readFloat(*v, &value))
            return false;
        // Allocated only after the value has been read, so the failing return above leaves nothing
        // to free.
        auto* fixed = new PUDynamicAttributeFixed();
        fixed->setValue(value);
        setAttribute(emitter, *row, fixed);
        return true;
    }
    bool flag = false;
    Vec3 vector;
    Quaternion q;
    Vec4 c;
    uint16_t tex = 0;
    // The four switches share one read, so a bad value returns before any of their setters runs.
    if (name == "enabled" || name == "auto_direction" || name == "keep_local" || name == "force_emission") {
        const PUAbstractNode* v = one(PUValueKind::Bool);
        if (!v || !PUScriptTranslator::readBool(*v, &flag))
            return false;
        if (name == "enabled")
            emitter->setEnabled(flag);
        else if (name == "auto_direction")
            emitter->setAutoDirection(flag);
        else if (name == "keep_local")
            emitter->setKeepLocal(flag);
        else
            emitter->setForceEmission(flag);
    } else if (name == "position" || name == "direction") {
        // Exactly three values are needed; with two or four, neither setter is called.
        if (!PUScriptTranslator::validateProperty(compiler, &prop, name, PUValueKind::Vec3) || values.size() != 3
            || !PUScriptTranslator::readVec3(values.begin(), values.end(), &vector))
            return false;
        if (name == "position")
            emitter->setLocalPosition(vector);
        else
            emitter->setParticleDirection(vector);
    } else if (name == "orientation") {
        if (!quaternion(&q))
            return false;
        emitter->setParticleOrientation(q);
    } else if (name == "start_orientation_range" || name == "range_start_orientation") {
        // Both spellings set the same range start. The range end and the texture coordinate ranges
        // below accept two spellings in the same way.
        if (!quaternion(&q))
            return false;
        emitter->setParticleOrientationRangeStart(q);
    } else if (name == "end_orientation_range" || name == "range_end_orientation") {
        if (!quaternion(&q))
            return false;
        emitter->setParticleOrientationRangeEnd(q);
    } else if (name == "start_texture_coords_range" || name == "start_texture_coords") {
        if (!coords(&tex))
            return false;
        emitter->setParticleTextureCoordsRangeStart(tex);
    } else if (name == "end_texture_coords_range" || name == "end_texture_coords") {
        if (!coords(&tex))
            return false;
        emitter->setParticleTextureCoordsRangeEnd(tex);
    } else if (name == "texture_coords") {
        if (!coords(&tex))
            return false;
        emitter->setParticleTextureCoords(tex);
    } else if (name == "start_colour_range") {
        if (!colour(&c))
            return false;
        emitter->setParticleColorRangeStart(c);
    } else if (name == "end_colour_range") {
        if (!colour(&c))
            return false;
        emitter->setParticleColorRangeEnd(c);
    } else if (name == "colour") {
        if (!colour(&c))
            return false;
        emitter->setParticleColor(c);
    } else if (name == "emits") {
        // Takes a type word and an optional name; no values, or more than two, count as bad.
        if (values.empty() || values.size() > 2)
            return false;
        std::string word;
        PUParticleType type;
        // An unknown word leaves the emitted type alone without failing the property, so a name in
        // second place is still set.
        if (PUScriptTranslator::readString(*values.front(), &word) && particleTypeOfWord(word, &type))
            emitter->setEmitsType(type);
        std::string emitsName;
        if (values.size() == 2 && PUScriptTranslator::readString(*values.back(), &emitsName))
            emitter->setEmitsName(emitsName);
    } else {
        return false;
    }
    return true;
}

// An attribute given as a child object; "camera_dependency" is taken and
// ignored.
bool commonEmitterObject(PUScriptCompiler* compiler, PUEmitter* emitter, PUObjectAbstractNode* child)
{
    if (child->cls == "camera_dependency")
        return true;
    // The class selects the attribute and the object's name its kind: in "emission_rate
    // dyn_random" the row comes from emission_rate, while the translator reads dyn_random.
    const AttributeRow* row = attributeRow(child->cls);
    if (!row)
        return false;
    PUDynamicAttributeTranslator translator;
    // Cleared so that the check after the translation sees only what this call stored, not an
    // earlier pointer.
    child->context = nullptr;
    translator.translate(compiler, child);
    if (child->context)
        setAttribute(emitter, *row, static_cast<PUDynamicAttribute*>(child->context));
    // A child with a known attribute class counts as handled whether or not an attribute came out
    // of it.
    return true;
}

} // namespace

void PUEmitterTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    PUEmitterFactory* factory = PUEmitterFactory::Instance();
    PUComponentFrame frame;
    frame.translator = [factory](const std::string& type) { return factory->getTranslator(type); };
    frame.create = [&](const std::string& type, PUObjectAbstractNode* obj) -> void* {
        PUEmitter* emitter = factory->createEmitter(type);
        // Set before the null test because the shared callbacks below work on _emitter, not on the
        // pointer returned from here. A failed creation also clears the emitter of an earlier
        // call.
        _emitter = emitter;
        if (!emitter)
            return nullptr;
        emitter->setEmitterType(type);
        // When no enclosing system is found, the emitter is still made and returned, just not
        // added to one.
        if (PUParticleSystem3D* system = parentParticleSystem(obj, "technique"))
            system->addEmitter(emitter);
        // The name is optional: with no value, or one that cannot be read, setName is not called.
        if (!obj->values.empty()) {
            std::string name;
            if (readString(*obj->values.front(), &name))
                emitter->setName(name);
        }
        return emitter;
    };
    // These callbacks refer to variables of this call, so the frame must not be used after
    // translate() returns.
    frame.common = [&](const PUPropertyAbstractNode& prop) { return commonEmitterProperty(compiler, _emitter, prop); };
    frame.commonObject = [&](PUObjectAbstractNode* child) { return commonEmitterObject(compiler, _emitter, child); };
    translatePUComponent(*this, compiler, node, frame);
}

PUEmitter* PUEmitterTranslator::getEmitter() const
{
    return _emitter;
}

} // namespace veved2d

/*
 * Turns an affector script object into an engine affector. The translator fills a frame with
 * callbacks that look up the type's translator, create the affector and read the shared
 * properties, then hands it to translatePUComponent, which drives the work. The create callback
 * stores the new affector in the member that the property callback reads, so creation has to come
 * first.
 */
#include "engine/scene3d/particles/script/PUAffectorTranslator.h"

#include "engine/scene3d/particles/script/PUTechniqueTranslator.h"
#include "engine/scene3d/particles/system/PUAffectorFactory.h"
#include "engine/scene3d/particles/system/PUComponentFactory.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"

namespace veved2d {

namespace {

// Applies one shared property. False means that the name is not one of these or that its values
// could not be used, and then the affector is left as it was.
bool commonAffectorProperty(PUScriptCompiler* compiler, PUAffector* affector, const PUPropertyAbstractNode& prop)
{
    const std::string& name = prop.name;
    if (name == "enabled") {
        bool flag = false;
        const PUAbstractNode* v = singleValueOf(compiler, prop, PUValueKind::Bool);
        if (!v || !PUScriptTranslator::readBool(*v, &flag))
            return false;
        affector->setEnabled(flag);
    } else if (name == "position") {
        Vec3 position;
        // Exactly three values are needed: "position 1 2" fails and no position is set.
        if (!PUScriptTranslator::validateProperty(compiler, &prop, name, PUValueKind::Vec3) || prop.values.size() != 3
            || !PUScriptTranslator::readVec3(prop.values.begin(), prop.values.end(), &position))
            return false;
        affector->setLocalPosition(position);
    } else if (name == "mass_affector") {
        float mass = 0.0f;
        const PUAbstractNode* v = singleValueOf(compiler, prop, PUValueKind::Real);
        if (!v || !PUScriptTranslator::readFloat(*v, &mass))
            return false;
        affector->setMass(mass);
    } else if (name == "affect_specialisation") {
        std::string word;
        const PUAbstractNode* v = singleValueOf(compiler, prop, PUValueKind::String);
        if (!v || !PUScriptTranslator::readString(*v, &word))
            return false;
        // An unlisted word changes nothing yet still counts as handled, since the function goes on
        // to return true.
        if (word == "special_default")
            affector->setAffectSpecialisation(PUAffector::AffectSpecialisation::Default);
        else if (word == "special_ttl_increase")
            affector->setAffectSpecialisation(PUAffector::AffectSpecialisation::TtlIncrease);
        else if (word == "special_ttl_decrease")
            affector->setAffectSpecialisation(PUAffector::AffectSpecialisation::TtlDecrease);
    } else if (name == "exclude_emitter") {
        if (prop.values.empty())
            return false;
        // Each readable name is added; a value that cannot be read is skipped without failing the
        // rest.
        for (const PUAbstractNode* value : prop.values) {
            std::string emitterName;
            if (PUScriptTranslator::readString(*value, &emitterName))
                affector->addEmitterToExclude(emitterName);
        }
    } else {
        return false;
    }
    return true;
}

} // namespace

void PUAffectorTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    PUAffectorFactory* factory = PUAffectorFactory::Instance();
    PUComponentFrame frame;
    frame.translator = [factory](const std::string& type) { return factory->getTranslator(type); };
    frame.create = [&](const std::string& type, PUObjectAbstractNode* obj) -> void* {
        PUAffector* affector = factory->createAffector(type);
        // Stored before the null test, so a type the factory cannot create makes getAffector()
        // return null and not an earlier affector.
        _affector = affector;
        if (!affector)
            return nullptr;
        affector->setAffectorType(type);
        // When no enclosing system is found, the affector is still named and returned, just not
        // added to one.
        if (PUParticleSystem3D* system = parentParticleSystem(obj, "technique"))
            system->addAffector(affector);
        std::string name;
        if (!obj->values.empty() && readString(*obj->values.front(), &name))
            affector->setName(name);
        return affector;
    };
    frame.common = [&](const PUPropertyAbstractNode& prop) {
        return commonAffectorProperty(compiler, _affector, prop);
    };
    translatePUComponent(*this, compiler, node, frame);
}

PUAffector* PUAffectorTranslator::getAffector() const
{
    return _affector;
}

} // namespace veved2d

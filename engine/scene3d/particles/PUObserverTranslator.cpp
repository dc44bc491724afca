/*
 * Builds observers from script nodes by filling a PUComponentFrame with three callbacks and
 * passing it to translatePUComponent. One finds the type's translator, one creates the observer
 * and adds it to its particle system, and one applies the properties common to observers. The
 * created observer is kept in _observer, which links the creating callback to the property
 * callback.
 */
#include "engine/scene3d/particles/PUObserverTranslator.h"

#include "engine/scene3d/particles/PUComponentFactory.h"
#include "engine/scene3d/particles/PUObserverFactory.h"
#include "engine/scene3d/particles/PUParticleSystem3D.h"
#include "engine/scene3d/particles/PUTechniqueTranslator.h"

namespace veved2d {

namespace {

// Returns true when the property was taken as one of the four common ones; false means that the
// name is not among them or that its value could not be read.
bool commonObserverProperty(PUScriptCompiler* compiler, PUObserver* observer, const PUPropertyAbstractNode& prop)
{
    const std::string& name = prop.name;
    bool flag = false;
    float interval = 0.0f;
    std::string word;
    if (name == "enabled" || name == "observe_until_event") {
        const PUAbstractNode* v = singleValueOf(compiler, prop, PUValueKind::Bool);
        if (!v || !PUScriptTranslator::readBool(*v, &flag))
            return false;
        if (name == "enabled")
            observer->setEnabled(flag);
        else
            observer->setObserveUntilEvent(flag);
    } else if (name == "observe_particle_type") {
        const PUAbstractNode* v = singleValueOf(compiler, prop, PUValueKind::String);
        if (!v || !PUScriptTranslator::readString(*v, &word))
            return false;
        PUParticleType type;
        // A word that names no particle type leaves the observer unchanged, yet the property still
        // counts as handled.
        if (particleTypeOfWord(word, &type))
            observer->setParticleTypeToObserve(type);
    } else if (name == "observe_interval") {
        const PUAbstractNode* v = singleValueOf(compiler, prop, PUValueKind::Real);
        if (!v || !PUScriptTranslator::readFloat(*v, &interval))
            return false;
        observer->setObserveInterval(interval);
    } else {
        return false;
    }
    return true;
}

} // namespace

void PUObserverTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    PUObserverFactory* factory = PUObserverFactory::Instance();
    PUComponentFrame frame;
    frame.translator = [factory](const std::string& type) { return factory->getTranslator(type); };
    frame.create = [&](const std::string& type, PUObjectAbstractNode* obj) -> void* {
        PUObserver* observer = factory->createObserver(type);
        _observer = observer;
        if (!observer)
            return nullptr;
        observer->setObserverType(type);
        // Without a system from a "technique" parent the observer is still created and returned,
        // just not added to a system here.
        if (PUParticleSystem3D* system = parentParticleSystem(obj, "technique"))
            system->addObserver(observer);
        std::string name;
        if (!obj->values.empty() && readString(*obj->values.front(), &name))
            observer->setName(name);
        return observer;
    };
    // _observer is read when the callback runs, not when it is made, so creation must have
    // succeeded before a property is passed in.
    frame.common = [&](const PUPropertyAbstractNode& prop) {
        return commonObserverProperty(compiler, _observer, prop);
    };
    translatePUComponent(*this, compiler, node, frame);
}

} // namespace veved2d

/*
 * Turns an observer node into a PUObserver and attaches it to the particle system of its
 * technique. translate fills a PUComponentFrame with callbacks that create the observer and read
 * its common properties, and translatePUComponent is handed that frame to work with. While that
 * call runs, new observers stay on a file-wide stack, which observerOfContext searches to
 * recognise an untyped context pointer as an observer.
 */
#include "engine/scene3d/particles/script/PUObserverTranslator.h"

#include "engine/scene3d/particles/script/PUTechniqueTranslator.h"
#include "engine/scene3d/particles/system/PUComponentFactory.h"
#include "engine/scene3d/particles/system/PUObserverFactory.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"

#include <vector>

namespace veved2d {

namespace {

// The observers whose objects are being walked, innermost last.
std::vector<PUObserver*>& observersInTranslation()
{
    static std::vector<PUObserver*> observers;
    return observers;
}

// True means the property was dealt with here; an unknown name and an unreadable value both give
// false. A word that particleTypeOfWord does not accept still gives true and leaves the observed
// type as it was.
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
        // Stored before the null check, so a type the factory cannot create also clears the result
        // of an earlier translation.
        _observer = observer;
        if (!observer)
            return nullptr;
        observer->setObserverType(type);
        observersInTranslation().push_back(observer);
        if (PUParticleSystem3D* system = parentParticleSystem(obj, "technique"))
            system->addObserver(observer);
        // The node's name already holds the type, so the observer's own name is the first value
        // after it: "observer OnClear first" has type OnClear and name "first".
        std::string name;
        if (!obj->values.empty() && readString(*obj->values.front(), &name))
            observer->setName(name);
        return observer;
    };
    frame.common = [&](const PUPropertyAbstractNode& prop) {
        return commonObserverProperty(compiler, _observer, prop);
    };
    // The depth is taken before the walk and restored after it, which drops whatever this call
    // pushed, even if nothing was created, and keeps the entries of enclosing translations.
    const size_t depth = observersInTranslation().size();
    translatePUComponent(*this, compiler, node, frame);
    observersInTranslation().resize(depth);
}

PUObserver* observerOfContext(const void* context)
{
    // Only addresses are compared and the context is never dereferenced, so a pointer to another
    // kind of object just finds no match.
    for (PUObserver* observer : observersInTranslation())
        if (observer == context)
            return observer;
    return nullptr;
}

PUObserver* PUObserverTranslator::getObserver() const
{
    return _observer;
}

} // namespace veved2d

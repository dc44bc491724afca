/*
 * Turns a behaviour script object into an engine behaviour through callbacks handed to
 * translatePUComponent. The frame gets no callback for shared properties, only the type lookup and
 * the creation step.
 */
#include "engine/scene3d/particles/script/PUBehaviourTranslator.h"

#include "engine/scene3d/particles/observers/PUBehaviour.h"
#include "engine/scene3d/particles/script/PUTechniqueTranslator.h"
#include "engine/scene3d/particles/system/PUComponentFactory.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"

namespace veved2d {

void PUBehaviourTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    PUBehaviourManager* registry = PUBehaviourManager::Instance();
    PUComponentFrame frame;
    frame.translator = [registry](const std::string& type) { return registry->getTranslator(type); };
    frame.create = [&](const std::string& type, PUObjectAbstractNode* obj) -> void* {
        PUBehaviour* behaviour = registry->createBehaviour(type);
        // Stored even when null, so getBehaviour() does not go on returning the behaviour of an
        // earlier call.
        _behaviour = behaviour;
        if (!behaviour)
            return nullptr;
        behaviour->setBehaviourType(type);
        // When no system is found, the behaviour is still returned but registered nowhere.
        if (PUParticleSystem3D* system = parentParticleSystem(obj, "technique"))
            system->addBehaviourTemplate(behaviour);
        return behaviour;
    };
    translatePUComponent(*this, compiler, node, frame);
}

PUBehaviour* PUBehaviourTranslator::getBehaviour() const
{
    return _behaviour;
}

} // namespace veved2d

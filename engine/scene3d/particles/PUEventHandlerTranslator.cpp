/*
 * Builds event handlers from script nodes by giving translatePUComponent two callbacks: one looks
 * up the type's translator in the manager, the other creates the handler, attaches it to an
 * enclosing observer and names it.
 */
#include "engine/scene3d/particles/PUEventHandlerTranslator.h"

#include "engine/scene3d/particles/PUComponentFactory.h"
#include "engine/scene3d/particles/PUEventHandlers.h"
#include "engine/scene3d/particles/PUObserver.h"

namespace veved2d {

void PUEventHandlerTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    PUEventHandlerManager* registry = PUEventHandlerManager::Instance();
    PUComponentFrame frame;
    frame.translator = [registry](const std::string& type) { return registry->getTranslator(type); };
    frame.create = [&](const std::string& type, PUObjectAbstractNode* obj) -> void* {
        PUEventHandler* handler = registry->createEventHandler(type);
        // Stored before the null check, so a failed creation replaces the handler of an earlier
        // call with null.
        _handler = handler;
        if (!handler)
            return nullptr;
        handler->setEventHandlerType(type);
        const PUAbstractNode* parent = obj->parent;
        // Only a parent of class "observer" has its context read as a PUObserver; under another
        // parent the handler is created but attached to nothing here.
        if (parent && parent->type == PUAbstractNodeType::Object && parent->context
            && static_cast<const PUObjectAbstractNode*>(parent)->cls == "observer")
            static_cast<PUObserver*>(parent->context)->addEventHandler(handler);
        std::string name;
        if (!obj->values.empty() && readString(*obj->values.front(), &name))
            handler->setName(name);
        return handler;
    };
    translatePUComponent(*this, compiler, node, frame);
}

} // namespace veved2d

/*
 * Turns an event handler script object into an engine handler through callbacks given to
 * translatePUComponent, and attaches it to the enclosing observer. That observer is found through
 * the parent node's context, so it must have been recorded there before its handlers are
 * translated.
 */
#include "engine/scene3d/particles/script/PUEventHandlerTranslator.h"

#include "engine/scene3d/particles/observers/PUEventHandlers.h"
#include "engine/scene3d/particles/observers/PUObserver.h"
#include "engine/scene3d/particles/script/PUObserverTranslator.h"
#include "engine/scene3d/particles/system/PUComponentFactory.h"

namespace veved2d {

void PUEventHandlerTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    PUEventHandlerManager* registry = PUEventHandlerManager::Instance();
    PUComponentFrame frame;
    frame.translator = [registry](const std::string& type) { return registry->getTranslator(type); };
    frame.create = [&](const std::string& type, PUObjectAbstractNode* obj) -> void* {
        PUEventHandler* handler = registry->createEventHandler(type);
        // Stored even when null, so getEventHandler() does not go on returning an earlier handler.
        _handler = handler;
        if (!handler)
            return nullptr;
        handler->setEventHandlerType(type);
        // Only an observer being translated: a context is not typed.
        if (PUObserver* observer = obj->parent ? observerOfContext(obj->parent->context) : nullptr)
            observer->addEventHandler(handler);
        std::string name;
        // The name is optional: without a readable first value, setName is not called.
        if (!obj->values.empty() && readString(*obj->values.front(), &name))
            handler->setName(name);
        return handler;
    };
    translatePUComponent(*this, compiler, node, frame);
}

PUEventHandler* PUEventHandlerTranslator::getEventHandler() const
{
    return _handler;
}

} // namespace veved2d

/*
 * Keeps its owner updating each frame by scheduling it from both onAdd and onEnter. The remaining
 * hooks are empty, and neither onExit nor onRemove unschedules the owner.
 */
#include "engine/editor-support/studio/components/ComController.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/older/SerData.h"
#include "engine/scene2d/nodes/Node.h"

namespace vevedstudio {

namespace {
const veved2d::ObjectFactory::TInfo comControllerFactoryRecord("ComController", &ComController::createInstance);
}

const char* const ComController::COMPONENT_NAME = "CCComController";

ComController* ComController::create()
{
    return createComponent<ComController>();
}

veved2d::Ref* ComController::createInstance()
{
    return create();
}

ComController::ComController()
{
    _name = COMPONENT_NAME;
}

bool ComController::init()
{
    return true;
}

void ComController::onEnter()
{
    // A component may have no owner yet; the call is then skipped, and a later hook can schedule
    // it.
    if (_owner)
        _owner->scheduleUpdate();
}

void ComController::onAdd()
{
    if (_owner)
        _owner->scheduleUpdate();
}

void ComController::onExit() {}
void ComController::onRemove() {}
void ComController::update(float) {}

} // namespace vevedstudio

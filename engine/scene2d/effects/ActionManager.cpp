#include "engine/scene2d/effects/ActionManager.h"

namespace veved2d {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() = default;

// No actions exist yet, so there is nothing to run, stop, pause or resume.

void ActionManager::update(float)
{
}

void ActionManager::removeAllActionsFromTarget(Ref*)
{
}

void ActionManager::pauseTarget(Ref*)
{
}

void ActionManager::resumeTarget(Ref*)
{
}

} // namespace veved2d

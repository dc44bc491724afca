#include "engine/scene2d/effects/ActionManager.h"

namespace veved2d {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() = default;

void ActionManager::update(float)
{
    // No actions run yet.
}

} // namespace veved2d

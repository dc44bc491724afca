#include "engine/editor-support/studio/ActionManagerEx.h"

namespace vevedstudio {

namespace {
ActionManagerEx* sharedActionManager = nullptr;
}

ActionManagerEx* ActionManagerEx::getInstance()
{
    if (!sharedActionManager)
        sharedActionManager = new ActionManagerEx();
    return sharedActionManager;
}

void ActionManagerEx::destroyInstance()
{
    delete sharedActionManager;
    sharedActionManager = nullptr;
}

} // namespace vevedstudio

#pragma once

#include "engine/base/Ref.h"

namespace veved2d {

// Runs the actions of every target. The director schedules its update
// with the system priority, before every other per-frame update.
class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Advances every running action by the seconds.
    virtual void update(float dt);

    virtual void removeAllActionsFromTarget(Ref* target);
    virtual void pauseTarget(Ref* target);
    virtual void resumeTarget(Ref* target);
};

} // namespace veved2d

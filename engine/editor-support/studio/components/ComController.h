#pragma once

// A game object's behaviour hook: schedules its owner's per-frame update and
// takes input through the delegate; subclasses give it behaviour.

#include "engine/editor-support/studio/input/InputDelegate.h"
#include "engine/scene2d/nodes/Component.h"

namespace vevedstudio {

class ComController : public veved2d::Component, public InputDelegate {
public:
    static const char* const COMPONENT_NAME;

    static ComController* create();
    static veved2d::Ref* createInstance();

    ComController();
    ~ComController() override = default;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onAdd() override;
    void onRemove() override;
    void update(float delta) override;
};

} // namespace vevedstudio

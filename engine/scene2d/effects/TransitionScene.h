#pragma once

#include "engine/scene2d/Scene.h"

namespace veved2d {

// Base of the scene transitions: a scene that the director runs in place of
// the next scene while it animates the outgoing and the incoming scene.
class TransitionScene : public Scene {
public:
    ~TransitionScene() override;

protected:
    TransitionScene();
};

} // namespace veved2d

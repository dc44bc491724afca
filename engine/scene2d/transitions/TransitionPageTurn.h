#pragma once

#include "engine/base/Retained.h"
#include "engine/scene2d/transitions/TransitionScene.h"

namespace veved2d {

class NodeGrid;

// Turns the out scene away like a page, or backwards lays the in scene down
// like a page, each drawn through its own grid proxy.
class TransitionPageTurn : public TransitionScene {
public:
    static TransitionPageTurn* create(float t, Scene* scene, bool backwards);
    ~TransitionPageTurn() override;

    // The flag is stored before the base initialisation reads it.
    virtual bool initWithDuration(float t, Scene* scene, bool backwards);
    using TransitionScene::initWithDuration;

    // The page turn over the grid; backwards it runs in reverse.
    ActionInterval* actionWithSize(const Size& vector);

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void onEnter() override;
    void onExit() override;

protected:
    template <class>
    friend struct binder::Construct;
    TransitionPageTurn();
    void decideSceneOrder() override;

    Retained<NodeGrid> _inSceneProxy;
    Retained<NodeGrid> _outSceneProxy;
    bool _back = true;
};

} // namespace veved2d

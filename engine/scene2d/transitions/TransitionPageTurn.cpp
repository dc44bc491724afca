/*
 * Runs a page-turn grid action on one of two proxies that draw the scenes. Forwards, the out
 * scene's proxy turns away above the in scene; backwards, the in scene's proxy plays the turn in
 * reverse above the out scene. The proxies get their targets in onEnter and lose them in onExit.
 */
#include "engine/scene2d/transitions/TransitionPageTurn.h"

#include "engine/base/Director.h"
#include "engine/scene2d/grid/NodeGrid.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/grid/GridActions.h"
#include "engine/scene2d/actions/InstantActions.h"
#include "engine/scene2d/grid/VertexGridEffects.h"

namespace veved2d {

TransitionPageTurn::TransitionPageTurn() : _inSceneProxy(NodeGrid::create()), _outSceneProxy(NodeGrid::create()) {}

TransitionPageTurn::~TransitionPageTurn() = default;

TransitionPageTurn* TransitionPageTurn::create(float t, Scene* scene, bool backwards)
{
    auto* transition = new TransitionPageTurn();
    return createdOrNull(transition, transition->initWithDuration(t, scene, backwards));
}

bool TransitionPageTurn::initWithDuration(float t, Scene* scene, bool backwards)
{
    _back = backwards;
    return TransitionScene::initWithDuration(t, scene);
}

void TransitionPageTurn::decideSceneOrder()
{
    // The scene whose page moves must be drawn last, over the other.
    _isInSceneOnTop = _back;
}

ActionInterval* TransitionPageTurn::actionWithSize(const Size& vector)
{
    ActionInterval* turn = PageTurn3D::create(_duration, vector);
    return _back ? static_cast<ActionInterval*>(ReverseTime::create(turn)) : turn;
}

void TransitionPageTurn::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    // Skips TransitionScene::draw, which would visit the scenes directly, without their grids.
    Scene::draw(renderer, transform, flags);
    visitInOrder(_outSceneProxy.get(), _inSceneProxy.get(), renderer, transform, flags);
}

void TransitionPageTurn::onEnter()
{
    TransitionScene::onEnter();

    _inSceneProxy->setTarget(_inScene.get());
    _outSceneProxy->setTarget(_outScene.get());
    // The proxies are not children of the transition, so they are entered and exited by hand.
    _inSceneProxy->onEnter();
    _outSceneProxy->onEnter();

    const Size s = _director->getWinSize();
    // The longer side gets more cells: 960 x 640 gives 16 x 12, and a square window 12 x 16.
    const Size gridSize = s.width > s.height ? Size(16, 12) : Size(12, 16);
    ActionInterval* action = actionWithSize(gridSize);

    if (!_back) {
        _outSceneProxy->runAction(Sequence::create(action, finishAction(), StopGrid::create(), nullptr));
    } else {
        // Hidden until the sequence starts, so the in scene does not show flat before its page
        // comes down.
        _inSceneProxy->setVisible(false);
        _inSceneProxy->runAction(
            Sequence::create(Show::create(), action, finishAction(), StopGrid::create(), nullptr));
    }
}

void TransitionPageTurn::onExit()
{
    // The proxies let go of the scenes before the base class exits them.
    _outSceneProxy->setTarget(nullptr);
    _inSceneProxy->setTarget(nullptr);
    _outSceneProxy->onExit();
    _inSceneProxy->onExit();
    TransitionScene::onExit();
}

} // namespace veved2d

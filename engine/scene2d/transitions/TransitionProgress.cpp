/*
 * Renders one scene into a texture and runs a progress timer over that snapshot while the other
 * scene stays live. onEnter asks setUpProgressRange which scene to capture and between which
 * percentages to run, then asks makeProgressTimerNode for the timer. The subclasses differ in
 * these two hooks, and the timer's sequence ends by finishing the transition.
 */
#include "engine/scene2d/transitions/TransitionProgress.h"

#include "engine/base/Director.h"
#include "engine/platform/view/GL.h"
#include "engine/scene2d/drawing/RenderTexture.h"
#include "engine/scene2d/drawing/ProgressTimer.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/actions/InstantActions.h"
#include "engine/scene2d/actions/ProgressActions.h"

namespace veved2d {

namespace {

// The tag of the progress timer node.
constexpr int kSceneRadial = 0xC001;

} // namespace

TransitionProgress* TransitionProgress::create(float t, Scene* scene)
{
    auto* transition = new TransitionProgress();
    return createdOrNull(transition, transition->initWithDuration(t, scene));
}

void TransitionProgress::decideSceneOrder()
{
    // The out scene covers the in scene until hideOutShowIn is called.
    _isInSceneOnTop = false;
}

void TransitionProgress::setUpProgressRange()
{
    _sceneToBeModified = _outScene.get();
    _from = 100;
    _to = 0;
}

ProgressTimer* TransitionProgress::makeProgressTimerNode(RenderTexture*)
{
    // With no timer, onEnter finishes a plain TransitionProgress at once.
    return nullptr;
}

void TransitionProgress::onEnter()
{
    TransitionScene::onEnter();
    // Must come before the capture, since it sets _sceneToBeModified, and after the base call,
    // which has the in scene enter.
    setUpProgressRange();

    const Size size = _director->getWinSize();
    RenderTexture* texture = RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height),
                                                   Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8);
    ProgressTimer* node = nullptr;
    if (texture) {
        texture->getSprite()->setAnchorPoint(Vec2(0.5f, 0.5f));
        texture->setPosition(size.width / 2, size.height / 2);
        texture->setAnchorPoint(Vec2(0.5f, 0.5f));

        // What is visited between begin and end lands in the texture. Clearing to opaque black
        // keeps the live scene from showing through where the captured scene draws nothing.
        texture->beginWithClear(0, 0, 0, 1);
        _sceneToBeModified->visit();
        texture->end();

        // From now on only the snapshot shows the out scene.
        if (_sceneToBeModified == _outScene.get())
            hideOutShowIn();
        node = makeProgressTimerNode(texture);
    }
    // Without a snapshot or a timer the in scene takes over at once, so
    // that input does not stay disabled.
    if (!node) {
        hideOutShowIn();
        finish();
        return;
    }

    // The timer runs the sequence, so finishAction fires once the percentage has reached _to.
    node->runAction(Sequence::create(ProgressFromTo::create(_duration, _from, _to), finishAction(), nullptr));
    addChild(node, 2, kSceneRadial);
}

void TransitionProgress::onExit()
{
    // Passing true cleans the timer up as well, which stops its sequence if the transition is left
    // early.
    removeChildByTag(kSceneRadial, true);
    TransitionScene::onExit();
}

ProgressTimer* TransitionProgress::centredTimer(RenderTexture* texture)
{
    const Size size = _director->getWinSize();
    // The texture must not be null; onEnter asks for a timer only once it has one.
    ProgressTimer* node = ProgressTimer::create(texture->getSprite());
    // Render textures are upside down.
    node->getSprite()->setFlippedY(true);
    node->setPosition(size.width / 2, size.height / 2);
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    return node;
}

// Each kind needs its own create: the inherited one would build a plain TransitionProgress, which
// has no timer.
#define VEVED_DEFINE_PROGRESS_CREATE(Name)                                                         \
    Name* Name::create(float t, Scene* scene)                                                      \
    {                                                                                              \
        auto* transition = new Name();                                                             \
        return createdOrNull(transition, transition->initWithDuration(t, scene));                  \
    }

VEVED_DEFINE_PROGRESS_CREATE(TransitionProgressRadialCCW)
VEVED_DEFINE_PROGRESS_CREATE(TransitionProgressRadialCW)
VEVED_DEFINE_PROGRESS_CREATE(TransitionProgressHorizontal)
VEVED_DEFINE_PROGRESS_CREATE(TransitionProgressVertical)
VEVED_DEFINE_PROGRESS_CREATE(TransitionProgressInOut)
VEVED_DEFINE_PROGRESS_CREATE(TransitionProgressOutIn)

#undef VEVED_DEFINE_PROGRESS_CREATE

namespace {

// Starts full, matching the inherited range from 100 to 0, so the snapshot covers the window
// before the first step of the action.
ProgressTimer* radialTimer(ProgressTimer* node, bool reverse)
{
    node->setType(ProgressTimer::Type::RADIAL);
    node->setReverseDirection(reverse);
    node->setPercentage(100);
    return node;
}

// The rate says how far each axis follows the percentage, and the midpoint where the bar shrinks
// to or grows from. The percentage passed in should equal the kind's _from, or the first frame
// could show the wrong amount.
ProgressTimer* barTimer(ProgressTimer* node, const Vec2& midpoint, const Vec2& rate, float percentage)
{
    node->setType(ProgressTimer::Type::BAR);
    node->setMidpoint(midpoint);
    node->setBarChangeRate(rate);
    node->setPercentage(percentage);
    return node;
}

} // namespace

ProgressTimer* TransitionProgressRadialCCW::makeProgressTimerNode(RenderTexture* texture)
{
    return radialTimer(centredTimer(texture), false);
}

ProgressTimer* TransitionProgressRadialCW::makeProgressTimerNode(RenderTexture* texture)
{
    return radialTimer(centredTimer(texture), true);
}

ProgressTimer* TransitionProgressHorizontal::makeProgressTimerNode(RenderTexture* texture)
{
    // Only the width follows the percentage; the height stays full.
    return barTimer(centredTimer(texture), Vec2(1, 0), Vec2(1, 0), 100);
}

ProgressTimer* TransitionProgressVertical::makeProgressTimerNode(RenderTexture* texture)
{
    // Only the height changes, shrinking towards the bottom edge.
    return barTimer(centredTimer(texture), Vec2(0, 0), Vec2(0, 1), 100);
}

ProgressTimer* TransitionProgressInOut::makeProgressTimerNode(RenderTexture* texture)
{
    // Starts at 0 because this snapshot grows; at 100 it could cover the out scene before the
    // action begins.
    return barTimer(centredTimer(texture), Vec2(0.5f, 0.5f), Vec2(1, 1), 0);
}

void TransitionProgressInOut::setUpProgressRange()
{
    // Capturing the in scene also makes onEnter skip its early hideOutShowIn, so the out scene
    // stays visible beneath the growing snapshot.
    _sceneToBeModified = _inScene.get();
    _from = 0;
    _to = 100;
}

ProgressTimer* TransitionProgressOutIn::makeProgressTimerNode(RenderTexture* texture)
{
    // Both axes shrink towards the centre. The inherited range applies, so it is the out scene's
    // snapshot that closes over the live in scene.
    return barTimer(centredTimer(texture), Vec2(0.5f, 0.5f), Vec2(1, 1), 100);
}

} // namespace veved2d

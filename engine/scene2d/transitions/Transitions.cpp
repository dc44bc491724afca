/*
 * Animates the change from the running scene to the next one, with one class for each visual
 * effect. Each onEnter first lets the base enter, then sets the starting look of the two scenes
 * and runs timed actions on them, on an overlay layer or on a grid proxy. Exactly one of those
 * action sequences ends in finishAction, which gives the in scene back to the director; without it
 * input would stay disabled. Related effects share one onEnter and differ in small hooks that
 * place the scene, build the action or ease it. The grid effects draw through a proxy that onEnter
 * starts and onExit must stop.
 */
#include "engine/scene2d/transitions/Transitions.h"

#include "engine/base/Director.h"
#include "engine/scene2d/nodes/Layer.h"
#include "engine/scene2d/grid/NodeGrid.h"
#include "engine/scene2d/drawing/RenderTexture.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/platform/view/GL.h"
#include "engine/scene2d/actions/ActionEase.h"
#include "engine/scene2d/actions/CameraActions.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/grid/GridActions.h"
#include "engine/scene2d/actions/InstantActions.h"
#include "engine/scene2d/actions/IntervalActions.h"
#include "engine/scene2d/grid/TileGridEffects.h"

namespace veved2d {

namespace {

// 12 rows, and as many columns as the window's shape gives.
Size tileGridSizeFor(const Size& winSize)
{
    // The cast drops the fraction of a column: a 480 by 320 window has aspect 1.5 and gives 18
    // columns, while 1136 by 640 has 1.775 and gives 21.3, cut to 21.
    const float aspect = winSize.width / winSize.height;
    return Size(static_cast<float>(static_cast<int>(12.0f * aspect)), 12.0f);
}

// A grid proxy made in a constructor, kept until the destructor.
NodeGrid* newGridProxy()
{
    return NodeGrid::create();
}

// The proxy draws the out scene through the grid of the action, which ends
// the transition and then stops the grid.
void runOnGridProxy(NodeGrid* proxy, Node* outScene, ActionInterval* action, FiniteTimeAction* finish)
{
    // The proxy is never added as a child here, so nothing enters it on its own: the target is set
    // and onEnter called by hand before the action runs. StopGrid can still follow the finish
    // action because finish only hands the in scene over at a later scheduler pass.
    proxy->setTarget(outScene);
    proxy->onEnter();
    proxy->runAction(Sequence::create(action, finish, StopGrid::create(), nullptr));
}

// Undoes runOnGridProxy. The target is cleared whichever scene it is by then, since the split
// transitions swap it halfway.
void stopGridProxy(NodeGrid* proxy)
{
    proxy->setTarget(nullptr);
    proxy->onExit();
}

// The order makes the effect: the in scene is painted whole, then the proxy paints the out scene
// over it, and tiles that the action has removed let the in scene show through.
void drawInSceneUnderProxy(Node* inScene, NodeGrid* proxy, Renderer* renderer, const Mat4& transform,
                           std::uint32_t flags)
{
    inScene->visit(renderer, transform, flags);
    proxy->visit(renderer, transform, flags);
}

} // namespace

// RotoZoom

TransitionRotoZoom* TransitionRotoZoom::create(float t, Scene* scene)
{
    auto* transition = new TransitionRotoZoom();
    return createdOrNull(transition, transition->initWithDuration(t, scene));
}

void TransitionRotoZoom::onEnter()
{
    TransitionScene::onEnter();

    // Starts close to zero and not at zero, because the reversed ScaleBy multiplies: 0.001 times
    // 1000 brings the scene back to exactly its full size, while a start at 0 would stay 0.
    _inScene->setScale(0.001f);
    _outScene->setScale(1.0f);
    _inScene->setAnchorPoint(Vec2(0.5f, 0.5f));
    _outScene->setAnchorPoint(Vec2(0.5f, 0.5f));

    // The out scene shrinks and makes two full turns in the first half, then waits. Reversed, the
    // wait comes first, so with a duration of 2 the out scene moves from 0 to 1 and the in scene
    // from 1 to 2. The in scene ends last and therefore carries the finish action.
    ActionInterval* rotozoom = Sequence::create(
        Spawn::create(ScaleBy::create(_duration / 2, 0.001f), RotateBy::create(_duration / 2, 360 * 2), nullptr),
        DelayTime::create(_duration / 2), nullptr);

    _outScene->runAction(rotozoom);
    _inScene->runAction(Sequence::create(rotozoom->reverse(), finishAction(), nullptr));
}

// JumpZoom

TransitionJumpZoom* TransitionJumpZoom::create(float t, Scene* scene)
{
    auto* transition = new TransitionJumpZoom();
    return createdOrNull(transition, transition->initWithDuration(t, scene));
}

void TransitionJumpZoom::onEnter()
{
    TransitionScene::onEnter();
    const Size s = _director->getWinSize();

    // The in scene waits one window width to the right at half size, so the jump by minus one
    // width brings it to x 0 and the final ScaleTo to full size.
    _inScene->setScale(0.5f);
    _inScene->setPosition(s.width, 0.0f);
    _inScene->setAnchorPoint(Vec2(0.5f, 0.5f));
    _outScene->setAnchorPoint(Vec2(0.5f, 0.5f));

    // One jump serves both sequences, one after the other.
    ActionInterval* jump = JumpBy::create(_duration / 4, Vec2(-s.width, 0.0f), s.width / 4, 2);
    ActionInterval* scaleIn = ScaleTo::create(_duration / 4, 1.0f);
    ActionInterval* scaleOut = ScaleTo::create(_duration / 4, 0.5f);

    ActionInterval* jumpZoomOut = Sequence::create(scaleOut, jump, nullptr);
    ActionInterval* jumpZoomIn = Sequence::create(jump, scaleIn, nullptr);
    // The delay matches the length of jumpZoomOut, two quarters. With a duration of 4 the out
    // scene shrinks from 0 to 1 and jumps from 1 to 2; the in scene jumps from 2 to 3 and grows
    // from 3 to 4. A shorter delay would have the shared jump running on both scenes at once.
    ActionInterval* delay = DelayTime::create(_duration / 2);

    _outScene->runAction(jumpZoomOut);
    _inScene->runAction(Sequence::create(delay, jumpZoomIn, finishAction(), nullptr));
}

// MoveIn

TransitionMoveInL* TransitionMoveInL::create(float t, Scene* scene)
{
    auto* transition = new TransitionMoveInL();
    return createdOrNull(transition, transition->initWithDuration(t, scene));
}

// Only the in scene moves, so it carries the finish action. It must be placed before the action
// starts, as the move begins from wherever the scene stands.
void TransitionMoveInL::onEnter()
{
    TransitionScene::onEnter();
    placeInScene();
    _inScene->runAction(Sequence::create(easeActionWithAction(action()), finishAction(), nullptr));
}

// Moves to an absolute point and not by a distance, so the same action suits a start at any edge;
// a direction only has to change placeInScene.
ActionInterval* TransitionMoveInL::action()
{
    return MoveTo::create(_duration, Vec2(0.0f, 0.0f));
}

ActionInterval* TransitionMoveInL::easeActionWithAction(ActionInterval* action)
{
    return EaseOut::create(action, 2.0f);
}

void TransitionMoveInL::placeInScene()
{
    _inScene->setPosition(-_director->getWinSize().width, 0.0f);
}

TransitionMoveInR* TransitionMoveInR::create(float t, Scene* scene)
{
    auto* transition = new TransitionMoveInR();
    return createdOrNull(transition, transition->initWithDuration(t, scene));
}

void TransitionMoveInR::placeInScene()
{
    _inScene->setPosition(_director->getWinSize().width, 0.0f);
}

TransitionMoveInT* TransitionMoveInT::create(float t, Scene* scene)
{
    auto* transition = new TransitionMoveInT();
    return createdOrNull(transition, transition->initWithDuration(t, scene));
}

void TransitionMoveInT::placeInScene()
{
    _inScene->setPosition(0.0f, _director->getWinSize().height);
}

TransitionMoveInB* TransitionMoveInB::create(float t, Scene* scene)
{
    auto* transition = new TransitionMoveInB();
    return createdOrNull(transition, transition->initWithDuration(t, scene));
}

void TransitionMoveInB::placeInScene()
{
    _inScene->setPosition(0.0f, -_director->getWinSize().height);
}

// SlideIn: the in scene starts half a point short of the window's edge, so
// the two scenes never leave a gap between them.

TransitionSlideInL* TransitionSlideInL::create(float t, Scene* scene)
{
    auto* transition = new TransitionSlideInL();
    return createdOrNull(transition, transition->initWithDuration(t, scene));
}

void TransitionSlideInL::decideSceneOrder()
{
    _isInSceneOnTop = false;
}

// Both scenes travel the same distance at the same time, the in scene pushing the out scene away.
// Each needs an action object of its own, because an action keeps the state of the one target it
// runs on; hence the two calls to action.
void TransitionSlideInL::onEnter()
{
    TransitionScene::onEnter();
    placeInScene();
    ActionInterval* in = action();
    ActionInterval* out = action();
    _inScene->runAction(easeActionWithAction(in));
    _outScene->runAction(Sequence::create(easeActionWithAction(out), finishAction(), nullptr));
}

// Has to be the exact opposite of the distance in action, or the in scene does not end at 0. In a
// window 960 wide it starts at -959.5 and moves by 959.5, while the out scene goes from 0 to
// 959.5. The other directions keep the same pairing.
void TransitionSlideInL::placeInScene()
{
    _inScene->setPosition(-(_director->getWinSize().width - 0.5f), 0.0f);
}

ActionInterval* TransitionSlideInL::action()
{
    return MoveBy::create(_duration, Vec2(_director->getWinSize().width - 0.5f, 0.0f));
}

ActionInterval* TransitionSlideInL::easeActionWithAction(ActionInterval* action)
{
    return EaseOut::create(action, 2.0f);
}

TransitionSlideInR* TransitionSlideInR::create(float t, Scene* scene)
{
    auto* transition = new TransitionSlideInR();
    return createdOrNull(transition, transition->initWithDuration(t, scene));
}

// The scenes overlap by half a point, and this flag settles which one covers that strip: the in
// scene when it comes from the right or the bottom, the out scene when it comes from the left or
// the top.
void TransitionSlideInR::decideSceneOrder()
{
    _isInSceneOnTop = true;
}

void TransitionSlideInR::placeInScene()
{
    _inScene->setPosition(_director->getWinSize().width - 0.5f, 0.0f);
}

ActionInterval* TransitionSlideInR::action()
{
    return MoveBy::create(_duration, Vec2(-(_director->getWinSize().width - 0.5f), 0.0f));
}

TransitionSlideInT* TransitionSlideInT::create(float t, Scene* scene)
{
    auto* transition = new TransitionSlideInT();
    return createdOrNull(transition, transition->initWithDuration(t, scene));
}

void TransitionSlideInT::decideSceneOrder()
{
    _isInSceneOnTop = false;
}

void TransitionSlideInT::placeInScene()
{
    _inScene->setPosition(0.0f, _director->getWinSize().height - 0.5f);
}

// The sign is opposite to the start position: the in scene begins above the window at a positive y
// and has to come down.
ActionInterval* TransitionSlideInT::action()
{
    return MoveBy::create(_duration, Vec2(0.0f, -(_director->getWinSize().height - 0.5f)));
}

TransitionSlideInB* TransitionSlideInB::create(float t, Scene* scene)
{
    auto* transition = new TransitionSlideInB();
    return createdOrNull(transition, transition->initWithDuration(t, scene));
}

void TransitionSlideInB::decideSceneOrder()
{
    _isInSceneOnTop = true;
}

void TransitionSlideInB::placeInScene()
{
    _inScene->setPosition(0.0f, -(_director->getWinSize().height - 0.5f));
}

ActionInterval* TransitionSlideInB::action()
{
    return MoveBy::create(_duration, Vec2(0.0f, _director->getWinSize().height - 0.5f));
}

// ShrinkGrow

TransitionShrinkGrow* TransitionShrinkGrow::create(float t, Scene* scene)
{
    auto* transition = new TransitionShrinkGrow();
    return createdOrNull(transition, transition->initWithDuration(t, scene));
}

void TransitionShrinkGrow::onEnter()
{
    TransitionScene::onEnter();

    _inScene->setScale(0.001f);
    _outScene->setScale(1.0f);
    // The anchors lie at one and two thirds of the width, so the out scene shrinks towards the
    // left while the in scene grows from the right. The float divisor matters: 2 / 3 in integers
    // would be 0.
    _inScene->setAnchorPoint(Vec2(2 / 3.0f, 0.5f));
    _outScene->setAnchorPoint(Vec2(1 / 3.0f, 0.5f));

    // The out scene is left at a hundredth of its size when the action ends; finish resets its
    // placement.
    ActionInterval* scaleOut = ScaleTo::create(_duration, 0.01f);
    ActionInterval* scaleIn = ScaleTo::create(_duration, 1.0f);
    _inScene->runAction(easeActionWithAction(scaleIn));
    _outScene->runAction(Sequence::create(easeActionWithAction(scaleOut), finishAction(), nullptr));
}

ActionInterval* TransitionShrinkGrow::easeActionWithAction(ActionInterval* action)
{
    return EaseOut::create(action, 2.0f);
}

// Flips

namespace {

// The z angles of a flip: the in scene's start and the delta of both.
struct FlipAngles {
    float inAngleZ;
    float deltaAngleZ;
};

// Both choices end the in scene facing the viewer and leave the out scene edge-on. Forward, the in
// scene turns from 270 to 360 and the out scene from 0 to 90; otherwise they turn from 90 to 0 and
// from 0 to -90.
FlipAngles flipAnglesFor(bool forward)
{
    return forward ? FlipAngles{270.0f, 90.0f} : FlipAngles{90.0f, -90.0f};
}

// The in scene shows after half the time and turns in; the out scene turns
// away during the first half. The zoom flips also scale between 0.5 and 1.
void runFlip(Scene* inScene, Scene* outScene, float d, const FlipAngles& angles, float inAngleX,
             float outAngleX, bool zoom, FiniteTimeAction* finish)
{
    // Hidden before any action starts, since the in scene's own sequence shows it only after the
    // first half.
    inScene->setVisible(false);
    ActionInterval* inCamera = OrbitCamera::create(d / 2, 1, 0, angles.inAngleZ, angles.deltaAngleZ, inAngleX, 0);
    ActionInterval* outCamera = OrbitCamera::create(d / 2, 1, 0, 0, angles.deltaAngleZ, outAngleX, 0);

    if (!zoom) {
        // With d of 2, the out scene turns from 0 to 1 and hides edge-on, and the in scene appears
        // edge-on at 1 and turns until 2, so the swap falls where neither scene shows its face.
        inScene->runAction(
            Sequence::create(DelayTime::create(d / 2), Show::create(), inCamera, finish, nullptr));
        outScene->runAction(Sequence::create(outCamera, Hide::create(), DelayTime::create(d / 2), nullptr));
        return;
    }
    // The in scene starts at the 0.5 to which the out scene shrinks, so the size does not jump
    // when one replaces the other.
    inScene->setScale(0.5f);
    inScene->runAction(Sequence::create(DelayTime::create(d / 2),
                                        Spawn::create(inCamera, ScaleTo::create(d / 2, 1), Show::create(), nullptr),
                                        finish, nullptr));
    outScene->runAction(Sequence::create(Spawn::create(outCamera, ScaleTo::create(d / 2, 0.5f), nullptr),
                                         Hide::create(), DelayTime::create(d / 2), nullptr));
}

} // namespace

// Defines both create functions and onEnter of one flip class. The flip runs forward when the
// orientation equals forwardOrientation. The enumerators share values, LEFT_OVER with UP_OVER and
// RIGHT_OVER with DOWN_OVER, so the horizontal kinds go forward on 1 and the vertical kinds on 0.
#define VEVED_DEFINE_FLIP_TRANSITION(Name, defaultOrientation, forwardOrientation, inAngleX, outAngleX, zoom) \
    Name* Name::create(float t, Scene* scene, Orientation orientation)                            \
    {                                                                                              \
        auto* transition = new Name();                                                             \
        return createdOrNull(transition, transition->initWithDuration(t, scene, orientation));     \
    }                                                                                              \
    Name* Name::create(float t, Scene* scene)                                                      \
    {                                                                                              \
        return create(t, scene, Orientation::defaultOrientation);                                  \
    }                                                                                              \
    void Name::onEnter()                                                                           \
    {                                                                                              \
        TransitionSceneOriented::onEnter();                                                        \
        runFlip(_inScene.get(), _outScene.get(), _duration,                                                    \
                flipAnglesFor(_orientation == Orientation::forwardOrientation), inAngleX, outAngleX, zoom, \
                finishAction());                                                                   \
    }

// Within a row the default and the forward orientation are the same, so a flip created without an
// orientation turns forward. The X angles set the axis: 0 for the horizontal kinds, 90 for the
// vertical ones, and opposite 45 degree tilts for the angular ones. The zoom rows repeat the plain
// rows with scaling on.
VEVED_DEFINE_FLIP_TRANSITION(TransitionFlipX, RIGHT_OVER, RIGHT_OVER, 0.0f, 0.0f, false)
VEVED_DEFINE_FLIP_TRANSITION(TransitionFlipY, UP_OVER, UP_OVER, 90.0f, 90.0f, false)
VEVED_DEFINE_FLIP_TRANSITION(TransitionFlipAngular, RIGHT_OVER, RIGHT_OVER, -45.0f, 45.0f, false)
VEVED_DEFINE_FLIP_TRANSITION(TransitionZoomFlipX, RIGHT_OVER, RIGHT_OVER, 0.0f, 0.0f, true)
VEVED_DEFINE_FLIP_TRANSITION(TransitionZoomFlipY, UP_OVER, UP_OVER, 90.0f, 90.0f, true)
VEVED_DEFINE_FLIP_TRANSITION(TransitionZoomFlipAngular, RIGHT_OVER, RIGHT_OVER, -45.0f, 45.0f, true)

#undef VEVED_DEFINE_FLIP_TRANSITION

// Fade

namespace {

// The tag of the fade's and the cross-fade's layer.
constexpr int kSceneFade = static_cast<int>(0xFADEFADE);

} // namespace

TransitionFade* TransitionFade::create(float t, Scene* scene)
{
    return create(t, scene, Color3B(0, 0, 0));
}

TransitionFade* TransitionFade::create(float t, Scene* scene, const Color3B& color)
{
    auto* transition = new TransitionFade();
    return createdOrNull(transition, transition->initWithDuration(t, scene, color));
}

// Overrides the colourless initialisation too, so that a fade set up through the base signature
// goes through the same path and gets black.
bool TransitionFade::initWithDuration(float t, Scene* scene)
{
    return initWithDuration(t, scene, Color3B(0, 0, 0));
}

bool TransitionFade::initWithDuration(float t, Scene* scene, const Color3B& color)
{
    if (!TransitionScene::initWithDuration(t, scene))
        return false;
    // Alpha 0 keeps the layer invisible when it is added; FadeIn then raises its opacity. The
    // colour is set only once the base has accepted the scenes.
    _color = Color4B(color.r, color.g, color.b, 0);
    return true;
}

void TransitionFade::onEnter()
{
    TransitionScene::onEnter();

    LayerColor* layer = LayerColor::create(_color);
    _inScene->setVisible(false);
    addChild(layer, 2, kSceneFade);
    Node* f = getChildByTag(kSceneFade);
    // The scenes are swapped between the two fades, when the layer is fully opaque and hides the
    // change. The actions run on the layer, which is a child of the transition, so hiding either
    // scene does not disturb them.
    f->runAction(Sequence::create(FadeIn::create(_duration / 2), hideOutShowInAction(),
                                  FadeOut::create(_duration / 2), finishAction(), nullptr));
}

void TransitionFade::onExit()
{
    TransitionScene::onExit();
    // Removal with cleanup also stops the layer's actions, so a fade cut short does not go on to
    // swap the scenes or finish.
    removeChildByTag(kSceneFade, true);
}

// CrossFade

namespace {

// A window-sized snapshot target at the window's centre; none when it
// cannot be made.
RenderTexture* centredSnapshot(const Size& size)
{
    // The depth and stencil buffer lets nodes that clip with the stencil draw in the snapshot as
    // they do on screen. Fractions of a point in the window size are dropped.
    RenderTexture* texture = RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height),
                                                   Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8);
    if (!texture)
        return nullptr;
    texture->getSprite()->setAnchorPoint(Vec2(0.5f, 0.5f));
    texture->setPosition(size.width / 2, size.height / 2);
    texture->setAnchorPoint(Vec2(0.5f, 0.5f));
    return texture;
}

// Whatever the scene draws between begin and end goes to the texture and not to the screen, so the
// visit has to stay inside the pair.
void snapshot(RenderTexture* texture, Node* scene)
{
    texture->begin();
    scene->visit();
    texture->end();
}

} // namespace

TransitionCrossFade* TransitionCrossFade::create(float t, Scene* scene)
{
    auto* transition = new TransitionCrossFade();
    return createdOrNull(transition, transition->initWithDuration(t, scene));
}

// Deliberately empty: the live scenes are not drawn during the cross-fade, only the two snapshots
// under the layer. What changes in a scene after its snapshot does not show until the transition
// is over.
void TransitionCrossFade::draw(Renderer*, const Mat4&, std::uint32_t) {}

void TransitionCrossFade::onEnter()
{
    TransitionScene::onEnter();

    const Size size = _director->getWinSize();
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 0));
    RenderTexture* inTexture = centredSnapshot(size);
    // The second texture is tried only when the first was made, so a null outTexture stands for
    // the failure of either.
    RenderTexture* outTexture = inTexture ? centredSnapshot(size) : nullptr;
    // Without the snapshots the in scene takes over at once, so that input
    // does not stay disabled.
    if (!outTexture) {
        hideOutShowIn();
        finish();
        return;
    }
    snapshot(inTexture, _inScene.get());
    snapshot(outTexture, _outScene.get());

    // The in snapshot is added to what lies beneath it. The out snapshot then goes over it and
    // keeps one minus its alpha of the pixels below: an opaque pixel at opacity 255 hides the in
    // snapshot, at 128 about half of it remains, and at 0 all of it.
    inTexture->getSprite()->setBlendFunc(BlendFunc{GL_ONE, GL_ONE});
    outTexture->getSprite()->setBlendFunc(BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});

    // The out snapshot lies on top.
    layer->addChild(inTexture);
    layer->addChild(outTexture);
    inTexture->getSprite()->setOpacity(255);
    outTexture->getSprite()->setOpacity(255);

    // Only the out snapshot fades; the in snapshot stays at 255 and is uncovered. The real scenes
    // are swapped just before finish, once the out snapshot has gone.
    outTexture->getSprite()->runAction(
        Sequence::create(FadeTo::create(_duration, 0), hideOutShowInAction(), finishAction(), nullptr));
    addChild(layer, 2, kSceneFade);
}

void TransitionCrossFade::onExit()
{
    // Takes the snapshots and the running fade away before the base ends its part, so no callback
    // of the fade is left pending.
    removeChildByTag(kSceneFade, true);
    TransitionScene::onExit();
}

// TurnOffTiles

TransitionTurnOffTiles::TransitionTurnOffTiles() : _gridProxy(newGridProxy()) {}

TransitionTurnOffTiles::~TransitionTurnOffTiles() = default;

TransitionTurnOffTiles* TransitionTurnOffTiles::create(float t, Scene* scene)
{
    auto* transition = new TransitionTurnOffTiles();
    return createdOrNull(transition, transition->initWithDuration(t, scene));
}

void TransitionTurnOffTiles::decideSceneOrder()
{
    _isInSceneOnTop = false;
}

void TransitionTurnOffTiles::onEnter()
{
    TransitionScene::onEnter();
    ActionInterval* toff = TurnOffTiles::create(_duration, tileGridSizeFor(_director->getWinSize()));
    runOnGridProxy(_gridProxy.get(), _outScene.get(), easeActionWithAction(toff), finishAction());
}

void TransitionTurnOffTiles::onExit()
{
    // The proxy lets go of the out scene before the base deals with the two scenes on exit.
    stopGridProxy(_gridProxy.get());
    TransitionScene::onExit();
}

void TransitionTurnOffTiles::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    // Calls Scene::draw and skips TransitionScene::draw, which would draw both scenes in the
    // ordinary way; here the out scene may appear only through the grid.
    Scene::draw(renderer, transform, flags);
    drawInSceneUnderProxy(_inScene.get(), _gridProxy.get(), renderer, transform, flags);
}

// A hook that adds no easing: the tiles go at an even pace unless a subclass wraps the action.
ActionInterval* TransitionTurnOffTiles::easeActionWithAction(ActionInterval* action)
{
    return action;
}

// SplitCols and SplitRows

TransitionSplitCols::TransitionSplitCols() : _gridProxy(newGridProxy()) {}

TransitionSplitCols::~TransitionSplitCols() = default;

TransitionSplitCols* TransitionSplitCols::create(float t, Scene* scene)
{
    auto* transition = new TransitionSplitCols();
    return createdOrNull(transition, transition->initWithDuration(t, scene));
}

// Takes half the duration, because onEnter plays it forwards and then reversed.
ActionInterval* TransitionSplitCols::action()
{
    return SplitCols::create(_duration / 2.0f, 3);
}

void TransitionSplitCols::onEnter()
{
    TransitionScene::onEnter();
    ActionInterval* split = action();
    // The out scene splits apart, the grid changes to the in scene, and the reversed split closes
    // it again. With a duration of 1 the change comes at 0.5. The callback goes through
    // guardedCall because it captures this and must not run once the transition is gone.
    ActionInterval* seq = Sequence::create(split, guardedCall([this]() { switchGridToInScene(); }),
                                           split->reverse(), nullptr);
    runOnGridProxy(_gridProxy.get(), _outScene.get(), easeActionWithAction(seq), finishAction());
}

// Only the target changes; the proxy stays entered and its sequence goes on, so the in scene
// continues in the same grid.
void TransitionSplitCols::switchGridToInScene()
{
    _gridProxy->setTarget(_inScene.get());
}

void TransitionSplitCols::onExit()
{
    stopGridProxy(_gridProxy.get());
    TransitionScene::onExit();
}

void TransitionSplitCols::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    Scene::draw(renderer, transform, flags);
    // The proxy alone is visited, so one scene shows at a time and the gaps between the columns
    // show neither of them.
    _gridProxy->visit(renderer, transform, flags);
}

// Wraps the whole sequence and not each half, so the speed peaks in the middle, where the scenes
// change, and is lowest at the start and the end.
ActionInterval* TransitionSplitCols::easeActionWithAction(ActionInterval* action)
{
    return EaseInOut::create(action, 3.0f);
}

TransitionSplitRows* TransitionSplitRows::create(float t, Scene* scene)
{
    auto* transition = new TransitionSplitRows();
    return createdOrNull(transition, transition->initWithDuration(t, scene));
}

// Rows in place of columns; the half duration has to stay, for the same forward and reversed run.
ActionInterval* TransitionSplitRows::action()
{
    return SplitRows::create(_duration / 2.0f, 3);
}

// The fade-tiles family

TransitionFadeTR::TransitionFadeTR() : _gridProxy(newGridProxy()) {}

TransitionFadeTR::~TransitionFadeTR() = default;

TransitionFadeTR* TransitionFadeTR::create(float t, Scene* scene)
{
    auto* transition = new TransitionFadeTR();
    return createdOrNull(transition, transition->initWithDuration(t, scene));
}

void TransitionFadeTR::decideSceneOrder()
{
    _isInSceneOnTop = false;
}

// Shared by the whole family: the subclasses replace only actionWithSize, which decides the
// direction in which the tiles of the out scene vanish.
void TransitionFadeTR::onEnter()
{
    TransitionScene::onEnter();
    ActionInterval* fade = actionWithSize(tileGridSizeFor(_director->getWinSize()));
    runOnGridProxy(_gridProxy.get(), _outScene.get(), easeActionWithAction(fade), finishAction());
}

void TransitionFadeTR::onExit()
{
    stopGridProxy(_gridProxy.get());
    TransitionScene::onExit();
}

void TransitionFadeTR::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    Scene::draw(renderer, transform, flags);
    drawInSceneUnderProxy(_inScene.get(), _gridProxy.get(), renderer, transform, flags);
}

// An override should last the full _duration, since the finish action follows directly after it on
// the proxy.
ActionInterval* TransitionFadeTR::actionWithSize(const Size& size)
{
    return FadeOutTRTiles::create(_duration, size);
}

ActionInterval* TransitionFadeTR::easeActionWithAction(ActionInterval* action)
{
    return action;
}

TransitionFadeBL* TransitionFadeBL::create(float t, Scene* scene)
{
    auto* transition = new TransitionFadeBL();
    return createdOrNull(transition, transition->initWithDuration(t, scene));
}

ActionInterval* TransitionFadeBL::actionWithSize(const Size& size)
{
    return FadeOutBLTiles::create(_duration, size);
}

TransitionFadeUp* TransitionFadeUp::create(float t, Scene* scene)
{
    auto* transition = new TransitionFadeUp();
    return createdOrNull(transition, transition->initWithDuration(t, scene));
}

ActionInterval* TransitionFadeUp::actionWithSize(const Size& size)
{
    return FadeOutUpTiles::create(_duration, size);
}

TransitionFadeDown* TransitionFadeDown::create(float t, Scene* scene)
{
    auto* transition = new TransitionFadeDown();
    return createdOrNull(transition, transition->initWithDuration(t, scene));
}

ActionInterval* TransitionFadeDown::actionWithSize(const Size& size)
{
    return FadeOutDownTiles::create(_duration, size);
}

} // namespace veved2d

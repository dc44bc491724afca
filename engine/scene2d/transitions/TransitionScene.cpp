#include "engine/scene2d/transitions/TransitionScene.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/scene2d/actions/InstantActions.h"

#include <algorithm>
#include <vector>

namespace veved2d {

namespace {

const char* const kHandOverKey = "TransitionScene::setNewScene";
// Transitions that hold each other, followed at most this far.
constexpr std::size_t kMostLinksFollowed = 1000;

// Identity placement: at the origin, scale 1, no rotation, no extra matrix.
void resetPlacement(Node* scene, bool visible)
{
    scene->setVisible(visible);
    scene->setPosition(0.0f, 0.0f);
    scene->setScale(1.0f);
    scene->setRotation(0.0f);
    scene->setAdditionalTransform(static_cast<const Mat4*>(nullptr));
}

// An empty scene, retained, standing in for a scene not given yet.
Scene* standInScene()
{
    return Scene::create();
}

} // namespace

// The stand-ins keep every member usable before initWithDuration.
TransitionScene::TransitionScene()
    : _inScene(standInScene()), _outScene(standInScene()), _alive(std::make_shared<bool>(true))
{
}

TransitionScene::~TransitionScene()
{
    *_alive = false;
    // Nobody else holds the stand-ins: the actions run on them go too.
    if (!_initialised) {
        _inScene->cleanup();
        _outScene->cleanup();
    }
}

TransitionScene* TransitionScene::create(float t, Scene* scene)
{
    auto* transition = new TransitionScene();
    return createdOrNull(transition, transition->initWithDuration(t, scene));
}

bool TransitionScene::initWithDuration(float t, Scene* scene)
{
    Scene* running = _director->getRunningScene();
    if (!scene) {
        log("TransitionScene::initWithDuration: the in scene should not be null");
        return false;
    }
    if (scene == running) {
        log("TransitionScene::initWithDuration: the in scene is the running scene");
        return false;
    }
    if (isRunning()) {
        log("TransitionScene::initWithDuration: the transition is running");
        return false;
    }
    if (isAncestor(scene) || (running && isAncestor(running))) {
        log("TransitionScene::initWithDuration: the transition is a child of the in or the out scene");
        return false;
    }
    if (!Scene::init())
        return false;

    _duration = t;
    _inScene = scene;

    Scene* out = running;
    if (!out) {
        out = Scene::create();
        // Counts as running, so it can run actions.
        out->onEnter();
    }
    _outScene = out;

    _initialised = true;
    decideSceneOrder();
    return true;
}

bool TransitionScene::isAncestor(const Node* scene) const
{
    for (const Node* p = getParent(); p; p = p->getParent())
        if (p == scene)
            return true;
    return false;
}

bool TransitionScene::canBeChildOf(const Node* parent, const char* caller) const
{
    for (const Node* p = parent; p; p = p->getParent()) {
        if (p == _inScene || p == _outScene.get()) {
            log("%s: a transition cannot be a child of its own in or out scene, nor of a node in them", caller);
            return false;
        }
    }
    return true;
}

void TransitionScene::decideSceneOrder()
{
    _isInSceneOnTop = true;
}

CallFunc* TransitionScene::guardedCall(const std::function<void()>& function)
{
    std::shared_ptr<bool> alive = _alive;
    return CallFunc::create([alive, function]() {
        if (*alive)
            function();
    });
}

CallFunc* TransitionScene::finishAction()
{
    return guardedCall([this]() { finish(); });
}

CallFunc* TransitionScene::hideOutShowInAction()
{
    return guardedCall([this]() { hideOutShowIn(); });
}

bool TransitionScene::isReplacedByAnother() const
{
    const Scene* scene = _director->getRunningScene();
    for (std::size_t steps = 0; scene && scene != this && steps < kMostLinksFollowed; ++steps) {
        const auto* transition = dynamic_cast<const TransitionScene*>(scene);
        scene = transition ? transition->getOutScene() : nullptr;
    }
    return scene == this && _director->getRunningScene() != this;
}

bool TransitionScene::staysOnStage(const Scene* scene) const
{
    std::vector<const Scene*> open = {_director->getSceneSwitchedTo(), _director->getNextScene()};
    std::vector<const Scene*> seen;
    while (!open.empty() && seen.size() < kMostLinksFollowed) {
        const Scene* next = open.back();
        open.pop_back();
        if (!next || std::find(seen.begin(), seen.end(), next) != seen.end())
            continue;
        if (next == scene)
            return true;
        seen.push_back(next);
        if (const auto* transition = dynamic_cast<const TransitionScene*>(next)) {
            open.push_back(transition->getInScene());
            open.push_back(transition->getOutScene());
        }
    }
    return false;
}

void TransitionScene::finish()
{
    // Replaced by another transition, whose out scene it is now: that one
    // switches scenes.
    if (isReplacedByAnother())
        return;
    resetPlacement(_inScene.get(), true);
    resetPlacement(_outScene.get(), false);
    schedule([this](float dt) { setNewScene(dt); }, 0.0f, kHandOverKey);
}

void TransitionScene::setNewScene(float)
{
    // A switch the script asked for wins; should it push a scene over this
    // one, the hand-over runs when this one comes back.
    if (_director->getNextScene())
        return;
    unschedule(kHandOverKey);
    if (!_initialised || isReplacedByAnother())
        return;
    _handedOver = true;
    _isSendCleanupToScene = _director->isSendCleanupToScene();
    _director->replaceScene(_inScene.get());
    _outScene->setVisible(true);
}

void TransitionScene::hideOutShowIn()
{
    _inScene->setVisible(true);
    _outScene->setVisible(false);
}

void TransitionScene::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (_visiting)
        return;
    _visiting = true;
    Scene::visit(renderer, parentTransform, parentFlags);
    _visiting = false;
}

void TransitionScene::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    Scene::draw(renderer, transform, flags);
    visitInOrder(_outScene.get(), _inScene.get(), renderer, transform, flags);
}

void TransitionScene::visitInOrder(Node* outNode, Node* inNode, Renderer* renderer, const Mat4& transform,
                                   std::uint32_t flags)
{
    Node* first = _isInSceneOnTop ? outNode : inNode;
    Node* last = _isInSceneOnTop ? inNode : outNode;
    first->visit(renderer, transform, flags);
    last->visit(renderer, transform, flags);
}

void TransitionScene::onEnter()
{
    // Whether the out scene leaves the stage with this transition (it was
    // replaced, not pushed over): a transition replaced before its
    // hand-over cleans it up too. The hand-over reads the flag again.
    _isSendCleanupToScene = _director->isSendCleanupToScene();
    Scene::onEnter();
    if (!runsItsScenes())
        return;
    if (_initialised)
        _eventDispatcher->setEnabled(false);
    _outScene->onExitTransitionDidStart();
    // On stage already (the in scene of the transition this one replaces):
    // it entered once.
    if (!_inScene->isRunning())
        _inScene->onEnter();
}

void TransitionScene::onExit()
{
    Scene::onExit();
    if (runsItsScenes()) {
        if (_initialised)
            _eventDispatcher->setEnabled(true);
        // Only the scenes that leave the stage with this transition exit:
        // the scene switched to stays, and so does any scene it holds.
        if (!staysOnStage(_outScene.get()) && _outScene->isRunning())
            _outScene->onExit();
        if (staysOnStage(_inScene.get())) {
            // Switched to from this transition, handed over or not.
            if (_inScene.get() == _director->getSceneSwitchedTo() && _director->getRunningScene() == this
                && _inScene->isRunning())
                _inScene->onEnterTransitionDidFinish();
        } else if (!_handedOver && _inScene->isRunning()) {
            // A handed-over in scene that the director dropped before it
            // ran (replaced in the same frame) has exited already.
            _inScene->onExit();
        }
    }
    if (ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine())
        engine->collectGarbage();
}

void TransitionScene::cleanup()
{
    Scene::cleanup();
    if (!runsItsScenes())
        return;
    if (_isSendCleanupToScene && !staysOnStage(_outScene.get()))
        _outScene->cleanup();
    if (!_handedOver && !staysOnStage(_inScene.get()))
        _inScene->cleanup();
}

// TransitionSceneOriented

TransitionSceneOriented* TransitionSceneOriented::create(float t, Scene* scene, Orientation orientation)
{
    auto* transition = new TransitionSceneOriented();
    return createdOrNull(transition, transition->initWithDuration(t, scene, orientation));
}

bool TransitionSceneOriented::initWithDuration(float t, Scene* scene, Orientation orientation)
{
    if (!TransitionScene::initWithDuration(t, scene))
        return false;
    _orientation = orientation;
    return true;
}

} // namespace veved2d

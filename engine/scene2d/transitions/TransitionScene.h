#pragma once

#include "engine/base/Retained.h"
#include "engine/scene2d/nodes/Scene.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace veved2d {

namespace binder {
template <class>
struct Construct;
}

class ActionInterval;
class CallFunc;
class Renderer;

// Base of the scene transitions: a scene that the director runs in place of
// the next scene while it animates the outgoing and the incoming scene.
// Input stays disabled from onEnter to onExit; when the animation ends,
// finish hands the incoming scene back to the director.
class TransitionScene : public Scene {
public:
    // Orientation of the flip family: 0 for left over (horizontal kinds) or
    // up over (vertical kinds), 1 for right over or down over.
    enum class Orientation { LEFT_OVER = 0, RIGHT_OVER = 1, UP_OVER = 0, DOWN_OVER = 1 };

    // Null, after a log line, without a scene or with the running scene.
    static TransitionScene* create(float t, Scene* scene);

    ~TransitionScene() override;

    // The out scene is the director's running scene; without one an empty
    // scene is made and entered at once. False without an in scene, when
    // the in scene is the running scene, or while the transition runs.
    virtual bool initWithDuration(float t, Scene* scene);

    // False for a transition made by its constructor alone: it stands in
    // two empty scenes, never disables input and hands nothing over.
    bool isInitialised() const { return _initialised; }

    // Resets both placements and hands the in scene over at a later
    // scheduler pass.
    void finish();
    void hideOutShowIn();

    // None until initialised.
    Scene* getInScene() const { return _initialised ? _inScene.get() : nullptr; }
    Scene* getOutScene() const { return _initialised ? _outScene.get() : nullptr; }
    float getDuration() const { return _duration; }
    bool isInSceneOnTop() const { return _isInSceneOnTop; }

    // Reached again while it draws (a script added it inside the scene it
    // leaves or enters), it draws nothing the second time.
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    // Not under its own in or out scene: they own it as their child while
    // it owns them, and neither would ever go.
    bool canBeChildOf(const Node* parent, const char* caller) const override;

protected:
    template <class>
    friend struct binder::Construct;
    TransitionScene();
    // Whether the scene is this transition's parent or an ancestor of it.
    bool isAncestor(const Node* scene) const;

    // The object autoreleased when its initialisation succeeded, otherwise
    // deleted: what every create returns.
    template <class T>
    static T* createdOrNull(T* transition, bool initialised)
    {
        if (initialised)
            return static_cast<T*>(transition->autorelease());
        delete transition;
        return nullptr;
    }

    // Visits what stands for the two scenes, the one on top last.
    void visitInOrder(Node* outNode, Node* inNode, Renderer* renderer, const Mat4& transform,
                      std::uint32_t flags);

    // Sets the in-scene-on-top flag.
    virtual void decideSceneOrder();

    // Callback actions that call finish or hideOutShowIn, and any other
    // member, only while the transition is alive: the scenes they run on
    // may outlive it.
    CallFunc* finishAction();
    CallFunc* hideOutShowInAction();
    CallFunc* guardedCall(const std::function<void()>& function);

    Retained<Scene> _inScene;
    Retained<Scene> _outScene;
    float _duration = 0.0f;
    bool _isInSceneOnTop = false;
    bool _isSendCleanupToScene = false;
    // Set when the in scene goes to the director; a transition that exits
    // before (replaced or reset midway) ends its in scene, which never runs.
    bool _handedOver = false;
    bool _initialised = false;
    bool _visiting = false;

    // A transition the director runs has no parent. One a script added to
    // a node leaves the enter, exit and cleanup of its two scenes (one of
    // them may hold it) to whoever runs them.
    bool runsItsScenes() const { return _parent == nullptr; }

private:
    void setNewScene(float dt);
    // Whether the director runs another transition that holds this one
    // as its out scene, directly or through others.
    bool isReplacedByAnother() const;
    // Whether the scene stays on stage when this transition goes: the
    // scene the director switches to, or one it holds (a transition's in
    // and out scenes, followed through transitions).
    bool staysOnStage(const Scene* scene) const;

    std::shared_ptr<bool> _alive;
};

// A transition with an orientation, for the flips.
class TransitionSceneOriented : public TransitionScene {
public:
    static TransitionSceneOriented* create(float t, Scene* scene, Orientation orientation);
    virtual bool initWithDuration(float t, Scene* scene, Orientation orientation);
    using TransitionScene::initWithDuration;

    Orientation getOrientation() const { return _orientation; }

protected:
    template <class>
    friend struct binder::Construct;
    TransitionSceneOriented() = default;

    Orientation _orientation = Orientation::LEFT_OVER;
};

// Wraps a transition's main action in an easing.
class TransitionEaseScene {
public:
    virtual ~TransitionEaseScene() = default;
    virtual ActionInterval* easeActionWithAction(ActionInterval* action) = 0;
};

} // namespace veved2d

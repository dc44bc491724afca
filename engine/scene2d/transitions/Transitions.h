#pragma once

#include "engine/base/Retained.h"
#include "engine/base/math/Color.h"
#include "engine/scene2d/transitions/TransitionScene.h"

namespace veved2d {

class NodeGrid;

// Rotates and shrinks the out scene away, then the in scene back.
class TransitionRotoZoom : public TransitionScene {
public:
    static TransitionRotoZoom* create(float t, Scene* scene);
    void onEnter() override;

protected:
    template <class>
    friend struct binder::Construct;
    TransitionRotoZoom() = default;
};

// The out scene shrinks and jumps off; the in scene jumps in and grows.
class TransitionJumpZoom : public TransitionScene {
public:
    static TransitionJumpZoom* create(float t, Scene* scene);
    void onEnter() override;

protected:
    template <class>
    friend struct binder::Construct;
    TransitionJumpZoom() = default;
};

// The in scene moves in from the left over the still out scene.
class TransitionMoveInL : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionMoveInL* create(float t, Scene* scene);
    void onEnter() override;
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

    virtual ActionInterval* action();
    virtual void placeInScene();

protected:
    template <class>
    friend struct binder::Construct;
    TransitionMoveInL() = default;
};

class TransitionMoveInR : public TransitionMoveInL {
public:
    static TransitionMoveInR* create(float t, Scene* scene);
    void placeInScene() override;

protected:
    template <class>
    friend struct binder::Construct;
    TransitionMoveInR() = default;
};

class TransitionMoveInT : public TransitionMoveInL {
public:
    static TransitionMoveInT* create(float t, Scene* scene);
    void placeInScene() override;

protected:
    template <class>
    friend struct binder::Construct;
    TransitionMoveInT() = default;
};

class TransitionMoveInB : public TransitionMoveInL {
public:
    static TransitionMoveInB* create(float t, Scene* scene);
    void placeInScene() override;

protected:
    template <class>
    friend struct binder::Construct;
    TransitionMoveInB() = default;
};

// The in scene slides in from the left and pushes the out scene off.
class TransitionSlideInL : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionSlideInL* create(float t, Scene* scene);
    void onEnter() override;
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

    virtual ActionInterval* action();
    virtual void placeInScene();

protected:
    template <class>
    friend struct binder::Construct;
    TransitionSlideInL() = default;
    void decideSceneOrder() override;
};

class TransitionSlideInR : public TransitionSlideInL {
public:
    static TransitionSlideInR* create(float t, Scene* scene);
    ActionInterval* action() override;
    void placeInScene() override;

protected:
    template <class>
    friend struct binder::Construct;
    TransitionSlideInR() = default;
    void decideSceneOrder() override;
};

class TransitionSlideInT : public TransitionSlideInL {
public:
    static TransitionSlideInT* create(float t, Scene* scene);
    ActionInterval* action() override;
    void placeInScene() override;

protected:
    template <class>
    friend struct binder::Construct;
    TransitionSlideInT() = default;
    void decideSceneOrder() override;
};

class TransitionSlideInB : public TransitionSlideInL {
public:
    static TransitionSlideInB* create(float t, Scene* scene);
    ActionInterval* action() override;
    void placeInScene() override;

protected:
    template <class>
    friend struct binder::Construct;
    TransitionSlideInB() = default;
    void decideSceneOrder() override;
};

// The out scene shrinks away while the in scene grows.
class TransitionShrinkGrow : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionShrinkGrow* create(float t, Scene* scene);
    void onEnter() override;
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

protected:
    template <class>
    friend struct binder::Construct;
    TransitionShrinkGrow() = default;
};

// The flips turn the out scene away through an orbiting camera, then the in
// scene into view: about the vertical axis (X), the horizontal one (Y) or a
// diagonal (angular). The zoom flips also shrink the scenes on the way.
#define VEVED_DECLARE_FLIP_TRANSITION(Name)                                                        \
    class Name : public TransitionSceneOriented {                                                  \
    public:                                                                                        \
        static Name* create(float t, Scene* scene, Orientation orientation);                       \
        static Name* create(float t, Scene* scene);                                                \
        void onEnter() override;                                                                   \
                                                                                                   \
    protected:                                                                                     \
        template <class>                                                                           \
        friend struct binder::Construct;                                                           \
        Name() = default;                                                                          \
    };

VEVED_DECLARE_FLIP_TRANSITION(TransitionFlipX)
VEVED_DECLARE_FLIP_TRANSITION(TransitionFlipY)
VEVED_DECLARE_FLIP_TRANSITION(TransitionFlipAngular)
VEVED_DECLARE_FLIP_TRANSITION(TransitionZoomFlipX)
VEVED_DECLARE_FLIP_TRANSITION(TransitionZoomFlipY)
VEVED_DECLARE_FLIP_TRANSITION(TransitionZoomFlipAngular)

#undef VEVED_DECLARE_FLIP_TRANSITION

// A colour layer covers the out scene, the scenes swap under full cover and
// the layer uncovers the in scene.
class TransitionFade : public TransitionScene {
public:
    // Through black.
    static TransitionFade* create(float t, Scene* scene);
    static TransitionFade* create(float t, Scene* scene, const Color3B& color);

    bool initWithDuration(float t, Scene* scene) override;
    // The layer starts transparent whatever the colour.
    virtual bool initWithDuration(float t, Scene* scene, const Color3B& color);

    void onEnter() override;
    void onExit() override;

protected:
    template <class>
    friend struct binder::Construct;
    TransitionFade() = default;

    Color4B _color;
};

// Cross-fades a snapshot of the out scene into one of the in scene, both
// taken at the start: neither scene animates meanwhile.
class TransitionCrossFade : public TransitionScene {
public:
    static TransitionCrossFade* create(float t, Scene* scene);

    // The snapshots are drawn as children; nothing else.
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void onEnter() override;
    void onExit() override;

protected:
    template <class>
    friend struct binder::Construct;
    TransitionCrossFade() = default;
};

// Tiles of the out scene turn off in random order over the in scene.
class TransitionTurnOffTiles : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionTurnOffTiles* create(float t, Scene* scene);
    ~TransitionTurnOffTiles() override;

    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

protected:
    template <class>
    friend struct binder::Construct;
    TransitionTurnOffTiles();
    void decideSceneOrder() override;

    Retained<NodeGrid> _gridProxy;
};

// The out scene splits away in columns, then the in scene closes in.
class TransitionSplitCols : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionSplitCols* create(float t, Scene* scene);
    ~TransitionSplitCols() override;

    virtual ActionInterval* action();
    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

    // The grid proxy draws the in scene from now on.
    void switchGridToInScene();

protected:
    template <class>
    friend struct binder::Construct;
    TransitionSplitCols();

    Retained<NodeGrid> _gridProxy;
};

// As the columns, in rows.
class TransitionSplitRows : public TransitionSplitCols {
public:
    static TransitionSplitRows* create(float t, Scene* scene);
    ActionInterval* action() override;

protected:
    template <class>
    friend struct binder::Construct;
    TransitionSplitRows() = default;
};

// Tiles of the out scene fade out towards the top right over the in scene.
class TransitionFadeTR : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionFadeTR* create(float t, Scene* scene);
    ~TransitionFadeTR() override;

    virtual ActionInterval* actionWithSize(const Size& size);
    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

protected:
    template <class>
    friend struct binder::Construct;
    TransitionFadeTR();
    void decideSceneOrder() override;

    Retained<NodeGrid> _gridProxy;
};

// Towards the bottom left.
class TransitionFadeBL : public TransitionFadeTR {
public:
    static TransitionFadeBL* create(float t, Scene* scene);
    ActionInterval* actionWithSize(const Size& size) override;

protected:
    template <class>
    friend struct binder::Construct;
    TransitionFadeBL() = default;
};

// Upwards.
class TransitionFadeUp : public TransitionFadeTR {
public:
    static TransitionFadeUp* create(float t, Scene* scene);
    ActionInterval* actionWithSize(const Size& size) override;

protected:
    template <class>
    friend struct binder::Construct;
    TransitionFadeUp() = default;
};

// Downwards.
class TransitionFadeDown : public TransitionFadeTR {
public:
    static TransitionFadeDown* create(float t, Scene* scene);
    ActionInterval* actionWithSize(const Size& size) override;

protected:
    template <class>
    friend struct binder::Construct;
    TransitionFadeDown() = default;
};

} // namespace veved2d

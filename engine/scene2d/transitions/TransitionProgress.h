#pragma once

#include "engine/scene2d/transitions/TransitionScene.h"

namespace veved2d {

class ProgressTimer;
class RenderTexture;

// Wipes a snapshot of one scene away, or wipes it in, with a progress timer
// over the other, live scene. Only the six kinds make a timer.
class TransitionProgress : public TransitionScene {
public:
    static TransitionProgress* create(float t, Scene* scene);

    void onEnter() override;
    void onExit() override;

protected:
    template <class>
    friend struct binder::Construct;
    TransitionProgress() = default;

    void decideSceneOrder() override;
    // The timer over the snapshot; none here.
    virtual ProgressTimer* makeProgressTimerNode(RenderTexture* texture);
    // The scene to snapshot and the percentages to run between.
    virtual void setUpProgressRange();

    // A timer on the snapshot's sprite, flipped, at the window's centre.
    ProgressTimer* centredTimer(RenderTexture* texture);

    float _to = 0.0f;
    float _from = 0.0f;
    // Plain: one of the two scenes the transition holds.
    Scene* _sceneToBeModified = nullptr;
};

#define VEVED_DECLARE_PROGRESS_TRANSITION(Name)                                                    \
    class Name : public TransitionProgress {                                                       \
    public:                                                                                        \
        static Name* create(float t, Scene* scene);                                                \
                                                                                                   \
    protected:                                                                                     \
        template <class>                                                                           \
        friend struct binder::Construct;                                                           \
        Name() = default;                                                                          \
        ProgressTimer* makeProgressTimerNode(RenderTexture* texture) override;                     \
    };

// Radially, counter-clockwise and clockwise.
VEVED_DECLARE_PROGRESS_TRANSITION(TransitionProgressRadialCCW)
VEVED_DECLARE_PROGRESS_TRANSITION(TransitionProgressRadialCW)
// From right to left, and from top to bottom.
VEVED_DECLARE_PROGRESS_TRANSITION(TransitionProgressHorizontal)
VEVED_DECLARE_PROGRESS_TRANSITION(TransitionProgressVertical)
// From the centre outwards: the in scene's snapshot grows over the out scene.
class TransitionProgressInOut : public TransitionProgress {
public:
    static TransitionProgressInOut* create(float t, Scene* scene);

protected:
    template <class>
    friend struct binder::Construct;
    TransitionProgressInOut() = default;
    ProgressTimer* makeProgressTimerNode(RenderTexture* texture) override;
    void setUpProgressRange() override;
};
// From the edges inwards.
VEVED_DECLARE_PROGRESS_TRANSITION(TransitionProgressOutIn)

#undef VEVED_DECLARE_PROGRESS_TRANSITION

} // namespace veved2d

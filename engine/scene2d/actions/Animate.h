#pragma once

#include "engine/base/Retained.h"
#include "engine/base/Value.h"
#include "engine/scene2d/actions/Action.h"

#include <memory>
#include <vector>

namespace veved2d {

class Animation;
class EventCustom;
class SpriteFrame;

// The user data of the frame-displayed event: the sprite and the user
// information of the frame it now shows. Both are set for the dispatch
// only; the frame is retained meanwhile.
struct AnimationFrameDisplayedInfo {
    WeakRef<Node> target;
    const ValueMap* userInfo = nullptr;
};

// Plays an animation's frames on a sprite. Frames with user information
// are announced through the director's dispatcher as they are shown.
class Animate : public ActionInterval {
public:
    // The event announcing a frame with user information.
    static const char* const FRAME_DISPLAYED_EVENT;

    // Null (with a log line) without an animation.
    static Animate* create(Animation* animation);

    ~Animate() override;

    bool initWithAnimation(Animation* animation);

    Animation* getAnimation() const { return _animation.get(); }
    void setAnimation(Animation* animation);
    // The frame shown last.
    int getCurrentFrameIndex() const { return _currFrameIndex; }
    // One start time per frame, as fractions of one loop.
    const std::vector<float>& getSplitTimes() const { return _splitTimes; }

    // A target that is no sprite is logged once; the ticks then do nothing.
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    // Plays clones of the frames in reverse order.
    Animate* reverse() const override;
    Animate* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    Animate();

    void announceFrame(const ValueMap& userInfo);

    std::vector<float> _splitTimes;
    int _nextFrame = 0;
    Retained<SpriteFrame> _origFrame;
    int _currFrameIndex = 0;
    unsigned int _executedLoops = 0;
    Retained<Animation> _animation;
    std::unique_ptr<EventCustom> _frameDisplayedEvent;
    AnimationFrameDisplayedInfo _frameDisplayedInfo;
};

} // namespace veved2d

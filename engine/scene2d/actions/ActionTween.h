#pragma once

#include "engine/scene2d/actions/Action.h"

#include <string>

namespace veved2d {

// A target whose named float properties an ActionTween drives.
class ActionTweenDelegate {
public:
    virtual ~ActionTweenDelegate() = default;
    virtual void updateTweenAction(float value, const std::string& key) = 0;
};

// Hands its target, which must be an ActionTweenDelegate, a value running
// from `from` to `to` under a key. Another target gets one log line at
// start and nothing on the updates.
class ActionTween : public ActionInterval {
public:
    static ActionTween* create(float duration, const std::string& key, float from, float to);
    bool initWithDuration(float duration, const std::string& key, float from, float to);

    ActionTween() = default;

    void startWithTarget(Node* target) override;
    void update(float dt) override;

    ActionTween* clone() const override;
    ActionTween* reverse() const override;

protected:
    std::string _key;
    float _from = 0.0f;
    float _to = 0.0f;
    float _delta = 0.0f;
    // The node the action started on, and that node as a delegate; the
    // delegate is used only while the node lives.
    WeakRef<Node> _delegateNode;
    ActionTweenDelegate* _delegate = nullptr;
};

} // namespace veved2d

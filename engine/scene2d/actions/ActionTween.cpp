/*
 * Animates one named float on a target: each update computes a value between two ends and hands
 * it, with the key, to the target's ActionTweenDelegate, which startWithTarget must have found
 * first.
 */
#include "engine/scene2d/actions/ActionTween.h"

#include "engine/base/Log.h"
#include "engine/scene2d/nodes/Node.h"

namespace veved2d {

ActionTween* ActionTween::create(float duration, const std::string& key, float from, float to)
{
    return initAutoreleased(new ActionTween(),
                            [&](ActionTween* a) { return a->initWithDuration(duration, key, from, to); });
}

bool ActionTween::initWithDuration(float duration, const std::string& key, float from, float to)
{
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _key = key;
    _from = from;
    _to = to;
    return true;
}

void ActionTween::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _delta = _to - _from;
    _delegate = dynamic_cast<ActionTweenDelegate*>(target);
    _delegateNode = _delegate ? target : nullptr;
    if (target && !_delegate)
        log("ActionTween::startWithTarget error: target must implement ActionTweenDelegate");
}

void ActionTween::update(float dt)
{
    // dt is progress, not seconds. From 10 to 30 the delta is 20, so 0.25 gives 30 - 20 * 0.75 =
    // 15. Measuring back from _to makes progress 1 give exactly _to.
    if (_target && _delegateNode)
        _delegate->updateTweenAction(_to - _delta * (1.0f - dt), _key);
}

ActionTween* ActionTween::clone() const
{
    return create(_duration, _key, _from, _to);
}

ActionTween* ActionTween::reverse() const
{
    return create(_duration, _key, _to, _from);
}

} // namespace veved2d

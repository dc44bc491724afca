/*
 * Implements the action base, the timed and the single-step bases, and two concrete actions: one
 * scales time for an inner action, the other moves its target to keep a node in view. A run goes
 * through startWithTarget, then repeated step calls until isDone, then stop. For the timed and
 * single-step bases, step turns time into a progress value and hands it to the virtual update,
 * where subclasses apply their effect. Holders of other actions record their nesting depth before
 * they accept one.
 */
#include "engine/scene2d/actions/Action.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/scene2d/nodes/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace veved2d {

Action::Action() = default;

Action::~Action() = default;

bool Action::takeNestingDepth(const char* caller, const Action* one, const Action* two)
{
    // A part that holds nothing has depth 0, so its holder gets 1 and a holder of that holder gets
    // 2. Null parts count as 0, and the larger of the two decides. A depth of exactly 10000 is
    // still accepted; 10001 is refused.
    const int below = std::max(one ? one->_nestingDepth + 1 : 0, two ? two->_nestingDepth + 1 : 0);
    if (below > kDeepestNesting) {
        log("%s: actions nested %d deep are refused (at most %d)", caller, below, kDeepestNesting);
        return false;
    }
    _nestingDepth = below;
    return true;
}

std::string Action::getDescription() const
{
    char text[48];
    std::snprintf(text, sizeof(text), "<Action | Tag = %d", _tag);
    return text;
}

Action* Action::reverse() const
{
    return nullptr;
}

Action* Action::clone() const
{
    return nullptr;
}

bool Action::isDone() const
{
    return true;
}

void Action::startWithTarget(Node* target)
{
    _originalTarget = target;
    _target = target;
}

void Action::stop()
{
    _target = nullptr;
}

void Action::step(float)
{
}

Node* Action::getTarget() const
{
    return _target;
}

void Action::setTarget(Node* target)
{
    _target = target;
}

Node* Action::getOriginalTarget() const
{
    return _originalTarget;
}

void Action::setOriginalTarget(Node* originalTarget)
{
    _originalTarget = originalTarget;
}

void Action::update(float)
{
}

// Returns null like the base; the override narrows the return type so that callers holding a timed
// action need no cast.
FiniteTimeAction* FiniteTimeAction::reverse() const
{
    return nullptr;
}

FiniteTimeAction* FiniteTimeAction::clone() const
{
    return nullptr;
}

// ActionInterval

namespace {
constexpr float kMinDuration = 0.000001f;
}

bool ActionInterval::initWithDuration(float d)
{
    const float magnitude = static_cast<float>(std::fabs(static_cast<double>(d)));
    // Keeps the division in step away from zero. A duration of 0 becomes 0.000001, which the first
    // tick already reaches, so such an action applies 1 and is done after a single step.
    _duration = magnitude <= kMinDuration ? kMinDuration : d;
    _elapsed = 0.0f;
    _firstTick = true;
    _done = false;
    return true;
}

bool ActionInterval::isDone() const
{
    return _done;
}

void ActionInterval::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0f;
    _firstTick = true;
    _done = false;
}

// With a duration of 1 and dt of 0.5, the first step sets elapsed to 0.000001, the second brings
// it to about 0.500001, and the third to about 1.000001, which is clamped to a progress of 1 and
// marks the action done.
void ActionInterval::step(float dt)
{
    if (_firstTick) {
        _firstTick = false;
        _elapsed = kMinDuration;
    } else {
        _elapsed += dt;
    }
    float t = _elapsed / _duration;
    if (!(t < 1.0f))
        t = 1.0f; // NaN included
    if (!(t > 0.0f))
        t = 0.0f;
    // Runs before the done flag is refreshed, so during update isDone still reports the result of
    // the previous step.
    update(t);
    _done = _elapsed >= _duration;
}

ActionInterval* ActionInterval::reverse() const
{
    return nullptr;
}

ActionInterval* ActionInterval::clone() const
{
    return nullptr;
}

// ActionInstant

void ActionInstant::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float)
{
    // The done flag is set inside update, not here: a subclass that overrides update must call
    // this class's version or the action never finishes.
    update(1.0f);
}

void ActionInstant::update(float)
{
    _done = true;
}

ActionInstant* ActionInstant::reverse() const
{
    return nullptr;
}

ActionInstant* ActionInstant::clone() const
{
    return nullptr;
}

// Speed

Speed::~Speed()
{
    _innerAction.reset();
}

Speed* Speed::create(ActionInterval* action, float speed)
{
    return initAutoreleased(new Speed(), [&](Speed* s) { return s->initWithAction(action, speed); });
}

bool Speed::initWithAction(ActionInterval* action, float speed)
{
    if (!action) {
        log("Speed::initWithAction error: action is nullptr!");
        return false;
    }
    // The depth check comes before the member is assigned, so a refused action is not retained.
    if (!takeNestingDepth("Speed::initWithAction", action))
        return false;
    _innerAction = action;
    _speed = speed;
    return true;
}

// Null is accepted: the depth falls to 0 and the action reports done. A refused action leaves the
// old inner one in place. The new inner action is not started here; that happens in
// startWithTarget.
void Speed::setInnerAction(ActionInterval* action)
{
    if (takeNestingDepth("Speed::setInnerAction", action))
        _innerAction = action;
}

void Speed::startWithTarget(Node* target)
{
    if (!target || !_innerAction) {
        log("Speed::startWithTarget error: target(%p) or _innerAction(%p) is nullptr!", static_cast<void*>(target),
            static_cast<void*>(_innerAction.get()));
        // Without an inner action it is done at once; the manager finds it
        // for removal through its original target.
        if (target)
            Action::startWithTarget(target);
        return;
    }
    Action::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void Speed::stop()
{
    if (_innerAction)
        _innerAction->stop();
    Action::stop();
}

void Speed::step(float dt)
{
    // At speed 2 a frame of 0.5 seconds reaches the inner action as 1.0; at speed 0 its time
    // stands still.
    if (_innerAction)
        _innerAction->step(dt * _speed);
}

bool Speed::isDone() const
{
    return !_innerAction || _innerAction->isDone();
}

Speed* Speed::clone() const
{
    return _innerAction ? create(_innerAction->clone(), _speed) : nullptr;
}

Speed* Speed::reverse() const
{
    // When the inner action has no reverse, create receives null and initWithAction logs and
    // refuses it.
    return _innerAction ? create(_innerAction->reverse(), _speed) : nullptr;
}

// Follow

Follow::~Follow()
{
    _followedNode.reset();
}

Follow* Follow::create(Node* followedNode, const Rect& rect)
{
    return createWithOffset(followedNode, 0.0f, 0.0f, rect);
}

Follow* Follow::createWithOffset(Node* followedNode, float xOffset, float yOffset, const Rect& rect)
{
    return initAutoreleased(new Follow(), [&](Follow* follow) {
        return follow->initWithTargetAndOffset(followedNode, xOffset, yOffset, rect);
    });
}

bool Follow::initWithTarget(Node* followedNode, const Rect& rect)
{
    return initWithTargetAndOffset(followedNode, 0.0f, 0.0f, rect);
}

bool Follow::initWithTargetAndOffset(Node* followedNode, float xOffset, float yOffset, const Rect& rect)
{
    if (!followedNode) {
        log("Follow::initWithTarget error: followedNode is nullptr!");
        return false;
    }
    _followedNode = followedNode;
    _worldRect = rect;
    _boundarySet = !rect.equals(Rect::ZERO);
    _boundaryFullyCovered = false;

    const Size& winSize = Director::getInstance()->getWinSize();
    _fullScreenSize = Vec2(winSize.width, winSize.height);
    _halfScreenSize = _fullScreenSize * 0.5f;
    // The offset is folded into the half size, so step needs no separate term for it; the raw
    // offsets are kept for clone.
    _halfScreenSize.x += xOffset;
    _halfScreenSize.y += yOffset;
    _offsetX = xOffset;
    _offsetY = yOffset;

    if (_boundarySet) {
        // The boundaries limit the target's position, hence the negated signs. With a 480 by 320
        // window and a world of 1000 by 600 at the origin, x may run from -520 to 0 and y from
        // -280 to 0.
        _leftBoundary = -((rect.origin.x + rect.size.width) - _fullScreenSize.x);
        _rightBoundary = -rect.origin.x;
        _topBoundary = -rect.origin.y;
        _bottomBoundary = -((rect.origin.y + rect.size.height) - _fullScreenSize.y);
        // A world narrower than the window gives crossed limits. A width of 400 in a 480 window
        // yields left 80 and right 0; both become 40, which centres the world.
        if (_rightBoundary < _leftBoundary)
            _rightBoundary = _leftBoundary = (_leftBoundary + _rightBoundary) / 2;
        if (_topBoundary < _bottomBoundary)
            _topBoundary = _bottomBoundary = (_topBoundary + _bottomBoundary) / 2;
        if (_topBoundary == _bottomBoundary && _leftBoundary == _rightBoundary)
            _boundaryFullyCovered = true;
    }
    return true;
}

void Follow::step(float)
{
    if (!_target || !_followedNode)
        return;
    const Vec2& followed = _followedNode->getPosition();
    if (!_boundarySet) {
        _target->setPosition(_halfScreenSize - followed);
        return;
    }
    // Both axes have collapsed to a single value, so there is no range to follow in and the target
    // keeps its current position.
    if (_boundaryFullyCovered)
        return;
    const Vec2 wanted = _halfScreenSize - followed;
    // With the limits -520 and 0 and a half width of 240, a node at x 900 asks for -660 and gets
    // -520.
    _target->setPosition(std::min(std::max(wanted.x, _leftBoundary), _rightBoundary),
        std::min(std::max(wanted.y, _bottomBoundary), _topBoundary));
}

bool Follow::isDone() const
{
    return !_followedNode || !_followedNode->isRunning();
}

void Follow::stop()
{
    Action::stop();
}

Follow* Follow::clone() const
{
    // Goes through the full initialisation, so the copy computes its limits from the window size
    // at the time of cloning.
    return createWithOffset(_followedNode.get(), _offsetX, _offsetY, _worldRect);
}

Follow* Follow::reverse() const
{
    // Following has no opposite, so the reverse is another follow of the same node.
    return clone();
}

} // namespace veved2d

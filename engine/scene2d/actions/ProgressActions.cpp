/*
 * Animates the percentage of a loading bar or a progress timer. Starting an action checks the kind
 * of target, and ProgressTo also takes its start value there; each update then writes a point on
 * the straight line between the two ends. startWithTarget therefore has to come before the first
 * update.
 */
#include "engine/scene2d/actions/ProgressActions.h"

#include "engine/base/Log.h"
#include "engine/scene2d/drawing/ProgressTimer.h"
#include "engine/ui/controls/LoadingBar.h"

namespace veved2d {

namespace progressactions_detail {

// The target's percentage; false when it has none.
bool readPercent(Node* target, float* percent)
{
    // The kinds are tried in turn because their getters differ in name; a null target fails both
    // casts.
    if (auto* bar = dynamic_cast<ui::LoadingBar*>(target)) {
        *percent = bar->getPercent();
        return true;
    }
    if (auto* timer = dynamic_cast<ProgressTimer*>(target)) {
        *percent = timer->getPercentage();
        return true;
    }
    // percent is left untouched here, so ProgressTo keeps its earlier _from.
    return false;
}

// A wrong or null target is passed over silently, so the log line comes once at start and not on
// each tick.
void writePercent(Node* target, float percent)
{
    if (auto* bar = dynamic_cast<ui::LoadingBar*>(target))
        bar->setPercent(percent);
    else if (auto* timer = dynamic_cast<ProgressTimer*>(target))
        timer->setPercentage(percent);
}

void logWrongTarget(const char* action)
{
    log("%s::startWithTarget: the target is neither a loading bar nor a progress timer; nothing is changed",
        action);
}

} // namespace progressactions_detail

ProgressTo* ProgressTo::create(float duration, float percent)
{
    auto* action = new ProgressTo();
    if (action->initWithDuration(duration, percent)) {
        action->autorelease();
        return action;
    }
    // Not yet autoreleased, so a failed init has to free the object directly.
    delete action;
    return nullptr;
}

bool ProgressTo::initWithDuration(float duration, float percent)
{
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _to = percent;
    return true;
}

void ProgressTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!progressactions_detail::readPercent(target, &_from))
        progressactions_detail::logWrongTarget("ProgressTo");
}

void ProgressTo::update(float t)
{
    // From 20 to 80, t = 0.25 gives 35. t is not clamped here: 1.1 gives 86.
    progressactions_detail::writePercent(_target, _from + (_to - _from) * t);
}

ProgressTo* ProgressTo::reverse() const
{
    return nullptr;
}

ProgressTo* ProgressTo::clone() const
{
    // The copy carries no start value; it reads its own when it starts.
    return create(_duration, _to);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage)
{
    auto* action = new ProgressFromTo();
    if (action->initWithDuration(duration, fromPercentage, toPercentage)) {
        action->autorelease();
        return action;
    }
    delete action;
    return nullptr;
}

bool ProgressFromTo::initWithDuration(float duration, float fromPercentage, float toPercentage)
{
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _from = fromPercentage;
    _to = toPercentage;
    return true;
}

void ProgressFromTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Only the kind of target matters here: the value read is discarded and the run begins from
    // the given _from.
    float unused = 0.0f;
    if (!progressactions_detail::readPercent(target, &unused))
        progressactions_detail::logWrongTarget("ProgressFromTo");
}

void ProgressFromTo::update(float t)
{
    progressactions_detail::writePercent(_target, _from + (_to - _from) * t);
}

ProgressFromTo* ProgressFromTo::reverse() const
{
    return create(_duration, _to, _from);
}

ProgressFromTo* ProgressFromTo::clone() const
{
    return create(_duration, _from, _to);
}

} // namespace veved2d

/*
 * Gives the action bases their defaults: starting records the target, stepping changes nothing and
 * isDone is true at once, so timed behaviour comes from overrides.
 */
#include "engine/scene2d/effects/Action.h"

#include <cstdio>

namespace veved2d {

Action::Action() = default;

Action::~Action() = default;

std::string Action::getDescription() const
{
    char text[48];
    // The prefix takes 16 characters and a 32-bit tag at most 11, so the text fits the buffer.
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

void Action::update(float)
{
}

FiniteTimeAction* FiniteTimeAction::reverse() const
{
    return nullptr;
}

FiniteTimeAction* FiniteTimeAction::clone() const
{
    return nullptr;
}

} // namespace veved2d

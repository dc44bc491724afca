/*
 * Builds the interval action that carries a node to a key frame's value: each kind of frame makes
 * its engine action and passes it through getEasingAction, which here returns it unchanged. The
 * two-argument getAction drops the source frame and calls the one-argument form, except for
 * rotation.
 */
#include "engine/editor-support/studio/ActionFrame.h"

#include "engine/scene2d/actions/IntervalActions.h"

namespace vevedstudio {

veved2d::ActionInterval* ActionFrame::getAction(float duration, ActionFrame*)
{
    return getAction(duration);
}

veved2d::ActionInterval* ActionFrame::getAction(float)
{
    return nullptr;
}

void ActionFrame::setEasingParameter(const std::vector<float>& parameter)
{
    _easingParameter = parameter;
}

veved2d::ActionInterval* ActionFrame::getEasingAction(veved2d::ActionInterval* action)
{
    return action;
}

veved2d::ActionInterval* ActionMoveFrame::getAction(float duration)
{
    return getEasingAction(veved2d::MoveTo::create(duration, _position));
}

veved2d::ActionInterval* ActionScaleFrame::getAction(float duration)
{
    return getEasingAction(veved2d::ScaleTo::create(duration, _scaleX, _scaleY));
}

veved2d::ActionInterval* ActionRotationFrame::getAction(float duration, ActionFrame* srcFrame)
{
    // A null source frame, or one of another kind, gives null here and leads to the absolute turn.
    auto* previous = dynamic_cast<ActionRotationFrame*>(srcFrame);
    if (!previous)
        return getAction(duration);
    // Turns by the difference: from 30 to 90 gives RotateBy 60.
    return getEasingAction(veved2d::RotateBy::create(duration, _rotation - previous->_rotation));
}

veved2d::ActionInterval* ActionRotationFrame::getAction(float duration)
{
    return getEasingAction(veved2d::RotateTo::create(duration, _rotation));
}

veved2d::ActionInterval* ActionTintFrame::getAction(float duration)
{
    return getEasingAction(veved2d::TintTo::create(duration, _color.r, _color.g, _color.b));
}

veved2d::ActionInterval* ActionFadeFrame::getAction(float duration)
{
    // Only the low eight bits of the opacity are kept: 255 stays 255, 256 becomes 0.
    return getEasingAction(
        veved2d::FadeTo::create(duration, static_cast<std::uint8_t>(static_cast<int>(_opacity) & 0xFF)));
}

} // namespace vevedstudio

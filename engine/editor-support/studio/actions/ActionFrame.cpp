/*
 * Builds the interval action that carries a node to a key frame's value and wraps it in the ease
 * chosen for that frame. Each kind of frame makes its engine action and passes it to
 * getEasingAction, which picks a Bezier ease, an entry of the wrapper table or no ease. The
 * two-argument getAction ignores the source frame, except for rotation, which turns relative to
 * it.
 */
#include "engine/editor-support/studio/actions/ActionFrame.h"

#include "engine/base/Log.h"
#include "engine/scene2d/actions/ActionEase.h"
#include "engine/scene2d/actions/IntervalActions.h"

namespace vevedstudio {

veved2d::ActionInterval* ActionFrame::getAction(float duration, ActionFrame*)
{
    return getAction(duration);
}

veved2d::ActionInterval* ActionFrame::getAction(float)
{
    // Reached when a frame class overrides neither form of getAction; the caller gets null and the
    // log tells why.
    veved2d::log("Need a definition of <getAction> for ActionFrame");
    return nullptr;
}

void ActionFrame::setEasingParameter(const std::vector<float>& parameter)
{
    _easingParameter = parameter;
}

namespace {

// The elastic eases of the editor always use this period.
constexpr float kElasticPeriod = 0.3f;

using WrapFunc = veved2d::ActionInterval* (*)(veved2d::ActionInterval*);

// Gives the create functions of the different ease classes one signature, so that their pointers
// fit in a single table.
template <class Ease>
veved2d::ActionInterval* wrap(veved2d::ActionInterval* action)
{
    return Ease::create(action);
}

// For eases whose create also takes a period; fixing it here keeps the signature the table needs.
template <class Ease>
veved2d::ActionInterval* wrapElastic(veved2d::ActionInterval* action)
{
    return Ease::create(action, kElasticPeriod);
}

// Easing types 1 to 30 in order.
const WrapFunc kWrappers[] = {
    wrap<veved2d::EaseSineIn>,
    wrap<veved2d::EaseSineOut>,
    wrap<veved2d::EaseSineInOut>,
    wrap<veved2d::EaseQuadraticActionIn>,
    wrap<veved2d::EaseQuadraticActionOut>,
    wrap<veved2d::EaseQuadraticActionInOut>,
    wrap<veved2d::EaseCubicActionIn>,
    wrap<veved2d::EaseCubicActionOut>,
    wrap<veved2d::EaseCubicActionInOut>,
    wrap<veved2d::EaseQuarticActionIn>,
    wrap<veved2d::EaseQuarticActionOut>,
    wrap<veved2d::EaseQuarticActionInOut>,
    wrap<veved2d::EaseQuinticActionIn>,
    wrap<veved2d::EaseQuinticActionOut>,
    wrap<veved2d::EaseQuinticActionInOut>,
    wrap<veved2d::EaseExponentialIn>,
    wrap<veved2d::EaseExponentialOut>,
    wrap<veved2d::EaseExponentialInOut>,
    wrap<veved2d::EaseCircleActionIn>,
    wrap<veved2d::EaseCircleActionOut>,
    wrap<veved2d::EaseCircleActionInOut>,
    wrapElastic<veved2d::EaseElasticIn>,
    wrapElastic<veved2d::EaseElasticOut>,
    wrapElastic<veved2d::EaseElasticInOut>,
    wrap<veved2d::EaseBackIn>,
    wrap<veved2d::EaseBackOut>,
    wrap<veved2d::EaseBackInOut>,
    wrap<veved2d::EaseBounceIn>,
    wrap<veved2d::EaseBounceOut>,
    wrap<veved2d::EaseBounceInOut>,
};

// Counted from the table, now 30, so an entry added at the end widens the accepted range by
// itself. The order of entries must stay, as the easing type is the position.
constexpr int kWrapperCount = static_cast<int>(sizeof(kWrappers) / sizeof(kWrappers[0]));

} // namespace

veved2d::ActionInterval* ActionFrame::getEasingAction(veved2d::ActionInterval* action)
{
    // Lets a frame pass on a failed create without a check of its own.
    if (!action)
        return nullptr;
    // Type -1 stands outside the table and takes its curve from the frame's parameters; values
    // after the fourth are ignored.
    if (_easingType == -1) {
        // The Bezier ease needs its four parameters; without them the
        // action stays as it is.
        if (_easingParameter.size() < 4)
            return action;
        veved2d::EaseBezierAction* ease = veved2d::EaseBezierAction::create(action);
        if (ease)
            ease->setBezierParamer(_easingParameter[0], _easingParameter[1], _easingParameter[2],
                                   _easingParameter[3]);
        return ease;
    }
    // Types start at 1 and the table at 0: type 1 gives entry 0, EaseSineIn, and type 22 gives
    // entry 21, EaseElasticIn.
    if (_easingType >= 1 && _easingType <= kWrapperCount)
        return kWrappers[_easingType - 1](action);
    // Other types, such as 0 or 31, leave the action without an ease.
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
    auto* previous = dynamic_cast<ActionRotationFrame*>(srcFrame);
    // No rotation frame to start from, so the turn goes to the absolute angle.
    if (!previous)
        return getAction(duration);
    // Uses the plain difference, which keeps direction and full turns: from 10 to 730 gives
    // RotateBy 720, two whole turns.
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
    // Only the low eight bits of the opacity are kept: 255 stays 255, while 256 becomes 0 and -1
    // becomes 255.
    return getEasingAction(
        veved2d::FadeTo::create(duration, static_cast<std::uint8_t>(static_cast<int>(_opacity) & 0xFF)));
}

} // namespace vevedstudio

// The key frames the first-generation UI actions are built from.

#include "scripting/lua-bindings/modules/ccs/ComponentClasses.h"

#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-bindings/modules/ccs/Catalogue.h"

#include "engine/editor-support/studio/actions/ActionFrame.h"
#include "engine/editor-support/studio/actions/ActionManagerEx.h"
#include "engine/editor-support/studio/actions/ActionNode.h"
#include "engine/editor-support/studio/actions/ActionObject.h"
#include "engine/scene2d/actions/Action.h"
#include "engine/scene2d/actions/InstantActions.h"

namespace veved2d {

namespace {

using namespace binder;
using namespace vevedstudio;
using AF = ActionFrame;
using Rot = ActionRotationFrame;

// getAction has two C++ signatures, so each needs an explicit overload cast; a bare &AF::getAction
// would be ambiguous. They differ in argument count: a number and a frame for the first, a number
// alone for the second.
constexpr Row kActionFrameRows[] = {
    constructor<AF, New<>>(),
    method<AF, Member<overload<ActionInterval*(float, AF*)>(&AF::getAction), Float, Obj<AF>>,
           Member<overload<ActionInterval*(float)>(&AF::getAction), Float>>("getAction"),
    method<AF, Member<&AF::getFrameType>>("getFrameType"),
    method<AF, Member<&AF::setFrameTime, Float>>("setFrameTime"),
    method<AF, Member<&AF::setEasingType, Int>>("setEasingType"),
    method<AF, Member<&AF::getFrameTime>>("getFrameTime"),
    method<AF, Member<&AF::getFrameIndex>>("getFrameIndex"),
    method<AF, Member<&AF::setFrameType, Int>>("setFrameType"),
    method<AF, Member<&AF::setFrameIndex, Int>>("setFrameIndex"),
    method<AF, Member<&AF::setEasingParameter, FloatsT>>("setEasingParameter"),
    method<AF, Member<&AF::getEasingType>>("getEasingType"),
};

// The frame kind's own one-argument getAction.
template <class K>
constexpr Row getActionOf()
{
    // Shared by the move, scale, fade and tint frames. Naming the member through K makes lookup
    // start in the derived class, and the cast fixes the one-number signature even if K has
    // further overloads.
    return method<K, Member<overload<ActionInterval*(float)>(&K::getAction), Float>>("getAction");
}

// Time, index, type and easing are not repeated here: the class table below names
// "ccs.ActionFrame" as the base, and its rows hold them.
constexpr Row kActionMoveFrameRows[] = {
    constructor<ActionMoveFrame, New<>>(),
    method<ActionMoveFrame, Member<&ActionMoveFrame::setPosition, Vec2T>>("setPosition"),
    getActionOf<ActionMoveFrame>(),
    method<ActionMoveFrame, Member<&ActionMoveFrame::getPosition>>("getPosition"),
};

// The two axes are separate numbers with separate setters, so a script that wants a uniform scale
// has to call both setScaleX and setScaleY.
constexpr Row kActionScaleFrameRows[] = {
    constructor<ActionScaleFrame, New<>>(),
    method<ActionScaleFrame, Member<&ActionScaleFrame::setScaleY, Float>>("setScaleY"),
    method<ActionScaleFrame, Member<&ActionScaleFrame::setScaleX, Float>>("setScaleX"),
    method<ActionScaleFrame, Member<&ActionScaleFrame::getScaleY>>("getScaleY"),
    method<ActionScaleFrame, Member<&ActionScaleFrame::getScaleX>>("getScaleX"),
    getActionOf<ActionScaleFrame>(),
};

// Does not use getActionOf, because this frame also offers the form that takes a second frame;
// that helper would bind only the one-number form.
constexpr Row kActionRotationFrameRows[] = {
    constructor<Rot, New<>>(),
    method<Rot, Member<&Rot::setRotation, Float>>("setRotation"),
    method<Rot, Member<overload<ActionInterval*(float, AF*)>(&Rot::getAction), Float, Obj<AF>>,
           Member<overload<ActionInterval*(float)>(&Rot::getAction), Float>>("getAction"),
    method<Rot, Member<&Rot::getRotation>>("getRotation"),
};

// Opacity comes in through the plain Int reader, and the row itself adds no range check.
constexpr Row kActionFadeFrameRows[] = {
    constructor<ActionFadeFrame, New<>>(),
    method<ActionFadeFrame, Member<&ActionFadeFrame::getOpacity>>("getOpacity"),
    getActionOf<ActionFadeFrame>(),
    method<ActionFadeFrame, Member<&ActionFadeFrame::setOpacity, Int>>("setOpacity"),
};

// The colour is one value read through Color3BT, not three separate numbers. Opacity has its own
// frame class above.
constexpr Row kActionTintFrameRows[] = {
    constructor<ActionTintFrame, New<>>(),
    method<ActionTintFrame, Member<&ActionTintFrame::getColor>>("getColor"),
    getActionOf<ActionTintFrame>(),
    method<ActionTintFrame, Member<&ActionTintFrame::setColor, Color3BT>>("setColor"),
};

} // namespace

// Defined outside the unnamed namespace so that other files can refer to it; the row arrays stay
// private to this one.
const ClassTable kStudio_ActionFrame = classTable<AF>("cc.Ref", kActionFrameRows);
// The base is given as text, so the compiler does not compare it with the C++ base class. A
// misspelt name here or in the four tables below would still build.
const ClassTable kStudio_ActionMoveFrame = classTable<ActionMoveFrame>("ccs.ActionFrame", kActionMoveFrameRows);
const ClassTable kStudio_ActionScaleFrame = classTable<ActionScaleFrame>("ccs.ActionFrame", kActionScaleFrameRows);
const ClassTable kStudio_ActionRotationFrame = classTable<Rot>("ccs.ActionFrame", kActionRotationFrameRows);
const ClassTable kStudio_ActionFadeFrame = classTable<ActionFadeFrame>("ccs.ActionFrame", kActionFadeFrameRows);
const ClassTable kStudio_ActionTintFrame = classTable<ActionTintFrame>("ccs.ActionFrame", kActionTintFrameRows);

} // namespace veved2d

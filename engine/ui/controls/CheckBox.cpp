/*
 * Turns a completed touch into a change of selected state and reports it to the registered
 * listeners. The base class handles the touch itself; this class then flips the state and
 * dispatches the event, so listeners run after the change.
 */
#include "engine/ui/controls/CheckBox.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/base/ObjectFactory.h"

#include <new>

namespace veved2d {
namespace ui {

namespace {

ObjectFactory::TInfo s_checkBoxType("CheckBox", &CheckBox::createInstance);

} // namespace

CheckBox* CheckBox::create()
{
    return initAutoreleased(new (std::nothrow) CheckBox());
}

CheckBox* CheckBox::create(const std::string& backGround, const std::string& backGroundSelected,
                           const std::string& cross, const std::string& backGroundDisabled,
                           const std::string& frontCrossDisabled, TextureResType texType)
{
    return initAutoreleased(new (std::nothrow) CheckBox(), [&](CheckBox* o) {
        return o->init(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType);
    });
}

CheckBox* CheckBox::create(const std::string& backGround, const std::string& cross, TextureResType texType)
{
    return create(backGround, "", cross, "", "", texType);
}

Ref* CheckBox::createInstance() { return create(); }

void CheckBox::handleTouchEnded(Touch* touch, Event* event)
{
    // Read before the base handler runs, because that call can change the highlight. A touch that
    // ended without it does not toggle the box.
    const bool highlighted = _highlight;
    AbstractCheckButton::handleTouchEnded(touch, event);
    if (!highlighted)
        return;
    setSelected(!_isSelected);
    dispatchSelectChangedEvent(_isSelected);
}

void CheckBox::addEventListenerCheckBox(Ref* target, SEL_SelectedStateEvent selector)
{
    _checkBoxEventListener = target;
    _checkBoxEventSelector = selector;
}

void CheckBox::dispatchSelectChangedEvent(bool selected)
{
    const EventType event = selected ? EventType::SELECTED : EventType::UNSELECTED;
    // A listener may drop the last outside reference to this box. The extra one keeps it alive for
    // the callbacks that follow, which still read its members.
    retain();
    if (_checkBoxEventCallback)
        _checkBoxEventCallback(this, event);
    if (_ccEventCallback)
        _ccEventCallback(this, static_cast<int>(event));
    // Both the target and the member function pointer are needed for this call, so it is skipped
    // when either is unset.
    if (_checkBoxEventListener && _checkBoxEventSelector)
        (_checkBoxEventListener.get()->*_checkBoxEventSelector)(this, event);
    release();
}

Widget* CheckBox::createCloneInstance() { return create(); }

void CheckBox::copyOwnProperties(Widget* model)
{
    AbstractCheckButton::copyOwnProperties(model);
    auto* checkBox = dynamic_cast<CheckBox*>(model);
    if (!checkBox)
        return;
    // The clone notifies the same target and callbacks as the model; the sender argument tells a
    // listener which of the two changed.
    _checkBoxEventListener = checkBox->_checkBoxEventListener;
    _checkBoxEventSelector = checkBox->_checkBoxEventSelector;
    _checkBoxEventCallback = checkBox->_checkBoxEventCallback;
    _ccEventCallback = checkBox->_ccEventCallback;
}

} // namespace ui
} // namespace veved2d

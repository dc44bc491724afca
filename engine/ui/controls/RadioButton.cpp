/*
 * Runs radio buttons and the groups that keep one of them selected. A touch selects the button,
 * which tells its own listeners first and then its group; the group deselects the previous button,
 * stores the new one and tells its listeners. Two relations are kept apart: _radioButtons holds a
 * reference to each listed button, while _linkedButtons and the button's _group are plain pointers
 * that linkGroup keeps in step. Listeners run in the middle of these steps, so objects are
 * retained around the calls.
 */
#include "engine/ui/controls/RadioButton.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/base/KeepAlive.h"
#include "engine/base/ObjectFactory.h"

#include <algorithm>
#include <new>

namespace veved2d {
namespace ui {

namespace {

ObjectFactory::TInfo s_radioButtonType("RadioButton", &RadioButton::createInstance);

} // namespace

// ---- RadioButton

RadioButton* RadioButton::create()
{
    return initAutoreleased(new (std::nothrow) RadioButton());
}

RadioButton* RadioButton::create(const std::string& backGround, const std::string& backGroundSelected,
                                 const std::string& cross, const std::string& backGroundDisabled,
                                 const std::string& frontCrossDisabled, TextureResType texType)
{
    return initAutoreleased(new (std::nothrow) RadioButton(), [&](RadioButton* o) {
        return o->init(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType);
    });
}

RadioButton* RadioButton::create(const std::string& backGround, const std::string& cross, TextureResType texType)
{
    return create(backGround, "", cross, "", "", texType);
}

Ref* RadioButton::createInstance() { return create(); }

// Takes the button out of the group's _linkedButtons, where the group's destructor would otherwise
// write through a dead pointer.
RadioButton::~RadioButton() { linkGroup(nullptr); }

// Keeps both sides of the link in step: a button is in a group's _linkedButtons exactly when its
// _group names that group. The early return for the same group prevents a second entry.
void RadioButton::linkGroup(RadioButtonGroup* group)
{
    if (group == _group)
        return;
    if (_group) {
        auto& linked = _group->_linkedButtons;
        linked.erase(std::remove(linked.begin(), linked.end(), this), linked.end());
    }
    _group = group;
    if (_group)
        _group->_linkedButtons.push_back(this);
}

void RadioButton::notifyTouchEnded()
{
    AbstractCheckButton::notifyTouchEnded();
    // A touch on the selected button neither deselects it nor sends an event.
    if (_isSelected)
        return;
    setSelected(true);
    dispatchSelectChangedEvent(true);
}

void RadioButton::dispatchSelectChangedEvent(bool selected)
{
    const EventType event = selected ? EventType::SELECTED : EventType::UNSELECTED;
    // A listener may drop the last outside reference; this one keeps the button valid until the
    // group has been told.
    retain();
    if (_radioButtonEventCallback)
        _radioButtonEventCallback(this, event);
    if (_ccEventCallback)
        _ccEventCallback(this, static_cast<int>(event));
    // Read after the listeners have run, so a button that one of them took out of its group no
    // longer reports to it. Deselection is not reported, which lets the group deselect a button
    // without being called back.
    if (selected && _group)
        _group->onChangedRadioButtonSelect(this);
    release();
}

Widget* RadioButton::createCloneInstance() { return create(); }

void RadioButton::copyOwnProperties(Widget* model)
{
    AbstractCheckButton::copyOwnProperties(model);
    auto* button = dynamic_cast<RadioButton*>(model);
    if (!button)
        return;
    _radioButtonEventCallback = button->_radioButtonEventCallback;
    _ccEventCallback = button->_ccEventCallback;
    // The copy reports to the model's group but is not in its list, so onChangedRadioButtonSelect
    // ignores it until it is added.
    linkGroup(button->_group);
}

// ---- RadioButtonGroup

RadioButtonGroup* RadioButtonGroup::create()
{
    return initAutoreleased(new (std::nothrow) RadioButtonGroup());
}

RadioButtonGroup::~RadioButtonGroup()
{
    // Links are cleared before the list lets its buttons go: a button destroyed by the clear below
    // then finds no group and does not reach back into this one. Calling linkGroup here would
    // erase from the vector being walked.
    for (RadioButton* button : _linkedButtons)
        button->_group = nullptr;
    _linkedButtons.clear();
    _selectedRadioButton = nullptr;
    _radioButtons.clear();
}

int RadioButtonGroup::getSelectedButtonIndex() const
{
    return static_cast<int>(_radioButtons.getIndex(_selectedRadioButton));
}

RadioButton* RadioButtonGroup::getRadioButtonByIndex(int index) const
{
    if (index < 0 || index >= _radioButtons.size())
        return nullptr;
    return _radioButtons.at(index);
}

void RadioButtonGroup::deselect()
{
    if (_selectedRadioButton) {
        // A local copy, because a listener may change _selectedRadioButton. While the listeners
        // run, the group still names the old button.
        RadioButton* previous = _selectedRadioButton;
        previous->setSelected(false);
        previous->dispatchSelectChangedEvent(false);
    }
    _selectedRadioButton = nullptr;
}

// The new button has already been marked selected by its caller. With A selected and B touched, A
// is deselected and sends UNSELECTED, then the group stores B and sends SELECT_CHANGED. If the
// button is already the stored one, only the group event is sent. Null passes the list check and
// stands for no selection.
void RadioButtonGroup::onChangedRadioButtonSelect(RadioButton* radioButton)
{
    if (radioButton && !_radioButtons.contains(radioButton))
        return;
    if (radioButton != _selectedRadioButton) {
        deselect();
        _selectedRadioButton = radioButton;
    }
    // Members are still read after the first callback, so the group has to outlive both.
    retain();
    if (_radioButtonGroupEventCallback)
        _radioButtonGroupEventCallback(_selectedRadioButton, getSelectedButtonIndex(), EventType::SELECT_CHANGED);
    if (_ccEventCallback)
        _ccEventCallback(this, static_cast<int>(EventType::SELECT_CHANGED));
    release();
}

// Leaves out the group's event and the new button's SELECTED event, but the previous button still
// sends UNSELECTED through deselect. Null clears the selection, and only where having none is
// allowed.
void RadioButtonGroup::setSelectedButtonWithoutEvent(RadioButton* radioButton)
{
    if (!_allowedNoSelection && !radioButton)
        return;
    // The buttons' and the group's callbacks may release the group.
    const KeepAlive keep(this);
    if (radioButton == _selectedRadioButton)
        return;
    if (radioButton && !_radioButtons.contains(radioButton))
        return;
    deselect();
    _selectedRadioButton = radioButton;
    if (_selectedRadioButton)
        _selectedRadioButton->setSelected(true);
}

void RadioButtonGroup::setSelectedButtonWithoutEvent(int index)
{
    if (RadioButton* button = getRadioButtonByIndex(index))
        setSelectedButtonWithoutEvent(button);
}

void RadioButtonGroup::setSelectedButton(RadioButton* radioButton)
{
    // The buttons' and the group's callbacks may release the group.
    const KeepAlive keep(this);
    setSelectedButtonWithoutEvent(radioButton);
    // Passes the stored selection, not the argument, so a refused button is not reported. As it
    // equals the stored button, this call only notifies.
    onChangedRadioButtonSelect(_selectedRadioButton);
}

void RadioButtonGroup::setSelectedButton(int index)
{
    if (RadioButton* button = getRadioButtonByIndex(index))
        setSelectedButton(button);
}

void RadioButtonGroup::addRadioButton(RadioButton* radioButton)
{
    if (!radioButton)
        return;
    radioButton->linkGroup(this);
    // Comes before the selection below, which refuses a button that is not in the list.
    _radioButtons.pushBack(radioButton);
    if (!_allowedNoSelection && !_selectedRadioButton)
        setSelectedButtonWithoutEvent(radioButton);
}

void RadioButtonGroup::removeRadioButton(RadioButton* radioButton)
{
    if (!radioButton || !_radioButtons.contains(radioButton))
        return;
    // The buttons' and the group's callbacks may release the group.
    const KeepAlive keep(this);
    // Kept alive until the list lets it go, whatever its callbacks do.
    radioButton->retain();
    // A clone's list holds the model's buttons, which stay linked to it.
    if (radioButton->_group == this)
        radioButton->linkGroup(nullptr);
    // Done while the button is still listed, so _selectedRadioButton does not outlast the
    // reference behind it.
    if (radioButton == _selectedRadioButton)
        deselect();
    _radioButtons.eraseObject(radioButton);
    radioButton->release();
    // Removing the selected B from A, B, C selects A, without a group event. The literal 0 chooses
    // the int overload, an exact match, over the pointer one.
    if (!_allowedNoSelection && !_selectedRadioButton && !_radioButtons.empty())
        setSelectedButtonWithoutEvent(0);
}

// Where a selection is required, each removal of the selected button selects the next first one.
// Starting from A, B, C with A selected, all three send UNSELECTED in turn, and the empty group
// ends with no selection.
void RadioButtonGroup::removeAllRadioButtons()
{
    // The buttons' and the group's callbacks may release the group.
    const KeepAlive keep(this);
    while (!_radioButtons.empty())
        removeRadioButton(_radioButtons.at(0));
}

void RadioButtonGroup::setAllowedNoSelection(bool allowedNoSelection)
{
    // The buttons' and the group's callbacks may release the group.
    const KeepAlive keep(this);
    _allowedNoSelection = allowedNoSelection;
    // Unlike adding or removing a button, this sends the group event for the button it selects.
    if (!_allowedNoSelection && !_selectedRadioButton && !_radioButtons.empty())
        setSelectedButton(_radioButtons.at(0));
}

Widget* RadioButtonGroup::createCloneInstance() { return create(); }

// Both groups then list the same buttons, each with its own references, while the buttons' links
// stay with the model.
void RadioButtonGroup::copyOwnProperties(Widget* model)
{
    auto* group = dynamic_cast<RadioButtonGroup*>(model);
    if (!group)
        return;
    _radioButtonGroupEventCallback = group->_radioButtonGroupEventCallback;
    _ccEventCallback = group->_ccEventCallback;
    _selectedRadioButton = group->_selectedRadioButton;
    _allowedNoSelection = group->_allowedNoSelection;
    // Buttons are unlinked while the list still holds them, since the clear below may destroy
    // them.
    for (RadioButton* button : _radioButtons) {
        if (button->_group == this)
            button->linkGroup(nullptr);
    }
    _radioButtons.clear();
    for (RadioButton* button : group->_radioButtons)
        _radioButtons.pushBack(button);
}

} // namespace ui
} // namespace veved2d

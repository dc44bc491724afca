#pragma once

#include "engine/base/Vector.h"
#include "engine/ui/controls/AbstractCheckButton.h"

#include <functional>
#include <string>
#include <vector>

namespace veved2d {
namespace ui {

class RadioButtonGroup;

// Selects itself when a touch ends on it and never deselects itself; a
// group keeps at most one of its buttons selected.
class RadioButton : public AbstractCheckButton {
public:
    enum class EventType { SELECTED = 0, UNSELECTED = 1 };
    using ccRadioButtonCallback = std::function<void(RadioButton*, EventType)>;

    static RadioButton* create();
    static RadioButton* create(const std::string& backGround, const std::string& backGroundSelected,
                               const std::string& cross, const std::string& backGroundDisabled,
                               const std::string& frontCrossDisabled,
                               TextureResType texType = TextureResType::LOCAL);
    static RadioButton* create(const std::string& backGround, const std::string& cross,
                               TextureResType texType = TextureResType::LOCAL);
    static Ref* createInstance();

    ~RadioButton() override;

    std::string getDescription() const override { return "RadioButton"; }

    void addEventListener(const ccRadioButtonCallback& callback) { _radioButtonEventCallback = callback; }

    // The group the button reports to (not owned), or null.
    RadioButtonGroup* getGroup() const { return _group; }

protected:
    template <class>
    friend struct binder::Construct;
    RadioButton() = default;

    void notifyTouchEnded() override;
    void dispatchSelectChangedEvent(bool selected) override;
    Widget* createCloneInstance() override;
    void copyOwnProperties(Widget* model) override;

    // Moves the link, so that whichever group it names can clear it.
    void linkGroup(RadioButtonGroup* group);

    ccRadioButtonCallback _radioButtonEventCallback;
    // Plain: the group lists every button that names it and clears this link when it goes.
    RadioButtonGroup* _group = nullptr;

    friend class RadioButtonGroup;
};

// Keeps a list of radio buttons (one reference each) of which at most one,
// and unless allowed otherwise exactly one, is selected.
class RadioButtonGroup : public Widget {
public:
    enum class EventType { SELECT_CHANGED = 0 };
    using ccRadioButtonGroupCallback = std::function<void(RadioButton*, int, EventType)>;

    static RadioButtonGroup* create();

    ~RadioButtonGroup() override;

    // Added virtual operations, in this order. The index forms do nothing
    // for an index outside the list.
    virtual int getSelectedButtonIndex() const;
    virtual void setSelectedButton(RadioButton* radioButton);
    virtual void setSelectedButton(int index);
    virtual void setSelectedButtonWithoutEvent(RadioButton* radioButton);
    virtual void setSelectedButtonWithoutEvent(int index);
    virtual void addRadioButton(RadioButton* radioButton);
    virtual void removeRadioButton(RadioButton* radioButton);
    virtual void removeAllRadioButtons();

    std::string getDescription() const override { return "RadioButtonGroup"; }

    void addEventListener(const ccRadioButtonGroupCallback& callback) { _radioButtonGroupEventCallback = callback; }
    ssize_t getNumberOfRadioButtons() const { return _radioButtons.size(); }
    // Null for an index outside the list.
    RadioButton* getRadioButtonByIndex(int index) const;
    bool isAllowedNoSelection() const { return _allowedNoSelection; }
    void setAllowedNoSelection(bool allowedNoSelection);

protected:
    template <class>
    friend struct binder::Construct;
    RadioButtonGroup() = default;

    Widget* createCloneInstance() override;
    void copyOwnProperties(Widget* model) override;

    // A button reporting its selection; one the group does not hold is
    // ignored.
    void onChangedRadioButtonSelect(RadioButton* radioButton);
    void deselect();

    Vector<RadioButton*> _radioButtons;
    ccRadioButtonGroupCallback _radioButtonGroupEventCallback;
    // Plain: one of _radioButtons, which keeps it; cleared when it leaves the group.
    RadioButton* _selectedRadioButton = nullptr;
    bool _allowedNoSelection = false;
    // Every button whose group link names this group, listed or not (a
    // clone takes the link without being listed).
    // Plain: a button leaves the list when it goes (its destructor unlinks it).
    std::vector<RadioButton*> _linkedButtons;

    friend class RadioButton;
};

} // namespace ui
} // namespace veved2d

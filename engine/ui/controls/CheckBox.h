#pragma once

#include "engine/base/WeakRef.h"
#include "engine/ui/controls/AbstractCheckButton.h"

#include <functional>
#include <string>

namespace veved2d {
namespace ui {

// Toggles on every touch that ends on it.
class CheckBox : public AbstractCheckButton {
public:
    enum class EventType { SELECTED = 0, UNSELECTED = 1 };
    using ccCheckBoxCallback = std::function<void(Ref*, EventType)>;
    // The legacy listener: a member function of the target, given the
    // sender and the event.
    using SEL_SelectedStateEvent = void (Ref::*)(Ref*, EventType);

    static CheckBox* create();
    static CheckBox* create(const std::string& backGround, const std::string& backGroundSelected,
                            const std::string& cross, const std::string& backGroundDisabled,
                            const std::string& frontCrossDisabled, TextureResType texType = TextureResType::LOCAL);
    static CheckBox* create(const std::string& backGround, const std::string& cross,
                            TextureResType texType = TextureResType::LOCAL);
    static Ref* createInstance();

    std::string getDescription() const override { return "CheckBox"; }
    void handleTouchEnded(Touch* touch, Event* event) override;

    void addEventListener(const ccCheckBoxCallback& callback) { _checkBoxEventCallback = callback; }
    void addEventListenerCheckBox(Ref* target, SEL_SelectedStateEvent selector);

protected:
    template <class>
    friend struct binder::Construct;
    CheckBox() = default;

    void dispatchSelectChangedEvent(bool selected) override;
    Widget* createCloneInstance() override;
    void copyOwnProperties(Widget* model) override;

    // The target of the selector: one that is gone is skipped.
    WeakRef<Ref> _checkBoxEventListener;
    SEL_SelectedStateEvent _checkBoxEventSelector = nullptr;
    ccCheckBoxCallback _checkBoxEventCallback;
};

} // namespace ui
} // namespace veved2d

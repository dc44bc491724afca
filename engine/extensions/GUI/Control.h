#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/base/WeakRef.h"
#include "engine/scene2d/nodes/Layer.h"

#include <cstdint>
#include <unordered_map>

namespace veved2d {

class Event;
class Touch;

namespace extension {

class Invocation;

// Base of the extension controls: enabled, selected and highlighted flags
// with the derived state, a touch listener of its own and target-action
// lists per control event.
class Control : public Layer {
public:
    // One bit per event; a set of events is their OR. Only bits 0 to 8 mean
    // anything.
    enum class EventType : std::int32_t {
        TOUCH_DOWN = 1 << 0,
        DRAG_INSIDE = 1 << 1,
        DRAG_OUTSIDE = 1 << 2,
        DRAG_ENTER = 1 << 3,
        DRAG_EXIT = 1 << 4,
        TOUCH_UP_INSIDE = 1 << 5,
        TOUCH_UP_OUTSIDE = 1 << 6,
        TOUCH_CANCEL = 1 << 7,
        VALUE_CHANGED = 1 << 8,
    };

    enum class State : std::int32_t { NORMAL = 1, HIGHLIGHTED = 2, DISABLED = 4 };

    // An action: a member function of the target taking the sender and the
    // single event it was registered for.
    using Handler = void (Ref::*)(Ref* sender, EventType event);

    static constexpr int kEventCount = 9;

    // Null when initialisation fails.
    static Control* create();

    ~Control() override;

    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const { return _enabled; }
    virtual void setSelected(bool selected);
    virtual bool isSelected() const { return _selected; }
    virtual void setHighlighted(bool highlighted);
    virtual bool isHighlighted() const { return _highlighted; }
    // Lays the control's parts out again; nothing in the base.
    virtual void needsLayout() {}
    // Every set bit's list in bit order, then one script event for a Lua
    // control.
    virtual void sendActionsForControlEvents(EventType controlEvents);
    virtual void addTargetForEvents(Ref* target, Handler action, EventType controlEvents);
    // A null target or action matches any; both null empty the lists.
    virtual void removeTargetForEvents(Ref* target, Handler action, EventType controlEvents);
    // In the control's node space.
    virtual Vec2 getTouchLocation(Touch* touch);
    // Inside the bounding box, edges included; false without a parent.
    virtual bool isTouchInside(Touch* touch);
    virtual State getState() const { return _state; }

    // Passed to every child.
    void setOpacityModifyRGB(bool opacityModifyRGB) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }
    bool init() override;

    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    void handleTouchCancelled(Touch* touch, Event* event) override;

    bool hasVisibleParents() const;

    // The list of one event bit, made on first use.
    Vector<Invocation*>& dispatchListForEvent(EventType controlEvent);

protected:
    template <class>
    friend struct binder::Construct;
    Control();

    void addTargetForEvent(Ref* target, Handler action, EventType controlEvent);
    void removeTargetForEvent(Ref* target, Handler action, EventType controlEvent);

    bool _enabled = false;
    bool _selected = false;
    bool _highlighted = false;
    // Owned lists keyed by a single event bit.
    std::unordered_map<int, Vector<Invocation*>*> _dispatchTable;
    bool _isOpacityModifyRGB = false;
    State _state = State::NORMAL;
};

inline Control::EventType operator|(Control::EventType a, Control::EventType b)
{
    return static_cast<Control::EventType>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}

// One registered (target, action) pair of one event; the target is not
// retained, and a target that is gone is not called.
class Invocation : public Ref {
public:
    static Invocation* create(Ref* target, Control::Handler action, Control::EventType controlEvent);

    // Calls the action with the sender and the registered event; nothing
    // without a target or an action.
    void invoke(Ref* sender);

    virtual Control::Handler getAction() const { return _action; }
    virtual Ref* getTarget() const { return _target; }
    virtual Control::EventType getControlEvent() const { return _controlEvent; }

protected:
    Invocation(Ref* target, Control::Handler action, Control::EventType controlEvent);

    Control::Handler _action;
    WeakRef<Ref> _target;
    Control::EventType _controlEvent;
};

} // namespace extension
} // namespace veved2d

/*
 * Keeps the switches, touch settings and retained listeners through which a plain object receives
 * input. A subclass overrides the handlers it needs and turns input on with the setters; all three
 * kinds start switched off. The touch mode decides which handlers run: the onTouches group in mode
 * 0, the onTouch group otherwise. Listeners call back into this very object, so it must stay at
 * its address while an input is on.
 */
#pragma once

// Touches, keys and accelerometer readings for an object that is not a
// node: up to three listeners on the director's event dispatcher, each
// forwarding to a virtual handler that does nothing by default.

#include "engine/base/Retained.h"
#include "engine/base/events/EventKeyboard.h"
#include "engine/base/events/EventListenerAcceleration.h"
#include "engine/base/events/EventListenerKeyboard.h"

#include <vector>

namespace veved2d {
struct Acceleration;
class Event;
class EventListenerAcceleration;
class EventListenerKeyboard;
class EventListener;
class Touch;
} // namespace veved2d

namespace vevedstudio {

class InputDelegate {
public:
    InputDelegate() = default;
    // Virtual so that deleting a subclass through this type still takes its listeners off the
    // dispatcher.
    virtual ~InputDelegate();

    // Reports the stored flag and does not ask the dispatcher.
    virtual bool isTouchEnabled() const { return _touchEnabled; }
    virtual void setTouchEnabled(bool enabled);
    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool enabled);
    virtual bool isKeypadEnabled() const { return _keypadEnabled; }
    virtual void setKeypadEnabled(bool enabled);
    // 0: all touches at once; any other value: one touch at a time.
    virtual void setTouchMode(int mode);
    virtual int getTouchMode() const { return _touchMode; }
    // Takes effect at once when touch is on, by registering a new listener, otherwise at the next
    // enable.
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority() const { return _touchPriority; }

    // For subclasses only: no listener calls these.
    virtual void legacyAccelerate(veved2d::Acceleration*) {}
    virtual bool legacyTouchBegan(veved2d::Touch*, veved2d::Event*) { return false; }
    virtual void legacyTouchMoved(veved2d::Touch*, veved2d::Event*) {}
    virtual void legacyTouchEnded(veved2d::Touch*, veved2d::Event*) {}
    virtual void legacyTouchCancelled(veved2d::Touch*, veved2d::Event*) {}
    virtual void legacyTouchesBegan(const std::vector<veved2d::Touch*>&, veved2d::Event*) {}
    virtual void legacyTouchesMoved(const std::vector<veved2d::Touch*>&, veved2d::Event*) {}
    virtual void legacyTouchesEnded(const std::vector<veved2d::Touch*>&, veved2d::Event*) {}
    virtual void legacyTouchesCancelled(const std::vector<veved2d::Touch*>&, veved2d::Event*) {}

    virtual void onAcceleration(veved2d::Acceleration*, veved2d::Event*) {}
    virtual void onKeyPressed(veved2d::EventKeyboard::KeyCode, veved2d::Event*) {}
    virtual void onKeyReleased(veved2d::EventKeyboard::KeyCode, veved2d::Event*) {}
    // Its result goes back to the one-by-one listener; mode 0 does not call it.
    virtual bool onTouchBegan(veved2d::Touch*, veved2d::Event*) { return true; }
    virtual void onTouchMoved(veved2d::Touch*, veved2d::Event*) {}
    virtual void onTouchEnded(veved2d::Touch*, veved2d::Event*) {}
    virtual void onTouchCancelled(veved2d::Touch*, veved2d::Event*) {}
    virtual void onTouchesBegan(const std::vector<veved2d::Touch*>&, veved2d::Event*) {}
    virtual void onTouchesMoved(const std::vector<veved2d::Touch*>&, veved2d::Event*) {}
    virtual void onTouchesEnded(const std::vector<veved2d::Touch*>&, veved2d::Event*) {}
    virtual void onTouchesCancelled(const std::vector<veved2d::Touch*>&, veved2d::Event*) {}

protected:
    // setTouchEnabled compares against this before it acts, so a subclass that writes it directly
    // puts flag and listener out of step.
    bool _touchEnabled = false;
    // Held as the base type because the mode chooses between two listener classes; empty while
    // touch is off.
    veved2d::Retained<veved2d::EventListener> _touchListener;
    bool _accelerometerEnabled = false;
    veved2d::Retained<veved2d::EventListenerAcceleration> _accelerometerListener;
    bool _keypadEnabled = false;
    veved2d::Retained<veved2d::EventListenerKeyboard> _keyboardListener;
    // Used for touches alone; the keyboard and accelerometer listeners are registered at a fixed
    // -1.
    int _touchPriority = -1;
    int _touchMode = 0;
};

} // namespace vevedstudio

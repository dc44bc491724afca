/*
 * Turns each input switch into a listener on the director's dispatcher, with callbacks bound to
 * the object's own virtual handlers. A setter compares the request with its stored flag, updates
 * the flag, then creates or drops the listener, so a repeated call registers nothing twice. The
 * callbacks hold a raw this, which is why the destructor has to take the listeners off.
 */
#include "engine/editor-support/studio/input/InputDelegate.h"

#include "engine/base/Director.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerAcceleration.h"
#include "engine/base/events/EventListenerKeyboard.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/platform/Device.h"

namespace vevedstudio {

namespace {

veved2d::EventDispatcher* dispatcher()
{
    return veved2d::Director::getInstance()->getEventDispatcher();
}

// Takes the listener off the dispatcher and lets it go.
template <class L>
void dropListener(veved2d::Retained<L>& listener)
{
    // An empty slot means nothing is registered, so dropping twice is harmless.
    if (!listener)
        return;
    if (auto* events = dispatcher())
        events->removeEventListener(listener.get());
    // Comes last because the removal above still needs the pointer.
    listener.reset();
}

// Adds the listener at `priority` and keeps it.
template <class L, class K>
void keepListener(veved2d::Retained<K>& slot, L* listener, int priority)
{
    // Replaces the slot without unregistering what it held, so callers must arrive with a slot
    // that dropListener has emptied. K may be a base of L, as with the two kinds of touch
    // listener.
    slot = static_cast<K*>(listener);
    if (auto* events = dispatcher())
        events->addEventListenerWithFixedPriority(listener, priority);
}

} // namespace

// Works on the slots directly and not through the virtual setters, because the subclass part is
// already gone here.
InputDelegate::~InputDelegate()
{
    dropListener(_touchListener);
    dropListener(_keyboardListener);
    dropListener(_accelerometerListener);
    veved2d::Device::setAccelerometerEnabled(false);
}

// Mode and priority are read only while the listener is created, so a change to either needs a new
// listener.
void InputDelegate::setTouchEnabled(bool enabled)
{
    if (_touchEnabled == enabled)
        return;
    _touchEnabled = enabled;
    if (!enabled) {
        dropListener(_touchListener);
        return;
    }
    using namespace std::placeholders;
    if (_touchMode == 0) {
        auto* listener = veved2d::EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = std::bind(&InputDelegate::onTouchesBegan, this, _1, _2);
        listener->onTouchesMoved = std::bind(&InputDelegate::onTouchesMoved, this, _1, _2);
        listener->onTouchesEnded = std::bind(&InputDelegate::onTouchesEnded, this, _1, _2);
        listener->onTouchesCancelled = std::bind(&InputDelegate::onTouchesCancelled, this, _1, _2);
        keepListener(_touchListener, listener, _touchPriority);
    } else {
        auto* listener = veved2d::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = std::bind(&InputDelegate::onTouchBegan, this, _1, _2);
        listener->onTouchMoved = std::bind(&InputDelegate::onTouchMoved, this, _1, _2);
        listener->onTouchEnded = std::bind(&InputDelegate::onTouchEnded, this, _1, _2);
        listener->onTouchCancelled = std::bind(&InputDelegate::onTouchCancelled, this, _1, _2);
        keepListener(_touchListener, listener, _touchPriority);
    }
}

// While touch is off only the value is stored, and the next enable uses it. While touch is on, the
// off-and-on pair is needed because setTouchEnabled ignores a call that leaves the flag unchanged.
void InputDelegate::setTouchMode(int mode)
{
    if (_touchMode == mode)
        return;
    _touchMode = mode;
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

// Going from -1 to -5 with touch on removes the listener and registers a new one at -5.
void InputDelegate::setTouchPriority(int priority)
{
    if (_touchPriority == priority)
        return;
    _touchPriority = priority;
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

// Switches the device's accelerometer along with the listener. The listener's priority is fixed at
// -1, whatever setTouchPriority was given.
void InputDelegate::setAccelerometerEnabled(bool enabled)
{
    if (_accelerometerEnabled == enabled)
        return;
    _accelerometerEnabled = enabled;
    dropListener(_accelerometerListener);
    veved2d::Device::setAccelerometerEnabled(enabled);
    if (enabled) {
        using namespace std::placeholders;
        auto* listener =
            veved2d::EventListenerAcceleration::create(std::bind(&InputDelegate::onAcceleration, this, _1, _2));
        keepListener(_accelerometerListener, listener, -1);
    }
}

void InputDelegate::setKeypadEnabled(bool enabled)
{
    if (_keypadEnabled == enabled)
        return;
    _keypadEnabled = enabled;
    dropListener(_keyboardListener);
    if (enabled) {
        using namespace std::placeholders;
        auto* listener = veved2d::EventListenerKeyboard::create();
        listener->onKeyPressed = std::bind(&InputDelegate::onKeyPressed, this, _1, _2);
        listener->onKeyReleased = std::bind(&InputDelegate::onKeyReleased, this, _1, _2);
        keepListener(_keyboardListener, listener, -1);
    }
}

} // namespace vevedstudio

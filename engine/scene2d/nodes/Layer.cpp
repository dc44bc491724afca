/*
 * Connects a window-sized node to touch, key and accelerometer input, and builds on it a
 * multiplexer that shows one layer of a list. Each enable setter creates or removes a listener
 * whose lambdas call the layer's virtual handlers; the default handlers pass most input on to the
 * script engine. The multiplexer retains its layers in a list apart from the child list, so a
 * hidden layer stays alive, and switching moves the child role from one entry to another.
 */
#include "engine/scene2d/nodes/Layer.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/base/events/EventAcceleration.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerAcceleration.h"
#include "engine/base/events/EventListenerKeyboard.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/platform/Device.h"

namespace veved2d {

// Two steps, because init is virtual and can report failure, which a constructor cannot do here. A
// failed layer was not autoreleased yet, so it is deleted directly. The caller must retain the
// result to keep it.
Layer* Layer::create()
{
    auto* layer = new Layer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

Layer::Layer()
{
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer::~Layer() = default;

bool Layer::init()
{
    // The window size is read once, at this point; nothing here follows a later change of it.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Layer::getDescription() const
{
    return "<Layer | Tag = " + std::to_string(_tag) + ">";
}

bool Layer::legacyTouchBegan(Touch*, Event*)
{
    return false;
}
void Layer::legacyTouchMoved(Touch*, Event*) {}
void Layer::legacyTouchEnded(Touch*, Event*) {}
void Layer::legacyTouchCancelled(Touch*, Event*) {}
void Layer::legacyTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::legacyTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::legacyTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::legacyTouchesCancelled(const std::vector<Touch*>&, Event*) {}
void Layer::legacyAccelerate(Acceleration*) {}
void Layer::legacyRegisterTouch() {}
void Layer::legacyKeyDown(int) {}
void Layer::legacyKeyUp(int) {}
void Layer::legacyBackKey() {}
void Layer::legacyMenuKey() {}

EventListener* Layer::getTouchListener() const { return _touchListener; }

EventListenerKeyboard* Layer::getKeyboardListener() const { return _keyboardListener; }

EventListenerAcceleration* Layer::getAccelerationListener() const { return _accelerationListener; }

// The flag decides whether anything happens: a call that does not change it returns at once. The
// listener is built from the touch mode and swallow flag as they stand now, so the setters for
// those two must rebuild it.
void Layer::setTouchEnabled(bool enabled)
{
    if (_touchEnabled == enabled)
        return;
    _touchEnabled = enabled;
    if (enabled) {
        if (_touchListener)
            return;
        if (_touchMode == TouchMode::ALL_AT_ONCE) {
            auto* listener = EventListenerTouchAllAtOnce::create();
            // The lambdas call virtual handlers, so a subclass only has to override
            // handleTouchesBegan and its siblings; it need not touch the listener.
            listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { handleTouchesBegan(t, e); };
            listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { handleTouchesMoved(t, e); };
            listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { handleTouchesEnded(t, e); };
            listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) {
                handleTouchesCancelled(t, e);
            };
            _touchListener = listener;
        } else {
            auto* listener = EventListenerTouchOneByOne::create();
            // Only a one-by-one listener receives the swallow flag; in the all-at-once mode it has
            // no effect on the listener.
            listener->setSwallowTouches(_swallowsTouches);
            listener->onTouchBegan = [this](Touch* t, Event* e) { return handleTouchBegan(t, e); };
            listener->onTouchMoved = [this](Touch* t, Event* e) { handleTouchMoved(t, e); };
            listener->onTouchEnded = [this](Touch* t, Event* e) { handleTouchEnded(t, e); };
            listener->onTouchCancelled = [this](Touch* t, Event* e) { handleTouchCancelled(t, e); };
            _touchListener = listener;
        }
        // The member is a weak reference, so it is this registration that keeps the listener past
        // the end of the call.
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    } else {
        // The weak reference may already be empty, because the dispatcher can drop the listener on
        // its own.
        if (_touchListener)
            _eventDispatcher->removeEventListener(_touchListener);
        _touchListener = nullptr;
    }
}

void Layer::setTouchMode(TouchMode mode)
{
    if (_touchMode == mode)
        return;
    _touchMode = mode;
    if (_touchEnabled) {
        // Off and on again, since setTouchEnabled(true) alone would return early with the flag
        // already set. The new mode must be stored before this, as the rebuild reads it.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setSwallowsTouches(bool swallowsTouches)
{
    if (_swallowsTouches == swallowsTouches)
        return;
    _swallowsTouches = swallowsTouches;
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setKeyboardEnabled(bool enabled)
{
    if (_keyboardEnabled == enabled)
        return;
    _keyboardEnabled = enabled;
    // The old listener goes first in both directions, so enabling cannot leave two registered for
    // one layer.
    if (_keyboardListener)
        _eventDispatcher->removeEventListener(_keyboardListener);
    _keyboardListener = nullptr;
    if (enabled) {
        auto* listener = EventListenerKeyboard::create();
        listener->onKeyPressed = [this](EventKeyboard::KeyCode key, Event* e) { handleKeyPressed(key, e); };
        listener->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* e) { handleKeyReleased(key, e); };
        _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
        _keyboardListener = listener;
    }
}

void Layer::setAccelerometerEnabled(bool enabled)
{
    if (_accelerometerEnabled == enabled)
        return;
    _accelerometerEnabled = enabled;
    // A static call on the device, not a setting of this layer; the listener below only decides
    // whether this layer hears the readings.
    Device::setAccelerometerEnabled(enabled);
    if (_accelerationListener)
        _eventDispatcher->removeEventListener(_accelerationListener);
    _accelerationListener = nullptr;
    if (enabled) {
        auto* listener = EventListenerAcceleration::create(
            [this](Acceleration* acc, Event* e) { handleAcceleration(acc, e); });
        _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
        _accelerationListener = listener;
    }
}

// The interval is not stored: a call made while the accelerometer is off or the layer is not
// running is lost and has to be repeated later.
void Layer::setAccelerometerInterval(double interval)
{
    if (_accelerometerEnabled && _running)
        Device::setAccelerometerInterval(interval);
}

namespace layer_detail {

// A result of 0 is ambiguous: either no engine is registered or the engine itself returned 0. The
// data usually lives on the caller's stack, so it is valid only during this call.
int sendLayerScriptEvent(ScriptEventType type, void* data)
{
    ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine();
    if (!engine)
        return 0;
    ScriptEvent event(type, data);
    return engine->sendScriptEvent(&event);
}

} // namespace layer_detail

int Layer::sendTouchToScript(int eventCode, Touch* touch, Event* event)
{
    if (_scriptType != kScriptKindLua)
        return 0;
    TouchScriptData data{eventCode, this, touch, event};
    return layer_detail::sendLayerScriptEvent(kScriptTouchEvent, &data);
}

int Layer::sendTouchesToScript(int eventCode, const std::vector<Touch*>& touches, Event* event)
{
    if (_scriptType != kScriptKindLua)
        return 0;
    TouchesScriptData data{eventCode, this, &touches, event};
    return layer_detail::sendLayerScriptEvent(kScriptTouchesEvent, &data);
}

bool Layer::handleTouchBegan(Touch* touch, Event* event)
{
    // The kind is tested here as well because sendTouchToScript returns 0 for a layer that is not
    // Lua, which would refuse the touch. As written, such a layer claims it, while a Lua layer
    // claims it only on a nonzero script result.
    if (_scriptType == kScriptKindLua)
        return sendTouchToScript(0, touch, event) != 0;
    return true;
}

void Layer::handleTouchMoved(Touch* touch, Event* event)
{
    if (_scriptType == kScriptKindLua)
        sendTouchToScript(1, touch, event);
}

void Layer::handleTouchEnded(Touch* touch, Event* event)
{
    if (_scriptType == kScriptKindLua)
        sendTouchToScript(2, touch, event);
}

void Layer::handleTouchCancelled(Touch* touch, Event* event)
{
    if (_scriptType == kScriptKindLua)
        sendTouchToScript(3, touch, event);
}

void Layer::handleTouchesBegan(const std::vector<Touch*>& touches, Event* event)
{
    if (_scriptType == kScriptKindLua)
        sendTouchesToScript(0, touches, event);
}

void Layer::handleTouchesMoved(const std::vector<Touch*>& touches, Event* event)
{
    if (_scriptType == kScriptKindLua)
        sendTouchesToScript(1, touches, event);
}

void Layer::handleTouchesEnded(const std::vector<Touch*>& touches, Event* event)
{
    if (_scriptType == kScriptKindLua)
        sendTouchesToScript(2, touches, event);
}

void Layer::handleTouchesCancelled(const std::vector<Touch*>& touches, Event* event)
{
    if (_scriptType == kScriptKindLua)
        sendTouchesToScript(3, touches, event);
}

void Layer::handleAcceleration(Acceleration* acceleration, Event*)
{
    // Unlike the touch handlers, this one forwards for every script kind except none, not just for
    // Lua. Key releases follow the same rule.
    if (_scriptType == kScriptKindNone)
        return;
    AccelerometerScriptData data{this, acceleration};
    layer_detail::sendLayerScriptEvent(kScriptAccelerometerEvent, &data);
}

void Layer::handleKeyPressed(EventKeyboard::KeyCode, Event*) {}

void Layer::handleKeyReleased(EventKeyboard::KeyCode keyCode, Event*)
{
    if (_scriptType == kScriptKindNone)
        return;
    KeypadScriptData data{static_cast<int>(keyCode), this};
    layer_detail::sendLayerScriptEvent(kScriptKeypadEvent, &data);
}

__LayerRGBA* __LayerRGBA::create()
{
    auto* layer = new __LayerRGBA();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Multiplex

LayerMultiplex* LayerMultiplex::create()
{
    auto* multiplex = new LayerMultiplex();
    if (multiplex->init()) {
        multiplex->autorelease();
        return multiplex;
    }
    delete multiplex;
    return nullptr;
}

LayerMultiplex* LayerMultiplex::createWithLayerList(Layer* layer, ...)
{
    va_list params;
    va_start(params, layer);
    auto* multiplex = new LayerMultiplex();
    // The result is kept in a variable so that va_end runs before either return.
    const bool ok = multiplex->initWithLayers(layer, params);
    va_end(params);
    if (ok) {
        multiplex->autorelease();
        return multiplex;
    }
    delete multiplex;
    return nullptr;
}

LayerMultiplex* LayerMultiplex::createWithSingleLayer(Layer* layer)
{
    // The null ends the list at once. A null layer fails in initWithLayers, and the caller gets
    // null back.
    return createWithLayerList(layer, nullptr);
}

LayerMultiplex* LayerMultiplex::createWithArray(const Vector<Layer*>& layers)
{
    auto* multiplex = new LayerMultiplex();
    if (multiplex->initWithArray(layers)) {
        multiplex->autorelease();
        return multiplex;
    }
    delete multiplex;
    return nullptr;
}

LayerMultiplex::~LayerMultiplex()
{
    // Cleanup runs in a pass of its own, so that all the layers are still retained while any of
    // them cleans up. Slots emptied by switchToAndReleaseMe are skipped in both passes.
    for (Layer* layer : _layers) {
        if (layer)
            layer->cleanup();
    }
    for (Layer* layer : _layers) {
        if (layer)
            layer->release();
    }
    _layers.clear();
}

// Leaves the list empty and adds no child: a layer given to addLayer afterwards shows only once
// switchTo is called.
bool LayerMultiplex::init()
{
    if (!Layer::init())
        return false;
    _enabledLayer = 0;
    return true;
}

bool LayerMultiplex::initWithLayers(Layer* layer, va_list params)
{
    if (!layer) {
        log("LayerMultiplex::initWithLayers: the list holds no layer");
        return false;
    }
    if (!Layer::init())
        return false;
    _layers.reserve(5);
    addLayer(layer);
    // Reads arguments until a null, so a list without one would be read past its end. For A, B, C,
    // null the list holds three layers and A, at index 0, becomes the child.
    for (Layer* next = va_arg(params, Layer*); next; next = va_arg(params, Layer*))
        addLayer(next);
    _enabledLayer = 0;
    addChild(_layers[0]);
    return true;
}

bool LayerMultiplex::initWithArray(const Vector<Layer*>& layers)
{
    // An empty array is refused up front because the first entry is read below to become the
    // child.
    if (layers.empty()) {
        log("LayerMultiplex::initWithArray: the array holds no layer");
        return false;
    }
    if (!Layer::init())
        return false;
    _layers.reserve(static_cast<size_t>(layers.size()));
    for (Layer* layer : layers)
        addLayer(layer);
    _enabledLayer = 0;
    addChild(_layers[0]);
    return true;
}

void LayerMultiplex::addLayer(Layer* layer)
{
    if (!layer) {
        log("LayerMultiplex::addLayer: the layer must not be null");
        return;
    }
    layer->retain();
    _layers.push_back(layer);
}

// Both switches check this before they change anything, so a refused index leaves the current
// layer showing. The caller's name is used only in the log text.
bool LayerMultiplex::canSwitchTo(int index, const char* caller) const
{
    if (index < 0 || static_cast<size_t>(index) >= _layers.size()) {
        log("LayerMultiplex::%s: invalid index %d", caller, index);
        return false;
    }
    if (!_layers[static_cast<size_t>(index)]) {
        log("LayerMultiplex::%s: the layer at %d was released", caller, index);
        return false;
    }
    return true;
}

void LayerMultiplex::switchTo(int index, bool cleanup)
{
    if (!canSwitchTo(index, "switchTo"))
        return;
    // The list's own reference keeps the layer alive after it stops being a child. Switching to
    // the index already enabled is allowed and removes and adds the same layer again.
    if (static_cast<size_t>(_enabledLayer) < _layers.size() && _layers[static_cast<size_t>(_enabledLayer)])
        removeChild(_layers[static_cast<size_t>(_enabledLayer)], cleanup);
    _enabledLayer = index;
    addChild(_layers[static_cast<size_t>(index)]);
}

void LayerMultiplex::switchToAndReleaseMe(int index)
{
    if (!canSwitchTo(index, "switchToAndReleaseMe"))
        return;
    // Refused because the slot is emptied below, before the target is read: the same index would
    // pass a null to addChild.
    if (index == _enabledLayer) {
        log("LayerMultiplex::switchToAndReleaseMe: %d is the layer being released", index);
        return;
    }
    if (static_cast<size_t>(_enabledLayer) < _layers.size() && _layers[static_cast<size_t>(_enabledLayer)]) {
        // A reference to the slot, so the null is written into the list itself. The slot stays,
        // which keeps the other indexes valid: from A, B, C with 0 enabled, switching to 2 leaves
        // null, B, C, and a later switchTo(0) is refused.
        Layer*& current = _layers[static_cast<size_t>(_enabledLayer)];
        removeChild(current, true);
        current->release();
        current = nullptr;
    }
    _enabledLayer = index;
    addChild(_layers[static_cast<size_t>(index)]);
}

std::string LayerMultiplex::getDescription() const
{
    return "<LayerMultiplex | Tag = " + std::to_string(_tag) + ", Layers = " + std::to_string(_children.size());
}

} // namespace veved2d
